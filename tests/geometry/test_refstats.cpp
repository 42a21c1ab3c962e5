// Statistics of the tetrahedra of each reference, sub-meshes of one
// reference, surface arrays installed in a record.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/geometry.h"
#include "testmesh.h"

namespace {

// What the statistics of one reference should say, counted here by brute
// force: its tetrahedra, distinct vertices, faces met once among them.
struct Tally {
    // Tetrahedra of the reference, the distinct vertices they use, and faces found in exactly one
    // of them.
    int tets = 0, vertices = 0, boundary = 0;
};

// b must hold kind 7 elements: at() throws otherwise.
std::map<int, Tally> bruteForce(const testmesh::Builder& b)
{
    std::map<int, Tally> out;
    // Faces are counted per reference, so a face between two references is met once in each and
    // counts as a boundary face of both.
    std::map<int, std::map<std::array<int, 3>, int>> faces;
    std::map<int, std::map<int, bool>> verts;
    const std::vector<int>& nod = b.nodes.at(7);
    const std::vector<int>& ref = b.refs.at(7);
    // Local vertices of the four faces, each leaving out one vertex.
    const int local[4][3] = {{1, 2, 3}, {0, 2, 3}, {0, 1, 3}, {0, 1, 2}};
    for (size_t t = 0; t < ref.size(); t++) {
        int r = ref[t];
        out[r].tets++;
        for (int k = 0; k < 4; k++)
            verts[r][nod[4 * t + (size_t)k]] = true;
        for (auto& f : local) {
            std::array<int, 3> key = {nod[4 * t + (size_t)f[0]], nod[4 * t + (size_t)f[1]],
                                      nod[4 * t + (size_t)f[2]]};
            // Sorting makes the key independent of the order each tetrahedron lists the face, so a
            // shared face is counted twice.
            std::sort(key.begin(), key.end());
            faces[r][key]++;
        }
    }
    for (auto& [r, t] : out) {
        t.vertices = (int)verts[r].size();
        for (auto& f : faces[r])
            t.boundary += f.second == 1;
    }
    return out;
}

} // namespace

TEST(ReferenceStatistics, TetrahedraVerticesAndBoundaryFacesPerReference)
{
    // Two regions side by side, and a third of one cell.
    testmesh::Builder b = testmesh::tetGrid(3, 1.0, [](int i, int j, int k) {
        // Cell (2, 2, 2) gets reference 9, cells with i = 0 get 1, all others 4: three references.
        return i == 2 && j == 2 && k == 2 ? 9 : (i < 1 ? 1 : 4);
    });
    testmesh::Mesh m(b.build());
    OrvStatus st;
    ::testing::internal::CaptureStdout();
    ASSERT_EQ(orv_PrintReferenceStatistics(m.get(), st), 0) << st;
    std::istringstream out(::testing::internal::GetCapturedStdout());
    const std::map<int, Tally> want = bruteForce(b);
    ASSERT_EQ(want.size(), 3u);
    std::string line;
    // The walk in map order requires one block per reference in increasing order. Each block holds
    // the header with two %10d fields, five face-table lines (only the first is checked, by
    // prefix), the vertex count and the boundary face count; the trailing spaces belong to the
    // format.
    for (const auto& [ref, t] : want) {
        SCOPED_TRACE(ref);
        char expect[128];
        ASSERT_TRUE(std::getline(out, line));
        snprintf(expect, sizeof(expect), "  reference %10d %10d tets. ", ref, t.tets);
        EXPECT_EQ(line, expect);
        // the five lines of the face table's statistics
        ASSERT_TRUE(std::getline(out, line));
        EXPECT_EQ(line.rfind("    Number of objects", 0), 0u) << line;
        for (int i = 0; i < 4; i++)
            ASSERT_TRUE(std::getline(out, line));
        ASSERT_TRUE(std::getline(out, line));
        EXPECT_EQ(line, "  Number of Vertex         " + std::to_string(t.vertices) + " ");
        ASSERT_TRUE(std::getline(out, line));
        EXPECT_EQ(line, "  Number of boundary faces " + std::to_string(t.boundary) + " ");
    }
    // Nothing may follow the last block.
    EXPECT_FALSE(std::getline(out, line));
    // A null record returns 2 with this message.
    EXPECT_EQ(orv_PrintReferenceStatistics(nullptr, st), 2);
    EXPECT_STREQ(st, "NULL (OrvObject) parameter on input\n");
}

