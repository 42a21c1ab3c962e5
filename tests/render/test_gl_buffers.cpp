// Buffer objects under real GL: uploads, textures, draws, primitive counts
// and picking numbers read back from the framebuffer.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "gl_harness.h"
#include "render/bufferobject.h"
#include "render/colormaps.h"
#include "render/drawobject.h"
#include "render/glslprogram.h"
#include "render/palette.h"

namespace {

// Passes each position through unchanged: the tests give their coordinates directly in normalised
// device coordinates, so x and y from -1 to 1 span the whole frame.
const char* kVertex = "#version 400 core\n"
                      "layout(location = 0) in vec3 position;\n"
                      "void main() { gl_Position = vec4(position, 1.0); }\n";

// One flat colour per draw.
const char* kFlatFragment = "#version 400 core\n"
                            "uniform vec4 Color = vec4(1.0, 1.0, 1.0, 1.0);\n"
                            "out vec4 fragColor;\n"
                            "void main() { fragColor = Color; }\n";

// Six-node triangle patch, one straight tessellated triangle per patch.
const char* kTri6Control =
    "#version 400 core\n"
    "layout(vertices = 6) out;\n"
    "void main() {\n"
    "  gl_out[gl_InvocationID].gl_Position = gl_in[gl_InvocationID].gl_Position;\n"
    "  gl_TessLevelOuter[0] = 1.0; gl_TessLevelOuter[1] = 1.0; gl_TessLevelOuter[2] = 1.0;\n"
    "  gl_TessLevelInner[0] = 1.0;\n"
    "}\n";
// Weights only the first three control points, the corners, by the tessellation coordinates, so a
// six-node patch draws as its straight triangle and the edge nodes have no effect. With all levels
// at 1, each patch yields exactly one triangle, so the primitive count equals the element count.
const char* kTri6Evaluation =
    "#version 400 core\n"
    "layout(triangles, equal_spacing, ccw) in;\n"
    "void main() {\n"
    "  gl_Position = gl_TessCoord.x * gl_in[0].gl_Position + gl_TessCoord.y * gl_in[1].gl_Position\n"
    "                + gl_TessCoord.z * gl_in[2].gl_Position;\n"
    "}\n";

// Writes the picking number BasePicking + gl_PrimitiveID as RGBA bytes.
const char* kPickingFragment =
    "#version 400 core\n"
    "uniform int BasePicking = 1;\n"
    "out vec4 fragColor;\n"
    "void main() {\n"
    "  uint id = uint(BasePicking + gl_PrimitiveID);\n"
    "  fragColor = vec4(float((id >> 16u) & 255u), float((id >> 8u) & 255u), float(id & 255u),\n"
    "                   float((id >> 24u) & 255u)) / 255.0;\n"
    "}\n";

// Declares every uniform a buffer draw sets, and uses each so that none is
// optimised away.
const char* kUniformFragment =
    "#version 400 core\n"
    "uniform int TypePrim; uniform int NbrHighLight; uniform int IdHighlight[1];\n"
    "uniform float Palette[5]; uniform int solDeg; uniform int Sol;\n"
    "uniform samplerBuffer tex; uniform samplerBuffer colmap; uniform int colmapsiz;\n"
    "uniform int nbrIso; uniform int NbrUsrIso; uniform float UsrIso[9];\n"
    "out vec4 c;\n"
    "void main() {\n"
    "  float s = float(TypePrim + NbrHighLight + IdHighlight[0] + solDeg + Sol + colmapsiz\n"
    "                  + nbrIso + NbrUsrIso);\n"
    "  for (int i = 0; i < 5; i++) s += Palette[i];\n"
    "  for (int i = 0; i < 9; i++) s += UsrIso[i];\n"
    "  s += texelFetch(tex, 0).r + texelFetch(colmap, 0).r;\n"
    "  c = vec4(s, 0.0, 0.0, 1.0);\n"
    "}\n";

// Each test builds draw objects and their buffer objects through make() or own(), keeps them alive
// in the two vectors until TearDown, and links its small programs on first use through the program
// accessors.
class BufferTest : public GLTest {
protected:
    // Calls the base setup first and returns at once if it failed fatally, so no GL query runs
    // without a working context. The element test below uploads quadrilaterals of 25 control
    // points as patches, so a smaller GL_MAX_PATCH_VERTICES would fail that draw, not the buffer
    // code.
    void SetUp() override
    {
        GLTest::SetUp();
        if (HasFatalFailure())
            return;
        // llvmpipe's patch limit covers the largest patch (25 vertices).
        GLint maxPatch = 0;
        gl->glGetIntegerv(GL_MAX_PATCH_VERTICES, &maxPatch);
        ASSERT_GE(maxPatch, 25);
    }

    // Every buffer of a test is released with one call when the test ends,
    // before the fixture checks for GL errors.
    void TearDown() override
    {
        for (auto& b : buffers) {
            b->releaseGL(gl);
            // Checks that every buffer gives up all of its names on the first release.
            EXPECT_FALSE(b->holdsGLNames());
        }
        buffers.clear();
        GLTest::TearDown();
    }

