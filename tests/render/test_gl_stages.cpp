// The stage files of the bundle under real GL: every program links with the
// uniforms its stages read, under their names and types; tessellation
// counts; picking colours; the palette bar.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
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
#include "stage_fixture.h"
#include "stage_programs.h"

namespace {

// ---- the uniforms each program must keep active ----

struct Uniform {
    const char* name; // as GL lists it; arrays by their first element
    GLenum type;
    // Element count as GL reports it: 1 for a scalar, the declared length for an array, such as 5
    // for Palette[0] or 10 for IdHighlight[0].
    int size;
};

// Uniforms of the face stages, shared by the triangle, curved-triangle and quadrilateral programs
// through GROUP(kFace).
const Uniform kFace[] = {{"Picking", GL_BOOL, 1},
                         {"BasePicking", GL_INT, 1},
                         {"Sol", GL_INT, 1},
                         {"SolOn", GL_BOOL, 1},
                         {"IsoOn", GL_BOOL, 1},
                         {"tex", GL_SAMPLER_BUFFER, 1},
                         {"solDeg", GL_INT, 1},
                         {"Palette[0]", GL_FLOAT, 5},
                         {"colmap", GL_SAMPLER_BUFFER, 1},
                         {"colmapsiz", GL_INT, 1},
                         {"nbrIso", GL_INT, 1},
                         {"NbrUsrIso", GL_INT, 1},
                         {"UsrIso[0]", GL_FLOAT, 9},
                         {"IsoWidth", GL_FLOAT, 1},
                         {"UsePhong", GL_INT, 1},
                         {"Light.Position", GL_FLOAT_VEC4, 1},
                         {"Light.Intensity", GL_FLOAT_VEC3, 1},
                         {"Material.Ka", GL_FLOAT_VEC3, 1},
                         {"Material.Kd", GL_FLOAT_VEC3, 1},
                         {"Material.Ks", GL_FLOAT_VEC3, 1},
                         {"Material.Shininess", GL_FLOAT, 1},
                         {"CheckInOut", GL_BOOL, 1},
                         {"NbrHighLight", GL_INT, 1},
                         {"IdHighlight[0]", GL_INT, 10},
                         {"DiscardUnPicked", GL_BOOL, 1},
                         {"HighLightAll", GL_BOOL, 1},
                         {"LineOn", GL_BOOL, 1},
                         {"TessOn", GL_BOOL, 1},
                         {"Line.Width", GL_FLOAT, 1},
                         {"Line.Color", GL_FLOAT_VEC4, 1},
                         {"FaceOff", GL_BOOL, 1}};
// Fragment uniforms of the edge programs, straight and curved; the outline program leaves them
// out.
const Uniform kEdgeFragment[] = {{"Material.Kd", GL_FLOAT_VEC3, 1}, {"Picking", GL_BOOL, 1},
                                 {"BasePicking", GL_INT, 1},        {"HighLightAll", GL_BOOL, 1},
                                 {"DiscardUnPicked", GL_BOOL, 1},   {"NbrHighLight", GL_INT, 1},
                                 {"IdHighlight[0]", GL_INT, 10}};
// Uniforms that widen a line into a strip, read by the edge and outline programs.
const Uniform kLineGeometry[] = {{"ViewportMatrix", GL_FLOAT_MAT4, 1},
                                 {"WIN_SCALE", GL_FLOAT_VEC2, 1},
                                 {"THICKNESS", GL_FLOAT, 1},
                                 {"scenescaling", GL_FLOAT_VEC4, 1},
                                 {"CutPlane", GL_FLOAT_VEC4, 1}};
// Placement of the scene, expected in every program except the palette bar.
const Uniform kPlacement[] = {{"scaling", GL_FLOAT, 1}, {"trans", GL_FLOAT_VEC3, 1}};
// Cut-plane uniforms. The same two names also appear in kLineGeometry, so a program listing both
// groups keeps each name once.
const Uniform kClip[] = {{"scenescaling", GL_FLOAT_VEC4, 1}, {"CutPlane", GL_FLOAT_VEC4, 1}};
// Uniforms of the surface stages. Only the curved-triangle and quadrilateral programs expect
// NormalMatrix and tess_level.
const Uniform kSurface[] = {{"ModelViewMatrix", GL_FLOAT_MAT4, 1},
                            {"NormalMatrix", GL_FLOAT_MAT3, 1},
                            {"MVP", GL_FLOAT_MAT4, 1},
                            {"shrink", GL_FLOAT, 1},
                            {"tess_level", GL_INT, 1}};

// Pairs an array with its length, so that arrays of different sizes fit in one initializer_list.
struct Group {
    const Uniform* list;
    size_t n;
};
// sizeof(a) / sizeof(a[0]) counts elements only on a real array, not on a pointer;
// GROUP(kPlacement) gives n = 2.
#define GROUP(a)                                                                                   \
    Group { a, sizeof(a) / sizeof(a[0]) }

// Merges the groups in order, then the extra uniforms, into one map keyed by name. A name given
// twice keeps the last entry, so listing MVP both in a group and in the extras still yields one
// key.
std::map<std::string, Uniform> expected(std::initializer_list<Group> groups,
                                        std::initializer_list<Uniform> more = {})
{
    std::map<std::string, Uniform> out;
    for (const Group& g : groups)
        for (size_t i = 0; i < g.n; i++)
            out[g.list[i].name] = g.list[i];
    for (const Uniform& u : more)
        out[u.name] = u;
    return out;
}

class StageTest : public StageFixture {
protected:
    // Lists the program's active uniforms by asking GL for their count, then for each index its
    // name, size and type. The map is keyed by name, and the test compares only type and size.
    std::map<std::string, Uniform> activeUniforms(GLSLProgram& p)
    {
        std::map<std::string, Uniform> out;
        const GLuint h = static_cast<GLuint>(p.handle());
        GLint count = 0;
        gl->glGetProgramiv(h, GL_ACTIVE_UNIFORMS, &count);
        // The vector is never cleared, so the names of earlier calls stay in it as well.
        static std::vector<std::string> names; // keeps the const char* alive
        for (GLint i = 0; i < count; i++) {
            char name[256];
            GLsizei len = 0;
            GLint size = 0;
            GLenum type = 0;
            gl->glGetActiveUniform(h, static_cast<GLuint>(i), sizeof name, &len, &size, &type,
                                   name);
            // len is the number of characters written without the terminator, so the string holds
            // exactly the reported name.
            names.emplace_back(name, static_cast<size_t>(len));
            out[names.back()] = Uniform{names.back().c_str(), type, size};
        }
        return out;
    }
};

// Each program in kScenePrograms must link. Its active uniforms must equal its expected set both
// ways, and together the programs must use the stage files.
TEST_F(StageTest, EveryProgramLinksWithTheUniformsOfItsStages)
{
    // CrnSha and PntSha share this set.
    const auto points =
        expected({GROUP(kPlacement), GROUP(kClip)}, {{"MVP", GL_FLOAT_MAT4, 1},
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
    const auto outline = expected(
        {GROUP(kPlacement), GROUP(kLineGeometry)},
        {{"MVP", GL_FLOAT_MAT4, 1}, {"shrink", GL_FLOAT, 1}, {"Material.Kd", GL_FLOAT_VEC3, 1}});
    // The straight triangle's normal is the facet's: NormalMatrix is unused.
    const auto triangles = expected({GROUP(kPlacement), GROUP(kClip), GROUP(kFace)},
                                    {{"ModelViewMatrix", GL_FLOAT_MAT4, 1},
                                     {"MVP", GL_FLOAT_MAT4, 1},
                                     {"shrink", GL_FLOAT, 1}});
    const auto curvedTriangles =
        expected({GROUP(kPlacement), GROUP(kClip), GROUP(kSurface), GROUP(kFace)});
    const auto quads = expected({GROUP(kPlacement), GROUP(kClip), GROUP(kSurface), GROUP(kFace)},
                                {{"TypePrim", GL_INT, 1}});
    const auto patches =
        expected({GROUP(kPlacement), GROUP(kClip)}, {{"MVP", GL_FLOAT_MAT4, 1},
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
    // The palette bar reads only the colour map and the frame width, with no placement or
    // clipping.
    const auto bar = expected(
        {},
        {{"colmap", GL_SAMPLER_BUFFER, 1}, {"colmapsiz", GL_INT, 1}, {"Line.Width", GL_FLOAT, 1}});
    // Maps each program name to its expected set. at() throws for a program missing from this map,
    // which fails the test.
    const std::map<std::string, const std::map<std::string, Uniform>*> byProgram = {
        {"CrnSha", &points},
        {"PntSha", &points},
        {"EdgSha", &edges},
        {"P2EdgSha", &curvedEdges},
        {"P3EdgSha", &curvedEdges},
        {"P4EdgSha", &curvedEdges},
        {"CliPSha", &outline},
        {"TriSha", &triangles},
        {"P2TriSha", &curvedTriangles},
        {"P3TriSha", &curvedTriangles},
        {"P4TriSha", &curvedTriangles},
        {"QuaSha", &quads},
        {"Q2QuaSha", &quads},
        {"Q3QuaSha", &quads},
        {"Q4QuaSha", &quads},
        {"PatSha", &patches},
        {"PalSha", &bar}};

    // Distinct stage file names over all programs; a file shared by several programs counts once.
    std::set<std::string> files;
    int programs = 0;
    for (const SceneProgram& s : kScenePrograms) {
        // Entries without a name are skipped and are not counted among the 17.
        if (!s.name)
            continue;
        programs++;
        SCOPED_TRACE(s.name);
        // Absent stages are null and add no file.
        for (const char* f : {s.vs, s.tcs, s.tes, s.gs, s.fs})
            if (f)
                files.insert(f);
        GLSLProgram p;
        p.setFunctions(gl);
        // ASSERT ends the whole test at the first program that fails to build, so the later
        // programs go unchecked.
        ASSERT_TRUE(buildStageProgram(p, s));
        GLint stages = 0;
        gl->glGetProgramiv(static_cast<GLuint>(p.handle()), GL_ATTACHED_SHADERS, &stages);
        // Vertex and fragment always count 2; a tessellation control stage adds 2, counted
        // together with its evaluation stage; a geometry stage adds 1. With tcs and gs that is 5,
        // with gs alone 3.
        EXPECT_EQ(stages, s.tcs ? (s.gs ? 5 : 4) : (s.gs ? 3 : 2));
        const auto want = *byProgram.at(s.name);
        const auto got = activeUniforms(p);
        // Each expected uniform must be active with the same type and size. A missing one is
        // reported and the loop goes on to the next.
        for (const auto& w : want) {
            auto it = got.find(w.first);
            if (it == got.end()) {
                ADD_FAILURE() << "uniform " << w.first << " is not active";
                continue;
            }
            EXPECT_EQ(it->second.type, w.second.type) << w.first;
            EXPECT_EQ(it->second.size, w.second.size) << w.first;
        }
        // The reverse check: an active uniform outside the list fails too, so the two maps must
        // match exactly.
        for (const auto& g : got)
            EXPECT_TRUE(want.count(g.first)) << "unexpected uniform " << g.first;
    }
    // 17 is also the number of entries in byProgram.
    EXPECT_EQ(programs, 17);
    EXPECT_EQ(files.size(), 40u); // every stage file of the bundle is linked somewhere
}

// Tessellation counts through GL_PRIMITIVES_GENERATED. The line stages
// widen every segment into a strip of two triangles, so an edge of n
// segments generates 2n primitives.
TEST_F(StageTest, TessellationFollowsTheShapeOfTheElement)
{
    // level goes to tess_level and field to SolOn. segmentsOrTriangles is the expected count of
    // segments for an edge or of triangles for a face.
    struct Row {
        const char* what;
        const char* program;
        int type;
        std::vector<float> xyz;
        int level;
        bool field;
        // For the trapezoid with the field, 2 x 9 x 9 + 4 x 10 = 162 + 40 = 202.
        unsigned segmentsOrTriangles;
    } rows[] = {
        {"straight P2 edge",
         "P2EdgSha",
         ORV_DRAW_EDGEP2,
         {-0.5f, 0, 0, 0.5f, 0, 0, 0, 0, 0},
         125,
         false,
         1},
        {"P2 edge a quarter off its chord",
         "P2EdgSha",
         ORV_DRAW_EDGEP2,
         {0, 0, 0, 1, 0, 0, 0.5f, 0.25f, 0},
         4,
         false,
         6},
        {"collapsed P2 edge",
         "P2EdgSha",
         ORV_DRAW_EDGEP2,
         {0.2f, 0.2f, 0, 0.2f, 0.2f, 0, 0.2f, 0.2f, 0},
         125,
         false,
         1},
        {"closed P2 edge",
         "P2EdgSha",
         ORV_DRAW_EDGEP2,
         {0, 0, 0, 0, 0, 0, 0.5f, 0, 0},
         1,
         false,
         3},
        {"curved P3 edge",
         "P3EdgSha",
         ORV_DRAW_EDGEP3,
         {0, 0, 0, 1, 0, 0, 0.3f, 0.8f, 0, 0.7f, 0.8f, 0},
         125,
         false,
         32},
        {"curved P4 edge",
         "P4EdgSha",
         ORV_DRAW_EDGEP4,
         {0, 0, 0, 1, 0, 0, 0.25f, 0.9f, 0, 0.5f, 0.9f, 0, 0.75f, 0.9f, 0},
         125,
         false,
         16},
        {"P2 triangle with chord midpoints",
         "P2TriSha",
         ORV_DRAW_TRIANGLEP2,
         {0, 0, 0, 1, 0, 0, 0, 1, 0, 0.5f, 0, 0, 0.5f, 0.5f, 0, 0, 0.5f, 0},
         125,
         true,
         1},
        {"collapsed P2 triangle", "P2TriSha", ORV_DRAW_TRIANGLEP2, std::vector<float>(18, 0.3f),
         125, true, 1},
        {"planar parallelogram",
         "QuaSha",
         ORV_DRAW_QUAD,
         {0, 0, 0, 1, 0, 0, 1.5f, 1, 0, 0.5f, 1, 0},
         125,
         true,
         2},
        // Twist 0.5: inner levels 11; the straight sides stay one segment
        // each, as in any neighbour, so 2 x 9 x 9 inner triangles and a ring
        // of 4 x (9 + 1).
        {"trapezoid with the field",
         "QuaSha",
         ORV_DRAW_QUAD,
         {0, 0, 0, 2, 0, 0, 1.5f, 1, 0, 0.5f, 1, 0},
         4,
         true,
         202},
        {"trapezoid without the field",
         "QuaSha",
         ORV_DRAW_QUAD,
         {0, 0, 0, 2, 0, 0, 1.5f, 1, 0, 0.5f, 1, 0},
         4,
         false,
         2},
        {"collapsed quadrilateral", "QuaSha", ORV_DRAW_QUAD, std::vector<float>(12, 0.1f), 125,
         true, 2},
    };
    framed = true;
    const float white[4] = {1, 1, 1, 1};
    // One 16 x 16 frame serves every row, because the rows count primitives and read no pixels.
    harness->beginFrame(16, 16, white);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        GLSLProgram& p = program(r.program, 16, 16);
        p.setUniform("tess_level", r.level);
        p.setUniform("SolOn", r.field);
        TestElement e = element(r.type, r.xyz);
        // Only the three edge types double their count.
        const bool line =
            r.type == ORV_DRAW_EDGEP2 || r.type == ORV_DRAW_EDGEP3 || r.type == ORV_DRAW_EDGEP4;
        // The curved P3 edge's 32 segments must give 64 primitives, while the trapezoid's 202
        // triangles stay 202.
        EXPECT_EQ(generated(e, p), (line ? 2 : 1) * r.segmentsOrTriangles);
    }
}

// Six elements side by side, one per vertical strip of a 48 x 8 frame:
// the vertices of element k, for each kind of geometry.
std::vector<float> stripGeometry(int type)
{
    std::vector<float> xyz;
    auto add = [&](float x, float y) { xyz.insert(xyz.end(), {x, y, 0.0f}); };
    // Strip k covers x0 = -1 + k/3 to x1 = x0 + 1/3. In a 48-pixel-wide frame each strip is 8
    // pixels, centred on pixel 8k + 4; for k = 5 that is x from 2/3 to 1, pixel 44.
    for (int k = 0; k < 6; k++) {
        const float x0 = -1.0f + k / 3.0f, x1 = x0 + 1.0f / 3.0f, xm = 0.5f * (x0 + x1);
        switch (type) {
        case ORV_DRAW_VERTEX:
            add(xm, 0.0f);
            break;
        case ORV_DRAW_EDGE:
            // Inset by 0.05 at each end, so neighbouring edges do not touch across strip borders.
            add(x0 + 0.05f, 0.0f), add(x1 - 0.05f, 0.0f);
            break;
        case ORV_DRAW_EDGEP2: // straight, unevenly parametrised: several segments
            // The third node sits 0.1 from x0 instead of at the chord's midpoint.
            add(x0 + 0.05f, 0.0f), add(x1 - 0.05f, 0.0f), add(x0 + 0.1f, 0.0f);
            break;
        case ORV_DRAW_TRIANGLE:
        case ORV_DRAW_PATCH:
            // Spans the full height, with the apex at the strip's middle.
            add(x0, -1.0f), add(x1, -1.0f), add(xm, 1.0f);
            break;
        case ORV_DRAW_TRIANGLEP2: // straight sides, edge nodes at a third: subdivided
            add(x0, -1.0f), add(x1, -1.0f), add(xm, 1.0f);
            // Each edge node lies a third of the way along its side: x0 to x1 at y = -1, x1 to the
            // apex at y = -1/3, the apex to x0 at y = 1/3.
            add((2 * x0 + x1) / 3, -1.0f), add((2 * x1 + xm) / 3, -1.0f / 3),
                add((2 * xm + x0) / 3, 1.0f / 3);
            break;
        case ORV_DRAW_QUAD:
            // Counter-clockwise corners filling the whole strip.
            add(x0, -1.0f), add(x1, -1.0f), add(x1, 1.0f), add(x0, 1.0f);
            // Any other type adds nothing, so the result is empty.
            break;
        }
    }
    return xyz;
}

// Every fragment stage writes the number BasePicking + element as the
// bytes red = bits 16..23, green = 8..15, blue = 0..7, alpha = 24..31;
// the element's number holds over all the pieces its patch is cut into.
TEST_F(StageTest, PickingWritesTheNumberOfThePrimitive)
{
    struct Kind {
        const char* program;
        int type;
    } kinds[] = {{"PntSha", ORV_DRAW_VERTEX},       {"EdgSha", ORV_DRAW_EDGE},
                 {"P2EdgSha", ORV_DRAW_EDGEP2},     {"TriSha", ORV_DRAW_TRIANGLE},
                 {"P2TriSha", ORV_DRAW_TRIANGLEP2}, {"QuaSha", ORV_DRAW_QUAD},
                 {"PatSha", ORV_DRAW_PATCH}};
    // Expected bytes for BasePicking + element. 65536 + 256 + 2 gives red 1, green 1, blue 2.
    // 16777216 sets only alpha. 70000 + 5 = 70005 = 65536 + 17 x 256 + 117, hence 1, 17, 117.
    struct Id {
        int base, element;
        uint8_t rgba[4];
    } ids[] = {{1, 0, {0, 0, 1, 0}},
               {65536 + 256 + 2, 0, {1, 1, 2, 0}},
               {16777216, 0, {0, 0, 0, 1}},
               {70000, 5, {1, 17, 117, 0}}};
    framed = true;
    const float clear[4] = {0, 0, 0, 0};
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.program);
        GLSLProgram& p = program(k.program, 48, 8);
        p.setUniform("Picking", true);
        OrvDrawPatch patchObject(1);
        OrvBufferPatch patchBuffer;
        const std::vector<float> xyz = stripGeometry(k.type);
        // The patch program draws through patchBuffer, so its TestElement stays empty.
        TestElement e = k.type == ORV_DRAW_PATCH ? TestElement() : element(k.type, xyz, 6);
        if (k.type == ORV_DRAW_PATCH) {
            const std::vector<float> normals(xyz.size(), 0.5f);
            // Six triangles whose three vertices come in order, 6 x 3 = 18, matching the 18
            // vertices stripGeometry gives for a patch.
            std::vector<unsigned> tri(18);
            for (unsigned i = 0; i < 18; i++)
                tri[i] = i;
            // Whatever updateVao prints goes to the captured buffer and is dropped.
            testing::internal::CaptureStdout();
            patchBuffer.updateVao(gl, 18, xyz.data(), normals.data(), 6, tri.data());
            testing::internal::GetCapturedStdout();
        }
        for (const Id& id : ids) {
            SCOPED_TRACE(id.base);
            // Each id starts from a zero clear, so no pixel of the previous id survives and a zero
            // alpha byte is meaningful.
            harness->beginFrame(48, 8, clear);
            p.setUniform("BasePicking", id.base);
            if (k.type == ORV_DRAW_PATCH) {
                QVector<PickingEntry> picks;
                int next = 0;
                // All six elements must be drawn; the picks and the next counter are not
                // inspected.
                EXPECT_EQ(patchBuffer.render(0, &patchObject, gl, &p, &picks, &next), 6);
            } else {
                EXPECT_EQ(draw(e, p), 6);
            }
            uint8_t px[4];
            // The centre of element id.element's strip, at row 4 of 8; element 5 is read at x =
            // 44.
            harness->pixel(8 * id.element + 4, 4, px);
            EXPECT_EQ(std::vector<uint8_t>(px, px + 4), std::vector<uint8_t>(id.rgba, id.rgba + 4));
        }
        // The patch buffer is released after every kind, even when it was never filled.
        patchBuffer.releaseGL(gl);
    }
}

// A point is a disc of PointSize pixels, and a full square while picking.
TEST_F(StageTest, PointsAreDiscsExceptWhilePicking)
{
    framed = true;
    const float clear[4] = {0, 0, 0, 0};
    // One vertex at the origin lands on the centre pixel (8, 8) of the 16 x 16 frame.
    TestElement e = element(ORV_DRAW_VERTEX, {0, 0, 0});
    for (bool picking : {false, true}) {
        SCOPED_TRACE(picking);
        harness->beginFrame(16, 16, clear);
        GLSLProgram& p = program("PntSha", 16, 16);
        p.setUniform("PointSize", 8.0f);
        p.setUniform("Picking", picking);
        p.setUniform("BasePicking", 9);
        p.setUniform("Material.Kd", 0.0f, 1.0f, 0.0f);
        draw(e, p);
        uint8_t centre[4], corner[4];
        harness->pixel(8, 8, centre);
        harness->pixel(4, 4, corner); // inside the square, outside the disc
        // While picking, blue is the low byte of BasePicking 9. Otherwise green is 255, from
        // Material.Kd (0, 1, 0).
        EXPECT_EQ(centre[picking ? 2 : 1], picking ? 9 : 255);
        // The corner is covered only by the picking square, so it holds 9 there and the zero clear
        // otherwise.
        EXPECT_EQ(corner[2], picking ? 9 : 0);
        // Green is 0 both ways: 9 sets no bit from 8 to 15, and the disc does not reach the
        // corner.
        EXPECT_EQ(corner[1], 0);
    }
}

// The palette bar: the whole colour map from left to right, black ticks at
// the first four palette values over the half towards side p1 p2, a black
// frame of Line.Width pixels.
TEST_F(StageTest, PaletteBarShowsTheColourMapWithTicksAndFrame)
{
    OrvDrawPalette palette(ORV_CM_RAINBOW, 9); // 5 colours
    // The buffer object is chosen for the palette object; without one, nothing below could run.
    std::unique_ptr<OrvBufferObject> buf = createBufferObject(&palette);
    ASSERT_NE(buf, nullptr);
    buf->palette = &palette;
    // 160 x 40 pixels; the bar spans pixels 8..152 across and 4..36 up, p1 p2
    // at the bottom.
    const float xyz[12] = {-0.9f, 0.8f, 0, -0.9f, -0.8f, 0, 0.9f, -0.8f, 0, 0.9f, 0.8f, 0};
    const unsigned idx[4] = {0, 1, 2, 3};
    // Four corners making up one element.
    buf->updateVao(gl, 4, xyz, 1, idx);
    framed = true;
    const float white[4] = {1, 1, 1, 1};
    // A white background tells the black frame and ticks apart from what lies outside the bar.
    harness->beginFrame(160, 40, white);
    GLSLProgram& p = program("PalSha", 160, 40);
    p.setUniform("Line.Width", 2.0f);
    // One element must be drawn.
    EXPECT_EQ(buf->render(0, &palette, gl, &p), 1);
    // Maps a fraction x of the bar's 144-pixel width to a pixel column; x = 0.375 gives 8 + 54 =
    // 62. Row 28 is in the upper half, row 12 in the lower.
    auto colourAt = [&](double x, int row) {
        uint8_t px[4];
        harness->pixel(static_cast<int>(8 + x * 144), row, px);
        return std::vector<int>(px, px + 3);
    };
    // Passes when every colour channel is within tol of the wanted value.
    auto near = [](const std::vector<int>& got, const std::vector<int>& want, int tol) {
        for (int c = 0; c < 3; c++)
            if (std::abs(got[c] - want[c]) > tol)
                return false;
        return true;
    };
    const std::vector<int> black = {0, 0, 0};
    // x = 3/8: halfway between colours 1 (0, 1, 1) and 2 (0, 1, 0).
    EXPECT_TRUE(near(colourAt(0.375, 28), {0, 255, 128}, 8));
    // No tick at 3/8, so the lower half shows the same colour.
    EXPECT_TRUE(near(colourAt(0.375, 12), {0, 255, 128}, 8));
    // x = 1/4: a tick on the lower half only; above it colour 1.
    EXPECT_EQ(colourAt(0.25, 12), black);
    EXPECT_TRUE(near(colourAt(0.25, 28), {0, 255, 255}, 8));
    // Ticks at 0, 1/2 and 3/4 on the lower half. The half-pixel offset keeps the truncating cast
    // from landing one column left when x * 144 falls just below an integer.
    for (double x : {0.0, 0.5, 0.75})
        EXPECT_EQ(colourAt(x + 0.5 / 144, 12), black) << x;
    // The frame, and the background outside it.
    EXPECT_EQ(colourAt(0.5, 4), black);
    // Row 35 lies in the top frame, row 4 in the bottom one, and x = 0 in the left one.
    EXPECT_EQ(colourAt(0.5, 35), black);
    EXPECT_EQ(colourAt(0.0, 20), black);
    // Row 1 is below the bar and keeps the white clear.
    EXPECT_EQ(colourAt(0.5, 1), std::vector<int>({255, 255, 255}));
    // The right end is the last colour (1, 0, 0).
    EXPECT_TRUE(near(colourAt(0.97, 28), {255, 0, 0}, 48));
    buf->releaseGL(gl);
}

// A failed pixel check leaves its frame as a PNG under the build folder
// (the fixture saves it); here the saving itself, on a frame drawn by the
// stages.
TEST_F(StageTest, FramesAreSavedAsPng)
{
    framed = true;
    const float clear[4] = {0, 0, 1, 1};
    harness->beginFrame(24, 16, clear);
    // The triangle covers the lower-left half of the frame, and the blue clear shows elsewhere.
    TestElement e = element(ORV_DRAW_TRIANGLE, {-1, -1, 0, 1, -1, 0, -1, 1, 0});
    draw(e, program("TriSha", 24, 16));
    const std::string path = harness->saveFrame("StageTest.FramesAreSavedAsPng");
    // An empty path means the frame was not saved.
    ASSERT_FALSE(path.empty());
    FILE* f = fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    unsigned char head[8] = {0};
    EXPECT_EQ(fread(head, 1, 8, f), 8u);
    fclose(f);
    // Deleted after reading, so runs leave no file behind.
    remove(path.c_str());
    // The eight-byte signature that opens every PNG file.
    const unsigned char png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    EXPECT_EQ(std::vector<unsigned char>(head, head + 8), std::vector<unsigned char>(png, png + 8));
}

} // namespace
