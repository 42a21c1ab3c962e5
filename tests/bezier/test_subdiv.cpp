// Subdivision of Bezier edges, triangles and quadrilaterals: the worked
// splits, every piece reproducing the parent polynomial on its part of the
// element, and the argument checks.
#include "bezier/bezier.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

double binom(int n, int k)
{
    double r = 1.0;
    for (int q = 1; q <= k; ++q)
        r = r * (n - k + q) / q;
    return r;
}

// Value of an edge in lattice order at parameter t (from c[0]).
double edgeValue(const float* c, int d, double t)
{
    double s = 0.0;
    for (int a = 0; a <= d; ++a)
        s += c[a] * binom(d, a) * std::pow(t, a) * std::pow(1.0 - t, d - a);
    return s;
}

// Value of a triangle in posTri order at the barycentric point (pi, pj, pk)
// weighting the i-, j- and k-vertex.
double triValue(const float* c, int d, double pi, double pj, double pk)
{
    double s = 0.0;
    for (int i = 0; i <= d; ++i)
        for (int j = 0; i + j <= d; ++j) {
            const int k = d - i - j;
            s += c[posTri(i, j, k, d)] * binom(d, i) * binom(d - i, j) * std::pow(pi, i) *
                 std::pow(pj, j) * std::pow(pk, k);
        }
    return s;
}

// Value of a quadrilateral in posQua order at (x, y): x along i, y along j.
double quadValue(const float* c, int d, double x, double y)
{
    double s = 0.0;
    for (int i = 0; i <= d; ++i)
        for (int j = 0; j <= d; ++j)
            s += c[posQua(i, j, d)] * binom(d, i) * std::pow(x, i) * std::pow(1.0 - x, d - i) *
                 binom(d, j) * std::pow(y, j) * std::pow(1.0 - y, d - j);
    return s;
}

int triSize(int d) { return (d + 1) * (d + 2) / 2; }

std::vector<float> randomValues(int n, std::mt19937& rng)
{
    std::uniform_real_distribution<float> val(-1.0f, 1.0f);
    std::vector<float> c(n);
    for (float& v : c)
        v = val(rng);
    return c;
}

// A pointer value that no allocation returns, to see whether a result
// pointer was written.
float* const kUntouched = reinterpret_cast<float*>(alignof(float) * 4099);

} // namespace

TEST(SubdivideBezier, WorkedSplits)
{
    const float edge[3] = {1, 10, 100};
    float* r = nullptr;
    orv_SubdivideBezierEdge(edge, &r, 2, 0.5f, 0.5f);
    ASSERT_NE(r, nullptr);
    const float edgeExpected[6] = {1, 5.5f, 30.25f, 30.25f, 55, 100};
    for (int k = 0; k < 6; ++k)
        EXPECT_FLOAT_EQ(r[k], edgeExpected[k]) << k;
    free(r);

    // Degree-1 triangle: position 0 holds (0, 1, 0), 1 holds (0, 0, 1),
    // 2 holds (1, 0, 0).
    const float tri[3] = {1, 10, 100};
    const float third = 1.0f / 3.0f;
    r = nullptr;
    orv_SubdivideBezierTriangle4(tri, &r, 1, third, third, third);
    ASSERT_NE(r, nullptr);
    const float tri4Expected[12] = {50.5f, 55, 100, 1, 5.5f, 50.5f, 5.5f, 10, 55, 55, 50.5f, 5.5f};
    for (int k = 0; k < 12; ++k)
        EXPECT_FLOAT_EQ(r[k], tri4Expected[k]) << k;
    free(r);

    r = nullptr;
    orv_SubdivideBezierTriangle3(tri, &r, 1, 0.5f, 0.25f, 0.25f);
    ASSERT_NE(r, nullptr);
    const float p = 0.5f * 100 + 0.25f * 1 + 0.25f * 10;
    const float tri3Expected[9] = {1, 10, p, p, 10, 100, 1, p, 100};
    for (int k = 0; k < 9; ++k)
        EXPECT_FLOAT_EQ(r[k], tri3Expected[k]) << k;
    free(r);
}

