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
    int tetOpp[4];        /* tetrahedra: the face without local vertex q, or -1 */
} KindConn;

/* Surface elements of one degree (triangles kind 0, quadrilaterals kind 1)
 * in an open-addressing table keyed by their sorted vertices: each slot
 * holds a hash tag and the element number (0: empty); keys are compared
 * against the element's own row. */
typedef struct SurfaceIndex {
    int withVertices;      /* 0: records get only the volume face */
    unsigned char* onSurf; /* 1 for the vertices of surface elements (a quick pre-test) */
    int nbrVer;
    uint32_t* tag;
    int32_t* num;
    size_t mask;
    const int* conn[2];
    int npe[2];
} SurfaceIndex;

/* Fills k for the code typ; k->conn stays null when the record holds no
 * connectivity of that volume kind. */
static void fetchKind(OrvObject* obj, int typ, KindConn* k)
{
    memset(k, 0, sizeof *k);
    k->typ = typ;
    if (typ < 7 || typ > 31 || !geo_VolumeKind(typ, &k->shape, &k->deg))
        return;
    k->conn = geo_Connectivity(obj, typ, &k->nbrEnt, &k->npe);
    if (!k->conn)
        return;
    k->nbrFac = geo_NbrFaces(k->shape);
    for (int f = 0; f < k->nbrFac; f++) {
        k->facLst[f] = geo_FaceList(k->shape, k->deg, f, &k->facNbrNod[f]);
        const int n = k->facNbrNod[f];
        k->facNbrVer[f] = (n == 4 || n == 9 || n == 16 || n == 25) ? 4 : 3;
    }
    /* A tetrahedron's face is the one without a vertex: its keys come from
     * the element's four sorted vertices at once. */
    for (int q = 0; q < 4; q++)
        k->tetOpp[q] = -1;
    if (k->shape == GEO_TET) {
        int ok = 1;
        for (int f = 0; f < 4 && ok; f++) {
            int sum = 0;
            for (int i = 0; i < 3; i++) {
                const int v = k->facLst[f][i];
                ok = ok && v >= 0 && v < 4;
                sum += v;
            }
            const int q = 6 - sum;
            ok = ok && q >= 0 && q < 4 && k->tetOpp[q] < 0;
            if (ok)
                k->tetOpp[q] = f;
        }
        if (!ok)
            for (int q = 0; q < 4; q++)
                k->tetOpp[q] = -1;
    }
}

