// The uniforms that the passes of a frame share: the common set, the
// reduced set of the patch program, the render-mode set and the scaling
// that places one object's normalised coordinates in the scene.
//
// The writers are templates over the target: a GLSLProgram in a frame (a
// name that the program does not declare is skipped), or a recorder in the
// tests. Each writes in a fixed order, so a later write of the same name
// wins.
#ifndef BELUNE_SCENE_UNIFORMS_H
#define BELUNE_SCENE_UNIFORMS_H

#include <QMatrix3x3>
#include <QMatrix4x4>
#include <QVector2D>
#include <QVector3D>
#include <QVector4D>

#include "render/gpuarrays.h"
#include "render/renderstate.h"
#include "scene/viewmath.h"

// What the uniforms of a frame are computed from; the scene window fills
// one per frame (matrices from updateMatrices, sizes from its geometry).
struct FrameUniformInputs {
    QMatrix4x4 modelView;
    QMatrix4x4 projection;
    QMatrix4x4 viewport;
    QMatrix4x4 mvp;    // projection * modelView
    QMatrix3x3 normal; // modelView.normalMatrix()
    int width = 1;     // window size, logical pixels
    int height = 1;
    double pixelRatio = 1; // device pixel ratio
    bool picking = false;  // the picking frame is being drawn
    double isoWidth = 1;   // iso-line width, logical pixels
    bool blackBackground = false;
    double sceneCenter[3] = {0, 0, 0};
    double sceneScaling = 1;

    // Fills mvp and normal from the two matrices.
    void deriveMatrices()
    {
        mvp = projection * modelView;
        normal = modelView.normalMatrix();
    }
    // A logical size in device pixels, in single precision.
    float device(double logical) const { return static_cast<float>(logical * pixelRatio); }
};

// Constants of the common set.
namespace scene_uniforms {
const QVector4D kLineColor(0.05f, 0.0f, 0.05f, 1.0f);
const QVector4D kDefaultCutPlane(0.0f, 0.0f, 1.0f, 1.0f);
const QVector3D kMaterialKd(0.1f, 0.4f, 0.9f);
const QVector3D kMaterialKa(0.2f, 0.2f, 0.2f);
const QVector3D kMaterialKs(0.4f, 0.4f, 0.4f);
const QVector4D kLightPosition(0.0f, 0.0f, 0.0f, 0.0f);
const QVector3D kLightIntensity(0.8f, 0.8f, 0.8f);
const float kShininess = 80.0f;
} // namespace scene_uniforms

// The material and the light, the same for every program that shades.
template <class Target>
void writeLighting(Target& p)
{
    using namespace scene_uniforms;
    p.setUniform("Material.Kd", kMaterialKd);
    p.setUniform("Material.Ka", kMaterialKa);
    p.setUniform("Material.Ks", kMaterialKs);
    p.setUniform("Light.Position", kLightPosition);
    p.setUniform("Light.Intensity", kLightIntensity);
    p.setUniform("Material.Shininess", kShininess);
}

template <class Target>
void writeCommonUniforms(Target& p, const FrameUniformInputs& in, const RenderState& s)
{
    using namespace scene_uniforms;
    p.setUniform("ModelViewMatrix", in.modelView);
    p.setUniform("NormalMatrix", in.normal);
    p.setUniform("MVP", in.mvp);
    p.setUniform("ViewportMatrix", in.viewport);
    p.setUniform("WindowScale",
                 QVector2D(static_cast<float>(in.width), static_cast<float>(in.height)));
    p.setUniform("shrink", s.shrink);
    p.setUniform("Picking", in.picking);
    p.setUniform("BasePicking", 0);
    p.setUniform("DiscardUnPicked", s.DiscardUnPicked);
    p.setUniform("NbrHighLight", 0);
    p.setUniform("FaceOff", false);
    p.setUniform("LineOn", s.LineOn);
    p.setUniform("TessOn", s.TessOn);
    p.setUniform("SolOn", s.SolOn);
    p.setUniform("IsoOn", s.IsoOn);
    p.setUniform("CheckInOut", s.CheckInOut);
    p.setUniform("UsePhong", static_cast<int>(s.ShaMod));
    p.setUniform("Line.Width", in.device(s.WireSiz));
    p.setUniform("IsoWidth", in.device(in.isoWidth));
    p.setUniform("Line.Color", kLineColor);
    p.setUniform("CutPlane", kDefaultCutPlane);
    writeLighting(p);
}

