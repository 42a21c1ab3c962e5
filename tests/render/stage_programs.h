// The shader programs of the bundle as the scene window links them, and a
// plain set of uniform values that draws in normalised device coordinates:
// identity matrices, object coordinates equal to scene coordinates. Shared
// by the GL tests of the stages and the GL benchmarks (no test framework).
#ifndef BELUNE_TESTS_RENDER_STAGE_PROGRAMS_H
#define BELUNE_TESTS_RENDER_STAGE_PROGRAMS_H

#include <QMatrix4x4>
#include <QString>
#include <cstring>

#include "render/glslprogram.h"

struct StageProgram {
  const char* name;
  const char* vs;
  const char* tcs;  // null: no tessellation
  const char* tes;
  const char* gs;   // null: no geometry stage
  const char* fs;
};

// The seventeen programs, by name.
inline const StageProgram* stagePrograms(int* count) {
  static const StageProgram table[] = {
      {"CrnSha", "pnt.vs", nullptr, nullptr, nullptr, "pnt.fs"},
      {"EdgSha", "tri.vs", nullptr, nullptr, "edg.gs", "edg.fs"},
      {"P2EdgSha", "edgpk.vs", "edgp2.tcs", "edgp2.tes", "edgpk.gs", "edg.fs"},
      {"P3EdgSha", "edgpk.vs", "edgp3.tcs", "edgp3.tes", "edgpk.gs", "edg.fs"},
      {"P4EdgSha", "edgpk.vs", "edgp4.tcs", "edgp4.tes", "edgpk.gs", "edg.fs"},
      {"TriSha", "tri.vs", nullptr, nullptr, "tri.gs", "tri.fs"},
      {"QuaSha", "quaqk.vs", "qua.tcs", "qua.tes", "quaqk.gs", "qua.fs"},
      {"Q2QuaSha", "quaqk.vs", "quaq2.tcs", "quaq2.tes", "quaqk.gs", "qua.fs"},
      {"Q3QuaSha", "quaqk.vs", "quaq3.tcs", "quaq3.tes", "quaqk.gs", "qua.fs"},
      {"Q4QuaSha", "quaqk.vs", "quaq4.tcs", "quaq4.tes", "quaqk.gs", "qua.fs"},
      {"PntSha", "pnt.vs", nullptr, nullptr, nullptr, "pnt.fs"},
      {"P2TriSha", "tripk.vs", "trip2.tcs", "trip2.tes", "tripk.gs", "tri.fs"},
      {"P3TriSha", "tripk.vs", "trip3.tcs", "trip3.tes", "tripk.gs", "tri.fs"},
      {"P4TriSha", "tripk.vs", "trip4.tcs", "trip4.tes", "tripk.gs", "tri.fs"},
      {"PatSha", "patch.vs", nullptr, nullptr, nullptr, "patch.fs"},
      {"CliPSha", "tri.vs", nullptr, nullptr, "edg.gs", "clip.fs"},
      {"PalSha", "pal.vs", nullptr, nullptr, "pal.gs", "pal.fs"},
  };
  *count = static_cast<int>(sizeof table / sizeof table[0]);
  return table;
}

inline const StageProgram* findStageProgram(const char* name) {
  int n = 0;
  const StageProgram* t = stagePrograms(&n);
  for (int i = 0; i < n; i++)
    if (!strcmp(t[i].name, name)) return &t[i];
  return nullptr;
}

inline QString stagePath(const char* file) {
  return file ? QString(":/glsl/") + file : QString();
}

// Builds the program from the bundle (a failure ends the process with the
// stage's message, as in the viewer).
inline bool buildStageProgram(GLSLProgram& p, const StageProgram& s) {
  return p.buildFromResources(s.name, stagePath(s.vs), stagePath(s.fs), stagePath(s.gs),
                              stagePath(s.tcs), stagePath(s.tes));
}

// Uniform values for a width x height framebuffer: identity view, scene
// scale 1, no cut, no shrink, flat unlit colour Material.Kd, no wire, no field
// switch, tessellation level 4, lines 1 pixel either side, points 8 pixels.
// The program must be current.
inline void setPlainUniforms(GLSLProgram& p, int width, int height) {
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
