// The reference hash of a record and its queries, the largest reference,
// the tetrahedra extraction stub and the pair release; the Lagrange basis of
// the node-position keywords.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "bezier/bezier.h"
#include "files.h"
#include "meshlib/meshlib.h"
#include "record_builder.h"

using meshtest::file;
using meshtest::Record;

namespace {

// Copies the reference list of type code typ into a vector and frees the library's array. n starts
// at -1 and refs at null, so a call that fills nothing gives an empty vector instead of reading
// garbage. The range is empty whenever refs stays null, whatever n holds.
std::vector<int> referenceList(OrvObject* obj, int typ)
{
    int n = -1;
    int* refs = nullptr;
    OrvStatus st;
    EXPECT_EQ(orv_GetReferenceList(obj, typ, &n, &refs, st), 0) << st;
    std::vector<int> out(refs, refs + (refs ? n : 0));
    free(refs);
    return out;
}

// Same copy-and-free pattern for the entities of one reference. It also checks that the reported
// count matches the copied size, so a null array with a non-zero count fails the test.
std::vector<int> entitiesOf(OrvObject* obj, int ref, int typ)
{
    int n = -1;
    int* ents = nullptr;
    OrvStatus st;
    EXPECT_EQ(orv_GetEntitiesOfReference(obj, ref, typ, &n, &ents, st), 0);
    std::vector<int> out(ents, ents + (ents ? n : 0));
    EXPECT_EQ(n, (int)out.size());
    free(ents);
    return out;
}

} // namespace