    // Takes ownership and returns a plain pointer, which stays valid until TearDown clears the
    // vector.
    OrvBufferObject* own(std::unique_ptr<OrvBufferObject> b)
    {
        buffers.push_back(std::move(b));
        return buffers.back().get();
    }

    // The draw object is stored in objects so that it outlives the buffer made from it. The
    // optional keep pointer hands it back for render calls and for changing its state.
    OrvBufferObject* make(int drawType, OrvDrawObject** keep = nullptr)
    {
        // Whatever createDrawObject writes to stdout is captured and dropped, so it stays out of
        // the test output.
        testing::internal::CaptureStdout();
        objects.emplace_back(createDrawObject(drawType, 3));
        testing::internal::GetCapturedStdout();
        if (keep)
            *keep = objects.back().get();
        return own(createBufferObject(objects.back().get()));
    }

    // Binds the name to the target, reads GL_BUFFER_SIZE in bytes and unbinds to 0 so no binding
    // leaks into the next step. If the query writes nothing, -1 comes back.
    GLint bufferSize(GLuint name, GLenum target)
    {
        GLint size = -1;
        gl->glBindBuffer(target, name);
        gl->glGetBufferParameteriv(target, GL_BUFFER_SIZE, &size);
        gl->glBindBuffer(target, 0);
        return size;
    }

    // Small programs of their own keep these tests about the buffers, apart
    // from the stage files of the bundle (tested in test_gl_stages.cpp).
    GLSLProgram& flatProgram()
    {
        // Compiled and linked only while not yet linked, so each program is built at most once per
        // test. EXPECT is used rather than ASSERT because the method returns a reference, and the
        // compile log is streamed with any failure.
        if (!flat.isLinked()) {
            flat.setFunctions(gl);
            EXPECT_TRUE(flat.compileShaderFromString(kVertex, Vertex)) << flat.log();
            EXPECT_TRUE(flat.compileShaderFromString(kFlatFragment, Fragment)) << flat.log();
            EXPECT_TRUE(flat.link()) << flat.log();
        }
        return flat;
    }
    GLSLProgram& tri6Program()
    {
        if (!tri6.isLinked()) {
            tri6.setFunctions(gl);
            EXPECT_TRUE(tri6.compileShaderFromString(kVertex, Vertex)) << tri6.log();
            EXPECT_TRUE(tri6.compileShaderFromString(kTri6Control, TessControl)) << tri6.log();
            EXPECT_TRUE(tri6.compileShaderFromString(kTri6Evaluation, TessEvaluation))
                << tri6.log();
            EXPECT_TRUE(tri6.compileShaderFromString(kFlatFragment, Fragment)) << tri6.log();
            EXPECT_TRUE(tri6.link()) << tri6.log();
        }
        return tri6;
    }
    GLSLProgram& uniformProgram()
    {
        if (!uniforms.isLinked()) {
            uniforms.setFunctions(gl);
            EXPECT_TRUE(uniforms.compileShaderFromString(kVertex, Vertex)) << uniforms.log();
            EXPECT_TRUE(uniforms.compileShaderFromString(kUniformFragment, Fragment))
                << uniforms.log();
            EXPECT_TRUE(uniforms.link()) << uniforms.log();
        }
        return uniforms;
    }
    // Reads the value stored in the program object, whether or not the program is current. If the
    // query writes nothing, the sentinel -12345 is what comes back.
    int intUniform(GLSLProgram& p, const char* name)
    {
        GLint v = -12345;
        gl->glGetUniformiv(static_cast<GLuint>(p.handle()), p.uniformLocation(name), &v);
        return v;
    }
    float floatUniform(GLSLProgram& p, const char* name)
    {
        GLfloat v = -12345;
        gl->glGetUniformfv(static_cast<GLuint>(p.handle()), p.uniformLocation(name), &v);
        return v;
    }