// Each piece of every split, at degrees 1 to 10, is the parent polynomial
// restricted to the piece: its value at a point of the piece equals the
// parent's value at the matching point of the element.
TEST(SubdivideBezier, PiecesReproduceTheParent)
{
    std::mt19937 rng(77);
    std::uniform_real_distribution<double> u01(0.0, 1.0);
    const double tol = 2e-5;
    for (int d = 1; d <= 10; ++d) {
        SCOPED_TRACE("degree " + std::to_string(d));
        {
            SCOPED_TRACE("edge");
            const std::vector<float> c = randomValues(d + 1, rng);
            const float a = 0.3f, b = 0.7f; // split point at b
            float* r = nullptr;
            orv_SubdivideBezierEdge(c.data(), &r, d, a, b);
            ASSERT_NE(r, nullptr);
            EXPECT_FLOAT_EQ(r[0], c[0]);
            EXPECT_FLOAT_EQ(r[2 * d + 1], c[d]);
            EXPECT_EQ(r[d], r[d + 1]);
            for (int q = 0; q < 5; ++q) {
                const double tau = u01(rng);
                EXPECT_NEAR(edgeValue(r, d, tau), edgeValue(c.data(), d, tau * b), tol);
                EXPECT_NEAR(edgeValue(r + d + 1, d, tau), edgeValue(c.data(), d, b + tau * (1 - b)),
                            tol);
            }
            free(r);
        }
        {
            SCOPED_TRACE("quadrilateral");
            const int n = (d + 1) * (d + 1);
            const std::vector<float> c = randomValues(n, rng);
            const float s = 0.6f, t = 0.25f; // split at 1 - s along i, 1 - t along j
            const double xs = 1.0 - s, ys = 1.0 - t;
            float* r = nullptr;
            orv_SubdivideBezierQuadrilateral(c.data(), &r, d, s, t);
            ASSERT_NE(r, nullptr);
            const double x0[4] = {0, xs, 0, xs}, x1[4] = {xs, 1, xs, 1};
            const double y0[4] = {0, 0, ys, ys}, y1[4] = {ys, ys, 1, 1};
            for (int piece = 0; piece < 4; ++piece)
                for (int q = 0; q < 4; ++q) {
                    const double px = u01(rng), py = u01(rng);
                    EXPECT_NEAR(quadValue(r + piece * n, d, px, py),
                                quadValue(c.data(), d, x0[piece] + px * (x1[piece] - x0[piece]),
                                          y0[piece] + py * (y1[piece] - y0[piece])),
                                tol)
                        << "piece " << piece;
                }
            free(r);
        }
        const int n = triSize(d);
        const std::vector<float> c = randomValues(n, rng);
        const float u = 0.2f, v = 0.5f, w = 0.3f;
        // Parent barycentric points (i, j, k weights) of each piece's corners.
        struct Pt {
            double p[3];
        };
        const Pt vi = {{1, 0, 0}}, vj = {{0, 1, 0}}, vk = {{0, 0, 1}}, mid = {{u, v, w}};
        {
            SCOPED_TRACE("triangle in three");
            float* r = nullptr;
            orv_SubdivideBezierTriangle3(c.data(), &r, d, u, v, w);
            ASSERT_NE(r, nullptr);
            const Pt corners[3][3] = {{mid, vj, vk}, {vi, mid, vk}, {vi, vj, mid}};
            for (int piece = 0; piece < 3; ++piece)
                for (int q = 0; q < 4; ++q) {
                    double l[3] = {u01(rng), u01(rng), u01(rng)};
                    const double sum = l[0] + l[1] + l[2];
                    double x[3] = {0, 0, 0};
                    for (int m = 0; m < 3; ++m)
                        for (int a = 0; a < 3; ++a)
                            x[a] += l[m] / sum * corners[piece][m].p[a];
                    EXPECT_NEAR(triValue(r + piece * n, d, l[0] / sum, l[1] / sum, l[2] / sum),
                                triValue(c.data(), d, x[0], x[1], x[2]), tol)
                        << "piece " << piece;
                }
            free(r);
        }
        {
            SCOPED_TRACE("triangle in four");
            float* r = nullptr;
            orv_SubdivideBezierTriangle4(c.data(), &r, d, u, v, w);
            ASSERT_NE(r, nullptr);
            const double al = u / (u + v), be = u / (u + w), ga = v / (v + w);
            const Pt eij = {{al, 1 - al, 0}}, eik = {{be, 0, 1 - be}}, ejk = {{0, ga, 1 - ga}};
            const Pt corners[4][3] = {
                {vi, eij, eik}, {eij, vj, ejk}, {eik, ejk, vk}, {ejk, eik, eij}};
            for (int piece = 0; piece < 4; ++piece)
                for (int q = 0; q < 4; ++q) {
                    double l[3] = {u01(rng), u01(rng), u01(rng)};
                    const double sum = l[0] + l[1] + l[2];
                    double x[3] = {0, 0, 0};
                    for (int m = 0; m < 3; ++m)
                        for (int a = 0; a < 3; ++a)
                            x[a] += l[m] / sum * corners[piece][m].p[a];
                    EXPECT_NEAR(triValue(r + piece * n, d, l[0] / sum, l[1] / sum, l[2] / sum),
                                triValue(c.data(), d, x[0], x[1], x[2]), tol)
                        << "piece " << piece;
                }
            free(r);
        }
    }
}

