// Grouping of strided entity records by reference number, through the
// integer-key hash table: one node per reference, its list the entities.
#include "render/groupbyref.h"

#include <cstdlib>
#include <cstring>

#include "kwfile/kwfile.h"
#include "render/drawobject.h"

ReferenceGroup* groupByReference(int8_t type, int nbrVer, int nbrEnt, const int* firstEntity,
                                 const int* lastEntity, const int8_t* firstRef,
                                 const int8_t* lastRef, int& nbrRefs, int*& refs) {
  nbrRefs = 0;
  refs = nullptr;
  if (nbrEnt < 1 || !firstRef || !lastRef) return nullptr;
  const int nodes = type >= 0 && type < ORV_NBR_DRAW_TYPES ? DrawTypeNodeCount[type] : 0;
  if (nodes > 0 && (!firstEntity || !lastEntity)) return nullptr;

  // Strides in bytes; the records may be of any layout, so ints are copied
  // out rather than read through a possibly misaligned pointer.
  const char* entBase = reinterpret_cast<const char*>(firstEntity);
  const ptrdiff_t entStride =
      nbrEnt > 1 && firstEntity ? (reinterpret_cast<const char*>(lastEntity) - entBase) / (nbrEnt - 1) : 0;
  const ptrdiff_t refStride = nbrEnt > 1 ? (lastRef - firstRef) / (nbrEnt - 1) : 0;

  HashTable* table = hash_New(nbrEnt, nbrEnt);
  IntBlockList* refList = intlist_New();
  if (!table || !refList) {
    hash_Free(table);
    intlist_Free(refList);
    return nullptr;
  }
  int count = 0;
  for (int k = 0; k < nbrEnt; k++) {
    const int32_t ref = firstRef[k * refStride];
    HashNode* node = hash_Find(table, type, 1, &ref);
    if (!node) {
      node = hash_Add(table, type, 1, 1, &ref);
      if (!node) break;
      count++;
      refList = intlist_Push(ref, refList);
    }
    node->Dat = intlist_Push(k, node->Dat);
  }
  int32_t n = 0;
  int32_t* sorted = intlist_ToArray(refList, &n);
  intlist_Free(refList);
  ReferenceGroup* groups = nullptr;
  if (sorted && n == count) {
    qsort(sorted, static_cast<size_t>(n), sizeof(int32_t), compareInts);
    groups = static_cast<ReferenceGroup*>(calloc(static_cast<size_t>(n), sizeof(ReferenceGroup)));
  }
  bool ok = groups != nullptr;
  for (int i = 0; ok && i < n; i++) {
    HashNode* node = hash_Find(table, type, 1, &sorted[i]);
    int32_t m = 0;
    int32_t* members = node ? intlist_ToArray(node->Dat, &m) : nullptr;
    ReferenceGroup& g = groups[i];
    g.validEntities = static_cast<int32_t*>(malloc(sizeof(int32_t) * (m > 0 ? m : 1)));
    g.invalidEntities = static_cast<int32_t*>(malloc(sizeof(int32_t) * (m > 0 ? m : 1)));
    if (!members || !g.validEntities || !g.invalidEntities) {
      free(members);
      ok = false;
      break;
    }
    for (int j = 0; j < m; j++) {
      const int k = members[j];
      bool valid = true;
      for (int v = 0; v < nodes; v++) {
        int32_t vertex;
        memcpy(&vertex, entBase + k * entStride + v * static_cast<ptrdiff_t>(sizeof(int32_t)),
               sizeof(vertex));
        if (vertex < 1 || vertex > nbrVer) valid = false;
      }
      if (valid)
        g.validEntities[g.nbrValid++] = k + 1;
      else
        g.invalidEntities[g.nbrInvalid++] = k + 1;
    }
    free(members);
  }
  hash_Free(table);
  if (!ok) {
    orv_FreeReferenceGroups(groups, n);
    free(sorted);
    return nullptr;
  }
  nbrRefs = n;
  refs = sorted;
  return groups;
}
