// Bezier evaluation and range bounds.
//
// Evaluations: points per second for tetrahedra of degree 6, the degree-6
// hexahedron and prisms of degree 3, with the ratio to a plain dot product
// of the element's control values with precomputed weights, timed in the
// same run (what a table-driven evaluation at fixed points would cost).
//
// Range bounds: time per element as the palette calls them (depth 2d), for
// smooth fields and for the degree-10 field whose maximum lies along a line,
// with the number of pieces visited (counted by walking the same hull test
// over the public subdivisions) and the ratio to one subdivision.
#include "bezier/bezier.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

// Random points of the element, in the evaluator's coordinates.
struct Point {
    double x[4];
};

std::vector<Point> randomPoints(int shape, int count)
{
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> u01(0.0, 1.0);
    std::vector<Point> pts(count);
    for (Point& p : pts) {
        if (shape == OrvShapeTetrahedron || shape == OrvShapePrism) {
            const int nb = shape == OrvShapeTetrahedron ? 4 : 3;
            double s = 0.0;
            for (int q = 0; q < nb; ++q)
                s += p.x[q] = -std::log(1.0 - u01(rng));
            for (int q = 0; q < nb; ++q)
                p.x[q] /= s;
            if (shape == OrvShapePrism)
                p.x[3] = u01(rng);
        } else {
            for (double& v : p.x)
                v = u01(rng);
        }
    }
    return pts;
}

double evaluate(int shape, const float* c, int d, const double* x)
{
    switch (shape) {
    case OrvShapeTetrahedron:
        return orv_EvaluateValueOnTetrahedra(c, d, x[0], x[1], x[2], x[3]);
    case OrvShapePrism:
        return orv_EvaluateValueOnPrism(c, d, x[0], x[1], x[2], x[3]);
    default:
        return orv_EvaluateValueOnHexahedra(c, d, x[0], x[1], x[2]);
    }
}

void BM_Evaluate(benchmark::State& state, int shape, int degree)
{
    const int n = orv_NodesPerElement(shape, degree);
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> val(-1.0f, 1.0f);
    std::vector<float> c(n);
    for (float& v : c)
        v = val(rng);
    const std::vector<Point> pts = randomPoints(shape, 1024);
    // The node-ordering tables are built on first use: not part of the timing.
    benchmark::DoNotOptimize(evaluate(shape, c.data(), degree, pts[0].x));
    size_t k = 0;
    const auto e0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        benchmark::DoNotOptimize(evaluate(shape, c.data(), degree, pts[k].x));
        k = (k + 1) & 1023;
    }
    const double evalSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - e0).count();
    // Baseline in the same run: the dot product of the control values with
    // n weights per point, as many points as evaluations.
    std::vector<double> weights(n * 16);
    for (double& w : weights)
        w = val(rng);
    const int64_t iters = state.iterations();
    const auto t0 = std::chrono::steady_clock::now();
    double sink = 0.0;
    for (int64_t it = 0; it < iters; ++it) {
        const double* w = weights.data() + (it & 15) * n;
        double s = 0.0;
        for (int j = 0; j < n; ++j)
            s += w[j] * c[j];
        sink += s;
        benchmark::DoNotOptimize(sink);
    }
    const double dotSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.counters["evals_per_s"] = benchmark::Counter((double)iters, benchmark::Counter::kIsRate);
    state.counters["dot_ns"] = benchmark::Counter(iters ? 1e9 * dotSeconds / (double)iters : 0.0);
    state.counters["vs_dot"] = dotSeconds > 0.0 ? evalSeconds / dotSeconds : 0.0;
    state.counters["nodes"] = n;
}

// ---- Range bounds ----

enum RangeShape { Edge, Tri4, Quad };

int sizeOf(RangeShape s, int d)
{
    return s == Edge ? d + 1 : s == Quad ? (d + 1) * (d + 1) : (d + 1) * (d + 2) / 2;
}

const float kThird = 0.33333334f;

float* splitOnce(RangeShape s, const float* c, int d)
{
    float* r = nullptr;
    if (s == Edge)
        orv_SubdivideBezierEdge(c, &r, d, 0.5f, 0.5f);
    else if (s == Quad)
        orv_SubdivideBezierQuadrilateral(c, &r, d, 0.5f, 0.5f);
    else
        orv_SubdivideBezierTriangle(4, c, &r, d, kThird, kThird, kThird);
    return r;
}

void paletteRange(RangeShape s, const float* c, int d, float range[2])
{
    if (s == Edge)
        orv_BezierEdgeRange(c, d, 0.5f, 0.5f, range, 2 * d);
    else if (s == Quad)
        orv_BezierQuadrilateralRange(c, d, 0.5f, 0.5f, range, 2 * d);
    else
        orv_BezierTriangleRange(4, c, d, kThird, kThird, kThird, range, 2 * d);
}

