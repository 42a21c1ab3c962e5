// Frames of real scenes: where a triangle is drawn, picking numbers,
// program building, and GL objects of several windows.
#include <gtest/gtest.h>

#include <QOpenGLContext>
#include <QOpenGLFunctions_4_0_Core>
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "gl_scene.h"
#include "render/bufferobject.h"
#include "render/drawobject.h"
#include "render/palette.h"
#include "scene/scenewindow.h"
#include "stb_reader.h"

namespace {

// A scene window that keeps the pixels of each frame it draws, read back
// before the buffers are swapped (rows from the bottom).
class ReadBackWindow : public OrvSceneWindow {
public:
    explicit ReadBackWindow(int w, int h)
        : OrvSceneWindow(sceneFormat())
    {
        resize(w, h);
    }
    void render() override
    {
        OrvSceneWindow::render();
        if (!gl)
            return;
        const int w = static_cast<int>(width() * devicePixelRatio());
        const int h = static_cast<int>(height() * devicePixelRatio());
        pixels.assign(static_cast<size_t>(w) * h * 4, 0);
        gl->glPixelStorei(GL_PACK_ALIGNMENT, 1);
        gl->glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        pw = w;
        ph = h;
    }
    // Pixel (x, y) from the bottom-left corner.
    const unsigned char* at(int x, int y) const
    {
        return &pixels[4 * (static_cast<size_t>(y) * pw + x)];
    }
    bool isClear(int x, int y) const
    {
        const unsigned char* p = at(x, y);
        return p[0] == 255 && p[1] == 255 && p[2] == 255;
    }
    // Window pixel of a scene-normalised point through the last frame's matrices.
    QPointF project(const QVector3D& p) const
    {
        const QVector4D c = projectionMatrix * modelViewMatrix * QVector4D(p, 1.0f);
        return QPointF((c.x() / c.w() + 1) / 2 * pw, (c.y() / c.w() + 1) / 2 * ph);
    }
    std::vector<unsigned char> pixels;
    int pw = 0, ph = 0;
};

// Flat colours: colour by reference, no shading, no wire lines.
void flatColours(OrvSceneWindow& w)
{
    w.renderState.RenMod = (2 << 1) | 17;
    w.renderState.ShaMod = 3;
    w.renderState.LineOn = false;
    w.fovy = 40; // the unit scene fits in the view
}

// The right triangle (0, 0), (1, 0), (0, 1) of the plane z = 0.
void attachTriangle(OrvSceneWindow& w, OrvDrawObject* o)
{
    const double xyz[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const int tri[3] = {1, 2, 3};
    w.attachData(o, 3, xyz, 1, tri, nullptr);
}

bool near(const unsigned char* p, const float rgb[3])
{
    for (int k = 0; k < 3; k++)
        if (std::abs(p[k] - std::lround(rgb[k] * 255)) > 1)
            return false;
    return true;
}

class GLFrame : public testing::Test {
protected:
    void SetUp() override { ensureGuiApplication(); }
    // Shows w with the banner kept off the test output.
    static void show(OrvSceneWindow& w)
    {
        testing::internal::CaptureStdout();
        const bool ok = showAndWait(w);
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(ok);
    }
};

TEST_F(GLFrame, OneTriangleIsDrawnWhereItShouldBeAndNowhereElse)
{
    ReadBackWindow w(64, 64);
    flatColours(w);
    show(w);
    OrvDrawTriangle tri(4);
    w.addObject(&tri);
    attachTriangle(w, &tri);
    w.renderNow();
    ASSERT_EQ(w.pw, 64);
    // The scene box is the triangle's: its corners are (+-0.5, +-0.5, 0).
    const QPointF a = w.project(QVector3D(-0.5f, -0.5f, 0));
    const QPointF b = w.project(QVector3D(0.5f, -0.5f, 0));
    const QPointF c = w.project(QVector3D(-0.5f, 0.5f, 0));
    const QPointF g = (a + b + c) / 3;
    EXPECT_TRUE(near(w.at(static_cast<int>(g.x()), static_cast<int>(g.y())), ReferenceColors[4]));
    // Outside it: the mirror of the centroid across the long edge, and the corners.
    const QPointF m = (b + c) - g;
    EXPECT_TRUE(w.isClear(static_cast<int>(m.x()), static_cast<int>(m.y())));
    for (int y : {0, 63})
        for (int x : {0, 63})
            EXPECT_TRUE(w.isClear(x, y));
    // Its area, and nothing more, is covered.
    int covered = 0;
    for (int y = 0; y < w.ph; y++)
        for (int x = 0; x < w.pw; x++)
            covered += !w.isClear(x, y);
    const double area =
        std::abs((b.x() - a.x()) * (c.y() - a.y()) - (c.x() - a.x()) * (b.y() - a.y())) / 2;
    EXPECT_NEAR(covered, area, 0.1 * area + 8);
}

TEST_F(GLFrame, ScreenshotOfOneColouredTriangle)
{
    const std::string dir = scratchFolder("ScreenshotOfOneColouredTriangle");
    OrvSceneWindow w(sceneFormat());
    w.resize(800, 600);
    flatColours(w);
    show(w);
    OrvDrawTriangle tri(2);
    w.addObject(&tri);
    attachTriangle(w, &tri);
    const std::string path = dir + "triangle.png";
    testing::internal::CaptureStdout();
    w.requestScreenshot(path.c_str());
    testing::internal::GetCapturedStdout();
    const StbImage img(path);
    ASSERT_TRUE(img.ok());
    ASSERT_EQ(img.width(), 800);
    ASSERT_EQ(img.height(), 600);
    // The centroid (-1/6, -1/6) in scene coordinates; PNG rows from the top.
    const QVector4D c =
        w.projectionMatrix * w.modelViewMatrix * QVector4D(-1 / 6.f, -1 / 6.f, 0, 1);
    const int x = static_cast<int>((c.x() / c.w() + 1) / 2 * 800);
    const int y = 599 - static_cast<int>((c.y() / c.w() + 1) / 2 * 600);
    EXPECT_TRUE(near(img.at(x, y), ReferenceColors[2]));
    const float white[3] = {1, 1, 1};
    for (int py : {0, 599})
        for (int px : {0, 799})
            EXPECT_TRUE(near(img.at(px, py), white));
}

// The cut plane x = 1/2 through the triangle: it clips nothing while hidden;
// shown, it keeps the side x >= 1/2 and its outline is drawn.
TEST_F(GLFrame, TheCutPlaneClipsOnlyWhileShown)
{
    ReadBackWindow w(64, 64);
    flatColours(w);
    show(w);
    OrvDrawTriangle tri(4);
    OrvDrawCutPlane outline(0);
    w.addObject(&tri);
    w.addObject(&outline);
    attachTriangle(w, &tri);
    w.trackball.setCutPlane(QVector4D(1, 0, 0, 0.5f));
    // Scene coordinates of world points (the scene box is the triangle's).
    auto pixel = [&w](double x, double y) {
        const QPointF p =
            w.project(QVector3D(static_cast<float>(x - 0.5), static_cast<float>(y - 0.5), 0));
        return w.at(static_cast<int>(p.x()), static_cast<int>(p.y()));
    };
    const float* face = ReferenceColors[4];
    const float* section = ReferenceColors[6];
    auto countSection = [&w, section] {
        int n = 0;
        for (int y = 0; y < w.ph; y++)
            for (int x = 0; x < w.pw; x++)
                n += near(w.at(x, y), section);
        return n;
    };
    w.renderNow();
    EXPECT_TRUE(near(pixel(0.2, 0.2), face));
    EXPECT_TRUE(near(pixel(0.7, 0.1), face));
    EXPECT_EQ(countSection(), 0);
    w.cutPlaneShown = true;
    w.renderNow();
    EXPECT_TRUE(w.isClear(static_cast<int>(w.project(QVector3D(-0.3f, -0.3f, 0)).x()),
                          static_cast<int>(w.project(QVector3D(-0.3f, -0.3f, 0)).y())));
    EXPECT_TRUE(near(pixel(0.7, 0.1), face));
    EXPECT_GT(countSection(), 10); // the section of the plane with the scene box
}

// Objects of n triangles each: a strip of right triangles.
void attachStrip(OrvSceneWindow& w, OrvDrawObject* o, int n, double y)
{
    std::vector<double> xyz;
    std::vector<int> tri;
    for (int i = 0; i < n; i++) {
        const double x = 0.01 * i;
        const int v = static_cast<int>(xyz.size() / 3) + 1;
        xyz.insert(xyz.end(), {x, y, 0, x + 0.01, y, 0, x, y + 0.01, 0});
        tri.insert(tri.end(), {v, v + 1, v + 2});
    }
    w.attachData(o, n * 3, xyz.data(), n, tri.data(), nullptr);
}

TEST_F(GLFrame, PickingBasesFollowTheDrawnPrimitives)
{
    OrvSceneWindow w(sceneFormat());
    w.resize(32, 32);
    show(w);
    OrvDrawTriangle a(1), b(2), c(3);
    OrvDrawCutPlane plane(0);
    const int counts[3] = {120, 30, 5};
    OrvDrawTriangle* objs[3] = {&a, &b, &c};
    for (int i = 0; i < 3; i++) {
        w.addObject(objs[i]);
        attachStrip(w, objs[i], counts[i], 0.1 * i);
    }
    // The cut-plane outline is drawn but takes no number.
    w.addObject(&plane);
    w.cutPlaneShown = true;
    w.renderNow();
    ASSERT_EQ(w.pickList.size(), 3);
    EXPECT_EQ(w.pickList[0].base, 1);
    for (int i = 1; i < 3; i++)
        EXPECT_EQ(w.pickList[i].base,
                  w.pickList[i - 1].base + w.pickList[i - 1].object->nbrEntities);
    EXPECT_EQ(w.nextPickId, 156);
    std::vector<int> drawn;
    for (const PickingEntry& e : w.pickList)
        drawn.push_back(e.object->nbrEntities);
    std::sort(drawn.begin(), drawn.end());
    EXPECT_EQ(drawn, (std::vector<int>{5, 30, 120}));

    // A hidden object has no entry and takes no number.
    OrvDrawObject* hidden = w.pickList[1].object;
    hidden->visible = false;
    w.renderNow();
    ASSERT_EQ(w.pickList.size(), 2);
    EXPECT_EQ(w.pickList[1].base, 1 + w.pickList[0].object->nbrEntities);
    for (const PickingEntry& e : w.pickList)
        EXPECT_NE(e.object, hidden);
}

TEST_F(GLFrame, ThePaletteBarNeedsAShownFieldAndASolution)
{
    struct Case {
        bool sol, iso, pal, solution, drawn;
    } cases[] = {
        {false, false, true, true, false}, {true, false, true, false, false},
        {true, false, false, true, false}, {true, false, true, true, true},
        {false, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sol << c.iso << c.pal << c.solution);
        OrvSceneWindow w(sceneFormat());
        w.resize(16, 16);
        show(w);
        OrvDrawPalette pal;
        w.setPalette(&pal);
        w.renderState.SolOn = c.sol;
        w.renderState.IsoOn = c.iso;
        w.renderState.PalOn = c.pal;
        w.hasSolution = c.solution;
        w.renderNow();
        EXPECT_EQ(w.programBuilt[ORV_PROGRAM_PALETTE], c.drawn);
        EXPECT_TRUE(w.pickList.isEmpty());
    }
}

TEST_F(GLFrame, MovingTheCutPlaneShowsTheBoxAndHidesTheCutFaces)
{
    OrvSceneWindow w(sceneFormat());
    w.resize(16, 16);
    show(w);
    OrvDrawCutPlane a(0), b(0);
    OrvDrawCutTriangle cut(1);
    OrvDrawTriangle tri(1);
    for (OrvDrawObject* o : std::vector<OrvDrawObject*>{&a, &b, &cut, &tri})
        w.addObject(o);
    attachTriangle(w, &tri);
    attachTriangle(w, &cut);
    w.cutPlaneShown = true;
    w.trackball.setCutPlane(QVector4D(1, 0, 0, 0.5f));
    auto segments = [&w](OrvDrawObject* o) { return w.bufferOf(o)->nbrElements; };
    auto entered = [&w](OrvDrawObject* o) {
        for (const PickingEntry& e : w.pickList)
            if (e.object == o)
                return true;
        return false;
    };
    // Moving the scene: the section alone, and the cut faces, unclipped.
    w.renderNow();
    OrvDrawObject* first = w.findObject(ORV_DRAW_CUTPLANE, 0);
    OrvDrawObject* second = first == &a ? &b : &a;
    EXPECT_EQ(segments(first), 4); // the plane crosses four faces of the box
    EXPECT_EQ(segments(second), 0);
    EXPECT_TRUE(entered(&cut));
    EXPECT_EQ(w.pickList[0].object, &cut); // the cut faces come first
    // Moving the plane: the box edges too, and no cut faces.
    w.trackball.m_mode = 2;
    w.renderNow();
    EXPECT_EQ(segments(second), 12);
    EXPECT_FALSE(entered(&cut));
    EXPECT_TRUE(entered(&tri));
}

TEST_F(GLFrame, AllSeventeenProgramsBuild)
{
    OrvSceneWindow w(sceneFormat());
    w.resize(32, 32);
    show(w);
    // One object of a type of every program; the switches let every pass run.
    const int types[] = {0, 1, 2, 9, 3, 4, 35, 6, 11, 12, 13, 37, 10, 7, 8, 36, 33, 30};
    std::vector<std::unique_ptr<OrvDrawObject>> objs;
    for (int t : types) {
        objs.push_back(createDrawObject(t, 1));
        ASSERT_NE(objs.back(), nullptr) << t;
        w.addObject(objs.back().get());
    }
    OrvDrawPalette pal;
    w.setPalette(&pal);
    w.hasSolution = true;
    w.renderState.SolOn = true;
    w.drawVertices = true;
    w.drawCorners = true;
    w.cutPlaneShown = true;
    w.renderNow();
    int built = 0;
    for (int k = 0; k < ORV_NBR_PROGRAMS; k++) {
        SCOPED_TRACE(k);
        const bool used = k != 0 && k != 1 && k != 12;
        EXPECT_EQ(w.programBuilt[k], used);
        EXPECT_EQ(w.programs[k].isLinked(), used);
        built += w.programs[k].isLinked();
    }
    EXPECT_EQ(built, 17);
    EXPECT_EQ(w.gl->glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GLFrame, OnlyThePassesOfTheSceneBuildTheirPrograms)
{
    OrvSceneWindow w(sceneFormat());
    w.resize(32, 32);
    show(w);
    OrvDrawSrfTriangleP2 face(1);
    w.addObject(&face);
    w.renderNow();
    for (int k = 0; k < ORV_NBR_PROGRAMS; k++)
        EXPECT_EQ(w.programBuilt[k], k == 14) << k;
    // Plain P2 triangles later use the program built for the faces.
    const int handle = w.programs[14].handle();
    OrvDrawTriangleP2 tri(1);
    w.addObject(&tri);
    w.renderNow();
    EXPECT_EQ(w.programs[14].handle(), handle);
}

// GL names of a buffer, to ask a context whether they still exist.
struct Names {
    GLuint vao, vbo, tex, texBuffer, colmap, colmapBuffer;
    explicit Names(const OrvBufferObject* b)
        : vao(b->vaoHandle)
        , vbo(b->vbo[0])
        , tex(b->tex)
        , texBuffer(b->texBuffer)
        , colmap(b->colmap)
        , colmapBuffer(b->colmapBuffer)
    { }
    int alive(QOpenGLFunctions_4_0_Core* gl) const
    {
        return gl->glIsVertexArray(vao) + gl->glIsBuffer(vbo) + gl->glIsTexture(tex) +
               gl->glIsBuffer(texBuffer) + gl->glIsTexture(colmap) + gl->glIsBuffer(colmapBuffer);
    }
};

TEST_F(GLFrame, EachWindowWorksInItsOwnContext)
{
    ReadBackWindow first(32, 32), second(32, 32);
    flatColours(first);
    show(first);
    show(second);
    OrvDrawTriangle a(4), b(5);
    OrvDrawSolution sa(4), sb(5);
    OrvDrawPalette pa, pb;
    const double values[1] = {1};
    for (auto [w, tri, sol, pal] :
         {std::make_tuple(&first, &a, &sa, &pa), std::make_tuple(&second, &b, &sb, &pb)}) {
        w->renderNow(); // the other window's context is current from here on
        w->addObject(tri);
        w->addObject(sol);
        attachTriangle(*w, tri);
        testing::internal::CaptureStdout();
        w->attachData(sol, tri, pal, values, 1, 1);
        testing::internal::GetCapturedStdout();
    }
    // Uploaded into its own context: the first window draws its triangle.
    first.renderNow();
    const QPointF g = first.project(QVector3D(-1 / 6.f, -1 / 6.f, 0)); // the centroid
    EXPECT_TRUE(
        near(first.at(static_cast<int>(g.x()), static_cast<int>(g.y())), ReferenceColors[4]));
    const Names na(first.bufferOf(&a)), nb(second.bufferOf(&b));
    // Removing an object while the other window is current frees its names
    // (vertex array, buffers, textures) in its own context only.
    second.renderNow();
    first.removeObject(&a);
    first.makeContextCurrent();
    EXPECT_EQ(na.alive(first.gl), 0);
    second.makeContextCurrent();
    EXPECT_EQ(nb.alive(second.gl), 6);
    second.removeObject(&b);
    EXPECT_EQ(nb.alive(second.gl), 0);
}

} // namespace
