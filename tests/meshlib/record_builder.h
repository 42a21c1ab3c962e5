// Builds mesh records in memory for the tests, the way a loader fills them:
// (count + 1) records per array, record 0 unused.
#pragma once

#include <cstdlib>
#include <cstring>
#include <vector>

#include "meshlib/meshlib.h"

namespace meshtest {

// Owning handle of a record, released with orv_FreeInterface.
struct Record {
    OrvObject* obj = nullptr;
    Record() { orv_NewInterface(&obj); }
    ~Record() { orv_FreeInterface(&obj); }
    Record(const Record&) = delete;
    Record& operator=(const Record&) = delete;
    OrvObject* operator->() { return obj; }
};

template <typename T>
inline T* copyWithSlot0(const std::vector<T>& values, size_t slot0)
{
    T* out = static_cast<T*>(calloc(values.size() + slot0, sizeof(T)));
    if (!values.empty())
        memcpy(out + slot0, values.data(), values.size() * sizeof(T));
    return out;
}

// Vertices given as x y z triples, with their references.
inline void setVertices(OrvObject* obj, int dim, const std::vector<double>& xyz,
                        const std::vector<int>& refs)
{
    obj->dim = dim;
    obj->nbrVer = obj->maxVer = (int)refs.size();
    obj->verCrd = copyWithSlot0(xyz, 3);
    obj->verRef = copyWithSlot0(refs, 1);
}

// Elements of one kind: nodes (nbrNod per element) and references.
inline void setElements(OrvObject* obj, int32_t OrvObject::*count, int32_t* OrvObject::*nod,
                        int32_t* OrvObject::*ref, int nbrNod, const std::vector<int>& nodes,
                        const std::vector<int>& refs)
{
    obj->*count = (int)refs.size();
    obj->*nod = copyWithSlot0(nodes, (size_t)nbrNod);
    obj->*ref = copyWithSlot0(refs, 1);
}

// A field of one node per entity put in front of a list; values given for
// entities 1..n (width values each).
inline OrvSolution* pushField(OrvSolution** list, int typ, int dim, int nbrNodes, int degree,
                              const std::vector<double>& values, int width)
{
    OrvSolution* s = orv_PushNewSolution(*list);
    s->own = 1;
    s->dim = dim;
    s->typ = typ;
    s->nbrNodes = nbrNodes;
    s->degree = degree;
    s->nbrEnt = (int)(values.size() / (size_t)(width * nbrNodes));
    s->values = copyWithSlot0(values, (size_t)(width * nbrNodes));
    *list = s;
    return s;
}

} // namespace meshtest
