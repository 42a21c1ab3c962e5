// One frame of the batch mode ("-movie") on a generated mesh of about one
// million P1 tetrahedra with a scalar field at the vertices, stage by
// stage: reading the files, grouping by reference (of the surface elements;
// the tetrahedra's own grouping, part of the boundary surfaces and of the
// cut, is timed once more on its own), boundary surfaces, the cut, the field
// on the faces, arrays with upload, the frames of the load, the frame itself
// and the PNG. Peak memory is the rise of the resident set's high-water mark
// over the frame, beside the mesh record's arrays.
//
// The mesh is what users' files look like: vertices and elements in random
// order, four references, a binary file of format version 4 (64-bit
// integers and positions) and its solution file. Needs a display (run under
// xvfb-run); without one the benchmark is skipped.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "app/framelist.h"
#include "app/meshviewer.h"
#include "app/program.h"
#include "bench_files.h"
#include "bench_memory.h"
#include "bench_viewer.h"
#include "scene/screenshot.h"

namespace {

using belune_bench::haveDisplay;
using belune_bench::quietly;

const int kCells = 55; // 6 * 55^3 = 998,250 tetrahedra, 56^3 = 175,616 vertices

struct Writer {
    FILE* f;
    bool ok = true;
    void i32(int32_t v) { ok = ok && fwrite(&v, 4, 1, f) == 1; }
    void i64(int64_t v) { ok = ok && fwrite(&v, 8, 1, f) == 1; }
    void f64(double v) { ok = ok && fwrite(&v, 8, 1, f) == 1; }
    // A keyword record: code, then the position of the next record.
    void record(int32_t code, int64_t next)
    {
        i32(code);
        i64(next);
    }
    // Code word, version 4 and dimension 3; the first keyword follows at kFirst.
    static constexpr int64_t kFirst = 8 + 12 + 4;
    void header()
    {
        i32(1);
        i32(4);
        record(3, kFirst);
        i32(3);
    }
};

std::string tempPath(const char* name)
{
    const char* dir = getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/" + name;
}

bool exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && st.st_size > 0;
}

