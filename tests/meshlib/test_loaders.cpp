// The single-precision loader, the surface chunk reader and triangle
// surfaces made from the caller's arrays.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "files.h"
#include "meshlib/meshlib.h"
#include "record_builder.h"

using meshtest::file;
using meshtest::Record;

namespace {

// Coordinate c of vertex i as the generator writes it.
double vertexCoordinate(int i, int c)
{
    // For i = 150 the coordinates are 37.5, 1 - 0.5 * 3 = -0.5 and 0.125 * 7 - 3 = -2.125. Since x
    // = 0.25 * i, x grows with i.
    const double xyz[3] = {0.25 * i, 1.0 - 0.5 * (i % 7), 0.125 * (i % 11) - 3.0};
    return xyz[c];
}

} // namespace

// Single precision: vertices rounded in verCrdFlt, verCrd null, normals of
// three-dimensional version 1 files only, no corners, the elements as the
// double-precision loader gives them.
TEST(OpenMeshFloat, CoordinatesNormalsAndElements)
{
    struct Case {
        const char* name;
        int dim;
        int normals;
    };
    // normals is the expected normal count: 300 for the three-dimensional version-1 files, in text
    // and in binary, and 0 for the version-2 and planar files.
    const Case cases[] = {{"surface_v1.mesh", 3, 300},
                          {"surface_v1.meshb", 3, 300},
                          {"surface_v2.meshb", 3, 0},
                          {"surface_planar.meshb", 2, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Record r;
        OrvStatus st = "";
        ASSERT_EQ(orv_OpenMeshFloat(r.obj, file(c.name).c_str(), st), 0) << st;
        // After a successful load, orv_StatusName of the status is expected to give back the full
        // path that was opened.
        EXPECT_EQ(std::string(orv_StatusName(st)), file(c.name));
        EXPECT_EQ(r->dim, c.dim);
        EXPECT_EQ(r->verCrd, nullptr);
        ASSERT_NE(r->verCrdFlt, nullptr);
        ASSERT_EQ(r->nbrVer, 300);
        EXPECT_EQ(r->maxVer, 300);
        for (int i : {1, 150, 300}) {
            for (int k = 0; k < 3; k++)
                EXPECT_EQ(r->verCrdFlt[3 * i + k],
                          k < c.dim ? (float)vertexCoordinate(i, k) : 0.0f);
            // References cycle through 1..3: vertex 1 has 2, while vertices 150 and 300 have 1.
            EXPECT_EQ(r->verRef[i], i % 3 + 1);
        }
        EXPECT_EQ(r->nbrNor, c.normals);
        if (c.normals) {
            ASSERT_NE(r->nor, nullptr);
            // Normal i starts at float 3 * i, with record 0 unused; normal 7 begins 7, -7 and
            // normal 300 ends with 150.
            EXPECT_EQ(r->nor[3 * 7], 7.0f);
            EXPECT_EQ(r->nor[3 * 7 + 1], -7.0f);
            EXPECT_EQ(r->nor[3 * 300 + 2], 150.0f);
            int n = 0, p = 0;
            // Kind 128 through orv_GetIndicesArray gives back the record's own normals pointer,
            // with the normal count in n.
            EXPECT_EQ(orv_GetIndicesArray(r.obj, 128, &n, &p, st), r->nor);
            EXPECT_EQ(n, 300);
        } else {
            EXPECT_EQ(r->nor, nullptr);
        }
        EXPECT_EQ(r->nbrCor, 0);
        EXPECT_EQ(r->corVer, nullptr);
        ASSERT_EQ(r->nbrTri, 300);
        // Triangle 101 starts with node 101 and carries reference 2; the chunk test below relies
        // on this layout of surface_v1.meshb.
        EXPECT_EQ(r->triNod[3 * 101], 101);
        EXPECT_EQ(r->triRef[101], 2);
        double box[6];
        // x grows with i, so box[0] and box[1], the smallest and largest x, come from vertices 1
        // and 300 after float rounding.
        ASSERT_EQ(orv_GetBoundingBox(r.obj, box, st), 0);
        EXPECT_EQ(box[0], (double)(float)vertexCoordinate(1, 0));
        EXPECT_EQ(box[1], (double)(float)vertexCoordinate(300, 0));
    }
    // The elements and their node order are those of the double-precision load.
    Record single, twice;
    OrvStatus st;
    ASSERT_EQ(orv_OpenMeshFloat(single.obj, file("allkinds_v2.meshb").c_str(), st), 0) << st;
    ASSERT_EQ(orv_OpenMesh(twice.obj, file("allkinds_v2.meshb").c_str(), st), 0) << st;
    for (int typ = 3; typ <= 31; typ++) {
        if (typ == 5)
            continue;
        int n = 0, p = 0, m = 0, q = 0;
        const int* a = static_cast<const int*>(orv_GetIndicesArray(single.obj, typ, &n, &p, st));
        const int* b = static_cast<const int*>(orv_GetIndicesArray(twice.obj, typ, &m, &q, st));
        ASSERT_EQ(n, m) << typ;
        // p is the number of ints per record, so a + p .. a + p * (n + 1) spans records 1..n and
        // skips slot 0. Both loads must agree int for int.
        EXPECT_EQ(std::vector<int>(a + p, a + p * (n + 1)),
                  std::vector<int>(b + q, b + q * (m + 1)))
            << typ;
    }
    // The failures of orv_OpenMesh, with its texts.
    Record r;
    // Failures return 2, and the status texts end with a newline: a missing file names its path,
    // and a null record has its own text.
    EXPECT_EQ(orv_OpenMeshFloat(r.obj, file("missing.mesh").c_str(), st), 2);
    EXPECT_EQ(std::string(st), "Cannot open mesh file " + file("missing.mesh") + "\n");
    EXPECT_EQ(orv_OpenMeshFloat(nullptr, "x", st), 2);
    EXPECT_STREQ(st, "NULL (OrvObject) parameter on input\n");
}

// A chunk of an open file: vertex lines first..last become vertices 1..n
// and the triangles follow them; ranges are checked against the file.
TEST(ReadSurfaceChunk, RangesOfAnOpenFile)
{
    int ver = 0, dim = 0;
    KwfMesh* msh = kwf_OpenMesh(file("surface_v1.meshb").c_str(), 1, &ver, &dim);
    ASSERT_NE(msh, nullptr);
    Record r;
    OrvStatus st = "";
    // The inclusive ranges 101..200 give 100 entities of each kind, and file vertex 101 becomes
    // vertex 1.
    const int verRange[2] = {101, 200}, triRange[2] = {101, 200}, norRange[2] = {101, 200};
    ASSERT_EQ(orv_ReadSurfaceChunk(r.obj, msh, verRange, triRange, norRange, st), 0) << st;
    EXPECT_EQ(r->dim, 3);
    ASSERT_EQ(r->nbrVer, 100);
    ASSERT_EQ(r->nbrTri, 100);
    EXPECT_EQ(r->verCrdFlt[3 * 1], (float)vertexCoordinate(101, 0));
    // Vertex 100 of the chunk is file vertex 200, with reference 200 % 3 + 1 = 3.
    EXPECT_EQ(r->verRef[100], 200 % 3 + 1);
    for (int t = 1; t <= 100; t++) {
        for (int k = 0; k < 3; k++) {
            // Nodes are renumbered into the chunk. File triangle 101 starts at node 101, which
            // becomes 101 - 100 = 1, as checked after the loop.
            ASSERT_GE(r->triNod[3 * t + k], 1);
            ASSERT_LE(r->triNod[3 * t + k], 100);
        }
        ASSERT_EQ(r->triRef[t], 2);
    }
    EXPECT_EQ(r->triNod[3], 1);
    ASSERT_EQ(r->nbrNor, 100);
    // Normal 1 of the chunk is file normal 101, whose first component is 101.
    EXPECT_EQ(r->nor[3], 101.0f);
    // Without normals; the handle stays usable.
    ASSERT_EQ(orv_ReadSurfaceChunk(r.obj, msh, verRange, triRange, nullptr, st), 0) << st;
    EXPECT_EQ(r->nbrNor, 0);
    EXPECT_EQ(r->nor, nullptr);
    // Ranges outside the keywords: 2, and the record as it was.
    const struct {
        int ver[2], tri[2], nor[2];
    } bad[] = {
        {{0, 10}, {1, 1}, {1, 1}},     {{10, 5}, {1, 1}, {1, 1}},  {{1, 301}, {1, 1}, {1, 1}},
        {{1, 10}, {300, 301}, {1, 1}}, {{1, 10}, {1, 1}, {-1, 1}},
    };
    // Each row breaks one range: a start of 0, a reversed range, vertex 301 of 300, triangles up
    // to 301, or a negative normal start. Each call must fail while the 100 vertices read before
    // stay.
    for (const auto& b : bad) {
        SCOPED_TRACE(std::to_string(b.ver[0]) + " " + std::to_string(b.ver[1]));
        EXPECT_EQ(orv_ReadSurfaceChunk(r.obj, msh, b.ver, b.tri, b.nor, st), 2);
        EXPECT_NE(strstr(st, "Invalid range"), nullptr) << st;
        EXPECT_EQ(r->nbrVer, 100);
    }
    // A null file handle and a null record both return 2; the status text is checked after the
    // second call.
    EXPECT_EQ(orv_ReadSurfaceChunk(r.obj, nullptr, verRange, triRange, nullptr, st), 2);
    EXPECT_EQ(orv_ReadSurfaceChunk(nullptr, msh, verRange, triRange, nullptr, st), 2);
    EXPECT_STREQ(st, "NULL (OrvObject) parameter on input\n");
    kwf_CloseMesh(msh);
    // A planar file: two coordinates per line, z = 0, dimension 2; a file
    // without normals refuses a normal range.
    msh = kwf_OpenMesh(file("surface_planar.meshb").c_str(), 1, &ver, &dim);
    ASSERT_NE(msh, nullptr);
    // The lines of this dimension-2 file hold two coordinates, so z of chunk vertex 5 (file vertex
    // 105) is filled with 0.
    ASSERT_EQ(orv_ReadSurfaceChunk(r.obj, msh, verRange, triRange, nullptr, st), 0) << st;
    EXPECT_EQ(r->dim, 2);
    EXPECT_EQ(r->verCrdFlt[3 * 5 + 1], (float)vertexCoordinate(105, 1));
    EXPECT_EQ(r->verCrdFlt[3 * 5 + 2], 0.0f);
    // This file has no normals, so asking for a normal range returns 2.
    EXPECT_EQ(orv_ReadSurfaceChunk(r.obj, msh, verRange, triRange, norRange, st), 2);
    kwf_CloseMesh(msh);
}

// A surface from the caller's arrays replaces what the record held.
TEST(SetTriangleSurface, VerticesTrianglesAndNormals)
{
    Record r;
    OrvStatus st;
    // Asking for the reference list makes the record hold refHash, so the loop can check that a
    // new surface clears it. The caller frees the list.
    ASSERT_EQ(orv_OpenMesh(r.obj, file("refs.mesh").c_str(), st), 0);
    int nbrRef = 0;
    int* refs = nullptr;
    ASSERT_EQ(orv_GetReferenceList(r.obj, 4, &nbrRef, &refs, st), 0);
    free(refs);
    ASSERT_NE(r->refHash, nullptr);
    // 1/3 is not exact in float. The checks compare with its float rounding, since the record
    // keeps coordinates only in verCrdFlt.
    const double xyz[12] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 1.0 / 3.0};
    const int tri[6] = {1, 2, 3, 1, 3, 4};
    // The second round lays a surface over the first, so replacing a surface is checked as well as
    // replacing a loaded mesh.
    for (int round = 0; round < 2; round++) {
        // The normals use the record layout, (4 + 1) * 3 floats with record 0 unused. The record
        // keeps this very pointer, and the test never frees it itself.
        float* nrm = static_cast<float*>(calloc(3 * (4 + 1), sizeof(float)));
        ASSERT_EQ(orv_SetTriangleSurface(r.obj, 7, xyz, nrm, 4, tri, 2, st), 0);
        EXPECT_EQ(r->nor, nrm);
        EXPECT_EQ(r->nbrNor, 4);
        EXPECT_EQ(r->verCrd, nullptr);
        EXPECT_EQ(r->refHash, nullptr);
        ASSERT_EQ(r->nbrVer, 4);
        ASSERT_EQ(r->nbrTri, 2);
        EXPECT_EQ(r->verCrdFlt[3 * 4 + 2], (float)(1.0 / 3.0));
        EXPECT_EQ(std::vector<int>(r->triNod + 3, r->triNod + 9), std::vector<int>(tri, tri + 6));
        for (int i = 1; i <= 4; i++)
            EXPECT_EQ(r->verRef[i], 7);
        EXPECT_EQ(r->triRef[2], 7);
        double box[6];
        ASSERT_EQ(orv_GetBoundingBox(r.obj, box, st), 0);
        EXPECT_EQ(box[5], (double)(float)(1.0 / 3.0));
    }
    // A null record, null coordinates and a negative triangle count each return 2, and the surface
    // set before keeps its 2 triangles.
    EXPECT_EQ(orv_SetTriangleSurface(nullptr, 1, xyz, nullptr, 4, tri, 2, st), 2);
    EXPECT_EQ(orv_SetTriangleSurface(r.obj, 1, nullptr, nullptr, 4, tri, 2, st), 2);
    EXPECT_EQ(orv_SetTriangleSurface(r.obj, 1, xyz, nullptr, 4, tri, -1, st), 2);
    EXPECT_EQ(r->nbrTri, 2);
}

