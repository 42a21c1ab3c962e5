/* Boundary faces of sets of volume elements and the boundary surfaces of
 * every reference region, with the mesh's own surface elements matched
 * against the volume faces. */
#include <stdio.h>
#include <stdlib.h>
#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "geometry/geom_internal.h"

/* Connectivity of one volume kind, fetched once per call, with the local
 * node lists of its faces. */
typedef struct KindConn {
    int typ, shape, deg, nbrEnt, npe;
    const int* conn;
    int nbrFac;
    int facNbrVer[6];     /* 3 (triangle) or 4 (quadrilateral) */
    int facNbrNod[6];     /* nodes of the face */
    const int* facLst[6]; /* local node indices of the face, vertices first */
} KindConn;

/* Surface elements of one degree, keyed by their sorted vertices; payload:
 * the element number, then its vertices in its own order. */
typedef struct SurfaceIndex {
    HashTable* tab;
    int withVertices;      /* 0: records get only the volume face */
    unsigned char* onSurf; /* 1 for the vertices of surface elements (a quick pre-test) */
    int nbrVer;
} SurfaceIndex;

static int fetchKind(OrvObject* obj, int typ, KindConn* k)
{
    memset(k, 0, sizeof *k);
    k->typ = typ;
    if (typ < 7 || typ > 31 || !geo_VolumeKind(typ, &k->shape, &k->deg))
        return 0;
    k->conn = geo_Connectivity(obj, typ, &k->nbrEnt, &k->npe);
    if (!k->conn)
        return 0;
    k->nbrFac = geo_NbrFaces(k->shape);
    for (int f = 0; f < k->nbrFac; f++) {
        k->facLst[f] = geo_FaceList(k->shape, k->deg, f, &k->facNbrNod[f]);
        const int n = k->facNbrNod[f];
        k->facNbrVer[f] = (n == 4 || n == 9 || n == 16 || n == 25) ? 4 : 3;
    }
    return 1;
}

/* Face key: the vertex numbers sorted ascending (n = 3 or 4). Returns n. */
static int faceKey(const int* ver, int n, int* key)
{
    for (int i = 0; i < n; i++) {
        int v = ver[i], j = i;
        while (j > 0 && key[j - 1] > v) {
            key[j] = key[j - 1];
            j--;
        }
        key[j] = v;
    }
    return n;
}

/* Sorted vertex numbers of face f of an element row (key[3] = 0 for a
 * triangle, so that a triangle's key never equals a quadrilateral's). */
static void rowFaceKey(const KindConn* k, const int* row, int f, int key[4])
{
    const int* lst = k->facLst[f];
    int a = row[lst[0]], b = row[lst[1]], c = row[lst[2]], t;
#define GEO_ORDER(x, y) if (y < x) { t = x; x = y; y = t; }
    if (k->facNbrVer[f] == 3) {
        GEO_ORDER(a, b) GEO_ORDER(b, c) GEO_ORDER(a, b)
        key[0] = a, key[1] = b, key[2] = c, key[3] = 0;
    } else {
        int d = row[lst[3]];
        GEO_ORDER(a, b) GEO_ORDER(c, d) GEO_ORDER(a, c) GEO_ORDER(b, d) GEO_ORDER(b, c)
        key[0] = a, key[1] = b, key[2] = c, key[3] = d;
    }
#undef GEO_ORDER
}

/* Smallest vertex number of face f of an element row. */
static int rowFaceMin(const KindConn* k, const int* row, int f)
{
    const int* lst = k->facLst[f];
    int m = row[lst[0]];
    for (int i = 1; i < k->facNbrVer[f]; i++)
        if (row[lst[i]] < m)
            m = row[lst[i]];
    return m;
}

/* Orientation of surface element sur (vertices in its own order) on the
 * face fac (vertices in face order). */
static void orientation(int kind, const int* fac, const int* sur, SurfaceFaceLink* rec)
{
    if (kind == 0) {
        int ori[3] = {0, 0, 0};
        for (int i = 0; i < 3; i++)
            for (int j = 0; j < 3; j++)
                if (sur[j] == fac[i])
                    ori[i] = j;
        rec->ori0 = ori[0];
        rec->ori1 = ori[1];
        rec->ori2 = ori[2];
    } else {
        int p = 0;
        for (int i = 0; i < 4; i++)
            if (fac[i] == sur[0])
                p = i;
        rec->ori2 = p;
        rec->ori1 = (sur[1] == fac[(p + 1) % 4]) ? 1 : 0;
        rec->ori0 = 1 - rec->ori1;
    }
}

/* The elements of one call in group order: group g holds the elements
 * ent[grpStart[g]] to ent[grpStart[g + 1] - 1]; a face is a boundary face
 * of its group when no other element of the same group has it. */