namespace {

// A strip of surface elements: reference 3 on two triangles sharing an
// edge, a triangle of another reference, and one of reference 3 with a
// vertex the mesh does not have; likewise for edges and quadrilaterals.
testmesh::Builder surfaceStrip()
{
    testmesh::Builder b;
    // Six vertices numbered 1 to 6: vertex i + 1 is at (i, 2i, −i).
    for (int i = 0; i < 6; i++)
        b.addVertex(i, 2.0 * i, -i);
    // Elements are numbered per kind in the order added: triangles 1 to 4, edges 1 to 3,
    // quadrilaterals 1 and 2.
    b.addElement(4, {1, 2, 3}, 1);
    b.addElement(4, {2, 3, 4}, 3);
    // Triangle 3 names vertex 99 and edge 2 names vertex 0, neither in the mesh; no extraction
    // below keeps them.
    b.addElement(4, {2, 99, 4}, 3);
    b.addElement(4, {3, 5, 4}, 3);
    b.addElement(3, {5, 6}, 3);
    b.addElement(3, {6, 0}, 3);
    b.addElement(3, {1, 2}, 2);
    b.addElement(6, {1, 2, 3, 4}, 2);
    b.addElement(6, {3, 4, 5, 6}, 3);
    return b;
}

using Extract = int (*)(OrvObject*, int, const double*, int*, int*, float**, int**, int**, char*);

} // namespace

TEST(SubMesh, ElementsOfOneReference)
{
    // Triangles of reference 3 keep 2 and 4. Mesh vertices 2, 3, 4, 5 become local 0 to 3, so {3,
    // 5, 4} becomes {1, 3, 2}.
    const struct {
        const char* what;
        Extract extract;
        bool hashed; // the reference hash holds triangles and edges
        int ref;
        double scaling[4];
        int res;
        std::vector<int> local; // elements as local vertex numbers
        std::vector<int> list;  // element numbers kept
        std::vector<int> from;  // mesh vertex of each local vertex
    } cases[] = {
        {"triangles",
         orv_ExtractTrianglesOfReference,
         true,
         3,
         {0, 0, 0, 1},
         0,
         {0, 1, 2, 1, 3, 2},
         {2, 4},
         {2, 3, 4, 5}},
        {"scaled triangles",
         orv_ExtractTrianglesOfReference,
         true,
         3,
         {1, 2, 3, 0.5},
         0,
         {0, 1, 2, 1, 3, 2},
         {2, 4},
         {2, 3, 4, 5}},
        {"triangles of an absent reference",
         orv_ExtractTrianglesOfReference,
         true,
         8,
         {0, 0, 0, 1},
         2,
         {},
         {},
         {}},
        {"triangles without hash",
         orv_ExtractTrianglesOfReference,
         false,
         3,
         {0, 0, 0, 1},
         2,
         {},
         {},
         {}},
        {"edges", orv_ExtractEdgesOfReference, true, 3, {0, 0, 0, 1}, 0, {0, 1}, {1}, {5, 6}},
        {"quadrilaterals without hash",
         orv_ExtractQuadrilateralsOfReference,
         false,
         3,
         {0, 0, 0, 1},
         0,
         {0, 1, 2, 3},
         {2},
         {3, 4, 5, 6}},
        {"quadrilaterals of an absent reference",
         orv_ExtractQuadrilateralsOfReference,
         false,
         8,
         {0, 0, 0, 1},
         0,
         {},
         {},
         {}},
    };
    testmesh::Builder b = surfaceStrip();
    // Only hashed gets the reference hash, for kinds 4 and 3. Without it, triangles fail with 2
    // while quadrilaterals still work. An absent reference fails with 2 for triangles but gives an
    // empty result with 0 for quadrilaterals.
    testmesh::Mesh hashed(b.build()), plain(b.build());
    OrvStatus st = "";
    ASSERT_EQ(orv_BuildReferenceHash(hashed.get(), 4, st), 0) << st;
    ASSERT_EQ(orv_BuildReferenceHash(hashed.get(), 3, st), 0) << st;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The −1 values show that the counts are written.
        int nv = -1, ne = -1;
        float* crd = nullptr;
        int* elt = nullptr;
        int* lst = nullptr;
        ASSERT_EQ(c.extract(c.hashed ? hashed.get() : plain.get(), c.ref, c.scaling, &nv, &ne, &crd,
                            &elt, &lst, st),
                  c.res)
            << st;
        ASSERT_EQ(ne, (int)c.list.size());
        ASSERT_EQ(nv, (int)c.from.size());
        if (ne > 0) {
            // Vertices per element come from the expected arrays: 3, 2 or 4.
            const int per = (int)(c.local.size() / c.list.size());
            EXPECT_EQ(std::vector<int>(elt, elt + per * ne), c.local);
            EXPECT_EQ(std::vector<int>(lst, lst + ne), c.list);
            // Compared exactly against float((coordinate − scaling[k]) × scaling[3]). For example,
            // vertex 2 at (1, 2, −1) with scaling (1, 2, 3, 0.5) gives (0, 0, −2).
            for (int v = 0; v < nv; v++)
                for (int k = 0; k < 3; k++)
                    EXPECT_EQ(
                        crd[3 * v + k],
                        (float)((b.ver[(size_t)c.from[(size_t)v] - 1][(size_t)k] - c.scaling[k]) *
                                c.scaling[3]));
        }
        free(crd);
        free(elt);
        free(lst);
    }
    // A record without such elements gives nothing and no failure.
    testmesh::Builder noTri;
    noTri.addVertex(0, 0, 0);
    testmesh::Mesh m(noTri.build());
    int nv = -1, ne = -1;
    // Non-null values, so the check shows that crd is set to null.
    float* crd = (float*)1;
    int *elt = (int*)1, *lst = (int*)1;
    const double unit[4] = {0, 0, 0, 1};
    EXPECT_EQ(orv_ExtractTrianglesOfReference(m.get(), 3, unit, &nv, &ne, &crd, &elt, &lst, st), 0);
    EXPECT_EQ(nv + ne, 0);
    EXPECT_EQ(crd, nullptr);
    // A null scaling returns 2.
    EXPECT_EQ(orv_ExtractTrianglesOfReference(m.get(), 3, nullptr, &nv, &ne, &crd, &elt, &lst, st),
              2);
}

