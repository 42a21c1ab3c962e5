// orv_LagrangeToBezier: round trips for every shape and degree, the in-place
// conversion of several elements sharing nodes, warnings, errors and bad
// arguments.
#include "bezier/bezier.h"
#include "test_kernels_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using namespace testsupport;
using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStdout;

// Nodes 0..n-1 as one element.
std::vector<int> identityElement(int n)
{
    std::vector<int> e(n);
    for (int i = 0; i < n; ++i)
        e[i] = i;
    return e;
}

bool hasKernel(int shape, int d)
{
    switch (shape) {
    case OrvShapeTetrahedron:
        return d <= 6;
    case OrvShapePyramid:
    case OrvShapePrism:
        return d <= 3;
    case OrvShapeHexahedron:
        return d <= 3 || d == 6;
    default:
        return true;
    }
}

// Convert one element, then evaluate its Bernstein form at every node: the
// nodal values come back within 2^-23 x (largest row sum of K) x max|f|.
TEST(LagrangeToBezier, RoundTripForEveryShapeAndDegree)
{
    for (int shape = 0; shape < ORV_SHAPE_COUNT; ++shape)
        for (int d = 2; d <= 10; ++d) {
            if (!hasKernel(shape, d))
                continue;
            SCOPED_TRACE(std::string(shapeName(shape)) + " degree " + std::to_string(d));
            const int n = orv_NodesPerElement(shape, d);
            const int nc = orv_LatticeCoefficients(shape);
            const int* lattice = NodeToLattice(shape, d);
            const Matrix M = collocation(shape, d, lattice);
            Real maxSum = 0;
            for (Real s : rowSums(inverse(M)))
                maxSum = std::max(maxSum, s);
            const int nbrComp = n <= 121 ? 3 : 1;
            const std::vector<float> f = uniformValues((size_t)n * nbrComp, 17 * d + shape);
            std::vector<float> values = f;
            const std::vector<int> elem = identityElement(n);
            orv_LagrangeToBezier(n, d, values.data(), nbrComp, 1, elem.data(), n);
            for (int c = 0; c < nbrComp; ++c) {
                Real fmax = 0;
                for (int i = 0; i < n; ++i)
                    fmax = std::max(fmax, (Real)std::fabs(f[i * nbrComp + c]));
                const Real bound = std::ldexp((Real)1, -23) * maxSum * fmax + 1e-12;
                for (int i = 0; i < n; ++i) {
                    const std::vector<Real> x = position(shape, d, lattice + i * nc);
                    double v = 0;
                    for (int j = 0; j < n; ++j)
                        v += (double)values[j * nbrComp + c] *
                             (double)bernstein(shape, d, lattice + j * nc, x.data());
                    ASSERT_LE(std::fabs(v - f[i * nbrComp + c]), bound)
                        << "node " << i << " component " << c;
                }
            }
        }
}