typedef struct ElemSet {
    const KindConn* kinds; /* indexed by type code, 0 to 31 */
    int typ;               /* code of every element when lstTyp is null */
    const int* lstTyp;     /* code of each element (0 to 31), or null */
    const int* ent;        /* element numbers */
    int nbrEnt;
    int nbrGrp;
    const int* grpStart; /* nbrGrp + 1 offsets */
    int nbrVer;
    int problemWithIndex; /* which problem line a bad element prints */
} ElemSet;

/* Faces listed per group: counts, node arrays and link arrays, one entry
 * per group for each face kind (0 triangles, 1 quadrilaterals). */
typedef struct GroupFaces {
    int* cnt[2];
    int** nod[2];
    FaceLink** lnk[2];
    int nodPer[2]; /* nodes per face of the last group listing one */
} GroupFaces;

/* Node row of element idx of the set, or null when it has no face record
 * (no volume kind of the record, number out of range, or a node number
 * outside 1..nbrVer). */
static const int* setRow(const ElemSet* s, int idx, const KindConn** kp)
{
    const KindConn* k = &s->kinds[s->lstTyp ? s->lstTyp[idx] : s->typ];
    const int ent = s->ent[idx];
    *kp = k;
    if (!k->conn || ent < 1 || ent > k->nbrEnt)
        return 0;
    const int* row = k->conn + (size_t)ent * k->npe;
    return geo_NodesInRange(row, k->npe, s->nbrVer) ? row : 0;
}

/* Distinct buckets (smallest face vertex, shifted) of an element's faces. */
static int rowBuckets(const KindConn* k, const int* row, int shift, unsigned bkt[6])
{
    int n = 0;
    for (int f = 0; f < k->nbrFac; f++) {
        const unsigned b = (unsigned)(rowFaceMin(k, row, f) - 1) >> shift;
        int i = 0;
        while (i < n && bkt[i] != b)
            i++;
        if (i == n)
            bkt[n++] = b;
    }
    return n;
}

/* Faces of one bucket: the key in two words (smallest two vertices, then
 * the other one or two), the group, and where the face comes from. */
typedef struct BucketFaces {
    std::vector<uint64_t> k1, k2, grp;
    std::vector<uint32_t> idx;
    std::vector<uint8_t> fac;
    std::vector<uint32_t> order;
} BucketFaces;

/* Marks in uniq[idx] (bit f) every face of the bucket that no other face of
 * its group shares, and counts them per group. */
static void markUnique(const ElemSet* s, BucketFaces* bf, size_t n, uint8_t* uniq,
                       size_t* ucnt[2], size_t* unod[2])
{
    const uint64_t* k1 = bf->k1.data();
    const uint64_t* k2 = bf->k2.data();
    const uint64_t* grp = bf->grp.data();
    for (size_t i = 0; i < n;) {
        size_t runEnd = i + 1, at = i;
        if (n <= 64) {
            /* Small buckets: count the equal faces directly. */
            unsigned same = 0;
            for (size_t j = 0; j < n; j++)
                same += (k1[j] == k1[i]) & (k2[j] == k2[i]) & (grp[j] == grp[i]);
            if (same != 1) {
                i++;
                continue;
            }
        } else {
            /* Large buckets: sorted, equal faces side by side. */
            const uint32_t* ord = bf->order.data();
            at = ord[i];
            while (runEnd < n && k1[ord[runEnd]] == k1[at] && k2[ord[runEnd]] == k2[at] &&
                   grp[ord[runEnd]] == grp[at])
                runEnd++;
            if (runEnd - i != 1) {
                i = runEnd;
                continue;
            }
        }
        const uint32_t idx = bf->idx[at];
        const int f = bf->fac[at];
        const KindConn* k = &s->kinds[s->lstTyp ? s->lstTyp[idx] : s->typ];
        const int kind = k->facNbrVer[f] == 4;
        uniq[idx] |= (uint8_t)(1u << f);
        ucnt[kind][grp[at]]++;
        unod[kind][grp[at]] += (size_t)k->facNbrNod[f];
        i = runEnd;
    }
}

/* Boundary faces of every group of the set. Faces are gathered by their
 * smallest vertex: one counting pass and prefix sums place every element
 * in the bucket of each of its faces' smallest vertices, and each bucket's
 * faces are then matched within the bucket. The listing pass walks the
 * elements in set order, faces in face order; a face that is a surface
 * element writes its surface record instead of being listed. Bad elements
 * print the problem line. Returns 0, or 2 when memory runs out. */
