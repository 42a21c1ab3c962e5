/* Routines on the elements of one reference: statistics of the tetrahedra
 * of each reference, compact sub-meshes of the edges, triangles or
 * quadrilaterals of one reference, and caller arrays installed as the
 * surface of a mesh record. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <cstdint>

#include "geometry/geometry.h"

namespace {

const char* const kNullObject = "NULL (OrvObject) parameter on input\n";

/* The reference statistics of the tetrahedra of one reference. */
struct ReferenceTally {
    int vertices = 0;      /* distinct vertices of its tetrahedra */
    int boundaryFaces = 0; /* faces of its tetrahedra met once among them */
    bool complete = true;  /* false when the face table could not take a face */
};

/* Visits the tetrahedra tets[0..n-1] of reference ref: numbers their
 * vertices (mark[v] == stamp once met) and enters their faces in the face
 * table shared by all references. A face met again on a tetrahedron of the
 * same reference is inner to it; a face first met on another reference
 * bounds this one too. */
ReferenceTally tallyReference(OrvObject* obj, HashTable* faces, int ref, const int* tets, int n,
                              int* mark, int* local, int stamp, char* status)
{
    ReferenceTally t;
    for (int i = 0; i < n; i++) {
        int nbrNod = 0, nod[4], r = 0;
        if (orv_GetEntityData(obj, ORV_TYP_TETRAHEDRON, tets[i], &nbrNod, nod, &r, status))
            continue;
        for (int k = 0; k < 4; k++) {
            const int v = nod[k];
            if (v >= 1 && v <= obj->nbrVer && mark[v] != stamp) {
                mark[v] = stamp;
                local[v] = ++t.vertices;
            }
        }
        int nbrFac = 0, nbrNodFac[6];
        int fac[6][ORV_FACE_MAX_NODES];
        if (orv_GetElementFaces(obj, tets[i], ORV_TYP_TETRAHEDRON, &nbrFac, nbrNodFac, fac, status))
            continue;
        for (int f = 0; f < nbrFac; f++) {
            int32_t key[5] = {fac[f][0], fac[f][1], fac[f][2], tets[i], 0};
            std::sort(key, key + 3);
            HashNode* node = hash_Find(faces, 0, 3, key);
            if (!node) {
                /* A face the table cannot store would be met again as new:
                 * the counts would be wrong, so the tally stops here. */
                if (!hash_Add(faces, 0, 5, 3, key)) {
                    t.complete = false;
                    return t;
                }
                t.boundaryFaces++;
            } else if (node->Key[4] == 0 && obj->tetRef[node->Key[3]] == ref) {
                node->Key[4] = tets[i];
                t.boundaryFaces--;
            } else {
                t.boundaryFaces++;
            }
        }
    }
    return t;
}

/* Vertex v's coordinates (double, else single precision), re-centred and
 * scaled, as floats at out. */
void scaledVertex(const OrvObject* obj, int v, const double scaling[4], float* out)
{
    for (int c = 0; c < 3; c++) {
        const int64_t i = 3 * (int64_t)v + c;
        const double x = obj->verCrd ? obj->verCrd[i] : (double)obj->verCrdFlt[i];
        out[c] = (float)((x - scaling[c]) * scaling[3]);
    }
}

/* Element kinds the extraction serves. */
struct SurfaceKind {
    int typ;
    int nbrNod;
    int32_t OrvObject::*count;
    int32_t* OrvObject::*nodes;
    int32_t* OrvObject::*refs;
};

const SurfaceKind kEdges = {ORV_TYP_EDGE, 2, &OrvObject::nbrEdg, &OrvObject::edgNod,
                            &OrvObject::edgRef};
const SurfaceKind kTriangles = {ORV_TYP_TRIANGLE, 3, &OrvObject::nbrTri, &OrvObject::triNod,
                                &OrvObject::triRef};
const SurfaceKind kQuadrilaterals = {ORV_TYP_QUADRILATERAL, 4, &OrvObject::nbrQua,
                                     &OrvObject::quaNod, &OrvObject::quaRef};

/* Extracts the listed elements of kind k that carry reference ref (list
 * *lst of *nbrElt numbers, which this reorders: the elements kept come
 * first). Elements out of range, of another reference or with a vertex
 * outside the mesh are left out. */
