// The stage files of the bundle under real GL: every program links with the
// uniforms its stages read, under their names and types; tessellation
// counts; picking colours; the palette bar.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "gl_harness.h"
#include "render/bufferobject.h"
#include "render/colormaps.h"
#include "render/drawobject.h"
#include "render/glslprogram.h"
#include "render/palette.h"
#include "stage_programs.h"

namespace {

// ---- the uniforms each program must keep active ----

struct Uniform {
  const char* name;  // as GL lists it; arrays by their first element
  GLenum type;
  int size;
};

const Uniform kFace[] = {
    {"Picking", GL_BOOL, 1},          {"BasePicking", GL_INT, 1},
    {"Sol", GL_INT, 1},               {"SolOn", GL_BOOL, 1},
    {"IsoOn", GL_BOOL, 1},            {"tex", GL_SAMPLER_BUFFER, 1},
    {"solDeg", GL_INT, 1},            {"Palette[0]", GL_FLOAT, 5},
    {"colmap", GL_SAMPLER_BUFFER, 1}, {"colmapsiz", GL_INT, 1},
    {"nbrIso", GL_INT, 1},            {"NbrUsrIso", GL_INT, 1},
    {"UsrIso[0]", GL_FLOAT, 9},       {"IsoWidth", GL_FLOAT, 1},
    {"UsePhong", GL_INT, 1},          {"Light.Position", GL_FLOAT_VEC4, 1},
    {"Light.Intensity", GL_FLOAT_VEC3, 1}, {"Material.Ka", GL_FLOAT_VEC3, 1},
    {"Material.Kd", GL_FLOAT_VEC3, 1},     {"Material.Ks", GL_FLOAT_VEC3, 1},
    {"Material.Shininess", GL_FLOAT, 1},   {"CheckInOut", GL_BOOL, 1},
    {"NbrHighLight", GL_INT, 1},      {"IdHighlight[0]", GL_INT, 10},
    {"DiscardUnPicked", GL_BOOL, 1},  {"HighLightAll", GL_BOOL, 1},
    {"LineOn", GL_BOOL, 1},           {"TessOn", GL_BOOL, 1},
    {"Line.Width", GL_FLOAT, 1},      {"Line.Color", GL_FLOAT_VEC4, 1},
    {"FaceOff", GL_BOOL, 1}};
const Uniform kEdgeFragment[] = {
    {"Material.Kd", GL_FLOAT_VEC3, 1}, {"Picking", GL_BOOL, 1},
    {"BasePicking", GL_INT, 1},        {"HighLightAll", GL_BOOL, 1},
    {"DiscardUnPicked", GL_BOOL, 1},   {"NbrHighLight", GL_INT, 1},
    {"IdHighlight[0]", GL_INT, 10}};
const Uniform kLineGeometry[] = {
    {"ViewportMatrix", GL_FLOAT_MAT4, 1}, {"WIN_SCALE", GL_FLOAT_VEC2, 1},
    {"THICKNESS", GL_FLOAT, 1},           {"scenescaling", GL_FLOAT_VEC4, 1},
    {"CutPlane", GL_FLOAT_VEC4, 1}};
const Uniform kPlacement[] = {{"scaling", GL_FLOAT, 1}, {"trans", GL_FLOAT_VEC3, 1}};
const Uniform kClip[] = {{"scenescaling", GL_FLOAT_VEC4, 1}, {"CutPlane", GL_FLOAT_VEC4, 1}};
const Uniform kSurface[] = {{"ModelViewMatrix", GL_FLOAT_MAT4, 1},
                            {"NormalMatrix", GL_FLOAT_MAT3, 1},
                            {"MVP", GL_FLOAT_MAT4, 1},
                            {"shrink", GL_FLOAT, 1},
                            {"tess_level", GL_INT, 1}};

struct Group {
  const Uniform* list;
  size_t n;
};
#define GROUP(a) Group{a, sizeof(a) / sizeof(a[0])}

std::map<std::string, Uniform> expected(std::initializer_list<Group> groups,
                                        std::initializer_list<Uniform> more = {}) {
  std::map<std::string, Uniform> out;
  for (const Group& g : groups)
    for (size_t i = 0; i < g.n; i++) out[g.list[i].name] = g.list[i];
  for (const Uniform& u : more) out[u.name] = u;
  return out;
}

class StageTest : public GLTest {
 protected:
  std::map<std::string, Uniform> activeUniforms(GLSLProgram& p) {
    std::map<std::string, Uniform> out;
    const GLuint h = static_cast<GLuint>(p.handle());
    GLint count = 0;
    gl->glGetProgramiv(h, GL_ACTIVE_UNIFORMS, &count);
    static std::vector<std::string> names;  // keeps the const char* alive
    for (GLint i = 0; i < count; i++) {
      char name[256];
      GLsizei len = 0;
      GLint size = 0;
      GLenum type = 0;
      gl->glGetActiveUniform(h, static_cast<GLuint>(i), sizeof name, &len, &size, &type, name);
      names.emplace_back(name, static_cast<size_t>(len));
      out[names.back()] = Uniform{names.back().c_str(), type, size};
    }
    return out;
  }
};

TEST_F(StageTest, EveryProgramLinksWithTheUniformsOfItsStages) {
  const auto points = expected({GROUP(kPlacement), GROUP(kClip)},
                               {{"MVP", GL_FLOAT_MAT4, 1},
                                {"PointSize", GL_FLOAT, 1},
                                {"Material.Kd", GL_FLOAT_VEC3, 1},
                                {"Picking", GL_BOOL, 1},
                                {"BasePicking", GL_INT, 1},
                                {"HighLightAll", GL_BOOL, 1}});
  const auto edges = expected({GROUP(kPlacement), GROUP(kLineGeometry), GROUP(kEdgeFragment)},
                              {{"MVP", GL_FLOAT_MAT4, 1}, {"shrink", GL_FLOAT, 1}});
  const auto curvedEdges =
      expected({GROUP(kPlacement), GROUP(kLineGeometry), GROUP(kEdgeFragment)},
               {{"MVP", GL_FLOAT_MAT4, 1}, {"shrink", GL_FLOAT, 1}, {"tess_level", GL_INT, 1}});
  const auto outline = expected({GROUP(kPlacement), GROUP(kLineGeometry)},
                                {{"MVP", GL_FLOAT_MAT4, 1},
                                 {"shrink", GL_FLOAT, 1},
                                 {"Material.Kd", GL_FLOAT_VEC3, 1}});
  // The straight triangle's normal is the facet's: NormalMatrix is unused.
  const auto triangles = expected({GROUP(kPlacement), GROUP(kClip), GROUP(kFace)},
                                  {{"ModelViewMatrix", GL_FLOAT_MAT4, 1},
                                   {"MVP", GL_FLOAT_MAT4, 1},
                                   {"shrink", GL_FLOAT, 1}});
  const auto curvedTriangles =
      expected({GROUP(kPlacement), GROUP(kClip), GROUP(kSurface), GROUP(kFace)});
  const auto quads = expected({GROUP(kPlacement), GROUP(kClip), GROUP(kSurface), GROUP(kFace)},
                              {{"TypePrim", GL_INT, 1}});
  const auto patches = expected({GROUP(kPlacement), GROUP(kClip)},
                                {{"MVP", GL_FLOAT_MAT4, 1},
                                 {"ModelViewMatrix", GL_FLOAT_MAT4, 1},
                                 {"NormalMatrix", GL_FLOAT_MAT3, 1},
                                 {"Light.Position", GL_FLOAT_VEC4, 1},
                                 {"Light.Intensity", GL_FLOAT_VEC3, 1},
                                 {"Material.Ka", GL_FLOAT_VEC3, 1},
                                 {"Material.Kd", GL_FLOAT_VEC3, 1},
                                 {"Material.Ks", GL_FLOAT_VEC3, 1},
                                 {"Material.Shininess", GL_FLOAT, 1},
                                 {"UsePhong", GL_INT, 1},
                                 {"Picking", GL_BOOL, 1},
                                 {"BasePicking", GL_INT, 1},
                                 {"HighLightAll", GL_BOOL, 1}});
  const auto bar = expected({}, {{"colmap", GL_SAMPLER_BUFFER, 1},
                                 {"colmapsiz", GL_INT, 1},
                                 {"Line.Width", GL_FLOAT, 1}});
  const std::map<std::string, const std::map<std::string, Uniform>*> byProgram = {
      {"CrnSha", &points},     {"PntSha", &points},   {"EdgSha", &edges},
      {"P2EdgSha", &curvedEdges}, {"P3EdgSha", &curvedEdges}, {"P4EdgSha", &curvedEdges},
      {"CliPSha", &outline},   {"TriSha", &triangles}, {"P2TriSha", &curvedTriangles},
      {"P3TriSha", &curvedTriangles}, {"P4TriSha", &curvedTriangles}, {"QuaSha", &quads},
      {"Q2QuaSha", &quads},    {"Q3QuaSha", &quads},  {"Q4QuaSha", &quads},
      {"PatSha", &patches},    {"PalSha", &bar}};

  int n = 0;
  const StageProgram* table = stagePrograms(&n);
  ASSERT_EQ(n, 17);
  std::set<std::string> files;
  for (int i = 0; i < n; i++) {
    const StageProgram& s = table[i];
    SCOPED_TRACE(s.name);
    for (const char* f : {s.vs, s.tcs, s.tes, s.gs, s.fs})
      if (f) files.insert(f);
    GLSLProgram p;
    p.setFunctions(gl);
    ASSERT_TRUE(buildStageProgram(p, s));
    GLint stages = 0;
    gl->glGetProgramiv(static_cast<GLuint>(p.handle()), GL_ATTACHED_SHADERS, &stages);
    EXPECT_EQ(stages, s.tcs ? (s.gs ? 5 : 4) : (s.gs ? 3 : 2));
    const auto want = *byProgram.at(s.name);
    const auto got = activeUniforms(p);
    for (const auto& w : want) {
      auto it = got.find(w.first);
      if (it == got.end()) {
        ADD_FAILURE() << "uniform " << w.first << " is not active";
        continue;
      }
      EXPECT_EQ(it->second.type, w.second.type) << w.first;
      EXPECT_EQ(it->second.size, w.second.size) << w.first;
    }
    for (const auto& g : got)
      EXPECT_TRUE(want.count(g.first)) << "unexpected uniform " << g.first;
  }
  EXPECT_EQ(files.size(), 40u);  // every stage file of the bundle is linked somewhere
}

}  // namespace