static int boundaryOfGroups(const ElemSet* s, const SurfaceIndex* surf, SurfaceFaceLink* surfRec[2],
                            GroupFaces* out)
{
    const int n = s->nbrEnt, nbrGrp = s->nbrGrp;
    out->nodPer[0] = out->nodPer[1] = 0;
    if (n < 1 || s->nbrVer < 1 || (size_t)n > 0xffffffffu / 6)
        return n < 1 || s->nbrVer < 1 ? 0 : 2;

    /* Buckets of consecutive smallest vertices, no more than the set needs. */
    int shift = 0;
    const size_t maxBkt = (size_t)n * 2 > 4096 ? (size_t)n * 2 : 4096;
    while ((((size_t)s->nbrVer - 1) >> shift) + 1 > maxBkt)
        shift++;
    const size_t nbrBkt = (((size_t)s->nbrVer - 1) >> shift) + 1;

    const int useSurf = surf && surf->tab;
    uint32_t* start = (uint32_t*)calloc(nbrBkt + 2, sizeof(uint32_t));
    uint8_t* uniq = (uint8_t*)malloc((size_t)n);
    uint8_t* cand = useSurf ? (uint8_t*)calloc((size_t)n, 1) : 0;
    size_t* tally = (size_t*)calloc(4 * (size_t)nbrGrp, sizeof(size_t));
    uint32_t* list = 0;
    int ier = (!start || !uniq || (useSurf && !cand) || !tally) ? 2 : 0;
    size_t* ucnt[2] = {tally, tally + nbrGrp};
    size_t* unod[2] = {tally + 2 * (size_t)nbrGrp, tally + 3 * (size_t)nbrGrp};

    /* Counting pass: validity (problem line) and bucket sizes. */
    size_t total = 0;
    for (int idx = 0, g = 0; idx < n && !ier; idx++) {
        while (idx >= s->grpStart[g + 1])
            g++;
        const KindConn* k;
        const int* row = setRow(s, idx, &k);
        uniq[idx] = 0;
        if (!row) {
            const int i = idx - s->grpStart[g], last = s->grpStart[g + 1] - s->grpStart[g] - 1;
            if (s->problemWithIndex)
                printf("  .... problem id entity %d iEnt %d [0-%d] nbrFac %d \n", s->ent[idx], i, last, 0);
            else
                printf("  .... problem id entity with iEnt %d [0-%d] nbrFac %d \n", s->ent[idx], last, 0);
            continue;
        }
        uniq[idx] = 0x80; /* valid */
        unsigned bkt[6];
        const int nb = rowBuckets(k, row, shift, bkt);
        for (int i = 0; i < nb; i++)
            start[bkt[i] + 1]++;
        total += (size_t)nb;
    }
    if (!ier) {
        list = (uint32_t*)malloc((total ? total : 1) * sizeof(uint32_t));
        ier = list ? 0 : 2;
    }
    if (!ier) {
        /* start[b + 1] is the end of bucket b; filling backwards leaves it
         * at the bucket's beginning, elements ascending within it. */
        for (size_t b = 1; b <= nbrBkt; b++)
            start[b] += start[b - 1];
        for (int idx = n - 1; idx >= 0; idx--) {
            if (!uniq[idx])
                continue;
            const KindConn* k;
            const int* row = setRow(s, idx, &k);
            unsigned bkt[6];
            const int nb = rowBuckets(k, row, shift, bkt);
            for (int i = 0; i < nb; i++)
                list[--start[bkt[i] + 1]] = (uint32_t)idx;
        }
        start[nbrBkt + 1] = (uint32_t)total;
    }

    /* Matching, bucket by bucket. */
    BucketFaces bf;
    for (size_t b = 0; b < nbrBkt && !ier; b++) {
        const uint32_t lo = start[b + 1], hi = start[b + 2];
        if (lo == hi)
            continue;
        const size_t cap = (size_t)(hi - lo) * 6;
        if (bf.k1.size() < cap) {
            bf.k1.resize(cap), bf.k2.resize(cap), bf.grp.resize(cap);
            bf.idx.resize(cap), bf.fac.resize(cap);
        }
        int g = (int)(std::upper_bound(s->grpStart, s->grpStart + nbrGrp + 1, (int)list[lo]) -
                      s->grpStart) - 1;
        size_t m = 0;
        for (uint32_t e = lo; e < hi; e++) {
            const int idx = (int)list[e];
            while (idx >= s->grpStart[g + 1])
                g++;
            const KindConn* k = &s->kinds[s->lstTyp ? s->lstTyp[idx] : s->typ];
            const int* row = k->conn + (size_t)s->ent[idx] * k->npe;
            for (int f = 0; f < k->nbrFac; f++) {
                if ((size_t)((unsigned)(rowFaceMin(k, row, f) - 1) >> shift) != b)
                    continue;
                int key[4];
                rowFaceKey(k, row, f, key);
                bf.k1[m] = (uint64_t)(uint32_t)key[0] << 32 | (uint32_t)key[1];
                bf.k2[m] = (uint64_t)(uint32_t)key[2] << 32 | (uint32_t)key[3];
                bf.grp[m] = (uint64_t)g;
                bf.idx[m] = (uint32_t)idx;
                bf.fac[m] = (uint8_t)f;
                m++;
                if (useSurf && surf->onSurf[key[0]] && surf->onSurf[key[1]] && surf->onSurf[key[2]] &&
                    (!key[3] || surf->onSurf[key[3]]))
                    cand[idx] |= (uint8_t)(1u << f);
            }
        }
        if (m > 64) {
            bf.order.resize(m);
            for (size_t i = 0; i < m; i++)
                bf.order[i] = (uint32_t)i;
            const uint64_t *k1 = bf.k1.data(), *k2 = bf.k2.data(), *gr = bf.grp.data();
            std::sort(bf.order.begin(), bf.order.end(), [&](uint32_t x, uint32_t y) {
                if (k1[x] != k1[y])
                    return k1[x] < k1[y];
                if (k2[x] != k2[y])
                    return k2[x] < k2[y];
                return gr[x] < gr[y];
            });
        }
        markUnique(s, &bf, m, uniq, ucnt, unod);
    }
    free(start);
    free(list);

    /* Listing pass, group by group in set order. */
    for (int g = 0; g < nbrGrp && !ier; g++) {
        int* nod[2] = {0, 0};
        FaceLink* lnk[2] = {0, 0};
        size_t cnt[2] = {0, 0}, nn[2] = {0, 0};
        for (int kind = 0; kind < 2; kind++)
            if (ucnt[kind][g]) {
                nod[kind] = (int*)malloc(unod[kind][g] * sizeof(int));
                lnk[kind] = (FaceLink*)malloc(ucnt[kind][g] * sizeof(FaceLink));
                if (!nod[kind] || !lnk[kind])
                    ier = 2;
            }
        for (int idx = s->grpStart[g]; idx < s->grpStart[g + 1] && !ier; idx++) {
            const unsigned mask = (uniq[idx] & 0x3fu) | (cand ? cand[idx] : 0u);
            if (!mask)
                continue;
            const KindConn* k = &s->kinds[s->lstTyp ? s->lstTyp[idx] : s->typ];
            const int* row = k->conn + (size_t)s->ent[idx] * k->npe;
            for (int f = 0; f < k->nbrFac; f++) {
                const unsigned bit = 1u << f;
                if (!(mask & bit))
                    continue;
                const int kind = k->facNbrVer[f] == 4;
                const int* lst = k->facLst[f];
                if (cand && (cand[idx] & bit)) {
                    int key[4];
                    rowFaceKey(k, row, f, key);
                    const int nk = kind ? 4 : 3;
                    HashNode* h = hash_Find(surf->tab, (int8_t)(kind + 1), nk, key);
                    if (h) {
                        const int num = h->Key[nk];
                        if (surfRec[kind]) {
                            SurfaceFaceLink* rec = &surfRec[kind][num];
                            rec->volTyp = k->typ;
                            rec->volEnt = s->ent[idx];
                            rec->volFac = f;
                            if (surf->withVertices) {
                                const int ver[4] = {row[lst[0]], row[lst[1]], row[lst[2]],
                                                    kind ? row[lst[3]] : 0};
                                orientation(kind, ver, h->Key + nk + 1, rec);
                            }
                        }
                        continue;
                    }
                }
                if (!(uniq[idx] & bit))
                    continue;
                int* dst = nod[kind] + nn[kind];
                for (int j = 0; j < k->facNbrNod[f]; j++)
                    dst[j] = row[lst[j]];
                nn[kind] += (size_t)k->facNbrNod[f];
                FaceLink* l = &lnk[kind][cnt[kind]++];
                l->volTyp = k->typ;
                l->volEnt = s->ent[idx];
                l->volFac = f;
            }
        }
        for (int kind = 0; kind < 2; kind++) {
            if (!cnt[kind] || ier) {
                free(nod[kind]);
                free(lnk[kind]);
                nod[kind] = 0;
                lnk[kind] = 0;
                cnt[kind] = 0;
            } else {
                out->nodPer[kind] = (int)(nn[kind] / cnt[kind]);
            }
            out->cnt[kind][g] = (int)cnt[kind];
            out->nod[kind][g] = nod[kind];
            out->lnk[kind][g] = lnk[kind];
        }
    }
    free(uniq);
    free(cand);
    free(tally);
    return ier;
}