// Writes the mesh and its field once (kept while the files exist).
bool writeFiles(const std::string& mesh, const std::string& sol)
{
    if (exists(mesh) && exists(sol))
        return true;
    const int n = kCells, nv1 = n + 1;
    const int64_t nbrVer = static_cast<int64_t>(nv1) * nv1 * nv1;
    const int64_t nbrTet = 6LL * n * n * n;
    std::mt19937_64 rng(12);
    // Vertex v of the grid (from 0) is written as vertex newId[v] (from 1).
    std::vector<int64_t> newId(static_cast<size_t>(nbrVer));
    std::iota(newId.begin(), newId.end(), 1);
    std::shuffle(newId.begin(), newId.end(), rng);
    std::vector<int64_t> order(static_cast<size_t>(nbrVer)); // written vertex -> grid vertex
    for (int64_t v = 0; v < nbrVer; v++)
        order[static_cast<size_t>(newId[v] - 1)] = v;
    static const int corner[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                     {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    static const int split[6][4] = {{0, 1, 2, 6}, {0, 2, 3, 6}, {0, 3, 7, 6},
                                    {0, 7, 4, 6}, {0, 4, 5, 6}, {0, 5, 1, 6}};
    std::vector<int64_t> tets;
    tets.reserve(static_cast<size_t>(nbrTet) * 5);
    for (int k = 0; k < n; k++)
        for (int j = 0; j < n; j++)
            for (int i = 0; i < n; i++) {
                int64_t v[8];
                for (int c = 0; c < 8; c++)
                    v[c] = newId[static_cast<size_t>(
                        (i + corner[c][0]) +
                        nv1 * ((j + corner[c][1]) + nv1 * (k + corner[c][2])))];
                const int64_t ref = 1 + (i >= n / 2) + 2 * (j >= n / 2);
                for (const auto& t : split)
                    tets.insert(tets.end(), {v[t[0]], v[t[1]], v[t[2]], v[t[3]], ref});
            }
    std::vector<int64_t> tetOrder(static_cast<size_t>(nbrTet));
    std::iota(tetOrder.begin(), tetOrder.end(), 0);
    std::shuffle(tetOrder.begin(), tetOrder.end(), rng);
    auto coord = [&](int64_t v, int d) {
        const int64_t c[3] = {v % nv1, (v / nv1) % nv1, v / (static_cast<int64_t>(nv1) * nv1)};
        return static_cast<double>(c[d]) / n;
    };

    FILE* f = fopen(mesh.c_str(), "wb");
    if (!f)
        return false;
    Writer w{f};
    const int64_t tetPos = Writer::kFirst + 20 + nbrVer * 32, endPos = tetPos + 20 + nbrTet * 40;
    w.header();
    w.record(4, tetPos);
    w.i64(nbrVer);
    for (int64_t v : order) {
        for (int d = 0; d < 3; d++)
            w.f64(coord(v, d));
        w.i64(0);
    }
    w.record(8, endPos);
    w.i64(nbrTet);
    for (int64_t t : tetOrder)
        for (int q = 0; q < 5; q++)
            w.i64(tets[static_cast<size_t>(t) * 5 + q]);
    w.record(54, 0);
    bool ok = w.ok && fclose(f) == 0;

    f = fopen(sol.c_str(), "wb");
    if (!f)
        return false;
    Writer s{f};
    s.header();
    s.record(62, Writer::kFirst + 28 + nbrVer * 8);
    s.i64(nbrVer);
    s.i32(1); // one field, scalar
    s.i32(1);
    for (int64_t v : order)
        s.f64(std::sin(3 * coord(v, 0)) * std::cos(2 * coord(v, 1)) + coord(v, 2));
    s.record(54, 0);
    return ok && s.ok && fclose(f) == 0;
}

// One batch frame, its time added to seconds.
bool timedFrame(OrvMeshViewer& viewer, const MovieFrame& frame, double& seconds)
{
    bool written = false;
    quietly(seconds, [&] { written = renderMovieFrame(viewer, frame, false); });
    return written;
}

void BM_MovieFrameTet1M(benchmark::State& state)
{
    std::string mesh, sol;
    if (!haveDisplay()) {
        state.SkipWithError("needs a display: run under xvfb-run");
        return;
    }
    if (!belune_bench::movieTetFiles(mesh, sol)) {
        state.SkipWithError("cannot write the benchmark files");
        return;
    }
    belune_bench::ensureGuiApplication();
    static OrvMeshViewer* viewer = new OrvMeshViewer(beluneSurfaceFormat());
    const MovieFrame frame{mesh, sol};
    // The first frame of a window also builds its shader programs: timed on
    // its own, before the frames that are measured stage by stage.
    double first = 0;
    bool written = timedFrame(*viewer, frame, first);
    LoadTimings times;
    viewer->timings = &times;
    double total = 0, peak = 0, arrays = 0;
    int runs = 0;
    for (auto _ : state) {
        if (!written)
            break;
        // The peak is measured from a viewer that holds no mesh.
        if (viewer->mesh)
            orv_FreeInterface(&viewer->mesh);
        const bool peakKnown = belune_bench::resetPeak();
        const double rss = belune_bench::procStatus("VmRSS");
        written = timedFrame(*viewer, frame, total);
        if (peakKnown)
            peak += belune_bench::procStatus("VmHWM") - rss;
        // The scene is freed at the end of the frame; the mesh record stays.
        OrvObject* m = viewer->mesh;
        arrays = (m->nbrVer + 1.0) * (24 + 4 + 8) + (m->nbrTet + 1.0) * (16 + 4);
        runs++;
    }
    if (!written)
        state.SkipWithError("the frame's PNG was not written");
    viewer->timings = nullptr;
    if (runs == 0)
        return;
    // The tetrahedra are grouped by reference inside the boundary surfaces
    // and the cut: the same grouping once more, on its own.
    double grouping = 0;
    if (OrvObject* m = viewer->mesh) {
        int nbrRef = 0, *refs = nullptr;
        OrvStatus status;
        const auto t0 = std::chrono::steady_clock::now();
        ReferenceGroup* groups = orv_SortEntitiesByReference(
            ORV_TYP_TETRAHEDRON, m->nbrVer, m->nbrTet, m->tetNod + 4,
            m->tetNod + 4 * static_cast<size_t>(m->nbrTet), m->tetRef + 1, m->tetRef + m->nbrTet,
            &nbrRef, &refs, status);
        grouping = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        orv_FreeReferenceGroups(groups, nbrRef);
        free(refs);
    }
    auto ms = [&](double s) { return s * 1e3 / runs; };
    state.counters["open_ms"] = ms(times.open);
    state.counters["grouping_ms"] = ms(times.grouping);
    state.counters["tet_grouping_ms"] = grouping * 1e3;
    state.counters["surfaces_ms"] = ms(times.surfaces);
    state.counters["cut_ms"] = ms(times.cut);
    state.counters["values_ms"] = ms(times.values);
    state.counters["attach_ms"] = ms(times.attach);
    state.counters["load_frames_ms"] = ms(times.frames);
    state.counters["frame_ms"] = ms(times.frame);
    state.counters["png_ms"] = ms(times.image);
    state.counters["total_ms"] = ms(total);
    state.counters["first_window_frame_ms"] = first * 1e3;
    // The PNG alone: an 800 x 600 image like a frame's (white around a band
    // of smooth colours) encoded and written.
    std::vector<unsigned char> image(800 * 600 * 4, 255);
    for (int y = 150; y < 450; y++)
        for (int x = 20; x < 780; x++) {
            unsigned char* p = &image[4 * (static_cast<size_t>(y) * 800 + x)];
            p[0] = static_cast<unsigned char>(x * 255 / 800);
            p[1] = static_cast<unsigned char>(255 - std::abs(x - 400) * 255 / 400);
            p[2] = static_cast<unsigned char>(255 - x * 255 / 800);
        }
    double png = 0;
    quietly(png, [&] { orv_WriteScreenshot(frameImageName(sol), 800, 600, image.data()); });
    state.counters["png_write_ms"] = png * 1e3;
    state.counters["arrays_MB"] = arrays / 1e6;
    state.counters["peak_MB"] = peak / runs / 1e6;
    state.counters["peak_vs_arrays"] = peak / runs / arrays;
}

} // namespace

bool belune_bench::movieTetFiles(std::string& mesh, std::string& sol)
{
    mesh = tempPath("belune-bench-movie-tet1m.meshb");
    sol = tempPath("belune-bench-movie-tet1m.solb");
    return writeFiles(mesh, sol);
}

BENCHMARK(BM_MovieFrameTet1M)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
