/* Grouping of entities by reference, with the topologically invalid entities
 * set apart.
 *
 * The groups come from ordering the references, never from hashing them, so
 * that no choice of references in a file can make the grouping slow: a
 * counting sort when the references span a range comparable to the entity
 * count (the usual case, which needs no per-entity memory), otherwise a
 * stable radix sort of (reference, entity) pairs. Both run in time linear
 * in the entity count. */
#include <stddef.h>
#include <stdlib.h>
#include <string.h>

#include "meshlib/meshlib.h"

namespace {

/* Where the entities are: reference j (from 0) is a signed integer of type
 * Ref at ref + j * refStride bytes; its nbrNod node numbers are ints at
 * row + j * rowStride bytes. Records may have any layout, so values are
 * copied out rather than read through possibly misaligned pointers. */
template <typename Ref>
struct Entities {
    const char* ref;
    ptrdiff_t refStride;
    const char* row;
    ptrdiff_t rowStride;
    int nbrNod;
    int nbrVer;

    int32_t refOf(int j) const
    {
        Ref r;
        memcpy(&r, ref + j * refStride, sizeof(r));
        return r;
    }

    bool valid(int j) const
    {
        const char* nodes = row + j * rowStride;
        for (int k = 0; k < nbrNod; k++) {
            int32_t v;
            memcpy(&v, nodes + k * (ptrdiff_t)sizeof(int32_t), sizeof(v));
            if (v < 1 || v > nbrVer)
                return false;
        }
        return true;
    }
};

/* The groups under construction: references ascending, and per group both
 * lists sized for all its entities. */
struct GroupSet {
    int32_t nbr = 0;
    int32_t* refs = nullptr;
    int32_t* sizes = nullptr;
    ReferenceGroup* groups = nullptr;

    ~GroupSet()
    {
        orv_FreeReferenceGroups(groups, nbr);
        free(refs);
        free(sizes);
    }

    bool init(int32_t n)
    {
        size_t m = (size_t)(n > 0 ? n : 1);
        refs = static_cast<int32_t*>(malloc(sizeof(int32_t) * m));
        sizes = static_cast<int32_t*>(malloc(sizeof(int32_t) * m));
        groups = static_cast<ReferenceGroup*>(calloc(m, sizeof(ReferenceGroup)));
        nbr = n;
        return refs && sizes && groups;
    }

    /* The lists of group g, made when its first entity arrives, so that
     * they lie in memory in the order in which they are filled. */
    bool makeLists(int32_t g)
    {
        groups[g].validEntities = static_cast<int32_t*>(malloc(sizeof(int32_t) * (size_t)sizes[g]));
        groups[g].invalidEntities =
            static_cast<int32_t*>(malloc(sizeof(int32_t) * (size_t)sizes[g]));
        return groups[g].validEntities && groups[g].invalidEntities;
    }

    template <typename Ref>
    bool add(int32_t g, const Entities<Ref>& e, int j)
    {
        ReferenceGroup& grp = groups[g];
        if (!grp.validEntities && !makeLists(g))
            return false;
        if (e.valid(j))
            grp.validEntities[grp.nbrValid++] = j + 1;
        else
            grp.invalidEntities[grp.nbrInvalid++] = j + 1;
        return true;
    }
};

/* Counting sort over the span [lo, lo + span) of the references: the count
 * of each value becomes its group number, then one pass in entity order
 * fills the lists. */
template <typename Ref>
bool groupByCounting(const Entities<Ref>& e, int n, int32_t lo, uint32_t span, GroupSet& out)
{
    int32_t* slot = static_cast<int32_t*>(calloc(span, sizeof(int32_t)));
    if (!slot)
        return false;
    for (int j = 0; j < n; j++)
        slot[(uint32_t)e.refOf(j) - (uint32_t)lo]++;
    int32_t nbr = 0;
    for (uint32_t v = 0; v < span; v++)
        nbr += slot[v] != 0;
    bool ok = out.init(nbr);
    for (uint32_t v = 0, g = 0; ok && v < span; v++) {
        if (slot[v] == 0)
            continue;
        out.refs[g] = (int32_t)((uint32_t)lo + v);
        out.sizes[g] = slot[v];
        slot[v] = (int32_t)g++;
    }
    for (int j = 0; ok && j < n; j++)
        ok = out.add(slot[(uint32_t)e.refOf(j) - (uint32_t)lo], e, j);
    free(slot);
    return ok;
}

/* Stable least-significant-digit radix sort of (reference - lo, entity)
 * pairs, 8 bits per pass over the bits the references use; entities keep
 * their ascending order within each reference. Then one group per run. */
template <typename Ref>
bool groupByRadix(const Entities<Ref>& e, int n, int32_t lo, uint32_t spread, GroupSet& out)
{
    uint64_t* pairs = static_cast<uint64_t*>(malloc(sizeof(uint64_t) * (size_t)n));
    uint64_t* other = static_cast<uint64_t*>(malloc(sizeof(uint64_t) * (size_t)n));
    if (!pairs || !other) {
        free(pairs);
        free(other);
        return false;
    }
    for (int j = 0; j < n; j++)
        pairs[j] = (uint64_t)((uint32_t)e.refOf(j) - (uint32_t)lo) << 32 | (uint32_t)j;
    for (int shift = 32; shift < 64 && (spread >> (shift - 32)) != 0; shift += 8) {
        size_t start[257] = {0};
        for (int j = 0; j < n; j++)
            start[((pairs[j] >> shift) & 0xff) + 1]++;
        for (int d = 0; d < 256; d++)
            start[d + 1] += start[d];
        for (int j = 0; j < n; j++)
            other[start[(pairs[j] >> shift) & 0xff]++] = pairs[j];
        uint64_t* t = pairs;
        pairs = other;
        other = t;
    }
    free(other);

    int32_t nbr = 0;
    for (int p = 0; p < n; p++)
        nbr += p == 0 || (pairs[p] >> 32) != (pairs[p - 1] >> 32);
    bool ok = out.init(nbr);
    for (int p = 0, g = 0; ok && p < n; g++) {
        int end = p + 1;
        while (end < n && (pairs[end] >> 32) == (pairs[p] >> 32))
            end++;
        out.refs[g] = (int32_t)((uint32_t)(pairs[p] >> 32) + (uint32_t)lo);
        out.sizes[g] = end - p;
        for (; ok && p < end; p++)
            ok = out.add(g, e, (int)(uint32_t)pairs[p]);
    }
    free(pairs);
    return ok;
}

template <typename Ref>
ReferenceGroup* groupEntities(const Entities<Ref>& e, int n, int* nbrRef, int** refs)
{
    int32_t lo = e.refOf(0), hi = lo;
    for (int j = 1; j < n; j++) {
        int32_t r = e.refOf(j);
        if (r < lo)
            lo = r;
        if (r > hi)
            hi = r;
    }
    uint32_t spread = (uint32_t)hi - (uint32_t)lo;
    GroupSet out;
    /* A count per value of the span costs at most twice the memory of a
     * pair per entity; wider spans are sorted. */
    bool ok = spread < 0xffffffffu && (uint64_t)spread < 2 * (uint64_t)n + 4096
                  ? groupByCounting(e, n, lo, spread + 1, out)
                  : groupByRadix(e, n, lo, spread, out);
    if (!ok)
        return nullptr;
    *nbrRef = out.nbr;
    *refs = out.refs;
    ReferenceGroup* groups = out.groups;
    out.refs = nullptr;
    out.groups = nullptr;
    out.nbr = 0;
    return groups;
}

} // namespace

