// Node orderings: the worked examples of the ordering rule, node counts,
// permutation and inverse properties, and the position routines.
#include "bezier/bezier.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// A lattice point as its coefficient list; a std::vector so that EXPECT_EQ can compare points and
// std::set can order them lexicographically.
typedef std::vector<int> Pt;

// Lattice coefficients of node `node` of a shape and degree.
Pt nodeAt(int shape, int d, int node)
{
    // The table is node-major with nc coefficients per node, so node k owns entries k*nc to
    // (k+1)*nc-1; for a triangle (nc = 3), node 2 is entries 6 to 8. Nothing checks that node is
    // below orv_NodesPerElement.
    const int nc = orv_LatticeCoefficients(shape);
    const int* t = NodeToLattice(shape, d);
    return Pt(t + node * nc, t + (node + 1) * nc);
}

// Nodes first..first+expected.size()-1 must carry the expected coefficients.
void expectNodes(int shape, int d, int first, const std::vector<Pt>& expected)
{
    // Expected entry i is compared with node first+i, and the trace puts the absolute node number
    // into any failure.
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("node " + std::to_string(first + i));
        EXPECT_EQ(nodeAt(shape, d, first + (int)i), expected[i]);
    }
}

// Midpoints of the listed vertex pairs at degree 2.
std::vector<Pt> midpoints(int shape, const std::vector<std::pair<int, int>>& edges)
{
    std::vector<Pt> out;
    for (const auto& e : edges) {
        // The points come from the degree 2 table, where vertex coefficients are 0 or 2, so the
        // halved sum below is an exact integer: triangle vertices (2,0,0) and (0,2,0) give
        // (1,1,0). At another degree the integer division could truncate.
        Pt a = nodeAt(shape, 2, e.first), b = nodeAt(shape, 2, e.second);
        for (size_t c = 0; c < a.size(); ++c)
            a[c] = (a[c] + b[c]) / 2;
        out.push_back(a);
    }
    return out;
}

// Column 0 is the degree; columns 1 to 7 follow the shape numbering edge, tri, quad, tet, pyr,
// pri, hex. At degree 2 that is 3, 6, 9, 10, 14 (1+4+9 for the pyramid's layers), 18 (6 triangle
// points x 3 heights) and 27.
TEST(Ordering, NodeCountsPerShapeAndDegree)
{
    // Rows of the node-count table: degree 1, 2, 5, 10.
    const int table[4][8] = {
        {1, 2, 3, 4, 4, 5, 6, 8},
        {2, 3, 6, 9, 10, 14, 18, 27},
        {5, 6, 21, 36, 56, 91, 126, 216},
        {10, 11, 66, 121, 286, 506, 726, 1331},
    };
    for (const auto& row : table)
        for (int shape = 0; shape < ORV_SHAPE_COUNT; ++shape) {
            SCOPED_TRACE("shape " + std::to_string(shape) + " degree " + std::to_string(row[0]));
            EXPECT_EQ(orv_NodesPerElement(shape, row[0]), row[shape + 1]);
        }
    // An unknown shape or a negative degree yields a count of 0 rather than stopping the process.
    EXPECT_EQ(orv_NodesPerElement(ORV_SHAPE_COUNT, 2), 0);
    EXPECT_EQ(orv_NodesPerElement(OrvShapeTriangle, -1), 0);
}

// Degrees 0 and 11 sit just outside the supported range; both directions of the table return null
// there, and so do shapes -1 and ORV_SHAPE_COUNT.
TEST(Ordering, TablesExistOnlyForDegreesOneToTen)
{
    for (int shape = 0; shape < ORV_SHAPE_COUNT; ++shape) {
        EXPECT_EQ(NodeToLattice(shape, 0), nullptr);
        EXPECT_EQ(NodeToLattice(shape, 11), nullptr);
        EXPECT_EQ(LatticeToNode(shape, 0), nullptr);
        EXPECT_EQ(LatticeToNode(shape, 11), nullptr);
        EXPECT_NE(NodeToLattice(shape, 1), nullptr);
        EXPECT_NE(LatticeToNode(shape, 10), nullptr);
    }
    EXPECT_EQ(NodeToLattice(-1, 2), nullptr);
    EXPECT_EQ(NodeToLattice(ORV_SHAPE_COUNT, 2), nullptr);
}

