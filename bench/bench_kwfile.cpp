// Keyword-file reading throughput: open and read every keyword of the
// benchmark tetrahedral mesh (binary v2 and its ASCII twin), against a plain
// fread of the same file measured in the same run.
#include "bench_files.h"
#include "kwfile/kwfile.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

double seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

// Reads the whole file with one fread into a buffer of its size, as a
// loader that takes the bytes as they stand would; the buffer is reused
// between iterations like the mesh arrays are.
int64_t plainFread(const std::string& path, std::vector<char>& buf)
{
    FILE* f = fopen(path.c_str(), "rb");
    if (!f)
        return 0;
    int64_t total = (int64_t)fread(buf.data(), 1, buf.size(), f);
    fclose(f);
    benchmark::DoNotOptimize(buf.data());
    return total;
}

struct MeshArrays {
    std::vector<double> xyz;
    std::vector<int32_t> verRef;
    std::vector<int32_t> tet; // 4 nodes and the reference per element
};

bool readMesh(const std::string& path, MeshArrays& a)
{
    int ver = 0, dim = 0;
    KwfMesh* m = kwf_OpenMesh(path.c_str(), 1, &ver, &dim);
    if (!m)
        return false;
    int64_t nv = kwf_StatKeyword(m, KWF_Vertices);
    int64_t nt = kwf_StatKeyword(m, KWF_Tetrahedra);
    a.xyz.resize((size_t)(3 * nv));
    a.verRef.resize((size_t)nv);
    a.tet.resize((size_t)(5 * nt));
    bool ok = kwf_GetBlock(m, KWF_Vertices, 1, nv, 0, nullptr, nullptr, KWF_DOUBLE_VEC, 3, &a.xyz[0],
                           &a.xyz[(size_t)(3 * (nv - 1))], KWF_INT32, &a.verRef[0], &a.verRef[(size_t)(nv - 1)]) &&
              kwf_GetBlock(m, KWF_Tetrahedra, 1, nt, 0, nullptr, nullptr, KWF_INT32_VEC, 5, &a.tet[0],
                           &a.tet[(size_t)(5 * (nt - 1))]);
    kwf_CloseMesh(m);
    return ok;
}

void readBenchmark(benchmark::State& state, bool ascii)
{
    const std::string path = belune_bench::tetMeshFile(ascii);
    struct stat st;
    if (path.empty() || stat(path.c_str(), &st) != 0) {
        state.SkipWithError("cannot write the benchmark mesh");
        return;
    }
    const double mb = (double)st.st_size / 1e6;
    MeshArrays arrays;
    std::vector<char> whole((size_t)st.st_size);
    plainFread(path, whole);
    if (!readMesh(path, arrays)) { // also warms the page cache
        state.SkipWithError("reading the benchmark mesh failed");
        return;
    }
    double ourTime = 0, freadTime = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(plainFread(path, whole));
        auto t1 = std::chrono::steady_clock::now();
        freadTime += seconds(t0, t1);
        state.ResumeTiming();
        auto t2 = std::chrono::steady_clock::now();
        bool ok = readMesh(path, arrays);
        auto t3 = std::chrono::steady_clock::now();
        ourTime += seconds(t2, t3);
        if (!ok)
            state.SkipWithError("reading failed");
        benchmark::DoNotOptimize(arrays.tet.data());
    }
    const double n = (double)state.iterations();
    state.SetBytesProcessed((int64_t)st.st_size * state.iterations());
    state.counters["file_MB"] = mb;
    state.counters["read_MB/s"] = mb * n / ourTime;
    state.counters["fread_MB/s"] = mb * n / freadTime;
    state.counters["ratio_to_fread"] = freadTime / ourTime;
}

void BM_KwfReadTetMeshBinary(benchmark::State& state) { readBenchmark(state, false); }
void BM_KwfReadTetMeshAscii(benchmark::State& state) { readBenchmark(state, true); }

BENCHMARK(BM_KwfReadTetMeshBinary)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_KwfReadTetMeshAscii)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