    // Declared before buffers, so when the fixture is destroyed the buffer objects go first and
    // the draw objects they were made from go after.
    std::vector<std::unique_ptr<OrvDrawObject>> objects;
    std::vector<std::unique_ptr<OrvBufferObject>> buffers;
    GLSLProgram flat, tri6, uniforms;
};

// Two six-node triangles filling the left and the right half of the view.
// Vertices first, then the edge nodes, as the element node order has them.
struct P2Pair {
    // Nine points: the four corners of the square, then the midpoints of the sides and of the
    // diagonal. Node 5, at (0, 0), is the midpoint of the diagonal from (1, -1) to (-1, 1) that
    // both triangles share.
    std::vector<float> xyz;
    std::vector<unsigned> idx;
    P2Pair()
    {
        const float v[][3] = {{-1, -1, 0}, {1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, // corners 0..3
                              {0, -1, 0},  {0, 0, 0},  {-1, 0, 0},            // edges of triangle 0
                              {1, 0, 0},   {0, 1, 0}};                        // edges of triangle 1
        for (const auto& p : v)
            xyz.insert(xyz.end(), p, p + 3);
        // Triangle 0 has corners 0, 1, 2 and edge nodes 4, 5, 6. Triangle 1 has corners 1, 3, 2
        // and edge nodes 7, 8, 5. Both run counter-clockwise, and the diagonal x + y = 0 separates
        // them.
        idx = {0, 1, 2, 4, 5, 6, /**/ 1, 3, 2, 7, 8, 5};
    }
};

TEST_F(BufferTest, P2TrianglesUploadAndDrawTheirPrimitives)
{
    OrvDrawObject* obj = nullptr;
    OrvBufferObject* buf = make(ORV_DRAW_TRIANGLEP2, &obj);
    ASSERT_NE(buf, nullptr);
    P2Pair mesh;
    buf->updateVao(gl, 9, mesh.xyz.data(), 2, mesh.idx.data());
    EXPECT_EQ(buf->nbrVertices, 9);
    EXPECT_EQ(buf->nbrElements, 2);
    EXPECT_TRUE(gl->glIsVertexArray(buf->vaoHandle));
    // Each element's own control points in node order, with no index buffer:
    // the draw numbers the elements by their place.
    EXPECT_EQ(bufferSize(buf->vbo[0], GL_ARRAY_BUFFER), 2 * 6 * 12);
    std::vector<float> held(2 * 6 * 3, -7.0f);
    gl->glBindBuffer(GL_ARRAY_BUFFER, buf->vbo[0]);
    gl->glGetBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(held.size() * 4),
                           held.data());
    gl->glBindBuffer(GL_ARRAY_BUFFER, 0);
    // Control point i of the uploaded buffer must equal the vertex that index i names, so the
    // indices are resolved before the upload.
    for (size_t i = 0; i < mesh.idx.size(); i++)
        for (int c = 0; c < 3; c++)
            EXPECT_EQ(held[3 * i + c], mesh.xyz[3 * mesh.idx[i] + c]) << i << " " << c;
    // This kind uses only the first buffer name; the other four stay 0.
    for (int i = 1; i < 5; i++)
        EXPECT_EQ(buf->vbo[i], 0u);