int extractListed(OrvObject* obj, const SurfaceKind& k, int ref, const double scaling[4],
                  int* nbrVer, int* nbrElt, float** crd, int** elt, int* lst, int nbrLst,
                  char* status)
{
    const int count = obj->*k.count;
    const int32_t* nodes = obj->*k.nodes;
    const int32_t* refs = obj->*k.refs;
    float* xyz = static_cast<float*>(malloc(sizeof(float) * 3 * ((size_t)obj->nbrVer + 1)));
    int* con = static_cast<int*>(malloc(sizeof(int) * (size_t)k.nbrNod * ((size_t)count + 1)));
    /* local number of each mesh vertex, -1 until it is met */
    int* local = static_cast<int*>(malloc(sizeof(int) * ((size_t)obj->nbrVer + 1)));
    if (!xyz || !con || !local || !nodes || !refs || (!obj->verCrd && !obj->verCrdFlt)) {
        free(xyz);
        free(con);
        free(local);
        orv_SetStatusMessage(status, "Cannot make the sub-mesh of reference %d\n", ref);
        return 2;
    }
    for (int v = 0; v <= obj->nbrVer; v++)
        local[v] = -1;
    int kept = 0, used = 0;
    for (int j = 0; j < nbrLst; j++) {
        const int e = lst[j];
        if (e < 1 || e > count || refs[e] != ref)
            continue;
        const int32_t* row = nodes + (int64_t)e * k.nbrNod;
        bool inside = true;
        for (int c = 0; c < k.nbrNod; c++)
            inside = inside && row[c] >= 1 && row[c] <= obj->nbrVer;
        if (!inside)
            continue;
        for (int c = 0; c < k.nbrNod; c++) {
            int& l = local[row[c]];
            if (l < 0) {
                l = used++;
                scaledVertex(obj, row[c], scaling, xyz + 3 * (int64_t)l);
            }
            con[(int64_t)kept * k.nbrNod + c] = l;
        }
        lst[kept++] = e;
    }
    free(local);
    *nbrVer = used;
    *nbrElt = kept;
    *crd = xyz;
    *elt = con;
    return 0;
}

/* The common steps of the extractions: argument checks, outputs cleared,
 * the element list of the reference (from the reference hash, or, with
 * scan, from every element of the kind). */
int extractOfReference(OrvObject* obj, const SurfaceKind& k, bool scan, int ref,
                       const double* scaling, int* nbrVer, int* nbrElt, float** crd, int** elt,
                       int** lst, char* status)
{
    if (nbrVer)
        *nbrVer = 0;
    if (nbrElt)
        *nbrElt = 0;
    if (crd)
        *crd = nullptr;
    if (elt)
        *elt = nullptr;
    if (lst)
        *lst = nullptr;
    if (!obj) {
        orv_SetStatusMessage(status, "%s", kNullObject);
        return 2;
    }
    if (!scaling || !nbrVer || !nbrElt || !crd || !elt || !lst) {
        orv_SetStatusMessage(status, "NULL (scaling)   parameter on input\n");
        return 2;
    }
    if (!status)
        return 2;
    const int count = obj->*k.count;
    if (count < 1)
        return 0;
    int nbrLst = 0;
    int* list = nullptr;
    if (scan) {
        const int32_t* refs = obj->*k.refs;
        list = static_cast<int*>(malloc(sizeof(int) * (size_t)count));
        if (!list || !refs) {
            free(list);
            orv_SetStatusMessage(status, "Allocation failed for the sub-mesh of reference %d\n",
                                 ref);
            return 2;
        }
        for (int e = 1; e <= count; e++)
            if (refs[e] == ref)
                list[nbrLst++] = e;
    } else {
        orv_GetEntitiesOfReference(obj, ref, k.typ, &nbrLst, &list, status);
        if (!list) {
            orv_SetStatusMessage(status,
                                 "No entity of type %d with reference %d in the reference "
                                 "hash\n",
                                 k.typ, ref);
            return 2;
        }
    }
    *lst = list;
    if (nbrLst == 0) {
        *nbrElt = 0;
        return 0;
    }
    return extractListed(obj, k, ref, scaling, nbrVer, nbrElt, crd, elt, list, nbrLst, status);
}

/* Replaces one group of a record's arrays by the caller's. */
void replaceArray(int32_t** field, int32_t* value)
{
    if (*field != value)
        free(*field);
    *field = value;
}

} // namespace

