// Range bounds of Bezier edges, triangles and quadrilaterals as the palette
// uses them: the worked bounds, containment of sampled values, tightness
// when the extremes lie at vertices, and the slow cases that must finish.
#include "bezier/bezier.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

const float kThird = 0.33333334f; // the palette's weight: splits at midpoints

double binom(int n, int k)
{
    double r = 1.0;
    for (int q = 1; q <= k; ++q)
        r = r * (n - k + q) / q;
    return r;
}

enum Shape { Edge, Tri3, Tri4, Quad };

const char* shapeName(Shape s)
{
    static const char* names[] = {"edge", "triangle in 3", "triangle in 4", "quadrilateral"};
    return names[s];
}

int sizeOf(Shape s, int d)
{
    switch (s) {
    case Edge:
        return d + 1;
    case Tri3:
    case Tri4:
        return (d + 1) * (d + 2) / 2;
    case Quad:
        return (d + 1) * (d + 1);
    }
    return 0;
}

// The palette's calls, depth 2d.
void paletteRange(Shape s, const float* c, int d, float range[2], int depth)
{
    switch (s) {
    case Edge:
        orv_BezierEdgeRange(c, d, 0.5f, 0.5f, range, depth);
        break;
    case Tri3:
        orv_BezierTriangleRange(3, c, d, kThird, kThird, kThird, range, depth);
        break;
    case Tri4:
        orv_BezierTriangleRange(4, c, d, kThird, kThird, kThird, range, depth);
        break;
    case Quad:
        orv_BezierQuadrilateralRange(c, d, 0.5f, 0.5f, range, depth);
        break;
    }
}

// Samples the polynomial on a grid of its element (in double) and returns
// the smallest and largest value seen.
void sampleRange(Shape s, const float* c, int d, int steps, double out[2])
{
    out[0] = INFINITY;
    out[1] = -INFINITY;
    auto take = [&](double v) {
        out[0] = std::min(out[0], v);
        out[1] = std::max(out[1], v);
    };
    if (s == Edge) {
        for (int q = 0; q <= steps; ++q) {
            const double t = (double)q / steps;
            double v = 0.0;
            for (int a = 0; a <= d; ++a)
                v += c[a] * binom(d, a) * std::pow(t, a) * std::pow(1 - t, d - a);
            take(v);
        }
    } else if (s == Quad) {
        for (int p = 0; p <= steps; ++p)
            for (int q = 0; q <= steps; ++q) {
                const double x = (double)p / steps, y = (double)q / steps;
                double v = 0.0;
                for (int i = 0; i <= d; ++i)
                    for (int j = 0; j <= d; ++j)
                        v += c[posQua(i, j, d)] * binom(d, i) * std::pow(x, i) *
                             std::pow(1 - x, d - i) * binom(d, j) * std::pow(y, j) *
                             std::pow(1 - y, d - j);
                take(v);
            }
    } else {
        for (int p = 0; p <= steps; ++p)
            for (int q = 0; p + q <= steps; ++q) {
                const double a = (double)p / steps, b = (double)q / steps, e = 1 - a - b;
                double v = 0.0;
                for (int i = 0; i <= d; ++i)
                    for (int j = 0; i + j <= d; ++j) {
                        const int k = d - i - j;
                        v += c[posTri(i, j, k, d)] * binom(d, i) * binom(d - i, j) *
                             std::pow(a, i) * std::pow(b, j) * std::pow(e, k);
                    }
                take(v);
            }
    }
}

// Positions of the element's vertices in lattice order.
std::vector<int> vertexPositions(Shape s, int d)
{
    if (s == Edge)
        return {0, d};
    if (s == Quad)
        return {0, d, d * (d + 1), (d + 1) * (d + 1) - 1};
    return {0, d, (d + 1) * (d + 2) / 2 - 1};
}

const Shape kShapes[] = {Edge, Tri3, Tri4, Quad};

} // namespace

