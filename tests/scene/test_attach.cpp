// Attaching without GL: strided copies, compact arrays with Bezier control
// points, solution degrees and the palette rules of an attach.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bezier/bezier.h"
#include "render/drawobject.h"
#include "render/palette.h"
#include "scene/attach.h"

namespace {

struct ArraysDeleter {
    void operator()(GpuMeshArrays* a) const { freeGpuMeshArrays(a); }
};
using Arrays = std::unique_ptr<GpuMeshArrays, ArraysDeleter>;

const double kIdentity[4] = {0, 0, 0, 1};

TEST(AttachSteps, StridedCopiesKeepTheLeadingItemsOfEachRecord)
{
    // Records of (x, y, z, ref) and rows of four node numbers plus a reference.
    const double ver[3][4] = {{1, 2, 3, 9}, {4, 5, 6, 9}, {7, 8, 9, 9}};
    std::unique_ptr<double, decltype(&free)> xyz(orv_CopyStridedVertices(3, ver[0], ver[2]), free);
    ASSERT_TRUE(xyz);
    for (int i = 0; i < 9; i++)
        EXPECT_EQ(xyz.get()[i], i + 1);
    const int rows[2][5] = {{1, 2, 3, 4, 7}, {5, 6, 7, 8, 7}};
    std::unique_ptr<int, decltype(&free)> idx(orv_CopyStridedRows(2, 4, rows[0], rows[1]), free);
    ASSERT_TRUE(idx);
    for (int i = 0; i < 8; i++)
        EXPECT_EQ(idx.get()[i], i + 1);
    // A single record has no stride; no record gives nothing.
    std::unique_ptr<double, decltype(&free)> one(orv_CopyStridedVertices(1, ver[1], ver[1]), free);
    EXPECT_EQ(one.get()[2], 6);
    EXPECT_EQ(orv_CopyStridedRows(0, 4, rows[0], rows[1]), nullptr);
}

TEST(AttachSteps, CurvedEdgesGetBezierControlPointsAndStraightOnesStayNodal)
{
    // Vertices a, b and the mid node m of one P2 edge, numbered 1, 2, 3.
    struct Case {
        int type;
        double m[3];
        float control[3]; // the uploaded third point
    } cases[] = {
        {ORV_DRAW_EDGEP2, {1, 1, 0}, {1, 2, 0}}, // 2 m - (a + b) / 2
        {ORV_DRAW_EDGEP2, {1, 0, 0}, {1, 0, 0}}, // the midpoint is its own control point
    };
    for (const Case& c : cases) {
        const double xyz[9] = {0, 0, 0, 2, 0, 0, c.m[0], c.m[1], c.m[2]};
        const int nodes[3] = {1, 2, 3};
        Arrays a(orv_ElementArrays(c.type, kIdentity, 3, xyz, 1, nodes));
        ASSERT_TRUE(a);
        ASSERT_EQ(a->nbrVertices, 3);
        EXPECT_EQ(a->xyz[3], 2.0f); // vertices keep their nodal values
        for (int k = 0; k < 3; k++)
            EXPECT_FLOAT_EQ(a->xyz[6 + k], c.control[k]);
    }
    // A P1 triangle is uploaded as given (here scaled by its box).
    const double tri[9] = {0, 0, 0, 4, 0, 0, 0, 4, 0};
    const int t[3] = {1, 2, 3};
    const double scaling[4] = {2, 2, 0, 0.25};
    Arrays p1(orv_ElementArrays(ORV_DRAW_TRIANGLE, scaling, 3, tri, 1, t));
    ASSERT_TRUE(p1);
    const float want[9] = {-0.5f, -0.5f, 0, 0.5f, -0.5f, 0, -0.5f, 0.5f, 0};
    for (int i = 0; i < 9; i++)
        EXPECT_EQ(p1->xyz[i], want[i]);
}

TEST(AttachSteps, SubsetsKeepOnlyTheSelectedElements)
{
    // Two triangles (1 2 3) and (3 2 4) of a mesh of 6 vertices; select the second.
    const float xyz[18] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0, 5, 5, 5, 6, 6, 6};
    const int nodes[6] = {1, 2, 3, 3, 2, 4};
    const int sel[1] = {2};
    Arrays a(orv_ElementSubsetArrays(ORV_DRAW_TRIANGLE, kIdentity, 6, xyz, 2, nodes, 1, sel));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->nbrElements, 1);
    EXPECT_EQ(a->nbrVertices, 3);
    EXPECT_EQ(a->indices[0], 0);
    EXPECT_EQ(a->xyz[0], 0.0f); // vertex 3 came first
    EXPECT_EQ(a->xyz[1], 1.0f);
    // A selection that names no element of the mesh is refused, not read.
    testing::internal::CaptureStderr();
    const int bad[1] = {3};
    Arrays none(orv_ElementSubsetArrays(ORV_DRAW_TRIANGLE, kIdentity, 6, xyz, 2, nodes, 1, bad));
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(none);
}