int orv_PrintReferenceStatistics(OrvObject* obj, char* status)
{
    if (!obj) {
        orv_SetStatusMessage(status, "%s", kNullObject);
        return 2;
    }
    if (!status)
        return 2;
    int nbrRef = 0;
    int* refs = nullptr;
    if (orv_GetReferenceList(obj, ORV_TYP_TETRAHEDRON, &nbrRef, &refs, status))
        return 2;
    if (nbrRef == 0) {
        free(refs);
        return 0;
    }
    const int nbrTet = obj->nbrTet;
    HashTable* faces = hash_New(nbrTet, (int32_t)std::min<int64_t>(4 * (int64_t)nbrTet, INT32_MAX));
    int* mark = static_cast<int*>(calloc((size_t)obj->nbrVer + 1, sizeof(int)));
    int* local = static_cast<int*>(calloc((size_t)obj->nbrVer + 1, sizeof(int)));
    int res = 0;
    if (!faces || !mark || !local) {
        orv_SetStatusMessage(status, "Allocation failed for the reference statistics\n");
        res = 2;
    }
    for (int i = 0; i < nbrRef && res == 0; i++) {
        int n = 0;
        int* tets = nullptr;
        orv_GetEntitiesOfReference(obj, refs[i], ORV_TYP_TETRAHEDRON, &n, &tets, status);
        printf("  reference %10d %10d tets. \n", refs[i], n);
        ReferenceTally t = tallyReference(obj, faces, refs[i], tets, n, mark, local, i + 1, status);
        free(tets);
        if (!t.complete) {
            orv_SetStatusMessage(status, "Allocation failed for the face table of reference %d\n",
                                 refs[i]);
            res = 2;
            break;
        }
        hash_PrintStats(faces);
        printf("  Number of Vertex         %d \n", t.vertices);
        printf("  Number of boundary faces %d \n", t.boundaryFaces);
    }
    hash_Free(faces);
    free(mark);
    free(local);
    free(refs);
    return res;
}

int orv_ExtractTrianglesOfReference(OrvObject* obj, int ref, const double* scaling, int* nbrVer,
                                    int* nbrTri, float** crd, int** tri, int** lst, char* status)
{
    return extractOfReference(obj, kTriangles, false, ref, scaling, nbrVer, nbrTri, crd, tri, lst,
                              status);
}

int orv_ExtractEdgesOfReference(OrvObject* obj, int ref, const double* scaling, int* nbrVer,
                                int* nbrEdg, float** crd, int** edg, int** lst, char* status)
{
    return extractOfReference(obj, kEdges, false, ref, scaling, nbrVer, nbrEdg, crd, edg, lst,
                              status);
}

int orv_ExtractQuadrilateralsOfReference(OrvObject* obj, int ref, const double* scaling,
                                         int* nbrVer, int* nbrQua, float** crd, int** qua,
                                         int** lst, char* status)
{
    return extractOfReference(obj, kQuadrilaterals, true, ref, scaling, nbrVer, nbrQua, crd, qua,
                              lst, status);
}

int orv_SetSurfaceMesh(OrvObject* obj, int nbrVer, int nbrTri, int nbrQua, double* crd, int* triNod,
                       int* triRef, int* quaNod, int* quaRef, char* status)
{
    if (!obj) {
        orv_SetStatusMessage(status, "%s", kNullObject);
        return 2;
    }
    if (!status)
        return 2;
    if (nbrVer > 0 && crd) {
        /* New vertices: references cleared, and every vertex array or field
         * of the old ones released. */
        int32_t* ref = static_cast<int32_t*>(calloc((size_t)nbrVer + 1, sizeof(int32_t)));
        if (!ref) {
            orv_SetStatusMessage(status, "Allocation failed for vertex-arrays, size %lg Mb\n",
                                 (double)(((int64_t)nbrVer + 1) * 4) / 1048576.0);
            return 2;
        }
        if (obj->verCrd != crd)
            free(obj->verCrd);
        obj->verCrd = crd;
        free(obj->verCrdFlt);
        obj->verCrdFlt = nullptr;
        replaceArray(&obj->verRef, ref);
        orv_FreeSolutionList(obj->verSol);
        obj->verSol = nullptr;
        obj->nbrVer = obj->maxVer = nbrVer;
    }
    if (nbrTri > 0 && triNod && triRef) {
        replaceArray(&obj->triNod, triNod);
        replaceArray(&obj->triRef, triRef);
        orv_FreeSolutionList(obj->triSol);
        obj->triSol = nullptr;
        obj->nbrTri = obj->maxTri = nbrTri;
    }
    if (nbrQua > 0 && quaNod && quaRef) {
        replaceArray(&obj->quaNod, quaNod);
        replaceArray(&obj->quaRef, quaRef);
        orv_FreeSolutionList(obj->quaSol);
        obj->quaSol = nullptr;
        obj->nbrQua = obj->maxQua = nbrQua;
    }
    /* The references the hash lists may be gone. */
    hash_Free(obj->refHash);
    obj->refHash = nullptr;
    return 0;
}
