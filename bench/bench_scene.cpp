// The scene window under a real GL context (needs an X display, as with
// xvfb-run; without one these benchmarks are skipped):
//  - the time of a frame against the number of small objects, and its
//    share per object, which must stay flat as objects grow;
//  - attaching the triangles of a loaded mesh (strided copy, compact
//    arrays, Bezier conversion for P2, upload) against loading that mesh
//    from its file, measured in the same run.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QOpenGLFunctions_4_0_Core>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <numeric>
#include <unistd.h>
#include <vector>

#include "bench_files.h"
#include "meshlib/meshlib.h"
#include "render/drawobject.h"
#include "scene/scenewindow.h"

namespace {

double seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

// The application and one shown scene window; null without a display.
OrvSceneWindow* shownWindow()
{
    static OrvSceneWindow* window = nullptr;
    static bool tried = false;
    if (tried)
        return window;
    tried = true;
    if (!getenv("DISPLAY"))
        return nullptr;
    static int argc = 1;
    static char name[] = "belune-bench";
    static char* argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);
    QSurfaceFormat format;
    format.setVersion(4, 5);
    format.setProfile(QSurfaceFormat::CoreProfile);
    format.setDepthBufferSize(24);
    window = new OrvSceneWindow(format);
    window->resize(64, 48);
    // The banner and the GL lines of the first frame are not benchmark output.
    fflush(stdout);
    const int saved = dup(1);
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0)
        dup2(null, 1);
    window->show();
    window->waitForOpenGLInit();
    fflush(stdout);
    if (saved >= 0)
        dup2(saved, 1);
    if (null >= 0)
        close(null);
    if (saved >= 0)
        close(saved);
    if (!window->isGLReady())
        window = nullptr;
    return window;
}

// The shown window, or null with the benchmark marked as skipped.
OrvSceneWindow* sceneWindow(benchmark::State& state)
{
    OrvSceneWindow* w = shownWindow();
    if (!w)
        state.SkipWithError("no display for a GL window");
    return w;
}

// Frame time with n objects of two triangles each, in a row of cells.
void BM_SceneFrame(benchmark::State& state)
{
    OrvSceneWindow* w = sceneWindow(state);
    if (!w)
        return;
    const int n = static_cast<int>(state.range(0));
    std::vector<std::unique_ptr<OrvDrawTriangle>> objects;
    for (int i = 0; i < n; i++) {
        objects.emplace_back(new OrvDrawTriangle(i % 7));
        OrvDrawTriangle* o = objects.back().get();
        w->addObject(o);
        const double x = i % 40, y = i / 40;
        const double xyz[12] = {x, y, 0, x + 0.9, y, 0, x + 0.9, y + 0.9, 0, x, y + 0.9, 0};
        const int tri[6] = {1, 2, 3, 1, 3, 4};
        w->attachData(o, 4, xyz, 2, tri, nullptr);
    }
    w->renderNow(); // builds the program
    double total = 0, hidden = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        w->renderNow();
        total += seconds(t0, std::chrono::steady_clock::now());
        // The same frame with the objects hidden: every uniform is still set,
        // but no buffer draws, which leaves the scene's own share.
        state.PauseTiming();
        for (auto& o : objects)
            o->visible = false;
        const auto t1 = std::chrono::steady_clock::now();
        w->renderNow();
        hidden += seconds(t1, std::chrono::steady_clock::now());
        for (auto& o : objects)
            o->visible = true;
        state.ResumeTiming();
    }
    for (auto& o : objects)
        w->removeObject(o.get());
    const double frame = total / static_cast<double>(state.iterations());
    state.counters["objects"] = n;
    state.counters["frame_ms"] = frame * 1e3;
    state.counters["per_object_us"] = frame / n * 1e6;
    state.counters["per_object_undrawn_us"] =
        hidden / static_cast<double>(state.iterations()) / n * 1e6;
}
BENCHMARK(BM_SceneFrame)->Arg(1)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// Loading the mesh of degree d against attaching its triangles the way the
// viewer does: the strided form over the record's arrays, all selected.
void BM_SceneAttach(benchmark::State& state)
{
    OrvSceneWindow* w = sceneWindow(state);
    if (!w)
        return;
    const int degree = static_cast<int>(state.range(0));
    const std::string path = belune_bench::triMeshFile(degree);
    if (path.empty()) {
        state.SkipWithError("cannot write the benchmark mesh");
        return;
    }
    double load = 0, attach = 0;
    long triangles = 0;
    for (auto _ : state) {
        OrvObject* obj = nullptr;
        orv_NewInterface(&obj);
        OrvStatus status;
        const auto t0 = std::chrono::steady_clock::now();
        const int res = orv_OpenMesh(obj, path.c_str(), status);
        const auto t1 = std::chrono::steady_clock::now();
        if (res != 0) {
            state.SkipWithError(status);
            orv_FreeInterface(&obj);
            break;
        }
        const int nbrTri = degree == 1 ? obj->nbrTri : obj->nbrTriP2;
        const int32_t* rows = degree == 1 ? obj->triNod : obj->triP2Nod;
        const int npe = degree == 1 ? 3 : 6;
        std::vector<int> selection(static_cast<size_t>(nbrTri));
        std::iota(selection.begin(), selection.end(), 1);
        std::unique_ptr<OrvDrawObject> tri(degree == 1
                                               ? static_cast<OrvDrawObject*>(new OrvDrawTriangle(1))
                                               : new OrvDrawTriangleP2(1));
        w->addObject(tri.get());
        const auto t2 = std::chrono::steady_clock::now();
        w->attachData(tri.get(), obj->nbrVer, obj->verCrd + 3, obj->verCrd + 3 * obj->nbrVer,
                      nbrTri, rows + npe, rows + static_cast<size_t>(npe) * nbrTri, nbrTri,
                      selection.data());
        w->gl->glFinish();
        const auto t3 = std::chrono::steady_clock::now();
        w->removeObject(tri.get());
        orv_FreeInterface(&obj);
        load += seconds(t0, t1);
        attach += seconds(t2, t3);
        triangles = nbrTri;
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["triangles"] = static_cast<double>(triangles);
    state.counters["load_ms"] = load / runs * 1e3;
    state.counters["attach_ms"] = attach / runs * 1e3;
    state.counters["attach_vs_load"] = load > 0 ? attach / load : 0;
}
BENCHMARK(BM_SceneAttach)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