TEST(BezierRange, WorkedBounds)
{
    const float cubic[4] = {0, -3, 3, 0};
    float r0[2] = {0, 0};
    orv_BezierEdgeRange(cubic, 3, 0.5f, 0.5f, r0, 0);
    EXPECT_EQ(r0[0], 0.0f);
    EXPECT_EQ(r0[1], 0.0f);
    float r1[2] = {0, 0};
    orv_BezierEdgeRange(cubic, 3, 0.5f, 0.5f, r1, 1);
    EXPECT_EQ(r1[0], -0.84375f);
    EXPECT_EQ(r1[1], 0.84375f);

    const float quadratic[3] = {0, 2, 0};
    for (int depth = 0; depth <= 4; ++depth) {
        SCOPED_TRACE(depth);
        float r[2] = {0, 0};
        orv_BezierEdgeRange(quadratic, 2, 0.5f, 0.5f, r, depth);
        EXPECT_EQ(r[0], 0.0f);
        EXPECT_EQ(r[1], 1.0f);
    }

    float quad[9] = {};
    quad[posQua(1, 1, 2)] = 4.0f;
    float rq[2] = {0, 0};
    orv_BezierQuadrilateralRange(quad, 2, 0.5f, 0.5f, rq, 4);
    EXPECT_EQ(rq[0], 0.0f);
    EXPECT_EQ(rq[1], 1.0f);

    float tri[6] = {};
    tri[posTri(0, 1, 1, 2)] = 4.0f;
    float rt[2] = {0, 0};
    orv_BezierTriangleRange(4, tri, 2, kThird, kThird, kThird, rt, 4);
    EXPECT_EQ(rt[0], 0.0f);
    EXPECT_FLOAT_EQ(rt[1], 2.0f);
}

// Random fields of degree 2 to 10 bounded as the palette does it: the range
// holds every sampled value, up to what the last pieces of the depth limit
// may hide between their corners, and does not reach beyond the values the
// field takes.
TEST(BezierRange, RandomFieldsAreBoundedAndNotOverestimated)
{
    std::mt19937 rng(99);
    std::uniform_real_distribution<float> val(-1.0f, 1.0f);
    for (Shape s : {Edge, Tri4, Quad})
        for (int d = 2; d <= 10; ++d) {
            SCOPED_TRACE(std::string(shapeName(s)) + " degree " + std::to_string(d));
            std::vector<float> c(sizeOf(s, d));
            for (float& v : c)
                v = val(rng);
            float r[2] = {c[0], c[0]};
            paletteRange(s, c.data(), d, r, 2 * d);
            double sampled[2];
            sampleRange(s, c.data(), d, s == Edge ? 4000 : 120, sampled);
            // The deepest pieces are 2^-(2d + 1) wide; between its corners
            // a piece exceeds them by at most width^2 / 8 times the second
            // derivative, itself at most 4 d (d - 1) max |c|.
            const double width = std::ldexp(1.0, -(2 * d + 1));
            const double hidden = width * width / 8 * 4 * d * (d - 1) * 2 + 1e-5;
            EXPECT_LE(r[0], sampled[0] + hidden);
            EXPECT_GE(r[1], sampled[1] - hidden);
            // Made of values the field takes: no wider than the field's
            // range (the grid misses the extremes by a little).
            EXPECT_GE(r[0], sampled[0] - 2e-3);
            EXPECT_LE(r[1], sampled[1] + 2e-3);
        }
}

// The three-way split never cuts the element's sides, so it is only ever
// asked for a bound within the control values' hull that takes in the
// vertex values.
TEST(BezierRange, ThreeWayTriangleSplitStaysInsideTheHull)
{
    std::mt19937 rng(41);
    std::uniform_real_distribution<float> val(-1.0f, 1.0f);
    for (int d = 2; d <= 10; ++d) {
        SCOPED_TRACE(d);
        std::vector<float> c(sizeOf(Tri3, d));
        for (float& v : c)
            v = val(rng);
        float r[2] = {c[0], c[0]};
        orv_BezierTriangleRange(3, c.data(), d, kThird, kThird, kThird, r, d);
        double sampled[2];
        sampleRange(Tri3, c.data(), d, 60, sampled);
        EXPECT_GE(r[0], *std::min_element(c.begin(), c.end()));
        EXPECT_LE(r[1], *std::max_element(c.begin(), c.end()));
        EXPECT_GE(r[0], sampled[0] - 2e-3);
        EXPECT_LE(r[1], sampled[1] + 2e-3);
        for (int p : vertexPositions(Tri3, d)) {
            EXPECT_LE(r[0], c[p]);
            EXPECT_GE(r[1], c[p]);
        }
    }
}

// A field whose extremes are vertex values is bounded exactly by them.
TEST(BezierRange, ExtremesAtVerticesGiveTheExactRange)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> val(-1.0f, 1.0f);
    for (Shape s : kShapes)
        for (int d = 2; d <= 10; ++d) {
            SCOPED_TRACE(std::string(shapeName(s)) + " degree " + std::to_string(d));
            std::vector<float> c(sizeOf(s, d));
            for (float& v : c)
                v = val(rng);
            const std::vector<int> vx = vertexPositions(s, d);
            c[vx.front()] = 3.5f;
            c[vx.back()] = -2.25f;
            // Start from a value inside, as the palette does from its last
            // element.
            float r[2] = {c[1], c[1]};
            paletteRange(s, c.data(), d, r, 2 * d);
            EXPECT_EQ(r[0], -2.25f);
            EXPECT_EQ(r[1], 3.5f);
        }
}