TEST(LagrangeToBezier, SmallElementsConvertToTheStatedValues)
{
    struct Case {
        int degree;
        int n;
        std::vector<float> in;
        std::vector<float> out;
    };
    const Case cases[] = {
        {2, 3, {0, 0, 1}, {0, 0, 2}},
        {2, 9, {0, 0, 0, 0, 1, 0, 0, 0, 0}, {0, 0, 0, 0, 2, 0, 0, 0, -1}},
        {2, 9, {0, 0, 0, 0, 0, 0, 0, 0, 1}, {0, 0, 0, 0, 0, 0, 0, 0, 4}},
        {3, 10, {0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 4.5f}},
        {3,
         10,
         {1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         {1, 0, 0, -5.f / 6, 1.f / 3, 0, 0, 1.f / 3, -5.f / 6, 1.f / 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("degree " + std::to_string(c.degree) + " nodes " + std::to_string(c.n));
        std::vector<float> v = c.in;
        const std::vector<int> elem = identityElement(c.n);
        CaptureStdout();
        orv_LagrangeToBezier(c.n, c.degree, v.data(), 1, 1, elem.data(), c.n);
        EXPECT_EQ(GetCapturedStdout(), "");
        for (int i = 0; i < c.n; ++i)
            EXPECT_NEAR(v[i], c.out[i], 1e-6) << "node " << i;
    }
}

// Two quadrilaterals of degree 2 sharing the edge 1-2 (node 5), and two
// nodes that no element holds: the result equals converting each element
// alone, vertices and free nodes keep their values.
TEST(LagrangeToBezier, SharedEdgesEqualSeparateConversions)
{
    //   3---6---2---10--9
    //   |       |       |
    //   7   8   5   12  11     plus free nodes 13 and 14
    //   |       |       |
    //   0---4---1---15--16  (node 15, 16 belong to the second element)
    const std::vector<int> elems = {0, 1, 2, 3, 4, 5, 6, 7, 8, 1, 16, 9, 2, 15, 11, 10, 5, 12};
    const int nbrNodes = 17, nbrComp = 3;
    const std::vector<float> f = uniformValues((size_t)nbrNodes * nbrComp, 99);
    std::vector<float> values = f;
    orv_LagrangeToBezier(nbrNodes, 2, values.data(), nbrComp, 2, elems.data(), 9);
    for (int e = 0; e < 2; ++e) {
        std::vector<float> alone((size_t)nbrNodes * nbrComp);
        alone = f;
        orv_LagrangeToBezier(nbrNodes, 2, alone.data(), nbrComp, 1, elems.data() + 9 * e, 9);
        for (int k = 0; k < 9; ++k)
            for (int c = 0; c < nbrComp; ++c) {
                const int g = elems[9 * e + k];
                EXPECT_EQ(values[g * nbrComp + c], alone[g * nbrComp + c])
                    << "element " << e << " node " << g;
            }
    }
    for (int g : {0, 1, 2, 3, 9, 16, 13, 14})
        for (int c = 0; c < nbrComp; ++c)
            EXPECT_EQ(values[g * nbrComp + c], f[g * nbrComp + c]) << "node " << g;
    // Three components give what three one-component conversions give.
    for (int c = 0; c < nbrComp; ++c) {
        std::vector<float> one(nbrNodes);
        for (int g = 0; g < nbrNodes; ++g)
            one[g] = f[g * nbrComp + c];
        orv_LagrangeToBezier(nbrNodes, 2, one.data(), 1, 2, elems.data(), 9);
        for (int g = 0; g < nbrNodes; ++g)
            EXPECT_EQ(one[g], values[g * nbrComp + c]) << "component " << c << " node " << g;
    }
}

// The vertices at the ends of each edge of a shape at degree d, in the
// order of the edges' inner nodes (which follow the vertices, d - 1 per
// edge, from the first end): found from the node-to-lattice table. Empty
// when an edge's first inner node is not on exactly one vertex pair.
std::vector<std::pair<int, int>> edgeEnds(int shape, int d)
{
    static const int kEdges[ORV_SHAPE_COUNT] = {1, 3, 4, 6, 8, 9, 12};
    const int nv = orv_VerticesPerElement(shape), nc = orv_LatticeCoefficients(shape);
    const int* lat = NodeToLattice(shape, d);
    std::vector<std::pair<int, int>> out;
    for (int e = 0; e < kEdges[shape]; ++e) {
        // The first inner node of an edge from a to b lies at a + (b - a) / d
        // (the middle at degree 2, which tells no direction: a < b then).
        const int first = nv + e * (d - 1);
        const size_t before = out.size();
        for (int a = 0; a < nv; ++a)
            for (int b = 0; b < nv; ++b) {
                bool on = d == 2 ? a < b : a != b;
                for (int c = 0; on && c < nc; ++c)
                    on = d * lat[first * nc + c] == (d - 1) * lat[a * nc + c] + lat[b * nc + c];
                if (on)
                    out.push_back({a, b});
            }
        if (out.size() != before + 1)
            return {};
    }
    return out;
}

// An edge shared by elements of any shape, each holding it in either
// direction and converted apart, gets the same control values to the bit:
// those of the edge converted alone. Curved sides of neighbours of other
// kinds (a triangle and a quadrilateral, a boundary face and a cut) then
// meet without a gap.
TEST(LagrangeToBezier, SharedEdgesConvertAlikeInEveryShapeAndDirection)
{
    std::mt19937 random(5);
    for (int d = 2; d <= 10; ++d) {
        const int edgeNodes = d + 1;
        for (int shape = 0; shape < ORV_SHAPE_COUNT; ++shape) {
            if (!hasKernel(shape, d))
                continue;
            SCOPED_TRACE(std::string(shapeName(shape)) + " degree " + std::to_string(d));
            const int n = orv_NodesPerElement(shape, d);
            const int nv = orv_VerticesPerElement(shape);
            const std::vector<std::pair<int, int>> ends = edgeEnds(shape, d);
            const int edges = static_cast<int>(ends.size());
            ASSERT_GT(edges, 0);
            const std::vector<int> elem = identityElement(n);
            int differ = 0;
            for (int trial = 0; trial < 1500; ++trial) {
                // The edge's nodal values from its first end, in the edge
                // element's order (ends, then inner nodes), 2 components.
                const int comp = 2;
                const float scale = std::ldexp(1.0f, trial % 9 - 4);
                std::vector<float> edge = uniformValues((size_t)edgeNodes * comp, 1000 + trial);
                for (float& v : edge)
                    v *= scale;
                std::vector<float> alone = edge;
                const std::vector<int> line = identityElement(edgeNodes);
                orv_LagrangeToBezier(edgeNodes, d, alone.data(), comp, 1, line.data(), edgeNodes);
                // The same edge as edge k of an element, in either direction.
                const int k = static_cast<int>(random() % edges);
                const bool reversed = random() % 2 != 0;
                std::vector<float> v = uniformValues((size_t)n * comp, 7 * trial + d);
                auto place = [&](int t) { // element node of the edge's point t (0..d)
                    const int s = reversed ? d - t : t;
                    return s == 0 ? ends[k].first : s == d ? ends[k].second : nv + k * (d - 1) + s - 1;
                };
                auto edgeNode = [&](int t) { return t == 0 ? 0 : t == d ? 1 : t + 1; };
                for (int t = 0; t <= d; ++t)
                    for (int c = 0; c < comp; ++c)
                        v[place(t) * comp + c] = edge[edgeNode(t) * comp + c];
                orv_LagrangeToBezier(n, d, v.data(), comp, 1, elem.data(), n);
                for (int t = 1; t < d; ++t)
                    for (int c = 0; c < comp; ++c)
                        differ += bitsOf(v[place(t) * comp + c]) !=
                                  bitsOf(alone[edgeNode(t) * comp + c]);
            }
            EXPECT_EQ(differ, 0);
        }
    }
}

// A node shared by elements that disagree on it takes the value of the
// first element, computed from the nodal values as they were on entry.
TEST(LagrangeToBezier, FirstElementHoldingANodeDecidesIt)
{
    // Edges of degree 2: (0, 1, mid 2) and (3, 4, mid 2) and (2, 3, mid 5),
    // the last one using node 2 as a vertex.
    const std::vector<int> elems = {0, 1, 2, 3, 4, 2, 2, 3, 5};
    std::vector<float> v = {1, 3, 10, 5, 7, 20};
    orv_LagrangeToBezier(6, 2, v.data(), 1, 3, elems.data(), 3);
    EXPECT_EQ(v[2], 2 * 10 - 0.5f * (1 + 3));  // first element wins
    EXPECT_EQ(v[5], 2 * 20 - 0.5f * (10 + 5)); // vertex 2 read as it was
    EXPECT_EQ(v[0], 1);
    EXPECT_EQ(v[3], 5);
}

TEST(LagrangeToBezier, HexahedronOfDegreeSixWithThreeComponents)
{
    // 343 nodes x 3 components goes beyond 1024 floats: the buffers follow.
    const int n = 343, nbrComp = 3;
    const std::vector<float> f = uniformValues((size_t)n * nbrComp, 3);
    std::vector<float> all = f;
    const std::vector<int> elem = identityElement(n);
    orv_LagrangeToBezier(n, 6, all.data(), nbrComp, 1, elem.data(), n);
    for (int c = 0; c < nbrComp; ++c) {
        std::vector<float> one(n);
        for (int i = 0; i < n; ++i)
            one[i] = f[i * nbrComp + c];
        orv_LagrangeToBezier(n, 6, one.data(), 1, 1, elem.data(), n);
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(one[i], all[i * nbrComp + c]) << "component " << c << " node " << i;
        for (int v = 0; v < 8; ++v)
            EXPECT_EQ(all[v * nbrComp + c], f[v * nbrComp + c]);
    }
}

TEST(LagrangeToBezier, ArgumentsThatConvertNothing)
{
    const std::vector<int> elem = identityElement(6);
    const std::vector<float> f = {1, 2, 3, 4, 5, 6};
    struct Case {
        const char* what;
        int nbrNodes, degree, nbrComp, nbrElements;
        bool message;
    };
    const Case cases[] = {
        {"degree 1", 6, 1, 1, 1, false},
        {"no element", 6, 2, 1, 0, false},
        {"negative element count", 6, 2, 1, -4, false},
        {"zero components", 6, 2, 0, 1, false},
        {"negative components", 6, 2, -2, 1, false},
        {"node outside the array", 5, 2, 1, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<float> v = f;
        CaptureStdout();
        orv_LagrangeToBezier(c.nbrNodes, c.degree, v.data(), c.nbrComp, c.nbrElements, elem.data(),
                             6);
        const std::string out = GetCapturedStdout();
        EXPECT_EQ(v, f);
        if (c.message) {
            EXPECT_NE(out.find(" error : "), std::string::npos) << out;
            EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
        } else {
            EXPECT_EQ(out, "");
        }
    }
    // A negative node number is outside too.
    const std::vector<int> bad = {0, 1, -1, 3, 4, 5};
    std::vector<float> v = f;
    CaptureStdout();
    orv_LagrangeToBezier(6, 2, v.data(), 1, 1, bad.data(), 6);
    EXPECT_NE(GetCapturedStdout().find("-1"), std::string::npos);
    EXPECT_EQ(v, f);
}

// Volume elements without a conversion warn once and leave the values as
// they were; pyramids and prisms of degree 4 to 10 do the same.
TEST(LagrangeToBezier, VolumesWithoutConversionWarn)
{
    struct Case {
        int shape;
        int degree;
        const char* name;
    };
    std::vector<Case> cases = {{OrvShapeHexahedron, 4, "HexaQ4"},
                               {OrvShapeHexahedron, 5, "HexaQ5"}};
    for (int d = 7; d <= 10; ++d) {
        cases.push_back({OrvShapeTetrahedron, d, nullptr});
        cases.push_back({OrvShapeHexahedron, d, nullptr});
    }
    for (int d = 4; d <= 10; ++d) {
        cases.push_back({OrvShapePyramid, d, nullptr});
        cases.push_back({OrvShapePrism, d, nullptr});
    }
    const char* words[] = {"", "", "", "TetraP", "PyramidP", "PrismP", "HexaQ"};
    for (const Case& c : cases) {
        const std::string name = c.name ? c.name : words[c.shape] + std::to_string(c.degree);
        SCOPED_TRACE(name);
        const int n = orv_NodesPerElement(c.shape, c.degree);
        const std::vector<float> f = uniformValues(n, 4);
        std::vector<float> v = f;
        const std::vector<int> elem = identityElement(n);
        CaptureStdout();
        orv_LagrangeToBezier(n, c.degree, v.data(), 1, 1, elem.data(), n);
        EXPECT_EQ(GetCapturedStdout(), "warning: conversion LagrangeToBezier not done for " + name +
                                           ", solution capping possibly not accurate \n");
        EXPECT_EQ(v, f);
    }
}

// The messages of the fatal cases, read from a child process's stdout.
TEST(LagrangeToBezierDeathTest, FatalMessagesOnStandardOutput)
{
    std::vector<float> v(30, 1.0f);
    const std::vector<int> elem = identityElement(30);
    auto run = [&](int degree, int n) {
        fflush(stdout);
        // Route stdout into stderr inside the child so the matcher sees it.
        dup2(2, 1);
        orv_LagrangeToBezier(30, degree, v.data(), 1, 1, elem.data(), n);
    };
    EXPECT_EXIT(run(4, 7), ::testing::ExitedWithCode(1),
                "^ error : no element of degree 4 with 7 vertices \n$");
    EXPECT_EXIT(run(10, 12), ::testing::ExitedWithCode(1),
                "^ error : no element of degree 10 with 12 vertices \n$");
    EXPECT_EXIT(run(0, 3), ::testing::ExitedWithCode(1), "degree 0 ");
    EXPECT_EXIT(run(11, 3), ::testing::ExitedWithCode(1), "degree 11 ");
    EXPECT_EXIT(run(-2, 3), ::testing::ExitedWithCode(1), "degree -2 ");
}

} // namespace