// Every table holds each lattice point of its shape and degree exactly once,
// and the inverse table gives every node back.
TEST(Ordering, EveryTableIsAPermutationWithItsInverse)
{
    for (int shape = 0; shape < ORV_SHAPE_COUNT; ++shape)
        for (int d = 1; d <= 10; ++d) {
            SCOPED_TRACE("shape " + std::to_string(shape) + " degree " + std::to_string(d));
            const int n = orv_NodesPerElement(shape, d);
            const int nc = orv_LatticeCoefficients(shape);
            const int* n2l = NodeToLattice(shape, d);
            const int* l2n = LatticeToNode(shape, d);
            std::set<Pt> seen;
            for (int node = 0; node < n; ++node) {
                const Pt p(n2l + node * nc, n2l + (node + 1) * nc);
                // The point lies on the shape's lattice of degree d.
                switch (shape) {
                case OrvShapeTriangle:
                case OrvShapeTetrahedron: {
                    int sum = 0;
                    for (int c : p)
                        sum += c;
                    EXPECT_EQ(sum, d);
                    break;
                }
                case OrvShapePrism:
                    EXPECT_EQ(p[0] + p[1] + p[2], d);
                    EXPECT_LE(p[3], d);
                    break;
                case OrvShapePyramid:
                    EXPECT_LE(p[0], d - p[2]);
                    EXPECT_LE(p[1], d - p[2]);
                    break;
                default:
                    for (int c : p)
                        EXPECT_LE(c, d);
                }
                for (int c : p)
                    EXPECT_GE(c, 0);
                // insert reports false when the point is already present, which flags two nodes
                // sharing a lattice point.
                EXPECT_TRUE(seen.insert(p).second) << "duplicate point at node " << node;
                // orv_LatticePosition gives the index of a point in the lattice numbering;
                // LatticeToNode at that index must name this node again, so the two tables invert
                // each other.
                const int pos = orv_LatticePosition(shape, p.data(), d);
                ASSERT_GE(pos, 0);
                ASSERT_LT(pos, n);
                EXPECT_EQ(l2n[pos], node);
            }
            EXPECT_EQ((int)seen.size(), n);
        }
}

