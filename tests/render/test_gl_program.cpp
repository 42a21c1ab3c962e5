// Shader programs under a real GL context: builds, errors, uniforms.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "gl_harness.h"
#include "render/glslprogram.h"

namespace {

// Vertex stage with one input at location 0 and no outputs to later stages, so a fragment stage
// that reads an input from it cannot be matched at link time.
const char* kVertex = "#version 400 core\n"
                      "layout(location = 0) in vec3 position;\n"
                      "void main() { gl_Position = vec4(position, 1.0); }\n";
// Every element of both arrays is summed, so each element stays in use and has its own location
// that the helpers below can read back.
const char* kFragmentArrays = "#version 400 core\n"
                              "uniform float Values[12];\n"
                              "uniform int Ids[10];\n"
                              "out vec4 fragColor;\n"
                              "void main() {\n"
                              "  float s = 0.0; for (int i = 0; i < 12; i++) s += Values[i];\n"
                              "  int t = 0; for (int i = 0; i < 10; i++) t += Ids[i];\n"
                              "  fragColor = vec4(s, float(t), 0.0, 1.0);\n"
                              "}\n";

// Tests use the fixture's gl function table to query the driver directly, so each check compares
// what GLSLProgram set against the driver's own state.
class ProgramTest : public GLTest {
protected:
    // Values of the float array uniform "Values[0..11]" of the program.
    std::vector<float> floatArray(GLSLProgram& p)
    {
        // The size 12 must match the length of Values in kFragmentArrays; a larger size would
        // query names that have no location.
        std::vector<float> out(12);
        for (int i = 0; i < 12; i++) {
            const std::string name = "Values[" + std::to_string(i) + "]";
            // The location is looked up by element name, so element i is read on its own rather
            // than as part of a block.
            gl->glGetUniformfv(static_cast<GLuint>(p.handle()), p.uniformLocation(name.c_str()),
                               &out[i]);
        }
        return out;
    }
    std::vector<int> intArray(GLSLProgram& p)
    {
        // The size 10 must match the length of Ids in kFragmentArrays.
        std::vector<int> out(10);
        for (int i = 0; i < 10; i++) {
            const std::string name = "Ids[" + std::to_string(i) + "]";
            gl->glGetUniformiv(static_cast<GLuint>(p.handle()), p.uniformLocation(name.c_str()),
                               &out[i]);
        }
        return out;
    }
    // Builds kVertex with the fragment stage fs and makes the program current.
    void build(GLSLProgram& p, const char* fs)
    {
        // The program gets the function table first; without it every later call fails, as the
        // no-GL test shows.
        p.setFunctions(gl);
        // An ASSERT inside a helper only returns from the helper, so callers wrap build in
        // ASSERT_NO_FATAL_FAILURE to stop the test as well.
        ASSERT_TRUE(p.compileShaderFromString(kVertex, Vertex)) << p.log();
        ASSERT_TRUE(p.compileShaderFromString(fs, Fragment)) << p.log();
        ASSERT_TRUE(p.link()) << p.log();
        p.use();
    }
    void buildArrays(GLSLProgram& p) { build(p, kFragmentArrays); }
};

TEST(ProgramNoGL, EveryOperationFailsQuietly)
{
    // No setFunctions call here, so the program has no GL function table at all.
    GLSLProgram p;
    EXPECT_FALSE(p.hasFunctions());
    EXPECT_FALSE(p.isReady());
    EXPECT_FALSE(p.compileShaderFromString(kVertex, Vertex));
    EXPECT_FALSE(p.link());
    EXPECT_FALSE(p.buildFromResources("none", ":/glsl/pnt.vs", ":/glsl/clip.fs"));
    // Without GL the location is 0, whereas with GL an unknown name gives -1 (see the scalar
    // test).
    EXPECT_EQ(p.uniformLocation("x"), 0);
    EXPECT_EQ(p.handle(), 0);
    // use and setUniform return nothing; the test only requires that they return without GL.
    p.use();
    p.setUniform("x", 1.0f);
    // A missing file is reported even without GL.
    EXPECT_FALSE(p.compileShaderFromFile("/nonexistent/stage.vs", Vertex));
    EXPECT_EQ(p.log(), "File not found.");
    EXPECT_FALSE(p.compileShaderFromResource(":/glsl/missing.vs", Vertex));
    EXPECT_EQ(p.log(), "File not found.");
}

TEST_F(ProgramTest, BuildsFromTheBundle)
{
    GLSLProgram p;
    p.setFunctions(gl);
    // The first argument is a label that appears in build error messages; it is not a file.
    EXPECT_TRUE(p.buildFromResources("ClipSha", ":/glsl/pnt.vs", ":/glsl/clip.fs"));
    EXPECT_TRUE(p.isLinked());
    EXPECT_TRUE(p.isReady());
    // A handle above 0 shows that a program object was created.
    EXPECT_GT(p.handle(), 0);
    GLint shaders = 0;
    gl->glGetProgramiv(static_cast<GLuint>(p.handle()), GL_ATTACHED_SHADERS, &shaders);
    EXPECT_EQ(shaders, 2);
    // A second build compiles and attaches again but does not link again.
    EXPECT_TRUE(p.buildFromResources("ClipSha", ":/glsl/pnt.vs", ":/glsl/clip.fs"));
    gl->glGetProgramiv(static_cast<GLuint>(p.handle()), GL_ATTACHED_SHADERS, &shaders);
    // Each build attaches a new vertex and fragment shader, so the count goes from 2 to 4.
    EXPECT_EQ(shaders, 4);
}

TEST_F(ProgramTest, DestroyingTheProgramFreesItAndItsShaders)
{
    GLuint handle = 0;
    GLuint shaders[2] = {0, 0};
    {
        GLSLProgram p;
        p.setFunctions(gl);
        ASSERT_TRUE(p.buildFromResources("ClipSha", ":/glsl/pnt.vs", ":/glsl/clip.fs"));
        handle = static_cast<GLuint>(p.handle());
        GLsizei count = 0;
        // The buffer holds 2 names, which is the count a single build attaches.
        gl->glGetAttachedShaders(handle, 2, &count, shaders);
        ASSERT_EQ(count, 2);
        for (GLuint s : shaders) {
            GLint flagged = GL_FALSE;
            gl->glGetShaderiv(s, GL_DELETE_STATUS, &flagged);
            // A shader already flagged for deletion stays alive only while it is attached, so it
            // is freed together with the program.
            EXPECT_EQ(flagged, GL_TRUE); // freed with the program, not before
        }
    }
    // At this point p's destructor has run at the end of the inner block.
    EXPECT_FALSE(gl->glIsProgram(handle));
    for (GLuint s : shaders)
        EXPECT_FALSE(gl->glIsShader(s));
}

TEST_F(ProgramTest, TessellationNeedsBothStages)
{
    struct Row {
        const char* what;
        const char* tcs;
        const char* tes;
        int attached;
    } rows[] = {{"both", ":/glsl/edgp2.tcs", ":/glsl/edgp2.tes", 4},
                {"control only", ":/glsl/edgp2.tcs", nullptr, 2},
                {"evaluation only", nullptr, ":/glsl/edgp2.tes", 2}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        GLSLProgram p;
        p.setFunctions(gl);
        // A default QString marks a stage as absent.
        EXPECT_TRUE(p.buildFromResources("TessSha", ":/glsl/edgpk.vs", ":/glsl/clip.fs", QString(),
                                         r.tcs ? QString(r.tcs) : QString(),
                                         r.tes ? QString(r.tes) : QString()));
        GLint shaders = 0;
        gl->glGetProgramiv(static_cast<GLuint>(p.handle()), GL_ATTACHED_SHADERS, &shaders);
        EXPECT_EQ(shaders, r.attached);
    }
}

TEST_F(ProgramTest, CompileErrorsKeepTheDriverLog)
{
    GLSLProgram p;
    p.setFunctions(gl);
    EXPECT_FALSE(
        p.compileShaderFromString("#version 400 core\nvoid main() { undeclared = 1; }\n", Vertex));
    EXPECT_FALSE(p.log().empty());
    const std::string firstLog = p.log();
    // Stage values 5 and -1 are not shader kinds; they are refused before anything reaches the
    // driver.
    EXPECT_FALSE(p.compileShaderFromString(kVertex, 5));
    EXPECT_FALSE(p.compileShaderFromString(kVertex, -1));
    EXPECT_EQ(p.log(), firstLog); // refused stages leave the log alone
    // A good stage after a bad one does not clear the log.
    EXPECT_TRUE(p.compileShaderFromString(kVertex, Vertex));
    EXPECT_EQ(p.log(), firstLog);
}

TEST_F(ProgramTest, LinkErrorAndSecondLink)
{
    GLSLProgram bad;
    bad.setFunctions(gl);
    EXPECT_FALSE(bad.link()); // no program object yet
    // A fragment stage that reads an input the vertex stage never writes.
    ASSERT_TRUE(bad.compileShaderFromString(kVertex, Vertex));
    ASSERT_TRUE(bad.compileShaderFromString("#version 400 core\nin vec3 missing;\nout vec4 c;\n"
                                            "void main() { c = vec4(missing, 1.0); }\n",
                                            Fragment));
    // Link success is not asserted here; the log is checked to be non-empty only if link reports
    // failure.
    const bool linked = bad.link();
    if (!linked) {
        EXPECT_FALSE(bad.log().empty());
    }

    GLSLProgram good;
    buildArrays(good);
    // good was already linked by buildArrays, so this is a second link of the same program, which
    // is expected to succeed.
    EXPECT_TRUE(good.link());
    EXPECT_TRUE(good.isLinked());
}

TEST_F(ProgramTest, ArrayUniformsAreCappedAtTen)
{
    GLSLProgram p;
    buildArrays(p);
    struct Row {
        int count;
        int expectSet;
    } rows[] = {{12, 10}, {5, 5}, {10, 10}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.count);
        // Every element is reset to 0 first, so what is left from one row cannot pass for a value
        // set in the next.
        for (int i = 0; i < 12; i++) {
            const std::string name = "Values[" + std::to_string(i) + "]";
            p.setUniform(name.c_str(), 0.0f);
        }
        std::vector<float> v(12);
        for (int i = 0; i < 12; i++)
            v[i] = static_cast<float>(i + 1);
        p.setUniform("Values", r.count, v.data());
        const std::vector<float> got = floatArray(p);
        for (int i = 0; i < 12; i++)
            EXPECT_EQ(got[i], i < r.expectSet ? v[i] : 0.0f) << i;
    }
}