/* Index of the surface elements of degree deg (1 to 4); 0 when none. */
static int buildSurfaceIndex(OrvObject* obj, int deg, int withVertices, SurfaceIndex* si)
{
    static const int triCode[5] = {0, 4, 12, 19, 26};
    static const int quaCode[5] = {0, 6, 13, 20, 27};
    si->tab = 0;
    si->onSurf = 0;
    si->withVertices = withVertices;
    int nt, npt, nq, npq;
    const int* tri = geo_Connectivity(obj, triCode[deg], &nt, &npt);
    const int* qua = geo_Connectivity(obj, quaCode[deg], &nq, &npq);
    if (!tri)
        nt = 0;
    if (!qua)
        nq = 0;
    if (nt + nq == 0)
        return 0;
    int nbrVer = 0;
    OrvStatus local;
    orv_GetNumberOfVertices(obj, &nbrVer, local);
    si->tab = hash_New(nt + nq, 6 * (nt + nq));
    si->onSurf = (unsigned char*)calloc((size_t)nbrVer + 1, 1);
    si->nbrVer = nbrVer;
    if (!si->tab || !si->onSurf)
        return 2;
    for (int kind = 0; kind < 2; kind++) {
        const int* conn = kind ? qua : tri;
        const int n = kind ? nq : nt, npe = kind ? npq : npt, nv = kind ? 4 : 3;
        for (int s = 1; s <= n; s++) {
            int ints[10];
            const int nk = faceKey(conn + (size_t)s * npe, nv, ints);
            for (int k = 0; k < nv; k++) {
                const int v = conn[(size_t)s * npe + k];
                if (v >= 1 && v <= nbrVer)
                    si->onSurf[v] = 1;
            }
            ints[nk] = s;
            memcpy(ints + nk + 1, conn + (size_t)s * npe, (size_t)nv * sizeof(int));
            /* Typed by kind so that a triangle never matches a quadrilateral. */
            if (!hash_Add(si->tab, (int8_t)(kind + 1), nk + 1 + nv, nk, ints))
                return 2;
        }
    }
    return 0;
}