void orv_FreeReferenceGroups(ReferenceGroup* groups, int n)
{
    if (!groups)
        return;
    for (int i = 0; i < n; i++) {
        free(groups[i].validEntities);
        free(groups[i].invalidEntities);
    }
    free(groups);
}

ReferenceGroup* orv_GroupByReference(int n, const void* firstRef, ptrdiff_t refStride, int refSize,
                                     const void* firstRow, ptrdiff_t rowStride, int nbrNod,
                                     int nbrVer, int* nbrRef, int** refs)
{
    *nbrRef = 0;
    *refs = nullptr;
    if (n < 1)
        return nullptr;
    const char* ref = static_cast<const char*>(firstRef);
    const char* row = static_cast<const char*>(firstRow);
    if (nbrNod < 0 || (nbrNod > 0 && !row))
        nbrNod = 0;
    if (refSize == 1)
        return groupEntities(Entities<int8_t>{ref, refStride, row, rowStride, nbrNod, nbrVer}, n,
                             nbrRef, refs);
    return groupEntities(Entities<int32_t>{ref, refStride, row, rowStride, nbrNod, nbrVer}, n,
                         nbrRef, refs);
}

ReferenceGroup* orv_SortEntitiesByReference(int typ, int nbrVer, int n, const int* firstRow,
                                            const int* lastRow, const int* firstRef,
                                            const int* lastRef, int* nbrRef, int** refs,
                                            char* status)
{
    if (nbrRef)
        *nbrRef = 0;
    if (refs)
        *refs = nullptr;
    if (n < 1)
        return nullptr;
    if (!nbrRef || !refs || !firstRef || !lastRef) {
        orv_SetStatusMessage(status, "NULL (%s)   parameter on input\n",
                             !nbrRef ? "nbrRef" : (!refs ? "refs" : "ref"));
        return nullptr;
    }

    /* Nodes checked per entity: the element's node count; a corner's one
     * vertex number; none for vertices. */
    int nbrNod = typ == ORV_TYP_CORNER ? 1 : orv_Typ2Siz(typ, status);
    if (nbrNod > 0 && (!firstRow || !lastRow)) {
        orv_SetStatusMessage(status, "NULL (row)   parameter on input\n");
        return nullptr;
    }
    if (lastRef < firstRef || (nbrNod > 0 && lastRow < firstRow)) {
        orv_SetStatusMessage(status, "orv_SortEntitiesByReference: last entity before the first\n");
        return nullptr;
    }
    ptrdiff_t refStride = n > 1 ? (lastRef - firstRef) / (n - 1) : 0;
    ptrdiff_t rowStride = (n > 1 && nbrNod > 0) ? (lastRow - firstRow) / (n - 1) : 0;
    ReferenceGroup* groups = orv_GroupByReference(
        n, firstRef, refStride * (ptrdiff_t)sizeof(int), (int)sizeof(int), firstRow,
        rowStride * (ptrdiff_t)sizeof(int), nbrNod, nbrVer, nbrRef, refs);
    if (!groups)
        orv_SetStatusMessage(status, "Allocation failed while grouping %d entities by reference\n",
                             n);
    return groups;
}