// Degree 1 lists the vertices only, in the vertex numbering of each shape.
TEST(Ordering, DegreeOneIsTheVertices)
{
    struct Case {
        int shape;
        std::vector<Pt> nodes;
    };
    const Case cases[] = {
        {OrvShapeEdge, {{0}, {1}}},
        {OrvShapeTriangle, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
        {OrvShapeQuadrilateral, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
        {OrvShapeTetrahedron, {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}},
        {OrvShapePyramid, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}}},
        {OrvShapePrism,
         {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}}},
        {OrvShapeHexahedron,
         {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("shape " + std::to_string(c.shape));
        // Asserting the count first keeps expectNodes from reading past the end of the table.
        ASSERT_EQ(orv_NodesPerElement(c.shape, 1), (int)c.nodes.size());
        expectNodes(c.shape, 1, 0, c.nodes);
    }
}

TEST(Ordering, EdgesTrianglesAndQuadrilaterals)
{
    // An edge lists both ends first, then its inner nodes from the first end: at degree 7 that is
    // 0, 7, then 1 to 6.
    expectNodes(OrvShapeEdge, 2, 0, {{0}, {2}, {1}});
    expectNodes(OrvShapeEdge, 7, 0, {{0}, {7}, {1}, {2}, {3}, {4}, {5}, {6}});
    // Vertices, then the edges 0-1, 1-2 and 2-0, each walked from its first end, then the single
    // interior point.
    expectNodes(OrvShapeTriangle, 3, 0,
                {{3, 0, 0},
                 {0, 3, 0},
                 {0, 0, 3},
                 {2, 1, 0},
                 {1, 2, 0},
                 {0, 2, 1},
                 {0, 1, 2},
                 {1, 0, 2},
                 {2, 0, 1},
                 {1, 1, 1}});
    // Corners, then the edges around the square 0-1, 1-2, 2-3, 3-0; the 2x2 interior follows in
    // the same corner order.
    expectNodes(OrvShapeQuadrilateral, 3, 0,
                {{0, 0},
                 {3, 0},
                 {3, 3},
                 {0, 3},
                 {1, 0},
                 {2, 0},
                 {3, 1},
                 {3, 2},
                 {2, 3},
                 {1, 3},
                 {0, 2},
                 {0, 1},
                 {1, 1},
                 {2, 1},
                 {2, 2},
                 {1, 2}});
    // Triangle of degree 7: the whole interior, nodes 21 to 35.
    expectNodes(OrvShapeTriangle, 7, 21,
                {{5, 1, 1},
                 {1, 5, 1},
                 {1, 1, 5},
                 {4, 2, 1},
                 {3, 3, 1},
                 {2, 4, 1},
                 {1, 4, 2},
                 {1, 3, 3},
                 {1, 2, 4},
                 {2, 1, 4},
                 {3, 1, 3},
                 {4, 1, 2},
                 {3, 2, 2},
                 {2, 3, 2},
                 {2, 2, 3}});
    // Peeling rings from degree 10 leaves 30 boundary nodes, then rings of 21 and 12, so node 63
    // starts a degree 1 triangle shifted by 3 in each coefficient, the last 3 of the 66 nodes.
    expectNodes(OrvShapeTriangle, 10, 63, {{4, 3, 3}, {3, 4, 3}, {3, 3, 4}});
    // At degree 9 the rings hold 27, 18 and 9 nodes plus the shifted degree 3 interior, leaving
    // the centroid as node 54, the last of 55.
    expectNodes(OrvShapeTriangle, 9, 54, {{3, 3, 3}});
    // Quadrilateral of degree 7: the interior rings.
    expectNodes(OrvShapeQuadrilateral, 7, 28,
                {{1, 1}, {6, 1}, {6, 6}, {1, 6}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 2},
                 {6, 3}, {6, 4}, {6, 5}, {5, 6}, {4, 6}, {3, 6}, {2, 6}, {1, 5}, {1, 4},
                 {1, 3}, {1, 2}, {2, 2}, {5, 2}, {5, 5}, {2, 5}, {3, 2}, {4, 2}, {5, 3},
                 {5, 4}, {4, 5}, {3, 5}, {2, 4}, {2, 3}, {3, 3}, {4, 3}, {4, 4}, {3, 4}});
    // Quadrilateral of degree 10: ring starts and the innermost square.
    struct Check {
        int node;
        Pt p;
    };
    // The boundary holds 40 nodes and the rings start at 40, 72, 96 and 112 (32, 24, 16 and 8
    // nodes); the centre (5,5) is node 120, the last of 121.
    const Check q10[] = {
        {4, {1, 0}},   {12, {9, 0}},  {13, {10, 1}}, {21, {10, 9}}, {22, {9, 10}}, {30, {1, 10}},
        {31, {0, 9}},  {39, {0, 1}},  {40, {1, 1}},  {41, {9, 1}},  {44, {2, 1}},  {51, {9, 2}},
        {58, {8, 9}},  {65, {1, 8}},  {72, {2, 2}},  {76, {3, 2}},  {81, {8, 3}},  {86, {7, 8}},
        {91, {2, 7}},  {96, {3, 3}},  {100, {4, 3}}, {103, {7, 4}}, {106, {6, 7}}, {109, {3, 6}},
        {112, {4, 4}}, {113, {6, 4}}, {114, {6, 6}}, {115, {4, 6}}, {116, {5, 4}}, {117, {6, 5}},
        {118, {5, 6}}, {119, {4, 5}}, {120, {5, 5}},
    };
    for (const Check& c : q10) {
        SCOPED_TRACE("Q10 node " + std::to_string(c.node));
        EXPECT_EQ(nodeAt(OrvShapeQuadrilateral, 10, c.node), c.p);
    }
}

TEST(Ordering, TetrahedraFacesAndInterior)
{
    // At degree 2 the tetrahedron's edges run 0-1, 1-2, 2-0, then 0-3, 1-3, 2-3.
    expectNodes(OrvShapeTetrahedron, 2, 4,
                midpoints(OrvShapeTetrahedron, {{0, 1}, {1, 2}, {2, 0}, {0, 3}, {1, 3}, {2, 3}}));
    // After 4 vertices and 6 edges of 2 nodes, each face gets one node; its zero coefficient names
    // the vertex it lacks, so the faces are 012, 013, 123, 023.
    expectNodes(OrvShapeTetrahedron, 3, 16,
                {{1, 1, 1, 0}, {1, 1, 0, 1}, {0, 1, 1, 1}, {1, 0, 1, 1}});
    // The fourth face is taken from vertex 2, then 0, then 3.
    expectNodes(OrvShapeTetrahedron, 4, 31,
                {{1, 0, 2, 1}, {2, 0, 1, 1}, {1, 0, 1, 2}, {1, 1, 1, 1}});
    // Degree 5: first interior node.
    expectNodes(OrvShapeTetrahedron, 5, 52, {{2, 1, 1, 1}});
    // Degrees 5 and 6 have 24 and 30 edge nodes and 24 and 40 face nodes, so the interior starts
    // at 52 and 74 with its own first vertex.
    expectNodes(OrvShapeTetrahedron, 6, 74, {{3, 1, 1, 1}});
}