// A surface made over a loaded mesh leaves nothing that describes the old
// vertices and triangles: what each row loads first is gone or fits the new
// surface, and every kind's node numbers name vertices of the surface.
TEST(SetTriangleSurface, LeavesNothingStale)
{
    using Check = void (*)(OrvObject*);
    // Each row names a mesh and an optional solution to load, plus a captureless lambda, converted
    // to a function pointer, that checks what that load made first.
    const struct {
        const char* what;
        const char* mesh;
        const char* solution; // or null
        bool single;          // loaded with orv_OpenMeshFloat
        Check check;
    } rows[] = {
        {"normals of a version-1 file", "surface_v1.mesh", nullptr, true,
         [](OrvObject* o) {
             EXPECT_EQ(o->nbrNor, 0);
             EXPECT_EQ(o->nor, nullptr);
             OrvStatus st;
             int n = -1, p = -1;
             EXPECT_EQ(orv_GetIndicesArray(o, ORV_TYP_NORMAL, &n, &p, st), nullptr);
             EXPECT_EQ(n, 0);
         }},
        {"fields at the vertices and on the triangles", "allkinds_v2.meshb", "allkinds_v2.solb",
         false,
         [](OrvObject* o) {
             EXPECT_EQ(o->verSol, nullptr);
             EXPECT_EQ(o->triSol, nullptr);
             OrvStatus st;
             int n = 0, sz = 0, it = 0, deg = 0, nod = 0;
             double t = 0;
             // With no solutions left, asking for vertex solution 1 returns 2, and the solution
             // count is 0.
             EXPECT_EQ(orv_GetSolutionInfo(o, ORV_SOL_VERTEX, 1, &n, &sz, &it, &t, &deg, &nod, st),
                       2);
             EXPECT_EQ(orv_GetNumberOfSolutions(o), 0);
         }},
        {"tetrahedra, corners and every other kind", "allkinds_v2.meshb", "allkinds_v2.solb", false,
         [](OrvObject* o) {
             EXPECT_EQ(o->nbrTet, 0);
             EXPECT_EQ(o->tetNod, nullptr);
             EXPECT_EQ(o->tetSol, nullptr);
             EXPECT_EQ(o->nbrCor, 0);
             EXPECT_EQ(o->corVer, nullptr);
             EXPECT_EQ(o->nbrHexQ4, 0);
             EXPECT_EQ(o->hexQ4Nod, nullptr);
         }},
    };
    const double xyz[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const int tri[3] = {1, 2, 3};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Record r;
        OrvStatus st = "";
        // Both loaders share one signature, so the row picks one as a function pointer.
        ASSERT_EQ(
            (row.single ? orv_OpenMeshFloat : orv_OpenMesh)(r.obj, file(row.mesh).c_str(), st), 0)
            << st;
        if (row.solution) {
            ASSERT_EQ(orv_OpenSolution(r.obj, file(row.solution).c_str(), st), 0) << st;
        }
        // The loaded mesh has more than 3 vertices, so any old node number above 3 left after the
        // call would fail the checks below.
        ASSERT_GT(r->nbrVer, 3);
        ASSERT_EQ(orv_SetTriangleSurface(r.obj, 5, xyz, nullptr, 3, tri, 1, st), 0) << st;
        row.check(r.obj);
        // Whatever the row: the surface itself, and no kind naming a vertex
        // beyond it or keeping a field of another count.
        ASSERT_EQ(r->nbrVer, 3);
        ASSERT_EQ(r->nbrTri, 1);
        EXPECT_EQ(r->maxVer, 3);
        EXPECT_EQ(r->maxTri, 1);
        for (int typ = 3; typ <= 31; typ++) {
            if (typ == 5)
                continue;
            int n = 0, p = 0;
            const int* nod = static_cast<const int*>(orv_GetIndicesArray(r.obj, typ, &n, &p, st));
            EXPECT_EQ(n, typ == ORV_TYP_TRIANGLE ? 1 : 0) << typ;
            // Ints p .. p * (n + 1) - 1 are records 1..n. With n = 0 the loop is empty, so an
            // empty kind may return null, but a non-empty one must not.
            for (int i = p; i < p * (n + 1); i++) {
                ASSERT_NE(nod, nullptr);
                EXPECT_TRUE(nod[i] >= 1 && nod[i] <= 3) << typ << " " << nod[i];
            }
        }
    }
}