/* All volume kinds of codes 7 to 31, indexed by code. */
static void fetchAllKinds(OrvObject* obj, KindConn kinds[32])
{
    for (int t = 0; t < 32; t++)
        if (!fetchKind(obj, t, &kinds[t]))
            kinds[t].conn = 0;
}

static int nbrVertices(OrvObject* obj)
{
    int n = 0;
    OrvStatus local;
    orv_GetNumberOfVertices(obj, &n, local);
    return obj->verCrd ? n : 0;
}

static int outOfMemory(char* status)
{
    orv_SetStatusMessage(status, "Not enough memory for the face table\n");
    return 2;
}

/* One set as one group: the face lists of both kinds handed back. */
static int oneGroup(const KindConn* kinds, int typ, const int* lstEnt, const int* lstTyp, int nbrEnt,
                    int nbrVer, const SurfaceIndex* surf, SurfaceFaceLink* surfRec[2],
                    int problemWithIndex, int* nbrTri, int** triNod, FaceLink** triLnk,
                    int* nodPerTri, int* nbrQua, int** quaNod, FaceLink** quaLnk, int* nodPerQua)
{
    const int grpStart[2] = {0, nbrEnt};
    const ElemSet set = {kinds, typ, lstTyp, lstEnt, nbrEnt, 1, grpStart, nbrVer, problemWithIndex};
    GroupFaces out;
    out.cnt[0] = nbrTri, out.cnt[1] = nbrQua;
    out.nod[0] = triNod, out.nod[1] = quaNod;
    out.lnk[0] = triLnk, out.lnk[1] = quaLnk;
    const int ier = boundaryOfGroups(&set, surf, surfRec, &out);
    if (ier) {
        free(*triNod), free(*quaNod), free(*triLnk), free(*quaLnk);
        *triNod = *quaNod = 0;
        *triLnk = *quaLnk = 0;
        *nbrTri = *nbrQua = 0;
        return ier;
    }
    *nodPerTri = out.nodPer[0];
    *nodPerQua = out.nodPer[1];
    return 0;
}