TEST(Ordering, PyramidsFacesAndInterior)
{
    std::vector<Pt> deg2 = midpoints(
        OrvShapePyramid, {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {0, 4}, {1, 4}, {2, 4}, {3, 4}});
    deg2.push_back({1, 1, 0});
    // Base edges, then edges to the apex, then the base centre as node 13, the last of 14.
    expectNodes(OrvShapePyramid, 2, 5, deg2);
    // Nodes 21 to 24 are the inner square of the base, nodes 25 to 28 one node for each triangular
    // face, and node 29 the only interior point.
    expectNodes(OrvShapePyramid, 3, 21,
                {{1, 1, 0},
                 {2, 1, 0},
                 {2, 2, 0},
                 {1, 2, 0},
                 {1, 0, 1},
                 {2, 1, 1},
                 {1, 2, 1},
                 {0, 1, 1},
                 {1, 1, 1}});
    // At degree 4 the interior holds a 2x2 square at height 1, then the single point at height 2,
    // nodes 50 to 54.
    expectNodes(OrvShapePyramid, 4, 50, {{1, 1, 1}, {2, 1, 1}, {2, 2, 1}, {1, 2, 1}, {1, 1, 2}});
}

TEST(Ordering, PrismsFacesAndLayeredInterior)
{
    std::vector<Pt> deg2 = midpoints(
        OrvShapePrism, {{0, 1}, {1, 2}, {2, 0}, {3, 4}, {4, 5}, {5, 3}, {0, 3}, {1, 4}, {2, 5}});
    // Triangular faces have no inner node at degree 2, so the three quadrilateral-face centres
    // close the list as nodes 15 to 17.
    deg2.insert(deg2.end(), {{1, 1, 0, 1}, {0, 1, 1, 1}, {1, 0, 1, 1}});
    expectNodes(OrvShapePrism, 2, 6, deg2);
    // After 24 vertex and edge nodes come the bottom and top triangle centres, then the
    // quadrilateral faces of 4 nodes each; the first face's nodes are shown.
    expectNodes(
        OrvShapePrism, 3, 24,
        {{1, 1, 1, 0}, {1, 1, 1, 3}, {2, 1, 0, 1}, {1, 2, 0, 1}, {1, 2, 0, 2}, {2, 1, 0, 2}});
    expectNodes(OrvShapePrism, 3, 38, {{1, 1, 1, 1}, {1, 1, 1, 2}});
    // Interior layers alternate from the bottom and the top, ending in the
    // middle: degree 5 gives h = 1, 4, 2, 3 (six nodes each), degree 6 gives
    // h = 1, 5, 2, 4, 3 (ten nodes each).
    struct Case {
        int d, first, perLayer;
        std::vector<int> heights;
    };
    const Case cases[] = {{5, 102, 6, {1, 4, 2, 3}}, {6, 146, 10, {1, 5, 2, 4, 3}}};
    for (const Case& c : cases) {
        SCOPED_TRACE("degree " + std::to_string(c.d));
        // The layers must end exactly at the last node, so the heights list covers the whole
        // interior.
        ASSERT_EQ(c.first + c.perLayer * (int)c.heights.size(),
                  orv_NodesPerElement(OrvShapePrism, c.d));
        for (size_t l = 0; l < c.heights.size(); ++l)
            for (int k = 0; k < c.perLayer; ++k) {
                const Pt p = nodeAt(OrvShapePrism, c.d, c.first + (int)l * c.perLayer + k);
                EXPECT_EQ(p[3], c.heights[l]);
                // Same triangle order within each layer.
                const Pt q = nodeAt(OrvShapePrism, c.d, c.first + k);
                EXPECT_EQ(Pt(p.begin(), p.begin() + 3), Pt(q.begin(), q.begin() + 3));
            }
    }
}