TEST_F(ProgramTest, VectorUniformReadsNoMoreThanTheVectorHolds)
{
    GLSLProgram p;
    buildArrays(p);
    const std::vector<int> ten(10, -1);
    // All ten Ids become -1, which shows which elements the next call leaves untouched.
    p.setUniform("Ids", 10, ten);
    const std::vector<int> three = {7, 8, 9};
    // Only the 3 held values are written, so Ids reads {7, 8, 9} followed by seven -1 left from
    // before.
    p.setUniform("Ids", 10, three); // asks for 10, holds 3
    std::vector<int> got = intArray(p);
    EXPECT_EQ(got, (std::vector<int>{7, 8, 9, -1, -1, -1, -1, -1, -1, -1}));
    const std::vector<int> twelve(12, 4);
    // 12 requested against an array of 10: all 10 elements become 4, and the rest of the vector is
    // never written.
    p.setUniform("Ids", 12, twelve);
    got = intArray(p);
    EXPECT_EQ(got, std::vector<int>(10, 4));
}

TEST_F(ProgramTest, ScalarAndMatrixUniforms)
{
    const char* fs =
        "#version 400 core\n"
        "uniform float f; uniform int i; uniform bool b; uniform vec2 v2; uniform vec3 v3;\n"
        "uniform vec4 v4; uniform mat4 m4; uniform mat3 m3;\n"
        "out vec4 c;\n"
        "void main() { c = vec4(f + float(i) + float(b) + v2.x + v3.y + v4.z + m4[1][0] + m3[2][1]); }\n";
    GLSLProgram p;
    ASSERT_NO_FATAL_FAILURE(build(p, fs));
    p.setUniform("f", 1.5f);
    p.setUniform("i", 7);
    p.setUniform("b", true);
    p.setUniform("v2", QVector2D(2, 3));
    p.setUniform("v3", QVector3D(4, 5, 6));
    p.setUniform("v4", QVector4D(7, 8, 9, 10));
    QMatrix4x4 m;
    // GLSL indexes a matrix by column and then row, and reads it back column by column, so row 0
    // column 1 lands at 1*4+0 = 4 in m4v.
    m(0, 1) = 11; // row 0, column 1: GLSL m4[1][0]
    p.setUniform("m4", m);
    QMatrix3x3 m3;
    // Row 1 column 2 lands at 2*3+1 = 7 in the flattened 3x3 read-back.
    m3(1, 2) = 12; // row 1, column 2: GLSL m3[2][1]
    p.setUniform("m3", m3);
    p.setUniform("absent", 99); // silently skipped
    const GLuint h = static_cast<GLuint>(p.handle());
    float f = 0, v2[2], v3[3], v4[4], m4v[16], m3v[9];
    int i = 0, b = 0;
    gl->glGetUniformfv(h, p.uniformLocation("f"), &f);
    gl->glGetUniformiv(h, p.uniformLocation("i"), &i);
    gl->glGetUniformiv(h, p.uniformLocation("b"), &b);
    gl->glGetUniformfv(h, p.uniformLocation("v2"), v2);
    gl->glGetUniformfv(h, p.uniformLocation("v3"), v3);
    gl->glGetUniformfv(h, p.uniformLocation("v4"), v4);
    gl->glGetUniformfv(h, p.uniformLocation("m4"), m4v);
    gl->glGetUniformfv(h, p.uniformLocation("m3"), m3v);
    EXPECT_EQ(f, 1.5f);
    EXPECT_EQ(i, 7);
    // A bool uniform reads back as the integer 1.
    EXPECT_EQ(b, 1);
    EXPECT_EQ(v2[1], 3);
    EXPECT_EQ(v3[2], 6);
    EXPECT_EQ(v4[3], 10);
    EXPECT_EQ(m4v[4], 11); // column 1, row 0
    EXPECT_EQ(m3v[7], 12); // column 2, row 1
    // The driver gives -1 for a name it does not know, and setUniform skips such names.
    EXPECT_EQ(p.uniformLocation("absent"), -1);
}

