// Writing a mesh record: the benchmark tetrahedral mesh (1,000,000 vertices,
// 5,821,794 tetrahedra) written by orv_WriteMesh in binary and in ASCII,
// against a plain fwrite of as many bytes (the page-cache limit) and, for
// ASCII, a printf loop writing the same lines, measured in the same run.
#include "bench_files.h"
#include "meshlib/meshlib.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

// Puts the file under TMPDIR when it is set and not empty, else under /tmp; with TMPDIR unset,
// "belune-bench-write.meshb" becomes "/tmp/belune-bench-write.meshb".
std::string outputPath(const char* name)
{
    const char* dir = getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/" + name;
}

// A failed stat gives 0, so a missing output would make the plain write zero bytes.
int64_t fileSize(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? (int64_t)st.st_size : 0;
}

// Writes n bytes with one fwrite, as a writer holding the file's bytes
// would.
void plainFwrite(const std::string& path, const std::vector<char>& bytes)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        return;
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

// The vertices and tetrahedra of the record with fprintf, "%.15g" reals.
void printfWriter(const std::string& path, const OrvObject* m)
{
    FILE* f = fopen(path.c_str(), "w");
    if (!f)
        return;
    fprintf(f, "MeshVersionFormatted 3\n\nDimension 3\n\nVertices\n%d\n", m->nbrVer);
    // Records are read from index 1 upward, vertex i at verCrd[3i] and verRef[i], tetrahedron e at
    // tetNod[4e] and tetRef[e], so slot 0 of each array is never written out.
    for (int i = 1; i <= m->nbrVer; i++)
        fprintf(f, "%.15g %.15g %.15g %d\n", m->verCrd[3 * i], m->verCrd[3 * i + 1],
                m->verCrd[3 * i + 2], m->verRef[i]);
    fprintf(f, "\nTetrahedra\n%d\n", m->nbrTet);
    for (int e = 1; e <= m->nbrTet; e++) {
        const int* n = m->tetNod + 4 * e;
        fprintf(f, "%d %d %d %d %d\n", n[0], n[1], n[2], n[3], m->tetRef[e]);
    }
    fprintf(f, "\nEnd\n");
    fclose(f);
}

void writeBenchmark(benchmark::State& state, bool ascii)
{
    const std::string src = belune_bench::tetMeshFile(false);
    OrvObject* mesh = nullptr;
    OrvStatus status;
    if (src.empty() || orv_NewInterface(&mesh) || orv_OpenMesh(mesh, src.c_str(), status)) {
        state.SkipWithError("cannot load the benchmark mesh");
        orv_FreeInterface(&mesh);
        return;
    }
    const std::string out =
        outputPath(ascii ? "belune-bench-write.mesh" : "belune-bench-write.meshb");
    const std::string plain = outputPath("belune-bench-write.plain");
    const std::string printed = outputPath("belune-bench-write.printf");
    // This first write checks that writing works before timing and leaves the file whose size
    // fixes how many bytes the plain fwrite writes.
    if (orv_WriteMesh(mesh, out.c_str(), status)) { // also sizes the plain write
        state.SkipWithError(status);
        orv_FreeInterface(&mesh);
        return;
    }
    const int64_t size = fileSize(out);
    // The bytes' content does not matter; only their count is matched to the written record.
    std::vector<char> bytes((size_t)size, '1');
    double ourTime = 0, fwriteTime = 0, printfTime = 0;
    for (auto _ : state) {
        // The fwrite and printf baselines run with timing paused, so the benchmark's own time
        // holds only orv_WriteMesh; they are timed by hand into separate totals.
        state.PauseTiming();
        auto t0 = Clock::now();
        plainFwrite(plain, bytes);
        auto t1 = Clock::now();
        if (ascii)
            printfWriter(printed, mesh);
        auto t2 = Clock::now();
        fwriteTime += seconds(t0, t1);
        printfTime += seconds(t1, t2);
        state.ResumeTiming();
        auto t3 = Clock::now();
        if (orv_WriteMesh(mesh, out.c_str(), status))
            state.SkipWithError(status);
        auto t4 = Clock::now();
        ourTime += seconds(t3, t4);
    }
    // Rates are averaged over the runs: a 100 MB file written 5 times in 2.5 s in all gives
    // write_MB/s = 100 * 5 / 2.5 = 200.
    const double mb = (double)size / 1e6, n = (double)state.iterations();
    state.SetBytesProcessed(size * state.iterations());
    state.counters["file_MB"] = mb;
    state.counters["write_MB/s"] = mb * n / ourTime;
    state.counters["fwrite_MB/s"] = mb * n / fwriteTime;
    // A ratio of 0.5 means orv_WriteMesh took twice as long as the plain fwrite of the same byte
    // count; the same holds for the printf ratio.
    state.counters["ratio_to_fwrite"] = fwriteTime / ourTime;
    if (ascii)
        state.counters["ratio_to_printf"] = printfTime / ourTime;
    // The printf output exists only for ASCII runs; in binary runs its remove finds no file.
    remove(out.c_str());
    remove(plain.c_str());
    remove(printed.c_str());
    orv_FreeInterface(&mesh);
}

void BM_WriteTetMeshBinary(benchmark::State& state) { writeBenchmark(state, false); }
void BM_WriteTetMeshAscii(benchmark::State& state) { writeBenchmark(state, true); }

// Iteration counts are fixed because each run writes the whole mesh; ASCII runs are slower, so
// they get fewer.
BENCHMARK(BM_WriteTetMeshBinary)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_WriteTetMeshAscii)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

} // namespace
