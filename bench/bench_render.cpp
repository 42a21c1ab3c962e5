// Compact GPU arrays: renumbering by first use against a plain conversion
// of the same arrays (coordinates to float, numbers to 0-based), measured in
// the same run. The "ratio" counter is builder time / plain time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <vector>

#include "render/gpuarrays.h"

namespace {

// A grid of n x n vertices split into 2 (n - 1)^2 triangles, numbered from 1.
struct Grid {
    // nbrVer = n^2 and nbrTri = 2 (n-1)^2; for example, 130,050 triangles for n = 256 and
    // 2,093,058 for n = 1024.
    int nbrVer = 0, nbrTri = 0;
    std::vector<double> xyz;
    std::vector<int> tri;
    explicit Grid(int n)
    {
        nbrVer = n * n;
        xyz.resize(3 * static_cast<size_t>(nbrVer));
        for (int j = 0; j < n; j++)
            for (int i = 0; i < n; i++) {
                const size_t v = static_cast<size_t>(j) * n + i;
                xyz[3 * v] = i;
                xyz[3 * v + 1] = j;
                // Heights step by 0.1 from 0 up to 1.0, which matches the z range of the box the
                // benchmark builds.
                xyz[3 * v + 2] = 0.1 * ((i * 7 + j * 3) % 11);
            }
        for (int j = 0; j + 1 < n; j++)
            for (int i = 0; i + 1 < n; i++) {
                // The corners a, b, c, d of each cell are 1-based. For n = 3 the first cell gives
                // the triangles 1 2 5 and 1 5 4.
                const int a = j * n + i + 1, b = a + 1, c = a + n, d = c + 1;
                tri.insert(tri.end(), {a, b, d, a, d, c});
            }
        nbrTri = static_cast<int>(tri.size() / 3);
    }
};

double plainConversion(const Grid& g, const double s[4])
{
    const auto t0 = std::chrono::steady_clock::now();
    std::vector<float> xyz(g.xyz.size());
    for (size_t i = 0; i < g.xyz.size(); i += 3)
        for (int d = 0; d < 3; d++)
            xyz[i + d] = static_cast<float>((g.xyz[i + d] - s[d]) * s[3]);
    std::vector<int> idx(g.tri.size());
    for (size_t i = 0; i < g.tri.size(); i++)
        idx[i] = g.tri[i] - 1;
    benchmark::DoNotOptimize(xyz.data());
    benchmark::DoNotOptimize(idx.data());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_BuildGpuMesh(benchmark::State& state)
{
    const Grid g(static_cast<int>(state.range(0)));
    // The grid's bounding box as min, max pairs: x and y span 0..n-1, and z spans 0..1.
    const double box[6] = {0, state.range(0) - 1.0, 0, state.range(0) - 1.0, 0, 1};
    double s[4];
    computeSceneScaling(box, s);
    double builder = 0, plain = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        GpuMeshArrays* m = buildGpuMesh(s, g.nbrVer, g.xyz.data(), g.nbrTri, g.tri.data(), 3);
        builder += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        benchmark::DoNotOptimize(m);
        freeGpuMeshArrays(m);
        // The plain conversion runs with timing paused, so only the builder adds to the
        // framework's time, and ratio = builder / plain.
        state.PauseTiming();
        plain += plainConversion(g, s);
        state.ResumeTiming();
    }
    state.counters["triangles"] = g.nbrTri;
    state.counters["ratio"] = plain > 0 ? builder / plain : 0;
}
BENCHMARK(BM_BuildGpuMesh)->Arg(256)->Arg(1024)->Unit(benchmark::kMillisecond);

} // namespace
