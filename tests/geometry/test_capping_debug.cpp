// The capping debug writers: files that the mesh reader loads back, their
// console lines and layout, failures that return instead of ending.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "geometry/geometry.h"

namespace {

// Runs the test in a folder of its own: three writers use fixed names.
struct InTempDir {
    std::string dir, old;
    // Saves the working folder, creates a per-process folder under gtest's temporary folder and
    // enters it. A failing getcwd falls back to "."; mkdir's result is not checked.
    InTempDir()
    {
        char buf[4096];
        old = getcwd(buf, sizeof(buf)) ? buf : ".";
        dir = ::testing::TempDir() + "capdbg_" + std::to_string((long)getpid());
        mkdir(dir.c_str(), 0700);
        EXPECT_EQ(chdir(dir.c_str()), 0);
    }
    // Returns to the saved folder, so later tests see their usual working folder.
    ~InTempDir() { EXPECT_EQ(chdir(old.c_str()), 0); }
};

// Reads the whole file into a string; a file that cannot be opened gives an empty string.
std::string readText(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// n points (x, y, z) = (i, -i / 4, i / 8) for i = 1..n.
std::vector<double> points(int n)
{
    std::vector<double> p;
    // Example: i = 2 gives (2, -0.5, 0.25). The values are exact in binary, so the printed text is
    // predictable.
    for (int i = 1; i <= n; i++)
        p.insert(p.end(), {(double)i, -i / 4.0, i / 8.0});
    return p;
}

// A written file loaded back: its vertices are the points, one per corner,
// and element e of code typ uses corners first + (e-1) nbrNod + 1 on.
void expectLoaded(const char* path, const std::vector<double>& pts, int typ, int first, int nbrElt,
                  int nbrNod, int ref)
{
    // The file is loaded by the mesh reader, so each check also proves it can be read back. Vertex
    // positions start at verCrd[3], since slot 0 is unused. Element e's row starts at e·p.
    OrvObject* obj = nullptr;
    ASSERT_EQ(orv_NewInterface(&obj), 0);
    OrvStatus st;
    ASSERT_EQ(orv_OpenMesh(obj, path, st), 0) << st;
    ASSERT_EQ(obj->nbrVer, (int)pts.size() / 3);
    for (size_t i = 0; i < pts.size(); i++)
        EXPECT_NEAR(obj->verCrd[3 + i], pts[i], 1e-6);
    int n = 0, p = 0;
    const int* nod = static_cast<const int*>(orv_GetIndicesArray(obj, typ, &n, &p, st));
    const int* refs = orv_GetReferenceArray(obj, typ, st);
    ASSERT_EQ(n, nbrElt);
    for (int e = 1; e <= n; e++) {
        for (int k = 0; k < nbrNod; k++)
            EXPECT_EQ(nod[e * p + k], first + (e - 1) * nbrNod + k + 1);
        EXPECT_EQ(refs[e], ref);
    }
    orv_FreeInterface(&obj);
}

} // namespace

TEST(CappingDebug, WritersAndTheirFiles)
{
    InTempDir here;
    std::vector<double> p8 = points(8), p6 = points(6), p12 = points(12);
    // The writers take their counts and point arrays by pointer, so these locals and the d*
    // pointers are passed by address.
    int two = 2, three = 3, one = 1;
    double* d8 = p8.data();
    double* d6 = p6.data();
    double* d12 = p12.data();
    ::testing::internal::CaptureStdout();
    // Three edges of two corners each, drawn from the six points. The null name makes the writer
    // use its fixed file name, loaded back below.
    EXPECT_EQ(orv_WriteCappingEdges(nullptr, &three, &d6), 0);
    // The count given is not what the file holds: 3 corners per triangle.
    EXPECT_EQ(orv_WriteCappingTriangles(nullptr, &one, &two, &d6), 0);
    EXPECT_EQ(orv_WriteCappingQuads(nullptr, &two, &d8), 0);
    // Two triangles from the six points and one quadrilateral from the first four of p8; the file
    // holds 6 + 4 vertices.
    EXPECT_EQ(orv_WriteCappingMesh("both.mesh", &two, &d6, &one, &d8), 0);
    EXPECT_EQ(orv_WriteTetrahedraMesh("tets.mesh", &three, &d12), 0);
    // The console lines in call order; the French wording is the writers' own output.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "ecriture du maillage des edges.... \n"
                                                        "ecriture du maillage des triangles.... \n"
                                                        "ecriture du maillage des quad.... \n"
                                                        "ecriture du maillage : both.mesh\n"
                                                        "write mesh: tets.mesh\n");
    expectLoaded("test_edges_capping.mesh", p6, 3, 0, 3, 2, 1);
    expectLoaded("test_triangle_capping.mesh", p6, 4, 0, 2, 3, 1);
    expectLoaded("test_quad_capping.mesh", p8, 6, 0, 2, 4, 1);
    std::vector<double> both(p6);
    both.insert(both.end(), p8.begin(), p8.begin() + 12);
    expectLoaded("both.mesh", both, 4, 0, 2, 3, 1);
    // The quadrilateral's corners are numbered after the six triangle corners.
    expectLoaded("both.mesh", both, 6, 6, 1, 4, 1);
    expectLoaded("tets.mesh", p12, 7, 0, 3, 4, 1);
    // The exact layout: six-decimal coordinates, a reference 1 after each vertex, and trailing
    // spaces after each line.
    EXPECT_EQ(readText("test_triangle_capping.mesh"),
              "MeshVersionFormatted 3\n  \nDimension\n3\n\n"
              "Vertices \n6 \n"
              "1.000000 -0.250000 0.125000 1 \n2.000000 -0.500000 0.250000 1 \n"
              "3.000000 -0.750000 0.375000 1 \n4.000000 -1.000000 0.500000 1 \n"
              "5.000000 -1.250000 0.625000 1 \n6.000000 -1.500000 0.750000 1 \n\n"
              "Triangles \n2 \n1 2 3 1  \n4 5 6 1  \n\n"
              "End \n\n");
    // Vertex lines in the quadrilateral file end with two spaces, unlike the triangle file.
    EXPECT_NE(readText("test_quad_capping.mesh").find("\n1.000000 -0.250000 0.125000 1  \n"),
              std::string::npos);
}