TEST(AttachSteps, SolutionDegreeFromTheNodeCount)
{
    struct Case {
        int type, nodes, degree;
    } cases[] = {
        {ORV_DRAW_QUADQ2, 9, 2},
        {ORV_DRAW_QUADQ2, 8, -1},
        {ORV_DRAW_SRFQUADQ4, 121, 10},
        {ORV_DRAW_QUAD, 1, 0},
        {ORV_DRAW_TRIANGLE, 1, 0},
        {ORV_DRAW_TRIANGLE, 3, 1},
        {ORV_DRAW_CUTTRIANGLEP3, 66, 10},
        {ORV_DRAW_USRCUTTRIANGLE, 4, -1},
        {ORV_DRAW_EDGE, 11, 10},
        {ORV_DRAW_EDGEP4, 12, -1},
        {ORV_DRAW_SOLUTION, 1, -1},
        {ORV_DRAW_VERTEX, 1, -1},
        {62, 1, -1},
        {-1, 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.nodes);
        EXPECT_EQ(orv_SolutionDegree(c.type, c.nodes), c.degree);
    }
}

TEST(AttachPalette, KnownRangesAreOpenedAndSplitIntoQuartiles)
{
    struct Case {
        float lo, hi;
        float want[5];
    } cases[] = {
        {-1, 1, {-1, -0.5f, 0, 0.5f, 1}},
        {5, 5, {4.5f, 4.75f, 5, 5.25f, 5.5f}},
        {0, 0, {-1e-15f, -5e-16f, 0, 5e-16f, 1e-15f}},
        // Ends whose difference or sum leaves the float range: computed in
        // double precision, the quartiles are exact and the ends stay.
        {-2e38f, 2e38f, {-2e38f, -1e38f, 0, 1e38f, 2e38f}},
        {1e38f, 3e38f, {1e38f, 1.5e38f, 2e38f, 2.5e38f, 3e38f}},
        {-3e38f, -1e38f, {-3e38f, -2.5e38f, -2e38f, -1.5e38f, -1e38f}},
        // A widened end beyond the float range stays the largest float.
        {3.2e38f, 3.2e38f, {2.88e38f, 3.04e38f, 3.2e38f, 3.36e38f, FLT_MAX}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lo << " " << c.hi);
        float v[5];
        orv_KnownRangePalette(c.lo, c.hi, v);
        for (int i = 0; i < 5; i++)
            EXPECT_FLOAT_EQ(v[i], c.want[i]);
    }
}

TEST(AttachPalette, FreshPaletteTakesTheRangeAndLaterAttachesWidenIt)
{
    OrvDrawPalette pal;
    const double first[3] = {0, 1, 2}, second[3] = {1, 6, 2};
    testing::internal::CaptureStdout();
    EXPECT_TRUE(orv_WidenSolutionPalette(&pal, 3, first, 1, nullptr, 3, nullptr, 1));
    EXPECT_TRUE(orv_WidenSolutionPalette(&pal, 3, second, 1, nullptr, 3, nullptr, 1));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "  Palette set to [0 0.5 1 1.5 2]\n  Palette set to [0 1.5 3 4.5 6]\n");
    EXPECT_TRUE(pal.hasValues);
    EXPECT_EQ(pal.values[4], 6.0f);
}