    framed = true;
    const float black[4] = {0, 0, 0, 1};
    harness->beginFrame(32, 32, black);
    GLSLProgram& p = tri6Program();
    p.use();
    p.setUniform("Color", 0.0f, 1.0f, 0.0f, 1.0f);
    int drawn = -1;
    // countPrimitives reports what the render call produced. Two patches, each tessellated to one
    // triangle, give 2, matching the count render returns.
    const GLuint generated = countPrimitives(gl, [&] { drawn = buf->render(0, obj, gl, &p); });
    EXPECT_EQ(generated, 2u);
    EXPECT_EQ(drawn, 2);
    EXPECT_EQ(obj->nbrEntities, 2);
    EXPECT_EQ(buf->ref, 3);
    // Both halves are covered.
    for (int x : {4, 27}) {
        uint8_t px[4];
        harness->pixel(x, 16, px);
        EXPECT_EQ(px[0], 0) << x;
        EXPECT_EQ(px[1], 255) << x;
    }
}

TEST_F(BufferTest, ElementBuffersHoldTheirIndicesPerElement)
{
    struct Row {
        int type;
        int k;
    } rows[] = {
        {ORV_DRAW_EDGE, 2},          {ORV_DRAW_EDGEP2, 3},         {ORV_DRAW_EDGEP3, 4},
        {ORV_DRAW_EDGEP4, 5},        {ORV_DRAW_ISOLINE, 2},        {ORV_DRAW_TRIANGLE, 3},
        {ORV_DRAW_SRFTRIANGLEP2, 6}, {ORV_DRAW_CUTTRIANGLEP3, 10}, {ORV_DRAW_TRIANGLEP4, 15},
        {ORV_DRAW_QUAD, 4},          {ORV_DRAW_USRCUTQUADQ2, 9},   {ORV_DRAW_QUADQ3, 16},
        {ORV_DRAW_SRFQUADQ4, 25},    {ORV_DRAW_CUTPLANE, 2}};
    // 30 vertices and 75 indices, enough for 3 elements of up to 25 nodes. Taking i % 30 keeps
    // every index below 30, so the same array is valid for every k.
    std::vector<float> xyz(3 * 30, 0.25f);
    std::vector<unsigned> idx(3 * 25);
    for (size_t i = 0; i < idx.size(); i++)
        idx[i] = static_cast<unsigned>(i % 30);
    for (const Row& r : rows) {
        SCOPED_TRACE(drawTypeName(r.type));
        OrvBufferObject* buf = make(r.type);
        ASSERT_NE(buf, nullptr);
        buf->updateVao(gl, 30, xyz.data(), 3, idx.data());
        EXPECT_EQ(buf->nbrVertices, 30);
        EXPECT_EQ(buf->nbrElements, 3);
        const auto* elements = dynamic_cast<OrvBufferElementsBase*>(buf);
        ASSERT_NE(elements, nullptr);
        // The primitive the buffer reports picks the layout. Patches get a vertex buffer of
        // expanded control points, for example 3 * 25 * 12 = 900 bytes for the 25-node
        // quadrilateral. Other kinds keep all 30 vertices (360 bytes) plus an index buffer of 3 *
        // k unsigned ints, 4 bytes each.
        if (elements->primitive() == GL_PATCHES) {
            // Patches hold each element's control points, without indices.
            EXPECT_EQ(bufferSize(buf->vbo[0], GL_ARRAY_BUFFER), 3 * r.k * 12);
            EXPECT_EQ(buf->vbo[1], 0u);
        } else {
            EXPECT_EQ(bufferSize(buf->vbo[0], GL_ARRAY_BUFFER), 30 * 12);
            EXPECT_EQ(bufferSize(buf->vbo[1], GL_ELEMENT_ARRAY_BUFFER), 3 * r.k * 4);
        }
    }
}

// A patch's control points are copied out of the vertices on the CPU: an
// index past the vertices is refused and leaves the buffer as it was.
TEST_F(BufferTest, PatchIndicesPastTheVerticesAreRefused)
{
    P2Pair mesh;
    OrvBufferObject* buf = make(ORV_DRAW_TRIANGLEP2);
    buf->updateVao(gl, 9, mesh.xyz.data(), 2, mesh.idx.data());
    const GLuint vao = buf->vaoHandle, vbo = buf->vbo[0];
    // Nine vertices means indices 0 to 8 are valid. 9 is one past the end, and the second value
    // lies near the top of the 32-bit unsigned range. Each replaces node 5 of the second element.
    for (unsigned bad : {9u, 4000000000u}) {
        SCOPED_TRACE(bad);
        std::vector<unsigned> idx = mesh.idx;
        idx[10] = bad;
        buf->updateVao(gl, 9, mesh.xyz.data(), 2, idx.data());
        // A refused upload keeps the earlier VAO, vertex buffer, element count and byte size.
        EXPECT_EQ(buf->vaoHandle, vao);
        EXPECT_EQ(buf->vbo[0], vbo);
        EXPECT_EQ(buf->nbrElements, 2);
        EXPECT_EQ(bufferSize(buf->vbo[0], GL_ARRAY_BUFFER), 2 * 6 * 12);
    }
}

TEST_F(BufferTest, ReuploadKeepsOneSetOfNamesAndBadArgumentsChangeNothing)
{
    OrvBufferObject* buf = make(ORV_DRAW_TRIANGLE);
    P2Pair mesh;
    const unsigned tris[6] = {0, 1, 2, 1, 3, 2};
    buf->updateVao(gl, 4, mesh.xyz.data(), 2, tris);
    const GLuint oldVao = buf->vaoHandle, oldVbo = buf->vbo[0], oldIbo = buf->vbo[1];
    // The second upload has one element instead of two, and must replace the first set of names
    // rather than add to it.
    buf->updateVao(gl, 4, mesh.xyz.data(), 1, tris);
    EXPECT_EQ(buf->nbrElements, 1);
    EXPECT_TRUE(gl->glIsVertexArray(buf->vaoHandle));
    // The names of the first upload are gone (GL may reuse a name, so only
    // the ones not handed out again are checked).
    if (oldVao != buf->vaoHandle) {
        EXPECT_FALSE(gl->glIsVertexArray(oldVao));
    }
    // A freed name may come back as either of the new buffers, so the old name is checked against
    // both before it is required to be gone.
    if (oldVbo != buf->vbo[0] && oldVbo != buf->vbo[1]) {
        EXPECT_FALSE(gl->glIsBuffer(oldVbo));
    }
    if (oldIbo != buf->vbo[0] && oldIbo != buf->vbo[1]) {
        EXPECT_FALSE(gl->glIsBuffer(oldIbo));
    }

    // Each row breaks one condition of an upload. After each one, the VAO and the element count of
    // 1 from the previous upload must survive.
    struct Row {
        const char* what;
        int nVer;
        const float* xyz;
        int nElt;
        const unsigned* idx;
    } bad[] = {{"no elements", 4, mesh.xyz.data(), 0, tris},
               {"no vertices", 0, mesh.xyz.data(), 1, tris},
               {"null coordinates", 4, nullptr, 1, tris},
               {"null indices", 4, mesh.xyz.data(), 1, nullptr},
               {"negative", -3, mesh.xyz.data(), 1, tris}};
    const GLuint vao = buf->vaoHandle;
    for (const Row& r : bad) {
        SCOPED_TRACE(r.what);
        buf->updateVao(gl, r.nVer, r.xyz, r.nElt, r.idx);
        EXPECT_EQ(buf->vaoHandle, vao);
        EXPECT_EQ(buf->nbrElements, 1);
        EXPECT_TRUE(gl->glIsVertexArray(vao));
    }
    // Unlike the refused rows, zero vertices, zero elements and null pointers given together empty
    // the buffer. This restores a valid upload first so that emptying has something to remove.
    buf->updateVao(gl, 4, mesh.xyz.data(), 1, tris);
    buf->updateVao(gl, 0, nullptr, 0, nullptr); // nothing left: emptied
    EXPECT_EQ(buf->nbrVertices, 0);
    EXPECT_EQ(buf->nbrElements, 0);
    EXPECT_EQ(buf->vaoHandle, 0u);
    EXPECT_EQ(buf->vbo[0], 0u);
    EXPECT_EQ(buf->vbo[1], 0u);
    // Rendering an emptied buffer returns 0 entities.
    OrvDrawTriangle obj(1);
    EXPECT_EQ(buf->render(0, &obj, gl, &flatProgram()), 0);
}

TEST_F(BufferTest, PointsAndEdgesCountWhatTheyDraw)
{
    P2Pair mesh;
    OrvDrawObject* pointObj = nullptr;
    OrvBufferObject* points = make(ORV_DRAW_CORNER, &pointObj);
    // Corner points take no indices: each of the 9 vertices becomes one element, and no index
    // buffer is made.
    points->updateVao(gl, 9, mesh.xyz.data(), 0, nullptr);
    EXPECT_EQ(points->nbrElements, 9);
    EXPECT_EQ(points->vbo[1], 0u);
    OrvDrawObject* edgeObj = nullptr;
    OrvBufferObject* edges = make(ORV_DRAW_EDGE, &edgeObj);
    // Three segments along three sides of the square: bottom, right and top.
    const unsigned segs[6] = {0, 1, 1, 3, 3, 2};
    edges->updateVao(gl, 4, mesh.xyz.data(), 3, segs);

    const float black[4] = {0, 0, 0, 1};
    harness->beginFrame(16, 16, black);
    framed = true;
    GLSLProgram& p = flatProgram();
    p.use();
    // Render applies the object's point size, and GL_POINT_SIZE read afterwards shows it is left
    // set at 3.
    pointObj->renderState.PointSize = 3.0f;
    GLuint n = countPrimitives(gl, [&] { EXPECT_EQ(points->render(0, pointObj, gl, &p), 9); });
    EXPECT_EQ(n, 9u);
    GLfloat size = 0;
    gl->glGetFloatv(GL_POINT_SIZE, &size);
    EXPECT_EQ(size, 3.0f);
    n = countPrimitives(gl, [&] { EXPECT_EQ(edges->render(0, edgeObj, gl, &p), 3); });
    EXPECT_EQ(n, 3u);
    EXPECT_EQ(edgeObj->nbrEntities, 3);

    // A hidden object renders nothing and returns 0.
    edgeObj->visible = false;
    n = countPrimitives(gl, [&] { EXPECT_EQ(edges->render(0, edgeObj, gl, &p), 0); });
    EXPECT_EQ(n, 0u);
}

TEST_F(BufferTest, CutPlaneWithoutSegmentsStillDraws)
{
    OrvDrawObject* obj = nullptr;
    OrvBufferObject* buf = make(ORV_DRAW_CUTPLANE, &obj);
    const float xyz[6] = {0, 0, 0, 1, 1, 1};
    // Two vertices and no segments still make a VAO and an index buffer of zero bytes. The render
    // call returns 0 and produces no primitives.
    buf->updateVao(gl, 2, xyz, 0, nullptr);
    EXPECT_EQ(buf->nbrVertices, 2);
    EXPECT_EQ(buf->nbrElements, 0);
    EXPECT_TRUE(gl->glIsVertexArray(buf->vaoHandle));
    EXPECT_EQ(bufferSize(buf->vbo[1], GL_ELEMENT_ARRAY_BUFFER), 0);
    GLSLProgram& p = flatProgram();
    p.use();
    const float black[4] = {0, 0, 0, 1};
    harness->beginFrame(8, 8, black);
    const GLuint n = countPrimitives(gl, [&] { EXPECT_EQ(buf->render(0, obj, gl, &p), 0); });
    EXPECT_EQ(n, 0u);
}

TEST_F(BufferTest, TexturesFollowThePaletteAndTheValues)
{
    OrvDrawObject* obj = nullptr;
    OrvBufferObject* buf = make(ORV_DRAW_TRIANGLE, &obj);
    OrvDrawPalette palette; // colour map 2: 257 colours
    buf->palette = &palette;
    const float values[6] = {1, 2, 3, 4, 5, 6};
    // No geometry yet: nothing uploaded.
    buf->setupTextures(gl, 6, values);
    EXPECT_EQ(buf->tex, 0u);
    EXPECT_EQ(buf->colmap, 0u);

    P2Pair mesh;
    const unsigned tris[6] = {0, 1, 2, 1, 3, 2};
    buf->updateVao(gl, 4, mesh.xyz.data(), 2, tris);
    buf->setupTextures(gl, 6, values);
    EXPECT_TRUE(gl->glIsTexture(buf->tex) || buf->tex != 0);
    // 6 values as 4-byte floats make 24 bytes. The colour map holds 257 RGB float triples: 3 * 257
    // * 4 = 3084 bytes.
    EXPECT_EQ(bufferSize(buf->texBuffer, GL_TEXTURE_BUFFER), 6 * 4);
    EXPECT_EQ(bufferSize(buf->colmapBuffer, GL_TEXTURE_BUFFER), 3 * 257 * 4);

    // Colour map only (the palette bar's case), then no palette at all.
    palette.cm = ORV_CM_JET;
    // With no values, the value buffer and texture are released, while the colour map is rebuilt
    // for the new map: 3 * 9 * 4 = 108 bytes, so 9 colours.
    buf->setupTextures(gl, 0, nullptr);
    EXPECT_EQ(buf->texBuffer, 0u);
    EXPECT_EQ(buf->tex, 0u);
    EXPECT_EQ(bufferSize(buf->colmapBuffer, GL_TEXTURE_BUFFER), 3 * 9 * 4);
    // Without a palette the colour map is released, but the values are still uploaded.
    buf->palette = nullptr;
    buf->setupTextures(gl, 6, values);
    EXPECT_EQ(buf->colmapBuffer, 0u);
    EXPECT_EQ(bufferSize(buf->texBuffer, GL_TEXTURE_BUFFER), 6 * 4);
    buf->releaseTextures(gl);
    EXPECT_EQ(buf->tex, 0u);
    EXPECT_EQ(buf->texBuffer, 0u);
}

TEST_F(BufferTest, OneReleaseFreesEveryName)
{
    GLSLProgram& p = uniformProgram();
    p.use();
    const float black[4] = {0, 0, 0, 1};
    harness->beginFrame(8, 8, black);
    struct Row {
        const char* what;
        bool palette;
    } rows[] = {{"solution textures", true}, {"placeholder textures", false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        OrvDrawObject* obj = nullptr;
        OrvBufferObject* buf = make(ORV_DRAW_TRIANGLE, &obj);
        P2Pair mesh;
        const unsigned tris[6] = {0, 1, 2, 1, 3, 2};
        buf->updateVao(gl, 4, mesh.xyz.data(), 2, tris);
        OrvDrawPalette palette;
        const float values[6] = {1, 2, 3, 4, 5, 6};
        if (r.palette) {
            buf->palette = &palette;
            buf->setupTextures(gl, 6, values);
        } else {
            EXPECT_EQ(buf->render(0, obj, gl, &p), 2); // makes the placeholders
        }
        const GLuint vao = buf->vaoHandle, vbo = buf->vbo[0], ibo = buf->vbo[1];
        const GLuint tex = buf->tex, texBuffer = buf->texBuffer;
        const GLuint colmap = buf->colmap, colmapBuffer = buf->colmapBuffer;
        // All seven names must exist before the release, or the checks after it would prove
        // nothing.
        for (GLuint name : {vao, vbo, ibo, tex, texBuffer, colmap, colmapBuffer})
            EXPECT_NE(name, 0u);
        ASSERT_TRUE(buf->holdsGLNames());
        buf->releaseGL(gl);
        EXPECT_FALSE(buf->holdsGLNames());
        EXPECT_FALSE(buf->placeholderTextures);
        EXPECT_FALSE(gl->glIsVertexArray(vao));
        for (GLuint name : {vbo, ibo, texBuffer, colmapBuffer})
            EXPECT_FALSE(gl->glIsBuffer(name));
        for (GLuint name : {tex, colmap})
            EXPECT_FALSE(gl->glIsTexture(name));
        buf->releaseGL(gl); // a second release has nothing left to do
        // The palette is a local of this iteration, and the buffer lives until TearDown, so the
        // pointer is cleared to keep it from pointing at a destroyed object.
        buf->palette = nullptr;
    }
}

TEST_F(BufferTest, DrawUniformsWithAndWithoutPalette)
{
    GLSLProgram& p = uniformProgram();
    ASSERT_TRUE(p.isLinked());
    p.use();
    OrvDrawObject* obj = nullptr;
    OrvBufferObject* buf = make(ORV_DRAW_TRIANGLE, &obj);
    P2Pair mesh;
    const unsigned tris[6] = {0, 1, 2, 1, 3, 2};
    buf->updateVao(gl, 4, mesh.xyz.data(), 2, tris);
    const float black[4] = {0, 0, 0, 1};
    harness->beginFrame(8, 8, black);

    // Hidden: no uniform is touched.
    p.setUniform("TypePrim", 7);
    obj->visible = false;
    EXPECT_EQ(buf->render(0, obj, gl, &p), 0);
    EXPECT_EQ(intUniform(p, "TypePrim"), 7);
    obj->visible = true;

    // No palette: placeholders made once, "Sol" 0, palette 0..4.
    obj->highlightIds = {5, 9, 11};
    EXPECT_EQ(buf->render(0, obj, gl, &p), 2);
    EXPECT_TRUE(buf->placeholderTextures);
    const GLuint tex = buf->tex, colmap = buf->colmap;
    EXPECT_NE(tex, 0u);
    // The placeholder value buffer holds one 4-byte float. The colour-map sampler reads unit 1,
    // and colmapsiz is 1.
    EXPECT_EQ(bufferSize(buf->texBuffer, GL_TEXTURE_BUFFER), 4);
    EXPECT_EQ(intUniform(p, "TypePrim"), 0);
    EXPECT_EQ(intUniform(p, "NbrHighLight"), 1);
    EXPECT_EQ(intUniform(p, "IdHighlight"), 5);
    EXPECT_EQ(intUniform(p, "Sol"), 0);
    EXPECT_EQ(intUniform(p, "colmapsiz"), 1);
    EXPECT_EQ(intUniform(p, "colmap"), 1);
    EXPECT_EQ(floatUniform(p, "Palette[3]"), 3.0f);
    obj->highlightIds.clear();
    // A second render without a palette reuses the same placeholder names. Clearing the ids sets
    // the count to 0, while IdHighlight keeps its stored value.
    EXPECT_EQ(buf->render(0, obj, gl, &p), 2);
    EXPECT_EQ(buf->tex, tex);
    EXPECT_EQ(buf->colmap, colmap);
    EXPECT_EQ(intUniform(p, "NbrHighLight"), 0);
    EXPECT_EQ(intUniform(p, "IdHighlight"), 5); // keeps its previous value
    // After a render the active texture unit is left at GL_TEXTURE1, the unit of the colour-map
    // sampler, so code that binds textures afterwards must choose its unit itself.
    GLint active = 0;
    gl->glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    EXPECT_EQ(active, GL_TEXTURE1);

    // With a palette and a solution.
    const float usr[5] = {-2, -1, 0, 1, 2};
    const float iso[2] = {0.5f, 1.5f};
    // The user values -2..2 become Palette[0..4], and the two iso values become UsrIso[0..1], with
    // NbrUsrIso 2.
    OrvDrawPalette palette(usr, 2, iso, ORV_CM_VIRIDIS, false);
    buf->palette = &palette;
    buf->solDeg = 3;
    const float values[6] = {0, 1, 2, 3, 4, 5};
    buf->setupTextures(gl, 6, values);
    EXPECT_EQ(buf->render(0, obj, gl, &p), 2);
    EXPECT_EQ(intUniform(p, "Sol"), 1);
    EXPECT_EQ(intUniform(p, "solDeg"), 3);
    EXPECT_EQ(intUniform(p, "colmapsiz"), 256);
    EXPECT_EQ(intUniform(p, "nbrIso"), 9);
    EXPECT_EQ(intUniform(p, "NbrUsrIso"), 2);
    EXPECT_EQ(floatUniform(p, "UsrIso[1]"), 1.5f);
    EXPECT_EQ(floatUniform(p, "Palette[0]"), -2.0f);
    EXPECT_EQ(floatUniform(p, "Palette[4]"), 2.0f);
}

// A palette given before its textures were uploaded still draws, without a
// GL error (the fixture checks glGetError after every test).
TEST_F(BufferTest, PaletteBeforeTexturesDrawsCleanly)
{
    GLSLProgram& p = uniformProgram();
    p.use();
    OrvDrawObject* obj = nullptr;
    // setupTextures is never called here, yet the draw yields one primitive. Sol reads 1, and
    // colmapsiz is 257, the default colour count also seen in the texture test.
    OrvBufferObject* buf = make(ORV_DRAW_SRFTRIANGLE, &obj);
    const float xyz[9] = {-1, -1, 0, 1, -1, 0, 1, 1, 0};
    const unsigned tri[3] = {0, 1, 2};
    buf->updateVao(gl, 3, xyz, 1, tri);
    OrvDrawPalette palette;
    buf->palette = &palette;
    const float black[4] = {0, 0, 0, 1};
    harness->beginFrame(8, 8, black);
    EXPECT_EQ(countPrimitives(gl, [&] { EXPECT_EQ(buf->render(0, obj, gl, &p), 1); }), 1u);
    EXPECT_EQ(intUniform(p, "Sol"), 1);
    EXPECT_EQ(intUniform(p, "colmapsiz"), 257);
}

TEST_F(BufferTest, PaletteBarUploadsItsColourMap)
{
    OrvDrawPalette palette(ORV_CM_RAINBOW, 9);
    // The palette itself is the draw object, so this buffer draws the palette bar.
    OrvBufferObject* buf = own(createBufferObject(&palette));
    ASSERT_NE(buf, nullptr);
    buf->palette = &palette;
    const float xyz[12] = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0};
    const unsigned idx[4] = {0, 1, 2, 3};
    // Uploading the bar's single element of four indices also uploads its colour map: 3 * 5 * 4 =
    // 60 bytes, five RGB colours, matching colmapsiz 5 after the render.
    buf->updateVao(gl, 4, xyz, 1, idx);
    EXPECT_EQ(bufferSize(buf->colmapBuffer, GL_TEXTURE_BUFFER), 3 * 5 * 4);
    GLSLProgram& p = uniformProgram();
    p.use();
    const float black[4] = {0, 0, 0, 1};
    harness->beginFrame(8, 8, black);
    const GLuint n = countPrimitives(gl, [&] { EXPECT_EQ(buf->render(0, &palette, gl, &p), 1); });
    EXPECT_EQ(n, 1u);
    EXPECT_EQ(intUniform(p, "TypePrim"), 1);
    EXPECT_EQ(intUniform(p, "colmapsiz"), 5);
}

TEST_F(BufferTest, PatchNumbersItsSubObjectsForPicking)
{
    OrvDrawPatch patch(0);
    OrvBufferObject* buf = own(createBufferObject(&patch));
    ASSERT_NE(buf, nullptr);
    // 35 triangles over 40 vertices.
    std::vector<float> xyz(3 * 40, 0.0f), nrm(3 * 40, 0.0f);
    for (int i = 0; i < 40; i++)
        xyz[3 * i] = static_cast<float>(i) / 40;
    std::vector<unsigned> tri(3 * 35);
    for (size_t i = 0; i < tri.size(); i++)
        tri[i] = static_cast<unsigned>(i % 40);
    testing::internal::CaptureStdout();
    buf->updateVao(gl, 40, xyz.data(), nrm.data(), 35, tri.data());
    // Both printed sizes match (vertices * 24 + triangles * 12) bytes over 1048576. Here 960 + 420
    // = 1380 bytes gives 0.00131607; below, 14400 + 12000 = 26400 bytes gives 0.025177.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              " updating orvpatch buffer size 0.00131607 Mb \n");
    // Each vertex holds a position and a normal of 3 floats each: 24 bytes.
    EXPECT_EQ(bufferSize(buf->vbo[0], GL_ARRAY_BUFFER), 40 * 24);

    // The three sub-objects cover triangles 0-9, 10-29 and 30-34, which add up to the patch's 35.
    OrvDrawTriangle a(1), b(-4), c(2);
    a.nbrEntities = 10;
    b.nbrEntities = 20;
    b.firstTriangle = 10;
    c.nbrEntities = 5;
    c.firstTriangle = 30;
    OrvDrawObject* subs[3] = {&a, &b, &c};
    patch.nbrPatch = 3;
    patch.patches = subs;

    GLSLProgram& p = flatProgram();
    p.use();
    const float black[4] = {0, 0, 0, 1};
    harness->beginFrame(8, 8, black);
    QVector<PickingEntry> picks;
    // Picking numbers are handed out in sub-object order from base: 100, then 100 + 10 = 110, then
    // 110 + 20 = 130. base advances by all 35 triangles to 135.
    int base = 100;
    GLuint n =
        countPrimitives(gl, [&] { EXPECT_EQ(buf->render(0, &patch, gl, &p, &picks, &base), 35); });
    EXPECT_EQ(n, 35u);
    ASSERT_EQ(picks.size(), 3);
    EXPECT_EQ(picks[0].base, 100);
    EXPECT_EQ(picks[1].base, 110);
    EXPECT_EQ(picks[2].base, 130);
    EXPECT_EQ(picks[1].object, &b);
    EXPECT_EQ(base, 135);

    // With every sub-object hidden, render still returns the patch total of 35, but draws nothing,
    // records no picks and leaves base at 135.
    a.visible = b.visible = c.visible = false;
    picks.clear();
    n = countPrimitives(gl, [&] { EXPECT_EQ(buf->render(0, &patch, gl, &p, &picks, &base), 35); });
    EXPECT_EQ(n, 0u);
    EXPECT_TRUE(picks.isEmpty());
    EXPECT_EQ(base, 135);

    testing::internal::CaptureStdout();
    // A stack-local buffer that the fixture does not own, so it must be released here. The same
    // array serves as both coordinates and normals.
    OrvBufferPatch big;
    std::vector<float> x600(3 * 600, 0.0f);
    std::vector<unsigned> t1000(3 * 1000, 0);
    big.updateVao(gl, 600, x600.data(), x600.data(), 1000, t1000.data());
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              " updating orvpatch buffer size 0.025177 Mb \n");
    big.releaseVao(gl);
}