TEST(CappingDebug, FourGroupsOfTrianglesAndQuadrilaterals)
{
    InTempDir here;
    std::vector<double> t = points(9), q = points(8);
    // Eight groups, of which only 4 to 7 hold data. Triangles in groups 4 and 6 take points 1-3
    // and 4-9, and quadrilaterals in 5 and 7 take points 1-4 and 5-8. The totals are 3 triangles,
    // 2 quadrilaterals and 9 + 8 = 17 vertices.
    int nbrTri[8] = {0, 0, 0, 0, 1, 0, 2, 0};
    int nbrQua[8] = {0, 0, 0, 0, 0, 1, 0, 1};
    double* triPts[8] = {nullptr,  nullptr, nullptr,      nullptr,
                         t.data(), nullptr, t.data() + 9, nullptr};
    double* quaPts[8] = {nullptr, nullptr,  nullptr, nullptr,
                         nullptr, q.data(), nullptr, q.data() + 12};
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(orv_WriteCappingMeshSets("sets.mesh", nbrTri, triPts, nbrQua, quaPts), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "Write the mesh: sets.mesh\nNumber of vertices : 17 \nNumber of triangles : 3 \n"
              "Number of quadrilaterals : 2 \n");
    std::vector<double> all(t);
    all.insert(all.end(), q.begin(), q.end());
    expectLoaded("sets.mesh", all, 4, 0, 3, 3, 1);
    // Quadrilateral corners follow the nine triangle corners and carry reference 2.
    expectLoaded("sets.mesh", all, 6, 9, 2, 4, 2);
    // Triangle corners take reference 1, quadrilateral corners 2.
    OrvObject* obj = nullptr;
    OrvStatus st;
    orv_NewInterface(&obj);
    ASSERT_EQ(orv_OpenMesh(obj, "sets.mesh", st), 0);
    // Vertex 9 is the last triangle corner and vertex 10 the first quadrilateral corner.
    EXPECT_EQ(obj->verRef[9], 1);
    EXPECT_EQ(obj->verRef[10], 2);
    orv_FreeInterface(&obj);
}

// A file that cannot be opened or written, or no points: 2, and the process
// goes on.
TEST(CappingDebug, FailuresReturn)
{
    InTempDir here;
    std::vector<double> p = points(8);
    double* d = p.data();
    double* none = nullptr;
    int two = 2;
    // Opening /dev/full succeeds but writing to it fails, which exercises the write-error path
    // separately from the open-error path.
    ASSERT_EQ(symlink("/dev/full", "full.mesh"), 0);
    ::testing::internal::CaptureStdout();
    // The writer calls run while the array is built, in order, with stdout captured. Each case
    // keeps its return code and the line expected somewhere in the output.
    const struct {
        const char* what;
        int res;
        const char* line;
    } cases[] = {
        {"no folder", orv_WriteCappingMesh("/dev/null/x.mesh", &two, &d, &two, &d),
         "Error opening file!\n"},
        {"full device", orv_WriteTetrahedraMesh("full.mesh", &two, &d), "Error writing file!\n"},
        {"no points", orv_WriteCappingQuads(nullptr, &two, &none),
         "Error: no capping points to write\n"},
        {"no count", orv_WriteCappingEdges(nullptr, nullptr, &d),
         "Error: no capping points to write\n"},
    };
    const std::string out = ::testing::internal::GetCapturedStdout();
    for (const auto& c : cases) {
        EXPECT_EQ(c.res, 2) << c.what;
        EXPECT_NE(out.find(c.line), std::string::npos) << c.what;
    }
    remove("full.mesh");
}
