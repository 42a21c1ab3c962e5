// Curved sections of P2 tetrahedra.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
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
testmesh::Builder straightP2() { return testmesh::toP2(testmesh::unitTetrahedron()); }

void expectPoints(const double* got, const std::vector<std::array<double, 3>>& want, double tol)
{
    for (size_t j = 0; j < want.size(); j++)
        for (int c = 0; c < 3; c++)
            EXPECT_NEAR(got[3 * j + c], want[j][c], tol) << "node " << j << " coordinate " << c;
}

TEST(CurvedSection, StraightTetrahedronExamples)
{
    testmesh::Mesh m(straightP2().build());
    const std::vector<std::array<double, 3>> triX03 = {{0.3, 0, 0.7},  {0.3, 0.7, 0},
                                                       {0.3, 0, 0},    {0.3, 0.35, 0.35},
                                                       {0.3, 0.35, 0}, {0.3, 0, 0.35}};
    const struct {
        const char* what;
        double plane[4];
        int tri, qua;
        std::vector<std::array<double, 3>> nodes;
    } cases[] = {
        {"x = 0.3", {1, 0, 0, 0.3}, 1, 0, triX03},
        {"-x = -0.3, same nodes in the same order", {-1, 0, 0, -0.3}, 1, 0, triX03},
        {"x + y = 0.5",
         {1, 1, 0, 0.5},
         0,
         1,
         {{0, 0.5, 0.5},
          {0.5, 0, 0.5},
          {0.5, 0, 0},
          {0, 0.5, 0},
          {0.25, 0.25, 0.5},
          {0.5, 0, 0.25},
          {0.25, 0.25, 0},
          {0, 0.5, 0.25},
          {0.25, 0.25, 0.25}}},
        {"z = y, through vertices 0 and 1",
         {0, -1, 1, 0},
         1,
         0,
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
        // In the unit tetrahedron the barycentric coordinates of (x, y, z)
        // are (1 - x - y - z, x, y, z).
        const double* par = c.tri ? caps.triPar + 24 : caps.quaPar + 36;
        for (size_t j = 0; j < c.nodes.size(); j++) {
            const auto& x = c.nodes[j];
            const double want[4] = {1 - x[0] - x[1] - x[2], x[0], x[1], x[2]};
            for (int k = 0; k < 4; k++)
                EXPECT_NEAR(par[4 * j + k], want[k], 1e-6) << "node " << j << " coordinate " << k;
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

// The point of a P2 tetrahedron at barycentric coordinates l: its vertex
// and edge-middle nodes weighted by the quadratic shape functions.
std::array<double, 3> p2Point(const OrvObject* obj, const int* row, const double* l)
{
    static const int kEdge[6][2] = {{0, 1}, {1, 2}, {2, 0}, {0, 3}, {1, 3}, {2, 3}};
    std::array<double, 3> x = {0, 0, 0};
    for (int q = 0; q < 10; q++) {
        const double w =
            q < 4 ? l[q] * (2 * l[q] - 1) : 4 * l[kEdge[q - 4][0]] * l[kEdge[q - 4][1]];
        for (int c = 0; c < 3; c++)
            x[c] += w * obj->verCrd[3 * row[q] + c];
    }
    return x;
}

double dist(const double* a, const std::array<double, 3>& b)
{
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                     (a[2] - b[2]) * (a[2] - b[2]));
}

// Every node of every cap checked against the exact curved element: its
// parent coordinates are barycentric and the element's map takes them to
// the node; a vertex lies on an edge of the element (two coordinates 0) and
// an edge node on a face (one coordinate 0); every node lies in the plane;
// and no edge node falls onto the cap vertices at its ends. The tolerance is
// the accuracy of the crossing search of the curved edges. Returns how many
// edge nodes stand off the element at the middle of their two vertices: the
// node a face takes when its curve from the edge BC to A is not crossed
// once. The centres of the quadrilaterals,
// means in space with the same mean as coordinates, are only checked to be
// barycentric.
int expectOnTheElement(const OrvObject* obj, const double plane[4], const HoCaps& caps)
{
    const double tol = 2e-3;
    auto value = [&](const double* x) {
        return (plane[0] * x[0] + plane[1] * x[1] + plane[2] * x[2] - plane[3]) /
               std::sqrt(plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2]);
    };
    int chordMiddles = 0;
    for (int kind = 0; kind < 2; kind++) {
        const int n = kind ? caps.nbrQua : caps.nbrTri, nv = kind ? 4 : 3, nod = kind ? 9 : 6;
        for (int i = 1; i <= n; i++) {
            const CapLink& l = (kind ? caps.quaLnk : caps.triLnk)[i];
            const int* row = obj->tetP2Nod + 10 * l.ent;
            const double* pts = (kind ? caps.qua : caps.tri) + 3 * nod * i;
            const double* par = (kind ? caps.quaPar : caps.triPar) + 4 * nod * i;
            for (int j = 0; j < nod; j++) {
                SCOPED_TRACE((kind ? "quadrilateral " : "triangle ") + std::to_string(i) +
                             " node " + std::to_string(j));
                const double* lam = par + 4 * j;
                int zeros = 0;
                for (int c = 0; c < 4; c++) {
                    EXPECT_GE(lam[c], -1e-12);
                    zeros += std::fabs(lam[c]) < 1e-12;
                }
                EXPECT_NEAR(lam[0] + lam[1] + lam[2] + lam[3], 1, 1e-12);
                EXPECT_NEAR(value(pts + 3 * j), 0, tol);
                if (j == 2 * nv)
                    continue;
                const double off = dist(pts + 3 * j, p2Point(obj, row, lam));
                if (j >= nv && off >= tol) {
                    const double* a = pts + 3 * (j - nv);
                    const double* b = pts + 3 * ((j - nv + 1) % nv);
                    const std::array<double, 3> m = {0.5 * (a[0] + b[0]), 0.5 * (a[1] + b[1]),
                                                     0.5 * (a[2] + b[2])};
                    if (dist(pts + 3 * j, m) < 1e-12) {
                        chordMiddles++;
                        continue;
                    }
                }
                EXPECT_GE(zeros, j < nv ? 2 : 1);
                EXPECT_LT(off, tol);
            }
            for (int k = 0; k < nv; k++) {
                const double* a = pts + 3 * k;
                const double* b = pts + 3 * ((k + 1) % nv);
                const double* m = pts + 3 * (nv + k);
                const std::array<double, 3> bb = {b[0], b[1], b[2]}, mm = {m[0], m[1], m[2]};
                if (dist(a, bb) > 1e-6) {
                    EXPECT_GT(dist(a, mm), 1e-6) << "edge node " << k << " on its first vertex";
                    EXPECT_GT(dist(b, mm), 1e-6) << "edge node " << k << " on its second vertex";
                }
            }
        }
    }
    return chordMiddles;
}

using Bend = std::function<std::array<double, 3>(std::array<double, 3>)>;

const Bend kBends[] = {
    [](std::array<double, 3> p) {
        return std::array<double, 3>{p[0] + 0.08 * p[1] * (1 - p[1]), p[1] + 0.05 * p[2],
                                     p[2] + 0.06 * p[0] * p[0]};
    },
    [](std::array<double, 3> p) {
        return std::array<double, 3>{p[0] + 0.15 * p[1] * p[2], p[1] - 0.12 * p[0],
                                     p[2] + 0.1 * p[1]};
    },
    [](std::array<double, 3> p) {
        return std::array<double, 3>{p[0] - 0.1 * p[1], p[1] + 0.1 * p[0] * p[2],
                                     p[2] - 0.1 * p[1] * p[0]};
    },
};

// Caps of the elements selected for capping, checked on the element;
// returns the number of edge nodes at their chord's middle.
int checkedSection(const testmesh::Builder& straight, const Bend& bend, const double plane[4])
{
    testmesh::Mesh m(testmesh::toP2(straight, bend).build());
    OrvStatus st;
    int n = 0, *lst = nullptr;
    EXPECT_EQ(orv_GetCapEntities(m.get(), plane, 14, &n, &lst, st), 0);
    EXPECT_GT(n, 0);
    HoCaps caps;
    EXPECT_EQ(section(m.get(), plane, std::vector<int>(lst, lst + n), caps), 0);
    free(lst);
    EXPECT_GT(caps.nbrTri + caps.nbrQua, 0);
    return expectOnTheElement(m.get(), plane, caps);
}

// The plane 0.2 x + 0.3 y + z = 0.3 passes through the vertex (0, 1, 0) of
// the tetrahedron: that crossing is an end of the segments of two faces,
// whose nodes must still take their place on the face curves.
TEST(CurvedSection, PlaneThroughAVertexKeepsEdgeNodesOnTheFaces)
{
    const double plane[4] = {0.2, 0.3, 1, 0.3};
    for (size_t b = 0; b < 3; b++) {
        SCOPED_TRACE("bend " + std::to_string(b));
        EXPECT_EQ(checkedSection(testmesh::unitTetrahedron(), kBends[b], plane), 0);
    }
}

// Bent edges and planes in general position on a cube of tetrahedra.
TEST(CurvedSection, NodesLieOnTheCurvedElement)
{
    const double planes[][4] = {{0.3, 1, 0.2, 0.61}, {1, -1, 0.5, 0.1}, {0.2, 0.3, 1, 0.3}};
    for (size_t b = 0; b < 3; b++)
        for (const auto& plane : planes) {
            SCOPED_TRACE("bend " + std::to_string(b) + " plane " + std::to_string(plane[0]) + " " +
                         std::to_string(plane[1]) + " " + std::to_string(plane[2]) + " " +
                         std::to_string(plane[3]));
            checkedSection(testmesh::tetGrid(2), kBends[b], plane);
        }
}

// Area of the corner polygon of a cap (its nodes lie in the plane).
double capArea(const double* p, int nv)
{
    const std::array<double, 3> s = testmesh::areaVector(p, nv);
    return std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
}

// A cube of P2 tetrahedra with straight edges, cut through its layers of
// vertices: the elements selected for capping fill the section once (a
// plane through a face of an element takes that face as a cap, and the
// element on the other side adds nothing).
TEST(CurvedSection, VertexLayersOfACubeAreFilledOnce)
{
    testmesh::Mesh m(testmesh::toP2(testmesh::tetGrid(2)).build());
    const struct {
        double plane[4];
        double area;
    } cases[] = {
        {{1, 0, 0, 0.5}, 1},
        {{0, 1, 0, 0.5}, 1},
        {{0, 0, 1, 0.5}, 1},
        {{1, 0, 0, 1}, 1},
        {{0, 0, -1, -1}, 0},
        {{1, 0, 0, 0}, 0},
        {{1, 1, 0, 1}, std::sqrt(2.0)},
        {{1, 1, 1, 1.5}, 0.75 * std::sqrt(3.0)},
        {{-1, 0, 0, -0.5}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("plane " + std::to_string(c.plane[0]) + " " + std::to_string(c.plane[1]) +
                     " " + std::to_string(c.plane[2]) + " " + std::to_string(c.plane[3]));
        OrvStatus st;
        int n = 0, *lst = nullptr;
        ASSERT_EQ(orv_GetCapEntities(m.get(), c.plane, 14, &n, &lst, st), 0);
        double area = 0;
        if (n > 0) {
            HoCaps caps;
            ASSERT_EQ(section(m.get(), c.plane, std::vector<int>(lst, lst + n), caps), 0);
            for (int i = 1; i <= caps.nbrTri; i++)
                area += capArea(caps.tri + 18 * i, 3);
            for (int i = 1; i <= caps.nbrQua; i++)
                area += capArea(caps.qua + 27 * i, 4);
            EXPECT_EQ(expectOnTheElement(m.get(), c.plane, caps), 0);
        }
        free(lst);
        EXPECT_NEAR(area, c.area, 1e-9);
    }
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
                                  &c.triLnk, &c.nbrQua, &c.qua, &c.quaPar, &c.quaLnk, st),
              2);
    EXPECT_STREQ(st, "NULL (nbrCutEnt)    parameter on input\n");
    EXPECT_EQ(c.nbrTri, 0);
    EXPECT_EQ(c.tri, nullptr);
    HoCaps d;
    testing::internal::CaptureStdout();
    ASSERT_EQ(section(m.get(), plane, {2, 1}, d), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "  .... problem id entity 2 iEnt 0 [0-1] nbrFac 0 \n");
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
    EXPECT_EXIT(orv_CutEdgeByPlane(m.get(), plane, 11, edge, &nbr, pt, &t, st),
                testing::ExitedWithCode(1), "");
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
