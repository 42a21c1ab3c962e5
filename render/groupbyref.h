// Grouping of strided entity records by reference number.
#ifndef BELUNE_RENDER_GROUPBYREF_H
#define BELUNE_RENDER_GROUPBYREF_H

#include <cstdint>

#include "meshlib/meshlib.h"

// Groups nbrEnt entities by their signed 8-bit reference. Entity k (from 0)
// starts k * (lastEntity - firstEntity) / (nbrEnt - 1) bytes after
// firstEntity, its reference the same number of reference strides after
// firstRef. An entity of a draw type with a positive DrawTypeNodeCount is
// invalid when one of its first DrawTypeNodeCount ints lies outside
// 1..nbrVer. Returns one group per distinct reference, references ascending
// in refs (a new array), entities by number from 1 in their input order;
// null with nbrRefs 0 and refs null when nbrEnt < 1, an array is missing or
// memory runs out. Free with orv_FreeReferenceGroups and free(refs).
//
// firstEntity/lastEntity may be null only for types without nodes.
ReferenceGroup* groupByReference(int8_t type, int nbrVer, int nbrEnt, const int* firstEntity,
                                 const int* lastEntity, const int8_t* firstRef,
                                 const int8_t* lastRef, int& nbrRefs, int*& refs);

#endif