static int boundaryFaces(OrvObject* obj, int typ, int nbrEnt, const int* lstEnt, const int* lstTyp,
                         int* nbrTri, int** triNod, FaceLink** triLnk, int* nodPerTri, int* nbrQua,
                         int** quaNod, FaceLink** quaLnk, int* nodPerQua, char* status)
{
    if (nbrTri)
        *nbrTri = 0;
    if (nbrQua)
        *nbrQua = 0;
    if (triNod)
        *triNod = 0;
    if (quaNod)
        *quaNod = 0;
    if (triLnk)
        *triLnk = 0;
    if (quaLnk)
        *quaLnk = 0;
    if (nodPerTri)
        *nodPerTri = 0;
    if (nodPerQua)
        *nodPerQua = 0;
    if (!obj) {
        orv_SetStatusMessage(status, "NULL (OrvObject) parameter on input\n");
        return 2;
    }
    if (!status || !nbrTri || !nbrQua || !triNod || !quaNod || !triLnk || !quaLnk || !nodPerTri ||
        !nodPerQua)
        return 2;
    if (nbrEnt <= 0 || !lstEnt)
        return 0;

    /* Kinds are indexed by code; codes outside 0..31 go to the empty slot 0. */
    KindConn kinds[32];
    const int lone = (typ >= 0 && typ < 32) ? typ : 0;
    if (lstTyp) {
        fetchAllKinds(obj, kinds);
    } else {
        memset(kinds, 0, sizeof kinds);
        fetchKind(obj, lone, &kinds[lone]);
    }
    int* safeTyp = 0;
    if (lstTyp) {
        safeTyp = (int*)malloc((size_t)nbrEnt * sizeof(int));
        if (!safeTyp)
            return outOfMemory(status);
        for (int i = 0; i < nbrEnt; i++)
            safeTyp[i] = (lstTyp[i] >= 0 && lstTyp[i] < 32) ? lstTyp[i] : 0;
    }

    SurfaceFaceLink* noRec[2] = {0, 0};
    const int ier = oneGroup(kinds, lone, lstEnt, safeTyp, nbrEnt, nbrVertices(obj), 0, noRec, 1,
                             nbrTri, triNod, triLnk, nodPerTri, nbrQua, quaNod, quaLnk, nodPerQua);
    free(safeTyp);
    return ier ? outOfMemory(status) : 0;
}

int orv_GetBoundaryFacesOfEntities(OrvObject* obj, int typ, int nbrEnt, const int* lstEnt,
                                   int* nbrTri, int** triNod, FaceLink** triLnk,
                                   int* nodPerTri, int* nbrQua, int** quaNod,
                                   FaceLink** quaLnk, int* nodPerQua, char* status)
{
    return boundaryFaces(obj, typ, nbrEnt, lstEnt, 0, nbrTri, triNod, triLnk, nodPerTri, nbrQua,
                         quaNod, quaLnk, nodPerQua, status);
}

int orv_GetBoundaryFacesOfMixedEntities(OrvObject* obj, int nbrEnt, const int* lstEnt,
                                        const int* lstTyp, int* nbrTri, int** triNod,
                                        FaceLink** triLnk, int* nodPerTri, int* nbrQua,
                                        int** quaNod, FaceLink** quaLnk, int* nodPerQua,
                                        char* status)
{
    if (!lstTyp && nbrEnt > 0)
        lstEnt = 0;
    return boundaryFaces(obj, 0, nbrEnt, lstEnt, lstTyp, nbrTri, triNod, triLnk, nodPerTri, nbrQua,
                         quaNod, quaLnk, nodPerQua, status);
}

