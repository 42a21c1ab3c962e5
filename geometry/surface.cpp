/* Boundary faces of sets of volume elements and the boundary surfaces of
 * every reference region, with the mesh's own surface elements matched
 * against the volume faces. */
#include <stdio.h>
#include <stdlib.h>
#include <stdint.h>
#include <string.h>

#include "geometry/geom_internal.h"

/* Connectivity of one volume kind, fetched once per call. */
typedef struct KindConn {
    int typ, shape, deg, nbrEnt, npe;
    const int* conn;
} KindConn;

/* Face lists of one set: index 0 triangles, 1 quadrilaterals. */
typedef struct FaceLists {
    IntBlockList* nod[2];
    IntBlockList* lnk[2];
    int cnt[2];
    int nodPer[2];
} FaceLists;

/* Surface elements of one degree, keyed by their sorted vertices; payload:
 * the element number, then its vertices in its own order. */
typedef struct SurfaceIndex {
    HashTable* tab;
    int withVertices;      /* 0: records get only the volume face */
    unsigned char* onSurf; /* 1 for the vertices of surface elements (a quick pre-test) */
    int nbrVer;
} SurfaceIndex;

static int fetchKind(OrvObject* obj, int typ, KindConn* k)
{
    memset(k, 0, sizeof *k);
    k->typ = typ;
    if (typ < 7 || typ > 31 || !geo_VolumeKind(typ, &k->shape, &k->deg))
        return 0;
    k->conn = geo_Connectivity(obj, typ, &k->nbrEnt, &k->npe);
    return k->conn != 0;
}

/* Face record of element ent; 0 (no face) when the element is out of range
 * or one of its nodes lies outside 1..nbrVer. */
static int elementFaces(const KindConn* k, int ent, int nbrVer, int nbrNod[6],
                        int nodes[6][ORV_FACE_MAX_NODES])
{
    if (!k->conn || ent < 1 || ent > k->nbrEnt)
        return 0;
    const int* row = k->conn + (size_t)ent * k->npe;
    if (!geo_NodesInRange(row, k->npe, nbrVer))
        return 0;
    const int nf = geo_NbrFaces(k->shape);
    for (int f = 0; f < nf; f++) {
        int n;
        const int* lst = geo_FaceList(k->shape, k->deg, f, &n);
        nbrNod[f] = n;
        for (int i = 0; i < n; i++)
            nodes[f][i] = row[lst[i]];
    }
    return nf;
}

/* 0 for a triangle face (3, 6, 10, 15 nodes), 1 for a quadrilateral. */
static int faceKind(int nbrNod)
{
    return (nbrNod == 4 || nbrNod == 9 || nbrNod == 16 || nbrNod == 25) ? 1 : 0;
}

