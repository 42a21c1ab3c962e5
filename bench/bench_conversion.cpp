// Lagrange-to-Bezier conversion: throughput of the generated kernels of the
// triangle of degree 10, the quadrilateral of degree 10 and the hexahedron of
// degree 6, and of orv_LagrangeToBezier on a million triangles of degree 2,
// 3 and 4 with 3 components, each beside a dense K.f product over the same
// elements measured in the same run (counter "speedup" = dense time / ours;
// the dense conversion of the triangles follows the dispatcher's algorithm
// with the dense product in place of the kernel).
#include "bezier/bezier.h"
#include "bezier/kernels/kernels.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

typedef void (*Kernel)(int, const float*, float*);
typedef std::chrono::steady_clock Clock;

// Dense conversion matrix of a kernel, column by column from unit inputs
// (its values only matter for the cost of the product).
std::vector<double> denseMatrix(Kernel kernel, int n)
{
    std::vector<double> k((size_t)n * n);
    std::vector<float> in(n, 0.0f), out(n);
    for (int j = 0; j < n; ++j) {
        in[j] = 1;
        kernel(1, in.data(), out.data());
        in[j] = 0;
        for (int i = 0; i < n; ++i)
            k[(size_t)i * n + j] = out[i];
    }
    return k;
}

// out = K in for nbrComp interleaved components, row by row in double.
void denseProduct(const std::vector<double>& k, int n, int nbrComp, const float* in, float* out)
{
    for (int c = 0; c < nbrComp; ++c)
        for (int i = 0; i < n; ++i) {
            const double* row = k.data() + (size_t)i * n;
            double acc = 0;
            for (int j = 0; j < n; ++j)
                acc += row[j] * (double)in[j * nbrComp + c];
            out[i * nbrComp + c] = (float)acc;
        }
}

std::vector<float> randomValues(size_t count)
{
    std::mt19937 rng(12345);
    std::uniform_real_distribution<float> dist(-1, 1);
    std::vector<float> v(count);
    for (float& x : v)
        x = dist(rng);
    return v;
}

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// One kernel over a batch of distinct elements, then the dense product over
// the same batch.
void kernelVsDense(benchmark::State& state, Kernel kernel, int n)
{
    const int batch = 512;
    const std::vector<float> in = randomValues((size_t)n * batch);
    std::vector<float> out((size_t)n * batch);
    const std::vector<double> k = denseMatrix(kernel, n);
    double tKernel = 0, tDense = 0;
    int64_t elements = 0;
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        for (int e = 0; e < batch; ++e)
            kernel(1, in.data() + (size_t)e * n, out.data() + (size_t)e * n);
        benchmark::DoNotOptimize(out.data());
        const Clock::time_point t1 = Clock::now();
        for (int e = 0; e < batch; ++e)
            denseProduct(k, n, 1, in.data() + (size_t)e * n, out.data() + (size_t)e * n);
        benchmark::DoNotOptimize(out.data());
        const Clock::time_point t2 = Clock::now();
        tKernel += seconds(t1 - t0);
        tDense += seconds(t2 - t1);
        elements += batch;
    }
    state.counters["kernel_elem_per_s"] = elements / tKernel;
    state.counters["dense_elem_per_s"] = elements / tDense;
    state.counters["speedup"] = tDense / tKernel;
}

void BM_KernelTriP10(benchmark::State& state) { kernelVsDense(state, LagrangeToBezierTriP10, 66); }
void BM_KernelQuadQ10(benchmark::State& state)
{
    kernelVsDense(state, LagrangeToBezierQuadQ10, 121);
}
void BM_KernelHexaQ6(benchmark::State& state) { kernelVsDense(state, LagrangeToBezierHexaQ6, 343); }

// A structured mesh of triangles of degree p with shared nodes: m x m cells,
// two triangles each, nodes on the global lattice of (p m + 1)^2 points.
struct TriangleMesh {
    int nodes = 0;
    int elements = 0;
    int perElement = 0;
    std::vector<int> elementNodes;
};

TriangleMesh makeTriangleMesh(int p, int m)
{
    TriangleMesh mesh;
    const int side = p * m + 1;
    mesh.nodes = side * side;
    mesh.elements = 2 * m * m;
    mesh.perElement = orv_NodesPerElement(OrvShapeTriangle, p);
    mesh.elementNodes.reserve((size_t)mesh.elements * mesh.perElement);
    const int* lattice = NodeToLattice(OrvShapeTriangle, p);
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < m; ++j) {
            const int cells[2][3][2] = {{{i, j}, {i + 1, j}, {i, j + 1}},
                                        {{i + 1, j + 1}, {i, j + 1}, {i + 1, j}}};
            for (const auto& t : cells)
                for (int k = 0; k < mesh.perElement; ++k) {
                    const int* l = lattice + 3 * k;
                    const int x = l[0] * t[0][0] + l[1] * t[1][0] + l[2] * t[2][0];
                    const int y = l[0] * t[0][1] + l[1] * t[1][1] + l[2] * t[2][1];
                    mesh.elementNodes.push_back(x * side + y);
                }
        }
    return mesh;
}

