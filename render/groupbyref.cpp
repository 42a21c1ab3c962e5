// Grouping of strided entity records by reference number, through the mesh
// library's grouping.
#include "render/groupbyref.h"

#include "render/drawtypes.h"

ReferenceGroup* groupByReference(int8_t type, int nbrVer, int nbrEnt, const int* firstEntity,
                                 const int* lastEntity, const int8_t* firstRef,
                                 const int8_t* lastRef, int& nbrRefs, int*& refs)
{
    nbrRefs = 0;
    refs = nullptr;
    if (nbrEnt < 1 || !firstRef || !lastRef)
        return nullptr;
    const int nodes = type >= 0 && type < ORV_NBR_DRAW_TYPES ? DrawTypeNodeCount[type] : 0;
    if (nodes > 0 && (!firstEntity || !lastEntity))
        return nullptr;

    // Strides in bytes, from the first and the last record.
    const char* entBase = reinterpret_cast<const char*>(firstEntity);
    const ptrdiff_t entStride =
        nbrEnt > 1 && firstEntity
            ? (reinterpret_cast<const char*>(lastEntity) - entBase) / (nbrEnt - 1)
            : 0;
    const ptrdiff_t refStride = nbrEnt > 1 ? (lastRef - firstRef) / (nbrEnt - 1) : 0;
    return orv_GroupByReference(nbrEnt, firstRef, refStride, 1, firstEntity, entStride, nodes,
                                nbrVer, &nbrRefs, &refs);
}