// The four-way split at the centre cuts every side at its midpoint, as the
// palette uses it: pieces that share a side agree on it exactly.
TEST(SubdivideBezier, FourWaySplitPiecesShareTheirSides)
{
    std::mt19937 rng(5);
    const float third = 0.33333334f;
    for (int d = 2; d <= 10; ++d) {
        SCOPED_TRACE(d);
        const std::vector<float> c = randomValues(triSize(d), rng);
        float* r = nullptr;
        orv_SubdivideBezierTriangle4(c.data(), &r, d, third, third, third);
        ASSERT_NE(r, nullptr);
        const int n = triSize(d);
        const float* p0 = r;
        const float* p1 = r + n;
        const float* p2 = r + 2 * n;
        const float* p3 = r + 3 * n;
        for (int m = 0; m <= d; ++m) {
            EXPECT_EQ(p0[posTri(0, m, d - m, d)], p3[posTri(0, d - m, m, d)]) << m;
            EXPECT_EQ(p1[posTri(m, 0, d - m, d)], p3[posTri(d - m, 0, m, d)]) << m;
            EXPECT_EQ(p2[posTri(m, d - m, 0, d)], p3[posTri(d - m, m, 0, d)]) << m;
            // Outer sides: piece 0 and piece 1 meet at the midpoint of i-j.
        }
        EXPECT_EQ(p0[posTri(0, d, 0, d)], p1[posTri(d, 0, 0, d)]);
        EXPECT_EQ(p1[posTri(0, 0, d, d)], p2[posTri(0, d, 0, d)]);
        EXPECT_EQ(p0[posTri(0, 0, d, d)], p2[posTri(d, 0, 0, d)]);
        free(r);
    }
}