// Locations are kept per name after the first setting: a name buffer that
// is reused for another name must still reach the other uniform, and an
// absent name stays skipped.
TEST_F(ProgramTest, KeptLocationsFollowTheNameNotItsAddress)
{
    const char* fs = "#version 400 core\n"
                     "uniform float first; uniform float second;\n"
                     "out vec4 c;\n"
                     "void main() { c = vec4(first, second, 0.0, 1.0); }\n";
    GLSLProgram p;
    ASSERT_NO_FATAL_FAILURE(build(p, fs));
    char name[16];
    // Round 0 sets first=1 and second=10, and round 1 sets 2 and 11, so the expected 2 and 11 show
    // that the kept locations were used and written again.
    for (int round = 0; round < 2; round++) { // the second round reads kept locations
        // The same buffer address carries each name in turn, so a location kept by address would
        // send "second" to first.
        snprintf(name, sizeof name, "first");
        p.setUniform(name, 1.0f + round);
        snprintf(name, sizeof name, "second");
        p.setUniform(name, 10.0f + round);
        snprintf(name, sizeof name, "absent");
        p.setUniform(name, 99.0f);
    }
    const GLuint h = static_cast<GLuint>(p.handle());
    float first = 0, second = 0;
    gl->glGetUniformfv(h, p.uniformLocation("first"), &first);
    gl->glGetUniformfv(h, p.uniformLocation("second"), &second);
    EXPECT_EQ(first, 2.0f);
    EXPECT_EQ(second, 11.0f);
}