// The dispatcher's algorithm with the dense product in place of the kernel:
// gather each element from the field as it was, convert, keep the first
// element's values of every non-vertex node, write them back at the end.
// Its work storage is allocated per call, as the dispatcher's is.
void denseConversion(const std::vector<double>& k, const TriangleMesh& mesh, int nbrComp,
                     float* values)
{
    const int n = mesh.perElement;
    std::vector<unsigned char> written(mesh.nodes, 0);
    std::unique_ptr<float[]> copy(new float[(size_t)mesh.nodes * nbrComp]);
    std::vector<float> bufIn((size_t)n * nbrComp), bufOut((size_t)n * nbrComp);
    for (int e = 0; e < mesh.elements; ++e) {
        const int* nodes = mesh.elementNodes.data() + (size_t)e * n;
        for (int q = 0; q < n; ++q)
            for (int c = 0; c < nbrComp; ++c)
                bufIn[q * nbrComp + c] = values[(size_t)nodes[q] * nbrComp + c];
        denseProduct(k, n, nbrComp, bufIn.data(), bufOut.data());
        for (int q = 3; q < n; ++q) {
            const int g = nodes[q];
            if (written[g])
                continue;
            written[g] = 1;
            for (int c = 0; c < nbrComp; ++c)
                copy[(size_t)g * nbrComp + c] = bufOut[q * nbrComp + c];
        }
    }
    for (int g = 0; g < mesh.nodes; ++g)
        if (written[g])
            for (int c = 0; c < nbrComp; ++c)
                values[(size_t)g * nbrComp + c] = copy[(size_t)g * nbrComp + c];
}

// orv_LagrangeToBezier on about a million triangles with 3 components, and
// the same conversion with the dense product.
void dispatcherVsDense(benchmark::State& state, int p, Kernel kernel)
{
    const int m = 708; // 2 x 708^2 = 1,002,528 triangles
    const TriangleMesh mesh = makeTriangleMesh(p, m);
    const int nbrComp = 3, n = mesh.perElement;
    const std::vector<float> field = randomValues((size_t)mesh.nodes * nbrComp);
    std::vector<float> values;
    const std::vector<double> k = denseMatrix(kernel, n);
    double tOurs = 0, tDense = 0;
    int64_t elements = 0;
    for (auto _ : state) {
        values = field;
        const Clock::time_point t0 = Clock::now();
        orv_LagrangeToBezier(mesh.nodes, p, values.data(), nbrComp, mesh.elements,
                             mesh.elementNodes.data(), n);
        benchmark::DoNotOptimize(values.data());
        const Clock::time_point t1 = Clock::now();
        values = field;
        const Clock::time_point t2 = Clock::now();
        denseConversion(k, mesh, nbrComp, values.data());
        benchmark::DoNotOptimize(values.data());
        const Clock::time_point t3 = Clock::now();
        tOurs += seconds(t1 - t0);
        tDense += seconds(t3 - t2);
        elements += mesh.elements;
    }
    state.counters["elem_per_s"] = elements / tOurs;
    state.counters["dense_elem_per_s"] = elements / tDense;
    state.counters["speedup"] = tDense / tOurs;
}

void BM_LagrangeToBezierTriP2(benchmark::State& state)
{
    dispatcherVsDense(state, 2, LagrangeToBezierTriP2);
}
void BM_LagrangeToBezierTriP3(benchmark::State& state)
{
    dispatcherVsDense(state, 3, LagrangeToBezierTriP3);
}
void BM_LagrangeToBezierTriP4(benchmark::State& state)
{
    dispatcherVsDense(state, 4, LagrangeToBezierTriP4);
}

} // namespace

BENCHMARK(BM_KernelTriP10);
BENCHMARK(BM_KernelQuadQ10);
BENCHMARK(BM_KernelHexaQ6);
BENCHMARK(BM_LagrangeToBezierTriP2)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LagrangeToBezierTriP3)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LagrangeToBezierTriP4)->Unit(benchmark::kMillisecond)->Iterations(3);
