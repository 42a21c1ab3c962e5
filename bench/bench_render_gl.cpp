// Frame time of the face stages under real GL (needs a display: run under
// xvfb-run). An 800 x 600 frame filled with a field of degree 1, 4 or 10 on
// straight triangles and on quadrilaterals, and curved P4 triangles at
// tessellation levels 4 and 125, each timed against the frame of a
// degree-1 field on straight triangles drawn in the same iterations. The
// "ratio" counter is frame time / that baseline frame time; "ns_per_pixel"
// the frame time per pixel. Every frame ends with glFinish.
// BM_CurvedFrame: one frame of a hundred thousand curved P2 triangles or Q2
// quadrilaterals sharing their nodes, elements and nodes in random order as
// mesh generators write them, with a field; BM_CurvedUpload: their upload.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions_4_0_Core>
#include <QSurfaceFormat>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "bezier/bezier.h"
#include "render/bufferobject.h"
#include "render/colormaps.h"
#include "render/drawobject.h"
#include "render/glslprogram.h"
#include "render/palette.h"
#include "stage_programs.h"

namespace {

// Every frame covers kWidth x kHeight = 480,000 pixels, which is the divisor of ns_per_pixel.
const int kWidth = 800, kHeight = 600;
const int kCells = 20; // the window is cut into kCells x kCells squares

// One GL 4.5 core context drawing into an 800 x 600 framebuffer.
class GLContext {
public:
    // The context is created on the first call only, and tried keeps a failed attempt from being
    // retried. get returns null when neither DISPLAY nor WAYLAND_DISPLAY is set, or when the GL
    // functions could not be resolved.
    static GLContext* get()
    {
        static GLContext* ctx = nullptr;
        static bool tried = false;
        if (!tried) {
            tried = true;
            if (getenv("DISPLAY") || getenv("WAYLAND_DISPLAY"))
                ctx = new GLContext;
            if (ctx && !ctx->gl)
                ctx = nullptr;
        }
        return ctx;
    }
    // Stays null until the constructor has made the context current and resolved the 4.0 core
    // entry points.
    QOpenGLFunctions_4_0_Core* gl = nullptr;

    // Binds the offscreen framebuffer, sets the full viewport and clears colour to white and
    // depth, so every frame starts from the same state.
    void beginFrame()
    {
        gl->glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        gl->glViewport(0, 0, kWidth, kHeight);
        gl->glClearColor(1, 1, 1, 1);
        gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

private:
    GLContext()
    {
        // argc and argv are static because QGuiApplication keeps references to them for its
        // lifetime. An application that already exists is reused.
        static int argc = 1;
        static char name[] = "belune-bench";
        static char* argv[] = {name, nullptr};
        if (!QGuiApplication::instance())
            new QGuiApplication(argc, argv);
        QSurfaceFormat format;
        format.setVersion(4, 5);
        format.setProfile(QSurfaceFormat::CoreProfile);
        format.setDepthBufferSize(24);
        surface = new QOffscreenSurface;
        surface->setFormat(format);
        surface->create();
        context = new QOpenGLContext;
        context->setFormat(format);
        // Every failure returns with gl still null, which get turns into no context.
        if (!context->create() || !context->makeCurrent(surface) ||
            context->format().majorVersion() < 4)
            return;
        gl = context->versionFunctions<QOpenGLFunctions_4_0_Core>();
        if (!gl || !gl->initializeOpenGLFunctions()) {
            gl = nullptr;
            return;
        }
        // The offscreen target is one framebuffer with an RGBA8 colour renderbuffer and a 24-bit
        // depth renderbuffer of 800 x 600. It stays bound as the draw target, and depth testing is
        // enabled once for all frames.
        GLuint rb[2];
        gl->glGenFramebuffers(1, &fbo);
        gl->glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        gl->glGenRenderbuffers(2, rb);
        gl->glBindRenderbuffer(GL_RENDERBUFFER, rb[0]);
        gl->glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kWidth, kHeight);
        gl->glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rb[0]);
        gl->glBindRenderbuffer(GL_RENDERBUFFER, rb[1]);
        gl->glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, kWidth, kHeight);
        gl->glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, rb[1]);
        gl->glEnable(GL_DEPTH_TEST);
    }
    QOffscreenSurface* surface = nullptr;
    QOpenGLContext* context = nullptr;
    GLuint fbo = 0;
};

