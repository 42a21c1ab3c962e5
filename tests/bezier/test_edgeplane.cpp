// Crossing of a curved edge with a plane: the worked crossings, the cases
// without an answer, the messages, and edges whose coordinates would keep
// the halving going for ever.
#include "bezier/bezier.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

namespace {

struct Crossing {
    int result = -1;
    int nbr = 0;
    double* point = nullptr;
    double param[3] = {0.0, 1.0, -7.0};
    std::string output;

    ~Crossing() { free(point); }
    double parameter() const { return param[0] + (param[1] - param[0]) * param[2]; }
};

void cross(const std::vector<double>& ctrl, int degree, const double plane[4], Crossing& c)
{
    testing::internal::CaptureStdout();
    c.result = orv_EvaluateInterEdge(ctrl.data(), degree, plane, &c.nbr, &c.point, c.param);
    c.output = testing::internal::GetCapturedStdout();
}

double binom(int n, int k)
{
    double r = 1.0;
    for (int q = 1; q <= k; ++q)
        r = r * (n - k + q) / q;
    return r;
}

// Point of the curve at parameter t.
void curvePoint(const std::vector<double>& ctrl, int d, double t, double* x)
{
    x[0] = x[1] = x[2] = 0.0;
    for (int a = 0; a <= d; ++a) {
        const double b = binom(d, a) * std::pow(t, a) * std::pow(1 - t, d - a);
        for (int q = 0; q < 3; ++q)
            x[q] += b * ctrl[3 * a + q];
    }
}

} // namespace

TEST(EdgePlaneCrossing, StraightEdge)
{
    const double plane[4] = {1, 0, 0, 3};
    Crossing c;
    cross({0, 0, 0, 10, 0, 0}, 1, plane, c);
    EXPECT_EQ(c.result, 0);
    EXPECT_EQ(c.nbr, 1);
    ASSERT_NE(c.point, nullptr);
    EXPECT_NEAR(c.point[0], 3.0, 1e-12);
    EXPECT_EQ(c.point[1], 0.0);
    EXPECT_EQ(c.point[2], 0.0);
    // Six halvings.
    EXPECT_DOUBLE_EQ(c.param[0], 0.296875);
    EXPECT_DOUBLE_EQ(c.param[1], 0.3125);
    EXPECT_NEAR(c.param[2], 0.2, 1e-12);
    EXPECT_NEAR(c.parameter(), 0.3, 1e-12);
    EXPECT_EQ(c.output, "");
}

TEST(EdgePlaneCrossing, QuadraticEdge)
{
    // Lattice order: the middle control point is the second one.
    const std::vector<double> arc = {0, 0, 0, 0.5, 1, 0, 1, 0, 0};
    const double planeX[4] = {1, 0, 0, 0.3};
    Crossing c;
    cross(arc, 2, planeX, c);
    EXPECT_EQ(c.result, 0);
    EXPECT_EQ(c.nbr, 1);
    ASSERT_NE(c.point, nullptr);
    EXPECT_DOUBLE_EQ(c.param[0], 0.25);
    EXPECT_DOUBLE_EQ(c.param[1], 0.3125);
    EXPECT_NEAR(c.param[2], 0.8, 1e-12);
    EXPECT_NEAR(c.parameter(), 0.3, 1e-12);
    EXPECT_NEAR(c.point[0], 0.3, 1e-12);
    EXPECT_NEAR(c.point[1], 0.4203125, 1e-12);
    EXPECT_EQ(c.point[2], 0.0);

    // y = 0.3 is crossed once in each half: result 2 and nothing written.
    const double planeY[4] = {0, 1, 0, 0.3};
    Crossing both;
    cross(arc, 2, planeY, both);
    EXPECT_EQ(both.result, 2);
    EXPECT_EQ(both.nbr, 0);
    EXPECT_EQ(both.point, nullptr);
    EXPECT_EQ(both.param[0], 0.0);
    EXPECT_EQ(both.param[1], 1.0);
    EXPECT_EQ(both.param[2], -7.0);
}