int orv_ExtractSurfaceFromVolumeByReference(OrvObject* obj, int typ, int* nbrRef, int* zero,
                                            int** refs, int** nbrTriRef, int*** triNod,
                                            FaceLink*** triLnk, SurfaceFaceLink* triSurf,
                                            int* nodPerTri, int** nbrQuaRef, int*** quaNod,
                                            FaceLink*** quaLnk, SurfaceFaceLink* quaSurf,
                                            int* nodPerQua, char* status)
{
    if (nbrRef)
        *nbrRef = 0;
    if (zero)
        *zero = 0;
    if (refs)
        *refs = 0;
    if (nbrTriRef)
        *nbrTriRef = 0;
    if (nbrQuaRef)
        *nbrQuaRef = 0;
    if (triNod)
        *triNod = 0;
    if (quaNod)
        *quaNod = 0;
    if (triLnk)
        *triLnk = 0;
    if (quaLnk)
        *quaLnk = 0;
    if (nodPerTri)
        *nodPerTri = 0;
    if (nodPerQua)
        *nodPerQua = 0;
    if (!obj) {
        orv_SetStatusMessage(status, "NULL (OrvObject) parameter on input\n");
        return 2;
    }
    if (!status || !nbrRef || !refs || !nbrTriRef || !nbrQuaRef || !triNod || !quaNod || !triLnk ||
        !quaLnk || !nodPerTri || !nodPerQua)
        return 2;
    KindConn kinds[32];
    int shape, deg;
    if (typ < 7 || typ > 31 || !geo_VolumeKind(typ, &shape, &deg)) {
        orv_SetStatusMessage(status, "Type %d is not handled in GetEntityFaces ! \n", typ);
        return 2;
    }
    fetchAllKinds(obj, kinds);
    const KindConn* k = &kinds[typ];
    const int nbrVer = nbrVertices(obj);
    if (!k->conn || k->nbrEnt < 1 || nbrVer < 1)
        return 0;
    const int* ref = orv_GetReferenceArray(obj, typ, status);
    if (!ref)
        return 0;

    int nRef = 0, *refList = 0;
    const int n = k->nbrEnt;
    ReferenceGroup* groups = orv_SortEntitiesByReference(
        typ, nbrVer, n, k->conn + k->npe, k->conn + (size_t)n * k->npe, ref + 1, ref + n, &nRef,
        &refList, status);
    if (!groups || nRef < 1) {
        orv_FreeReferenceGroups(groups, nRef);
        free(refList);
        return 0;
    }

    SurfaceIndex surf;
    SurfaceFaceLink* surfRec[2] = {triSurf, quaSurf};
    if (buildSurfaceIndex(obj, deg, 1, &surf) != 0) {
        hash_Free(surf.tab);
        free(surf.onSurf);
        orv_FreeReferenceGroups(groups, nRef);
        free(refList);
        return outOfMemory(status);
    }

    int* cntT = (int*)calloc((size_t)nRef, sizeof(int));
    int* cntQ = (int*)calloc((size_t)nRef, sizeof(int));
    int** nodT = (int**)calloc((size_t)nRef, sizeof(int*));
    int** nodQ = (int**)calloc((size_t)nRef, sizeof(int*));
    FaceLink** lnkT = (FaceLink**)calloc((size_t)nRef, sizeof(FaceLink*));
    FaceLink** lnkQ = (FaceLink**)calloc((size_t)nRef, sizeof(FaceLink*));
    /* All references in one set, each reference a group of its valid
     * elements. */
    int* grpStart = (int*)malloc(((size_t)nRef + 1) * sizeof(int));
    size_t nbrValid = 0;
    for (int r = 0; r < nRef; r++)
        nbrValid += groups[r].nbrValid > 0 ? (size_t)groups[r].nbrValid : 0;
    int* ent = (int*)malloc((nbrValid ? nbrValid : 1) * sizeof(int));
    int ier = (!cntT || !cntQ || !nodT || !nodQ || !lnkT || !lnkQ || !grpStart || !ent) ? 2 : 0;
    int perT = 0, perQ = 0;
    if (!ier) {
        size_t at = 0;
        for (int r = 0; r < nRef; r++) {
            grpStart[r] = (int)at;
            if (groups[r].nbrValid > 0) {
                memcpy(ent + at, groups[r].validEntities, (size_t)groups[r].nbrValid * sizeof(int));
                at += (size_t)groups[r].nbrValid;
            }
        }
        grpStart[nRef] = (int)at;
        const ElemSet set = {kinds, typ, 0, ent, (int)at, nRef, grpStart, nbrVer, 0};
        GroupFaces out;
        out.cnt[0] = cntT, out.cnt[1] = cntQ;
        out.nod[0] = nodT, out.nod[1] = nodQ;
        out.lnk[0] = lnkT, out.lnk[1] = lnkQ;
        ier = boundaryOfGroups(&set, &surf, surfRec, &out);
        perT = out.nodPer[0];
        perQ = out.nodPer[1];
    }
    free(grpStart);
    free(ent);
    hash_Free(surf.tab);
    free(surf.onSurf);
    orv_FreeReferenceGroups(groups, nRef);
    if (ier) {
        for (int r = 0; r < nRef; r++) {
            if (nodT) free(nodT[r]);
            if (nodQ) free(nodQ[r]);
            if (lnkT) free(lnkT[r]);
            if (lnkQ) free(lnkQ[r]);
        }
        free(cntT), free(cntQ), free(nodT), free(nodQ), free(lnkT), free(lnkQ), free(refList);
        return outOfMemory(status);
    }
    *nbrRef = nRef;
    *refs = refList;
    *nbrTriRef = cntT;
    *nbrQuaRef = cntQ;
    *triNod = nodT;
    *quaNod = nodQ;
    *triLnk = lnkT;
    *quaLnk = lnkQ;
    *nodPerTri = perT;
    *nodPerQua = perQ;
    return 0;
}

