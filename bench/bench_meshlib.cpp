// Benchmarks of the mesh and solution library:
//  - orv_OpenMesh of the 1M-vertex, 5.8M-tetrahedron binary mesh, beside the
//    keyword reader's own block reads of the same keywords (ratio "vs_reader",
//    target <= 1.5) and its peak memory beside the record's arrays
//    ("peak_vs_arrays", target <= 1.3);
//  - orv_OpenSolution of 3 vertex fields on 1M vertices, likewise;
//  - grouping 10M triangles by reference with 1, 16 and 100,000 references
//    (time and peak memory beside the groups it returns);
//  - grouping 73,000 triangles over 65,536 references chosen to share one
//    hash bucket, beside 65,536 consecutive references (ratio "vs_regular",
//    target about 1: no choice of references slows the grouping).
// Peak memory is the rise of the resident set's high-water mark, reset
// before each measured call through /proc/self/clear_refs.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "bench_files.h"
#include "bench_memory.h"
#include "meshlib/meshlib.h"
#include "tests/support/crafted_refs.h"

namespace {

using belune_bench::procStatus;
using belune_bench::resetPeak;

double seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

// Size of the file in bytes, or 0 when stat fails, in which case the MB/s counters come out as
// zero.
double fileBytes(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? (double)st.st_size : 0.0;
}

// The keyword reader alone: vertices and tetrahedra read into plain arrays
// of the same layout as the record's.
double readerSeconds(const std::string& path)
{
    // The clock starts before the open, so the time covers opening, counting and both block reads,
    // just as the timed orv_OpenMesh call covers its own open.
    auto t0 = std::chrono::steady_clock::now();
    int ver, dim;
    KwfMesh* msh = kwf_OpenMesh(path.c_str(), 1, &ver, &dim);
    if (!msh)
        return 0;
    // The counts of keywords 4 and 8 size the arrays. Each array has one spare leading slot, so
    // entity i lands at index i as in a 1-based record.
    int64_t nv = kwf_StatKeyword(msh, 4), nt = kwf_StatKeyword(msh, 8);
    std::vector<double> crd((size_t)(nv + 1) * 3);
    std::vector<int32_t> vref((size_t)nv + 1), tet((size_t)(nt + 1) * 4), tref((size_t)nt + 1);
    kwf_GetBlock(msh, 4, (int64_t)1, nv, 0, nullptr, nullptr, KWF_DOUBLE_VEC, 3, &crd[3],
                 &crd[3 * nv], KWF_INT32, &vref[1], &vref[nv]);
    kwf_GetBlock(msh, 8, (int64_t)1, nt, 0, nullptr, nullptr, KWF_INT32_VEC, 4, &tet[4],
                 &tet[4 * nt], KWF_INT32, &tref[1], &tref[nt]);
    kwf_CloseMesh(msh);
    // The clock stops after the close, so closing the file is measured too.
    auto t1 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(crd.data());
    benchmark::DoNotOptimize(tet.data());
    return seconds(t0, t1);
}

void BM_OpenMeshTetrahedra(benchmark::State& state)
{
    std::string path = belune_bench::tetMeshFile(false);
    if (path.empty()) {
        state.SkipWithError("cannot write the benchmark mesh");
        return;
    }
    // loadTime and readTime add up seconds over the runs, and peak adds each run's high-water
    // rise. arrays keeps the size estimate of the last mesh loaded.
    double loadTime = 0, readTime = 0, peak = 0, arrays = 0;
    int64_t runs = 0;
    for (auto _ : state) {
        OrvObject* obj = nullptr;
        orv_NewInterface(&obj);
        OrvStatus status;
        // A rise is only added when the reset worked; otherwise VmHWM could still hold a peak left
        // by earlier work.
        bool peakKnown = resetPeak();
        // The resident set just before the call is the base of the rise: peak rise = VmHWM -
        // VmRSS.
        double rss = procStatus("VmRSS");
        auto t0 = std::chrono::steady_clock::now();
        int res = orv_OpenMesh(obj, path.c_str(), status);
        auto t1 = std::chrono::steady_clock::now();
        if (peakKnown)
            peak += procStatus("VmHWM") - rss;
        if (res != 0) {
            state.SkipWithError(status);
            orv_FreeInterface(&obj);
            // break ends the loop early. When the first run fails, the runs == 0 check below keeps
            // the counters from dividing by zero.
            break;
        }
        // Bytes of the record's arrays, with one spare slot each: 3 doubles and an int32 reference
        // per vertex (28 bytes), and 4 int32 nodes and a reference per tetrahedron (20 bytes). For
        // 1M vertices and 5.8M tetrahedra this is about 28 MB + 116 MB.
        arrays = (obj->nbrVer + 1.0) * 28.0 + (obj->nbrTet + 1.0) * 20.0;
        orv_FreeInterface(&obj);
        loadTime += seconds(t0, t1);
        // The reader run is paused out of the framework's timing and adds to readTime only.
        // vs_reader = loadTime / readTime therefore compares the two on the same warm file.
        state.PauseTiming();
        readTime += readerSeconds(path);
        state.ResumeTiming();
        runs++;
    }
    if (runs == 0)
        return;
    double bytes = fileBytes(path);
    // MB/s over all runs; for example, a 100 MB file loaded 3 times in 1.5 s gives 200.
    state.counters["MB_per_s"] = bytes * runs / loadTime / 1e6;
    state.counters["reader_MB_per_s"] = bytes * runs / readTime / 1e6;
    state.counters["vs_reader"] = loadTime / readTime;
    state.counters["arrays_MB"] = arrays / 1e6;
    state.counters["peak_MB"] = peak / runs / 1e6;
    state.counters["peak_vs_arrays"] = peak / runs / arrays;
}
BENCHMARK(BM_OpenMeshTetrahedra)->Unit(benchmark::kMillisecond)->Iterations(3);

// A binary version-2 solution file with a scalar, a vector and a symmetric
// matrix field on 1M vertices, written once with plain stdio.
std::string vertexSolutionFile()
{
    // The file lives in TMPDIR, or in /tmp when that is unset or empty, and is reused by later
    // runs.
    const char* dir = getenv("TMPDIR");
    std::string path = std::string(dir && *dir ? dir : "/tmp") + "/belune_bench_3fields_1M.solb";
    const int32_t n = 1000000, values = 1 + 3 + 6;
    // The header array below holds 12 int32, which is 48 bytes, equal to dataPos. Then come
    // 1,000,000 lines of 10 doubles, 80,000,000 bytes, so endPos = 80,000,048.
    const int64_t dataPos = 8 + 12 + 8 + 4 + 16;
    const int64_t endPos = dataPos + (int64_t)n * values * 8;
    // A file of exactly endPos + 8 bytes, which counts the closing pair of int32, is taken as
    // already written. Any other size rewrites it.
    if (fileBytes(path) == (double)(endPos + 8))
        return path;
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        return "";
    int32_t head[] = {1, 2, 3, 20, 3, 62, (int32_t)endPos, n, 3, 1, 2, 3};
    bool ok = fwrite(head, sizeof(head), 1, f) == 1;
    std::vector<double> line((size_t)values);
    for (int32_t i = 1; ok && i <= n; i++) {
        for (int v = 0; v < values; v++)
            line[(size_t)v] = i + 0.1 * v;
        ok = fwrite(line.data(), 8, (size_t)values, f) == (size_t)values;
    }
    int32_t end[] = {54, 0};
    ok = ok && fwrite(end, sizeof(end), 1, f) == 1;
    // fclose is checked as well, since buffered writes can fail there. Any failed write returns an
    // empty path, which the benchmark reports as a skip.
    ok = (fclose(f) == 0) && ok;
    return ok ? path : "";
}

double solutionReaderSeconds(const std::string& path)
{
    auto t0 = std::chrono::steady_clock::now();
    int ver, dim;
    KwfMesh* msh = kwf_OpenMesh(path.c_str(), 1, &ver, &dim);
    if (!msh)
        return 0;
    int nbrTyp, nbrVal, typTab[16];
    // StatKeyword returns the line count and fills nbrVal, the number of doubles per line. That
    // value sizes the buffer, which has one spare leading line.
    int64_t n = kwf_StatKeyword(msh, 62, &nbrTyp, &nbrVal, typTab);
    std::vector<double> values((size_t)(n + 1) * (size_t)nbrVal);
    kwf_GetBlock(msh, 62, (int64_t)1, n, 0, nullptr, nullptr, KWF_DOUBLE_VEC, nbrVal,
                 &values[(size_t)nbrVal], &values[(size_t)n * (size_t)nbrVal]);
    kwf_CloseMesh(msh);
    auto t1 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(values.data());
    return seconds(t0, t1);
}

void BM_OpenSolutionVertexFields(benchmark::State& state)
{
    std::string path = vertexSolutionFile();
    if (path.empty()) {
        state.SkipWithError("cannot write the benchmark solution");
        return;
    }
    OrvObject* obj = nullptr;
    orv_NewInterface(&obj);
    obj->dim = 3;
    obj->nbrVer = 1000000; // OpenSolution checks the dimension and the count
    double loadTime = 0, readTime = 0, peak = 0;
    // One spare slot plus 1M vertices, each with 10 doubles of 8 bytes: 80,000,080 bytes.
    const double arrays = 1000001.0 * 10 * 8;
    int64_t runs = 0;
    for (auto _ : state) {
        OrvStatus status;
        bool peakKnown = resetPeak();
        double rss = procStatus("VmRSS");
        auto t0 = std::chrono::steady_clock::now();
        int res = orv_OpenSolution(obj, path.c_str(), status);
        auto t1 = std::chrono::steady_clock::now();
        if (peakKnown)
            peak += procStatus("VmHWM") - rss;
        // The fields are freed and verSol is cleared after each measured call, so every open
        // starts from a record without solutions. This happens before the failure check, so a
        // failed run frees them too.
        orv_FreeSolutionList(obj->verSol);
        obj->verSol = nullptr;
        if (res != 0) {
            state.SkipWithError(status);
            break;
        }
        loadTime += seconds(t0, t1);
        state.PauseTiming();
        readTime += solutionReaderSeconds(path);
        state.ResumeTiming();
        runs++;
    }
    obj->nbrVer = 0;
    orv_FreeInterface(&obj);
    if (runs == 0)
        return;
    double bytes = fileBytes(path);
    state.counters["MB_per_s"] = bytes * runs / loadTime / 1e6;
    state.counters["vs_reader"] = loadTime / readTime;
    state.counters["peak_vs_arrays"] = peak / runs / arrays;
}
BENCHMARK(BM_OpenSolutionVertexFields)->Unit(benchmark::kMillisecond)->Iterations(5);

// 10M triangles over 1M vertices, reference i % nbrRef (scattered).
void BM_GroupTriangles(benchmark::State& state)
{
    const int n = 10000000, nbrVer = 1000000;
    const int nbrRef = (int)state.range(0);
    // static: the 30M node numbers are built once and shared by all three arguments of this
    // benchmark.
    static std::vector<int> nodes;
    if (nodes.empty()) {
        nodes.resize((size_t)(n + 1) * 3);
        uint32_t x = 12345;
        // Slots 0..2 belong to the unused triangle 0. Each node is a pseudo-random vertex number
        // in 1..nbrVer from a fixed-seed linear congruential generator, so every run groups the
        // same triangles.
        for (size_t i = 3; i < nodes.size(); i++) {
            x = x * 1664525u + 1013904223u;
            nodes[i] = 1 + (int)(x % (uint32_t)nbrVer);
        }
    }
    std::vector<int> refs((size_t)n + 1);
    for (int i = 1; i <= n; i++)
        refs[(size_t)i] = (int)(((int64_t)i * 7919) % nbrRef);
    double peak = 0, out = 0;
    int64_t runs = 0;
    for (auto _ : state) {
        OrvStatus status;
        int got = 0;
        int* list = nullptr;
        bool peakKnown = resetPeak();
        double rss = procStatus("VmRSS");
        ReferenceGroup* g =
            orv_SortEntitiesByReference(4, nbrVer, n, &nodes[3], &nodes[(size_t)n * 3], &refs[1],
                                        &refs[(size_t)n], &got, &list, status);
        if (peakKnown)
            peak += procStatus("VmHWM") - rss;
        if (!g || got != nbrRef) {
            state.SkipWithError("grouping failed");
            break;
        }
        // Size of the output: 8 bytes per triangle, plus one ReferenceGroup and 4 bytes per group.
        out = 2.0 * 4.0 * n + got * (sizeof(ReferenceGroup) + 4.0);
        state.PauseTiming();
        // Freeing runs with timing paused, so the measured time covers the grouping alone.
        orv_FreeReferenceGroups(g, got);
        free(list);
        state.ResumeTiming();
        runs++;
    }
    if (runs == 0)
        return;
    // kIsRate divides by the measured time, which gives triangles grouped per second.
    state.counters["entities_per_s"] =
        benchmark::Counter((double)n * runs, benchmark::Counter::kIsRate);
    state.counters["groups_MB"] = out / 1e6;
    state.counters["peak_MB"] = peak / runs / 1e6;
    state.counters["peak_vs_groups"] = peak / runs / out;
}
BENCHMARK(BM_GroupTriangles)
    ->Arg(1)
    ->Arg(16)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// 73,000 triangles whose references are drawn, in a scattered order, from
// 65,536 values: consecutive ones, or ones chosen to collide in a hash table.
void BM_GroupChosenReferences(benchmark::State& state)
{
    const int n = 73000, nbrVer = 40000, nbrRef = 65536;
    std::vector<int> nodes((size_t)(n + 1) * 3);
    uint32_t x = 99;
    for (size_t i = 3; i < nodes.size(); i++) {
        x = x * 1664525u + 1013904223u;
        nodes[i] = 1 + (int)(x % (uint32_t)nbrVer);
    }
    // oneBucketReferences supplies 65,536 reference values. Position k of the scattered order
    // picks value k from either list, so both runs group the same triangles into the same number
    // of groups and differ only in the reference values.
    const std::vector<int> chosen = oneBucketReferences(nbrRef);
    std::vector<int> regularRefs((size_t)n + 1), chosenRefs((size_t)n + 1);
    for (int i = 1; i <= n; i++) {
        // 7919 is odd, so i = 1..65,536 covers every k in 0..65,535, and both lists use all their
        // values.
        int k = (int)(((int64_t)i * 7919) % nbrRef);
        regularRefs[(size_t)i] = k + 1;
        chosenRefs[(size_t)i] = chosen[(size_t)k];
    }
    // Times one grouping and frees its result. Returns -1 when the number of groups differs from
    // nbrRef.
    auto group = [&](const std::vector<int>& refs) {
        OrvStatus status;
        int got = 0;
        int* list = nullptr;
        auto t0 = std::chrono::steady_clock::now();
        ReferenceGroup* g =
            orv_SortEntitiesByReference(4, nbrVer, n, &nodes[3], &nodes[(size_t)n * 3], &refs[1],
                                        &refs[(size_t)n], &got, &list, status);
        double t = seconds(t0, std::chrono::steady_clock::now());
        orv_FreeReferenceGroups(g, got);
        free(list);
        return got == nbrRef ? t : -1.0;
    };
    double regular = 0, crafted = 0;
    for (auto _ : state) {
        // Both lists are grouped in every iteration, so vs_regular compares them under the same
        // conditions; a value near 1 means the chosen references group as fast as consecutive
        // ones.
        double r = group(regularRefs), c = group(chosenRefs);
        if (r < 0 || c < 0) {
            state.SkipWithError("grouping failed");
            break;
        }
        regular += r;
        crafted += c;
    }
    const double runs = (double)state.iterations();
    state.counters["regular_ms"] = 1e3 * regular / runs;
    state.counters["chosen_ms"] = 1e3 * crafted / runs;
    state.counters["vs_regular"] = regular > 0 ? crafted / regular : 0;
}
BENCHMARK(BM_GroupChosenReferences)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
