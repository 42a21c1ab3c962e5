// Benchmarks of the mesh geometry on a generated mesh of about one million
// tetrahedra (55^3 cubes of 6 tetrahedra), with 1, 100 or 1000 references
// and with or without the boundary triangles as surface elements:
//   - boundary surfaces per reference, against loading the same mesh from a
//     binary file (ratio "vs_load" measured in the same run);
//   - one cut-plane update (classification per reference and the skin of
//     the cut layer) and the capping at the mid-plane, each against the load;
//   - the curved section of about 100,000 P2 tetrahedra.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "geometry/geometry.h"

namespace {

const int kCells = 55; // 6 * 55^3 = 998,250 tetrahedra

struct GenMesh {
    int n = 0;
    std::vector<double> crd;   // 3 per vertex, vertex v at 3 (v - 1)
    std::vector<int> tet;      // 4 per tetrahedron
    std::vector<int> tetRef;
    std::vector<int> tri;      // 3 per boundary triangle
    std::vector<int> tetP2;    // 10 per P2 tetrahedron (when asked)
};

int vid(int n, int i, int j, int k) { return 1 + i + (n + 1) * (j + (n + 1) * k); }

GenMesh generate(int n, int nbrRef, bool surface, bool p2)
{
    static const int cell[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                   {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    static const int tets[6][4] = {{0, 1, 2, 6}, {0, 2, 3, 6}, {0, 3, 7, 6},
                                   {0, 7, 4, 6}, {0, 4, 5, 6}, {0, 5, 1, 6}};
    GenMesh g;
    g.n = n;
    for (int k = 0; k <= n; k++)
        for (int j = 0; j <= n; j++)
            for (int i = 0; i <= n; i++) {
                g.crd.push_back((double)i / n);
                g.crd.push_back((double)j / n);
                g.crd.push_back((double)k / n);
            }
    const long nbrCells = (long)n * n * n;
    long c = 0;
    for (int k = 0; k < n; k++)
        for (int j = 0; j < n; j++)
            for (int i = 0; i < n; i++, c++) {
                int v[8];
                for (int q = 0; q < 8; q++)
                    v[q] = vid(n, i + cell[q][0], j + cell[q][1], k + cell[q][2]);
                const int ref = 1 + (int)(c * nbrRef / nbrCells); // slabs of cells
                for (const auto& t : tets) {
                    for (int q = 0; q < 4; q++)
                        g.tet.push_back(v[t[q]]);
                    g.tetRef.push_back(ref);
                }
            }
    if (surface) {
        // Boundary faces: the cube's faces split like the cells' faces.
        for (int a = 0; a < n; a++)
            for (int b = 0; b < n; b++)
                for (int side = 0; side < 2; side++) {
                    const int s = side * n;
                    const int quads[3][4] = {
                        {vid(n, s, a, b), vid(n, s, a + 1, b), vid(n, s, a + 1, b + 1), vid(n, s, a, b + 1)},
                        {vid(n, a, s, b), vid(n, a + 1, s, b), vid(n, a + 1, s, b + 1), vid(n, a, s, b + 1)},
                        {vid(n, a, b, s), vid(n, a + 1, b, s), vid(n, a + 1, b + 1, s), vid(n, a, b + 1, s)}};
                    for (const auto& q : quads) {
                        // Every cell splits its faces through the corner of its main diagonal.
                        g.tri.insert(g.tri.end(), {q[0], q[1], q[2], q[0], q[2], q[3]});
                    }
                }
    }
    if (p2) {
        static const int edges[6][2] = {{0, 1}, {1, 2}, {2, 0}, {0, 3}, {1, 3}, {2, 3}};
        std::map<std::pair<int, int>, int> mid;
        const size_t nt = g.tetRef.size();
        for (size_t e = 0; e < nt; e++) {
            const int* t = &g.tet[4 * e];
            for (int q = 0; q < 4; q++)
                g.tetP2.push_back(t[q]);
            for (const auto& ed : edges) {
                const int a = t[ed[0]], b = t[ed[1]];
                const auto key = std::make_pair(a < b ? a : b, a < b ? b : a);
                auto it = mid.find(key);
                if (it == mid.end()) {
                    const int nv = (int)g.crd.size() / 3 + 1;
                    for (int d = 0; d < 3; d++) {
                        double x = 0.5 * (g.crd[3 * (a - 1) + d] + g.crd[3 * (b - 1) + d]);
                        if (d == 0) // bend the edges a little
                            x += 0.02 * g.crd[3 * (a - 1) + 1] * g.crd[3 * (b - 1) + 1];
                        g.crd.push_back(x);
                    }
                    it = mid.emplace(key, nv).first;
                }
                g.tetP2.push_back(it->second);
            }
        }
    }
    return g;
}

template <class T>
T* copyArray(const std::vector<T>& v, size_t stride)
{
    T* a = (T*)calloc(v.size() + stride, sizeof(T));
    if (a && !v.empty())
        memcpy(a + stride, v.data(), v.size() * sizeof(T));
    return a;
}

OrvObject* toRecord(const GenMesh& g)
{
    OrvObject* obj = nullptr;
    if (orv_NewInterface(&obj) != 0)
        return nullptr;
    obj->dim = 3;
    obj->nbrVer = (int)g.crd.size() / 3;
    obj->verCrd = copyArray(g.crd, 3);
    obj->verRef = (int32_t*)calloc((size_t)obj->nbrVer + 1, sizeof(int32_t));
    const int nt = (int)g.tetRef.size();
    if (g.tetP2.empty()) {
        obj->nbrTet = nt;
        obj->tetNod = copyArray(g.tet, 4);
        obj->tetRef = copyArray(g.tetRef, 1);
    } else {
        obj->nbrTetP2 = nt;
        obj->tetP2Nod = copyArray(g.tetP2, 10);
        obj->tetP2Ref = copyArray(g.tetRef, 1);
    }
    if (!g.tri.empty()) {
        obj->nbrTri = (int)g.tri.size() / 3;
        obj->triNod = copyArray(g.tri, 3);
        obj->triRef = (int32_t*)calloc((size_t)obj->nbrTri + 1, sizeof(int32_t));
    }
    return obj;
}

bool put(FILE* f, int32_t v) { return fwrite(&v, 4, 1, f) == 1; }

// The same mesh as a binary file of format version 2, by plain stdio code.
std::string writeBinary(const GenMesh& g, const std::string& name)
{
    const char* dir = getenv("TMPDIR");
    const std::string path = std::string(dir && *dir ? dir : "/tmp") + "/" + name;
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        return std::string();
    const int32_t nv = (int32_t)(g.crd.size() / 3), nt = (int32_t)g.tetRef.size(),
                  nf = (int32_t)(g.tri.size() / 3);
    const int64_t verPos = 8 + 12;
    const int64_t triPos = verPos + 12 + (int64_t)nv * 28;
    const int64_t tetPos = triPos + (nf ? 12 + (int64_t)nf * 16 : 0);
    const int64_t endPos = tetPos + 12 + (int64_t)nt * 20;
    bool ok = put(f, 1) && put(f, 2) && put(f, 3) && put(f, (int32_t)verPos) && put(f, 3);
    ok = ok && put(f, 4) && put(f, (int32_t)triPos) && put(f, nv);
    for (int32_t v = 0; ok && v < nv; v++) {
        int32_t ref = 0;
        ok = fwrite(&g.crd[3 * (size_t)v], 8, 3, f) == 3 && fwrite(&ref, 4, 1, f) == 1;
    }
    if (nf) {
        ok = ok && put(f, 6) && put(f, (int32_t)tetPos) && put(f, nf);
        for (int32_t t = 0; ok && t < nf; t++) {
            const int32_t rec[4] = {g.tri[3 * t], g.tri[3 * t + 1], g.tri[3 * t + 2], 0};
            ok = fwrite(rec, 4, 4, f) == 4;
        }
    }
    ok = ok && put(f, 8) && put(f, (int32_t)endPos) && put(f, nt);
    for (int32_t t = 0; ok && t < nt; t++) {
        const int32_t rec[5] = {g.tet[4 * (size_t)t], g.tet[4 * (size_t)t + 1], g.tet[4 * (size_t)t + 2],
                                g.tet[4 * (size_t)t + 3], g.tetRef[t]};
        ok = fwrite(rec, 4, 5, f) == 5;
    }
    ok = ok && put(f, 54) && put(f, 0);
    ok = (fclose(f) == 0) && ok;
    return ok ? path : std::string();
}

// One generated case, its file and the time to load that file (best of 3).
struct Case {
    GenMesh mesh;
    std::string file;
    double loadSeconds = 0;
};

Case& getCase(int nbrRef, bool surface)
{
    static std::map<std::pair<int, bool>, Case> cases;
    auto key = std::make_pair(nbrRef, surface);
    auto it = cases.find(key);
    if (it != cases.end())
        return it->second;
    Case& c = cases[key];
    c.mesh = generate(kCells, nbrRef, surface, false);
    c.file = writeBinary(c.mesh, "belune-bench-geom-r" + std::to_string(nbrRef) + (surface ? "-s" : "") + ".meshb");
    double best = -1;
    for (int run = 0; run < 3 && !c.file.empty(); run++) {
        OrvObject* obj = nullptr;
        OrvStatus st;
        orv_NewInterface(&obj);
        const auto t0 = std::chrono::steady_clock::now();
        const int ier = orv_OpenMesh(obj, c.file.c_str(), st);
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        orv_FreeInterface(&obj);
        if (ier != 0)
            break;
        best = best < 0 || s < best ? s : best;
    }
    c.loadSeconds = best > 0 ? best : 0;
    return c;
}

void reportAgainstLoad(benchmark::State& state, const Case& c, double seconds)
{
    state.counters["load_ms"] = c.loadSeconds * 1e3;
    if (c.loadSeconds > 0)
        state.counters["vs_load"] = seconds / c.loadSeconds;
}

const double kMidPlane[4] = {1, 0.3, 0.2, 0.75}; // oblique, through the middle of the cube

void BM_GeomLoadBinary(benchmark::State& state)
{
    Case& c = getCase((int)state.range(0), state.range(1) != 0);
    if (c.file.empty() || c.loadSeconds <= 0) {
        state.SkipWithError("the binary mesh could not be written or loaded");
        return;
    }
    for (auto _ : state) {
        OrvObject* obj = nullptr;
        OrvStatus st;
        orv_NewInterface(&obj);
        benchmark::DoNotOptimize(orv_OpenMesh(obj, c.file.c_str(), st));
        orv_FreeInterface(&obj);
    }
    state.counters["tetrahedra"] = (double)c.mesh.tetRef.size();
}

void BM_GeomSurfaceByReference(benchmark::State& state)
{
    Case& c = getCase((int)state.range(0), state.range(1) != 0);
    OrvObject* obj = toRecord(c.mesh);
    std::vector<SurfaceFaceLink> rec((size_t)obj->nbrTri + 1);
    double total = 0;
    long iters = 0;
    int faces = 0;
    for (auto _ : state) {
        OrvStatus st;
        const auto t0 = std::chrono::steady_clock::now();
        int nbrRef = 0, zero, *refs, *nTri, *nQua, perTri, perQua;
        int **triNod, **quaNod;
        FaceLink **triLnk, **quaLnk;
        orv_ExtractSurfaceFromVolumeByReference(obj, 7, &nbrRef, &zero, &refs, &nTri, &triNod, &triLnk,
                                                rec.data(), &perTri, &nQua, &quaNod, &quaLnk, nullptr,
                                                &perQua, st);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        iters++;
        faces = 0;
        for (int r = 0; r < nbrRef; r++) {
            faces += nTri[r];
            free(triNod[r]), free(quaNod[r]), free(triLnk[r]), free(quaLnk[r]);
        }
        free(refs), free(nTri), free(nQua), free(triNod), free(quaNod), free(triLnk), free(quaLnk);
    }
    orv_FreeInterface(&obj);
    state.counters["new_faces"] = faces;
    reportAgainstLoad(state, c, total / (iters ? iters : 1));
}

// One cut-plane update of the viewer: the elements cut per reference and the
// outer skin of each reference's cut layer.
void BM_GeomCutUpdate(benchmark::State& state)
{
    Case& c = getCase((int)state.range(0), false);
    OrvObject* obj = toRecord(c.mesh);
    double total = 0;
    long iters = 0;
    int cutCount = 0;
    for (auto _ : state) {
        OrvStatus st;
        const auto t0 = std::chrono::steady_clock::now();
        int nbrRef = 0, *refs, *cnt, **lst;
        orv_GetCutEntitiesByReference(obj, kMidPlane, 7, &nbrRef, &refs, &cnt, &lst, st);
        cutCount = 0;
        for (int r = 0; r < nbrRef; r++) {
            int nt, nq, pt, pq, *tn, *qn;
            FaceLink *tl, *ql;
            orv_GetBoundaryFacesOfEntities(obj, 7, cnt[r], lst[r], &nt, &tn, &tl, &pt, &nq, &qn, &ql, &pq, st);
            cutCount += cnt[r];
            free(tn), free(qn), free(tl), free(ql), free(lst[r]);
        }
        free(refs), free(cnt), free(lst);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        iters++;
    }
    orv_FreeInterface(&obj);
    state.counters["cut_elements"] = cutCount;
    reportAgainstLoad(state, c, total / (iters ? iters : 1));
}

// The capping of the viewer at the mid-plane: classification and caps.
void BM_GeomCapping(benchmark::State& state)
{
    Case& c = getCase(1, false);
    OrvObject* obj = toRecord(c.mesh);
    double total = 0;
    long iters = 0;
    int caps = 0;
    for (auto _ : state) {
        OrvStatus st;
        const auto t0 = std::chrono::steady_clock::now();
        int n = 0, *lst = nullptr;
        orv_GetCapEntities(obj, kMidPlane, 7, &n, &lst, st);
        int nt = 0, nq = 0;
        double *tri = nullptr, *tp = nullptr, *qua = nullptr, *qp = nullptr;
        CapLink *tl = nullptr, *ql = nullptr;
        if (n > 0)
            orv_capping(obj, kMidPlane, 7, n, lst, &nt, &tri, &tp, &tl, &nq, &qua, &qp, &ql, st);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        iters++;
        caps = nt + nq;
        free(lst), free(tri), free(tp), free(qua), free(qp), free(tl), free(ql);
    }
    orv_FreeInterface(&obj);
    state.counters["caps"] = caps;
    reportAgainstLoad(state, c, total / (iters ? iters : 1));
}

void BM_GeomCurvedSectionP2(benchmark::State& state)
{
    static GenMesh g = generate(26, 1, false, true); // 105,456 P2 tetrahedra
    OrvObject* obj = toRecord(g);
    int caps = 0;
    for (auto _ : state) {
        OrvStatus st;
        int n = 0, *lst = nullptr;
        orv_GetCutEntities(obj, kMidPlane, 14, &n, &lst, st);
        int nt = 0, nq = 0;
        double *tri = nullptr, *tp = nullptr, *qua = nullptr, *qp = nullptr;
        CapLink *tl = nullptr, *ql = nullptr;
        if (n > 0)
            orv_CutHOTetrahedra(obj, kMidPlane, 14, n, lst, &nt, &tri, &tp, &tl, &nq, &qua, &qp, &ql, st);
        caps = nt + nq;
        free(lst), free(tri), free(tp), free(qua), free(qp), free(tl), free(ql);
    }
    orv_FreeInterface(&obj);
    state.counters["caps"] = caps;
    state.counters["p2_tetrahedra"] = (double)g.tetRef.size();
}

} // namespace

BENCHMARK(BM_GeomLoadBinary)->ArgsProduct({{1, 100, 1000}, {0, 1}})->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_GeomSurfaceByReference)->ArgsProduct({{1, 100, 1000}, {0, 1}})->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GeomCutUpdate)->Arg(1)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_GeomCapping)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_GeomCurvedSectionP2)->Unit(benchmark::kMillisecond)->Iterations(5);