// A scene of one element object with a field, ready to draw.
struct FieldScene {
    // The name findStageProgram looks up when the program is built.
    const char* programName;
    std::unique_ptr<OrvDrawObject> object;
    std::unique_ptr<OrvBufferObject> buffer;
    OrvDrawPalette palette{ORV_CM_RAINBOW, 9};
    GLSLProgram program;
    // Sent as the tess_level uniform of every frame; BM_FieldFrame overrides it per benchmark.
    int tessLevel = 4;
};

// Nodes of one triangle of degree d with corners a, b, c (node order);
// inner nodes moved off their places by `bend` x a wave, for curved kinds.
void triangleNodes(int d, const float a[2], const float b[2], const float c[2], float bend,
                   std::vector<float>& xyz)
{
    // NodeToLattice gives three lattice integers per node. The first two, divided by d, are the
    // weights u and v of corners a and b, and w = 1 - u - v is the weight of c. For d = 1 there
    // are 3 nodes, all of them corners.
    const int* lat = NodeToLattice(OrvShapeTriangle, d);
    for (int k = 0; k < orv_NodesPerElement(OrvShapeTriangle, d); k++) {
        const double u = double(lat[3 * k]) / d, v = double(lat[3 * k + 1]) / d;
        const double w = 1 - u - v;
        double x = u * a[0] + v * b[0] + w * c[0], y = u * a[1] + v * b[1] + w * c[1];
        // Nodes after the first three are displaced by the wave, so a nonzero bend curves the
        // element while its corners stay in place.
        if (k >= 3) {
            x += bend * std::sin(7.0 * y);
            y += bend * std::cos(5.0 * x);
        }
        xyz.insert(xyz.end(), {float(x), float(y), 0.0f});
    }
}

// Builds the scene: draw type of straight triangles (6), quadrilaterals
// (11) or P4 triangles (36) over the whole window, a field of degree
// fieldDegree with values in [0, 1] on the palette 0 .. 1.
std::unique_ptr<FieldScene> makeScene(GLContext* ctx, int type, int fieldDegree)
{
    auto* gl = ctx->gl;
    auto s = std::make_unique<FieldScene>();
    s->programName =
        type == ORV_DRAW_QUAD ? "QuaSha" : (type == ORV_DRAW_TRIANGLEP4 ? "P4TriSha" : "TriSha");
    s->object = createDrawObject(type, 1);
    s->buffer = createBufferObject(s->object.get());
    std::vector<float> xyz;
    int elements = 0;
    // h = 2 / kCells = 0.1, so the cells tile clip space from -1 to 1. The 400 cells give 400
    // quadrilaterals or 800 triangles.
    const float h = 2.0f / kCells;
    for (int j = 0; j < kCells; j++)
        for (int i = 0; i < kCells; i++) {
            const float x0 = -1 + i * h, y0 = -1 + j * h;
            const float p00[2] = {x0, y0}, p10[2] = {x0 + h, y0}, p11[2] = {x0 + h, y0 + h},
                        p01[2] = {x0, y0 + h};
            if (type == ORV_DRAW_QUAD) {
                for (const float* p : {p00, p10, p11, p01})
                    xyz.insert(xyz.end(), {p[0], p[1], 0.0f});
                elements += 1;
            } else {
                const int d = type == ORV_DRAW_TRIANGLEP4 ? 4 : 1;
                // Only P4 triangles are bent, by 0.1 h = 0.01.
                const float bend = d == 4 ? 0.1f * h : 0.0f;
                triangleNodes(d, p00, p10, p11, bend, xyz);
                triangleNodes(d, p00, p11, p01, bend, xyz);
                elements += 2;
            }
        }
    // Nodes are not shared: element e uses indices e k .. e k + k - 1, in the order they were
    // written. This requires each element to have written exactly DrawTypeNodeCount[type] nodes.
    const int k = DrawTypeNodeCount[type];
    std::vector<unsigned> idx(static_cast<size_t>(k) * elements);
    for (size_t n = 0; n < idx.size(); n++)
        idx[n] = static_cast<unsigned>(n);
    s->buffer->updateVao(gl, static_cast<int>(xyz.size() / 3), xyz.data(), elements, idx.data());
    const float pal[5] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f};
    s->palette.setValues(pal);
    const int shape = type == ORV_DRAW_QUAD ? OrvShapeQuadrilateral : OrvShapeTriangle;
    // Values per element: one for degree 0, otherwise the node count of that shape and degree.
    const int nodes = fieldDegree == 0 ? 1 : orv_NodesPerElement(shape, fieldDegree);
    std::vector<float> values(static_cast<size_t>(nodes) * elements);
    for (size_t n = 0; n < values.size(); n++)
        values[n] = float((n * 37) % 101) / 100.0f;
    s->buffer->palette = &s->palette;
    s->buffer->solDeg = fieldDegree;
    s->buffer->setupTextures(gl, static_cast<int>(values.size()), values.data());
    s->program.setFunctions(gl);
    buildStageProgram(s->program, *findStageProgram(s->programName));
    return s;
}

