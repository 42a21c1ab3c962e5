// Keyword-file reading throughput:
//  - open and read every keyword of the structured benchmark tetrahedral mesh
//    (binary v2 and its ASCII twin), against a plain fread of the same file
//    measured in the same run;
//  - the ASCII read of meshes as generators write them (vertices and
//    elements in random order, full-precision reals) with 1, 2 and 8
//    threads, in MB/s (target: 1 GB/s on 8 cores for the 2.8M-tetrahedron
//    file);
//  - one keyword read in 1,024-line chunks as a ratio to the same keyword
//    read in one call, ASCII and binary version 4 (target: at most 1.2).
#include "bench_files.h"
#include "kwfile/kwf_internal.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <numeric>
#include <random>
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
    bool ok = kwf_GetBlock(m, KWF_Vertices, 1, nv, 0, nullptr, nullptr, KWF_DOUBLE_VEC, 3,
                           &a.xyz[0], &a.xyz[(size_t)(3 * (nv - 1))], KWF_INT32, &a.verRef[0],
                           &a.verRef[(size_t)(nv - 1)]) &&
              kwf_GetBlock(m, KWF_Tetrahedra, 1, nt, 0, nullptr, nullptr, KWF_INT32_VEC, 5,
                           &a.tet[0], &a.tet[(size_t)(5 * (nt - 1))]);
    kwf_CloseMesh(m);
    return ok;
}

void readBenchmark(benchmark::State& state, const std::string& path)
{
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
    state.counters["tetrahedra"] = (double)(arrays.tet.size() / 5);
    state.counters["file_MB"] = mb;
    state.counters["read_MB/s"] = mb * n / ourTime;
    state.counters["fread_MB/s"] = mb * n / freadTime;
    state.counters["ratio_to_fread"] = freadTime / ourTime;
}

void BM_KwfReadTetMeshBinary(benchmark::State& state)
{
    readBenchmark(state, belune_bench::tetMeshFile(false));
}
void BM_KwfReadTetMeshAscii(benchmark::State& state)
{
    readBenchmark(state, belune_bench::tetMeshFile(true));
}

BENCHMARK(BM_KwfReadTetMeshBinary)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_KwfReadTetMeshAscii)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// A tetrahedral mesh as a generator writes it: the 6 (n-1)^3 tetrahedra of
// an n^3 grid, shuffled, on vertices numbered in random order whose
// coordinates carry all their digits. Deterministic for a given n.
struct RandomTetMesh {
    std::vector<double> xyz;  // by vertex number - 1
    std::vector<int32_t> tet; // 4 nodes and a reference per element
};