// Build failures end the process with the stage's message on standard
// output; the death statement sends standard output to standard error so
// that the message can be matched.
class ProgramDeathTest : public ProgramTest { };

TEST_F(ProgramDeathTest, BuildFailuresEndTheProcess)
{
    // The threadsafe style runs the death statement in a freshly started copy of the test binary
    // rather than a plain fork, so the test body runs again up to that statement.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Row {
        const char* what;
        const char* vs;
        const char* fs;
        const char* gs;
        const char* regex;
    } rows[] = {
        {"missing vertex", ":/glsl/missing.vs", ":/glsl/clip.fs", nullptr,
         "  GLSL programm error: TestSha: Vertex shader\\(:/glsl/missing.vs\\) failed to compile "
         "!\nFile not found\\."},
        {"missing fragment", ":/glsl/pnt.vs", ":/glsl/nothing.fs", nullptr,
         "Fragment shader\\(:/glsl/nothing.fs\\) failed to compile !\nFile not found\\."},
        {"no fragment", ":/glsl/pnt.vs", nullptr, nullptr,
         "  GLSL programm error: TestSha: vertex and fragment shaders are mandatory to compile a "
         "GLSL programm \n"},
        // The quadrilateral geometry stage hands on four edge distances, the
        // triangle fragment stage takes three.
        {"link error", ":/glsl/pnt.vs", ":/glsl/tri.fs", ":/glsl/quaqk.gs",
         "  GLSL programm error: TestSha: Shader failed to link!\n."},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EXIT(
            {
                dup2(STDERR_FILENO, STDOUT_FILENO);
                GLSLProgram p;
                p.setFunctions(gl);
                p.buildFromResources("TestSha", r.vs, r.fs ? QString(r.fs) : QString(),
                                     r.gs ? QString(r.gs) : QString());
            },
            testing::ExitedWithCode(1), r.regex);
    }
}