// One frame of the scene; returns its time in seconds.
double frame(GLContext* ctx, FieldScene& s)
{
    // Timing starts before the clear and ends after glFinish, so it includes the GPU work of the
    // frame and not only the submission of its commands.
    const auto t0 = std::chrono::steady_clock::now();
    ctx->beginFrame();
    s.program.use();
    setPlainUniforms(s.program, kWidth, kHeight);
    s.program.setUniform("SolOn", true);
    s.program.setUniform("LineOn", true);
    s.program.setUniform("tess_level", s.tessLevel);
    s.buffer->render(0, s.object.get(), ctx->gl, &s.program);
    ctx->gl->glFinish();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_FieldFrame(benchmark::State& state, int type, int degree, int tessLevel)
{
    GLContext* ctx = GLContext::get();
    if (!ctx) {
        state.SkipWithError("no OpenGL 4 context (run under xvfb-run)");
        return;
    }
    // The baseline is a degree-1 straight-triangle scene drawn in the same iterations as the
    // measured scene, so ratio does not depend on how fast the machine or driver happens to be.
    std::unique_ptr<FieldScene> base = makeScene(ctx, ORV_DRAW_TRIANGLE, 1);
    std::unique_ptr<FieldScene> scene = makeScene(ctx, type, degree);
    scene->tessLevel = tessLevel;
    frame(ctx, *base); // first frames compile the driver's code
    frame(ctx, *scene);
    double own = 0, baseline = 0;
    for (auto _ : state) {
        const double t = frame(ctx, *scene);
        own += t;
        // With UseManualTime, only the measured scene's frame counts as iteration time. The
        // baseline frame after it adds to baseline alone.
        state.SetIterationTime(t);
        baseline += frame(ctx, *base);
    }
    // ratio = own / baseline; for example, 12 ms against 4 ms gives 3.
    state.counters["ratio"] = baseline > 0 ? own / baseline : 0;
    // Frame time per pixel: the summed seconds over iterations x 480,000 pixels, in nanoseconds.
    state.counters["ns_per_pixel"] = 1e9 * own / (double(state.iterations()) * kWidth * kHeight);
    const char* threads = getenv("LP_NUM_THREADS");
    // The label records LP_NUM_THREADS, the llvmpipe thread-count setting, or "default" when it is
    // unset.
    state.SetLabel(std::string("llvmpipe threads: ") + (threads ? threads : "default"));
    // Both scenes' GL resources are released through the context before the scenes are destroyed
    // on return.
    for (FieldScene* s : {base.get(), scene.get()})
        s->buffer->releaseGL(ctx->gl);
}

// cells x cells cells of slightly bent P2 triangles (two a cell) or Q2
// quadrilaterals over the window, their nodes shared and numbered, like
// the elements, in a random order.
struct CurvedGrid {
    std::vector<float> xyz;
    std::vector<unsigned> idx;
    int elements = 0;
};

CurvedGrid curvedGrid(int type, int cells)
{
    const bool quad = type == ORV_DRAW_QUADQ2;
    // Each cell spans 3 x 3 lattice points, holding its midpoints and centre for the degree-2
    // nodes. For example, 224 cells give 449 x 449 = 201,601 points.
    const int m = 2 * cells + 1; // lattice points a side
    std::vector<std::vector<int>> elements;
    // Lattice point (i, j) has index i + m j before renumbering.
    auto at = [m](int i, int j) { return i + m * j; };
    for (int j = 0; j < cells; j++)
        for (int i = 0; i < cells; i++) {
            const int x = 2 * i, y = 2 * j;
            if (quad) {
                // corners, sides 01 12 23 30, centre
                elements.push_back({at(x, y), at(x + 2, y), at(x + 2, y + 2), at(x, y + 2),
                                    at(x + 1, y), at(x + 2, y + 1), at(x + 1, y + 2), at(x, y + 1),
                                    at(x + 1, y + 1)});
            } else {
                // Corners come first, then the midpoints of sides 01, 12 and 20. The second
                // triangle shares the cell's diagonal and its midpoint (x + 1, y + 1).
                elements.push_back({at(x, y), at(x + 2, y), at(x, y + 2), at(x + 1, y),
                                    at(x + 1, y + 1), at(x, y + 1)});
                elements.push_back({at(x + 2, y + 2), at(x, y + 2), at(x + 2, y), at(x + 1, y + 2),
                                    at(x + 1, y + 1), at(x + 2, y + 1)});
            }
        }
    // Seed 1 makes the element and node orders the same on every run; one engine drives both
    // shuffles.
    std::mt19937 random(1);
    std::shuffle(elements.begin(), elements.end(), random);
    std::vector<int> number(static_cast<size_t>(m) * m);
    std::iota(number.begin(), number.end(), 0);
    // number maps a lattice index to its shuffled 0-based vertex number. Coordinates are stored at
    // that number, and the element indices are translated through it.
    std::shuffle(number.begin(), number.end(), random);
    CurvedGrid g;
    g.xyz.resize(3 * number.size());
    for (int j = 0; j < m; j++)
        for (int i = 0; i < m; i++) {
            const double x = -1 + 2.0 * i / (m - 1), y = -1 + 2.0 * j / (m - 1);
            float* p = &g.xyz[3 * static_cast<size_t>(number[at(i, j)])];
            // Each point moves by at most 0.02 / cells, one hundredth of a cell's width 2 / cells;
            // this is about 8.9e-5 for 224 cells.
            p[0] = float(x + 0.02 / cells * std::sin(9 * y));
            p[1] = float(y + 0.02 / cells * std::cos(7 * x));
            p[2] = 0;
        }
    for (const auto& e : elements)
        for (int v : e)
            g.idx.push_back(static_cast<unsigned>(number[v]));
    g.elements = static_cast<int>(elements.size());
    return g;
}

void BM_CurvedUpload(benchmark::State& state, int type)
{
    GLContext* ctx = GLContext::get();
    if (!ctx) {
        state.SkipWithError("no OpenGL 4 context (run under xvfb-run)");
        return;
    }
    // 224 x 224 cells of two triangles give 100,352 P2 triangles, and 317 x 317 cells give 100,489
    // Q2 quadrilaterals.
    const CurvedGrid g = curvedGrid(type, type == ORV_DRAW_QUADQ2 ? 317 : 224);
    std::unique_ptr<OrvDrawObject> object = createDrawObject(type, 1);
    std::unique_ptr<OrvBufferObject> buffer = createBufferObject(object.get());
    // Each iteration uploads the whole grid again and waits on glFinish, so the framework's wall
    // time covers the transfer and not just its queuing.
    for (auto _ : state) {
        buffer->updateVao(ctx->gl, static_cast<int>(g.xyz.size() / 3), g.xyz.data(), g.elements,
                          g.idx.data());
        ctx->gl->glFinish();
    }
    state.counters["elements"] = g.elements;
    buffer->releaseGL(ctx->gl);
}

void BM_CurvedFrame(benchmark::State& state, int type)
{
    GLContext* ctx = GLContext::get();
    if (!ctx) {
        state.SkipWithError("no OpenGL 4 context (run under xvfb-run)");
        return;
    }
    const bool quad = type == ORV_DRAW_QUADQ2;
    const CurvedGrid g = curvedGrid(type, quad ? 317 : 224);
    FieldScene s;
    s.programName = quad ? "Q2QuaSha" : "P2TriSha";
    s.object = createDrawObject(type, 1);
    s.buffer = createBufferObject(s.object.get());
    s.buffer->updateVao(ctx->gl, static_cast<int>(g.xyz.size() / 3), g.xyz.data(), g.elements,
                        g.idx.data());
    const float pal[5] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f};
    s.palette.setValues(pal);
    // A degree-1 field has 4 values per quadrilateral and 3 per triangle; for example, 100,352
    // triangles take 301,056 values.
    const int nodes = quad ? 4 : 3; // a field of degree 1
    std::vector<float> values(static_cast<size_t>(nodes) * g.elements);
    for (size_t n = 0; n < values.size(); n++)
        values[n] = float((n * 37) % 101) / 100.0f;
    s.buffer->palette = &s.palette;
    s.buffer->solDeg = 1;
    s.buffer->setupTextures(ctx->gl, static_cast<int>(values.size()), values.data());
    s.program.setFunctions(ctx->gl);
    buildStageProgram(s.program, *findStageProgram(s.programName));
    // A first frame outside the loop takes the driver's compilation. Each timed frame then reports
    // its own time through SetIterationTime.
    frame(ctx, s);
    for (auto _ : state)
        state.SetIterationTime(frame(ctx, s));
    state.counters["elements"] = g.elements;
    s.buffer->releaseGL(ctx->gl);
}