// No crossing, or no answer: nbr becomes 0 and nothing is allocated.
TEST(EdgePlaneCrossing, NoCrossingCases)
{
    struct Case {
        const char* what;
        std::vector<double> ctrl;
        int degree;
        double plane[4];
    } cases[] = {
        {"all on the positive side", {0, 0, 0, 0.5, 1, 0, 1, 0, 0}, 2, {0, 1, 0, -1}},
        {"all on the negative side", {0, 0, 0, 0.5, 1, 0, 1, 0, 0}, 2, {0, 1, 0, 2}},
        // A plane value of exactly 0 is on the positive side.
        {"end on the plane", {0, 0, 0, 1, 0, 0}, 1, {1, 0, 0, 0}},
        {"degree 0", {0, 0, 0, 1, 0, 0}, 0, {1, 0, 0, 0.5}},
        {"degree -3", {0, 0, 0, 1, 0, 0}, -3, {1, 0, 0, 0.5}},
        // Above the largest degree the curve is not read at all.
        {"degree 11", {0, 0, 0, 1, 0, 0}, 11, {1, 0, 0, 0.5}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Crossing c;
        c.nbr = 5;
        cross(k.ctrl, k.degree, k.plane, c);
        EXPECT_EQ(c.result, 0);
        EXPECT_EQ(c.nbr, 0);
        EXPECT_EQ(c.point, nullptr);
        EXPECT_EQ(c.param[0], 0.0);
        EXPECT_EQ(c.param[1], 1.0);
        EXPECT_EQ(c.param[2], -7.0);
    }
    // The other end on the plane: it counts as positive, so the edge
    // crosses there.
    const double plane[4] = {1, 0, 0, 1};
    Crossing c;
    cross({0, 0, 0, 1, 0, 0}, 1, plane, c);
    EXPECT_EQ(c.nbr, 1);
    ASSERT_NE(c.point, nullptr);
    EXPECT_DOUBLE_EQ(c.point[0], 1.0);
    EXPECT_DOUBLE_EQ(c.parameter(), 1.0);
}

// A crossing leg whose plane values differ by 1e-10 or less takes its far
// end, with a message naming the half.
TEST(EdgePlaneCrossing, NearlyFlatLegTakesItsFarEnd)
{
    const double plane[4] = {1, 0, 0, 0};
    Crossing left;
    cross({-1e-12, 0, 0, 1e-11, 0, 0}, 1, plane, left);
    EXPECT_EQ(left.output,
              "orv_EvaluateInterEdge : fabs(dl[i] / (dl[i + 1] - dl[i])) almost equal to zero");
    EXPECT_EQ(left.nbr, 1);
    ASSERT_NE(left.point, nullptr);
    EXPECT_DOUBLE_EQ(left.point[0], 4.5e-12);
    EXPECT_EQ(left.param[0], 0.0);
    EXPECT_EQ(left.param[1], 0.5);
    EXPECT_EQ(left.param[2], 1.0);

    Crossing right;
    cross({-1e-11, 0, 0, 1e-12, 0, 0}, 1, plane, right);
    EXPECT_EQ(right.output,
              "orv_EvaluateInterEdge : fabs(dr[i] / (dr[i + 1] - dr[i])) almost equal to zero");
    EXPECT_EQ(right.nbr, 1);
    ASSERT_NE(right.point, nullptr);
    EXPECT_DOUBLE_EQ(right.point[0], 1e-12);
    EXPECT_EQ(right.param[0], 0.5);
    EXPECT_EQ(right.param[1], 1.0);
}

// Curved edges of degree 1 to 10 that cross the plane once: the true
// crossing lies in the final interval, and the point is within the stop
// distance of the curve's crossing.
TEST(EdgePlaneCrossing, FindsTheCrossingOfCurvedEdges)
{
    const double plane[4] = {1, 0.5, 0, 0.37}; // x + y / 2 = 0.37
    for (int d = 1; d <= 10; ++d) {
        SCOPED_TRACE(d);
        // x rises monotonically from 0 to 1 while y, z wiggle a little.
        std::vector<double> ctrl(3 * (d + 1));
        for (int a = 0; a <= d; ++a) {
            ctrl[3 * a] = (double)a / d;
            ctrl[3 * a + 1] = 0.1 * std::sin(2.0 * a + d);
            ctrl[3 * a + 2] = 0.3 * std::cos(a * 1.3);
        }
        if (d == 1)
            ctrl[4] = ctrl[1];
        Crossing c;
        cross(ctrl, d, plane, c);
        ASSERT_EQ(c.result, 0);
        ASSERT_GE(c.nbr, 1);
        ASSERT_NE(c.point, nullptr);
        // Bisect the exact curve for its crossing.
        double lo = 0.0, hi = 1.0, x[3];
        for (int q = 0; q < 80; ++q) {
            const double mid = 0.5 * (lo + hi);
            curvePoint(ctrl, d, mid, x);
            (x[0] + 0.5 * x[1] - 0.37 < 0 ? lo : hi) = mid;
        }
        EXPECT_LE(c.param[0], lo + 1e-12);
        EXPECT_GE(c.param[1], lo - 1e-12);
        EXPECT_GE(c.param[2], 0.0);
        EXPECT_LE(c.param[2], 1.0);
        curvePoint(ctrl, d, lo, x);
        double dist2 = 0.0;
        for (int q = 0; q < 3; ++q)
            dist2 += (c.point[q] - x[q]) * (c.point[q] - x[q]);
        EXPECT_LT(dist2, 0.001);
        // The point lies on the plane.
        EXPECT_NEAR(c.point[0] + 0.5 * c.point[1], 0.37, 1e-12);
    }
}

// Coordinates so large that the estimate comes within the stop distance
// only after about a thousand halvings, coordinates coarser than the stop
// distance, or not finite: the halving stops after a bounded number of
// levels and keeps the last point.
TEST(EdgePlaneCrossing, HugeOrNonFiniteCoordinatesStop)
{
    const double plane[4] = {1, 0, 0, 1};
    Crossing huge;
    cross({-1e300, 5, 0, 1e300, 5, 0}, 1, plane, huge);
    EXPECT_EQ(huge.result, 0);
    EXPECT_EQ(huge.nbr, 1);
    ASSERT_NE(huge.point, nullptr);
    EXPECT_TRUE(std::isfinite(huge.point[0]));
    EXPECT_EQ(huge.point[1], 5.0);
    EXPECT_NEAR(huge.parameter(), 0.5, 1e-15);
    // Halved far below what a double tells apart near 0.5.
    EXPECT_GE(huge.param[1] - huge.param[0], 0.0);
    EXPECT_LE(huge.param[1] - huge.param[0], std::ldexp(1.0, -50));

    // Near 1e20 neighbouring doubles lie 16384 apart, far more than the
    // stop distance: the search still ends, at the crossing to within one
    // spacing.
    const double base = 1e20;
    const double far = base + 1048576.0 * 16;
    const double planeFar[4] = {1, 0, 0, base + 5e6 + 0.5};
    Crossing stuck;
    cross({base, 0, 0, far, 0, 0}, 1, planeFar, stuck);
    EXPECT_EQ(stuck.result, 0);
    EXPECT_EQ(stuck.nbr, 1);
    ASSERT_NE(stuck.point, nullptr);
    EXPECT_NEAR(stuck.point[0], base + 5e6, 16384.0);

    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    Crossing infinite;
    cross({-inf, 0, 0, 1, 0, 0, 3, 0, 0}, 2, plane, infinite);
    EXPECT_EQ(infinite.result, 0);
    Crossing notANumber;
    cross({0, nan, 0, 2, 0, 0}, 1, plane, notANumber);
    EXPECT_EQ(notANumber.result, 0);
}
