// belune-probe mesh on the generated files: exact texts and exit codes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <sys/wait.h>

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
    out = runProbe("planar.mesh hostile/count.sol", &code);
    EXPECT_NE(out.find(" orv_OpenSolution failed error   2 : Invalid number of solution  3 should "
                       "be 1 for solAtQuadrilaterals \n"),
              std::string::npos);
}

} // namespace

#endif