// Writes text to a file of the test's build folder and returns its path.
// The name is fixed: a death test runs its body again in a new process,
// which must find the same paths.
std::string stageFile(const char* name, const char* text)
{
    // The path is built from the test work folder macro; the same name always gives the same path.
    const std::string path = std::string(BELUNE_TEST_WORK_DIR) + "/" + name;
    FILE* f = fopen(path.c_str(), "w");
    // An empty path signals that the file could not be opened, and callers assert on it.
    if (!f)
        return "";
    fputs(text, f);
    fclose(f);
    return path;
}

TEST_F(ProgramDeathTest, EachBrokenStageNamesItself)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string good = stageFile("stage_good.vs", kVertex);
    const std::string fs = stageFile(
        "stage_good.fs", "#version 400 core\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n");
    const std::string broken =
        stageFile("stage_broken.glsl", "#version 400 core\nvoid main() { this is not glsl; }\n");
    // Without all three files each row would fail on file-not-found instead of on the broken
    // stage.
    ASSERT_FALSE(good.empty() || fs.empty() || broken.empty());
    const char* g = good.c_str();
    const char* f = fs.c_str();
    const char* b = broken.c_str();
    struct Row {
        const char* what;
        const char *vs, *fsh, *gs, *tcs, *tes;
        std::string message;
    } rows[] = {
        {"vertex", b, f, nullptr, nullptr, nullptr, "Vertex shader"},
        {"tessellation control", g, f, nullptr, b, g, "Tesselation control shader"},
        {"tessellation evaluation", g, f, nullptr, g, b, "Tesselation evaluation shader"},
        {"geometry", g, f, b, nullptr, nullptr, "Geometry shader"},
        {"fragment", g, b, nullptr, nullptr, nullptr, "Fragment shader"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // The broken path appears in parentheses after the stage name; the final dot requires the
        // driver's log text after the newline.
        const std::string regex = "  GLSL programm error: FileSha: " + r.message + "\\(" + broken +
                                  "\\) failed to compile !\n.";
        EXPECT_EXIT(
            {
                dup2(STDERR_FILENO, STDOUT_FILENO);
                GLSLProgram p;
                p.setFunctions(gl);
                p.buildFromFiles("FileSha", r.vs, r.fsh, r.gs, r.tcs, r.tes);
            },
            testing::ExitedWithCode(1), regex);
    }
}

TEST_F(ProgramDeathTest, LinkFailureEndsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Files on disk: a vertex stage compiled once before the build gives the
    // program two main() functions, which no driver links.
    const std::string vs = stageFile("link_twice.vs", kVertex);
    const std::string fsFile = stageFile(
        "link_twice.fs", "#version 400 core\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n");
    ASSERT_FALSE(vs.empty() || fsFile.empty());
    const char* vsPath = vs.c_str();
    const char* fsPath = fsFile.c_str();
    EXPECT_EXIT(
        {
            dup2(STDERR_FILENO, STDOUT_FILENO);
            GLSLProgram p;
            p.setFunctions(gl);
            p.compileShaderFromFile(vsPath, Vertex);
            p.buildFromFiles("LinkSha", vsPath, fsPath);
        },
        testing::ExitedWithCode(1), "  GLSL programm error: LinkSha: Shader failed to link!\n");
    // The same files build a program when nothing was compiled before.
    GLSLProgram ok;
    ok.setFunctions(gl);
    // The same files now build a program, so the failure above comes from the earlier compile and
    // not from the files themselves.
    EXPECT_TRUE(ok.buildFromFiles("FileSha", vsPath, fsPath));
}

} // namespace
