// Values of the shared uniforms, recorded by name instead of sent to GL.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "scene/uniforms.h"

namespace {

// Stands in for a program: keeps the last value written under each name.
struct Recorder {
    // Keyed by uniform name; a later write under the same name replaces the earlier value, so each
    // check sees only the last value written.
    std::map<std::string, std::vector<float>> last;
    // Every write's name in call order, repeats included, so its size counts writes rather than
    // distinct names; the patch check expects 15 and mode 5 expects none.
    std::vector<std::string> order;
    void put(const char* name, std::vector<float> v)
    {
        order.push_back(name);
        last[name] = std::move(v);
    }
    void setUniform(const char* n, const QMatrix4x4& m)
    {
        // The 16 floats are copied in Qt's own storage order, which is the order the MVP check
        // below also uses.
        put(n, {m.constData(), m.constData() + 16});
    }
    void setUniform(const char* n, const QMatrix3x3& m)
    {
        put(n, {m.constData(), m.constData() + 9});
    }
    void setUniform(const char* n, const QVector2D& v) { put(n, {v.x(), v.y()}); }
    void setUniform(const char* n, const QVector3D& v) { put(n, {v.x(), v.y(), v.z()}); }
    void setUniform(const char* n, const QVector4D& v) { put(n, {v.x(), v.y(), v.z(), v.w()}); }
    void setUniform(const char* n, float v) { put(n, {v}); }
    // Integers and bools are stored as floats, so a switch that is on reads back as V{1} and a
    // shading mode of 2 reads back as V{2}.
    void setUniform(const char* n, int v) { put(n, {static_cast<float>(v)}); }
    void setUniform(const char* n, bool v) { put(n, {v ? 1.0f : 0.0f}); }
    // Looks the name up without inserting it, and returns an empty vector when the name was never
    // written; the patch test relies on this to show that LineOn is absent.
    std::vector<float> operator[](const char* n) const
    {
        auto it = last.find(n);
        return it == last.end() ? std::vector<float>() : it->second;
    }
};

using V = std::vector<float>;

FrameUniformInputs inputs(double ratio = 1, bool black = false)
{
    FrameUniformInputs in;
    in.modelView.translate(1, 2, 3);
    in.projection.perspective(15, 4.0f / 3, 0.1f, 40);
    in.deriveMatrices();
    in.width = 800;
    in.height = 600;
    // The pixel ratio scales the widths: at ratio 2 the defaults give a Line.Width of 0.8 * 2 =
    // 1.6 and an IsoWidth of 1.5 * 2 = 3.
    in.pixelRatio = ratio;
    in.isoWidth = 1.5;
    in.blackBackground = black;
    return in;
}

TEST(CommonUniforms, InitialStateDrawsGreyFacesWithThinDarkEdges)
{
    Recorder p;
    const RenderState s;
    const FrameUniformInputs in = inputs(2);
    writeCommonUniforms(p, in, s);
    // The render-mode writer runs after the common one, so any name both of them write ends with
    // the render-mode value.
    writeRenderModeUniforms(p, in, s, 7);
    EXPECT_EQ(p["Material.Kd"], (V{0.7f, 0.7f, 0.7f}));
    EXPECT_EQ(p["LineOn"], V{1});
    EXPECT_EQ(p["FaceOff"], V{0});
    EXPECT_EQ(p["Line.Color"], (V{0.05f, 0, 0.05f, 1}));
    EXPECT_EQ(p["Line.Width"], V{static_cast<float>(0.8f * 2.0)}); // 1.6 at ratio 2
    EXPECT_EQ(p["IsoWidth"], V{3.0f});
    EXPECT_EQ(p["WindowScale"], (V{800, 600}));
    EXPECT_EQ(p["CutPlane"], (V{0, 0, 1, 1}));
    EXPECT_EQ(p["BasePicking"], V{0});
    const QMatrix4x4 mvp = in.projection * in.modelView;
    EXPECT_EQ(p["MVP"], V(mvp.constData(), mvp.constData() + 16));
    // The patch set is a subset: no switches of the face stages.
    Recorder patch;
    writePatchUniforms(patch, in, s);
    EXPECT_EQ(patch.order.size(), 15u);
    EXPECT_TRUE(patch["LineOn"].empty());
    EXPECT_EQ(patch["Line.Width"], p["Line.Width"]);
}

TEST(CommonUniforms, TheRenderStateReachesItsSwitches)
{
    RenderState s;
    s.SolOn = true;
    s.IsoOn = true;
    s.TessOn = true;
    s.LineOn = false;
    s.ShaMod = 2;
    s.shrink = 0.8f;
    s.DiscardUnPicked = true;
    FrameUniformInputs in = inputs();
    in.picking = true;
    Recorder p;
    writeCommonUniforms(p, in, s);
    EXPECT_EQ(p["SolOn"], V{1});
    EXPECT_EQ(p["IsoOn"], V{1});
    EXPECT_EQ(p["TessOn"], V{1});
    EXPECT_EQ(p["LineOn"], V{0});
    EXPECT_EQ(p["UsePhong"], V{2});
    EXPECT_EQ(p["shrink"], V{0.8f});
    EXPECT_EQ(p["DiscardUnPicked"], V{1});
    EXPECT_EQ(p["Picking"], V{1});
}

TEST(RenderModeUniforms, LinesOnlyAndLinesOverBackgroundFollowTheBackground)
{
    struct Case {
        int mode;
        bool black;
        float line, face;
        bool faceOff;
    } cases[] = {
        {0, false, 0, 1, true},
        {0, true, 1, 0, true},
        {1, false, 0, 1, false},
        {1, true, 1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << (c.black ? " black" : " white"));
        RenderState s;
        // The mode sits in the bits from 1 upward. For example, mode 1 gives (1 << 1) | 17 = 19;
        // bits 0 and 4 are set to show that the writer ignores them.
        s.RenMod = (c.mode << 1) | 17; // bits 0 and 4 take no part
        const FrameUniformInputs in = inputs(1, c.black);
        Recorder p;
        writeCommonUniforms(p, in, s);
        writeRenderModeUniforms(p, in, s, 0);
        EXPECT_EQ(p["Line.Color"], (V{c.line, c.line, c.line, 1}));
        EXPECT_EQ(p["Material.Kd"], (V{c.face, c.face, c.face}));
        EXPECT_EQ(p["FaceOff"], V{c.faceOff ? 1.0f : 0.0f});
        EXPECT_EQ(p["LineOn"], V{1});
        // Both modes force UsePhong to 3, and this value replaces whatever the common writer put
        // there.
        EXPECT_EQ(p["UsePhong"], V{3});
    }
}

TEST(RenderModeUniforms, ColourByReferenceUsesTheMagnitudeModuloNine)
{
    RenderState s;
    s.RenMod = 2 << 1;
    const FrameUniformInputs in = inputs();
    const V colour4 = {120 / 255.f, 80 / 255.f, 40 / 255.f};
    const V colour0 = {40 / 255.f, 80 / 255.f, 120 / 255.f};
    // Both -4 and 13 have a magnitude of 4 modulo 9 (|-4| = 4 and 13 % 9 = 4), and 9 gives 0, so
    // only the last case picks the other colour.
    for (int ref : {-4, 13, 9}) {
        SCOPED_TRACE(ref);
        Recorder p;
        writeRenderModeUniforms(p, in, s, ref);
        EXPECT_EQ(p["Material.Kd"], ref == 9 ? colour0 : colour4);
    }
    // Modes 4 to 7 (only from a saved view state) set nothing.
    s.RenMod = 5 << 1;
    Recorder none;
    writeRenderModeUniforms(none, in, s, 1);
    EXPECT_TRUE(none.order.empty());
}

TEST(ScalingUniforms, PlaceAnObjectBoxInTheScene)
{
    // The scene box is [0, 2] x [0, 1] x [0, 1], with its centre at (1, 0.5, 0.5) and a scaling of
    // 0.5, which is 1 over its largest extent of 2.
    FrameUniformInputs in = inputs();
    const double scene[6] = {0, 2, 0, 1, 0, 1};
    in.sceneCenter[0] = 1;
    in.sceneCenter[1] = 0.5;
    in.sceneCenter[2] = 0.5;
    in.sceneScaling = 0.5;
    struct Case {
        double box[6];
        float scaling;
        V trans;
    } cases[] = {
        {{scene[0], scene[1], scene[2], scene[3], scene[4], scene[5]}, 1, {0, 0, 0}},
        {{1, 3, 0, 1, 0, 1}, 1, {0.5f, 0, 0}},      // shifted by half the largest extent
        {{0, 1, 0, 1, 0, 1}, 0.5f, {-0.25f, 0, 0}}, // half as large
    };
    for (const Case& c : cases) {
        Recorder p;
        writeScalingUniforms(p, in, c.box);
        EXPECT_EQ(p["scaling"], V{c.scaling});
        EXPECT_EQ(p["trans"], c.trans);
        // The four values are the scene centre (1, 0.5, 0.5) followed by the scene scaling 0.5,
        // the same for every box.
        EXPECT_EQ(p["scenescaling"], (V{1, 0.5f, 0.5f, 0.5f}));
        // A stored vertex p = (x - c) s lands at (x - C) S: the box corner (0, 0, 0).
        const float stored =
            static_cast<float>((c.box[0] - (c.box[0] + c.box[1]) / 2) * p["scaling_norm"][0]);
        // Second case: the box centre is 2, so the corner x = 1 is stored as (1 - 2) * 0.5 = -0.5,
        // and 1 * -0.5 + 0.5 = 0 = (1 - 1) * 0.5.
        EXPECT_FLOAT_EQ(p["scaling"][0] * stored + p["trans"][0],
                        static_cast<float>((c.box[0] - 1) * 0.5));
    }
}

} // namespace