/* Face key: the vertex numbers sorted ascending (n = 3 or 4). */
static void faceKey(const int* ver, int n, int* key)
{
    for (int i = 0; i < n; i++) {
        int v = ver[i], j = i;
        while (j > 0 && key[j - 1] > v) {
            key[j] = key[j - 1];
            j--;
        }
        key[j] = v;
    }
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

/* Sorted vertex numbers of every face of an element row, as rowFaceKey. */
static void rowFaceKeys(const KindConn* k, const int* row, int key[6][4])
{
    if (k->tetOpp[0] >= 0) {
        int v[4] = {row[0], row[1], row[2], row[3]}, p[4] = {0, 1, 2, 3}, t;
#define GEO_CAS(i, j) if (v[j] < v[i]) { t = v[i]; v[i] = v[j]; v[j] = t; t = p[i]; p[i] = p[j]; p[j] = t; }
        GEO_CAS(0, 1) GEO_CAS(2, 3) GEO_CAS(0, 2) GEO_CAS(1, 3) GEO_CAS(1, 2)
#undef GEO_CAS
        int* a = key[k->tetOpp[p[0]]];
        a[0] = v[1], a[1] = v[2], a[2] = v[3], a[3] = 0;
        a = key[k->tetOpp[p[1]]];
        a[0] = v[0], a[1] = v[2], a[2] = v[3], a[3] = 0;
        a = key[k->tetOpp[p[2]]];
        a[0] = v[0], a[1] = v[1], a[2] = v[3], a[3] = 0;
        a = key[k->tetOpp[p[3]]];
        a[0] = v[0], a[1] = v[1], a[2] = v[2], a[3] = 0;
        return;
    }
    for (int f = 0; f < k->nbrFac; f++)
        rowFaceKey(k, row, f, key[f]);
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

static uint64_t surfaceHash(int kind, const int key[4])
{
    uint64_t h = (uint64_t)(uint32_t)key[0] * 0x9e3779b97f4a7c15ull;
    h ^= ((uint64_t)(uint32_t)key[1] << 32 | (uint32_t)key[2]) * 0xc2b2ae3d27d4eb4full;
    h ^= ((uint64_t)(uint32_t)key[3] << 1 | (uint64_t)kind) * 0x165667b19e3779f9ull;
    return h ^ (h >> 29);
}

/* Tag of a slot: high bits of the hash, bit 1 the kind, bit 0 set. */
static uint32_t surfaceTag(int kind, uint64_t h)
{
    return ((uint32_t)(h >> 32) & ~3u) | (kind ? 2u : 0u) | 1u;
}

/* Sorted key of surface element e of a kind (key[3] 0 for a triangle). */
static void surfaceKey(const SurfaceIndex* si, int kind, int e, int key[4])
{
    key[3] = 0;
    faceKey(si->conn[kind] + (size_t)e * si->npe[kind], kind ? 4 : 3, key);
}

/* Slot of a key: the one holding it, or the empty one where it goes. */
static size_t surfaceSlot(const SurfaceIndex* si, int kind, const int key[4])
{
    const uint64_t h = surfaceHash(kind, key);
    const uint32_t tag = surfaceTag(kind, h);
    for (size_t i = (size_t)h & si->mask;; i = (i + 1) & si->mask) {
        if (!si->num[i])
            return i;
        if (si->tag[i] != tag) /* another kind or another key */
            continue;
        int other[4];
        surfaceKey(si, kind, si->num[i], other);
        if (!memcmp(other, key, sizeof other))
            return i;
    }
}

/* Number of the surface element whose sorted vertices are key (the last
 * one of the kind when several are), or 0. */
static int surfaceFind(const SurfaceIndex* si, int kind, const int key[4])
{
    return si->num[surfaceSlot(si, kind, key)];
}

static void freeSurfaceIndex(SurfaceIndex* si)
{
    free(si->onSurf);
    free(si->tag);
    free(si->num);
    si->onSurf = 0;
    si->tag = 0;
    si->num = 0;
}

/* The elements of one call in group order: element idx (0 to nbrEnt - 1)
 * of group g, grpStart[g] <= idx < grpStart[g + 1], is element number
 * grpEnt[g][idx - grpStart[g]]; a face is a boundary face of its group when
 * no other element of the same group has it. */
typedef struct ElemSet {
    const KindConn* kinds; /* indexed by type code, 0 to 31 */
    int typ;               /* code of every element when lstTyp is null */
    const int* lstTyp;     /* code of each element (0 to 31), or null */
    const int* const* grpEnt; /* element numbers of each group */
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
static inline int setEnt(const ElemSet* s, int g, int idx)
{
    return s->grpEnt[g][idx - s->grpStart[g]];
}

static const int* setRow(const ElemSet* s, int g, int idx, const KindConn** kp)
{
    const KindConn* k = &s->kinds[s->lstTyp ? s->lstTyp[idx] : s->typ];
    const int ent = setEnt(s, g, idx);
    *kp = k;
    if (!k->conn || ent < 1 || ent > k->nbrEnt)
        return 0;
    const int* row = k->conn + (size_t)ent * k->npe;
    return geo_NodesInRange(row, k->npe, s->nbrVer) ? row : 0;
}

/* Distinct buckets (smallest face vertex, shifted) of an element's faces. */
static int rowBuckets(const KindConn* k, const int* row, int vlo, int shift, unsigned bkt[6])
{
    if (k->tetOpp[0] >= 0) {
        /* A tetrahedron's faces have its two smallest vertices as smallest. */
        const int a = row[0] < row[1] ? row[0] : row[1], b = row[0] < row[1] ? row[1] : row[0];
        const int c = row[2] < row[3] ? row[2] : row[3], d = row[2] < row[3] ? row[3] : row[2];
        const int s0 = a < c ? a : c;
        const int s1 = a < c ? (c < b ? c : b) : (a < d ? a : d);
        bkt[0] = (unsigned)(s0 - vlo) >> shift;
        bkt[1] = (unsigned)(s1 - vlo) >> shift;
        return bkt[0] == bkt[1] ? 1 : 2;
    }
    int key[6][4];
    rowFaceKeys(k, row, key);
    int n = 0;
    for (int f = 0; f < k->nbrFac; f++) {
        const unsigned b = (unsigned)(key[f][0] - vlo) >> shift;
        int i = 0;
        while (i < n && bkt[i] != b)
            i++;
        if (i == n)
            bkt[n++] = b;
    }
    return n;
}

/* Faces of one bucket: the key in two words (smallest two vertices, then
 * the other one or two), the group, a 32-bit hash of all three, and where
 * the face comes from. */
typedef struct BucketFaces {
    std::vector<uint64_t> k1, k2, grp;
    std::vector<uint32_t> hash, idx;
    std::vector<uint8_t> fac;
} BucketFaces;

static uint32_t faceHash(uint64_t k1, uint64_t k2, uint64_t g)
{
    uint64_t h = k1 * 0x9e3779b97f4a7c15ull;
    h ^= (k2 + 0x632be59bd9b4e019ull) * 0xc2b2ae3d27d4eb4full;
    h ^= g * 0x165667b19e3779f9ull;
    return (uint32_t)(h >> 32) ^ (uint32_t)h;
}

/* Number of faces of the bucket equal to face i (itself included). */
static unsigned countEqual(const BucketFaces* bf, size_t n, size_t i)
{
    const uint64_t *k1 = bf->k1.data(), *k2 = bf->k2.data(), *grp = bf->grp.data();
    unsigned same = 0;
    for (size_t j = 0; j < n; j++)
        same += (k1[j] == k1[i]) & (k2[j] == k2[i]) & (grp[j] == grp[i]);
    return same;
}

/* Marks in uniq[idx] (bit f) every face of the bucket that no other face of
 * its group shares, and counts them per group. The hashes are compared
 * first (a loop the compiler vectorises); a face whose hash is met once is
 * unique, one met twice is checked against its partner, and anything else
 * is compared key by key. */
static void markUnique(const ElemSet* s, const BucketFaces* bf, size_t n, uint8_t* uniq,
                       size_t* ucnt[2], size_t* unod[2])
{
    const uint32_t* h = bf->hash.data();
    const uint64_t *k1 = bf->k1.data(), *k2 = bf->k2.data(), *grp = bf->grp.data();
    for (size_t i = 0; i < n; i++) {
        const uint32_t hi = h[i];
        uint32_t same = 0, where = 0;
        for (uint32_t j = 0; j < (uint32_t)n; j++) {
            const uint32_t eq = h[j] == hi;
            same += eq;
            where += eq ? j : 0;
        }
        if (same == 2) {
            const size_t q = where - (uint32_t)i;
            if (k1[q] == k1[i] && k2[q] == k2[i] && grp[q] == grp[i])
                continue;
            same = countEqual(bf, n, i);
        } else if (same > 2) {
            same = countEqual(bf, n, i);
        }
        if (same != 1)
            continue;
        const uint32_t idx = bf->idx[i];
        const int f = bf->fac[i];
        const KindConn* k = &s->kinds[s->lstTyp ? s->lstTyp[idx] : s->typ];
        const int kind = k->facNbrVer[f] == 4;
        uniq[idx] |= (uint8_t)(1u << f);
        ucnt[kind][grp[i]]++;
        unod[kind][grp[i]] += (size_t)k->facNbrNod[f];
    }
}

/* Work arrays of the matching, kept from one group to the next so that
 * small groups reuse them instead of allocating their own. */
struct FaceWork {
    enum { START, UNIQ, CAND, LIST, NBR };
    BucketFaces bf;
    void* buf[NBR] = {0, 0, 0, 0};
    size_t cap[NBR] = {0, 0, 0, 0};
    FaceWork() = default;
    FaceWork(const FaceWork&) = delete;
    FaceWork& operator=(const FaceWork&) = delete;
    ~FaceWork()
    {
        for (int i = 0; i < NBR; i++)
            geo_WorkFree(buf[i]);
    }
    /* Array i with room for bytes (zero-filled when zero is set); null when
     * memory runs out. */
    void* get(int i, size_t bytes, int zero)
    {
        if (cap[i] < bytes) {
            geo_WorkFree(buf[i]);
            buf[i] = geo_WorkAlloc(bytes);
            cap[i] = buf[i] ? bytes : 0;
            return buf[i]; /* new arrays come zero-filled */
        }
        if (zero)
            memset(buf[i], 0, bytes);
        return buf[i];
    }
};

/* Boundary faces of every group of the set. Faces are gathered by their
 * smallest vertex: one counting pass and prefix sums place every element
 * in the bucket of each of its faces' smallest vertices, and each bucket's
 * faces are then matched within the bucket. The listing pass walks the
 * elements in set order, faces in face order; a face that is a surface
 * element writes its surface record instead of being listed. Bad elements
 * print the problem line. Returns 0, or 2 when memory runs out. */
static int boundaryOfGroups(const ElemSet* s, const SurfaceIndex* surf, SurfaceFaceLink* surfRec[2],
                            GroupFaces* out, FaceWork& work)
{
    BucketFaces& bf = work.bf;
    const int n = s->nbrEnt, nbrGrp = s->nbrGrp;
    out->nodPer[0] = out->nodPer[1] = 0;
    if (n < 1 || s->nbrVer < 1 || (size_t)n > 0xffffffffu / 6)
        return n < 1 || s->nbrVer < 1 ? 0 : 2;

    /* Buckets of consecutive smallest vertices over the set's vertex range,
     * no more buckets than the set needs. A small set takes its own range. */
    int vlo = 1, vhi = s->nbrVer;
    const size_t maxBkt = (size_t)n * 8 > 256 ? (size_t)n * 8 : 256;
    if ((size_t)s->nbrVer > maxBkt) {
        vlo = s->nbrVer;
        vhi = 1;
        for (int idx = 0, g = 0; idx < n; idx++) {
            while (idx >= s->grpStart[g + 1])
                g++;
            const KindConn* k;
            const int* row = setRow(s, g, idx, &k);
            for (int i = 0; row && i < k->npe; i++) {
                vlo = row[i] < vlo ? row[i] : vlo;
                vhi = row[i] > vhi ? row[i] : vhi;
            }
        }
        if (vhi < vlo)
            vlo = vhi = 1;
    }
    int shift = 0;
    while ((((size_t)vhi - (size_t)vlo) >> shift) + 1 > maxBkt)
        shift++;
    const size_t nbrBkt = (((size_t)vhi - (size_t)vlo) >> shift) + 1;

    const int useSurf = surf && surf->num;
    uint32_t* start = (uint32_t*)work.get(FaceWork::START, (nbrBkt + 2) * sizeof(uint32_t), 1);
    uint8_t* uniq = (uint8_t*)work.get(FaceWork::UNIQ, (size_t)n, 0);
    uint8_t* cand = useSurf ? (uint8_t*)work.get(FaceWork::CAND, (size_t)n, 1) : 0;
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
        const int* row = setRow(s, g, idx, &k);
        uniq[idx] = 0;
        if (!row) {
            const int i = idx - s->grpStart[g], last = s->grpStart[g + 1] - s->grpStart[g] - 1;
            if (s->problemWithIndex)
                printf("  .... problem id entity %d iEnt %d [0-%d] nbrFac %d \n", setEnt(s, g, idx), i, last, 0);
            else
                printf("  .... problem id entity with iEnt %d [0-%d] nbrFac %d \n", setEnt(s, g, idx), last, 0);
            continue;
        }
        uniq[idx] = 0x80; /* valid */
        unsigned bkt[6];
        const int nb = rowBuckets(k, row, vlo, shift, bkt);
        for (int i = 0; i < nb; i++)
            start[bkt[i] + 1]++;
        total += (size_t)nb;
    }
    if (!ier) {
        list = (uint32_t*)work.get(FaceWork::LIST, (total ? total : 1) * sizeof(uint32_t), 0);
        ier = list ? 0 : 2;
    }
    if (!ier) {
        /* start[b] becomes the beginning of bucket b, and the end of it
         * once filled, so that bucket b runs from start[b - 1] to start[b]
         * afterwards, elements ascending within it. */
        uint32_t sum = 0;
        for (size_t b = 0; b <= nbrBkt; b++) {
            const uint32_t c = start[b + 1];
            start[b + 1] = sum;
            sum += c;
        }
        for (int idx = 0, g = 0; idx < n; idx++) {
            while (idx >= s->grpStart[g + 1])
                g++;
            if (!uniq[idx])
                continue;
            const KindConn* k = &s->kinds[s->lstTyp ? s->lstTyp[idx] : s->typ];
            const int* row = k->conn + (size_t)setEnt(s, g, idx) * k->npe;
            unsigned bkt[6];
            const int nb = rowBuckets(k, row, vlo, shift, bkt);
            for (int i = 0; i < nb; i++)
                list[start[bkt[i] + 1]++] = (uint32_t)idx;
        }
    }

    /* Matching, bucket by bucket. */
    for (size_t b = 0; b < nbrBkt && !ier; b++) {
        const uint32_t lo = start[b], hi = start[b + 1];
        if (lo == hi)
            continue;
        const size_t cap = (size_t)(hi - lo) * 6;
        if (bf.k1.size() < cap) {
            bf.k1.resize(cap), bf.k2.resize(cap), bf.grp.resize(cap);
            bf.idx.resize(cap), bf.fac.resize(cap), bf.hash.resize(cap);
        }
        int g = (int)(std::upper_bound(s->grpStart, s->grpStart + nbrGrp + 1, (int)list[lo]) -
                      s->grpStart) - 1;
        size_t m = 0;
        for (uint32_t e = lo; e < hi; e++) {
            const int idx = (int)list[e];
            while (idx >= s->grpStart[g + 1])
                g++;
            const KindConn* k = &s->kinds[s->lstTyp ? s->lstTyp[idx] : s->typ];
            const int* row = k->conn + (size_t)setEnt(s, g, idx) * k->npe;
            int keys[6][4];
            rowFaceKeys(k, row, keys);
            for (int f = 0; f < k->nbrFac; f++) {
                const int* key = keys[f];
                if ((size_t)((unsigned)(key[0] - vlo) >> shift) != b)
                    continue;
                bf.k1[m] = (uint64_t)(uint32_t)key[0] << 32 | (uint32_t)key[1];
                bf.k2[m] = (uint64_t)(uint32_t)key[2] << 32 | (uint32_t)key[3];
                bf.grp[m] = (uint64_t)g;
                bf.hash[m] = faceHash(bf.k1[m], bf.k2[m], (uint64_t)g);
                bf.idx[m] = (uint32_t)idx;
                bf.fac[m] = (uint8_t)f;
                m++;
                if (useSurf && surf->onSurf[key[0]] && surf->onSurf[key[1]] && surf->onSurf[key[2]] &&
                    (!key[3] || surf->onSurf[key[3]]))
                    cand[idx] |= (uint8_t)(1u << f);
            }
        }
        markUnique(s, &bf, m, uniq, ucnt, unod);
    }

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
            const int* row = k->conn + (size_t)setEnt(s, g, idx) * k->npe;
            for (int f = 0; f < k->nbrFac; f++) {
                const unsigned bit = 1u << f;
                if (!(mask & bit))
                    continue;
                const int kind = k->facNbrVer[f] == 4;
                const int* lst = k->facLst[f];
                if (cand && (cand[idx] & bit)) {
                    int key[4];
                    rowFaceKey(k, row, f, key);
                    const int num = surfaceFind(surf, kind, key);
                    if (num) {
                        if (surfRec[kind]) {
                            SurfaceFaceLink* rec = &surfRec[kind][num];
                            rec->volTyp = k->typ;
                            rec->volEnt = setEnt(s, g, idx);
                            rec->volFac = f;
                            if (surf->withVertices) {
                                const int ver[4] = {row[lst[0]], row[lst[1]], row[lst[2]],
                                                    kind ? row[lst[3]] : 0};
                                orientation(kind, ver, surf->conn[kind] + (size_t)num * surf->npe[kind], rec);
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
                l->volEnt = setEnt(s, g, idx);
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
    free(tally);
    return ier;
}

/* The groups one after the other, each with work arrays of its own size
 * (they stay in cache and are reused from one group to the next). */
static int boundaryPerGroup(const ElemSet* s, const SurfaceIndex* surf, SurfaceFaceLink* surfRec[2],
                            GroupFaces* out)
{
    out->nodPer[0] = out->nodPer[1] = 0;
    FaceWork work;
    for (int g = 0; g < s->nbrGrp; g++) {
        const int grpStart[2] = {0, s->grpStart[g + 1] - s->grpStart[g]};
        const ElemSet one = {s->kinds, s->typ, s->lstTyp ? s->lstTyp + s->grpStart[g] : 0,
                             s->grpEnt + g, grpStart[1], 1, grpStart, s->nbrVer, s->problemWithIndex};
        GroupFaces sub;
        for (int kind = 0; kind < 2; kind++) {
            sub.cnt[kind] = out->cnt[kind] + g;
            sub.nod[kind] = out->nod[kind] + g;
            sub.lnk[kind] = out->lnk[kind] + g;
        }
        if (boundaryOfGroups(&one, surf, surfRec, &sub, work) != 0)
            return 2;
        for (int kind = 0; kind < 2; kind++)
            if (sub.cnt[kind][0])
                out->nodPer[kind] = sub.nodPer[kind];
    }
    return 0;
}

/* Index of the surface elements of degree deg (1 to 4); empty (num null)
 * when there are none. Returns 0, or 2 when memory runs out. */
static int buildSurfaceIndex(OrvObject* obj, int deg, int withVertices, SurfaceIndex* si)
{
    static const int triCode[5] = {0, 4, 12, 19, 26};
    static const int quaCode[5] = {0, 6, 13, 20, 27};
    memset(si, 0, sizeof *si);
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
    size_t cap = 64;
    while (cap < 2 * ((size_t)nt + (size_t)nq))
        cap *= 2;
    si->mask = cap - 1;
    si->conn[0] = tri;
    si->conn[1] = qua;
    si->npe[0] = npt;
    si->npe[1] = npq;
    si->tag = (uint32_t*)malloc(cap * sizeof(uint32_t));
    si->num = (int32_t*)calloc(cap, sizeof(int32_t));
    si->onSurf = (unsigned char*)calloc((size_t)nbrVer + 1, 1);
    si->nbrVer = nbrVer;
    if (!si->tag || !si->num || !si->onSurf)
        return 2;
    for (int kind = 0; kind < 2; kind++) {
        const int* conn = si->conn[kind];
        const int n = kind ? nq : nt, npe = si->npe[kind], nv = kind ? 4 : 3;
        for (int e = 1; e <= n; e++) {
            for (int k = 0; k < nv; k++) {
                const int v = conn[(size_t)e * npe + k];
                if (v >= 1 && v <= nbrVer)
                    si->onSurf[v] = 1;
            }
            int key[4];
            surfaceKey(si, kind, e, key);
            /* A later element with the same vertices takes the slot. */
            const size_t i = surfaceSlot(si, kind, key);
            si->tag[i] = surfaceTag(kind, surfaceHash(kind, key));
            si->num[i] = e;
        }
    }
    return 0;
}

/* All volume kinds of codes 7 to 31, indexed by code. */
static void fetchAllKinds(OrvObject* obj, KindConn kinds[32])
{
    for (int t = 0; t < 32; t++)
        fetchKind(obj, t, &kinds[t]);
}

static int nbrVertices(OrvObject* obj)
{
    int n;
    geo_Vertices(obj, &n);
    return n;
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
    const int* const grpEnt[1] = {lstEnt};
    const ElemSet set = {kinds, typ, lstTyp, grpEnt, nbrEnt, 1, grpStart, nbrVer, problemWithIndex};
    GroupFaces out;
    out.cnt[0] = nbrTri, out.cnt[1] = nbrQua;
    out.nod[0] = triNod, out.nod[1] = quaNod;
    out.lnk[0] = triLnk, out.lnk[1] = quaLnk;
    FaceWork work;
    const int ier = boundaryOfGroups(&set, surf, surfRec, &out, work);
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

/* Presets the outputs of the face lists (0 or null), then checks the
 * record, the status and the outputs. Returns 0, or 2 when one is null. */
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

static int boundaryFaces(OrvObject* obj, int typ, int nbrEnt, const int* lstEnt, const int* lstTyp,
                         int* nbrTri, int** triNod, FaceLink** triLnk, int* nodPerTri, int* nbrQua,
                         int** quaNod, FaceLink** quaLnk, int* nodPerQua, char* status)
{
    if (presetSurfaceOutputs(obj, nbrTri, triNod, triLnk, nodPerTri, nbrQua, quaNod, quaLnk,
                             nodPerQua, status))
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
        freeSurfaceIndex(&surf);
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
    const int** grpEnt = (const int**)malloc((size_t)nRef * sizeof(int*));
    int ier = (!cntT || !cntQ || !nodT || !nodQ || !lnkT || !lnkQ || !grpStart || !grpEnt) ? 2 : 0;
    int perT = 0, perQ = 0;
    if (!ier) {
        size_t at = 0;
        for (int r = 0; r < nRef; r++) {
            grpStart[r] = (int)at;
            grpEnt[r] = groups[r].validEntities;
            at += groups[r].nbrValid > 0 ? (size_t)groups[r].nbrValid : 0;
        }
        grpStart[nRef] = (int)at;
        const ElemSet set = {kinds, typ, 0, grpEnt, (int)at, nRef, grpStart, nbrVer, 0};
        GroupFaces out;
        out.cnt[0] = cntT, out.cnt[1] = cntQ;
        out.nod[0] = nodT, out.nod[1] = nodQ;
        out.lnk[0] = lnkT, out.lnk[1] = lnkQ;
        ier = boundaryPerGroup(&set, &surf, surfRec, &out);
        perT = out.nodPer[0];
        perQ = out.nodPer[1];
    }
    free(grpStart);
    free(grpEnt);
    freeSurfaceIndex(&surf);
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
    freeSurfaceIndex(&surf);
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
