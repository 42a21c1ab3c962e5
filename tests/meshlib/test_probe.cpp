// belune-probe mesh on the generated files: exact texts and exit codes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "files.h"

#ifdef BELUNE_PROBE

namespace {

// Runs the probe in the folder of the test files; returns its standard
// output and stores its exit code.
std::string runProbe(const std::string& args, int* exitCode)
{
    std::string cmd = "cd '" + std::string(MESHFILES_DIR) + "' && '" + BELUNE_PROBE + "' mesh " +
                      args + " 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    char buf[4096];
    size_t n;
    while (p && (n = fread(buf, 1, sizeof(buf), p)) > 0)
        out.append(buf, n);
    int status = p ? pclose(p) : -1;
    *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

TEST(ProbeMesh, ExactTexts)
{
    struct Row {
        const char* args;
        int exitCode;
        const char* out;
    } rows[] = {
        {"missing.mesh", 2,
         " orv_OpenMesh failed error   2 : Cannot open mesh file missing.mesh\n\n"
         "  Dimension 0  \n"
         "  x:[0 0] y:[0 0] z:[0 0]\n\n"
         " orv_OpenMesh : Mesh with no vertices\n"},
        {"planar.mesh --groups --elements 4 --field 4 1", 0,
         "  %% planar.mesh OPENED\n"
         "  Dimension 2  \n"
         "  Number Of Vertices                      6 \n"
         "  Number Of Edges                         3 \n"
         "  Number Of Triangles                     2 \n"
         "  Number Of Quadrilaterals                1 \n"
         "  x:[0 2] y:[0 1] z:[0 0]\n\n"
         "  %% planar.solb OPENED\n"
         "  Degree of HOSolAtTrianglesP1            0 \n\n"
         "  Number of solution fields 3\n"
         " Edge             : 2 references\n"
         "  reference 1: 2 valid, 0 invalid\n"
         "  reference 2: 1 valid, 0 invalid\n"
         " Triangle         : 1 references\n"
         "  reference 4: 2 valid, 0 invalid\n"
         " Quadrilateral    : 1 references\n"
         "  reference 8: 1 valid, 0 invalid\n"
         " Triangle         : 2 elements of 3 nodes\n"
         "1: 1 2 5 ref 4\n"
         "2: 1 5 4 ref 4\n"
         "field 1: type 1 degree 0 nodes 1 entities 2 iteration 0 time 0\n"
         "1: 1\n"
         "2: 2\n"},
        {"refs.mesh --groups", 0,
         "  %% refs.mesh OPENED\n"
         "  Dimension 3  \n"
         "  Number Of Vertices                      8 \n"
         "  Number Of Corners                       3 \n"
         "  Number Of Edges                         2 \n"
         "  Number Of Triangles                     8 \n"
         "  x:[1 8] y:[0 2] z:[0 0]\n\n"
         " orv_OpenSolution failed error   2 : Cannot open solution file refs.[sol[b]]\n\n\n"
         "  Number of solution fields 0\n"
         " Corner           : 3 references\n"
         "  reference 0: 0 valid, 1 invalid\n"
         "  reference 2: 1 valid, 0 invalid\n"
         "  reference 8: 1 valid, 0 invalid\n"
         " Edge             : 1 references\n"
         "  reference 3: 2 valid, 0 invalid\n"
         " Triangle         : 4 references\n"
         "  reference 2: 2 valid, 0 invalid\n"
         "  reference 4: 2 valid, 1 invalid\n"
         "  reference 7: 1 valid, 1 invalid\n"
         "  reference 11: 1 valid, 0 invalid\n"},
        {"planar.meshb planar.sol --field 6 1", 0, nullptr},
        {"hostile/badordering.meshb", 2, nullptr},
        {"planar.mesh hostile/count.sol", 2, nullptr},
        {"planar.mesh --field 4", 2, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.args);
        int code = -1;
        std::string out = runProbe(row.args, &code);
        EXPECT_EQ(code, row.exitCode);
        if (row.out) {
            EXPECT_EQ(out, row.out);
        }
    }
}

TEST(ProbeMesh, FieldSpreadAndFailureLines)
{
    int code;
    std::string out = runProbe("planar.meshb planar.sol --field 6 1", &code);
    ASSERT_EQ(code, 0);
    // the quadrilaterals carry no field: vertex field 1, a 2-D vector, is
    // spread to the nodes of quadrilateral 1 (vertices 2 3 6 5) as norms
    size_t at = out.find("field 1: type 2 degree 1 nodes 4 entities 1");
    ASSERT_NE(at, std::string::npos) << out;
    char line[256];
    auto norm = [](int v) { return std::sqrt(v * v + (v + 0.125) * (v + 0.125)); };
    snprintf(line, sizeof(line), "1: %.17g %.17g %.17g %.17g\n", norm(2), norm(3), norm(6),
             norm(5));
    EXPECT_NE(out.find(line, at), std::string::npos) << out;

    out = runProbe("hostile/badordering.meshb", &code);
    EXPECT_EQ(out.rfind(" orv_OpenMesh failed error   2 : Invalid node ordering "
                        "TrianglesP2Ordering: not a permutation of the 6 nodes of TrianglesP2\n",
                        0),
              0u);
    // A node beyond 32 bits, written or in a binary 64-bit integer: the
    // same refusal, never a wrapped node.
    for (const char* name : {"hostile/nodewrap.mesh", "hostile/nodewrap_v4.meshb"}) {
        const std::string refusal =
            std::string(" orv_OpenMesh failed error   2 : Cannot read keyword "
                        "Triangles of mesh file ") +
            name + "\n";
        out = runProbe(name, &code);
        EXPECT_EQ(code, 2) << name;
        EXPECT_EQ(out.rfind(refusal, 0), 0u) << out;
    }
    out = runProbe("planar.mesh hostile/count.sol", &code);
    EXPECT_NE(out.find(" orv_OpenSolution failed error   2 : Invalid number of solution  3 should "
                       "be 1 for solAtQuadrilaterals \n"),
              std::string::npos);
}

} // namespace

namespace {

// Options that print everything the probe can of a file: groups, the
// elements of every kind, every field of the vertices and of every kind.
std::string everything(int vertexFields, int degreeOneFields, int otherFields)
{
    std::string o = "--groups";
    for (int typ = 2; typ <= 31; typ++)
        if (typ != 5)
            o += " --elements " + std::to_string(typ);
    for (int f = 1; f <= vertexFields; f++)
        o += " --field 1 " + std::to_string(f);
    for (int typ = 3; typ <= 31; typ++) {
        const int fields = typ == 5 ? 0 : typ <= 10 ? degreeOneFields : otherFields;
        for (int f = 1; f <= fields; f++)
            o += " --field " + std::to_string(typ) + " " + std::to_string(f);
    }
    return o;
}

struct Scenario {
    const char* expect; // file under probe_texts/
    std::string mesh, sol, options;
    int exitCode;
};

// Runs each scenario and compares its whole output, with the names of the
// files opened ("  %% NAME OPENED") replaced by FILE, with the committed
// text. Setting BELUNE_REWRITE_PROBE_TEXTS writes the texts instead (then
// check them).
void expectTexts(const std::vector<Scenario>& scenarios)
{
    const bool rewrite = getenv("BELUNE_REWRITE_PROBE_TEXTS") != nullptr;
    for (const Scenario& s : scenarios) {
        SCOPED_TRACE(s.mesh + " " + s.sol);
        int code = -1;
        std::string out = runProbe(s.mesh + " " + s.sol + " " + s.options, &code);
        EXPECT_EQ(code, s.exitCode);
        for (size_t at = 0; (at = out.find("  %% ", at)) != std::string::npos;) {
            const size_t name = at + 5, end = out.find(" OPENED\n", name);
            if (end == std::string::npos || out.find('\n', name) < end)
                break;
            out.replace(name, end - name, "FILE");
            at = name;
        }
        const std::string path = std::string(MESHLIB_TEST_SOURCE_DIR) + "/probe_texts/" + s.expect;
        if (rewrite) {
            meshtest::writeAll(path, out);
            continue;
        }
        const std::string want = meshtest::readAll(path);
        ASSERT_FALSE(want.empty()) << "no text " << path;
        EXPECT_EQ(out, want);
    }
}

// Every version, byte order and variant of the mesh with every kind of
// degree 1 to 4 (node orderings applied), with its solution of every kind
// and degree, prints the same text. Version 1 files hold single-precision
// reals and have texts of their own: the binary file's floats widened, the
// ASCII file's nine digits read as doubles.
TEST(ProbeMesh, ExactTextOfEveryVersionOfTheMeshOfEveryKind)
{
    const std::string all = everything(4, 3, 1);
    std::vector<Scenario> s;
    for (const char* mesh :
         {"allkinds_v2.meshb", "allkinds_v2.mesh", "allkinds_v3.mesh", "allkinds_v3.meshb",
          "allkinds_v4.mesh", "allkinds_v4.meshb", "allkinds_swap.meshb"})
        s.push_back({"allkinds.txt", mesh, "allkinds_v4.solb", all, 0});
    for (const char* sol : {"allkinds_v2.sol", "allkinds_v2.solb", "allkinds_v3.sol",
                            "allkinds_v3.solb", "allkinds_v4.sol", "allkinds_swap.solb"})
        s.push_back({"allkinds.txt", "allkinds_v3.meshb", sol, all, 0});
    for (const char* v1 : {"allkinds_v1.mesh", "allkinds_v1.meshb"}) {
        s.push_back({"allkinds_v1.txt", v1, "allkinds_v1.solb", all, 0});
        s.push_back({"allkinds_v1_text.txt", v1, "allkinds_v1.sol", all, 0});
    }
    expectTexts(s);
}

TEST(ProbeMesh, ExactTextOfEveryOtherMeshFile)
{
    const std::string planar =
        "--groups --elements 3 --elements 4 --elements 6 --field 1 1 --field 1 2 "
        "--field 1 3 --field 4 1 --field 6 1 --field 3 1";
    expectTexts({
        {"noorder.txt", "noorder.mesh", "", everything(0, 0, 0), 0},
        {"planar.txt", "planar.mesh", "planar.sol", planar, 0},
        {"planar.txt", "planar.meshb", "planar.solb", planar, 0},
        {"planar.txt", "completion/run.mesh.d/planar", "", planar, 0},
        {"refs.txt", "refs.mesh", "", "--groups --elements 2 --elements 3 --elements 4", 0},
        {"novertex.txt", "novertex.mesh", "", "--groups", 2},
        {"onlyvertices.txt", "onlyvertices.meshb", "", "--groups --elements 4", 0},
    });
}

} // namespace

#endif
