/* Grouping of the entities of one type by reference, with the topologically
 * invalid entities set apart. */
#include <stddef.h>
#include <stdlib.h>
#include <string.h>

#include "meshlib/meshlib.h"

namespace {

/* Open-addressing table from reference to a slot number. It is sized by the
 * number of distinct references found, never by the entity count, so that a
 * mesh with one reference costs a few bytes whatever its size. */
struct RefTable {
    int32_t* keys = nullptr;
    int32_t* slots = nullptr; /* -1: empty */
    uint32_t cap = 0;         /* power of two */
    int32_t size = 0;

    ~RefTable()
    {
        free(keys);
        free(slots);
    }

    static uint32_t hashOf(int32_t key)
    {
        uint32_t h = (uint32_t)key * 2654435761u;
        return h ^ (h >> 16);
    }

    bool init(uint32_t capacity)
    {
        keys = static_cast<int32_t*>(malloc(sizeof(int32_t) * capacity));
        slots = static_cast<int32_t*>(malloc(sizeof(int32_t) * capacity));
        if (!keys || !slots)
            return false;
        memset(slots, 0xff, sizeof(int32_t) * capacity);
        cap = capacity;
        return true;
    }

    /* Index of key in the table, or the empty index where it would go. */
    uint32_t probe(int32_t key) const
    {
        uint32_t i = hashOf(key) & (cap - 1);
        while (slots[i] >= 0 && keys[i] != key)
            i = (i + 1) & (cap - 1);
        return i;
    }

    bool grow()
    {
        RefTable bigger;
        if (cap > 0x40000000u || !bigger.init(cap * 2))
            return false;
        for (uint32_t i = 0; i < cap; i++) {
            if (slots[i] >= 0) {
                uint32_t j = bigger.probe(keys[i]);
                bigger.keys[j] = keys[i];
                bigger.slots[j] = slots[i];
            }
        }
        bigger.size = size;
        free(keys);
        free(slots);
        keys = bigger.keys;
        slots = bigger.slots;
        cap = bigger.cap;
        bigger.keys = bigger.slots = nullptr;
        return true;
    }

    /* Slot of key, adding it with the next slot number when it is new;
     * -1 when memory runs out. */
    int32_t findOrAdd(int32_t key)
    {
        uint32_t i = probe(key);
        if (slots[i] >= 0)
            return slots[i];
        if ((uint32_t)(size + 1) * 2 > cap) {
            if (!grow())
                return -1;
            i = probe(key);
        }
        keys[i] = key;
        slots[i] = size++;
        return slots[i];
    }

    int32_t find(int32_t key) const
    {
        return slots[probe(key)];
    }
};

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

    /* Pass 1: distinct references and the number of entities of each. */
    RefTable table;
    int32_t* counts = nullptr;
    int32_t countCap = 0;
    bool ok = table.init(16);
    int32_t lastKey = 0, lastSlot = -1;
    for (int j = 0; ok && j < n; j++) {
        int32_t r = firstRef[j * refStride];
        if (lastSlot < 0 || r != lastKey) {
            lastSlot = table.findOrAdd(r);
            lastKey = r;
            if (lastSlot < 0) {
                ok = false;
                break;
            }
            if (lastSlot >= countCap) {
                int32_t newCap = countCap ? countCap * 2 : 16;
                int32_t* grown =
                    static_cast<int32_t*>(realloc(counts, sizeof(int32_t) * (size_t)newCap));
                if (!grown) {
                    ok = false;
                    break;
                }
                memset(grown + countCap, 0, sizeof(int32_t) * (size_t)(newCap - countCap));
                counts = grown;
                countCap = newCap;
            }
        }
        counts[lastSlot]++;
    }

    /* The references in ascending order, and each slot's rank among them. */
    int32_t nbr = table.size;
    int32_t* sorted = ok ? static_cast<int32_t*>(malloc(sizeof(int32_t) * (size_t)(nbr ? nbr : 1)))
                         : nullptr;
    int32_t* rankOfSlot =
        ok ? static_cast<int32_t*>(malloc(sizeof(int32_t) * (size_t)(nbr ? nbr : 1))) : nullptr;
    ReferenceGroup* groups =
        ok ? static_cast<ReferenceGroup*>(calloc((size_t)(nbr ? nbr : 1), sizeof(ReferenceGroup)))
           : nullptr;
    if (!sorted || !rankOfSlot || !groups)
        ok = false;
    if (ok) {
        int32_t k = 0;
        for (uint32_t i = 0; i < table.cap; i++)
            if (table.slots[i] >= 0)
                sorted[k++] = table.keys[i];
        qsort(sorted, (size_t)nbr, sizeof(int32_t), compareInts);
        for (int32_t r = 0; r < nbr; r++)
            rankOfSlot[table.find(sorted[r])] = r;
        /* Both lists of a reference have room for all its entities. */
        for (int32_t s = 0; ok && s < nbr; s++) {
            ReferenceGroup& g = groups[rankOfSlot[s]];
            g.validEntities = static_cast<int32_t*>(malloc(sizeof(int32_t) * (size_t)counts[s]));
            g.invalidEntities = static_cast<int32_t*>(malloc(sizeof(int32_t) * (size_t)counts[s]));
            if (!g.validEntities || !g.invalidEntities)
                ok = false;
        }
    }

    /* Pass 2: each entity into the valid or invalid list of its reference,
     * in ascending entity order. */
    if (ok) {
        lastSlot = -1;
        for (int j = 0; j < n; j++) {
            int32_t r = firstRef[j * refStride];
            if (lastSlot < 0 || r != lastKey) {
                lastSlot = table.find(r);
                lastKey = r;
            }
            ReferenceGroup& g = groups[rankOfSlot[lastSlot]];
            bool valid = true;
            if (nbrNod > 0) {
                const int* row = firstRow + j * rowStride;
                for (int k = 0; k < nbrNod; k++) {
                    if (row[k] < 1 || row[k] > nbrVer) {
                        valid = false;
                        break;
                    }
                }
            }
            if (valid)
                g.validEntities[g.nbrValid++] = j + 1;
            else
                g.invalidEntities[g.nbrInvalid++] = j + 1;
        }
    }

    free(counts);
    free(rankOfSlot);
    if (!ok) {
        orv_FreeReferenceGroups(groups, nbr);
        free(sorted);
        orv_SetStatusMessage(status, "Allocation failed while grouping %d entities by reference\n",
                             n);
        return nullptr;
    }
    *nbrRef = nbr;
    *refs = sorted;
    return groups;
}