TEST(AttachPalette, ConstantAndZeroFieldsGetAnOpenRange)
{
    const double fives[2] = {5, 5}, zeros[2] = {0, 0};
    OrvDrawPalette a, b;
    testing::internal::CaptureStdout();
    orv_WidenSolutionPalette(&a, 2, fives, 0, nullptr, 2, nullptr, 1);
    orv_WidenSolutionPalette(&b, 2, zeros, 0, nullptr, 2, nullptr, 1);
    testing::internal::GetCapturedStdout();
    EXPECT_FLOAT_EQ(a.values[0], 4.5f);
    EXPECT_FLOAT_EQ(a.values[4], 5.5f);
    EXPECT_FLOAT_EQ(b.values[0], -1e-15f);
    EXPECT_FLOAT_EQ(b.values[4], 1e-15f);
}

TEST(AttachPalette, ForcedPalettesNeverChange)
{
    const float forced[5] = {-2, -1, 0, 1, 2};
    OrvDrawPalette pal(forced, 2, 9, true);
    const double values[6] = {10, 20, 30, 40, 50, 60};
    std::vector<float> control(values, values + 6);
    const int order[6] = {0, 1, 2, 3, 4, 5};
    for (int degree : {0, 2}) {
        SCOPED_TRACE(degree);
        testing::internal::CaptureStdout();
        const int npe = degree == 0 ? 1 : 6;
        orv_WidenSolutionPalette(&pal, 6, values, degree, control.data(), 6 / npe, order, npe);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "  Palette forced to [-2 -1 0 1 2]\n");
        for (int i = 0; i < 5; i++)
            EXPECT_EQ(pal.values[i], forced[i]);
    }
}

TEST(AttachPalette, HighOrderFieldsAreBoundedThroughTheirPolynomial)
{
    // One P2 triangle: 0 at the vertices, 1 at the mid-edge nodes. The field
    // reaches 4/3 at the centroid, above every nodal value.
    const double values[6] = {0, 0, 0, 1, 1, 1};
    std::vector<float> control(values, values + 6);
    const int order[6] = {0, 1, 2, 3, 4, 5};
    orv_LagrangeToBezier(6, 2, control.data(), 1, 1, order, 6);
    OrvDrawPalette pal;
    testing::internal::CaptureStdout();
    orv_WidenSolutionPalette(&pal, 6, values, 2, control.data(), 1, order, 6);
    testing::internal::GetCapturedStdout();
    EXPECT_NEAR(pal.values[0], 0.0f, 1e-6);
    EXPECT_GT(pal.values[4], 1.3f); // the subdivision bound, near 4/3
    EXPECT_LT(pal.values[4], 1.45f);
}

TEST(AttachPalette, ValuesWithoutARangeLeaveThePaletteAlone)
{
    const double nan[2] = {NAN, NAN};
    OrvDrawPalette pal;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(orv_WidenSolutionPalette(&pal, 2, nan, 1, nullptr, 2, nullptr, 1));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_FALSE(pal.hasValues);
}

TEST(AttachPalette, AnAttachWithoutAScenePaletteMakesItsOwn)
{
    const double values[2] = {1, 3};
    testing::internal::CaptureStdout();
    std::unique_ptr<OrvDrawPalette> own(orv_OwnSolutionPalette(2, values));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "create our own palette \n  Palette set to [1.000000e+00 1.500000e+00 "
              "2.000000e+00 2.500000e+00 3.000000e+00]\n");
    EXPECT_EQ(own->cm, ORV_CM_COOLWARM);
    EXPECT_EQ(own->nbrIso, 9);
    EXPECT_TRUE(own->hasValues);
}

} // namespace
