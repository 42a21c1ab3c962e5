/* Triangle surfaces in single precision: a chunk of a mesh file that the
 * caller keeps open, and a surface made from the caller's arrays. */
#include <stdlib.h>

#include "meshlib/meshlib.h"
#include "meshlib/meshlib_kinds.h"

namespace {

/* True when range is 1 <= first <= last <= the line count of kwd. */
bool rangeFits(KwfMesh* msh, int kwd, const int range[2], char* status)
{
    const int64_t lines = kwf_StatKeyword(msh, kwd);
    if (range[0] >= 1 && range[0] <= range[1] && range[1] <= lines)
        return true;
    orv_SetStatusMessage(status, "Invalid range [%d %d] of keyword %s, which has %lld lines\n",
                         range[0], range[1], orv_KeywordName(kwd), (long long)lines);
    return false;
}

} // namespace

int orv_ReadSurfaceChunk(OrvObject* obj, KwfMesh* mesh, const int verRange[2],
                         const int triRange[2], const int norRange[2], char* status)
{
    if (!obj) {
        orv_SetStatusMessage(status, "NULL (OrvObject) parameter on input\n");
        return 2;
    }
    if (!mesh || mesh->Mod != 1 || !verRange || !triRange) {
        orv_SetStatusMessage(status, "NULL (mesh)   parameter on input\n");
        return 2;
    }
    if (!status)
        return 2;
    if (!rangeFits(mesh, KWF_Vertices, verRange, status) ||
        !rangeFits(mesh, KWF_Triangles, triRange, status) ||
        (norRange && !rangeFits(mesh, KWF_Normals, norRange, status)))
        return 2;
    orv_FreeMeshData(obj);
    obj->dim = mesh->Dim;
    if (orv_ReadVertexLinesFloat(obj, mesh, verRange[0], verRange[1], status))
        return 2;
    if (norRange && orv_ReadNormalLines(obj, mesh, norRange[0], norRange[1], status))
        return 2;
    if (orv_ReadElementLines(obj, mesh, *orv_KindOfType(ORV_TYP_TRIANGLE), triRange[0], triRange[1],
                             status))
        return 2;
    /* The file's vertex verRange[0] becomes vertex 1 of the record. */
    const int shift = 1 - verRange[0];
    for (int64_t i = 3; i < 3 * ((int64_t)obj->nbrTri + 1); i++)
        obj->triNod[i] += shift;
    return 0;
}

int orv_SetTriangleSurface(OrvObject* obj, int ref, const double* xyz, float* nrm, int nbrVer,
                           const int* tri, int nbrTri, char* status)
{
    if (!obj) {
        orv_SetStatusMessage(status, "NULL (OrvObject) parameter on input\n");
        return 2;
    }
    if (nbrVer < 0 || nbrTri < 0 || (nbrVer > 0 && !xyz) || (nbrTri > 0 && !tri)) {
        orv_SetStatusMessage(status, "NULL (surface)   parameter on input\n");
        return 2;
    }
    float* crd = static_cast<float*>(calloc(((size_t)nbrVer + 1) * 3, sizeof(float)));
    int32_t* verRef = static_cast<int32_t*>(calloc((size_t)nbrVer + 1, sizeof(int32_t)));
    if (!crd || !verRef) {
        free(crd);
        free(verRef);
        orv_SetStatusMessage(status, "Allocation failed for Vertex-arrays, size %lg Mb\n",
                             (double)(((int64_t)nbrVer + 1) * 12) / 1048576.0);
        return 2;
    }
    int32_t* nod = static_cast<int32_t*>(calloc(((size_t)nbrTri + 1) * 3, sizeof(int32_t)));
    int32_t* triRef = static_cast<int32_t*>(calloc((size_t)nbrTri + 1, sizeof(int32_t)));
    if (!nod || !triRef) {
        free(crd);
        free(verRef);
        free(nod);
        free(triRef);
        orv_SetStatusMessage(status, "Allocation failed for Tria-arrays, size %lg Mb\n",
                             (double)(((int64_t)nbrTri + 1) * 12) / 1048576.0);
        return 2;
    }
    for (int64_t i = 1; i <= nbrVer; i++) {
        for (int c = 0; c < 3; c++)
            crd[3 * i + c] = (float)xyz[3 * (i - 1) + c];
        verRef[i] = ref;
    }
    for (int64_t i = 1; i <= nbrTri; i++) {
        for (int c = 0; c < 3; c++)
            nod[3 * i + c] = tri[3 * (i - 1) + c];
        triRef[i] = ref;
    }
    /* Everything tied to the old vertices and triangles goes: the normals
     * (replaced by nrm, one per new vertex), the fields given at the old
     * vertices and triangles, every other kind, whose node numbers name old
     * vertices, and the reference hash. */
    if (obj->nor != nrm)
        free(obj->nor);
    obj->nor = nrm;
    obj->nbrNor = nrm ? nbrVer : 0;
    /* Double-precision vertices would hide the new ones from the box. */
    free(obj->verCrd);
    obj->verCrd = nullptr;
    free(obj->verCrdFlt);
    free(obj->verRef);
    orv_FreeSolutionList(obj->verSol);
    obj->verSol = nullptr;
    free(obj->corVer);
    free(obj->corRef);
    obj->corVer = obj->corRef = nullptr;
    obj->nbrCor = obj->maxCor = 0;
    for (const OrvKind& k : orvKinds) {
        free(obj->*k.nod);
        free(obj->*k.ref);
        orv_FreeSolutionList(obj->*k.sol);
        obj->*k.nod = obj->*k.ref = nullptr;
        obj->*k.sol = nullptr;
        obj->*k.nbr = obj->*k.max = 0;
    }
    obj->verCrdFlt = crd;
    obj->verRef = verRef;
    obj->nbrVer = obj->maxVer = nbrVer;
    obj->triNod = nod;
    obj->triRef = triRef;
    obj->nbrTri = obj->maxTri = nbrTri;
    hash_Free(obj->refHash);
    obj->refHash = nullptr;
    return 0;
}