// The hull-test walk of the range bound over the public subdivisions,
// counting the pieces it examines; it ends with the same range.
void countPieces(RangeShape s, const float* c, int d, float range[2], int depth, long* pieces)
{
    float* split = splitOnce(s, c, d);
    if (!split)
        return;
    const int n = sizeOf(s, d);
    const int count = s == Edge ? 2 : 4;
    for (int p = 0; p < count; ++p) {
        const float* q = split + p * n;
        ++*pieces;
        float lo = q[0], hi = q[0];
        for (int k = 1; k < n; ++k)
            lo = std::min(lo, q[k]), hi = std::max(hi, q[k]);
        if (!(hi > range[1] || lo < range[0]))
            continue;
        const int corners[4] = {0, d, s == Quad ? d * (d + 1) : n - 1, n - 1};
        for (int k : corners)
            range[0] = std::min(range[0], q[k]), range[1] = std::max(range[1], q[k]);
        if (depth > 0)
            countPieces(s, q, d, range, depth - 1, pieces);
    }
    free(split);
}

// Smooth fields: control values sampled from a smooth function at the
// lattice points (the Bernstein approximation of that function).
// Pathological field: 1 - (x - y)^2 (quadrilateral) or 1 - (l0 - l1)^2
// (triangle, barycentric weights), whose maximum lies along a line.
std::vector<float> field(RangeShape s, int d, bool pathological, int seed)
{
    std::vector<float> c(sizeOf(s, d));
    const double ph = 0.37 * seed;
    if (s == Edge) {
        for (int a = 0; a <= d; ++a)
            c[a] = (float)std::sin(3.0 * a / d + ph);
    } else if (s == Quad) {
        for (int i = 0; i <= d; ++i)
            for (int j = 0; j <= d; ++j) {
                const double x = (double)i / d, y = (double)j / d;
                double v = std::sin(3 * x + ph) * std::cos(2 * y - ph);
                if (pathological)
                    v = 1.0 - (i * (i - 1.0) / (d * (d - 1.0)) - 2.0 * i * j / (d * d) +
                               j * (j - 1.0) / (d * (d - 1.0)));
                c[posQua(i, j, d)] = (float)v;
            }
    } else {
        for (int i = 0; i <= d; ++i)
            for (int j = 0; i + j <= d; ++j) {
                const double x = (double)i / d, y = (double)j / d;
                double v = std::sin(3 * x + ph) * std::cos(2 * y - ph);
                if (pathological)
                    v = 1.0 - (i * (i - 1.0) - 2.0 * i * j + j * (j - 1.0)) / (d * (d - 1.0));
                c[posTri(i, j, d - i - j, d)] = (float)v;
            }
    }
    return c;
}

void BM_Range(benchmark::State& state, RangeShape s, bool pathological)
{
    const int d = (int)state.range(0);
    std::vector<std::vector<float>> fields;
    for (int seed = 0; seed < 8; ++seed)
        fields.push_back(field(s, d, pathological, seed));
    // Pieces visited per element, and a check that the walk agrees with
    // the library.
    long pieces = 0;
    for (const std::vector<float>& f : fields) {
        float a[2] = {f[0], f[0]}, b[2] = {f[0], f[0]};
        paletteRange(s, f.data(), d, a);
        countPieces(s, f.data(), d, b, 2 * d, &pieces);
        if (a[0] != b[0] || a[1] != b[1]) {
            state.SkipWithError("piece count walk disagrees with the range bound");
            return;
        }
    }
    size_t k = 0;
    const auto r0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const std::vector<float>& f = fields[k];
        float r[2] = {f[0], f[0]};
        paletteRange(s, f.data(), d, r);
        benchmark::DoNotOptimize(r);
        k = (k + 1) & 7;
    }
    const double rangeSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - r0).count();
    // One subdivision of the same element, timed in the same run.
    const int reps = 2000;
    const auto t0 = std::chrono::steady_clock::now();
    for (int q = 0; q < reps; ++q) {
        float* r = splitOnce(s, fields[q & 7].data(), d);
        if (r)
            benchmark::DoNotOptimize(r[0]);
        free(r);
    }
    const double splitSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / reps;
    state.counters["elements_per_s"] =
        benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
    state.counters["pieces_per_element"] = (double)pieces / (double)fields.size();
    state.counters["split_us"] = 1e6 * splitSeconds;
    const double perElement = rangeSeconds / std::max(1.0, (double)state.iterations());
    state.counters["vs_split"] = splitSeconds > 0.0 ? perElement / splitSeconds : 0.0;
}

} // namespace

BENCHMARK_CAPTURE(BM_Evaluate, TetraP6, (int)OrvShapeTetrahedron, 6);
BENCHMARK_CAPTURE(BM_Evaluate, HexaQ6, (int)OrvShapeHexahedron, 6);
BENCHMARK_CAPTURE(BM_Evaluate, PrismP3, (int)OrvShapePrism, 3);

BENCHMARK_CAPTURE(BM_Range, EdgeSmooth, Edge, false)->Arg(4)->Arg(10);
BENCHMARK_CAPTURE(BM_Range, TriangleSmooth, Tri4, false)->Arg(4)->Arg(10);
BENCHMARK_CAPTURE(BM_Range, QuadSmooth, Quad, false)->Arg(4)->Arg(10);
BENCHMARK_CAPTURE(BM_Range, TriangleLineMaximum, Tri4, true)
    ->Arg(10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Range, QuadLineMaximum, Quad, true)->Arg(10)->Unit(benchmark::kMillisecond);