/* Face key: the vertex numbers sorted ascending (n = 3 or 4). Returns n. */
static int faceKey(const int* ver, int n, int* key)
{
    for (int i = 0; i < n; i++) {
        int v = ver[i], j = i;
        while (j > 0 && key[j - 1] > v) {
            key[j] = key[j - 1];
            j--;
        }
        key[j] = v;
    }
    return n;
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

static void freeLists(FaceLists* l)
{
    for (int k = 0; k < 2; k++) {
        intlist_Free(l->nod[k]);
        intlist_Free(l->lnk[k]);
        l->nod[k] = l->lnk[k] = 0;
    }
}

/* Face keys of one set, element after element and face after face (the
 * elements that yield no face take no slot): the sorted vertices, a
 * triangle's fourth int being 0 so that it never equals a quadrilateral's. */
typedef struct FaceCount {
    int (*key)[4];
    unsigned char* mult; /* times each face's key occurs in the set, saturated */
} FaceCount;

static int keyLess(const int* a, const int* b)
{
    for (int i = 1; i < 4; i++)
        if (a[i] != b[i])
            return a[i] < b[i];
    return 0;
}

/* Counting pass: every face of every element is keyed; the keys are
 * grouped by their smallest vertex (a counting sort, neighbouring faces
 * share few vertices) and sorted within each group, so that equal keys sit
 * side by side. Elements whose face record fails print the problem line.
 * Returns 0, or 2 when memory runs out. */
static int countFaces(FaceCount* fc, const KindConn* kinds, int typ, const int* lstEnt,
                      const int* lstTyp, int nbrEnt, int nbrVer, int problemWithIndex)
{
    size_t nf = 0;
    for (int i = 0; i < nbrEnt; i++) {
        const KindConn* k = &kinds[lstTyp ? lstTyp[i] : typ];
        if (k->conn)
            nf += geo_NbrFaces(k->shape);
    }
    fc->key = (int(*)[4])malloc((nf ? nf : 1) * sizeof *fc->key);
    fc->mult = (unsigned char*)calloc(nf ? nf : 1, 1);
    if (!fc->key || !fc->mult)
        return 2;
    int nbrNod[6], nodes[6][ORV_FACE_MAX_NODES];
    int vmin = nbrVer + 1, vmax = 0;
    nf = 0;
    for (int i = 0; i < nbrEnt; i++) {
        const KindConn* k = &kinds[lstTyp ? lstTyp[i] : typ];
        const int n = (k->typ >= 7 && k->typ <= 31) ? elementFaces(k, lstEnt[i], nbrVer, nbrNod, nodes) : 0;
        if (!n) {
            if (problemWithIndex)
                printf("  .... problem id entity %d iEnt %d [0-%d] nbrFac %d \n", lstEnt[i], i,
                       nbrEnt - 1, 0);
            else
                printf("  .... problem id entity with iEnt %d [0-%d] nbrFac %d \n", lstEnt[i],
                       nbrEnt - 1, 0);
        }
        for (int f = 0; f < n; f++) {
            int* key = fc->key[nf++];
            key[3] = 0;
            faceKey(nodes[f], faceKind(nbrNod[f]) ? 4 : 3, key);
            if (key[0] < vmin)
                vmin = key[0];
            if (key[0] > vmax)
                vmax = key[0];
        }
    }
    if (vmax < vmin)
        return 0;
    const size_t range = (size_t)(vmax - vmin) + 2;
    int* start = (int*)calloc(range + 1, sizeof(int));
    int* order = (int*)malloc(nf * sizeof(int));
    if (!start || !order) {
        free(start);
        free(order);
        return 2;
    }
    for (size_t s = 0; s < nf; s++)
        start[fc->key[s][0] - vmin + 1]++;
    for (size_t v = 1; v <= range; v++)
        start[v] += start[v - 1];
    int* fill = (int*)malloc(range * sizeof(int));
    if (!fill) {
        free(start);
        free(order);
        return 2;
    }
    memcpy(fill, start, range * sizeof(int));
    for (size_t s = 0; s < nf; s++)
        order[fill[fc->key[s][0] - vmin]++] = (int)s;
    free(fill);
    for (size_t v = 0; v + 1 < range + 1; v++) {
        int* grp = order + start[v];
        const int n = start[v + 1] - start[v];
        for (int i = 1; i < n; i++) { /* groups are small: insertion sort */
            const int x = grp[i];
            int j = i;
            while (j > 0 && keyLess(fc->key[x], fc->key[grp[j - 1]])) {
                grp[j] = grp[j - 1];
                j--;
            }
            grp[j] = x;
        }
        for (int i = 0; i < n;) {
            int j = i + 1;
            while (j < n && !keyLess(fc->key[grp[i]], fc->key[grp[j]]))
                j++;
            const unsigned char m = (unsigned char)(j - i > 255 ? 255 : j - i);
            for (int q = i; q < j; q++)
                fc->mult[grp[q]] = m;
            i = j;
        }
    }
    free(start);
    free(order);
    return 0;
}

/* Listing pass: faces met once go to the lists, faces that are surface
 * elements write their surface records instead. */
static void listFaces(const FaceCount* fc, const KindConn* kinds, int typ, const int* lstEnt,
                      const int* lstTyp, int nbrEnt, int nbrVer, const SurfaceIndex* surf,
                      SurfaceFaceLink* surfRec[2], FaceLists* out)
{
    int nbrNod[6], nodes[6][ORV_FACE_MAX_NODES];
    size_t slot = 0;
    for (int i = 0; i < nbrEnt; i++) {
        const KindConn* k = &kinds[lstTyp ? lstTyp[i] : typ];
        const int nf = (k->typ >= 7 && k->typ <= 31) ? elementFaces(k, lstEnt[i], nbrVer, nbrNod, nodes) : 0;
        for (int f = 0; f < nf; f++, slot++) {
            const int kind = faceKind(nbrNod[f]);
            const int* key = fc->key[slot];
            const int nk = kind ? 4 : 3;
            if (surf && surf->tab && surf->onSurf[key[0]] && surf->onSurf[key[1]] &&
                surf->onSurf[key[2]]) {
                HashNode* s = hash_Find(surf->tab, kind + 1, nk, key);
                if (s) {
                    const int num = s->Key[nk];
                    if (surfRec[kind]) {
                        SurfaceFaceLink* rec = &surfRec[kind][num];
                        rec->volTyp = k->typ;
                        rec->volEnt = lstEnt[i];
                        rec->volFac = f;
                        if (surf->withVertices)
                            orientation(kind, nodes[f], s->Key + nk + 1, rec);
                    }
                    continue;
                }
            }
            if (fc->mult[slot] != 1)
                continue;
            for (int j = 0; j < nbrNod[f]; j++)
                out->nod[kind] = intlist_Push(nodes[f][j], out->nod[kind]);
            out->lnk[kind] = intlist_Push(k->typ, out->lnk[kind]);
            out->lnk[kind] = intlist_Push(lstEnt[i], out->lnk[kind]);
            out->lnk[kind] = intlist_Push(f, out->lnk[kind]);
            out->cnt[kind]++;
        }
    }
}

/* Turns the lists into arrays; the lists are released. */
static void listsToArrays(FaceLists* l, int** nod[2], FaceLink** lnk[2])
{
    static const char* kMsg[2] = {"error with triangular faces link array\n",
                                  "error with quadrilateral faces link array\n"};
    for (int k = 0; k < 2; k++) {
        int n = 0, m = 0;
        int* a = intlist_ToArray(l->nod[k], &n);
        int* b = intlist_ToArray(l->lnk[k], &m);
        l->nodPer[k] = l->cnt[k] ? n / l->cnt[k] : 0;
        if (m != 3 * l->cnt[k])
            printf("%s", kMsg[k]);
        *nod[k] = a;
        /* The link list holds plain triples in FaceLink order. */
        FaceLink* links = 0;
        if (b && m >= 3) {
            links = (FaceLink*)malloc((size_t)(m / 3) * sizeof(FaceLink));
            if (links)
                for (int i = 0; i < m / 3; i++) {
                    links[i].volTyp = b[3 * i];
                    links[i].volEnt = b[3 * i + 1];
                    links[i].volFac = b[3 * i + 2];
                }
        }
        free(b);
        *lnk[k] = links;
    }
    freeLists(l);
}

/* Index of the surface elements of degree deg (1 to 4); 0 when none. */
static int buildSurfaceIndex(OrvObject* obj, int deg, int withVertices, SurfaceIndex* si)
{
    static const int triCode[5] = {0, 4, 12, 19, 26};
    static const int quaCode[5] = {0, 6, 13, 20, 27};
    si->tab = 0;
    si->onSurf = 0;
    si->withVertices = withVertices;
    int nt, npt, nq, npq;
    const int* tri = geo_Connectivity(obj, triCode[deg], &nt, &npt);
    const int* qua = geo_Connectivity(obj, quaCode[deg], &nq, &npq);
    if (!tri)
        nt = 0;
    if (!qua)
        nq = 0;
    if (nt + nq == 0)
        return 0;
    int nbrVer = 0;
    OrvStatus local;
    orv_GetNumberOfVertices(obj, &nbrVer, local);
    si->tab = hash_New(nt + nq, 6 * (nt + nq));
    si->onSurf = (unsigned char*)calloc((size_t)nbrVer + 1, 1);
    si->nbrVer = nbrVer;
    if (!si->tab || !si->onSurf)
        return 2;
    for (int kind = 0; kind < 2; kind++) {
        const int* conn = kind ? qua : tri;
        const int n = kind ? nq : nt, npe = kind ? npq : npt, nv = kind ? 4 : 3;
        for (int s = 1; s <= n; s++) {
            int ints[10];
            const int nk = faceKey(conn + (size_t)s * npe, nv, ints);
            for (int k = 0; k < nv; k++) {
                const int v = conn[(size_t)s * npe + k];
                if (v >= 1 && v <= nbrVer)
                    si->onSurf[v] = 1;
            }
            ints[nk] = s;
            memcpy(ints + nk + 1, conn + (size_t)s * npe, (size_t)nv * sizeof(int));
            /* Typed by kind so that a triangle never matches a quadrilateral. */
            if (!hash_Add(si->tab, (int8_t)(kind + 1), nk + 1 + nv, nk, ints))
                return 2;
        }
    }
    return 0;
}

/* One set of elements: counting and listing passes, arrays handed back. */
static int boundaryOfSet(const KindConn* kinds, int typ, const int* lstEnt, const int* lstTyp, int nbrEnt,
                         int nbrVer, const SurfaceIndex* surf, SurfaceFaceLink* surfRec[2],
                         int problemWithIndex, int nbrOut[2], int** nod[2], FaceLink** lnk[2],
                         int nodPer[2])
{
    FaceLists lists;
    memset(&lists, 0, sizeof lists);
    FaceCount fc = {0, 0};
    if (countFaces(&fc, kinds, typ, lstEnt, lstTyp, nbrEnt, nbrVer, problemWithIndex) != 0) {
        free(fc.key);
        free(fc.mult);
        return 2;
    }
    listFaces(&fc, kinds, typ, lstEnt, lstTyp, nbrEnt, nbrVer, surf, surfRec, &lists);
    free(fc.key);
    free(fc.mult);
    listsToArrays(&lists, nod, lnk);
    for (int k = 0; k < 2; k++) {
        nbrOut[k] = lists.cnt[k];
        nodPer[k] = lists.nodPer[k];
    }
    return 0;
}

/* All volume kinds of codes 7 to 31, indexed by code. */
static void fetchAllKinds(OrvObject* obj, KindConn kinds[32])
{
    for (int t = 0; t < 32; t++)
        if (!fetchKind(obj, t, &kinds[t]))
            kinds[t].conn = 0;
}

static int nbrVertices(OrvObject* obj)
{
    int n = 0;
    OrvStatus local;
    orv_GetNumberOfVertices(obj, &n, local);
    return obj->verCrd ? n : 0;
}

static int outOfMemory(char* status)
{
    orv_SetStatusMessage(status, "Not enough memory for the face table\n");
    return 2;
}

static int boundaryFaces(OrvObject* obj, int typ, int nbrEnt, const int* lstEnt, const int* lstTyp,
                         int* nbrTri, int** triNod, FaceLink** triLnk, int* nodPerTri, int* nbrQua,
                         int** quaNod, FaceLink** quaLnk, int* nodPerQua, char* status)
{
    if (nbrTri)
        *nbrTri = 0;
    if (nbrQua)
        *nbrQua = 0;
    if (triNod)
        *triNod = 0;
    if (quaNod)
        *quaNod = 0;
    if (triLnk)
        *triLnk = 0;
    if (quaLnk)
        *quaLnk = 0;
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
    if (nbrEnt <= 0 || !lstEnt)
        return 0;

    /* Kinds are indexed by code; codes outside 0..31 go to the empty slot 0. */
    KindConn kinds[32];
    fetchAllKinds(obj, kinds);
    int* safeTyp = 0;
    if (lstTyp) {
        safeTyp = (int*)malloc((size_t)nbrEnt * sizeof(int));
        if (!safeTyp)
            return outOfMemory(status);
        for (int i = 0; i < nbrEnt; i++)
            safeTyp[i] = (lstTyp[i] >= 0 && lstTyp[i] < 32) ? lstTyp[i] : 0;
    }
    const int lone = (typ >= 0 && typ < 32) ? typ : 0;

    int cnt[2], per[2];
    int** nod[2] = {triNod, quaNod};
    FaceLink** lnk[2] = {triLnk, quaLnk};
    SurfaceFaceLink* noRec[2] = {0, 0};
    const int ier = boundaryOfSet(kinds, lone, lstEnt, safeTyp, nbrEnt, nbrVertices(obj), 0, noRec, 1,
                                  cnt, nod, lnk, per);
    free(safeTyp);
    if (ier)
        return outOfMemory(status);
    *nbrTri = cnt[0];
    *nbrQua = cnt[1];
    *nodPerTri = per[0];
    *nodPerQua = per[1];
    return 0;
}

int orv_GetBoundaryFacesOfEntities(OrvObject* obj, int typ, int nbrEnt, const int* lstEnt,
                                   int* nbrTri, int** triNod, FaceLink** triLnk,
                                   int* nodPerTri, int* nbrQua, int** quaNod,
                                   FaceLink** quaLnk, int* nodPerQua, char* status)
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
        lstEnt = 0;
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
        *refs = 0;
    if (nbrTriRef)
        *nbrTriRef = 0;
    if (nbrQuaRef)
        *nbrQuaRef = 0;
    if (triNod)
        *triNod = 0;
    if (quaNod)
        *quaNod = 0;
    if (triLnk)
        *triLnk = 0;
    if (quaLnk)
        *quaLnk = 0;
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
    KindConn kinds[32];
    int shape, deg;
    if (typ < 7 || typ > 31 || !geo_VolumeKind(typ, &shape, &deg)) {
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

    int nRef = 0, *refList = 0;
    const int n = k->nbrEnt;
    ReferenceGroup* groups = orv_SortEntitiesByReference(
        typ, nbrVer, n, k->conn + k->npe, k->conn + (size_t)n * k->npe, ref + 1, ref + n, &nRef,
        &refList, status);
    if (!groups || nRef < 1) {
        orv_FreeReferenceGroups(groups, nRef);
        free(refList);
        return 0;
    }

    SurfaceIndex surf;
    SurfaceFaceLink* surfRec[2] = {triSurf, quaSurf};
    if (buildSurfaceIndex(obj, deg, 1, &surf) != 0) {
        hash_Free(surf.tab);
        free(surf.onSurf);
        orv_FreeReferenceGroups(groups, nRef);
        free(refList);
        return outOfMemory(status);
    }

    int* cntT = (int*)calloc((size_t)nRef, sizeof(int));
    int* cntQ = (int*)calloc((size_t)nRef, sizeof(int));
    int** nodT = (int**)calloc((size_t)nRef, sizeof(int*));
    int** nodQ = (int**)calloc((size_t)nRef, sizeof(int*));
    FaceLink** lnkT = (FaceLink**)calloc((size_t)nRef, sizeof(FaceLink*));
    FaceLink** lnkQ = (FaceLink**)calloc((size_t)nRef, sizeof(FaceLink*));
    int ier = (!cntT || !cntQ || !nodT || !nodQ || !lnkT || !lnkQ) ? 2 : 0;
    int perT = 0, perQ = 0;
    for (int r = 0; r < nRef && !ier; r++) {
        int cnt[2], per[2];
        int** nod[2] = {&nodT[r], &nodQ[r]};
        FaceLink** lnk[2] = {&lnkT[r], &lnkQ[r]};
        if (groups[r].nbrValid < 1)
            continue;
        ier = boundaryOfSet(kinds, typ, groups[r].validEntities, 0, groups[r].nbrValid, nbrVer, &surf,
                            surfRec, 0, cnt, nod, lnk, per);
        cntT[r] = cnt[0];
        cntQ[r] = cnt[1];
        if (cnt[0])
            perT = per[0];
        if (cnt[1])
            perQ = per[1];
    }
    hash_Free(surf.tab);
    free(surf.onSurf);
    orv_FreeReferenceGroups(groups, nRef);
    if (ier) {
        for (int r = 0; r < nRef; r++) {
            if (nodT) free(nodT[r]);
            if (nodQ) free(nodQ[r]);
            if (lnkT) free(lnkT[r]);
            if (lnkQ) free(lnkQ[r]);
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
    KindConn kinds[32];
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
    SurfaceIndex surf;
    SurfaceFaceLink* surfRec[2] = {triSurf, quaSurf};
    int cnt[2] = {0, 0}, per[2] = {0, 0};
    int** nod[2] = {triNod, quaNod};
    FaceLink** lnk[2] = {triLnk, quaLnk};
    int ier = buildSurfaceIndex(obj, deg, withVertices, &surf);
    if (!ier)
        ier = boundaryOfSet(kinds, 0, lstEnt, lstTyp, n, nbrVer, &surf, surfRec, 0, cnt, nod, lnk, per);
    hash_Free(surf.tab);
    free(surf.onSurf);
    free(lstEnt);
    free(lstTyp);
    if (ier)
        return outOfMemory(status);
    *nbrTri = cnt[0];
    *nbrQua = cnt[1];
    *nodPerTri = per[0];
    *nodPerQua = per[1];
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

static int presetSurfaceOutputs(OrvObject* obj, int* nbrTri, int** triNod, FaceLink** triLnk,
                                int* nodPerTri, int* nbrQua, int** quaNod, FaceLink** quaLnk,
                                int* nodPerQua, char* status)
{
    if (nbrTri) *nbrTri = 0;
    if (nbrQua) *nbrQua = 0;
    if (triNod) *triNod = 0;
    if (quaNod) *quaNod = 0;
    if (triLnk) *triLnk = 0;
    if (quaLnk) *quaLnk = 0;
    if (nodPerTri) *nodPerTri = 0;
    if (nodPerQua) *nodPerQua = 0;
    if (!obj) {
        orv_SetStatusMessage(status, "NULL (OrvObject) parameter on input\n");
        return 2;
    }
    if (!status || !nbrTri || !nbrQua || !triNod || !quaNod || !triLnk || !quaLnk || !nodPerTri ||
        !nodPerQua)
        return 2;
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
    if (typ < 7 || typ > 31 || !geo_VolumeKind(typ, &shape, &deg)) {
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
