// The shader programs of the bundle as the scene window links them (its
// program table), and a plain set of uniform values that draws in
// normalised device coordinates: identity matrices, object coordinates
// equal to scene coordinates. Shared by the GL tests of the stages and the
// GL benchmarks (no test framework).
#ifndef BELUNE_TESTS_RENDER_STAGE_PROGRAMS_H
#define BELUNE_TESTS_RENDER_STAGE_PROGRAMS_H

#include <QMatrix4x4>
#include <QString>
#include <cstring>

#include "render/glslprogram.h"
#include "scene/programs.h"

// The program of the scene window's table (scene/programs.h) with this
// name, or null.
inline const SceneProgram* findStageProgram(const char* name)
{
    for (const SceneProgram& p : kScenePrograms)
        if (p.name && !strcmp(p.name, name))
            return &p;
    return nullptr;
}

// Builds the program from the bundle as the frame does (a failure ends the
// process with the stage's message).
inline bool buildStageProgram(GLSLProgram& p, const SceneProgram& s)
{
    auto path = [](const char* f) { return f ? QString::fromLatin1(f) : QString(); };
    return p.buildFromResources(s.name, path(s.vs), path(s.fs), path(s.gs), path(s.tcs),
                                path(s.tes));
}

// Uniform values for a width x height framebuffer: identity view, scene
// scale 1, no cut, no shrink, flat unlit colour Material.Kd, no wire, no field
// switch, tessellation level 4, lines 1 pixel either side, points 8 pixels.
// The program must be current.
inline void setPlainUniforms(GLSLProgram& p, int width, int height)
{
    const QMatrix4x4 identity;
    p.setUniform("ModelViewMatrix", identity);
    p.setUniform("NormalMatrix", identity.normalMatrix());
    p.setUniform("MVP", identity);
    QMatrix4x4 viewport;
    viewport.scale(width / 2, height / 2, 1.0f);
    p.setUniform("ViewportMatrix", viewport);
    p.setUniform("WIN_SCALE", QVector2D(width / 2, height / 2));
    p.setUniform("scaling", 1.0f);
    p.setUniform("trans", 0.0f, 0.0f, 0.0f);
    p.setUniform("scenescaling", 0.0f, 0.0f, 0.0f, 1.0f);
    // A plane that keeps every point: llvmpipe clips by every clip distance a
    // stage writes, whether GL_CLIP_DISTANCE0 is enabled or not.
    p.setUniform("CutPlane", 0.0f, 0.0f, 0.0f, -1.0f);
    p.setUniform("shrink", 1.0f);
    p.setUniform("tess_level", 4);
    p.setUniform("THICKNESS", 1.0f);
    p.setUniform("PointSize", 8.0f);
    p.setUniform("Picking", false);
    p.setUniform("BasePicking", 0);
    p.setUniform("DiscardUnPicked", false);
    p.setUniform("HighLightAll", false);
    p.setUniform("NbrHighLight", 0);
    p.setUniform("FaceOff", false);
    p.setUniform("LineOn", false);
    p.setUniform("TessOn", false);
    p.setUniform("SolOn", false);
    p.setUniform("IsoOn", false);
    p.setUniform("CheckInOut", false);
    p.setUniform("UsePhong", 3);
    p.setUniform("Line.Width", 1.0f);
    p.setUniform("IsoWidth", 1.0f);
    p.setUniform("Line.Color", 0.05f, 0.0f, 0.05f, 1.0f);
    p.setUniform("Material.Kd", 0.7f, 0.7f, 0.7f);
    p.setUniform("Material.Ka", 0.2f, 0.2f, 0.2f);
    p.setUniform("Material.Ks", 0.4f, 0.4f, 0.4f);
    p.setUniform("Material.Shininess", 80.0f);
    p.setUniform("Light.Position", 0.0f, 0.0f, 0.0f, 0.0f);
    p.setUniform("Light.Intensity", 0.8f, 0.8f, 0.8f);
}

#endif