// refs.mesh: triangles of references 4, 2, 4, 7, 2, 7, 4, 11, edges of
// reference 3, vertex v of reference v.
TEST(ReferenceHash, ListsAndEntitiesOfEachReference)
{
    Record r;
    OrvStatus st;
    ASSERT_EQ(orv_OpenMesh(r.obj, file("refs.mesh").c_str(), st), 0) << st;
    // Nothing before the hash is made.
    EXPECT_TRUE(entitiesOf(r.obj, 4, 4).empty());
    // The test expects the hash call to succeed while refHash stays null, and the entity query
    // just before it to find nothing.
    EXPECT_EQ(orv_HashReferencesOfType(r.obj, 4, st), 0);
    EXPECT_EQ(r->refHash, nullptr);
    // Twice the same list: the type is filled afresh.
    EXPECT_EQ(referenceList(r.obj, 4), (std::vector<int>{2, 4, 7, 11}));
    EXPECT_EQ(referenceList(r.obj, 4), (std::vector<int>{2, 4, 7, 11}));
    // Each case pairs a type code and a reference with the 1-based entities that carry it. For
    // example, reference 4 sits at triangles 1, 3 and 7 of the sequence above. Reference 5 appears
    // on no triangle, so its list is empty. Edges (3) and vertices (1) are still empty because
    // only code 4 has been listed so far.
    const struct {
        int typ, ref;
        std::vector<int> entities;
    } cases[] = {
        {4, 4, {1, 3, 7}},
        {4, 2, {2, 5}},
        {4, 7, {4, 6}},
        {4, 11, {8}},
        {4, 5, {}},
        // kinds not filled yet
        {3, 3, {}},
        {1, 5, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(entitiesOf(r.obj, c.ref, c.typ), c.entities) << c.typ << " " << c.ref;
    // Code 0 fills every kind and lists no reference.
    EXPECT_TRUE(referenceList(r.obj, 0).empty());
    // After code 0, the two edges of reference 3 are found, and vertex 5 carries reference 5.
    EXPECT_EQ(entitiesOf(r.obj, 3, 3), (std::vector<int>{1, 2}));
    EXPECT_EQ(entitiesOf(r.obj, 5, 1), (std::vector<int>{5}));
    EXPECT_EQ(referenceList(r.obj, 1), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    // A kind without entities, an undefined code.
    EXPECT_TRUE(referenceList(r.obj, 7).empty());
    // Code 5 names no kind, yet it gives an empty list with no failure checked.
    EXPECT_TRUE(referenceList(r.obj, 5).empty());
    // These stay uninitialised. Each of the three calls below lacks one required pointer (the
    // count, the status or the output array), and each is expected to return 2.
    int n;
    int* refs;
    EXPECT_EQ(orv_GetReferenceList(r.obj, 4, nullptr, &refs, st), 2);
    EXPECT_EQ(orv_GetReferenceList(r.obj, 4, &n, &refs, nullptr), 2);
    EXPECT_EQ(orv_GetEntitiesOfReference(r.obj, 4, 4, &n, nullptr, st), 2);
}

TEST(ReferenceHash, LargestReference)
{
    Record r, negative;
    OrvStatus st;
    ASSERT_EQ(orv_OpenMesh(r.obj, file("refs.mesh").c_str(), st), 0) << st;
    // All references of this record are negative: vertices -3, -7, -4 and the triangle -2.
    meshtest::setVertices(negative.obj, 3, {0, 0, 0, 1, 0, 0, 0, 1, 0}, {-3, -7, -4});
    meshtest::setElements(negative.obj, &OrvObject::nbrTri, &OrvObject::triNod, &OrvObject::triRef,
                          3, {1, 2, 3}, {-2});
    // Code 0 takes the largest over every kind: 11, from the triangles. Codes 7 and 5, which have
    // no entities here, give 0. A record whose references are all negative also gives 0, so the
    // result never drops below 0.
    const struct {
        OrvObject* obj;
        int typ, max;
    } cases[] = {
        {r.obj, 4, 11}, {r.obj, 3, 3}, {r.obj, 1, 8},        {r.obj, 2, 8},        {r.obj, 0, 11},
        {r.obj, 7, 0},  {r.obj, 5, 0}, {negative.obj, 4, 0}, {negative.obj, 0, 0},
    };
    for (const auto& c : cases) {
        int m = -1;
        EXPECT_EQ(orv_GetMaxReference(c.obj, c.typ, &m, st), 0);
        EXPECT_EQ(m, c.max) << c.typ;
    }
    int m = -1;
    // A null object returns 2, but m is still overwritten with 0.
    EXPECT_EQ(orv_GetMaxReference(nullptr, 4, &m, st), 2);
    EXPECT_EQ(m, 0);
}

TEST(ReferenceHash, TetrahedraStubAndPairRelease)
{
    Record tets, none;
    meshtest::setVertices(tets.obj, 3, {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1}, {1, 1, 1, 1});
    meshtest::setElements(tets.obj, &OrvObject::nbrTet, &OrvObject::tetNod, &OrvObject::tetRef, 4,
                          {1, 2, 3, 4}, {1});
    // Four doubles handed over as the scaling argument.
    const double scaling[4] = {0, 0, 0, 1};
    // status false passes a null status, and a null text skips the status check. "unchanged" means
    // the call must leave the buffer as it was. The case with no tetrahedra returns 2 without
    // writing a message.
    const struct {
        OrvObject* obj;
        const double* scaling;
        bool status;
        int res;
        const char* text;
    } cases[] = {
        {tets.obj, scaling, true, 0, "unchanged"},
        {none.obj, scaling, true, 2, "unchanged"},
        {tets.obj, nullptr, true, 2, "NULL (scaling)   parameter on input\n"},
        {nullptr, scaling, true, 2, "NULL (OrvObject) parameter on input\n"},
        {tets.obj, scaling, false, 2, nullptr},
    };
    for (const auto& c : cases) {
        OrvStatus st = "unchanged";
        int nv = -1, nt = -1;
        // These are non-null sentinels, so the checks below prove that every case, even the one
        // returning 0, resets all five outputs to zero counts and null arrays.
        float* crd = (float*)1;
        int* tet = (int*)1;
        int* lst = (int*)1;
        EXPECT_EQ(orv_ExtractTetrahedraOfReference(c.obj, 1, c.scaling, &nv, &nt, &crd, &tet, &lst,
                                                   c.status ? st : nullptr),
                  c.res);
        if (c.text) {
            EXPECT_STREQ(st, c.text);
        }
        EXPECT_EQ(nv, 0);
        EXPECT_EQ(nt, 0);
        EXPECT_EQ(crd, nullptr);
        EXPECT_EQ(tet, nullptr);
        EXPECT_EQ(lst, nullptr);
    }
    // orv_FreeTwoArrays frees a and nulls it, and accepts a second pointer that is already null. A
    // null first argument still returns 0.
    void* a = malloc(8);
    void* b = nullptr;
    EXPECT_EQ(orv_FreeTwoArrays(&a, &b), 0);
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(orv_FreeTwoArrays(nullptr, &b), 0);
}

namespace {

// The reference point of a lattice point of degree d: barycentric for
// edges, triangles and tetrahedra, coordinates for the others.
std::vector<double> pointOf(int shape, const int* coef, int d)
{
    // Edge coefficient k of degree d maps to the pair ((d-k)/d, k/d). For example, d=4, k=1 gives
    // (0.75, 0.25). The other listed shapes divide each of their orv_LatticeCoefficients entries
    // by d. Any other shape yields an empty vector.
    switch (shape) {
    case OrvShapeEdge:
        return {(double)(d - coef[0]) / d, (double)coef[0] / d};
    case OrvShapeTriangle:
    case OrvShapeQuadrilateral:
    case OrvShapeHexahedron:
    case OrvShapeTetrahedron:
    case OrvShapePrism: {
        std::vector<double> p;
        for (int i = 0; i < orv_LatticeCoefficients(shape); i++)
            p.push_back((double)coef[i] / d);
        return p;
    }
    default:
        return {};
    }
}

} // namespace

// Each basis function is 1 at its node and 0 at every other node of its
// shape and degree; together they sum to 1 anywhere.
TEST(LagrangeBasis, KroneckerAtTheNodesAndPartitionOfUnity)
{
    // Each kwd is paired with a shape and a point inside it. The triangle and tetrahedron points
    // are barycentric and sum to 1. The first three prism coordinates also sum to 1.
    const struct {
        int kwd, shape;
        std::vector<double> inside;
    } shapes[] = {
        {164, OrvShapeEdge, {0.3, 0.7}},
        {168, OrvShapeTriangle, {0.2, 0.3, 0.5}},
        {172, OrvShapeQuadrilateral, {0.3, 0.8}},
        {176, OrvShapeTetrahedron, {0.1, 0.2, 0.3, 0.4}},
        {184, OrvShapePrism, {0.2, 0.3, 0.5, 0.6}},
        {188, OrvShapeHexahedron, {0.3, 0.8, 0.45}},
    };
    for (const auto& s : shapes) {
        for (int d : {1, 2, 3, 4, 7}) {
            // The comparison relies on the order of the shape enum: every shape numbered above
            // OrvShapeQuadrilateral stops at degree 4.
            if (d == 7 && s.shape > OrvShapeQuadrilateral)
                continue; // the volume shapes up to degree 4 keep the test quick
            SCOPED_TRACE("shape " + std::to_string(s.shape) + " degree " + std::to_string(d));
            const int n = orv_NodesPerElement(s.shape, d);
            const int c = orv_LatticeCoefficients(s.shape);
            // Node j's lattice coefficients start at lattice + j*c.
            const int* lattice = NodeToLattice(s.shape, d);
            double sum = 0;
            // This is an n-by-n check. Basis i must be 1 at its own node and 0 at each other node
            // of the same degree. Its values at the interior point are summed for the
            // partition-of-unity check.
            for (int i = 0; i < n; i++) {
                for (int j = 0; j < n; j++) {
                    std::vector<double> p = pointOf(s.shape, lattice + j * c, d);
                    ASSERT_NEAR(orv_EvaluateLagrangeBasis(s.kwd, d, i, p.data()),
                                i == j ? 1.0 : 0.0, 1e-9)
                        << "node " << i << " at node " << j;
                }
                sum += orv_EvaluateLagrangeBasis(s.kwd, d, i, s.inside.data());
            }
            EXPECT_NEAR(sum, 1.0, 1e-9);
        }
    }
    // Degree 1: the barycentric coordinates on an edge, the bilinear hat on
    // a quadrilateral.
    const double edge[2] = {0.3, 0.7}, uv[2] = {0.3, 0.8};
    // At degree 1 under code 163, node 0 returns the first barycentric coordinate (0.3) and node 1
    // the second (0.7).
    EXPECT_DOUBLE_EQ(orv_EvaluateLagrangeBasis(163, 1, 0, edge), 0.3);
    EXPECT_DOUBLE_EQ(orv_EvaluateLagrangeBasis(163, 1, 1, edge), 0.7);
    // The node at lattice (0,0) is found by search, because its number comes from the table. Its
    // bilinear hat (1-u)(1-v) at (0.3, 0.8) is 0.7 × 0.2 = 0.14.
    const int* q1 = NodeToLattice(OrvShapeQuadrilateral, 1);
    int origin = 0;
    while (q1[2 * origin] != 0 || q1[2 * origin + 1] != 0)
        origin++;
    EXPECT_DOUBLE_EQ(orv_EvaluateLagrangeBasis(171, 1, origin, uv), 0.7 * 0.2);
}

TEST(LagrangeBasis, PyramidsAndOutOfRangeArguments)
{
    // Four entries, enough for the widest point any call below reads.
    const double p[4] = {0.25, 0.25, 0.25, 0.25};
    ::testing::internal::CaptureStdout();
    // Pyramid code 180 prints an error line and returns 1.0 instead of a basis value.
    EXPECT_EQ(orv_EvaluateLagrangeBasis(180, 2, 0, p), 1.0);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              " ##ERROR, no proper definition of Pyramids HO shape functions\n");
    // Each row must give 0. Codes 162 and 191 are not basis codes. Degrees 0 and 11 are out of
    // range. Nodes -1 and 6 fall outside the six P2 triangle nodes 0 to 5.
    const struct {
        int kwd, degree, node;
    } zero[] = {{162, 2, 0}, {191, 2, 0}, {168, 0, 0}, {168, 11, 0}, {168, 2, -1}, {168, 2, 6}};
    for (const auto& z : zero)
        EXPECT_EQ(orv_EvaluateLagrangeBasis(z.kwd, z.degree, z.node, p), 0.0)
            << z.kwd << " " << z.degree;
    // A null point also gives 0.
    EXPECT_EQ(orv_EvaluateLagrangeBasis(168, 2, 0, nullptr), 0.0);
}
