// Face and edge tables of the volume kinds and the records of one element.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "bezier/bezier.h"
#include "geometry/geometry.h"
#include "testmesh.h"

namespace {

// Tests the face and edge tables of the four volume kinds across degrees, and the face and edge
// records that the mesh routines build for one element. The helpers map a kind and degree to a
// type code, count the nodes off every face, and fetch one face list through GetEntityFaces. The
// tests check fixed degree-2 tables, refused codes and indices, a lattice rule that every degree 1
// to 10 must follow, and outward orientation. They then check records on one-element meshes whose
// node numbers show the local indices, and unique edge counts on small grids.
struct Kind {
    const char* name;
    int shape;    // ordering shape
    int code[11]; // code by degree 1..10
    int nbrFac;
    int interior[11]; // interior (not on any face) node count by degree
};

// Nodes strictly inside a degree-d hexahedron form a (d-1)^3 block: degree 2 gives 1, so 26 of its
// 27 nodes lie on faces.
int cubeInner(int d) { return d >= 2 ? (d - 1) * (d - 1) * (d - 1) : 0; }
// A tetrahedron has no interior node below degree 4; at degree 4 the count is 3*2*1/6 = 1, leaving
// 34 of 35 nodes on faces.
int tetInner(int d) { return d >= 4 ? (d - 1) * (d - 2) * (d - 3) / 6 : 0; }
// At degree 3 a prism keeps 2*2*1/2 = 2 of its 40 nodes off the faces.
int priInner(int d) { return d >= 3 ? (d - 1) * (d - 1) * (d - 2) / 2 : 0; }
// At degree 3 a pyramid keeps 1*2*3/6 = 1 of its 30 nodes inside.
int pyrInner(int d) { return d >= 3 ? (d - 2) * (d - 1) * (2 * d - 3) / 6 : 0; }

// Kind indexes 0 tetrahedron, 1 pyramid, 2 prism, 3 hexahedron, in the order of kShapes. Codes
// step by 7 per degree, with a jump after degree 5. For example, a degree-2 tetrahedron gives 11 +
// 0 + 3 = 14, a degree-5 tetrahedron 11 + 21 + 3 = 35, and a degree-10 hexahedron 40 + 28 + 4 =
// 72.
int codeOf(int kind, int d)
{
    static const int d1[4] = {7, 8, 9, 10};
    static const int off[4] = {3, 5, 6, 4};
    if (d == 1)
        return d1[kind];
    return d <= 5 ? 11 + 7 * (d - 2) + off[kind] : 40 + 7 * (d - 6) + off[kind];
}

const int kShapes[4] = {OrvShapeTetrahedron, OrvShapePyramid, OrvShapePrism, OrvShapeHexahedron};
const int kNbrFac[4] = {4, 5, 5, 6};

// Kind 3 and any other value fall to the hexahedron count.
int interiorCount(int kind, int d)
{
    switch (kind) {
    case 0:
        return tetInner(d);
    case 1:
        return pyrInner(d);
    case 2:
        return priInner(d);
    default:
        return cubeInner(d);
    }
}

// Returns the node list of face f of code typ, or an empty list when the count comes back zero or
// negative.
std::vector<int> face(int typ, int f)
{
    OrvStatus st;
    int n = -1;
    // 121 slots hold the largest list, a degree-10 quadrilateral face (11 x 11). The -7 fill makes
    // unwritten slots stand out.
    std::vector<int> nodes(121, -7);
    EXPECT_EQ(GetEntityFaces(typ, f, &n, nodes.data(), st), 0) << "typ " << typ << " face " << f;
    nodes.resize(n > 0 ? n : 0);
    return nodes;
}

TEST(FaceTables, DegreeTwoListsOfEveryKind)
{
    const struct {
        int typ;
        std::vector<std::vector<int>> faces;
    } cases[] = {
        {14, {{1, 2, 3, 5, 9, 8}, {3, 2, 0, 9, 6, 7}, {3, 0, 1, 7, 4, 8}, {1, 0, 2, 4, 6, 5}}},
        {16,
         {{0, 1, 4, 5, 10, 9},
          {1, 2, 4, 6, 11, 10},
          {2, 3, 4, 7, 12, 11},
          {0, 4, 3, 9, 12, 8},
          {0, 3, 2, 1, 8, 7, 6, 5, 13}}},
        {17,
         {{0, 2, 1, 8, 7, 6},
          {3, 4, 5, 9, 10, 11},
          {0, 1, 4, 3, 6, 13, 9, 12, 15},
          {1, 2, 5, 4, 7, 14, 10, 13, 16},
          {0, 3, 5, 2, 12, 11, 14, 8, 17}}},
        {15,
         {{0, 3, 2, 1, 11, 10, 9, 8, 20},
          {0, 1, 5, 4, 8, 17, 12, 16, 22},
          {0, 4, 7, 3, 16, 15, 19, 11, 25},
          {6, 2, 3, 7, 18, 10, 19, 14, 24},
          {6, 5, 1, 2, 13, 17, 9, 18, 23},
          {6, 7, 4, 5, 14, 15, 12, 13, 21}}},
    };
    for (const auto& c : cases) {
        for (size_t f = 0; f < c.faces.size(); f++) {
            SCOPED_TRACE("typ " + std::to_string(c.typ) + " face " + std::to_string(f));
            EXPECT_EQ(face(c.typ, (int)f), c.faces[f]);
        }
    }
    // Code 21 is the degree-3 tetrahedron (11 + 7 + 3). Its face 0 has the 10 nodes of a cubic
    // triangle: 3 vertices, 2 per side, 1 centre.
    EXPECT_EQ(face(21, 0), (std::vector<int>{1, 2, 3, 6, 7, 14, 15, 13, 12, 18}));
}

TEST(FaceTables, VertexListsAndHighDegreeRows)
{
    EXPECT_EQ(face(8, 4), (std::vector<int>{0, 3, 2, 1}));
    EXPECT_EQ(face(9, 1), (std::vector<int>{3, 4, 5}));
    EXPECT_EQ(face(10, 3), (std::vector<int>{6, 2, 3, 7}));
    // Face 5 of the degree-10 hexahedron (code 72) must still open with the degree-1 vertex list 6
    // 7 4 5.
    const std::vector<int> top = face(72, 5);
    ASSERT_EQ(top.size(), 121u);
    EXPECT_EQ(std::vector<int>(top.begin(), top.begin() + 4), (std::vector<int>{6, 7, 4, 5}));
    EXPECT_EQ(face(35, 0).size(), 21u); // P5 tetrahedron accepted here
}

TEST(FaceTables, RefusedCodesAndIndices)
{
    OrvStatus st;
    int n = 99, nodes[121];
    nodes[0] = -5;
    // Face index out of range: 2, no message, outputs untouched.
    strcpy(st, "untouched");
    // An out-of-range face index returns 2 and leaves st, n and nodes as they were. Indices are
    // checked against each kind's face count: 5 for code 9, 4 for code 7.
    EXPECT_EQ(GetEntityFaces(9, 5, &n, nodes, st), 2);
    EXPECT_EQ(GetEntityFaces(7, 4, &n, nodes, st), 2);
    EXPECT_EQ(GetEntityFaces(7, -1, &n, nodes, st), 2);
    EXPECT_STREQ(st, "untouched");
    EXPECT_EQ(n, 99);
    EXPECT_EQ(nodes[0], -5);
    for (int typ : {3, 4, 6, 11, 12, 13, 18, 19, 20, 39, 75, 0, -1}) {
        SCOPED_TRACE(typ);
        // Codes that are not volume kinds, including 0 and -1, are refused with a message naming
        // the code.
        EXPECT_EQ(GetEntityFaces(typ, 0, &n, nodes, st), 2);
        EXPECT_EQ(std::string(st),
                  "Type " + std::to_string(typ) + " is not handled in GetEntityFaces ! \n");
    }
    // A null status still yields the refusal code 2.
    EXPECT_EQ(GetEntityFaces(7, 0, &n, nodes, nullptr), 2);
}

// For every kind, degree 1 to 10 and face: the list has the face's node count,
// starts with the degree-1 vertex list, follows the triangle/quadrilateral
// node order laid on the face, and the faces together cover exactly the
// element's boundary nodes.
TEST(FaceTables, EveryDegreeFollowsTheFaceRule)
{
    for (int kind = 0; kind < 4; kind++) {
        const int shape = kShapes[kind];
        const int nc = orv_LatticeCoefficients(shape);
        for (int d = 1; d <= 10; d++) {
            SCOPED_TRACE("kind " + std::to_string(kind) + " degree " + std::to_string(d));
            const int typ = codeOf(kind, d);
            const int* lat = NodeToLattice(shape, d);
            ASSERT_NE(lat, nullptr);
            std::set<int> onFaces;
            for (int f = 0; f < kNbrFac[kind]; f++) {
                const std::vector<int> list = face(typ, f);
                const std::vector<int> v1 = face(codeOf(kind, 1), f);
                const bool tri = v1.size() == 3;
                const int fs = tri ? OrvShapeTriangle : OrvShapeQuadrilateral;
                // The face kind comes from its degree-1 vertex count: 3 gives a triangle,
                // otherwise a quadrilateral. The list length must match that face kind's node
                // count at degree d.
                ASSERT_EQ((int)list.size(), orv_NodesPerElement(fs, d));
                ASSERT_TRUE(std::equal(v1.begin(), v1.end(), list.begin()));
                const int* flat = NodeToLattice(fs, d);
                for (size_t k = 0; k < list.size(); k++) {
                    ASSERT_GE(list[k], 0);
                    // Lattice point of face node k laid through the face's corners.
                    for (int c = 0; c < nc; c++) {
                        // Both sides are compared as d times the lattice point, so integer sums
                        // replace division. Triangle weights flat[3k..3k+2] sum to d.
                        long want;
                        if (tri)
                            want = (long)flat[3 * k] * lat[v1[0] * nc + c] +
                                   (long)flat[3 * k + 1] * lat[v1[1] * nc + c] +
                                   (long)flat[3 * k + 2] * lat[v1[2] * nc + c];
                        else {
                            // For a quadrilateral, i and j run from 0 to d, and the bilinear
                            // weights sum to d*d, so one division by d is exact. At d = 2, node
                            // (1,1) gives weights 1,1,1,1 and the sum of the four corners halved.
                            const long i = flat[2 * k], j = flat[2 * k + 1];
                            want =
                                ((d - i) * (d - j) * lat[v1[0] * nc + c] +
                                 i * (d - j) * lat[v1[1] * nc + c] + i * j * lat[v1[2] * nc + c] +
                                 (d - i) * j * lat[v1[3] * nc + c]) /
                                d;
                        }
                        ASSERT_EQ((long)lat[list[k] * nc + c] * d, want) << "node " << k;
                    }
                    onFaces.insert(list[k]);
                }
                // No node may appear twice on the same face.
                ASSERT_EQ(std::set<int>(list.begin(), list.end()).size(), list.size());
            }
            // The union over all faces must be exactly the element's nodes minus its interior
            // ones.
            EXPECT_EQ((int)onFaces.size(), orv_NodesPerElement(shape, d) - interiorCount(kind, d));
        }
    }
}

// Degree-1 faces seen from outside turn counter-clockwise on the reference
// element: the right-hand normal points away from the element's centre.
TEST(FaceTables, FacesTurnOutward)
{
    // Reference vertex coordinates of each kind, in the local numbering that the degree-1 face
    // lists index.
    const double ref[4][8][3] = {
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}},
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}},
        {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}},
    };
    const int nv[4] = {4, 5, 6, 8};
    for (int kind = 0; kind < 4; kind++) {
        // g is the vertex centroid; it lies inside each convex reference element.
        double g[3] = {0, 0, 0};
        for (int v = 0; v < nv[kind]; v++)
            for (int c = 0; c < 3; c++)
                g[c] += ref[kind][v][c] / nv[kind];
        for (int f = 0; f < kNbrFac[kind]; f++) {
            SCOPED_TRACE("kind " + std::to_string(kind) + " face " + std::to_string(f));
            const std::vector<int> l = face(codeOf(kind, 1), f);
            const double* a = ref[kind][l[0]];
            const double* b = ref[kind][l[1]];
            const double* c = ref[kind][l[2]];
            const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
            const double w[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
            // The normal comes from the first three listed vertices only, so for quadrilateral
            // faces these three must not be collinear.
            const double n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2],
                                 u[0] * w[1] - u[1] * w[0]};
            // A positive dot product with the vector from centroid to face means the listed order
            // turns counter-clockwise seen from outside.
            EXPECT_GT(n[0] * (a[0] - g[0]) + n[1] * (a[1] - g[1]) + n[2] * (a[2] - g[2]), 0);
        }
    }
}