// Installed arrays replace the record's, whose fields and hash go.
TEST(SubMesh, SurfaceArraysInstalledInARecord)
{
    testmesh::Mesh m(surfaceStrip().build());
    OrvObject* obj = m.get();
    OrvStatus st;
    // Built so the test can see the hash dropped.
    ASSERT_EQ(orv_BuildReferenceHash(obj, 4, st), 0);
    // Solutions are pushed on the vertex and triangle fields so their clearing can be seen.
    OrvSolution* old = orv_PushNewSolution(nullptr);
    obj->verSol = old;
    obj->triSol = orv_PushNewSolution(nullptr);
    // The test frees none of these arrays, nor crd, after the call, and verCrd is the same
    // pointer: the record is left holding them.
    auto ints = [](std::vector<int> v) {
        int* p = static_cast<int*>(malloc(sizeof(int) * v.size()));
        std::copy(v.begin(), v.end(), p);
        return p;
    };
    // Slot 0 plus three vertices, all zero except vertex 3's z of 7.5.
    double* crd = static_cast<double*>(calloc(3 * 4, sizeof(double)));
    crd[3 * 3 + 2] = 7.5;
    // Three vertices, one triangle {1, 2, 3} after slot 0, with its reference 5 in slot 1.
    ASSERT_EQ(orv_SetSurfaceMesh(obj, 3, 1, 0, crd, ints({0, 0, 0, 1, 2, 3}), ints({0, 5}), nullptr,
                                 nullptr, st),
              0);
    EXPECT_EQ(obj->nbrVer, 3);
    EXPECT_EQ(obj->verCrd, crd);
    // Vertex references are reset to 0.
    EXPECT_EQ(obj->verRef[3], 0);
    EXPECT_EQ(obj->verSol, nullptr);
    EXPECT_EQ(obj->nbrTri, 1);
    EXPECT_EQ(obj->triRef[1], 5);
    EXPECT_EQ(obj->triSol, nullptr);
    EXPECT_EQ(obj->refHash, nullptr);
    // The quadrilaterals, given no arrays, stay.
    EXPECT_EQ(obj->nbrQua, 2);
    double box[6];
    ASSERT_EQ(orv_GetBoundingBox(obj, box, st), 0);
    // 7.5 can only come from the installed coordinates: every old vertex has z = −i ≤ 0.
    EXPECT_EQ(box[5], 7.5);
    // A null record returns 2.
    EXPECT_EQ(orv_SetSurfaceMesh(nullptr, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, st),
              2);
}