/* Whole-set surface of one kind (typ) or of the four kinds of one degree. */
static int surfaceOfKinds(OrvObject* obj, const int* codes, int nbrCodes, int deg, int withVertices,
                          int report, int* nbrTri, int** triNod, FaceLink** triLnk,
                          SurfaceFaceLink* triSurf, int* nodPerTri, int* nbrQua, int** quaNod,
                          FaceLink** quaLnk, SurfaceFaceLink* quaSurf, int* nodPerQua, char* status)
{
    KindConn kinds[32];
    fetchAllKinds(obj, kinds);
    const int nbrVer = nbrVertices(obj);
    long total = 0;
    for (int c = 0; c < nbrCodes; c++)
        if (kinds[codes[c]].conn)
            total += kinds[codes[c]].nbrEnt;
    if (total < 1 || nbrVer < 1 || total > 0x7fffffff / 6)
        return 0;
    int* lstEnt = (int*)malloc((size_t)total * sizeof(int));
    int* lstTyp = (int*)malloc((size_t)total * sizeof(int));
    if (!lstEnt || !lstTyp) {
        free(lstEnt);
        free(lstTyp);
        return outOfMemory(status);
    }
    int n = 0;
    for (int c = 0; c < nbrCodes; c++) {
        const KindConn* k = &kinds[codes[c]];
        if (!k->conn)
            continue;
        for (int e = 1; e <= k->nbrEnt; e++) {
            lstEnt[n] = e;
            lstTyp[n++] = codes[c];
        }
    }
    SurfaceIndex surf;
    SurfaceFaceLink* surfRec[2] = {triSurf, quaSurf};
    int ier = buildSurfaceIndex(obj, deg, withVertices, &surf);
    if (!ier)
        ier = oneGroup(kinds, 0, lstEnt, lstTyp, n, nbrVer, &surf, surfRec, 0, nbrTri, triNod, triLnk,
                       nodPerTri, nbrQua, quaNod, quaLnk, nodPerQua);
    hash_Free(surf.tab);
    free(surf.onSurf);
    free(lstEnt);
    free(lstTyp);
    if (ier)
        return outOfMemory(status);
    const int cnt[2] = {*nbrTri, *nbrQua};
    if (report && cnt[0] + cnt[1] > 0) {
        printf("  Creation of");
        if (cnt[0])
            printf(" %d new surface triangles", cnt[0]);
        if (cnt[0] && cnt[1])
            printf(" and");
        if (cnt[1])
            printf(" %d new surface quadrilaterals", cnt[1]);
        printf(" from the volume mesh\n");
    }
    return 0;
}

static int presetSurfaceOutputs(OrvObject* obj, int* nbrTri, int** triNod, FaceLink** triLnk,
                                int* nodPerTri, int* nbrQua, int** quaNod, FaceLink** quaLnk,
                                int* nodPerQua, char* status)
{
    if (nbrTri) *nbrTri = 0;
    if (nbrQua) *nbrQua = 0;
    if (triNod) *triNod = 0;
    if (quaNod) *quaNod = 0;
    if (triLnk) *triLnk = 0;
    if (quaLnk) *quaLnk = 0;
    if (nodPerTri) *nodPerTri = 0;
    if (nodPerQua) *nodPerQua = 0;
    if (!obj) {
        orv_SetStatusMessage(status, "NULL (OrvObject) parameter on input\n");
        return 2;
    }
    if (!status || !nbrTri || !nbrQua || !triNod || !quaNod || !triLnk || !quaLnk || !nodPerTri ||
        !nodPerQua)
        return 2;
    return 0;
}

int orv_ExtractSurfaceFromVolume(OrvObject* obj, int typ, int* nbrTri, int** triNod,
                                 FaceLink** triLnk, SurfaceFaceLink* triSurf, int* nodPerTri,
                                 int* nbrQua, int** quaNod, FaceLink** quaLnk,
                                 SurfaceFaceLink* quaSurf, int* nodPerQua, char* status)
{
    if (presetSurfaceOutputs(obj, nbrTri, triNod, triLnk, nodPerTri, nbrQua, quaNod, quaLnk,
                             nodPerQua, status))
        return 2;
    int shape, deg;
    if (typ < 7 || typ > 31 || !geo_VolumeKind(typ, &shape, &deg)) {
        orv_SetStatusMessage(status, "Type %d is not handled in GetEntityFaces ! \n", typ);
        return 2;
    }
    return surfaceOfKinds(obj, &typ, 1, deg, 1, 1, nbrTri, triNod, triLnk, triSurf, nodPerTri,
                          nbrQua, quaNod, quaLnk, quaSurf, nodPerQua, status);
}

int orv_ExtractSurfaceFromVolumeOfDegree(OrvObject* obj, int deg, int* nbrTri, int** triNod,
                                         FaceLink** triLnk, SurfaceFaceLink* triSurf,
                                         int* nodPerTri, int* nbrQua, int** quaNod,
                                         FaceLink** quaLnk, SurfaceFaceLink* quaSurf,
                                         int* nodPerQua, char* status)
{
    if (presetSurfaceOutputs(obj, nbrTri, triNod, triLnk, nodPerTri, nbrQua, quaNod, quaLnk,
                             nodPerQua, status))
        return 2;
    if (deg < 1 || deg > 4)
        return 0;
    const int codes[4] = {geo_VolumeCode(GEO_TET, deg), geo_VolumeCode(GEO_PYR, deg),
                          geo_VolumeCode(GEO_PRI, deg), geo_VolumeCode(GEO_HEX, deg)};
    return surfaceOfKinds(obj, codes, 4, deg, 0, 0, nbrTri, triNod, triLnk, triSurf, nodPerTri,
                          nbrQua, quaNod, quaLnk, quaSurf, nodPerQua, status);
}
