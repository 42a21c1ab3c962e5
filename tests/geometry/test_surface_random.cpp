// Boundary faces of random element sets checked against a plain face count
// in an ordered map: every listed face, its nodes and its link must agree,
// in order. The meshes have their vertex numbers shuffled among many unused
// ones, so that faces are matched over wide and sparse vertex ranges, and
// the sets repeat elements (faces met three or four times) and mix
// references.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "geometry/geometry.h"
#include "testmesh.h"

namespace {

struct Listed {
    std::vector<int> triNod, quaNod;
    std::vector<FaceLink> triLnk, quaLnk;
};

// The straightforward count: faces keyed by their sorted vertices.
Listed reference(OrvObject* obj, int typ, const std::vector<int>& lst)
{
    OrvStatus st;
    std::map<std::vector<int>, int> count;
    auto faces = [&](int e, int& nf, int nbrNod[6], int nodes[6][ORV_FACE_MAX_NODES]) {
        return orv_GetElementFaces(obj, e, typ, &nf, nbrNod, nodes, st) == 0;
    };
    auto keyOf = [](const int* nod, int n) {
        const int nv = (n == 4 || n == 9 || n == 16 || n == 25) ? 4 : 3;
        std::vector<int> k(nod, nod + nv);
        std::sort(k.begin(), k.end());
        return k;
    };
    int nf, nbrNod[6], nodes[6][ORV_FACE_MAX_NODES];
    for (int e : lst)
        if (faces(e, nf, nbrNod, nodes))
            for (int f = 0; f < nf; f++)
                count[keyOf(nodes[f], nbrNod[f])]++;
    Listed out;
    for (int e : lst) {
        if (!faces(e, nf, nbrNod, nodes))
            continue;
        for (int f = 0; f < nf; f++) {
            const std::vector<int> k = keyOf(nodes[f], nbrNod[f]);
            if (count[k] != 1)
                continue;
            const bool qua = k.size() == 4;
            auto& nod = qua ? out.quaNod : out.triNod;
            nod.insert(nod.end(), nodes[f], nodes[f] + nbrNod[f]);
            (qua ? out.quaLnk : out.triLnk).push_back(FaceLink{typ, e, f});
        }
    }
    return out;
}

void expectSame(const Listed& want, int nbrTri, const int* triNod, const FaceLink* triLnk, int nbrQua,
                const int* quaNod, const FaceLink* quaLnk)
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

TEST(BoundaryFacesRandom, MatchAPlainFaceCount)
{
    const struct { const char* name; int typ; testmesh::Builder (*grid)(int, double, testmesh::RefFn); } kinds[] = {
        {"tetrahedra", 7, testmesh::tetGrid},
        {"pyramids", 8, testmesh::pyramidGrid},
        {"prisms", 9, testmesh::prismGrid},
        {"hexahedra", 10, testmesh::hexGrid},
    };
    std::mt19937 rng(12345);
    OrvStatus st;
    for (const auto& k : kinds) {
        for (int extra : {0, 20000}) {
            SCOPED_TRACE(std::string(k.name) + " extra vertices " + std::to_string(extra));
            auto refOf = [](int i, int j, int kk) { return 1 + (i * 7 + j * 3 + kk) % 3; };
            testmesh::Mesh m(shuffled(k.grid(4, 1.0, refOf), extra, rng).build());
            int nbrEnt = 0;
            orv_GetNumberOfEntities(m.get(), k.typ, &nbrEnt, st);
            ASSERT_GT(nbrEnt, 0);
            for (int trial = 0; trial < 8; trial++) {
                SCOPED_TRACE("trial " + std::to_string(trial));
                // A random subset, some elements twice or three times, in random order.
                std::vector<int> lst;
                std::uniform_int_distribution<int> pick(1, nbrEnt);
                const int size = trial == 0 ? nbrEnt : 1 + (int)(rng() % (unsigned)(2 * nbrEnt));
                for (int i = 0; i < size; i++)
                    lst.push_back(trial == 0 ? i + 1 : pick(rng));
                const Listed want = reference(m.get(), k.typ, lst);
                int nt, nq, pt, pq, *tn, *qn;
                FaceLink *tl, *ql;
                ASSERT_EQ(orv_GetBoundaryFacesOfEntities(m.get(), k.typ, (int)lst.size(), lst.data(), &nt, &tn,
                                                         &tl, &pt, &nq, &qn, &ql, &pq, st),
                          0);
                expectSame(want, nt, tn, tl, nq, qn, ql);
                free(tn), free(qn), free(tl), free(ql);
            }
            // Per reference: each reference's elements, ascending.
            int nbrRef, zero, *refs, *nTri, *nQua, perTri, perQua, **triNod, **quaNod;
            FaceLink **triLnk, **quaLnk;
            ASSERT_EQ(orv_ExtractSurfaceFromVolumeByReference(m.get(), k.typ, &nbrRef, &zero, &refs, &nTri,
                                                              &triNod, &triLnk, nullptr, &perTri, &nQua,
                                                              &quaNod, &quaLnk, nullptr, &perQua, st),
                      0);
            ASSERT_EQ(nbrRef, 3);
            const int* refArr = orv_GetReferenceArray(m.get(), k.typ, st);
            for (int r = 0; r < nbrRef; r++) {
                SCOPED_TRACE("reference " + std::to_string(refs[r]));
                std::vector<int> lst;
                for (int e = 1; e <= nbrEnt; e++)
                    if (refArr[e] == refs[r])
                        lst.push_back(e);
                expectSame(reference(m.get(), k.typ, lst), nTri[r], triNod[r], triLnk[r], nQua[r],
                           quaNod[r], quaLnk[r]);
                free(triNod[r]), free(quaNod[r]), free(triLnk[r]), free(quaLnk[r]);
            }
            free(refs), free(nTri), free(nQua), free(triNod), free(quaNod), free(triLnk), free(quaLnk);
        }
    }
}

} // namespace
