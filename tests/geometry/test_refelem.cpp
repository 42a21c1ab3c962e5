// Reference-element nodes, vertex shape functions and the field on caps.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "bezier/bezier.h"
#include "geometry/geometry.h"
#include "testmesh.h"

namespace {

TEST(ReferenceNodes, CountsCoordinatesAndValues)
{
    const struct {
        int typ, deg, nodes, crd;
        std::vector<double> head;
    } cases[] = {
        {4, 2, 6, 3, {1, 0, 0, 0, 1, 0, 0, 0, 1, 0.5, 0.5, 0, 0, 0.5, 0.5, 0.5, 0, 0.5}},
        {6, 2, 9, 2, {0, 0, 1, 0, 1, 1, 0, 1, 0.5, 0, 1, 0.5, 0.5, 1, 0, 0.5, 0.5, 0.5}},
        {10, 0, 1, 3, {1.0 / 3, 1.0 / 3, 1.0 / 3}},
        {6, 0, 1, 2, {0.5, 0.5}},
        {7, 0, 1, 4, {0.25, 0.25, 0.25, 0.25}},
        {9, 1, 6, 4, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 1}},
        {8, 1, 5, 3, {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 1}},
        {7, 10, 286, 4, {1, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("typ " + std::to_string(c.typ) + " deg " + std::to_string(c.deg));
        // 77 is a count no case expects, so the check below shows that GetCrdNodByTyp wrote the
        // number of coordinates per node.
        int nc = 77;
        // The coordinates come back in one heap array, node after node with nc values each, which
        // the caller frees.
        double* crd = GetCrdNodByTyp(c.typ, c.deg, &nc);
        ASSERT_NE(crd, nullptr);
        EXPECT_EQ(nc, c.crd);
        // Only the head is compared, so for kind 7 at degree 10 just the first node, (1, 0, 0, 0),
        // is checked.
        for (size_t i = 0; i < c.head.size(); i++)
            EXPECT_DOUBLE_EQ(crd[i], c.head[i]) << i;
        free(crd);
    }
    // Degree 3 coordinates are the lattice times the double nearest 1/3.
    int nc;
    // Kind 10 at degree 3 is checked against the hexahedron lattice of degree 3: 4 × 4 × 4 = 64
    // nodes of three integer coordinates. EXPECT_EQ demands each coordinate equal, bit for bit,
    // the lattice value times the rounded third.
    double* crd = GetCrdNodByTyp(10, 3, &nc);
    const int* lat = NodeToLattice(OrvShapeHexahedron, 3);
    for (int i = 0; i < 64 * 3; i++)
        EXPECT_EQ(crd[i], lat[i] * 0.3333333333333333);
    free(crd);
}

// Each call ends the process with exit code 1 instead of returning: kind 5, degree 11 (one past
// the degree 10 accepted above), kind 11, and shape functions asked for kind 4. EXPECT_EXIT runs
// each in a child process, so the test goes on.
TEST(ReferenceNodes, FatalCases)
{
    int nc;
    EXPECT_EXIT(GetCrdNodByTyp(5, 1, &nc), testing::ExitedWithCode(1), "");
    EXPECT_EXIT(GetCrdNodByTyp(4, 11, &nc), testing::ExitedWithCode(1), "");
    EXPECT_EXIT(GetCrdNodByTyp(11, 1, &nc), testing::ExitedWithCode(1), "");
    const double p[4] = {0.2, 0.2, 0.2, 0.4};
    EXPECT_EXIT(GetBasisFunctionsFromCrdNod(4, p, &nc), testing::ExitedWithCode(1), "");
}

// Vertex shape functions at a point, with n set to their number. For kind 6 at (0.25, 0.5):
// (1−u)(1−v) = 0.375, u(1−v) = 0.125, uv = 0.125, (1−u)v = 0.375. Kind 9 multiplies its first
// three coordinates by 1 − 0.25 and then by 0.25. Kind 7 gives back its four coordinates.
TEST(BasisFunctions, ValuesAtKnownPoints)
{
    const struct {
        int typ;
        std::vector<double> at, phi;
    } cases[] = {
        {6, {0.25, 0.5}, {0.375, 0.125, 0.125, 0.375}},
        {8, {0, 0, 1}, {0, 0, 0, 0, 1}},
        {8, {0.5, 0.5, 0}, {0.25, 0.25, 0.25, 0.25, 0}},
        {8, {0.25, 0.25, 0.5}, {0.125, 0.125, 0.125, 0.125, 0.5}},
        {7, {0.1, 0.2, 0.3, 0.4}, {0.1, 0.2, 0.3, 0.4}},
        {9, {0.2, 0.3, 0.5, 0.25}, {0.15, 0.225, 0.375, 0.05, 0.075, 0.125}},
        {10, {0.5, 0.25, 1}, {0, 0, 0, 0, 0.375, 0.375, 0.125, 0.125}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typ);
        int n = 0;
        double* phi = GetBasisFunctionsFromCrdNod(c.typ, c.at.data(), &n);
        ASSERT_EQ(n, (int)c.phi.size());
        for (int i = 0; i < n; i++)
            EXPECT_NEAR(phi[i], c.phi[i], 1e-15) << i;
        free(phi);
    }
}

// Owns the two arrays the evaluation returns; free does nothing on nullptr, so arrays left unset
// are harmless.
struct CapValues {
    double *tri = nullptr, *qua = nullptr;
    ~CapValues() { free(tri), free(qua); }
};

// A single tetrahedron cut by x = 0.3, with its cap parent coordinates.
struct OneTetCap {
    testmesh::Mesh m;
    // Parent coordinates, four per cap node. Entries 0 to 11 are an unused slot 0, and entries 12
    // to 23 are the three corners of the x = 0.3 cap: (0.7, 0.3, 0, 0) is (0.3, 0, 0), (0, 0.3,
    // 0.7, 0) is (0.3, 0.7, 0) and (0, 0.3, 0, 0.7) is (0.3, 0, 0.7).
    double par[24];
    // Links are indexed from 1 like the caps; link 1 names element kind 7, element 1.
    CapLink lnk[2];
    OneTetCap()
        : m(build())
        , lnk{{0, 0, 0}, {7, 1, 1}}
    {
        const double p[12] = {0.7, 0.3, 0, 0, 0, 0.3, 0.7, 0, 0, 0.3, 0, 0.7};
        for (int i = 0; i < 12; i++) {
            par[i] = 0;
            par[12 + i] = p[i];
        }
    }
    static OrvObject* build() { return testmesh::unitTetrahedron().build(); }
};

TEST(CapSolution, VertexFieldIsInterpolatedLinearly)
{
    OneTetCap t;
    // v[0] pads the vertex numbering, which starts at 1.
    const double v[5] = {0, 1, 2, 3, 5}; // vertex values
    OrvStatus st;
    CapValues r;
    // The sixth argument is the display degree. At 1 each triangle cap gets three values, cap i at
    // r.tri[3i] to r.tri[3i+2]. At 2 it gets six, at r.tri[6i] to r.tri[6i+5], as the next test
    // reads them.
    ASSERT_EQ(orv_EvaluateCappingSolution(t.m.get(), 1, 1, v, 0, 1, 1, t.par, t.lnk, &r.tri, 0,
                                          nullptr, nullptr, &r.qua, st),
              0);
    // Corner j: sum of the parent weights times the vertex values.
    EXPECT_NEAR(r.tri[3], 0.7 * 1 + 0.3 * 2, 1e-6);
    EXPECT_NEAR(r.tri[4], 0.3 * 2 + 0.7 * 3, 1e-6);
    EXPECT_NEAR(r.tri[5], 0.3 * 2 + 0.7 * 5, 1e-6);
    // An array holding only slot 0 is returned even when there is no quadrilateral cap.
    ASSERT_NE(r.qua, nullptr); // no quadrilateral cap: slot 0 only
}

TEST(CapSolution, ElementFieldsOfDegreeZeroOneAndTwo)
{
    OneTetCap t;
    OrvStatus st;
    {
        // Degree 0: slot 0 pads and element 1 holds 4.5, which all six display nodes take.
        const double v[2] = {0, 4.5}; // one value per element
        CapValues r;
        ASSERT_EQ(orv_EvaluateCappingSolution(t.m.get(), 0, 1, v, 0, 2, 1, t.par, t.lnk, &r.tri, 0,
                                              nullptr, nullptr, &r.qua, st),
                  0);
        for (int j = 0; j < 6; j++)
            EXPECT_EQ(r.tri[6 + j], 4.5);
    }
    {
        // Degree 1: nodal values are the vertex values; display degree 2 puts
        // the edge nodes at the middles of the cap's sides.
        const double v[8] = {0, 0, 0, 0, 1, 2, 3, 5};
        // Four values per element; element 1 sits at v[4] to v[7] and holds the vertex values of
        // the previous test.
        CapValues r;
        ASSERT_EQ(orv_EvaluateCappingSolution(t.m.get(), 0, 4, v, 1, 2, 1, t.par, t.lnk, &r.tri, 0,
                                              nullptr, nullptr, &r.qua, st),
                  0);
        // The corners as traced in the previous test. A linear field's side middles are the means,
        // e.g. (1.3 + 2.7) / 2 = 2.0.
        const double c[3] = {1.3, 2.7, 4.1};
        const double want[6] = {
            c[0], c[1], c[2], (c[0] + c[1]) / 2, (c[1] + c[2]) / 2, (c[2] + c[0]) / 2};
        for (int j = 0; j < 6; j++)
            EXPECT_NEAR(r.tri[6 + j], want[j], 1e-6) << j;
    }
    {
        // Degree 2: the field x^2 + y z at the P2 nodes is reproduced exactly.
        const int* lat = NodeToLattice(OrvShapeTetrahedron, 2);
        std::vector<double> v(20);
        auto f = [](double x, double y, double z) { return x * x + y * z; };
        for (int k = 0; k < 10; k++) {
            const double x = lat[4 * k + 1] / 2.0, y = lat[4 * k + 2] / 2.0,
                         z = lat[4 * k + 3] / 2.0;
            v[10 + k] = f(x, y, z);
        }
        CapValues r;
        ASSERT_EQ(orv_EvaluateCappingSolution(t.m.get(), 0, 10, v.data(), 2, 2, 1, t.par, t.lnk,
                                              &r.tri, 0, nullptr, nullptr, &r.qua, st),
                  0);
        // Cap node order: the three corners, then the middles of sides 0–1, 1–2 and 2–0. For (0.3,
        // 0.35, 0.35), f = 0.09 + 0.1225 = 0.2125.
        const double pts[6][3] = {{0.3, 0, 0},    {0.3, 0.7, 0},     {0.3, 0, 0.7},
                                  {0.3, 0.35, 0}, {0.3, 0.35, 0.35}, {0.3, 0, 0.35}};
        for (int j = 0; j < 6; j++)
            EXPECT_NEAR(r.tri[6 + j], f(pts[j][0], pts[j][1], pts[j][2]), 1e-6) << j;
    }
}

// Quadrilateral caps of a hexahedron carrying a trilinear field: the caps of
// x + y = 0.9 evaluate the field where each cap node is.
TEST(CapSolution, HexahedronCapsAndHighDegreePrismWarning)
{
    testmesh::Mesh m(testmesh::hexGrid(1).build());
    const double plane[4] = {1, 1, 0, 0.9};
    const int lst[1] = {1};
    OrvStatus st;
    int nt, nq;
    double *tri, *tp, *qua, *qp;
    CapLink *tl, *ql;
    ASSERT_EQ(orv_capping(m.get(), plane, 10, 1, lst, &nt, &tri, &tp, &tl, &nq, &qua, &qp, &ql, st),
              0);
    // The xyz term lies outside linear fields but inside trilinear ones.
    auto f = [](const double* x) {
        return 1 + 2 * x[0] + 3 * x[1] + 4 * x[2] + x[0] * x[1] * x[2];
    };
    std::vector<double> v(9, 0);
    // Vertex values are indexed from 1, with v[0] as pad, and read three coordinates per vertex
    // from verCrd.
    for (int k = 1; k <= 8; k++)
        v[k] = f(m.get()->verCrd + 3 * k);
    CapValues r;
    ASSERT_EQ(orv_EvaluateCappingSolution(m.get(), 1, 1, v.data(), 0, 1, nt, tp, tl, &r.tri, nq, qp,
                                          ql, &r.qua, st),
              0);
    // Cap i's corner j sits at node 3i + j of tri, three coordinates per node; quadrilaterals use
    // four nodes per cap.
    for (int i = 1; i <= nt; i++)
        for (int j = 0; j < 3; j++)
            EXPECT_NEAR(r.tri[3 * i + j], f(tri + 3 * (3 * i + j)), 1e-5);
    for (int i = 1; i <= nq; i++)
        for (int j = 0; j < 4; j++)
            EXPECT_NEAR(r.qua[4 * i + j], f(qua + 3 * (4 * i + j)), 1e-5);
    // The caller frees all six arrays that orv_capping returned.
    free(tri), free(tp), free(qua), free(qp), free(tl), free(ql);

    // A prism with a degree-4 field: a warning, then values all the same.
    testmesh::Mesh pm(testmesh::prismGrid(1).build());
    const int npe = orv_NodesPerElement(OrvShapePrism, 4);
    // Slot 0 plus elements 1 and 2, all 2.5, so any interpolation must give 2.5.
    std::vector<double> pv((size_t)3 * npe, 2.5);
    double par[12] = {1, 0, 0, 0, 0.5, 0.5, 0, 0.5, 0, 0.5, 0.5, 0.5};
    CapLink pl[3] = {{0, 0, 0}, {9, 1, 1}, {9, 2, 1}};
    std::vector<double> parent(36, 0);
    for (int i = 0; i < 12; i++)
        parent[12 + i] = parent[24 + i] = par[i];
    CapValues pr;
    testing::internal::CaptureStdout();
    ASSERT_EQ(orv_EvaluateCappingSolution(pm.get(), 0, npe, pv.data(), 4, 1, 2, parent.data(), pl,
                                          &pr.tri, 0, nullptr, nullptr, &pr.qua, st),
              0);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string warning = "warning: conversion LagrangeToBezier not done for PrismP4";
    const size_t at = out.find(warning);
    EXPECT_NE(at, std::string::npos);
    // Two caps are evaluated, yet the warning must appear only once.
    EXPECT_EQ(out.find(warning, at + 1), std::string::npos) << "warned once per call";
    // Display degree 1: caps 1 and 2 fill pr.tri[3] to pr.tri[8].
    for (int j = 0; j < 6; j++)
        EXPECT_NEAR(pr.tri[3 + j], 2.5, 1e-6);
}

TEST(CapSolution, ArgumentsAndFatalKinds)
{
    OneTetCap t;
    const double v[5] = {0, 1, 2, 3, 4};
    OrvStatus st;
    CapValues r;
    // A null record returns 2 and leaves r.tri null; display degree 11 also returns 2; a link of
    // kind 14 ends the process with code 1.
    EXPECT_EQ(orv_EvaluateCappingSolution(nullptr, 1, 1, v, 0, 1, 1, t.par, t.lnk, &r.tri, 0,
                                          nullptr, nullptr, &r.qua, st),
              2);
    EXPECT_EQ(r.tri, nullptr);
    EXPECT_EQ(orv_EvaluateCappingSolution(t.m.get(), 0, 1, v, 0, 11, 1, t.par, t.lnk, &r.tri, 0,
                                          nullptr, nullptr, &r.qua, st),
              2);
    CapLink bad[2] = {{0, 0, 0}, {14, 1, 0}};
    EXPECT_EXIT(orv_EvaluateCappingSolution(t.m.get(), 1, 1, v, 0, 1, 1, t.par, bad, &r.tri, 0,
                                            nullptr, nullptr, &r.qua, st),
                testing::ExitedWithCode(1), "");
}

} // namespace
