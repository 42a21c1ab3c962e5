// Volume solutions carried onto faces and surface elements.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bezier/bezier.h"
#include "geometry/geometry.h"

namespace {

// Value of element e at solution node k: 1000 e + k.
std::vector<double> nodalValues(int nbrEnt, int N)
{
    std::vector<double> v((size_t)(nbrEnt + 1) * N, -1);
    for (int e = 1; e <= nbrEnt; e++)
        for (int k = 0; k < N; k++)
            v[(size_t)e * N + k] = 1000 * e + k;
    return v;
}

TEST(FaceSolution, PicksTheFaceNodesOfTheSolutionKind)
{
    OrvStatus st;
    {
        // P2 tetrahedra (solution type 110) with a degree-2 field.
        const std::vector<double> v = nodalValues(3, 10);
        const FaceLink l[2] = {{14, 2, 0}, {14, 3, 2}};
        double* r = orv_GetFaceSolution(2, 110, v.data(), 4, 2, l, st);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(std::vector<double>(r + 6, r + 12),
                  (std::vector<double>{2001, 2002, 2003, 2005, 2009, 2008}));
        EXPECT_EQ(std::vector<double>(r + 12, r + 18),
                  (std::vector<double>{3003, 3000, 3001, 3007, 3004, 3008}));
        free(r);
    }
    {
        // A P1 mesh (solution type 103) with a degree-3 field: P3 face lists.
        const std::vector<double> v = nodalValues(1, 20);
        const FaceLink l = {7, 1, 0};
        double* r = orv_GetFaceSolution(3, 103, v.data(), 4, 1, &l, st);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(
            std::vector<double>(r + 10, r + 20),
            (std::vector<double>{1001, 1002, 1003, 1006, 1007, 1014, 1015, 1013, 1012, 1018}));
        free(r);
    }
    {
        // Degree 0: one value per element.
        const std::vector<double> v = {0, 5.5, 6.5};
        const FaceLink l[2] = {{10, 2, 4}, {10, 1, 0}};
        double* r = orv_GetFaceSolution(0, 106, v.data(), 6, 2, l, st);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r[1], 6.5);
        EXPECT_EQ(r[2], 5.5);
        free(r);
    }
}

TEST(FaceSolution, RefusesWrongDegreeAndMismatchedKinds)
{
    OrvStatus st;
    const std::vector<double> v = nodalValues(1, 27);
    const FaceLink l = {15, 1, 0};
    testing::internal::CaptureStderr();
    EXPECT_EQ(orv_GetFaceSolution(11, 113, v.data(), 6, 1, &l, st), nullptr);
    EXPECT_EQ(orv_GetFaceSolution(-1, 113, v.data(), 4, 1, &l, st), nullptr);
    // Triangle code for the quadrilateral faces of a hexahedron.
    EXPECT_EQ(orv_GetFaceSolution(2, 113, v.data(), 4, 1, &l, st), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "wrong degree in input\nwrong degree in input\n"
              "incompatibility between surface and volume entities\n");
    // No face: the array with its unused row 0.
    double* r = orv_GetFaceSolution(2, 113, v.data(), 6, 0, nullptr, st);
    EXPECT_NE(r, nullptr);
    free(r);
}

// Values of a tetrahedron face given as a function of the lattice point, so
// that the expected value at a surface node follows from its position.
TEST(OrientedFaceSolution, TriangleNodesMatchByPosition)
{
    OrvStatus st;
    const int p = 3;
    // Element 1's value at solution node k of the P3 tetrahedron: 10 l1 + l2 + 100 l3
    // (a distinct linear function of its lattice point).
    const int* tet = NodeToLattice(OrvShapeTetrahedron, p);
    std::vector<double> v(2 * 20);
    for (int k = 0; k < 20; k++)
        v[20 + k] = 10 * tet[4 * k + 1] + tet[4 * k + 2] + 100 * tet[4 * k + 3];
    const double* vals[1] = {v.data()};
    const int solTyp[1] = {103}, volTyp[1] = {7};
    // Face 0 of the tetrahedron is 1 2 3. Three surface triangles on it, the
    // last one unmatched (another kind's code).
    const struct {
        int ori[3];
    } cases[] = {{{0, 1, 2}}, {{1, 2, 0}}, {{0, 2, 1}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.ori[0]) + std::to_string(c.ori[1]) +
                     std::to_string(c.ori[2]));
        SurfaceFaceLink rec[3] = {
            {0, 0, 0, 0, 0, 0}, {7, 1, 0, c.ori[0], c.ori[1], c.ori[2]}, {9, 1, 0, 0, 1, 2}};
        double* r = orv_GetOrientedFaceSolution(p, solTyp, vals, nullptr, volTyp, 1, 4, 2, rec, st);
        ASSERT_NE(r, nullptr);
        // Surface vertex j is face vertex i where ori_i = j; face vertices
        // 0, 1, 2 are element vertices 1, 2, 3.
        const int tri = 10;
        const int* lat = NodeToLattice(OrvShapeTriangle, p);
        for (int k = 0; k < tri; k++) {
            // Weights of the surface node on the element's vertices 1, 2, 3.
            double w[4] = {0, 0, 0, 0};
            for (int i = 0; i < 3; i++)
                w[1 + i] = lat[3 * k + c.ori[i]];
            EXPECT_EQ(r[tri + k], 10 * w[1] + w[2] + 100 * w[3]) << "node " << k;
        }
        for (int k = 0; k < tri; k++)
            EXPECT_EQ(r[2 * tri + k], 0) << "uncovered row";
        free(r);
    }
}