TEST(Ordering, Hexahedra)
{
    expectNodes(OrvShapeHexahedron, 2, 8,
                midpoints(OrvShapeHexahedron, {{0, 1},
                                               {1, 2},
                                               {2, 3},
                                               {3, 0},
                                               {4, 5},
                                               {5, 6},
                                               {6, 7},
                                               {7, 4},
                                               {0, 4},
                                               {1, 5},
                                               {2, 6},
                                               {3, 7}}));
    // Face centres in the order bottom, top, y = 0, x = 2, y = 2, x = 0, then the body centre as
    // node 26.
    expectNodes(OrvShapeHexahedron, 2, 20,
                {{1, 1, 0}, {1, 1, 2}, {1, 0, 1}, {2, 1, 1}, {1, 2, 1}, {0, 1, 1}, {1, 1, 1}});
    // Degree 6 check pairs.
    struct Check {
        int node;
        Pt p;
    };
    // At degree 6, nodes 8 to 67 lie on the 12 edges (5 each), 68 to 217 on the 6 faces (25 each),
    // and 218 to 342 in the interior, which starts at (1,1,1) and ends at the centre (3,3,3).
    const Check q6[] = {
        {1, {6, 0, 0}},   {3, {0, 6, 0}},   {4, {0, 0, 6}},   {18, {5, 6, 0}},  {27, {0, 1, 0}},
        {47, {0, 1, 6}},  {67, {0, 6, 5}},  {69, {5, 1, 0}},  {72, {2, 1, 0}},  {78, {4, 5, 0}},
        {92, {3, 3, 0}},  {118, {1, 0, 1}}, {143, {6, 1, 1}}, {168, {5, 6, 1}}, {193, {0, 5, 1}},
        {217, {0, 3, 3}}, {226, {2, 1, 1}}, {262, {2, 2, 1}}, {298, {4, 5, 2}}, {316, {2, 2, 2}},
        {324, {3, 2, 2}}, {336, {3, 3, 2}}, {342, {3, 3, 3}}, {218, {1, 1, 1}}, {225, {1, 5, 5}},
    };
    for (const Check& c : q6) {
        SCOPED_TRACE("HexaQ6 node " + std::to_string(c.node));
        EXPECT_EQ(nodeAt(OrvShapeHexahedron, 6, c.node), c.p);
    }
}

TEST(Ordering, PositionsAtLowDegree)
{
    // Each array lists points in the index order that the position function gives them; this order
    // differs from the node order in the tables.
    const Pt tri[] = {{0, 2, 0}, {0, 1, 1}, {0, 0, 2}, {1, 1, 0}, {1, 0, 1}, {2, 0, 0}};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(posTri(tri[i][0], tri[i][1], tri[i][2], 2), i);
    const Pt tet[] = {{0, 2, 0, 0}, {0, 1, 0, 1}, {0, 1, 1, 0}, {0, 0, 0, 2}, {0, 0, 1, 1},
                      {0, 0, 2, 0}, {1, 1, 0, 0}, {1, 0, 0, 1}, {1, 0, 1, 0}, {2, 0, 0, 0}};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(posTet(tet[i][0], tet[i][1], tet[i][2], tet[i][3], 2), i);
    const Pt pyr[] = {{1, 1, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}, {0, 0, 1}};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(posPyr(pyr[i][0], pyr[i][1], pyr[i][2], 1), i);
    // On an edge the position is the coefficient itself; a quadrilateral uses stride d+1 on the
    // first coefficient, so (2,1) at degree 3 gives 2*4+1 = 9.
    EXPECT_EQ(posEdg(3, 5), 3);
    EXPECT_EQ(posQua(2, 1, 3), 9);
    EXPECT_EQ(posHex(1, 2, 3, 3), (1 * 4 + 2) * 4 + 3);
    // At degree 2, height 1 follows the 6 points of height 0, and (0,2,0) is first in posTri, so 6
    // + 0 = 6.
    EXPECT_EQ(posPri(0, 2, 0, 1, 2), 6); // second layer starts after the 6 triangle points
    // An unknown shape gives -1 instead of an index.
    EXPECT_EQ(orv_LatticePosition(ORV_SHAPE_COUNT, tri[0].data(), 2), -1);
}

TEST(OrderingDeathTest, WrongCoefficientsEndTheProcess)
{
    // The anchored patterns require this line to be the whole output of the dying process. The
    // cases break one rule each: a triangle sum of 3 at degree 2, a quadrilateral coefficient
    // above d, a negative value, a tetrahedron sum of 3, a prism height above d, and a prism
    // triangle sum of 3.
    EXPECT_EXIT(posTri(1, 1, 1, 2), ::testing::ExitedWithCode(1),
                "^ #ERROR :posTri wrong coefficients in input\n$");
    EXPECT_EXIT(posQua(3, 0, 2), ::testing::ExitedWithCode(1),
                "^ #ERROR :posQua wrong coefficients in input\n$");
    EXPECT_EXIT(posEdg(-1, 2), ::testing::ExitedWithCode(1), "posEdg wrong coefficients");
    EXPECT_EXIT(posTet(0, 0, 3, 0, 2), ::testing::ExitedWithCode(1), "posTet wrong coefficients");
    EXPECT_EXIT(posPri(1, 1, 0, 3, 2), ::testing::ExitedWithCode(1), "posPri wrong coefficients");
    EXPECT_EXIT(posPri(1, 1, 1, 0, 2), ::testing::ExitedWithCode(1), "posPri wrong coefficients");
}

} // namespace