// One element of a kind, node k numbered 100 + k, so that records show the
// local indices directly.
testmesh::Builder oneElement(int typ, int npe)
{
    testmesh::Builder b;
    // Every vertex sits at the origin, since the records tested here depend only on numbering.
    for (int k = 0; k < 100 + npe; k++)
        b.addVertex(k, 0, 0);
    std::vector<int> nod;
    // Element node k is 101 + k, so a record value minus 101 gives the local index.
    for (int k = 0; k < npe; k++)
        nod.push_back(101 + k);
    b.addElement(typ, nod);
    return b;
}

TEST(ElementRecords, EdgesFollowTheEdgeRule)
{
    OrvStatus st;
    // Twelve rows cover the hexahedron's edges. Five columns hold two end vertices plus up to
    // three inner nodes, enough for degree 4.
    int ne = -1, nodes[12][5];
    {
        testmesh::Mesh m(oneElement(17, 18).build());
        // Code 17 is the degree-2 prism with 18 nodes: six edges bound the two triangles, then
        // three vertical edges join them.
        ASSERT_EQ(orv_GetElementEdges(m.get(), 1, 17, &ne, nodes, st), 0);
        const int want[9][3] = {{0, 1, 6},  {1, 2, 7},  {2, 0, 8},  {3, 4, 9}, {4, 5, 10},
                                {5, 3, 11}, {0, 3, 12}, {1, 4, 13}, {2, 5, 14}};
        ASSERT_EQ(ne, 9);
        for (int e = 0; e < 9; e++)
            for (int k = 0; k < 3; k++)
                EXPECT_EQ(nodes[e][k], 101 + want[e][k]) << e << " " << k;
    }
    {
        testmesh::Mesh m(oneElement(22, 64).build());
        ASSERT_EQ(orv_GetElementEdges(m.get(), 1, 22, &ne, nodes, st), 0);
        ASSERT_EQ(ne, 12);
        // For the degree-3 hexahedron, only the vertical edges 9 to 11 are checked, each with two
        // inner nodes running upward.
        const int want[3][4] = {{1, 5, 26, 27}, {2, 6, 28, 29}, {3, 7, 30, 31}};
        for (int e = 0; e < 3; e++)
            for (int k = 0; k < 4; k++)
                EXPECT_EQ(nodes[9 + e][k], 101 + want[e][k]);
    }
    const struct {
        int typ, npe;
        std::vector<std::vector<int>> edges;
    } cases[] = {
        {14, 10, {{0, 1, 4}, {0, 2, 6}, {0, 3, 7}, {1, 2, 5}, {1, 3, 8}, {2, 3, 9}}},
        {21,
         20,
         {{0, 1, 4, 5},
          {0, 2, 9, 8},
          {0, 3, 10, 11},
          {1, 2, 6, 7},
          {1, 3, 12, 13},
          {2, 3, 14, 15}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typ);
        testmesh::Mesh m(oneElement(c.typ, c.npe).build());
        ASSERT_EQ(orv_GetElementEdges(m.get(), 1, c.typ, &ne, nodes, st), 0);
        for (size_t e = 0; e < c.edges.size(); e++)
            for (size_t k = 0; k < c.edges[e].size(); k++)
                EXPECT_EQ(nodes[e][k], 101 + c.edges[e][k]);
    }
    // Code 23 is the degree-3 pyramid (11 + 7 + 5) with 30 nodes. Its edges 4 to 7 start at the
    // apex, vertex 4.
    testmesh::Mesh pyr(oneElement(23, 30).build());
    ASSERT_EQ(orv_GetElementEdges(pyr.get(), 1, 23, &ne, nodes, st), 0);
    const int slanted[4][4] = {{4, 0, 14, 13}, {4, 1, 16, 15}, {4, 2, 18, 17}, {4, 3, 20, 19}};
    for (int e = 0; e < 4; e++)
        for (int k = 0; k < 4; k++)
            EXPECT_EQ(nodes[4 + e][k], 101 + slanted[e][k]);
}

// The inner nodes of face edge V0V1 are those of the element edge V0V1, in
// that direction, for every kind and degree 1 to 4.
TEST(ElementRecords, FaceEdgesAgreeWithElementEdges)
{
    const int npeOf[4][5] = {
        {0, 4, 10, 20, 35}, {0, 5, 14, 30, 55}, {0, 6, 18, 40, 75}, {0, 8, 27, 64, 125}};
    OrvStatus st;
    for (int kind = 0; kind < 4; kind++)
        for (int d = 1; d <= 4; d++) {
            SCOPED_TRACE("kind " + std::to_string(kind) + " degree " + std::to_string(d));
            const int typ = codeOf(kind, d);
            testmesh::Mesh m(oneElement(typ, npeOf[kind][d]).build());
            int nf, nbrNod[6], fn[6][ORV_FACE_MAX_NODES], ne, en[12][5];
            ASSERT_EQ(orv_GetElementFaces(m.get(), 1, typ, &nf, nbrNod, fn, st), 0);
            ASSERT_EQ(orv_GetElementEdges(m.get(), 1, typ, &ne, en, st), 0);
            for (int f = 0; f < nf; f++) {
                // Node counts 3, 6, 10 and 15 are triangle sizes for degrees 1 to 4. Quadrilateral
                // sizes 4, 9, 16 and 25 never collide with them.
                const int nv =
                    (nbrNod[f] == 3 || nbrNod[f] == 6 || nbrNod[f] == 10 || nbrNod[f] == 15) ? 3
                                                                                             : 4;
                for (int s = 0; s < nv; s++) {
                    const int a = fn[f][s], b = fn[f][(s + 1) % nv];
                    // Face lists put the vertices first, then d-1 inner nodes per side in side
                    // order. Side s runs from vertex s to vertex s+1.
                    std::vector<int> inner(fn[f] + nv + s * (d - 1),
                                           fn[f] + nv + (s + 1) * (d - 1));
                    bool found = false;
                    for (int e = 0; e < ne; e++) {
                        // An edge record holds its two ends and then its d-1 inner nodes. At
                        // degree 1 both ranges are empty, and the test checks only that the edge
                        // exists.
                        std::vector<int> ei(en[e] + 2, en[e] + 1 + d);
                        // An edge may be stored in either direction; a reversed edge is compared
                        // against its inner nodes in reverse.
                        if (en[e][0] == a && en[e][1] == b) {
                            EXPECT_EQ(inner, ei);
                            found = true;
                        } else if (en[e][0] == b && en[e][1] == a) {
                            std::reverse(ei.begin(), ei.end());
                            EXPECT_EQ(inner, ei);
                            found = true;
                        }
                    }
                    EXPECT_TRUE(found) << "face " << f << " side " << s;
                }
            }
        }
}

TEST(ElementRecords, ArgumentChecksInOrder)
{
    testmesh::Mesh m(oneElement(7, 4).build());
    OrvStatus st;
    int nf = 7, nbrNod[6], nodes[6][ORV_FACE_MAX_NODES], ne = 7, en[12][5];
    // A null mesh is refused with a message, and the face count is reset to 0.
    EXPECT_EQ(orv_GetElementFaces(nullptr, 1, 7, &nf, nbrNod, nodes, st), 2);
    EXPECT_STREQ(st, "NULL (OrvObject) parameter on input\n");
    EXPECT_EQ(nf, 0);
    EXPECT_EQ(orv_GetElementFaces(m.get(), 1, 7, &nf, nbrNod, nodes, nullptr), 2);
    EXPECT_EQ(orv_GetElementFaces(m.get(), 1, 35, &nf, nbrNod, nodes, st), 2);
    EXPECT_STREQ(st, "Type 35 is not handled in GetEntityFaces ! \n");
    EXPECT_EQ(orv_GetElementEdges(m.get(), 1, 12, &ne, en, st), 2);
    EXPECT_STREQ(st, "Type 12 is not handled in GetEntityFaces ! \n");
    EXPECT_EQ(ne, 0);
    strcpy(st, "same");
    // Entity indices outside 1..1 on a one-element mesh return 2. They reset nf but leave the
    // status text alone.
    for (int ent : {0, 2, -3}) {
        nf = 7;
        EXPECT_EQ(orv_GetElementFaces(m.get(), ent, 7, &nf, nbrNod, nodes, st), 2);
        EXPECT_EQ(nf, 0);
    }
    EXPECT_EQ(orv_GetElementFaces(m.get(), 1, 10, &nf, nbrNod, nodes, st), 2); // no hexahedra
    EXPECT_STREQ(st, "same");

    int n = 0, fv[25];
    // Face 2 of the tetrahedron comes back as global vertices 104 101 102, i.e. local 3 0 1.
    ASSERT_EQ(orv_GetEntityFaceVertices(m.get(), 1, 7, 2, &n, fv, st), 0);
    EXPECT_EQ(std::vector<int>(fv, fv + n), (std::vector<int>{104, 101, 102}));
    n = 42;
    // An out-of-range face index leaves n unchanged.
    EXPECT_EQ(orv_GetEntityFaceVertices(m.get(), 1, 7, 4, &n, fv, st), 2);
    EXPECT_EQ(n, 42);
}

TEST(ElementRecords, UniqueEdges)
{
    OrvStatus st;
    int n = -1;
    testmesh::Builder two;
    for (int k = 0; k < 5; k++)
        two.addVertex(k, k * k, 0);
    two.addElement(7, {1, 2, 3, 4});
    two.addElement(7, {2, 3, 4, 5});
    testmesh::Mesh m2(two.build());
    ASSERT_EQ(orv_CountUniqueEdges(m2.get(), &n, st), 0);
    // The two tetrahedra share the triangle 2 3 4, so 6 + 6 - 3 = 9 distinct edges.
    EXPECT_EQ(n, 9);
    testmesh::Mesh hex(testmesh::hexGrid(1).build());
    ASSERT_EQ(orv_CountUniqueEdges(hex.get(), &n, st), 0);
    EXPECT_EQ(n, 12);
    // 2x2x2 cells: 3 * 3 * 3 * 2 edges along each axis... 3 axes x 2 x 9.
    testmesh::Mesh grid(testmesh::hexGrid(2).build());
    ASSERT_EQ(orv_CountUniqueEdges(grid.get(), &n, st), 0);
    EXPECT_EQ(n, 54);
    EXPECT_EQ(orv_TestElementFaces(grid.get(), st), 0);
    // A null mesh returns 2 and resets the count to 0.
    EXPECT_EQ(orv_CountUniqueEdges(nullptr, &n, st), 2);
    EXPECT_EQ(n, 0);
}

} // namespace
