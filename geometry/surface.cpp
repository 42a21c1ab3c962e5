/* Boundary faces of sets of volume elements and the boundary surfaces of
 * every reference region, with the mesh's own surface elements matched
 * against the volume faces. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <algorithm>
#include <atomic>
#include <type_traits>
#include <vector>

#include "geometry/geom_internal.h"

/* Type codes of the kinds the record holds (0 to ORV_TYP_PRISM_P4); other
 * codes of a set go to the empty slot 0. */
enum { GEO_KIND_CODES = ORV_TYP_PRISM_P4 + 1 };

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

/* Fills k for the code typ; k->conn stays null when the record holds no
 * connectivity of that volume kind. */
static void fetchKind(OrvObject* obj, int typ, KindConn* k)
{
    memset(k, 0, sizeof *k);
    k->typ = typ;
    if (typ < ORV_TYP_TETRAHEDRON || typ > ORV_TYP_PRISM_P4 ||
        !geo_VolumeKind(typ, &k->shape, &k->deg))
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

/* Compare-exchange without a branch: vertex numbers come in random order,
 * and a mispredicted branch costs more than the comparison. */
template <class T>
static inline void sortPair(T& a, T& b)
{
    const T lo = b < a ? b : a, hi = b < a ? a : b;
    a = lo;
    b = hi;
}

/* Sorted vertex numbers of face f of an element row (key[3] = 0 for a
 * triangle, so that a triangle's key never equals a quadrilateral's). */
static void rowFaceKey(const KindConn* k, const int* row, int f, int key[4])
{
    const int* lst = k->facLst[f];
    int a = row[lst[0]], b = row[lst[1]], c = row[lst[2]];
    if (k->facNbrVer[f] == 3) {
        sortPair(a, b), sortPair(b, c), sortPair(a, b);
        key[0] = a, key[1] = b, key[2] = c, key[3] = 0;
    } else {
        int d = row[lst[3]];
        sortPair(a, b), sortPair(c, d), sortPair(a, c), sortPair(b, d), sortPair(b, c);
        key[0] = a, key[1] = b, key[2] = c, key[3] = d;
    }
}

/* Sorted vertex numbers of every face of an element row, as rowFaceKey. A
 * tetrahedron's face is the one without a vertex: its four vertices are
 * sorted once, each with its place in the row in the low bits (the row's
 * numbers lie in 1..nbrVer). */
static void rowFaceKeys(const KindConn* k, const int* row, int key[6][4])
{
    if (k->tetOpp[0] >= 0) {
        uint64_t v[4];
        for (int q = 0; q < 4; q++)
            v[q] = (uint64_t)(uint32_t)row[q] << 2 | (uint64_t)q;
        sortPair(v[0], v[1]), sortPair(v[2], v[3]), sortPair(v[0], v[2]), sortPair(v[1], v[3]),
            sortPair(v[1], v[2]);
        const int s[4] = {(int)(v[0] >> 2), (int)(v[1] >> 2), (int)(v[2] >> 2), (int)(v[3] >> 2)};
        int* a = key[k->tetOpp[v[0] & 3]];
        a[0] = s[1], a[1] = s[2], a[2] = s[3], a[3] = 0;
        a = key[k->tetOpp[v[1] & 3]];
        a[0] = s[0], a[1] = s[2], a[2] = s[3], a[3] = 0;
        a = key[k->tetOpp[v[2] & 3]];
        a[0] = s[0], a[1] = s[1], a[2] = s[3], a[3] = 0;
        a = key[k->tetOpp[v[3] & 3]];
        a[0] = s[0], a[1] = s[1], a[2] = s[2], a[3] = 0;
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

/* The mesh's own surface elements of one degree, matched against the volume
 * faces: kind 0 the triangles, kind 1 the quadrilaterals. */
typedef struct SurfaceSet {
    const int* conn[2]; /* element s's nodes at s * npe (null when none) */
    int npe[2];
    int nbr[2];
    int withVertices; /* 0: records get only the volume face */
} SurfaceSet;

/* The elements of one call in group order: element idx (0 to nbrEnt - 1)
 * of group g, grpStart[g] <= idx < grpStart[g + 1], is element number
 * grpEnt[g][idx - grpStart[g]]; a face is a boundary face of its group when
 * no other element of the same group has it. */
typedef struct ElemSet {
    const KindConn* kinds;    /* indexed by type code, 0 to GEO_KIND_CODES - 1 */
    int typ;                  /* code of every element when lstTyp is null */
    const int* lstTyp;        /* code of each element (0 to GEO_KIND_CODES - 1), or null */
    const int* const* grpEnt; /* element numbers of each group */
    int nbrEnt;
    int nbrGrp;
    const int* grpStart; /* nbrGrp + 1 offsets */
    int nbrVer;
    int problemWithIndex; /* which problem line a bad element prints */
    int distinct;         /* 1 when no element is in the set twice */
} ElemSet;

/* Faces listed per group: counts, node arrays and link arrays, one entry
 * per group for each face kind (0 triangles, 1 quadrilaterals). */
typedef struct GroupFaces {
    int* cnt[2];
    int** nod[2];
    FaceLink** lnk[2];
    int nodPer[2]; /* nodes per face of the last group listing one */
} GroupFaces;

static inline int setEnt(const ElemSet* s, int g, int idx)
{
    return s->grpEnt[g][idx - s->grpStart[g]];
}

static inline const KindConn* setKind(const ElemSet* s, size_t idx)
{
    return &s->kinds[s->lstTyp ? s->lstTyp[idx] : s->typ];
}

/* Node row of element idx of the set, or null when it has no face record
 * (no volume kind of the record, number out of range, or a node number
 * outside 1..nbrVer). */
static const int* setRow(const ElemSet* s, int g, int idx, const KindConn** kp)
{
    const KindConn* k = setKind(s, (size_t)idx);
    const int ent = setEnt(s, g, idx);
    *kp = k;
    if (!k->conn || ent < 1 || ent > k->nbrEnt)
        return nullptr;
    const int* row = k->conn + (size_t)ent * k->npe;
    return geo_NodesInRange(row, k->npe, s->nbrVer) ? row : nullptr;
}

/* Group of element idx (groups are contiguous in element order). */
static int groupOf(const ElemSet* s, int idx)
{
    return (int)(std::upper_bound(s->grpStart, s->grpStart + s->nbrGrp + 1, idx) - s->grpStart) - 1;
}

/* One face in the matching: its key (the sorted vertex numbers, the fourth
 * 0 for a triangle) and where it comes from: element index * 8 + local
 * face, or the number of a surface element of the mesh with kSurfaceBit
 * set. The group of a face is that of its element (groups are contiguous
 * in element order). Two layouts: any faces, and the smaller one used when
 * every face is a triangle. */
static const uint32_t kSurfaceBit = 0x80000000u;

template <int N>
struct FaceRec {
    uint32_t key_[N]; /* the first N vertex numbers of the key */
    uint32_t src_;

    void set(const int key[4], uint32_t src)
    {
        for (int i = 0; i < N; i++)
            key_[i] = (uint32_t)key[i];
        src_ = src;
    }
    uint32_t key(int i) const { return i < N ? key_[i] : 0; }
    uint32_t source() const { return src_; }
};

typedef FaceRec<4> WideRec;
typedef FaceRec<3> TriangleRec;

/* Valid elements are marked in bit 7 of their flag byte, and bit f tells
 * that face f is listed. */
static const uint8_t kValidElement = 0x80;

/* Faces per bucket: a bucket's records and work arrays stay in cache; and
 * the most buckets, so that the staging buffers of a thread do too. */
static const size_t kBucketFaces = 4096;
static const int kMaxBucketBits = 11;

/* Records staged per bucket while filling: two cache lines of the smaller
 * layout. */
static const size_t kStaged = 8;
static const size_t kLineRecs = 64 / sizeof(TriangleRec);

/* n staged records to dst. Whole cache lines of the smaller layout go with
 * streaming stores: the buckets are not read again before the matching,
 * and a store that does not first fetch its line halves the traffic. */
template <class Rec>
static inline void writeLines(Rec* dst, const Rec* src, size_t n)
{
#ifdef __SSE2__
    if (sizeof(Rec) == 16 && n == kStaged && ((uintptr_t)dst & 63) == 0) {
        for (size_t i = 0; i < n; i++)
            _mm_stream_si128((__m128i*)(dst + i), _mm_loadu_si128((const __m128i*)(src + i)));
        return;
    }
#endif
    memcpy(dst, src, n * sizeof(Rec));
}

/* Orders the streaming stores of a thread before what follows. */
static inline void streamed()
{
#ifdef __SSE2__
    _mm_sfence();
#endif
}

/* Element indices must leave room for the face and the surface bit in src. */
static const size_t kMaxElements = (size_t)1 << 28;

template <class Rec>
static inline uint64_t recHash(const Rec& r)
{
    uint64_t h = ((uint64_t)r.key(0) << 32 | r.key(1)) * 0x9e3779b97f4a7c15ull;
    h ^= ((uint64_t)r.key(2) << 32 | r.key(3)) * 0xc2b2ae3d27d4eb4full;
    h ^= h >> 31;
    h *= 0xd6e8feb86659fd93ull;
    return h ^ (h >> 32);
}

template <class Rec>
static inline bool keyEqual(const Rec& a, const Rec& b)
{
    return a.key(0) == b.key(0) && a.key(1) == b.key(1) && a.key(2) == b.key(2) &&
           a.key(3) == b.key(3);
}

/* Order of faces with equal hashes: key, then origin (elements in set
 * order, then surface elements). */
template <class Rec>
static inline bool recLess(const Rec& a, const Rec& b)
{
    for (int i = 0; i < 4; i++)
        if (a.key(i) != b.key(i))
            return a.key(i) < b.key(i);
    return a.source() < b.source();
}

/* Boundary faces of every group of a set of volume elements, and the records
 * of the surface elements that lie on their faces.
 *
 * Every face of every element, and every surface element, becomes a record
 * keyed by its sorted vertex numbers. The records are spread by a hash of
 * their key over buckets small enough to stay in cache (count, then fill,
 * each thread with a share of the elements), and each bucket is matched on
 * its own: its records are ordered by further bits of the hash, and runs of
 * equal hashes by key and origin. The work is linear in the number of faces,
 * and no input makes it worse than sorting them. A face is listed when no
 * other face of its group has its key and no surface element has it; a
 * surface element with the key of some faces gets the record of the last of
 * them in list order. The lists are made last, group by group in set order,
 * elements in set order, faces in face order, so that nothing depends on the
 * number of threads. */
template <class Rec>
class FaceMatcher {
public:
    FaceMatcher(const ElemSet* set, const SurfaceSet* surf, SurfaceFaceLink* surfRec[2])
        : s_(set)
        , surf_(surf)
        , surfRec_{surfRec[0], surfRec[1]}
    { }
    FaceMatcher(const FaceMatcher&) = delete;
    FaceMatcher& operator=(const FaceMatcher&) = delete;
    ~FaceMatcher()
    {
        geo_WorkFree(flag_);
        geo_WorkFree(rec_);
        geo_WorkFree(pos_);
        geo_WorkFree(grpOf_);
    }

    /* Fills out (arrays made with the C allocator, null when a group lists
     * no face of a kind). Returns 0, or 2 when memory runs out (out then
     * holds no array). */
    int run(GroupFaces* out)
    {
        out->nodPer[0] = out->nodPer[1] = 0;
        if (s_->nbrEnt < 1 || s_->nbrVer < 1)
            return 0;
        if (chooseBuckets() || count() || fill() || match())
            return 2;
        return list(out);
    }

private:
    const ElemSet* s_;
    const SurfaceSet* surf_;
    SurfaceFaceLink* surfRec_[2];

    size_t nbrItems_ = 0;     /* elements, then surface triangles and quadrilaterals */
    size_t nbrElemItems_ = 0; /* elements of the set, or of its kind in element order */
    bool elementOrder_ = false;
    int* pos_ = nullptr;        /* element number -> place in the set + 1 */
    uint32_t* grpOf_ = nullptr; /* place in the set -> group (several groups) */
    int nbrThr_ = 1;
    int bits_ = 0; /* buckets: 2^bits_ */
    uint8_t* flag_ = nullptr;
    std::vector<size_t> next_;     /* per thread and bucket: where its next record goes */
    std::vector<size_t> bktStart_; /* nbrBuckets + 1 */
    Rec* rec_ = nullptr;

    size_t nbrBuckets() const { return (size_t)1 << bits_; }
    size_t bucketOf(uint64_t h) const { return bits_ ? (size_t)(h >> (64 - bits_)) : 0; }

    /* The faces of item i as records; returns their number, and in *idx
     * the element index of the set (-1 for a surface element, or an element
     * of the kind outside the set). Items are the elements of the set in set
     * order, or, when elementOrder_ is set, the elements of its one kind in
     * element order (their rows are then read in storage order); then the
     * surface elements. An element without face record, or a surface element
     * with a vertex out of range, has no face. */
    int itemFaces(size_t i, int g, Rec out[6], int* idx) const
    {
        *idx = -1;
        if (i >= nbrElemItems_) {
            size_t e = i - nbrElemItems_;
            const int kind = e >= (size_t)surf_->nbr[0];
            e = kind ? e - (size_t)surf_->nbr[0] + 1 : e + 1;
            const int* row = surf_->conn[kind] + e * (size_t)surf_->npe[kind];
            const int nv = kind ? 4 : 3;
            if (!geo_NodesInRange(row, nv, s_->nbrVer))
                return 0;
            int key[4] = {0, 0, 0, 0};
            faceKey(row, nv, key);
            out[0].set(key, kSurfaceBit | (uint32_t)e);
            return 1;
        }
        const KindConn* k;
        const int* row;
        if (elementOrder_) {
            *idx = pos_[i + 1] - 1;
            if (*idx < 0)
                return 0;
            k = setKind(s_, 0);
            row = k->conn + (i + 1) * (size_t)k->npe;
            if (!geo_NodesInRange(row, k->npe, s_->nbrVer))
                return 0;
        } else {
            *idx = (int)i;
            row = setRow(s_, g, (int)i, &k);
            if (!row)
                return 0;
        }
        int key[6][4];
        rowFaceKeys(k, row, key);
        for (int f = 0; f < k->nbrFac; f++)
            out[f].set(key[f], (uint32_t)*idx << 3 | (uint32_t)f);
        return k->nbrFac;
    }

    /* Runs fn(idx, g) over the elements lo to hi - 1 of the set in set
     * order, g the group of element idx. */
    template <class Fn>
    void forElements(size_t lo, size_t hi, Fn fn) const
    {
        int g = lo < hi ? groupOf(s_, (int)lo) : 0;
        for (size_t idx = lo; idx < hi; idx++) {
            while ((int)idx >= s_->grpStart[g + 1])
                g++;
            fn((int)idx, g);
        }
    }

    /* Runs fn(i, g) over the items of share t, g the group of element i in
     * set order (0 for the other items). */
    template <class Fn>
    void forShare(int t, Fn fn) const
    {
        const size_t lo = geo_ShareStart(nbrItems_, nbrThr_, t);
        const size_t hi = geo_ShareStart(nbrItems_, nbrThr_, t + 1);
        const size_t n = std::min(hi, elementOrder_ ? 0 : (size_t)s_->nbrEnt);
        forElements(lo, n, [&](int idx, int g) { fn((size_t)idx, g); });
        for (size_t i = std::max(lo, n); i < hi; i++)
            fn(i, 0);
    }

    /* The group of element idx. */
    int groupOfIndex(int idx) const { return grpOf_ ? (int)grpOf_[(size_t)idx] : 0; }

    /* Runs fn(t, idx, g) over the elements of the set in nthr shares, one
     * per thread, g the group of element idx. */
    template <class Fn>
    void forSetShares(int nthr, Fn fn) const
    {
        const size_t n = (size_t)s_->nbrEnt;
        geo_Parallel(nthr, [&](int t) {
            forElements(geo_ShareStart(n, nthr, t), geo_ShareStart(n, nthr, t + 1),
                        [&](int idx, int g) { fn(t, idx, g); });
        });
    }

    /* When the set holds distinct elements of one kind (ElemSet.distinct)
     * not in storage order, the place of each in the set (pos_[e] = place +
     * 1, 0 for the others) so that the elements are read in storage order;
     * and the group of each element when there are several. Returns 0, or 2
     * when memory runs out. */
    int placeElements()
    {
        const size_t n = (size_t)s_->nbrEnt;
        const int nthr = geo_ThreadsFor(n, 65536);
        if (s_->nbrGrp > 1) {
            grpOf_ = (uint32_t*)geo_WorkAlloc(n * sizeof(uint32_t));
            if (!grpOf_)
                return 2;
            forSetShares(nthr, [&](int, int idx, int g) { grpOf_[idx] = (uint32_t)g; });
        }
        const KindConn* k = setKind(s_, 0);
        if (!s_->distinct || s_->lstTyp || !k->conn)
            return 0;
        /* Elements already in storage order are read as they come. */
        std::atomic<int> unordered{0}, outside{0};
        std::vector<int> last((size_t)nthr, 0); /* element before each share's next one */
        for (int t = 1; t < nthr; t++) {
            const int lo = (int)geo_ShareStart(n, nthr, t);
            last[(size_t)t] = lo > 0 ? setEnt(s_, groupOf(s_, lo - 1), lo - 1) : 0;
        }
        forSetShares(nthr, [&](int t, int idx, int g) {
            const int ent = setEnt(s_, g, idx);
            if (ent < 1 || ent > k->nbrEnt)
                outside = 1;
            if (ent <= last[(size_t)t])
                unordered = 1;
            last[(size_t)t] = ent;
        });
        /* An element out of range has no face record: set order then, so
         * that its problem line is printed in its place. */
        if (!unordered || outside)
            return 0;
        pos_ = (int*)geo_WorkAlloc(((size_t)k->nbrEnt + 1) * sizeof(int));
        if (!pos_)
            return 2;
        forSetShares(nthr, [&](int, int idx, int g) { pos_[setEnt(s_, g, idx)] = idx + 1; });
        elementOrder_ = true;
        return 0;
    }

    /* Step 1: the numbers of threads and of buckets. */
    int chooseBuckets()
    {
        const size_t n = (size_t)s_->nbrEnt;
        if (n > kMaxElements || placeElements())
            return 2;
        const KindConn* k = &s_->kinds[s_->typ];
        nbrElemItems_ = elementOrder_ ? (size_t)k->nbrEnt : n;
        /* Surface quadrilaterals never meet the triangle layout's faces. */
        nbrItems_ = nbrElemItems_;
        if (surf_)
            nbrItems_ += (size_t)surf_->nbr[0] +
                         (std::is_same<Rec, WideRec>::value ? (size_t)surf_->nbr[1] : 0);
        const size_t faces =
            (s_->lstTyp || !k->conn ? 6 : (size_t)k->nbrFac) * n + (nbrItems_ - nbrElemItems_);
        bits_ = 0;
        while (bits_ < kMaxBucketBits && (kBucketFaces << bits_) < faces)
            bits_++;
        nbrThr_ = geo_ThreadsFor(nbrItems_, 32768);
        flag_ = (uint8_t*)geo_WorkAlloc(n);
        return flag_ ? 0 : 2;
    }

    /* Step 2: validity of every element (the problem lines, in set order)
     * and the records of every bucket, per thread. */
    int count()
    {
        const size_t nb = nbrBuckets();
        std::vector<size_t> tally((size_t)nbrThr_ * nb, 0);
        geo_Parallel(nbrThr_, [&](int t) {
            size_t* mine = tally.data() + (size_t)t * nb;
            forShare(t, [&](size_t i, int g) {
                Rec f[6];
                int idx;
                const int nf = itemFaces(i, g, f, &idx);
                if (idx >= 0)
                    flag_[idx] = nf ? kValidElement : 0;
                for (int j = 0; j < nf; j++)
                    mine[bucketOf(recHash(f[j]))]++;
            });
        });
        forElements(0, (size_t)s_->nbrEnt, [&](int idx, int g) {
            if (flag_[idx])
                return;
            const int i = idx - s_->grpStart[g], last = s_->grpStart[g + 1] - s_->grpStart[g] - 1;
            if (s_->problemWithIndex)
                printf("  .... problem id entity %d iEnt %d [0-%d] nbrFac %d \n",
                       setEnt(s_, g, idx), i, last, 0);
            else
                printf("  .... problem id entity with iEnt %d [0-%d] nbrFac %d \n",
                       setEnt(s_, g, idx), last, 0);
        });
        /* Bucket b holds the records of thread 0, then thread 1, ...: in
         * item order whatever the number of threads. */
        bktStart_.assign(nb + 1, 0);
        next_.assign((size_t)nbrThr_ * nb, 0);
        size_t at = 0;
        for (size_t b = 0; b < nb; b++) {
            bktStart_[b] = at;
            for (int t = 0; t < nbrThr_; t++) {
                next_[(size_t)t * nb + b] = at;
                at += tally[(size_t)t * nb + b];
            }
        }
        bktStart_[nb] = at;
        return 0;
    }

    /* Step 3: every record into its bucket. The records of a thread go
     * through a small buffer per bucket and reach the bucket a few cache
     * lines at a time. */
    int fill()
    {
        const size_t nb = nbrBuckets();
        rec_ = (Rec*)geo_WorkAlloc((bktStart_[nb] ? bktStart_[nb] : 1) * sizeof(Rec));
        if (!rec_)
            return 2;
        std::atomic<int> ier{0};
        geo_Parallel(nbrThr_, [&](int t) {
            size_t* next = next_.data() + (size_t)t * nb;
            std::vector<Rec> stage;
            std::vector<uint8_t> held, full;
            try {
                stage.resize(nb * kStaged);
                held.assign(nb, 0);
                full.resize(nb);
            } catch (...) {
                ier = 2;
                return;
            }
            /* The first flush of a bucket brings its next record to the
             * start of a cache line; the others then write whole lines. */
            for (size_t b = 0; b < nb; b++)
                full[b] = (uint8_t)(kStaged - next[b] % kLineRecs);
            forShare(t, [&](size_t i, int g) {
                Rec f[6];
                int idx;
                const int nf = itemFaces(i, g, f, &idx);
                for (int j = 0; j < nf; j++) {
                    const size_t b = bucketOf(recHash(f[j]));
                    Rec* st = stage.data() + b * kStaged;
                    st[held[b]++] = f[j];
                    if (held[b] == full[b]) {
                        writeLines(rec_ + next[b], st, held[b]);
                        next[b] += held[b];
                        held[b] = 0;
                        full[b] = kStaged;
                    }
                }
            });
            for (size_t b = 0; b < nb; b++) {
                memcpy(rec_ + next[b], stage.data() + b * kStaged, held[b] * sizeof(Rec));
                next[b] += held[b];
            }
            streamed();
        });
        return ier;
    }

    /* A face of the set that no other face of its group has. */
    void markListed(uint32_t src)
    {
        __atomic_fetch_or(&flag_[src >> 3], (uint8_t)(1u << (src & 7)), __ATOMIC_RELAXED);
    }

    /* The record of surface element num, on face src (the last face of the
     * set in list order with its key). */
    void writeSurfaceRecord(int kind, uint32_t num, uint32_t src) const
    {
        SurfaceFaceLink* recs = surfRec_[kind];
        if (!recs)
            return;
        const int idx = (int)(src >> 3), f = (int)(src & 7);
        const KindConn* k = setKind(s_, (size_t)idx);
        const int ent = setEnt(s_, groupOfIndex(idx), idx);
        SurfaceFaceLink* r = &recs[num];
        r->volTyp = k->typ;
        r->volEnt = ent;
        r->volFac = f;
        if (surf_->withVertices) {
            const int* row = k->conn + (size_t)ent * k->npe;
            const int* lst = k->facLst[f];
            const int ver[4] = {row[lst[0]], row[lst[1]], row[lst[2]], kind ? row[lst[3]] : 0};
            orientation(kind, ver, surf_->conn[kind] + (size_t)num * surf_->npe[kind], r);
        }
    }

    /* Faces with one key, ordered by origin: the faces of elements in set
     * order, then surface elements. */
    void matchKey(const Rec* const* r, size_t n)
    {
        size_t nv = n;
        while (nv > 0 && (r[nv - 1]->source() & kSurfaceBit))
            nv--;
        if (nv < n) {
            /* A surface element: it takes the last face, and none is listed.
             * Of several surface elements with the key, the last one. */
            if (nv > 0)
                writeSurfaceRecord(r[0]->key(3) != 0, r[n - 1]->source() & ~kSurfaceBit,
                                   r[nv - 1]->source());
            return;
        }
        if (n == 1) {
            markListed(r[0]->source());
            return;
        }
        /* Runs of faces of one group: listed when alone in their group. */
        for (size_t i = 0; i < n;) {
            const int idx = (int)(r[i]->source() >> 3);
            const int end = s_->nbrGrp > 1 ? s_->grpStart[groupOfIndex(idx) + 1] : s_->nbrEnt;
            size_t j = i + 1;
            while (j < n && (int)(r[j]->source() >> 3) < end)
                j++;
            if (j == i + 1)
                markListed(r[i]->source());
            i = j;
        }
    }

    /* Faces of one bucket with equal hashes. */
    void matchRun(const Rec** r, size_t n)
    {
        if (n <= 2) {
            if (n == 2 && keyEqual(*r[0], *r[1])) {
                if (r[1]->source() < r[0]->source())
                    std::swap(r[0], r[1]);
                matchKey(r, 2);
            } else {
                for (size_t i = 0; i < n; i++)
                    matchKey(r + i, 1);
            }
            return;
        }
        std::sort(r, r + n, [](const Rec* a, const Rec* b) { return recLess(*a, *b); });
        for (size_t i = 0; i < n;) {
            size_t j = i + 1;
            while (j < n && keyEqual(*r[j], *r[i]))
                j++;
            matchKey(r + i, j - i);
            i = j;
        }
    }

    /* Step 4: the buckets, each by one thread, their records ordered by the
     * low bits of their hashes (a counting sort), runs of equal low bits
     * matched on their own. */
    int match()
    {
        const size_t nb = nbrBuckets();
        std::atomic<size_t> nextBucket{0};
        const int nthr = geo_ThreadsFor(bktStart_[nb], 32768);
        std::atomic<int> ier{0};
        geo_Parallel(nthr, [&](int) {
            std::vector<size_t> start;
            std::vector<uint32_t> low;
            std::vector<const Rec*> order;
            for (size_t b; (b = nextBucket++) < nb;) {
                const Rec* rec = rec_ + bktStart_[b];
                const size_t m = bktStart_[b + 1] - bktStart_[b];
                if (m == 0)
                    continue;
                int sub = 0;
                while (sub < 16 && ((size_t)1 << sub) < m)
                    sub++;
                const size_t runs = (size_t)1 << sub;
                const uint32_t mask = (uint32_t)runs - 1;
                try {
                    start.assign(runs + 1, 0);
                    low.resize(m);
                    order.resize(m);
                } catch (...) {
                    ier = 2;
                    return;
                }
                for (size_t j = 0; j < m; j++) {
                    low[j] = (uint32_t)recHash(rec[j]) & mask;
                    start[low[j] + 1]++;
                }
                for (size_t h = 0; h < runs; h++)
                    start[h + 1] += start[h];
                for (size_t j = 0; j < m; j++)
                    order[start[low[j]]++] = rec + j;
                /* start[h] is now the end of run h. */
                for (size_t h = 0, lo = 0; h < runs; h++) {
                    const size_t hi = start[h];
                    if (hi > lo)
                        matchRun(order.data() + lo, hi - lo);
                    lo = hi;
                }
            }
        });
        return ier;
    }

    /* Step 5: the lists of every group. Each thread takes a share of the
     * elements, counts what it lists per group, then fills its part. */
    int list(GroupFaces* out)
    {
        const int n = s_->nbrEnt, nbrGrp = s_->nbrGrp;
        const int nthr = geo_ThreadsFor((size_t)n, 65536);
        /* Per share, the counts (faces and nodes of each kind) of the groups
         * it spans, from its first group on; they become the offsets where
         * the share writes. */
        struct Share {
            int lo, hi, g0;
            std::vector<size_t> cnt; /* 4 per group: faces, nodes of kind 0; of kind 1 */
        };
        std::vector<Share> share((size_t)nthr);
        for (int t = 0; t < nthr; t++) {
            Share& sh = share[(size_t)t];
            sh.lo = (int)geo_ShareStart((size_t)n, nthr, t);
            sh.hi = (int)geo_ShareStart((size_t)n, nthr, t + 1);
            sh.g0 = sh.lo < n ? groupOf(s_, sh.lo) : nbrGrp - 1;
            const int g1 = sh.hi > sh.lo ? groupOf(s_, sh.hi - 1) : sh.g0;
            sh.cnt.assign(4 * (size_t)(g1 - sh.g0 + 1), 0);
        }
        geo_Parallel(nthr, [&](int t) {
            forListed(share[(size_t)t],
                      [&](int, int, const KindConn* k, int f, int kind, size_t* c) {
                          c[2 * kind]++;
                          c[2 * kind + 1] += (size_t)k->facNbrNod[f];
                      });
        });
        if (allocateLists(share, out))
            return 2;
        geo_Parallel(nthr, [&](int t) {
            forListed(share[(size_t)t],
                      [&](int idx, int g, const KindConn* k, int f, int kind, size_t* c) {
                          const int ent = setEnt(s_, g, idx);
                          const int* row = k->conn + (size_t)ent * k->npe;
                          const int* lst = k->facLst[f];
                          int* dst = out->nod[kind][g] + c[2 * kind + 1];
                          for (int j = 0; j < k->facNbrNod[f]; j++)
                              dst[j] = row[lst[j]];
                          c[2 * kind + 1] += (size_t)k->facNbrNod[f];
                          FaceLink* l = &out->lnk[kind][g][c[2 * kind]++];
                          l->volTyp = k->typ;
                          l->volEnt = ent;
                          l->volFac = f;
                      });
        });
        return 0;
    }

    /* Runs fn(idx, g, kind conn, face, face kind, counts of the share for
     * group g) for every listed face of a share, in list order. */
    template <class Share, class Fn>
    void forListed(Share& sh, Fn fn) const
    {
        forElements((size_t)sh.lo, (size_t)sh.hi, [&](int idx, int g) {
            const unsigned mask = flag_[idx] & 0x3fu;
            if (!mask)
                return;
            const KindConn* k = setKind(s_, (size_t)idx);
            size_t* c = sh.cnt.data() + 4 * (size_t)(g - sh.g0);
            for (int f = 0; f < k->nbrFac; f++)
                if (mask & (1u << f))
                    fn(idx, g, k, f, k->facNbrVer[f] == 4, c);
        });
    }

    /* The arrays of every group from the shares' counts, which become the
     * offsets of each share. Returns 0, or 2 when memory runs out (no
     * array left then). */
    template <class Share>
    int allocateLists(std::vector<Share>& share, GroupFaces* out) const
    {
        int ier = 0;
        for (int g = 0; g < s_->nbrGrp; g++) {
            size_t tot[4] = {0, 0, 0, 0};
            for (Share& sh : share) {
                if (g < sh.g0 || 4 * (size_t)(g - sh.g0) >= sh.cnt.size())
                    continue;
                size_t* c = sh.cnt.data() + 4 * (size_t)(g - sh.g0);
                for (int j = 0; j < 4; j++) {
                    const size_t v = c[j];
                    c[j] = tot[j];
                    tot[j] += v;
                }
            }
            for (int kind = 0; kind < 2; kind++) {
                const size_t nf = tot[2 * kind], nn = tot[2 * kind + 1];
                out->cnt[kind][g] = (int)nf;
                out->nod[kind][g] = nullptr;
                out->lnk[kind][g] = nullptr;
                if (!nf || ier)
                    continue;
                out->nod[kind][g] = (int*)malloc(nn * sizeof(int));
                out->lnk[kind][g] = (FaceLink*)malloc(nf * sizeof(FaceLink));
                if (!out->nod[kind][g] || !out->lnk[kind][g])
                    ier = 2;
                out->nodPer[kind] = (int)(nn / nf);
            }
        }
        if (!ier)
            return 0;
        for (int g = 0; g < s_->nbrGrp; g++)
            for (int kind = 0; kind < 2; kind++) {
                free(out->nod[kind][g]);
                free(out->lnk[kind][g]);
                out->nod[kind][g] = nullptr;
                out->lnk[kind][g] = nullptr;
                out->cnt[kind][g] = 0;
            }
        out->nodPer[0] = out->nodPer[1] = 0;
        return 2;
    }
};

/* 1 when every element of the set is a tetrahedron (or has no face). */
static int onlyTriangleFaces(const ElemSet* s)
{
    int codes[GEO_KIND_CODES] = {0};
    if (s->lstTyp)
        for (int i = 0; i < s->nbrEnt; i++)
            codes[s->lstTyp[i]] = 1;
    else
        codes[s->typ] = 1;
    for (int t = 0; t < GEO_KIND_CODES; t++)
        if (codes[t] && s->kinds[t].conn && s->kinds[t].shape != GEO_TET)
            return 0;
    return 1;
}

/* Boundary faces of every group of the set (FaceMatcher), in the smaller
 * record layout when every face is a triangle. */
static int matchFaces(const ElemSet* s, const SurfaceSet* surf, SurfaceFaceLink* surfRec[2],
                      GroupFaces* out)
{
    if (onlyTriangleFaces(s)) {
        FaceMatcher<TriangleRec> m(s, surf, surfRec);
        return m.run(out);
    }
    FaceMatcher<WideRec> m(s, surf, surfRec);
    return m.run(out);
}

/* The surface elements of degree deg (1 to 4); none when the record holds
 * none of that degree. */
static void surfaceSet(OrvObject* obj, int deg, int withVertices, SurfaceSet* si)
{
    static const int triCode[5] = {0, ORV_TYP_TRIANGLE, ORV_TYP_TRIANGLE_P2, ORV_TYP_TRIANGLE_P3,
                                   ORV_TYP_TRIANGLE_P4};
    static const int quaCode[5] = {0, ORV_TYP_QUADRILATERAL, ORV_TYP_QUADRILATERAL_Q2,
                                   ORV_TYP_QUADRILATERAL_Q3, ORV_TYP_QUADRILATERAL_Q4};
    const int code[2] = {triCode[deg], quaCode[deg]};
    memset(si, 0, sizeof *si);
    si->withVertices = withVertices;
    for (int kind = 0; kind < 2; kind++) {
        si->conn[kind] = geo_Connectivity(obj, code[kind], &si->nbr[kind], &si->npe[kind]);
        if (!si->conn[kind] || si->npe[kind] < 3 + kind)
            si->nbr[kind] = 0;
    }
}

/* All volume kinds of codes 7 to 31, indexed by code. */
static void fetchAllKinds(OrvObject* obj, KindConn kinds[GEO_KIND_CODES])
{
    for (int t = 0; t < GEO_KIND_CODES; t++)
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
static int oneGroup(const KindConn* kinds, int typ, const int* lstEnt, const int* lstTyp,
                    int nbrEnt, int nbrVer, const SurfaceSet* surf, SurfaceFaceLink* surfRec[2],
                    int problemWithIndex, int* nbrTri, int** triNod, FaceLink** triLnk,
                    int* nodPerTri, int* nbrQua, int** quaNod, FaceLink** quaLnk, int* nodPerQua)
{
    const int grpStart[2] = {0, nbrEnt};
    const int* const grpEnt[1] = {lstEnt};
    const ElemSet set = {kinds, typ,      lstTyp, grpEnt,           nbrEnt,
                         1,     grpStart, nbrVer, problemWithIndex, 0};
    GroupFaces out;
    out.cnt[0] = nbrTri, out.cnt[1] = nbrQua;
    out.nod[0] = triNod, out.nod[1] = quaNod;
    out.lnk[0] = triLnk, out.lnk[1] = quaLnk;
    const int ier = matchFaces(&set, surf, surfRec, &out);
    if (ier) {
        free(*triNod), free(*quaNod), free(*triLnk), free(*quaLnk);
        *triNod = *quaNod = nullptr;
        *triLnk = *quaLnk = nullptr;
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
    if (nbrTri)
        *nbrTri = 0;
    if (nbrQua)
        *nbrQua = 0;
    if (triNod)
        *triNod = nullptr;
    if (quaNod)
        *quaNod = nullptr;
    if (triLnk)
        *triLnk = nullptr;
    if (quaLnk)
        *quaLnk = nullptr;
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
    KindConn kinds[GEO_KIND_CODES];
    const int lone = (typ >= 0 && typ < GEO_KIND_CODES) ? typ : 0;
    if (lstTyp) {
        fetchAllKinds(obj, kinds);
    } else {
        memset(kinds, 0, sizeof kinds);
        fetchKind(obj, lone, &kinds[lone]);
    }
    int* safeTyp = nullptr;
    if (lstTyp) {
        safeTyp = (int*)malloc((size_t)nbrEnt * sizeof(int));
        if (!safeTyp)
            return outOfMemory(status);
        for (int i = 0; i < nbrEnt; i++)
            safeTyp[i] = (lstTyp[i] >= 0 && lstTyp[i] < GEO_KIND_CODES) ? lstTyp[i] : 0;
    }

    SurfaceFaceLink* noRec[2] = {nullptr, nullptr};
    const int ier = oneGroup(kinds, lone, lstEnt, safeTyp, nbrEnt, nbrVertices(obj), 0, noRec, 1,
                             nbrTri, triNod, triLnk, nodPerTri, nbrQua, quaNod, quaLnk, nodPerQua);
    free(safeTyp);
    return ier ? outOfMemory(status) : 0;
}

int orv_GetBoundaryFacesOfEntities(OrvObject* obj, int typ, int nbrEnt, const int* lstEnt,
                                   int* nbrTri, int** triNod, FaceLink** triLnk, int* nodPerTri,
                                   int* nbrQua, int** quaNod, FaceLink** quaLnk, int* nodPerQua,
                                   char* status)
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
        lstEnt = nullptr;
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
        *refs = nullptr;
    if (nbrTriRef)
        *nbrTriRef = nullptr;
    if (nbrQuaRef)
        *nbrQuaRef = nullptr;
    if (triNod)
        *triNod = nullptr;
    if (quaNod)
        *quaNod = nullptr;
    if (triLnk)
        *triLnk = nullptr;
    if (quaLnk)
        *quaLnk = nullptr;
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
    KindConn kinds[GEO_KIND_CODES];
    int shape, deg;
    if (typ < ORV_TYP_TETRAHEDRON || typ > ORV_TYP_PRISM_P4 || !geo_VolumeKind(typ, &shape, &deg)) {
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

    int nRef = 0, *refList = nullptr;
    const int n = k->nbrEnt;
    ReferenceGroup* groups =
        orv_SortEntitiesByReference(typ, nbrVer, n, k->conn + k->npe, k->conn + (size_t)n * k->npe,
                                    ref + 1, ref + n, &nRef, &refList, status);
    if (!groups || nRef < 1) {
        orv_FreeReferenceGroups(groups, nRef);
        free(refList);
        return 0;
    }

    SurfaceSet surf;
    SurfaceFaceLink* surfRec[2] = {triSurf, quaSurf};
    surfaceSet(obj, deg, 1, &surf);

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
        const ElemSet set = {kinds, typ, 0, grpEnt, (int)at, nRef, grpStart, nbrVer, 0, 1};
        GroupFaces out;
        out.cnt[0] = cntT, out.cnt[1] = cntQ;
        out.nod[0] = nodT, out.nod[1] = nodQ;
        out.lnk[0] = lnkT, out.lnk[1] = lnkQ;
        ier = matchFaces(&set, &surf, surfRec, &out);
        perT = out.nodPer[0];
        perQ = out.nodPer[1];
    }
    free(grpStart);
    free(grpEnt);
    orv_FreeReferenceGroups(groups, nRef);
    if (ier) {
        for (int r = 0; r < nRef; r++) {
            if (nodT)
                free(nodT[r]);
            if (nodQ)
                free(nodQ[r]);
            if (lnkT)
                free(lnkT[r]);
            if (lnkQ)
                free(lnkQ[r]);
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
    KindConn kinds[GEO_KIND_CODES];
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
    SurfaceSet surf;
    SurfaceFaceLink* surfRec[2] = {triSurf, quaSurf};
    surfaceSet(obj, deg, withVertices, &surf);
    const int ier = oneGroup(kinds, 0, lstEnt, lstTyp, n, nbrVer, &surf, surfRec, 0, nbrTri, triNod,
                             triLnk, nodPerTri, nbrQua, quaNod, quaLnk, nodPerQua);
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
    if (typ < ORV_TYP_TETRAHEDRON || typ > ORV_TYP_PRISM_P4 || !geo_VolumeKind(typ, &shape, &deg)) {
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