// The upload benchmarks use the framework's timer, while the frame benchmarks use manual time
// taken from frame. Each runs for at least one second.
BENCHMARK_CAPTURE(BM_CurvedUpload, p2_triangles, ORV_DRAW_TRIANGLEP2)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
BENCHMARK_CAPTURE(BM_CurvedUpload, q2_quadrilaterals, ORV_DRAW_QUADQ2)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
BENCHMARK_CAPTURE(BM_CurvedFrame, p2_triangles, ORV_DRAW_TRIANGLEP2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
BENCHMARK_CAPTURE(BM_CurvedFrame, q2_quadrilaterals, ORV_DRAW_QUADQ2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

// The arguments are draw type, field degree and tessellation level. Only the P4 entries vary the
// level, between 4 and 125.
BENCHMARK_CAPTURE(BM_FieldFrame, triangles_degree1, ORV_DRAW_TRIANGLE, 1, 4)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
BENCHMARK_CAPTURE(BM_FieldFrame, triangles_degree4, ORV_DRAW_TRIANGLE, 4, 4)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
BENCHMARK_CAPTURE(BM_FieldFrame, triangles_degree10, ORV_DRAW_TRIANGLE, 10, 4)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
BENCHMARK_CAPTURE(BM_FieldFrame, quads_degree1, ORV_DRAW_QUAD, 1, 4)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
BENCHMARK_CAPTURE(BM_FieldFrame, quads_degree4, ORV_DRAW_QUAD, 4, 4)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
BENCHMARK_CAPTURE(BM_FieldFrame, quads_degree10, ORV_DRAW_QUAD, 10, 4)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
BENCHMARK_CAPTURE(BM_FieldFrame, curvedP4_tess4, ORV_DRAW_TRIANGLEP4, 1, 4)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
BENCHMARK_CAPTURE(BM_FieldFrame, curvedP4_tess125, ORV_DRAW_TRIANGLEP4, 1, 125)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

} // namespace