TEST(SubdivideBezier, DegreeBelowOneGivesNoResult)
{
    const float c[4] = {1, 2, 3, 4};
    struct Case {
        const char* name;
        void (*split)(const float*, float**);
    } cases[] = {
        {"edge", [](const float* v, float** r) { orv_SubdivideBezierEdge(v, r, 0, 0.5f, 0.5f); }},
        {"triangle3", [](const float* v,
                         float** r) { orv_SubdivideBezierTriangle3(v, r, 0, 0.2f, 0.3f, 0.5f); }},
        {"triangle4", [](const float* v,
                         float** r) { orv_SubdivideBezierTriangle4(v, r, -1, 0.2f, 0.3f, 0.5f); }},
        {"triangle", [](const float* v,
                        float** r) { orv_SubdivideBezierTriangle(3, v, r, 0, 0.2f, 0.3f, 0.5f); }},
        {"quadrilateral",
         [](const float* v, float** r) { orv_SubdivideBezierQuadrilateral(v, r, 0, 0.5f, 0.5f); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        float* r = kUntouched;
        testing::internal::CaptureStdout();
        k.split(c, &r);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "no subdivision\n");
        EXPECT_EQ(r, nullptr);
    }
}

// The four-way split's closed form multiplies factorials up to d! in 32-bit
// integers: above degree 12 it gives no result rather than a wrong one.
TEST(SubdivideBezier, FourWaySplitAboveDegreeTwelveGivesNoResult)
{
    std::vector<float> c(14 * 15 / 2, 1.0f);
    float* r = kUntouched;
    orv_SubdivideBezierTriangle4(c.data(), &r, 13, 0.3f, 0.3f, 0.4f);
    EXPECT_EQ(r, nullptr);
    std::vector<float> c12(13 * 14 / 2, 1.0f);
    orv_SubdivideBezierTriangle4(c12.data(), &r, 12, 0.3f, 0.3f, 0.4f);
    ASSERT_NE(r, nullptr);
    // A constant stays constant in every piece.
    for (int k = 0; k < 4 * 13 * 14 / 2; ++k)
        ASSERT_NEAR(r[k], 1.0f, 1e-4f) << k;
    free(r);
}

TEST(SubdivideBezier, TriangleWeightAndPieceChecks)
{
    const float c[6] = {1, 2, 3, 4, 5, 6};
    const std::string bad = " unproper input arguments u, v, w for triangle subdivision";
    struct Case {
        int pieces;
        float u, v, w;
        bool accepted;
    } cases[] = {
        {4, 1e-6f, 0.5f, 0.5f, false},    // the float nearest 1e-6 lies below it
        {4, 0.5f, 0.5f, 0.999999f, true}, // the float nearest 0.999999 lies below it
        {3, 0.9f, 0.9f, 0.9f, true},      // no check on the sum
        {4, 0.0f, 0.5f, 0.5f, false},     {3, 0.5f, 1.0f, 0.5f, false},
        {4, 0.5f, 0.5f, -0.1f, false},    {4, 0.33333334f, 0.33333334f, 0.33333334f, true},
        {3, 2e-6f, 0.5f, 0.5f, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.pieces << ": " << k.u << ", " << k.v << ", " << k.w);
        float* r = kUntouched;
        testing::internal::CaptureStdout();
        orv_SubdivideBezierTriangle(k.pieces, c, &r, 2, k.u, k.v, k.w);
        const std::string out = testing::internal::GetCapturedStdout();
        if (k.accepted) {
            EXPECT_EQ(out, "");
            ASSERT_NE(r, kUntouched);
            ASSERT_NE(r, nullptr);
            // The j-vertex (position 0) stays a corner of piece 0 of the
            // three-way split and of piece 1 of the four-way split.
            EXPECT_EQ(r[k.pieces == 3 ? 0 : 6], c[0]);
            free(r);
        } else {
            EXPECT_EQ(out, bad);
            EXPECT_EQ(r, nullptr);
        }
    }
    for (int pieces : {2, 5, 0}) {
        SCOPED_TRACE(pieces);
        float* r = kUntouched;
        testing::internal::CaptureStdout();
        orv_SubdivideBezierTriangle(pieces, c, &r, 2, 0.3f, 0.3f, 0.4f);
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  " subdvision in " + std::to_string(pieces) +
                      " of a HO triangle not implemented\n");
        EXPECT_EQ(r, nullptr);
    }
}

TEST(SubdivideBezier, FactorialAndIntegerPower)
{
    const struct {
        int n, f;
    } facts[] = {{0, 1}, {1, 1}, {5, 120}, {10, 3628800}, {12, 479001600}};
    for (const auto& k : facts)
        EXPECT_EQ(orv_Factorial(k.n), k.f) << k.n;
    testing::internal::CaptureStderr();
    EXPECT_EQ(orv_Factorial(-1), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "No negative factorial !\n");

    const struct {
        float x;
        int n;
        float expected;
    } powers[] = {{0.0f, 0, 1.0f},    {3.0f, 0, 1.0f},         {2.0f, -2, 0.25f}, {1.5f, 3, 3.375f},
                  {-2.0f, 5, -32.0f}, {0.5f, 10, 1.0f / 1024}, {4.0f, -1, 0.25f}};
    for (const auto& k : powers)
        EXPECT_FLOAT_EQ(orv_IntPower(k.x, k.n), k.expected) << k.x << "^" << k.n;
    EXPECT_TRUE(std::isinf(orv_IntPower(0.0f, -1)));
}
