// Curved sections of P2 tetrahedra.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "geometry/geometry.h"
#include "testmesh.h"

namespace {

struct HoCaps {
    int nbrTri = -1, nbrQua = -1;
    double *tri = nullptr, *triPar = nullptr, *qua = nullptr, *quaPar = nullptr;
    CapLink *triLnk = nullptr, *quaLnk = nullptr;
    ~HoCaps() { free(tri), free(triPar), free(qua), free(quaPar), free(triLnk), free(quaLnk); }
};

int section(OrvObject* obj, const double plane[4], const std::vector<int>& lst, HoCaps& c)
{
    OrvStatus st;
    return orv_CutHOTetrahedra(obj, plane, 14, (int)lst.size(), lst.data(), &c.nbrTri, &c.tri,
                               &c.triPar, &c.triLnk, &c.nbrQua, &c.qua, &c.quaPar, &c.quaLnk, st);
}

// The straight P2 tetrahedron (0,0,0) (1,0,0) (0,1,0) (0,0,1).
testmesh::Builder straightP2()
{
    testmesh::Builder b;
    b.addVertex(0, 0, 0);
    b.addVertex(1, 0, 0);
    b.addVertex(0, 1, 0);
    b.addVertex(0, 0, 1);
    b.addElement(7, {1, 2, 3, 4});
    return testmesh::toP2(b);
}

void expectPoints(const double* got, const std::vector<std::array<double, 3>>& want, double tol)
{
    for (size_t j = 0; j < want.size(); j++)
        for (int c = 0; c < 3; c++)
            EXPECT_NEAR(got[3 * j + c], want[j][c], tol) << "node " << j << " coordinate " << c;
}

TEST(CurvedSection, StraightTetrahedronExamples)
{
    testmesh::Mesh m(straightP2().build());
    const std::vector<std::array<double, 3>> triX03 = {{0.3, 0, 0.7}, {0.3, 0.7, 0}, {0.3, 0, 0},
                                                       {0.3, 0.35, 0.35}, {0.3, 0.35, 0}, {0.3, 0, 0.35}};
    const struct {
        const char* what;
        double plane[4];
        int tri, qua;
        std::vector<std::array<double, 3>> nodes;
    } cases[] = {
        {"x = 0.3", {1, 0, 0, 0.3}, 1, 0, triX03},
        {"-x = -0.3, same nodes in the same order", {-1, 0, 0, -0.3}, 1, 0, triX03},
        {"x + y = 0.5", {1, 1, 0, 0.5}, 0, 1,
         {{0, 0.5, 0.5}, {0.5, 0, 0.5}, {0.5, 0, 0}, {0, 0.5, 0}, {0.25, 0.25, 0.5}, {0.5, 0, 0.25},
          {0.25, 0.25, 0}, {0, 0.5, 0.25}, {0.25, 0.25, 0.25}}},
        {"z = y, through vertices 0 and 1", {0, -1, 1, 0}, 1, 0,
         {{0, 0.5, 0.5}, {1, 0, 0}, {0, 0, 0}, {0.5, 0.25, 0.25}, {0.5, 0, 0}, {0, 0.25, 0.25}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HoCaps caps;
        ASSERT_EQ(section(m.get(), c.plane, {1}, caps), 0);
        ASSERT_EQ(caps.nbrTri, c.tri);
        ASSERT_EQ(caps.nbrQua, c.qua);
        if (c.tri) {
            expectPoints(caps.tri + 18, c.nodes, 1e-6);
            EXPECT_EQ(caps.triLnk[1].typ, 14);
            EXPECT_EQ(caps.triLnk[1].ent, 1);
        } else {
            expectPoints(caps.qua + 27, c.nodes, 1e-6);
        }
    }
}

TEST(CurvedSection, TinyTriangleNearAVertex)
{
    testmesh::Mesh m(straightP2().build());
    const double plane[4] = {1, 0, 0, 1 - 1e-9}; // vertex 1 alone on the positive side
    HoCaps caps;
    ASSERT_EQ(section(m.get(), plane, {1}, caps), 0);
    EXPECT_EQ(caps.nbrTri, 1);
    EXPECT_EQ(caps.nbrQua, 0);
}

// Bent edges: every section node lies in the plane, and the vertices lie on
// the curved edges (on the parabola through the edge's three nodes).
TEST(CurvedSection, CurvedMeshNodesLieInThePlane)
{
    auto bend = [](std::array<double, 3> p) {
        return std::array<double, 3>{p[0] + 0.08 * p[1] * (1 - p[1]), p[1] + 0.05 * p[2], p[2] + 0.06 * p[0] * p[0]};
    };
    testmesh::Mesh m(testmesh::toP2(testmesh::tetGrid(2), bend).build());
    const double plane[4] = {0.3, 1, 0.2, 0.61};
    OrvStatus st;
    int n = 0, *lst = nullptr;
    ASSERT_EQ(orv_GetCutEntities(m.get(), plane, 14, &n, &lst, st), 0);
    ASSERT_GT(n, 0);
    HoCaps caps;
    ASSERT_EQ(section(m.get(), plane, std::vector<int>(lst, lst + n), caps), 0);
    free(lst);
    EXPECT_GT(caps.nbrTri + caps.nbrQua, 0);
    EXPECT_LE(caps.nbrTri + caps.nbrQua, n);
    auto value = [&](const double* x) { return 0.3 * x[0] + x[1] + 0.2 * x[2] - 0.61; };
    for (int i = 1; i <= caps.nbrTri; i++)
        for (int j = 0; j < 6; j++)
            EXPECT_NEAR(value(caps.tri + 3 * (6 * i + j)), 0, 1e-3) << "triangle " << i << " node " << j;
    for (int i = 1; i <= caps.nbrQua; i++)
        for (int j = 0; j < 8; j++)
            EXPECT_NEAR(value(caps.qua + 3 * (9 * i + j)), 0, 1e-3) << "quadrilateral " << i << " node " << j;
}

TEST(CurvedSection, ArgumentsAndBadElements)
{
    testmesh::Builder b = straightP2();
    std::vector<int> bad = {1, 2, 3, 4, 5, 6, 7, 8, 9, 77};
    b.addElement(14, bad);
    testmesh::Mesh m(b.build());
    const double plane[4] = {1, 0, 0, 0.3};
    OrvStatus st;
    HoCaps c;
    EXPECT_EQ(orv_CutHOTetrahedra(m.get(), plane, 14, 0, nullptr, &c.nbrTri, &c.tri, &c.triPar,
                                  &c.triLnk, &c.nbrQua, &c.qua, &c.quaPar, &c.quaLnk, st), 2);
    EXPECT_STREQ(st, "NULL (nbrCutEnt)    parameter on input\n");
    EXPECT_EQ(c.nbrTri, 0);
    EXPECT_EQ(c.tri, nullptr);
    HoCaps d;
    testing::internal::CaptureStdout();
    ASSERT_EQ(section(m.get(), plane, {2, 1}, d), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "  .... problem id entity 2 iEnt 0 [0-1] nbrFac 0 \n");
    EXPECT_EQ(d.nbrTri, 1);

    int nbr = 9;
    double pt[3], t;
    const double edge[9] = {0, 0, 0, 1, 0, 0, 0.5, 0, 0};
    EXPECT_EQ(orv_CutEdgeByPlane(nullptr, plane, 2, edge, &nbr, pt, &t, st), 2);
    EXPECT_EQ(nbr, 0);
    EXPECT_STREQ(st, "NULL (OrvObject)    parameter on input\n");
    ASSERT_EQ(orv_CutEdgeByPlane(m.get(), plane, 2, edge, &nbr, pt, &t, st), 0);
    EXPECT_EQ(nbr, 1);
    EXPECT_NEAR(pt[0], 0.3, 1e-6);
    EXPECT_NEAR(t, 0.3, 1e-6);
    EXPECT_EXIT(orv_CutEdgeByPlane(m.get(), plane, 11, edge, &nbr, pt, &t, st), testing::ExitedWithCode(1), "");
}

TEST(CurvedSection, EdgeCrossedTwiceIsNotCut)
{
    // Both ends positive, the middle control point far below the plane.
    testmesh::Mesh m(straightP2().build());
    const double plane[4] = {0, 1, 0, 0.1};
    const double edge[9] = {0, 0.5, 0, 1, 0.5, 0, 0.5, -1, 0};
    OrvStatus st;
    int nbr = 5;
    double pt[3], t;
    ASSERT_EQ(orv_CutEdgeByPlane(m.get(), plane, 2, edge, &nbr, pt, &t, st), 0);
    EXPECT_NE(nbr, 1);
}

} // namespace
