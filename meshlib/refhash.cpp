/* The reference hash of a mesh record: the distinct references of each
 * entity kind and the entities of each reference, kept in one HashTable
 * that lives with the record; the queries built on it. */
#include <stdlib.h>

#include "meshlib/meshlib.h"
#include "meshlib/meshlib_kinds.h"

namespace {

// Same null-record message as the one used in the record getters.
const char* const kNullObject = "NULL (OrvObject) parameter on input\n";

/* Size of the record's hash, for both its buckets and its first pools. */
const int32_t kHashSize = 3000000;

/* Entity count of code typ, 0 for a code without entities (or undefined,
 * without leaving its text in the status). */
int entityCount(OrvObject* obj, int typ)
{
    // A local OrvStatus takes any message, so an undefined code is reported only as a count of 0;
    // orv_GetNumberOfEntities zeroes the count before its own checks.
    int n = 0;
    OrvStatus scratch;
    orv_GetNumberOfEntities(obj, typ, &n, scratch);
    return n;
}

// False for a null record (with a message) or a null status (without one); every caller turns
// false into 2.
bool checkRecord(OrvObject* obj, char* status)
{
    if (!obj) {
        orv_SetStatusMessage(status, "%s", kNullObject);
        return false;
    }
    return status != nullptr;
}

} // namespace

// The hash keeps one node per kind, keyed (ORV_TYP_REFERENCE, typ), whose list holds each distinct
// reference once, and one node per (typ, reference) listing the entities that carry it. Rehashing
// the same typ first frees the kind's list and calls hash_RemoveType for typ, so a repeat call
// rebuilds the lists rather than appending to them. No hash or no reference array returns 0 and
// does nothing.
int orv_HashReferencesOfType(OrvObject* obj, int typ, char* status)
{
    if (!checkRecord(obj, status))
        return 2;
    HashTable* tab = obj->refHash;
    OrvStatus scratch;
    const int* refs = tab ? orv_GetReferenceArray(obj, typ, scratch) : nullptr;
    if (!refs)
        return 0;
    const int n = entityCount(obj, typ);
    const int32_t key = typ;
    HashNode* kind = hash_Find(tab, ORV_TYP_REFERENCE, 1, &key);
    if (kind) {
        intlist_Free(kind->Dat);
        kind->Dat = nullptr;
        hash_RemoveType(tab, typ);
    } else if (!(kind = hash_Add(tab, ORV_TYP_REFERENCE, 1, 1, &key))) {
        orv_SetStatusMessage(status, "Cannot add the references of type %d to the reference hash\n",
                             typ);
        return 2;
    }
    // With refs[1..4] = 7, 3, 7, 7, the kind list gets 7 and 3, node (typ, 7) lists entities 1, 3,
    // 4 and node (typ, 3) lists 2. The type code is narrowed to int8_t, so codes must fit in that
    // range; a failure partway leaves the entries added so far.
    for (int e = 1; e <= n; e++) {
        const int32_t r = refs[e];
        HashNode* node = hash_Find(tab, (int8_t)typ, 1, &r);
        if (!node) {
            node = hash_Add(tab, (int8_t)typ, 1, 1, &r);
            if (!node) {
                orv_SetStatusMessage(
                    status, "Cannot add reference %d of type %d to the reference hash\n", r, typ);
                return 2;
            }
            kind->Dat = intlist_Push(r, kind->Dat);
        }
        node->Dat = intlist_Push(e, node->Dat);
    }
    return 0;
}

// The hash is created on first use and stays in obj->refHash until orv_FreeMeshData releases it.
// ORV_TYP_ANY hashes every code from 0 to ORV_TYP_REFERENCE that has entities, stopping at the
// first failure.
int orv_BuildReferenceHash(OrvObject* obj, int typ, char* status)
{
    if (!checkRecord(obj, status))
        return 2;
    if (!obj->refHash && !(obj->refHash = hash_New(kHashSize, kHashSize))) {
        orv_SetStatusMessage(status, "Cannot allocate the reference hash\n");
        return 2;
    }
    if (typ != ORV_TYP_ANY)
        return orv_HashReferencesOfType(obj, typ, status);
    for (int t = 0; t <= ORV_TYP_REFERENCE; t++)
        if (entityCount(obj, t) > 0 && orv_HashReferencesOfType(obj, t, status))
            return 2;
    return 0;
}