// The subset that the patch program uses.
template <class Target>
void writePatchUniforms(Target& p, const FrameUniformInputs& in, const RenderState& s)
{
    using namespace scene_uniforms;
    p.setUniform("ModelViewMatrix", in.modelView);
    p.setUniform("NormalMatrix", in.normal);
    p.setUniform("MVP", in.mvp);
    p.setUniform("Picking", in.picking);
    p.setUniform("BasePicking", 0);
    p.setUniform("UsePhong", static_cast<int>(s.ShaMod));
    p.setUniform("IsoWidth", in.device(in.isoWidth));
    p.setUniform("Line.Width", in.device(s.WireSiz));
    p.setUniform("Line.Color", kLineColor);
    writeLighting(p);
}

// Render mode m = (RenMod >> 1) & 7 for an object of reference ref: 0 lines
// only, 1 lines over faces of the background colour, 2 colour by
// reference, 3 uniform grey; 4 to 7 leave the common set in force.
template <class Target>
void writeRenderModeUniforms(Target& p, const FrameUniformInputs& in, const RenderState& s, int ref)
{
    const int m = (s.RenMod >> 1) & 7;
    const float fg = in.blackBackground ? 1.0f : 0.0f;
    const float bg = 1.0f - fg;
    switch (m) {
    case 0:
        p.setUniform("FaceOff", true);
        [[fallthrough]];
    case 1:
        p.setUniform("LineOn", true);
        p.setUniform("Line.Color", QVector4D(fg, fg, fg, 1.0f));
        p.setUniform("Material.Kd", QVector3D(bg, bg, bg));
        p.setUniform("UsePhong", 3);
        break;
    case 2: {
        const float* c = ReferenceColors[orv_ReferenceColorIndex(ref)];
        p.setUniform("Material.Kd", QVector3D(c[0], c[1], c[2]));
        break;
    }
    case 3:
        p.setUniform("Material.Kd", QVector3D(0.7f, 0.7f, 0.7f));
        break;
    default:
        break;
    }
}

// Places an object whose buffer box is box: a vertex p stored as
// (x - c) * s reaches scene-normalised coordinates as
// "scaling" * p + "trans" = (x - C) * S.
template <class Target>
void writeScalingUniforms(Target& p, const FrameUniformInputs& in, const double box[6])
{
    double obj[4];
    computeSceneScaling(box, obj);
    const double S = in.sceneScaling;
    const double* C = in.sceneCenter;
    const BufferPlacement placement = orv_BufferPlacement(box, C, S);
    p.setUniform("scaling", placement.scaling);
    p.setUniform("trans", placement.trans);
    p.setUniform("scenescaling", QVector4D(static_cast<float>(C[0]), static_cast<float>(C[1]),
                                           static_cast<float>(C[2]), static_cast<float>(S)));
    p.setUniform("scaling_norm", static_cast<float>(obj[3]));
    p.setUniform("trans_norm", QVector3D(static_cast<float>(obj[0]), static_cast<float>(obj[1]),
                                         static_cast<float>(obj[2])));
    p.setUniform("scaling_scene", static_cast<float>(S));
    p.setUniform("trans_scene", QVector3D(static_cast<float>(C[0]), static_cast<float>(C[1]),
                                          static_cast<float>(C[2])));
}

#endif