TEST_F(BufferTest, PickingNumberReadsBackFromTheFrame)
{
    OrvDrawObject* obj = nullptr;
    OrvBufferObject* buf = make(ORV_DRAW_TRIANGLE, &obj);
    // One triangle larger than the view covers every pixel.
    const float xyz[9] = {-1, -1, 0, 3, -1, 0, -1, 3, 0};
    const unsigned tri[3] = {0, 1, 2};
    buf->updateVao(gl, 3, xyz, 1, tri);
    GLSLProgram pick;
    pick.setFunctions(gl);
    ASSERT_TRUE(pick.compileShaderFromString(kVertex, Vertex)) << pick.log();
    ASSERT_TRUE(pick.compileShaderFromString(kPickingFragment, Fragment)) << pick.log();
    ASSERT_TRUE(pick.link()) << pick.log();
    // Clearing to all-zero RGBA makes the pixel read as picking number 0 before the draw.
    const float clear[4] = {0, 0, 0, 0};
    framed = true;
    struct Row {
        int base;
    } rows[] = {{1}, {70005}, {65536}, {(1 << 24) - 1}, {1 << 24}, {0x7FFFFFFF}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.base);
        harness->beginFrame(16, 16, clear);
        uint8_t before[4];
        harness->pixel(8, 8, before);
        EXPECT_EQ(colorToId(before), 0u);
        pick.use();
        pick.setUniform("BasePicking", r.base);
        EXPECT_EQ(buf->render(0, obj, gl, &pick), 1);
        uint8_t px[4];
        harness->pixel(8, 8, px);
        EXPECT_EQ(colorToId(px), static_cast<uint32_t>(r.base));
    }
}

} // namespace