// Rebuilds the hash for typ on each call, so the list matches the current reference arrays, then
// returns the kind's references as an array sorted ascending with compareInts.
int orv_GetReferenceList(OrvObject* obj, int typ, int* nbrRef, int** refs, char* status)
{
    if (nbrRef)
        *nbrRef = 0;
    if (refs)
        *refs = nullptr;
    if (!checkRecord(obj, status))
        return 2;
    // The message names refs even when it is nbrRef that is null.
    if (!nbrRef || !refs) {
        orv_SetStatusMessage(status, "NULL (refs)   parameter on input\n");
        return 2;
    }
    // A kind with no entities succeeds with an empty result and never touches the hash.
    if (typ != ORV_TYP_ANY && entityCount(obj, typ) == 0)
        return 0;
    if (orv_BuildReferenceHash(obj, typ, status))
        return 2;
    const int32_t key = typ;
    const HashNode* kind = hash_Find(obj->refHash, ORV_TYP_REFERENCE, 1, &key);
    if (!kind)
        return 0;
    int32_t n = 0;
    int32_t* list = intlist_ToArray(kind->Dat, &n);
    if (list)
        qsort(list, (size_t)n, sizeof(int32_t), compareInts);
    *nbrRef = list ? n : 0;
    *refs = list;
    return 0;
}

// Reads the hash without building it, so the entities appear only after orv_BuildReferenceHash or
// orv_GetReferenceList has run for typ; otherwise the result is empty. A null record gets a count
// of 0 from orv_GetNumberOfEntities and returns before obj is read. The list is not sorted.
int orv_GetEntitiesOfReference(OrvObject* obj, int ref, int typ, int* nbrEnt, int** entities,
                               char* status)
{
    if (!nbrEnt || !entities) {
        orv_SetStatusMessage(status, "NULL (entities)   parameter on input\n");
        return 2;
    }
    *nbrEnt = 0;
    *entities = nullptr;
    int count = 0;
    orv_GetNumberOfEntities(obj, typ, &count, status);
    if (count < 1 || !obj->refHash)
        return 0;
    const int32_t key = ref;
    const HashNode* node = hash_Find(obj->refHash, (int8_t)typ, 1, &key);
    if (!node)
        return 0;
    int32_t n = 0;
    int32_t* list = intlist_ToArray(node->Dat, &n);
    *nbrEnt = list ? n : 0;
    *entities = list;
    return 0;
}

// Scans the raw reference arrays, not the hash, so it needs no earlier build. The maximum starts
// at 0, which means all-negative references report 0; ORV_TYP_ANY covers codes 0 to
// ORV_TYP_REFERENCE.
int orv_GetMaxReference(OrvObject* obj, int typ, int* maxRef, char* status)
{
    if (maxRef)
        *maxRef = 0;
    if (!checkRecord(obj, status))
        return 2;
    if (!maxRef) {
        orv_SetStatusMessage(status, "NULL (maxRef)   parameter on input\n");
        return 2;
    }
    const int first = typ == ORV_TYP_ANY ? 0 : typ;
    const int last = typ == ORV_TYP_ANY ? ORV_TYP_REFERENCE : typ;
    for (int t = first; t <= last; t++) {
        const int n = entityCount(obj, t);
        OrvStatus scratch;
        const int* refs = n > 0 ? orv_GetReferenceArray(obj, t, scratch) : nullptr;
        for (int e = 1; refs && e <= n; e++)
            if (refs[e] > *maxRef)
                *maxRef = refs[e];
    }
    return 0;
}

int orv_ExtractTetrahedraOfReference(OrvObject* obj, int ref, const double* scaling, int* nbrVer,
                                     int* nbrTet, float** crd, int** tet, int** lst, char* status)
{
    (void)ref;
    if (nbrVer)
        *nbrVer = 0;
    if (nbrTet)
        *nbrTet = 0;
    if (crd)
        *crd = nullptr;
    if (tet)
        *tet = nullptr;
    if (lst)
        *lst = nullptr;
    if (!obj) {
        orv_SetStatusMessage(status, "%s", kNullObject);
        return 2;
    }
    if (!scaling) {
        orv_SetStatusMessage(status, "NULL (scaling)   parameter on input\n");
        return 2;
    }
    if (!status)
        return 2;
    return obj->nbrTet > 0 ? 0 : 2;
}

// Either argument may be null; each non-null target is freed and set to null, and the call always
// returns 0.
int orv_FreeTwoArrays(void** a, void** b)
{
    if (a && *a) {
        free(*a);
        *a = nullptr;
    }
    if (b && *b) {
        free(*b);
        *b = nullptr;
    }
    return 0;
}