// A range that already holds every control value, ends included, is left
// exactly as it is; so is any range when the split yields nothing.
TEST(BezierRange, RangeIsNeverNarrowedNorTouchedWithoutSplit)
{
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> val(-1.0f, 1.0f);
    for (Shape s : kShapes) {
        SCOPED_TRACE(shapeName(s));
        const int d = 5;
        std::vector<float> c(sizeOf(s, d));
        for (float& v : c)
            v = val(rng);
        c[3] = 1.0f;
        c[4] = -1.0f;
        float r[2] = {-1.0f, 1.0f};
        paletteRange(s, c.data(), d, r, 10);
        EXPECT_EQ(r[0], -1.0f);
        EXPECT_EQ(r[1], 1.0f);
    }

    const float c[6] = {5, -5, 7, 1, 2, 3};
    struct Case {
        const char* what;
        void (*call)(const float*, float*);
        const char* output;
    } cases[] = {
        {"edge degree 0",
         [](const float* v, float* r) { orv_BezierEdgeRange(v, 0, 0.5f, 0.5f, r, 3); },
         "no subdivision\n"},
        {"quadrilateral degree 0",
         [](const float* v, float* r) { orv_BezierQuadrilateralRange(v, 0, 0.5f, 0.5f, r, 3); },
         "no subdivision\n"},
        {"triangle degree 0",
         [](const float* v, float* r) {
             orv_BezierTriangleRange(4, v, 0, kThird, kThird, kThird, r, 3);
         },
         "no subdivision\n"},
        {"triangle weight 0",
         [](const float* v, float* r) { orv_BezierTriangleRange(4, v, 2, 0.0f, 0.5f, 0.5f, r, 3); },
         " unproper input arguments u, v, w for triangle subdivision"},
        {"triangle in 5",
         [](const float* v, float* r) {
             orv_BezierTriangleRange(5, v, 2, kThird, kThird, kThird, r, 3);
         },
         " subdvision in 5 of a HO triangle not implemented\n"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        float r[2] = {0.5f, 0.75f};
        testing::internal::CaptureStdout();
        k.call(c, r);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), k.output);
        EXPECT_EQ(r[0], 0.5f);
        EXPECT_EQ(r[1], 0.75f);
    }
}

// Degree-10 fields whose maximum 1 is taken along a whole line: pieces
// along the line keep failing the hull test until single precision stops
// telling their control values apart. The bound must still finish and stay
// close to the true range.
TEST(BezierRange, MaximumAlongALineAtDegreeTenFinishes)
{
    const int d = 10;
    // Quadrilateral: 1 - (x - y)^2, maximum on the diagonal x = y. In the
    // Bernstein basis x -> i/d and x^2 -> i(i - 1)/(d(d - 1)).
    std::vector<float> quad((d + 1) * (d + 1));
    for (int i = 0; i <= d; ++i)
        for (int j = 0; j <= d; ++j) {
            const double xx = i * (i - 1.0) / (d * (d - 1.0)), yy = j * (j - 1.0) / (d * (d - 1.0));
            const double xy = (double)i * j / (d * d);
            quad[posQua(i, j, d)] = (float)(1.0 - (xx - 2 * xy + yy));
        }
    float rq[2] = {quad[0], quad[0]};
    orv_BezierQuadrilateralRange(quad.data(), d, 0.5f, 0.5f, rq, 2 * d);
    EXPECT_NEAR(rq[1], 1.0f, 1e-5);
    EXPECT_NEAR(rq[0], 0.0f, 1e-5);

    // Triangle: 1 - (l0 - l1)^2 with barycentric weights l0, l1 of the i- and
    // j-vertex, maximum on the median l0 = l1.
    std::vector<float> tri((d + 1) * (d + 2) / 2);
    for (int i = 0; i <= d; ++i)
        for (int j = 0; i + j <= d; ++j) {
            const double ii = i * (i - 1.0) / (d * (d - 1.0)), jj = j * (j - 1.0) / (d * (d - 1.0));
            const double ij = (double)i * j / (d * (d - 1.0));
            tri[posTri(i, j, d - i - j, d)] = (float)(1.0 - (ii - 2 * ij + jj));
        }
    for (Shape s : {Tri3, Tri4}) {
        SCOPED_TRACE(shapeName(s));
        float rt[2] = {tri[0], tri[0]};
        paletteRange(s, tri.data(), d, rt, 2 * d);
        EXPECT_NEAR(rt[1], 1.0f, 1e-5);
        EXPECT_NEAR(rt[0], 0.0f, 1e-5);
    }
}