TEST(OrientedFaceSolution, QuadrilateralOrientationsAndSkippedKinds)
{
    OrvStatus st;
    const int p = 2;
    // Hexahedron solution of degree 2, value 10 x + y + 100 z at lattice (x, y, z).
    const int* hex = NodeToLattice(OrvShapeHexahedron, p);
    std::vector<double> v(2 * 27);
    for (int k = 0; k < 27; k++)
        v[27 + k] = 10 * hex[3 * k] + hex[3 * k + 1] + 100 * hex[3 * k + 2];
    // Face 0 (bottom) is 0 3 2 1: face frame a along 0->3 (y), b along 0->1 (x).
    auto faceValue = [](int a, int b) { return 10.0 * b + a; };
    const int* lat = NodeToLattice(OrvShapeQuadrilateral, p);
    const struct {
        int ori0, ori1, ori2;
    } cases[] = {{0, 1, 0}, {0, 1, 1}, {0, 1, 2}, {0, 1, 3},
                 {1, 0, 0}, {1, 0, 1}, {1, 0, 2}, {1, 0, 3}};
    const double* vals[2] = {nullptr, v.data()};
    const int solTyp[2] = {103, 106}, volTyp[2] = {7, 10}, degs[2] = {2, 2};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.ori0) + std::to_string(c.ori1) + std::to_string(c.ori2));
        SurfaceFaceLink rec[2] = {{0, 0, 0, 0, 0, 0}, {10, 1, 0, c.ori0, c.ori1, c.ori2}};
        double* r = orv_GetOrientedFaceSolution(p, solTyp, vals, degs, volTyp, 2, 6, 1, rec, st);
        ASSERT_NE(r, nullptr);
        for (int k = 0; k < 9; k++) {
            const int i = lat[2 * k], j = lat[2 * k + 1];
            // Surface vertex 0 sits at face vertex ori2; walking its first
            // direction follows the face's order when ori1 = 1.
            static const int corner[4][2] = {{0, 0}, {p, 0}, {p, p}, {0, p}};
            const int* s0 = corner[c.ori2];
            const int* s1 = corner[(c.ori2 + (c.ori1 ? 1 : 3)) % 4];
            const int* s3 = corner[(c.ori2 + (c.ori1 ? 3 : 1)) % 4];
            const int a = s0[0] + (i * (s1[0] - s0[0]) + j * (s3[0] - s0[0])) / p;
            const int b = s0[1] + (i * (s1[1] - s0[1]) + j * (s3[1] - s0[1])) / p;
            EXPECT_EQ(r[9 + k], faceValue(a, b)) << "node " << k;
        }
        free(r);
    }
    // A kind of another degree is skipped: its rows stay 0.
    const int other[2] = {2, 3};
    SurfaceFaceLink rec[2] = {{0, 0, 0, 0, 0, 0}, {10, 1, 0, 0, 1, 0}};
    double* r = orv_GetOrientedFaceSolution(p, solTyp, vals, other, volTyp, 2, 6, 1, rec, st);
    ASSERT_NE(r, nullptr);
    for (int k = 0; k < 9; k++)
        EXPECT_EQ(r[9 + k], 0);
    free(r);
}

TEST(OrientedFaceSolution, MismatchAndBadRecords)
{
    OrvStatus st;
    std::vector<double> v(2 * 27, 1.0);
    const double* vals[1] = {v.data()};
    const int solTyp[1] = {106}, volTyp[1] = {10};
    SurfaceFaceLink rec[2] = {{0, 0, 0, 0, 0, 0}, {10, 1, 0, 1, 1, 0}};
    testing::internal::CaptureStdout();
    double* r = orv_GetOrientedFaceSolution(2, solTyp, vals, nullptr, volTyp, 1, 6, 1, rec, st);
    std::string invalid;
    for (int i = 0; i < 9; i++)
        invalid += "invalid Qua2New !!\n";
    EXPECT_EQ(testing::internal::GetCapturedStdout(), invalid);
    ASSERT_NE(r, nullptr);
    free(r);
    testing::internal::CaptureStderr();
    EXPECT_EQ(orv_GetOrientedFaceSolution(2, solTyp, vals, nullptr, volTyp, 1, 4, 1, rec, st),
              nullptr);
    EXPECT_EQ(
        testing::internal::GetCapturedStderr(),
        "incompatibility between surface and volume entities sizFac 9 nbrNod 6 because deg is 2\n");
    // Degree 0: the element's value on every node.
    const double one[3] = {0, 4.25, 7};
    const double* vals0[1] = {one};
    SurfaceFaceLink rec0[3] = {{0, 0, 0, 0, 0, 0}, {10, 2, 3, 0, 1, 0}, {10, 1, 1, 0, 1, 0}};
    r = orv_GetOrientedFaceSolution(0, solTyp, vals0, nullptr, volTyp, 1, 6, 2, rec0, st);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r[1], 7);
    EXPECT_EQ(r[2], 4.25);
    free(r);
}

} // namespace
