// Classification of elements by a plane.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "geometry/geom_internal.h"
#include "geometry/geometry.h"
#include "testmesh.h"

namespace {

// Runs the classification and returns the list as a vector. The count and pointer are seeded with
// -1 and a non-null value, so the check below proves the routine sets both: the pointer is null
// exactly when the count is 0.
std::vector<int> cut(OrvObject* obj, const double plane[4], int typ, int* ret = nullptr)
{
    OrvStatus st;
    int n = -1, *lst = (int*)0x1;
    const int r = orv_GetCutEntities(obj, plane, typ, &n, &lst, st);
    if (ret)
        *ret = r;
    // Builds the vector without pointer arithmetic on a null list.
    std::vector<int> v(lst ? lst : (int*)nullptr, lst ? lst + n : (int*)nullptr);
    EXPECT_EQ(lst == nullptr, n == 0);
    free(lst);
    return v;
}

// One tetrahedron (0,0,0) (1,0,0) (0,1,0) (0,0,1) per case.
TEST(Cut, SideRuleOfSingleTetrahedra)
{
    testmesh::Mesh m(testmesh::unitTetrahedron().build());
    // For the classification a node is positive only when a·x - d > 0, so a node on the plane
    // counts as negative. Example: for x = 0, corner (0,0,0) gives 0 (negative) and (1,0,0) gives
    // 1, so the tetrahedron is cut. For -x = 0 every corner is 0 or below, so it is not.
    const struct {
        const char* what;
        double plane[4];
        bool isCut;
    } cases[] = {
        {"vertices on both sides", {1, 0, 0, 0.3}, true},
        {"vertex on the plane, others negative", {-1, 0, 0, 0}, false},
        {"vertex on the plane (1,0,0), others negative", {1, 0, 0, 1}, false},
        {"vertex on the plane, others positive", {1, 0, 0, 0}, true},
        {"plane misses the element", {1, 1, 1, 5}, false},
        {"plane through a face, fourth vertex positive", {0, 0, 1, 0}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(cut(m.get(), c.plane, 7), c.isCut ? std::vector<int>{1} : std::vector<int>{});
    }
}

TEST(Cut, HighOrderNodesTakePart)
{
    // All four vertices positive, the middle node of edge 01 bent across x = 0.
    testmesh::Builder b;
    b.addVertex(1, 0, 0);
    b.addVertex(2, 0, 0);
    b.addVertex(1, 1, 0);
    b.addVertex(1, 0, 1);
    const int bent = b.addVertex(-0.5, 0, 0);
    std::vector<int> nod = {1, 2, 3, 4, bent};
    for (int k = 0; k < 5; k++)
        nod.push_back(b.addVertex(1.2, 0.2, 0.2));
    b.addElement(14, nod);
    testmesh::Mesh m(b.build());
    const double plane[4] = {1, 0, 0, 0};
    EXPECT_EQ(cut(m.get(), plane, 14), std::vector<int>{1});
    // The type-7 query returns no element for the same mesh.
    EXPECT_EQ(cut(m.get(), plane, 7), std::vector<int>{});
}

TEST(Cut, ByReferenceGroupsAndFiltersInvalid)
{
    // References: 9 for the cells with j == 2, else 4 + i, so the grid holds 4, 5, 6 and 9.
    testmesh::Builder b =
        testmesh::hexGrid(3, 3.0, [](int i, int j, int) { return j == 2 ? 9 : 4 + i; });
    // Corner 1000 names no vertex; this element is absent from both lists.
    b.addElement(10, {1, 2, 3, 4, 5, 6, 7, 1000}, 5); // invalid, would straddle
    testmesh::Mesh m(b.build());
    OrvStatus st;
    const double plane[4] = {1, 0, 0, 1.5}; // through the middle column of cells
    int nbrRef = -1, *refs = nullptr, *cnt = nullptr, **lst = nullptr;
    // The routine returns one list and one count per reference, in ascending reference order. The
    // caller frees each list and the three outer arrays.
    ASSERT_EQ(orv_GetCutEntitiesByReference(m.get(), plane, 10, &nbrRef, &refs, &cnt, &lst, st), 0);
    ASSERT_EQ(nbrRef, 4);
    EXPECT_EQ(std::vector<int>(refs, refs + 4), (std::vector<int>{4, 5, 6, 9}));
    // x = 1.5 crosses only the cells with i = 1: those with reference 5, plus the ones with j == 2
    // that take reference 9. References 4 and 6 cut nothing.
    const std::vector<int> want[4] = {{}, {2, 5, 11, 14, 20, 23}, {}, {8, 17, 26}};
    for (int r = 0; r < 4; r++) {
        SCOPED_TRACE(refs[r]);
        ASSERT_NE(lst[r], nullptr); // an array also when nothing is cut
        EXPECT_EQ(std::vector<int>(lst[r], lst[r] + cnt[r]), want[r]);
        free(lst[r]);
    }
    free(lst), free(cnt), free(refs);

    // The plain routine leaves the invalid element out too.
    EXPECT_EQ(cut(m.get(), plane, 10), (std::vector<int>{2, 5, 8, 11, 14, 17, 20, 23, 26}));
}

TEST(Cut, DegreeRoutineListsKindsInOrder)
{
    // A unit hexahedron with a pyramid and a tetrahedron on its top face (corners 5-8), apex at
    // (0.5, 0.5, 1.5). x = 0.5 cuts all three.
    testmesh::Builder b = testmesh::hexGrid(1);
    const int apex = b.addVertex(0.5, 0.5, 1.5);
    b.addElement(8, {5, 6, 7, 8, apex});
    b.addElement(7, {5, 6, 7, apex});
    testmesh::Mesh m(b.build());
    OrvStatus st;
    const double plane[4] = {1, 0, 0, 0.5};
    int n = -1, *lst = nullptr, *typ = nullptr;
    // For degree 1 the kinds come back in the order 7, 8, 10, each with its element number.
    ASSERT_EQ(orv_GetCutEntitiesOfDegree(m.get(), plane, 1, &n, &lst, &typ, st), 0);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(std::vector<int>(typ, typ + 3), (std::vector<int>{7, 8, 10}));
    EXPECT_EQ(std::vector<int>(lst, lst + 3), (std::vector<int>{1, 1, 1}));
    free(lst), free(typ);
    // Degree 5 matches no kind: the count is reset from 5 to 0 and the list is null.
    n = 5;
    EXPECT_EQ(orv_GetCutEntitiesOfDegree(m.get(), plane, 5, &n, &lst, &typ, st), 0);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(lst, nullptr);
}

TEST(Cut, ArgumentMessages)
{
    testmesh::Mesh m(testmesh::hexGrid(1).build());
    const double plane[4] = {1, 0, 0, 0.5};
    OrvStatus st;
    int n = 3, *lst = nullptr, *typ = nullptr;
    EXPECT_EQ(orv_GetCutEntities(nullptr, plane, 10, &n, &lst, st), 2);
    EXPECT_STREQ(st, "NULL (OrvObject)    parameter on input\n");
    EXPECT_EQ(orv_GetCutEntities(m.get(), plane, 10, nullptr, &lst, st), 2);
    EXPECT_STREQ(st, "NULL (nbrCutEnt)    parameter on input\n");
    EXPECT_EQ(orv_GetCutEntities(m.get(), plane, 10, &n, nullptr, st), 2);
    EXPECT_STREQ(st, "NULL (lstCutEnt)    parameter on input\n");
    EXPECT_EQ(orv_GetCutEntitiesOfDegree(m.get(), plane, 1, &n, &lst, nullptr, st), 2);
    EXPECT_STREQ(st, "NULL (lstCutTyp)    parameter on input\n");
    // Even with a null status buffer a null-argument call returns 2.
    EXPECT_EQ(orv_GetCutEntities(m.get(), plane, 10, &n, &lst, nullptr), 2);
    // A kind without elements.
    EXPECT_EQ(orv_GetCutEntities(m.get(), plane, 7, &n, &lst, st), 0);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(lst, nullptr);
    (void)typ;
}

// The capping's own selection: a plane through a layer of vertices selects
// the elements on its negative side, the classification those beyond.
TEST(Cut, CapSelectionAtAVertexLayer)
{
    testmesh::Mesh m(testmesh::hexGrid(2).build());
    const double plane[4] = {1, 0, 0, 0.5};
    // The cells at x >= 0.5 are listed, because vertices on x = 0.5 count as negative.
    EXPECT_EQ(cut(m.get(), plane, 10), (std::vector<int>{2, 4, 6, 8}));
    OrvStatus st;
    int n = -1, *lst = nullptr;
    // The capping rule counts a vertex within 1e-5 as positive. So the cells with x <= 0.5 have
    // negative and on-plane corners, and are selected. At x = 0.7 the two rules agree.
    ASSERT_EQ(orv_GetCapEntities(m.get(), plane, 10, &n, &lst, st), 0);
    EXPECT_EQ(std::vector<int>(lst, lst + n), (std::vector<int>{1, 3, 5, 7}));
    free(lst);
    const double off[4] = {1, 0, 0, 0.7};
    ASSERT_EQ(orv_GetCapEntities(m.get(), off, 10, &n, &lst, st), 0);
    EXPECT_EQ(std::vector<int>(lst, lst + n), (std::vector<int>{2, 4, 6, 8}));
    free(lst);
}

// The lists against a plain evaluation of every node, on every thread
// count: the classification of bent P2 tetrahedra and of hexahedra, the
// selection to cap of both (the capping's rule on every node of degree-1
// elements, the curved section's rule on the four vertices of P2 ones), on
// a mesh whose elements hold more nodes than it has vertices and on one
// with many vertices outside every element. Planes through layers of
// vertices and near them are among them.
TEST(Cut, ListsMatchAPlainEvaluationOnEveryThreadCount)
{
    // Moves nodes off straight lines, so P2 edge nodes sit apart from the vertex-only picture.
    auto bend = [](std::array<double, 3> p) {
        return std::array<double, 3>{p[0] + 0.1 * p[1] * (1 - p[1]), p[1] - 0.07 * p[2],
                                     p[2] + 0.05 * p[0]};
    };
    // 5000 vertices that no element uses, all at x >= 3.
    testmesh::Builder sparse = testmesh::hexGrid(5, 1.0);
    for (int i = 0; i < 5000; i++)
        sparse.addVertex(3.0 + i, 0, 0);
    const struct {
        const char* name;
        testmesh::Builder b;
        int typ, capTyp;
    } meshes[] = {
        {"P2 tetrahedra", testmesh::toP2(testmesh::tetGrid(4), bend), 14, 14},
        {"hexahedra", testmesh::hexGrid(5, 1.0), 10, 10},
        {"hexahedra among unused vertices", sparse, 10, 10},
    };
    // 0.6 + 1e-6 is 1e-6 off 0.6, inside the 1e-5 band in which the capping rule treats a node as
    // on the plane.
    const double planes[][4] = {{1, 0, 0, 0.5},
                                {0.3, 1, -0.2, 0.4},
                                {1, 1, 1, 1.2},
                                {0, 0, 1, 0.6 + 1e-6},
                                {-1, 0.5, 0, -0.2}};
    for (const auto& mc : meshes) {
        testmesh::Mesh m(mc.b.build());
        const OrvObject* o = m.get();
        int nbrEnt = 0, npe = 0;
        OrvStatus st;
        const int* conn = (const int*)orv_GetIndicesArray(m.get(), mc.typ, &nbrEnt, &npe, st);
        ASSERT_NE(conn, nullptr);
        for (const auto& pl : planes) {
            // The expected sign of a vertex, summed in a fixed order: (a·x + b·y) + c·z - d.
            auto value = [&](int v) {
                const double* x = o->verCrd + 3 * v;
                return ((x[0] * pl[0] + x[1] * pl[1]) + x[2] * pl[2]) - pl[3];
            };
            std::vector<int> wantCut, wantCap;
            for (int e = 1; e <= nbrEnt; e++) {
                const int* row = conn + (size_t)e * npe;
                bool pos = false, neg = false, capPos = false, capNeg = false;
                for (int k = 0; k < npe; k++) {
                    const double s = value(row[k]);
                    (s > 0 ? pos : neg) = true;
                    // For P2 capping only the four vertices count, and >= 0 is positive. For
                    // degree-1 elements every node counts, and values within 1e-5 are positive
                    // too.
                    if (mc.capTyp == 14 && k >= 4)
                        continue;
                    const bool up = mc.capTyp == 14 ? s >= 0 : (std::fabs(s) < 1e-5 || s >= 0);
                    (up ? capPos : capNeg) = true;
                }
                if (pos && neg)
                    wantCut.push_back(e);
                if (capPos && capNeg)
                    wantCap.push_back(e);
            }
            // Count 0 is also restored after each run, so later tests run with the default.
            for (int threads : {0, 1, 3, 8}) {
                SCOPED_TRACE(std::string(mc.name) + " plane " + std::to_string(pl[0]) + " " +
                             std::to_string(pl[1]) + " " + std::to_string(pl[2]) + " " +
                             std::to_string(pl[3]) + " threads " + std::to_string(threads));
                geo_SetThreadCount(threads);
                EXPECT_EQ(cut(m.get(), pl, mc.typ), wantCut);
                int n = -1, *lst = nullptr;
                ASSERT_EQ(orv_GetCapEntities(m.get(), pl, mc.capTyp, &n, &lst, st), 0);
                EXPECT_EQ(std::vector<int>(lst, lst + n), wantCap);
                free(lst);
                geo_SetThreadCount(0);
            }
        }
    }
}

// A record holding single-precision coordinates only: the plane routines
// read double coordinates, so they find no vertex (and read nothing past
// the float array).
TEST(Cut, SinglePrecisionCoordinatesAloneGiveNoVertex)
{
    testmesh::Mesh m(testmesh::hexGrid(2).build());
    OrvObject* obj = m.get();
    // Includes slot 0, matching the layout of verCrd.
    const size_t nbr = 3 * ((size_t)obj->nbrVer + 1);
    obj->verCrdFlt = (float*)calloc(nbr, sizeof(float));
    ASSERT_NE(obj->verCrdFlt, nullptr);
    for (size_t i = 0; i < nbr; i++)
        obj->verCrdFlt[i] = (float)obj->verCrd[i];
    // With only float coordinates present, the plane routines read no vertex: both lists are
    // empty, and capping returns 0 with null arrays, unlike the allocated empty arrays of a plane
    // that misses.
    free(obj->verCrd);
    obj->verCrd = nullptr;

    const double plane[4] = {1, 0, 0, 0.5};
    EXPECT_EQ(cut(obj, plane, 10), std::vector<int>{});
    OrvStatus st;
    int n = -1, *lst = (int*)0x1;
    EXPECT_EQ(orv_GetCapEntities(obj, plane, 10, &n, &lst, st), 0);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(lst, nullptr);
    const int all[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    int nt = -1, nq = -1;
    double *tri, *triPar, *qua, *quaPar;
    CapLink *triLnk, *quaLnk;
    EXPECT_EQ(orv_capping(obj, plane, 10, 8, all, &nt, &tri, &triPar, &triLnk, &nq, &qua, &quaPar,
                          &quaLnk, st),
              0);
    EXPECT_EQ(nt, 0);
    EXPECT_EQ(nq, 0);
    EXPECT_EQ(tri, nullptr);
    EXPECT_EQ(qua, nullptr);
}

} // namespace
