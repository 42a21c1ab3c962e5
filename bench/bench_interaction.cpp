// The viewer's answers to interaction, on the batch-frame benchmark's mesh
// of about one million P1 tetrahedra (random order, four references,
// binary version 4): one cut-plane update (F2: the cut per kept reference
// list, the outer faces, the field on them, arrays and upload) and one
// capping update (F4) for a plane that moves between updates; a field
// switch with two fields at the vertices; and one pick (the picking frame,
// the read-back and the normal frame after it) on about 100,000 P1
// triangles. Each needs a display (run under xvfb-run).
//
// Beside the update, the cut alone is timed with the kind's grouping by
// reference done again (what an update would cost without the kept list)
// and with the kept list.
#include <benchmark/benchmark.h>

#include <QVector4D>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>

#include "app/meshviewer.h"
#include "app/program.h"
#include "bench_files.h"
#include "bench_viewer.h"

namespace {

using belune_bench::quietly;

// The viewer of these benchmarks, made once.
OrvMeshViewer* benchViewer()
{
    belune_bench::ensureGuiApplication();
    static OrvMeshViewer* viewer = new OrvMeshViewer(beluneSurfaceFormat());
    return viewer;
}

// Loads mesh and sol unless they are what the viewer holds.
bool loadOnce(OrvMeshViewer* viewer, const std::string& mesh, const std::string& sol)
{
    static std::string loaded;
    const std::string key = mesh + "|" + sol;
    if (loaded == key && viewer->mesh)
        return true;
    double s = 0;
    quietly(s, [&] {
        viewer->clearScene();
        viewer->loadMesh(mesh.c_str(), sol.c_str());
    });
    loaded = key;
    return viewer->mesh != nullptr;
}

bool setUp(benchmark::State& state, OrvMeshViewer*& viewer, std::string& mesh, std::string& sol)
{
    if (!belune_bench::haveDisplay()) {
        state.SkipWithError("needs a display: run under xvfb-run");
        return false;
    }
    if (!belune_bench::movieTetFiles(mesh, sol)) {
        state.SkipWithError("cannot write the benchmark files");
        return false;
    }
    viewer = benchViewer();
    return true;
}

// The plane x = d of the i-th update: it sweeps the middle of the cube.
QVector4D movingPlane(int i) { return QVector4D(1, 0, 0, 0.3f + 0.4f * ((i * 7) % 40) / 40.0f); }

// Runs updates of the moving plane, with the stages of each in counters.
template <typename Update>
void planeUpdates(benchmark::State& state, OrvMeshViewer* viewer, Update update)
{
    LoadTimings times;
    viewer->timings = &times;
    int i = 0;
    for (auto _ : state) {
        viewer->trackball.setCutPlane(movingPlane(i++));
        double s = 0;
        quietly(s, [&] { update(); });
        state.SetIterationTime(s);
    }
    viewer->timings = nullptr;
    if (i == 0)
        return;
    state.counters["cut_ms"] = times.cut * 1e3 / i;
    state.counters["values_ms"] = times.values * 1e3 / i;
    state.counters["attach_ms"] = times.attach * 1e3 / i;
    state.counters["target_ms"] = 16;
}

void BM_CutPlaneUpdateTet1M(benchmark::State& state)
{
    OrvMeshViewer* viewer = nullptr;
    std::string mesh, sol;
    if (!setUp(state, viewer, mesh, sol) || !loadOnce(viewer, mesh, sol))
        return;
    planeUpdates(state, viewer, [&] { viewer->updateCutPlane(); });
    // The cut alone, once grouping the tetrahedra by reference again and
    // once with the kept reference list.
    OrvStatus status;
    const double plane[4] = {1, 0, 0, 0.5};
    const int runs = 5;
    double regroup = 0, kept = 0;
    int nbrRef = 0, *refs = nullptr, *nbrCut = nullptr, **lstCut = nullptr;
    auto freeLists = [&](int n) {
        for (int k = 0; lstCut && k < n; k++)
            free(lstCut[k]);
        free(lstCut), free(nbrCut);
        lstCut = nullptr, nbrCut = nullptr;
    };
    for (int r = 0; r < runs; r++) {
        auto t0 = std::chrono::steady_clock::now();
        orv_GetCutEntitiesByReference(viewer->mesh, plane, ORV_TYP_TETRAHEDRON, &nbrRef, &refs,
                                      &nbrCut, &lstCut, status);
        regroup += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        freeLists(nbrRef);
        t0 = std::chrono::steady_clock::now();
        orv_GetCutEntitiesOfReferences(viewer->mesh, plane, ORV_TYP_TETRAHEDRON, nbrRef, refs,
                                       &nbrCut, &lstCut, status);
        kept += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        freeLists(nbrRef);
        free(refs);
        refs = nullptr;
    }
    state.counters["cut_regrouped_ms"] = regroup * 1e3 / runs;
    state.counters["cut_kept_refs_ms"] = kept * 1e3 / runs;
}

void BM_CappingUpdateTet1M(benchmark::State& state)
{
    OrvMeshViewer* viewer = nullptr;
    std::string mesh, sol;
    if (!setUp(state, viewer, mesh, sol) || !loadOnce(viewer, mesh, sol))
        return;
    planeUpdates(state, viewer, [&] { viewer->updateCapping(); });
    OrvDrawObject* caps = viewer->cutTriangleObjects.value(orv_CutKey(1, 0, 0), nullptr);
    OrvDrawObject* quads = viewer->cutQuadObjects.value(orv_CutKey(1, 0, 0), nullptr);
    state.counters["caps"] = (caps ? caps->nbrEntities : 0) + (quads ? quads->nbrEntities : 0);
}

// Two fields at the vertices of the benchmark mesh, in its vertex order.
std::string twoFieldFile(OrvMeshViewer* viewer, const std::string& mesh, const std::string& sol)
{
    if (!loadOnce(viewer, mesh, sol))
        return "";
    return belune_bench::cachedFile("belune-bench-two-fields.sol", [&](FILE* f) {
        OrvStatus status;
        int nbrVer = 0, stride = 0;
        const double* xyz = static_cast<const double*>(
            orv_GetIndicesArray(viewer->mesh, ORV_TYP_VERTEX, &nbrVer, &stride, status));
        if (!xyz)
            return false;
        fprintf(f, "MeshVersionFormatted 2\nDimension 3\nSolAtVertices\n%d\n2 1 1\n", nbrVer);
        for (int v = 1; v <= nbrVer; v++) {
            const double* p = xyz + 3 * v;
            fprintf(f, "%.9g %.9g\n", std::sin(3 * p[0]) + p[2], 10 * p[1] * p[1]);
        }
        return fprintf(f, "End\n") > 0;
    });
}

void BM_FieldSwitchTet1M(benchmark::State& state)
{
    OrvMeshViewer* viewer = nullptr;
    std::string mesh, sol;
    if (!setUp(state, viewer, mesh, sol))
        return;
    const std::string two = twoFieldFile(viewer, mesh, sol);
    if (two.empty() || !loadOnce(viewer, mesh, two) || viewer->nbrFields != 2) {
        state.SkipWithError("cannot load the mesh with two fields");
        return;
    }
    for (auto _ : state) {
        double s = 0;
        quietly(s, [&] { viewer->displaySolutionField(viewer->displayField == 1 ? 1 : -1); });
        state.SetIterationTime(s);
    }
}

// A unit square of 224 x 224 cells of two P1 triangles each (100,352
// triangles), ASCII, written once.
std::string pickMeshFile()
{
    return belune_bench::cachedFile("belune-bench-pick-tri100k.mesh", [](FILE* f) {
        const int n = 224;
        fprintf(f, "MeshVersionFormatted 2\nDimension 3\nVertices\n%d\n", (n + 1) * (n + 1));
        for (int j = 0; j <= n; j++)
            for (int i = 0; i <= n; i++)
                fprintf(f, "%.9g %.9g 0 0\n", i / double(n), j / double(n));
        fprintf(f, "Triangles\n%d\n", 2 * n * n);
        for (int j = 0; j < n; j++)
            for (int i = 0; i < n; i++) {
                const int a = j * (n + 1) + i + 1, b = a + 1, c = a + n + 1, d = c + 1;
                fprintf(f, "%d %d %d 1\n%d %d %d 1\n", a, b, d, a, d, c);
            }
        return fprintf(f, "End\n") > 0;
    });
}

void BM_PickTri100k(benchmark::State& state)
{
    if (!belune_bench::haveDisplay()) {
        state.SkipWithError("needs a display: run under xvfb-run");
        return;
    }
    const std::string mesh = pickMeshFile();
    OrvMeshViewer* viewer = benchViewer();
    if (mesh.empty() || !loadOnce(viewer, mesh, "none.sol")) {
        state.SkipWithError("cannot load the triangle mesh");
        return;
    }
    int hits = 0;
    for (auto _ : state) {
        double s = 0;
        quietly(s, [&] {
            int id = 0;
            viewer->performPicking(viewer->width() / 2, viewer->height() / 2, &id, 1);
            hits += viewer->pickObject(viewer->width() / 2, viewer->height() / 2, id) != nullptr;
        });
        state.SetIterationTime(s);
    }
    // A pick draws two frames: one normal frame beside it.
    double frame = 0;
    const int frames = 3;
    for (int i = 0; i < frames; i++)
        quietly(frame, [&] { viewer->renderNow(); });
    state.counters["frame_ms"] = frame * 1e3 / frames;
    state.counters["hits"] = hits;
    state.counters["target_ms"] = 50;
}

} // namespace

BENCHMARK(BM_CutPlaneUpdateTet1M)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(BM_CappingUpdateTet1M)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(BM_FieldSwitchTet1M)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(4);
BENCHMARK(BM_PickTri100k)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
