// Boundary faces of random element sets checked against a plain face count
// in an ordered map: every listed face, its nodes and its link must agree,
// in order, and so must the records of the surface elements, whatever the
// number of threads. The meshes have their vertex numbers shuffled among
// many unused ones, so that faces are matched over wide and sparse vertex
// ranges; the sets repeat elements (faces met three or four times), mix
// references, and include sets built to defeat a matching by vertex: many
// copies of one element, and a fan of elements around one edge.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "geometry/geom_internal.h"
#include "geometry/geometry.h"
#include "testmesh.h"

namespace {

// 0 is one thread per core; the others force that many threads even on
// small sets, so that every split of the work is met.
const int kThreadCounts[] = {0, 1, 3, 8};

struct Threads {
    explicit Threads(int n) { geo_SetThreadCount(n); }
    ~Threads() { geo_SetThreadCount(0); }
};

struct Listed {
    std::vector<int> triNod, quaNod;
    std::vector<FaceLink> triLnk, quaLnk;
};

using Key = std::vector<int>;

Key keyOf(const int* nod, int n)
{
    const int nv = (n == 4 || n == 9 || n == 16 || n == 25) ? 4 : 3;
    Key k(nod, nod + nv);
    std::sort(k.begin(), k.end());
    return k;
}

// The mesh's surface elements of degree 1 with all vertices in range, by
// key: the last one of each key.
std::map<Key, std::pair<int, int>> surfaceKeys(OrvObject* obj)
{
    std::map<Key, std::pair<int, int>> out; // key -> (kind, number)
    for (int kind = 0; kind < 2; kind++) {
        const int n = kind ? obj->nbrQua : obj->nbrTri, nv = kind ? 4 : 3;
        const int* conn = kind ? obj->quaNod : obj->triNod;
        for (int s = 1; s <= n; s++) {
            const int* row = conn + (size_t)s * nv;
            if (std::all_of(row, row + nv, [&](int v) { return v >= 1 && v <= obj->nbrVer; }))
                out[keyOf(row, nv)] = {kind, s};
        }
    }
    return out;
}

// The straightforward count, group after group: faces keyed by their sorted
// vertices; a face that is a surface element writes that element's record
// (in list order, so the last face wins) instead of being listed.
std::vector<Listed> reference(OrvObject* obj, int typ, const std::vector<std::vector<int>>& groups,
                              const std::map<Key, std::pair<int, int>>* surf = nullptr,
                              std::vector<SurfaceFaceLink>* rec = nullptr)
{
    OrvStatus st;
    auto faces = [&](int e, int& nf, int nbrNod[6], int nodes[6][ORV_FACE_MAX_NODES]) {
        return orv_GetElementFaces(obj, e, typ, &nf, nbrNod, nodes, st) == 0;
    };
    std::vector<Listed> out;
    int nf, nbrNod[6], nodes[6][ORV_FACE_MAX_NODES];
    for (const std::vector<int>& lst : groups) {
        std::map<Key, int> count;
        for (int e : lst)
            if (faces(e, nf, nbrNod, nodes))
                for (int f = 0; f < nf; f++)
                    count[keyOf(nodes[f], nbrNod[f])]++;
        Listed l;
        for (int e : lst) {
            if (!faces(e, nf, nbrNod, nodes))
                continue;
            for (int f = 0; f < nf; f++) {
                const Key k = keyOf(nodes[f], nbrNod[f]);
                const bool qua = k.size() == 4;
                const auto s =
                    surf ? surf->find(k) : std::map<Key, std::pair<int, int>>::const_iterator();
                if (surf && s != surf->end()) {
                    SurfaceFaceLink& r = rec[s->second.first][(size_t)s->second.second];
                    r.volTyp = typ, r.volEnt = e, r.volFac = f;
                    const int* sv = (qua ? obj->quaNod : obj->triNod) +
                                    (size_t)s->second.second * (qua ? 4 : 3);
                    if (!qua) {
                        int* ori[3] = {&r.ori0, &r.ori1, &r.ori2};
                        for (int i = 0; i < 3; i++)
                            *ori[i] = (int)(std::find(sv, sv + 3, nodes[f][i]) - sv);
                    } else {
                        const int p = (int)(std::find(nodes[f], nodes[f] + 4, sv[0]) - nodes[f]);
                        r.ori2 = p;
                        r.ori1 = sv[1] == nodes[f][(p + 1) % 4];
                        r.ori0 = 1 - r.ori1;
                    }
                    continue;
                }
                if (count[k] != 1)
                    continue;
                auto& nod = qua ? l.quaNod : l.triNod;
                nod.insert(nod.end(), nodes[f], nodes[f] + nbrNod[f]);
                (qua ? l.quaLnk : l.triLnk).push_back(FaceLink{typ, e, f});
            }
        }
        out.push_back(l);
    }
    return out;
}

void expectSame(const Listed& want, int nbrTri, const int* triNod, const FaceLink* triLnk,
                int nbrQua, const int* quaNod, const FaceLink* quaLnk)
{
    ASSERT_EQ((size_t)nbrTri, want.triLnk.size());
    ASSERT_EQ((size_t)nbrQua, want.quaLnk.size());
    for (int kind = 0; kind < 2; kind++) {
        const std::vector<int>& nod = kind ? want.quaNod : want.triNod;
        const std::vector<FaceLink>& lnk = kind ? want.quaLnk : want.triLnk;
        const int* gotNod = kind ? quaNod : triNod;
        const FaceLink* gotLnk = kind ? quaLnk : triLnk;
        if (lnk.empty()) {
            EXPECT_EQ(gotNod, nullptr);
            EXPECT_EQ(gotLnk, nullptr);
            continue;
        }
        ASSERT_NE(gotNod, nullptr);
        ASSERT_NE(gotLnk, nullptr);
        EXPECT_EQ(std::vector<int>(gotNod, gotNod + nod.size()), nod);
        for (size_t i = 0; i < lnk.size(); i++) {
            SCOPED_TRACE("face " + std::to_string(i));
            EXPECT_EQ(gotLnk[i].volTyp, lnk[i].volTyp);
            EXPECT_EQ(gotLnk[i].volEnt, lnk[i].volEnt);
            EXPECT_EQ(gotLnk[i].volFac, lnk[i].volFac);
        }
    }
}

// The skin of one list against the reference count, on every thread count
// (or only on the default one).
void expectSameList(OrvObject* obj, int typ, const std::vector<int>& lst,
                    bool everyThreadCount = true)
{
    OrvStatus st;
    const Listed want = reference(obj, typ, {lst})[0];
    for (int threads : kThreadCounts) {
        if (threads && !everyThreadCount)
            break;
        SCOPED_TRACE("threads " + std::to_string(threads));
        Threads use(threads);
        int nt, nq, pt, pq, *tn, *qn;
        FaceLink *tl, *ql;
        ASSERT_EQ(orv_GetBoundaryFacesOfEntities(obj, typ, (int)lst.size(), lst.data(), &nt, &tn,
                                                 &tl, &pt, &nq, &qn, &ql, &pq, st),
                  0);
        expectSame(want, nt, tn, tl, nq, qn, ql);
        free(tn), free(qn), free(tl), free(ql);
    }
}

// The surfaces per reference against the reference count, surface records
// included (records start as -1 everywhere, so untouched ones must stay
// so), on every thread count.
void expectSameByReference(OrvObject* obj, int typ)
{
    OrvStatus st;
    const SurfaceFaceLink unset = {-1, -1, -1, -1, -1, -1};
    std::vector<SurfaceFaceLink> want[2] = {
        std::vector<SurfaceFaceLink>((size_t)obj->nbrTri + 1, unset),
        std::vector<SurfaceFaceLink>((size_t)obj->nbrQua + 1, unset)};
    int nbrEnt = 0;
    orv_GetNumberOfEntities(obj, typ, &nbrEnt, st);
    const int* refArr = orv_GetReferenceArray(obj, typ, st);
    std::map<int, std::vector<int>> byRef;
    for (int e = 1; e <= nbrEnt; e++)
        byRef[refArr[e]].push_back(e);
    std::vector<std::vector<int>> groups;
    for (const auto& kv : byRef)
        groups.push_back(kv.second);
    const auto surf = surfaceKeys(obj);
    const std::vector<Listed> lists = reference(obj, typ, groups, &surf, want);
    for (int threads : kThreadCounts) {
        SCOPED_TRACE("threads " + std::to_string(threads));
        Threads use(threads);
        std::vector<SurfaceFaceLink> got[2] = {std::vector<SurfaceFaceLink>(want[0].size(), unset),
                                               std::vector<SurfaceFaceLink>(want[1].size(), unset)};
        int nbrRef, zero, *refs, *nTri, *nQua, perTri, perQua, **triNod, **quaNod;
        FaceLink **triLnk, **quaLnk;
        ASSERT_EQ(orv_ExtractSurfaceFromVolumeByReference(
                      obj, typ, &nbrRef, &zero, &refs, &nTri, &triNod, &triLnk, got[0].data(),
                      &perTri, &nQua, &quaNod, &quaLnk, got[1].data(), &perQua, st),
                  0);
        ASSERT_EQ((size_t)nbrRef, groups.size());
        for (int r = 0; r < nbrRef; r++) {
            SCOPED_TRACE("reference " + std::to_string(refs[r]));
            expectSame(lists[(size_t)r], nTri[r], triNod[r], triLnk[r], nQua[r], quaNod[r],
                       quaLnk[r]);
            free(triNod[r]), free(quaNod[r]), free(triLnk[r]), free(quaLnk[r]);
        }
        free(refs), free(nTri), free(nQua), free(triNod), free(quaNod), free(triLnk), free(quaLnk);
        for (int kind = 0; kind < 2; kind++)
            for (size_t s = 0; s < want[kind].size(); s++) {
                SCOPED_TRACE("surface element " + std::to_string(s) + " of kind " +
                             std::to_string(kind));
                const SurfaceFaceLink &a = got[kind][s], &b = want[kind][s];
                EXPECT_EQ(std::vector<int>({a.volTyp, a.volEnt, a.volFac, a.ori0, a.ori1, a.ori2}),
                          std::vector<int>({b.volTyp, b.volEnt, b.volFac, b.ori0, b.ori1, b.ori2}));
            }
    }
}

// The grid with its vertex numbers shuffled among extra unused vertices.
testmesh::Builder shuffled(testmesh::Builder b, int extra, std::mt19937& rng)
{
    for (int i = 0; i < extra; i++)
        b.addVertex(2.0 + i, 2.0, 2.0);
    const int n = (int)b.ver.size();
    std::vector<int> perm(n);
    for (int i = 0; i < n; i++)
        perm[i] = i + 1;
    std::shuffle(perm.begin(), perm.end(), rng);
    testmesh::Builder s = b;
    for (int v = 1; v <= n; v++)
        s.ver[perm[v - 1] - 1] = b.ver[v - 1];
    for (auto& kv : s.nodes)
        for (int& v : kv.second)
            v = perm[v - 1];
    return s;
}

const struct {
    const char* name;
    int typ;
    testmesh::Builder (*grid)(int, double, testmesh::RefFn);
} kKinds[] = {
    {"tetrahedra", 7, testmesh::tetGrid},
    {"pyramids", 8, testmesh::pyramidGrid},
    {"prisms", 9, testmesh::prismGrid},
    {"hexahedra", 10, testmesh::hexGrid},
};

TEST(BoundaryFacesRandom, MatchAPlainFaceCount)
{
    std::mt19937 rng(12345);
    OrvStatus st;
    for (const auto& k : kKinds) {
        for (int extra : {0, 20000}) {
            auto refOf = [](int i, int j, int kk) { return 1 + (i * 7 + j * 3 + kk) % 3; };
            testmesh::Mesh m(shuffled(k.grid(4, 1.0, refOf), extra, rng).build());
            int nbrEnt = 0;
            orv_GetNumberOfEntities(m.get(), k.typ, &nbrEnt, st);
            ASSERT_GT(nbrEnt, 0);
            SCOPED_TRACE(std::string(k.name) + " extra vertices " + std::to_string(extra));
            for (int trial = 0; trial < 8; trial++) {
                SCOPED_TRACE("trial " + std::to_string(trial));
                // A random subset, some elements twice or three times, in random order.
                std::vector<int> lst;
                std::uniform_int_distribution<int> pick(1, nbrEnt);
                const int size = trial == 0 ? nbrEnt : 1 + (int)(rng() % (unsigned)(2 * nbrEnt));
                for (int i = 0; i < size; i++)
                    lst.push_back(trial == 0 ? i + 1 : pick(rng));
                expectSameList(m.get(), k.typ, lst, trial < 2);
            }
            expectSameByReference(m.get(), k.typ);
        }
    }
}

// The boundary as surface elements, each turned and flipped at random, plus
// interior faces (inside a region and between two), faces given twice (the
// later one gets the record) and faces with a vertex out of range.
TEST(BoundaryFacesRandom, SurfaceRecordsMatchAPlainLookup)
{
    std::mt19937 rng(777);
    for (const auto& k : kKinds) {
        auto refOf = [](int i, int, int) { return i < 2 ? 1 : 2; };
        testmesh::Builder b = shuffled(k.grid(3, 1.0, refOf), 50, rng);
        OrvStatus st;
        {
            testmesh::Mesh plain(b.build());
            int nbrEnt = 0;
            orv_GetNumberOfEntities(plain.get(), k.typ, &nbrEnt, st);
            for (int e = 1; e <= nbrEnt; e++) {
                int nf, nbrNod[6], nodes[6][ORV_FACE_MAX_NODES];
                ASSERT_EQ(orv_GetElementFaces(plain.get(), e, k.typ, &nf, nbrNod, nodes, st), 0);
                for (int f = 0; f < nf; f++) {
                    if (rng() % 3)
                        continue;
                    std::vector<int> face(nodes[f], nodes[f] + nbrNod[f]);
                    std::rotate(face.begin(), face.begin() + rng() % face.size(), face.end());
                    if (rng() % 2)
                        std::reverse(face.begin() + 1, face.end());
                    if (rng() % 17 == 0)
                        face[rng() % face.size()] = (int)b.ver.size() + 3;
                    const int copies = rng() % 9 == 0 ? 2 : 1;
                    for (int c = 0; c < copies; c++)
                        b.addElement(face.size() == 3 ? 4 : 6, face);
                }
            }
        }
        testmesh::Mesh m(b.build());
        SCOPED_TRACE(k.name);
        expectSameByReference(m.get(), k.typ);
    }
}

// Many copies of one tetrahedron beside its neighbour, and a fan of
// tetrahedra around one edge with some elements twice: a matching that
// gathers faces by their smallest vertex meets all of them at once.
TEST(BoundaryFacesRandom, CopiesAndFansMatchTheReference)
{
    testmesh::Builder copies;
    for (const auto& p :
         {std::array<double, 3>{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}})
        copies.addVertex(p[0], p[1], p[2]);
    for (int e = 0; e < 3000; e++)
        copies.addElement(7, {1, 2, 3, 4});
    copies.addElement(7, {2, 3, 4, 5});
    testmesh::Builder fan;
    const int n = 4000;
    fan.addVertex(0, 0, -1);
    fan.addVertex(0, 0, 1);
    for (int i = 0; i <= n; i++)
        fan.addVertex(std::cos(6.28 * i / (n + 1)), std::sin(6.28 * i / (n + 1)), 0);
    for (int i = 0; i < n; i++)
        fan.addElement(7, {1, 3 + i, 4 + i, 2}, 1 + (i % 97 == 0));
    testmesh::Mesh mc(copies.build()), mf(fan.build());
    std::vector<int> all, twice;
    for (int e = 1; e <= n; e++) {
        all.push_back(e);
        twice.push_back(e);
        if (e % 5 == 0)
            twice.push_back(e);
    }
    expectSameByReference(mc.get(), 7);
    expectSameByReference(mf.get(), 7);
    expectSameList(mf.get(), 7, all);
    expectSameList(mf.get(), 7, twice);
}

} // namespace