RandomTetMesh randomTetMesh(int n)
{
    RandomTetMesh m;
    std::mt19937_64 rng(12345 + (uint64_t)n);
    const int64_t nv = (int64_t)n * n * n;
    std::vector<int32_t> number((size_t)nv);
    std::iota(number.begin(), number.end(), 1);
    std::shuffle(number.begin(), number.end(), rng);
    std::uniform_real_distribution<double> jitter(-0.2, 0.2);
    m.xyz.resize((size_t)(3 * nv));
    for (int k = 0; k < n; k++)
        for (int j = 0; j < n; j++)
            for (int i = 0; i < n; i++) {
                const int64_t v = number[(size_t)(i + (int64_t)n * (j + (int64_t)n * k))] - 1;
                const int ijk[3] = {i, j, k};
                for (int c = 0; c < 3; c++)
                    m.xyz[(size_t)(3 * v + c)] = (ijk[c] + jitter(rng)) / (n - 1);
            }
    static const int cube[6][4] = {{0, 1, 2, 6}, {0, 2, 3, 6}, {0, 3, 7, 6},
                                   {0, 7, 4, 6}, {0, 4, 5, 6}, {0, 5, 1, 6}};
    static const int corner[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                     {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    std::vector<std::array<int32_t, 5>> tets;
    tets.reserve((size_t)6 * (n - 1) * (n - 1) * (n - 1));
    for (int k = 0; k + 1 < n; k++)
        for (int j = 0; j + 1 < n; j++)
            for (int i = 0; i + 1 < n; i++)
                for (int t = 0; t < 6; t++) {
                    std::array<int32_t, 5> e;
                    for (int c = 0; c < 4; c++) {
                        const int* o = corner[cube[t][c]];
                        e[(size_t)c] = number[(
                            size_t)(i + o[0] + (int64_t)n * (j + o[1] + (int64_t)n * (k + o[2])))];
                    }
                    e[4] = 1 + t;
                    tets.push_back(e);
                }
    std::shuffle(tets.begin(), tets.end(), rng);
    m.tet.reserve(tets.size() * 5);
    for (const auto& e : tets)
        m.tet.insert(m.tet.end(), e.begin(), e.end());
    return m;
}

bool writeRandomAscii(FILE* f, int n)
{
    const RandomTetMesh m = randomTetMesh(n);
    const size_t nv = m.xyz.size() / 3, nt = m.tet.size() / 5;
    fprintf(f, "MeshVersionFormatted 2\n\nDimension 3\n\nVertices\n%zu\n", nv);
    for (size_t v = 0; v < nv; v++)
        fprintf(f, "%.17g %.17g %.17g %d\n", m.xyz[3 * v], m.xyz[3 * v + 1], m.xyz[3 * v + 2],
                (int)(v % 4));
    fprintf(f, "\nTetrahedra\n%zu\n", nt);
    for (size_t t = 0; t < nt; t++) {
        const int32_t* e = &m.tet[5 * t];
        fprintf(f, "%d %d %d %d %d\n", e[0], e[1], e[2], e[3], e[4]);
    }
    fprintf(f, "\nEnd\n");
    return !ferror(f);
}

// Version 4: 8-byte integers, counts and positions.
bool writeRandomBinary(FILE* f, int n)
{
    const RandomTetMesh m = randomTetMesh(n);
    const int64_t nv = (int64_t)m.xyz.size() / 3, nt = (int64_t)m.tet.size() / 5;
    auto i32 = [&](int32_t v) { fwrite(&v, 4, 1, f); };
    auto i64 = [&](int64_t v) { fwrite(&v, 8, 1, f); };
    const int64_t verPos = 8 + 16, tetPos = verPos + 20 + nv * 32, endPos = tetPos + 20 + nt * 40;
    i32(1), i32(4);
    i32(3), i64(verPos), i32(3);
    i32(4), i64(tetPos), i64(nv);
    for (int64_t v = 0; v < nv; v++) {
        fwrite(&m.xyz[(size_t)(3 * v)], 8, 3, f);
        i64(v % 4);
    }
    i32(8), i64(endPos), i64(nt);
    for (int64_t t = 0; t < nt; t++)
        for (int c = 0; c < 5; c++)
            i64(m.tet[(size_t)(5 * t + c)]);
    i32(54), i64(0);
    return !ferror(f);
}

// Grid sizes: 56^3 vertices give 998,250 tetrahedra, 79^3 give 2,847,312.
std::string randomMeshFile(int n, bool ascii)
{
    const std::string name =
        "belune-bench-random" + std::to_string(n) + (ascii ? ".mesh" : ".meshb");
    return belune_bench::cachedFile(
        name, [&](FILE* f) { return ascii ? writeRandomAscii(f, n) : writeRandomBinary(f, n); });
}

// Reads vertices and tetrahedra into arrays as the mesh loader does (one
// block read each), with the given number of threads, against one fread of
// the whole file.
void BM_KwfAsciiRandomMesh(benchmark::State& state)
{
    const int threads = (int)state.range(1);
    kwf_SetParallelRead(threads, -1, -1);
    readBenchmark(state, randomMeshFile((int)state.range(0), true));
    kwf_SetParallelRead(0, 0, 0);
    state.counters["threads"] = threads;
}

// Reads lines first..last of "Tetrahedra" into its slots of tet.
bool readTetLines(KwfMesh* m, std::vector<int32_t>& tet, int64_t first, int64_t last)
{
    return kwf_GetBlock(m, KWF_Tetrahedra, first, last, 0, nullptr, nullptr, KWF_INT32_VEC, 5,
                        &tet[(size_t)(5 * (first - 1))], &tet[(size_t)(5 * (last - 1))]) == 1;
}

// One keyword read in 1,024-line chunks, as a ratio to the same keyword read
// in one call on the same open file, measured in the same run.
void BM_KwfChunkedRead(benchmark::State& state)
{
    const bool ascii = state.range(0) != 0;
    const int threads = (int)state.range(1);
    const std::string path = randomMeshFile(56, ascii);
    int ver = 0, dim = 0;
    KwfMesh* m = path.empty() ? nullptr : kwf_OpenMesh(path.c_str(), 1, &ver, &dim);
    if (!m) {
        state.SkipWithError("cannot open the benchmark mesh");
        return;
    }
    kwf_SetParallelRead(threads, -1, -1);
    const int64_t nt = kwf_StatKeyword(m, KWF_Tetrahedra);
    std::vector<int32_t> tet((size_t)(5 * nt));
    readTetLines(m, tet, 1, nt); // warms the page cache
    double oneCall = 0, chunked = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        bool ok = readTetLines(m, tet, 1, nt);
        auto t1 = std::chrono::steady_clock::now();
        for (int64_t first = 1; ok && first <= nt; first += 1024)
            ok = readTetLines(m, tet, first, std::min(nt, first + 1023));
        auto t2 = std::chrono::steady_clock::now();
        if (!ok)
            state.SkipWithError("reading failed");
        oneCall += seconds(t0, t1);
        chunked += seconds(t1, t2);
        benchmark::DoNotOptimize(tet.data());
    }
    kwf_SetParallelRead(0, 0, 0);
    kwf_CloseMesh(m);
    state.counters["tetrahedra"] = (double)nt;
    state.counters["threads"] = threads;
    state.counters["one_call_ms"] = 1e3 * oneCall / (double)state.iterations();
    state.counters["chunked_ms"] = 1e3 * chunked / (double)state.iterations();
    state.counters["chunked_vs_one_call"] = chunked / oneCall;
}

BENCHMARK(BM_KwfAsciiRandomMesh)
    ->ArgsProduct({{56, 79}, {1, 2, 8}})
    ->ArgNames({"grid", "threads"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(BM_KwfChunkedRead)
    ->ArgsProduct({{1, 0}, {1, 8}})
    ->ArgNames({"ascii", "threads"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

} // namespace
