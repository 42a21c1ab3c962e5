// Benchmarks of the mesh geometry on generated cubes of n^3 cells of 6
// tetrahedra (n = 55: 998,250 tetrahedra), with their vertices numbered and
// their elements stored in random order as in users' files, written as
// 64-bit binary files (version 4) and loaded like users' files:
//   - boundary surfaces per reference (1, 100 or 1000 references, with or
//     without the boundary triangles as surface elements), on 1, 2 and 8
//     threads, and at three sizes for the growth per element;
//   - one cut classification (orv_GetCutEntities) and one cut-plane update
//     (classification per reference and the skin of each cut layer);
//   - the capping at the mid-plane and the curved section of about 100,000
//     P2 tetrahedra;
//   - the skin and one cut-plane update of hostile element sets: 50,000
//     copies of one tetrahedron and a fan of 300,000 tetrahedra around one
//     edge (so around its two vertices).
// Each row gives its fastest call as a ratio to the fastest of three loads
// of the same file, timed right after the row ("vs_load"), and per
// tetrahedron ("ns_per_tet").
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "bench_files.h"
#include "geometry/geom_internal.h"
#include "geometry/geometry.h"

namespace {

using belune_bench::ElementBlock;
using belune_bench::MeshArrays;

// The cube [0, 1]^3 of n^3 cells, each split into 6 tetrahedra; references
// in slabs of cells; optionally its boundary as triangles and its
// tetrahedra raised to degree 2 with edges bent a little. Vertex numbers and
// element order are shuffled with a fixed seed.
MeshArrays cubeMesh(int n, int nbrRef, bool surface, bool p2)
{
    MeshArrays m;
    const int nv = (n + 1) * (n + 1) * (n + 1);
    std::mt19937 rng(20261214u + (unsigned)n);
    std::vector<int> num((size_t)nv);
    for (int v = 0; v < nv; v++)
        num[(size_t)v] = v + 1;
    std::shuffle(num.begin(), num.end(), rng);
    auto vid = [&](int i, int j, int k) { return num[(size_t)(i + (n + 1) * (j + (n + 1) * k))]; };
    m.crd.resize(3 * (size_t)nv);
    m.verRef.assign((size_t)nv, 0);
    for (int k = 0; k <= n; k++)
        for (int j = 0; j <= n; j++)
            for (int i = 0; i <= n; i++) {
                double* p = &m.crd[3 * (size_t)(vid(i, j, k) - 1)];
                p[0] = (double)i / n, p[1] = (double)j / n, p[2] = (double)k / n;
            }
    static const int kCorner[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                      {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    ElementBlock tets;
    tets.code = 8;
    tets.nodes = 4;
    const long cells = (long)n * n * n;
    long c = 0;
    for (int k = 0; k < n; k++)
        for (int j = 0; j < n; j++)
            for (int i = 0; i < n; i++, c++) {
                int v[8];
                for (int q = 0; q < 8; q++)
                    v[q] = vid(i + kCorner[q][0], j + kCorner[q][1], k + kCorner[q][2]);
                for (const auto& t : belune_bench::kCubeTets) {
                    for (int q = 0; q < 4; q++)
                        tets.nod.push_back(v[t[q]]);
                    tets.ref.push_back(1 + (int)(c * nbrRef / cells));
                }
            }
    // Elements in random order.
    std::vector<size_t> order(tets.ref.size());
    for (size_t e = 0; e < order.size(); e++)
        order[e] = e;
    std::shuffle(order.begin(), order.end(), rng);
    ElementBlock shuffled = tets;
    for (size_t e = 0; e < order.size(); e++) {
        std::copy_n(&tets.nod[4 * order[e]], 4, &shuffled.nod[4 * e]);
        shuffled.ref[e] = tets.ref[order[e]];
    }
    tets = std::move(shuffled);
    if (p2) {
        // Middle nodes after the vertices, shared by the tetrahedra of an
        // edge, in the node order 01, 12, 20, 03, 13, 23.
        static const int kEdge[6][2] = {{0, 1}, {1, 2}, {2, 0}, {0, 3}, {1, 3}, {2, 3}};
        std::map<std::pair<int, int>, int> mid;
        ElementBlock p2tets;
        p2tets.code = 30;
        p2tets.nodes = 10;
        p2tets.ref = tets.ref;
        for (size_t e = 0; e < tets.ref.size(); e++) {
            const int* t = &tets.nod[4 * e];
            p2tets.nod.insert(p2tets.nod.end(), t, t + 4);
            for (const auto& ed : kEdge) {
                const int a = std::min(t[ed[0]], t[ed[1]]), b = std::max(t[ed[0]], t[ed[1]]);
                auto it = mid.find({a, b});
                if (it == mid.end()) {
                    const double* pa = &m.crd[3 * (size_t)(a - 1)];
                    const double* pb = &m.crd[3 * (size_t)(b - 1)];
                    const double y = 0.5 * (pa[1] + pb[1]);
                    m.crd.insert(m.crd.end(),
                                 {0.5 * (pa[0] + pb[0]) + 0.02 * y * y, y, 0.5 * (pa[2] + pb[2])});
                    m.verRef.push_back(0);
                    it = mid.emplace(std::make_pair(a, b), (int)m.verRef.size()).first;
                }
                p2tets.nod.push_back(it->second);
            }
        }
        tets = std::move(p2tets);
    }
    if (surface) {
        ElementBlock tri;
        tri.code = 6;
        tri.nodes = 3;
        // The cube's faces split like the cells' faces (through the corner of
        // each cell's main diagonal).
        for (int a = 0; a < n; a++)
            for (int b = 0; b < n; b++)
                for (int side = 0; side < 2; side++) {
                    const int s = side * n;
                    const int quads[3][4] = {
                        {vid(s, a, b), vid(s, a + 1, b), vid(s, a + 1, b + 1), vid(s, a, b + 1)},
                        {vid(a, s, b), vid(a + 1, s, b), vid(a + 1, s, b + 1), vid(a, s, b + 1)},
                        {vid(a, b, s), vid(a + 1, b, s), vid(a + 1, b + 1, s), vid(a, b + 1, s)}};
                    for (const auto& q : quads) {
                        tri.nod.insert(tri.nod.end(), {q[0], q[1], q[2], q[0], q[2], q[3]});
                        tri.ref.insert(tri.ref.end(), {1, 1});
                    }
                }
        m.blocks.push_back(std::move(tri));
    }
    m.blocks.push_back(std::move(tets));
    return m;
}

// 50,000 copies of one tetrahedron.
MeshArrays copiesMesh()
{
    MeshArrays m;
    m.crd = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
    m.verRef.assign(4, 0);
    ElementBlock tets;
    tets.code = 8;
    tets.nodes = 4;
    for (int e = 0; e < 50000; e++) {
        tets.nod.insert(tets.nod.end(), {1, 2, 3, 4});
        tets.ref.push_back(1);
    }
    m.blocks.push_back(std::move(tets));
    return m;
}

// 300,000 tetrahedra around the edge from vertex 1 to vertex 2, each
// sharing a face with the next.
MeshArrays fanMesh()
{
    const int n = 300000;
    MeshArrays m;
    m.crd = {0, 0, -1, 0, 0, 1};
    for (int i = 0; i <= n; i++) {
        const double a = 6.283185307179586 * i / (n + 1);
        m.crd.insert(m.crd.end(), {std::cos(a), std::sin(a), 0});
    }
    m.verRef.assign(m.crd.size() / 3, 0);
    ElementBlock tets;
    tets.code = 8;
    tets.nodes = 4;
    for (int i = 0; i < n; i++) {
        tets.nod.insert(tets.nod.end(), {1, 3 + i, 4 + i, 2});
        tets.ref.push_back(1);
    }
    m.blocks.push_back(std::move(tets));
    return m;
}

// One generated file and its record.
struct Case {
    std::string file;
    OrvObject* obj = nullptr;
    int tetrahedra = 0;
};

// Seconds to load the file (best of 3), or 0 when it cannot be loaded.
double loadSeconds(const std::string& file)
{
    double best = -1;
    for (int run = 0; run < 3 && !file.empty(); run++) {
        OrvObject* obj = nullptr;
        OrvStatus st;
        orv_NewInterface(&obj);
        const auto t0 = std::chrono::steady_clock::now();
        const int ier = orv_OpenMesh(obj, file.c_str(), st);
        const double s =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        orv_FreeInterface(&obj);
        if (ier != 0)
            return 0;
        best = best < 0 || s < best ? s : best;
    }
    return best > 0 ? best : 0;
}

Case& getCase(const std::string& name, const std::function<MeshArrays()>& make)
{
    static std::map<std::string, Case> cases;
    auto it = cases.find(name);
    if (it != cases.end())
        return it->second;
    Case& c = cases[name];
    c.file = belune_bench::cachedFile(
        name, [&](const std::string& path) { return belune_bench::writeMesh(path, make(), 4); });
    OrvStatus st;
    orv_NewInterface(&c.obj);
    if (c.file.empty() || orv_OpenMesh(c.obj, c.file.c_str(), st) != 0) {
        orv_FreeInterface(&c.obj);
        return c;
    }
    orv_GetNumberOfEntities(c.obj, ORV_TYP_TETRAHEDRON, &c.tetrahedra, st);
    if (c.tetrahedra == 0)
        orv_GetNumberOfEntities(c.obj, ORV_TYP_TETRAHEDRON_P2, &c.tetrahedra, st);
    return c;
}

Case& cubeCase(int n, int nbrRef, bool surface, bool p2 = false)
{
    const std::string name = "belune-bench-geom-cube" + std::to_string(n) + "-r" +
                             std::to_string(nbrRef) + (surface ? "-s" : "") + (p2 ? "-p2" : "") +
                             "-rand-v4.meshb";
    return getCase(name, [=] { return cubeMesh(n, nbrRef, surface, p2); });
}

bool ready(benchmark::State& state, const Case& c)
{
    if (!c.obj) {
        state.SkipWithError("the mesh file could not be written or loaded");
        return false;
    }
    return true;
}

// The row's counters; the load of the same file is timed right after the
// row, so that both see the same machine.
void report(benchmark::State& state, const Case& c, double seconds)
{
    const double load = loadSeconds(c.file);
    state.counters["load_ms"] = load * 1e3;
    if (load > 0)
        state.counters["vs_load"] = seconds / load;
    state.counters["tetrahedra"] = c.tetrahedra;
    state.counters["ns_per_tet"] = seconds * 1e9 / (c.tetrahedra > 0 ? c.tetrahedra : 1);
}

// Times fn over the benchmark's iterations; returns the seconds of the
// fastest call, to compare with the fastest of three loads.
template <class Fn>
double timed(benchmark::State& state, Fn fn)
{
    double best = -1;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        fn();
        const double s =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        best = best < 0 || s < best ? s : best;
    }
    return best > 0 ? best : 0;
}

struct Threads {
    explicit Threads(int n) { geo_SetThreadCount(n); }
    ~Threads() { geo_SetThreadCount(0); }
};

const double kMidPlane[4] = {1, 0.3, 0.2, 0.75}; // oblique, through the middle of the cube

// The viewer's boundary surfaces of one kind: per reference, with the
// surface elements matched. Returns the faces listed.
int surfaces(OrvObject* obj, int typ)
{
    OrvStatus st;
    int nbrTri = 0;
    orv_GetNumberOfEntities(obj, ORV_TYP_TRIANGLE, &nbrTri, st);
    std::vector<SurfaceFaceLink> rec((size_t)nbrTri + 1);
    int nbrRef = 0, zero, *refs, *nTri, *nQua, perTri, perQua;
    int **triNod, **quaNod;
    FaceLink **triLnk, **quaLnk;
    orv_ExtractSurfaceFromVolumeByReference(obj, typ, &nbrRef, &zero, &refs, &nTri, &triNod,
                                            &triLnk, rec.data(), &perTri, &nQua, &quaNod, &quaLnk,
                                            nullptr, &perQua, st);
    int faces = 0;
    for (int r = 0; r < nbrRef; r++) {
        faces += nTri[r] + nQua[r];
        free(triNod[r]), free(quaNod[r]), free(triLnk[r]), free(quaLnk[r]);
    }
    if (nbrRef > 0)
        free(refs), free(nTri), free(nQua), free(triNod), free(quaNod), free(triLnk), free(quaLnk);
    return faces;
}

// Args: cells per side, references, surface elements (0/1), threads.
void BM_GeomSurfaceByReference(benchmark::State& state)
{
    Case& c = cubeCase((int)state.range(0), (int)state.range(1), state.range(2) != 0);
    if (!ready(state, c))
        return;
    Threads threads((int)state.range(3));
    int faces = 0;
    report(state, c, timed(state, [&] { faces = surfaces(c.obj, ORV_TYP_TETRAHEDRON); }));
    state.counters["new_faces"] = faces;
}

// Args: threads.
void BM_GeomCutClassification(benchmark::State& state)
{
    Case& c = cubeCase(55, 1, false);
    if (!ready(state, c))
        return;
    Threads threads((int)state.range(0));
    int cut = 0;
    report(state, c, timed(state, [&] {
               OrvStatus st;
               int* lst = nullptr;
               orv_GetCutEntities(c.obj, kMidPlane, ORV_TYP_TETRAHEDRON, &cut, &lst, st);
               free(lst);
           }));
    state.counters["cut_elements"] = cut;
}

// One cut-plane update of the viewer: the elements cut per reference and the
// outer skin of each reference's cut layer. Returns the elements cut.
int cutUpdate(OrvObject* obj, const double plane[4])
{
    OrvStatus st;
    int nbrRef = 0, *refs = nullptr, *cnt = nullptr, **lst = nullptr;
    orv_GetCutEntitiesByReference(obj, plane, ORV_TYP_TETRAHEDRON, &nbrRef, &refs, &cnt, &lst, st);
    int cutCount = 0;
    for (int r = 0; r < nbrRef; r++) {
        int nt, nq, pt, pq, *tn, *qn;
        FaceLink *tl, *ql;
        orv_GetBoundaryFacesOfEntities(obj, ORV_TYP_TETRAHEDRON, cnt[r], lst[r], &nt, &tn, &tl, &pt,
                                       &nq, &qn, &ql, &pq, st);
        cutCount += cnt[r];
        free(tn), free(qn), free(tl), free(ql), free(lst[r]);
    }
    free(refs), free(cnt), free(lst);
    return cutCount;
}

// Args: references.
void BM_GeomCutUpdate(benchmark::State& state)
{
    Case& c = cubeCase(55, (int)state.range(0), false);
    if (!ready(state, c))
        return;
    int cutCount = 0;
    report(state, c, timed(state, [&] { cutCount = cutUpdate(c.obj, kMidPlane); }));
    state.counters["cut_elements"] = cutCount;
}

// The capping at the mid-plane: selection and caps.
void BM_GeomCapping(benchmark::State& state)
{
    Case& c = cubeCase(55, 1, false);
    if (!ready(state, c))
        return;
    int caps = 0;
    report(state, c, timed(state, [&] {
               OrvStatus st;
               int n = 0, *lst = nullptr;
               orv_GetCapEntities(c.obj, kMidPlane, ORV_TYP_TETRAHEDRON, &n, &lst, st);
               int nt = 0, nq = 0;
               double *tri = nullptr, *tp = nullptr, *qua = nullptr, *qp = nullptr;
               CapLink *tl = nullptr, *ql = nullptr;
               if (n > 0)
                   orv_capping(c.obj, kMidPlane, ORV_TYP_TETRAHEDRON, n, lst, &nt, &tri, &tp, &tl,
                               &nq, &qua, &qp, &ql, st);
               caps = nt + nq;
               free(lst), free(tri), free(tp), free(qua), free(qp), free(tl), free(ql);
           }));
    state.counters["caps"] = caps;
}

void BM_GeomCurvedSectionP2(benchmark::State& state)
{
    Case& c = cubeCase(26, 1, false, true); // 105,456 P2 tetrahedra
    if (!ready(state, c))
        return;
    int caps = 0;
    report(state, c, timed(state, [&] {
               OrvStatus st;
               int n = 0, *lst = nullptr;
               orv_GetCapEntities(c.obj, kMidPlane, ORV_TYP_TETRAHEDRON_P2, &n, &lst, st);
               int nt = 0, nq = 0;
               double *tri = nullptr, *tp = nullptr, *qua = nullptr, *qp = nullptr;
               CapLink *tl = nullptr, *ql = nullptr;
               if (n > 0)
                   orv_CutHOTetrahedra(c.obj, kMidPlane, ORV_TYP_TETRAHEDRON_P2, n, lst, &nt, &tri,
                                       &tp, &tl, &nq, &qua, &qp, &ql, st);
               caps = nt + nq;
               free(lst), free(tri), free(tp), free(qua), free(qp), free(tl), free(ql);
           }));
    state.counters["caps"] = caps;
}

// The skin and one cut-plane update of hostile sets (target: well under a
// second each). Args: 0 the copies of one tetrahedron, 1 the fan around one
// edge; 0 the skin, 1 the cut update (a plane that cuts every element).
void BM_GeomHostile(benchmark::State& state)
{
    Case& c = state.range(0) ? getCase("belune-bench-geom-fan300k-v4.meshb", fanMesh)
                             : getCase("belune-bench-geom-copies50k-v4.meshb", copiesMesh);
    if (!ready(state, c))
        return;
    static const double kEveryElement[4] = {0, 0, 1, 0.25};
    int count = 0;
    report(state, c, timed(state, [&] {
               count = state.range(1) ? cutUpdate(c.obj, kEveryElement)
                                      : surfaces(c.obj, ORV_TYP_TETRAHEDRON);
           }));
    state.counters[state.range(1) ? "cut_elements" : "new_faces"] = count;
}

} // namespace

// Growth with the element count, then references and surface elements,
// then threads, on 8 threads unless the last argument says otherwise.
BENCHMARK(BM_GeomSurfaceByReference)
    ->Args({28, 1, 0, 8})
    ->Args({55, 1, 0, 8})
    ->Args({70, 1, 0, 8})
    ->Args({55, 100, 0, 8})
    ->Args({55, 1000, 0, 8})
    ->Args({55, 1, 1, 8})
    ->Args({55, 1000, 1, 8})
    ->Args({55, 1, 0, 1})
    ->Args({55, 1, 0, 2})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_GeomCutClassification)
    ->Arg(1)
    ->Arg(2)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
BENCHMARK(BM_GeomCutUpdate)
    ->Arg(1)
    ->Arg(100)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_GeomCapping)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_GeomCurvedSectionP2)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_GeomHostile)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
