/* Classification of elements by a plane: an element is cut when its nodes
 * lie on both sides. Also the selection of the elements to cap. */
#include <assert.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "geometry/geom_internal.h"

/* Side of every vertex: +1 or -1 by its value s = ((x a + y b) + z c) - d.
 * The classification rule puts a vertex on the positive side when s > 0 (a
 * vertex on the plane, or a value that is not a number, is negative); the
 * capping's rule (capRule set) counts |s| < 1e-5 as on the plane and on it
 * as positive. Slot 0 is unused. Null when memory runs out. */
static signed char* vertexSides(const double* crd, int nbrVer, const double plane[4], int capRule)
{
    signed char* side = (signed char*)malloc((size_t)nbrVer + 1);
    if (!side)
        return nullptr;
    side[0] = -1;
    for (int v = 1; v <= nbrVer; v++) {
        const double s = geo_PlaneValue(plane, crd + 3 * (size_t)v);
        const int pos = capRule ? (fabs(s) < 1e-5 || s >= 0) : s > 0;
        side[v] = pos ? 1 : -1;
    }
    return side;
}

/* 1 when the row has nodes on both sides; rows with a node outside
 * 1..nbrVer are never cut. */
static int isCut(const int* row, int npe, const signed char* side, int nbrVer)
{
    int pos = 0, neg = 0;
    for (int i = 0; i < npe; i++) {
        const int v = row[i];
        if (v < 1 || v > nbrVer)
            return 0;
        if (side[v] > 0)
            pos = 1;
        else
            neg = 1;
    }
    return pos && neg;
}

/* Cut elements of one kind in one pass, ascending: *lst is null when none
 * is cut. Returns 0, or 2 when memory runs out (*n 0, *lst null). */
static int collectCut(const int* conn, int nbrEnt, int npe, const signed char* side, int nbrVer,
                       int* n, int** lst)
{
    *n = 0;
    *lst = nullptr;
    int cap = 0, cnt = 0;
    int* buf = nullptr;
    for (int e = 1; e <= nbrEnt; e++) {
        if (!isCut(conn + (size_t)e * npe, npe, side, nbrVer))
            continue;
        if (cnt == cap) {
            const int grownCap = cap ? (cap < 0x40000000 ? cap * 2 : 0) : 1024;
            int* grown = grownCap ? (int*)realloc(buf, (size_t)grownCap * sizeof(int)) : nullptr;
            if (!grown) {
                free(buf);
                return 2;
            }
            buf = grown;
            cap = grownCap;
        }
        buf[cnt++] = e;
    }
    *n = cnt;
    *lst = buf;
    return 0;
}

static int checkOutputs(OrvObject* obj, char* status, const void* nbr, const void* lst)
{
    if (!obj) {
        orv_SetStatusMessage(status, "NULL (OrvObject)    parameter on input\n");
        return 2;
    }
    if (!status)
        return 2;
    if (!nbr) {
        orv_SetStatusMessage(status, "NULL (nbrCutEnt)    parameter on input\n");
        return 2;
    }
    if (!lst) {
        orv_SetStatusMessage(status, "NULL (lstCutEnt)    parameter on input\n");
        return 2;
    }
    return 0;
}

int orv_GetCutEntities(OrvObject* obj, const double plane[4], int typ, int* nbrCutEnt,
                       int** lstCutEnt, char* status)
{
    if (nbrCutEnt)
        *nbrCutEnt = 0;
    if (lstCutEnt)
        *lstCutEnt = nullptr;
    if (checkOutputs(obj, status, nbrCutEnt, lstCutEnt))
        return 2;
    if (!plane)
        return 0;
    int nbrVer;
    const double* crd = geo_Vertices(obj, &nbrVer);
    int nbrEnt, npe;
    const int* conn = geo_Connectivity(obj, typ, &nbrEnt, &npe);
    if (!conn || nbrEnt < 1 || nbrVer < 1 || typ < 3)
        return 0;
    signed char* side = vertexSides(crd, nbrVer, plane, 0);
    if (!side)
        return 0;
    (void)collectCut(conn, nbrEnt, npe, side, nbrVer, nbrCutEnt, lstCutEnt);
    free(side);
    return 0;
}

int orv_GetCutEntitiesByReference(OrvObject* obj, const double plane[4], int typ, int* nbrRef,
                                  int** refs, int** nbrCutEnt, int*** lstCutEnt, char* status)
{
    if (nbrRef)
        *nbrRef = 0;
    if (refs)
        *refs = nullptr;
    if (nbrCutEnt)
        *nbrCutEnt = nullptr;
    if (lstCutEnt)
        *lstCutEnt = nullptr;
    if (checkOutputs(obj, status, nbrCutEnt, lstCutEnt))
        return 2;
    if (!nbrRef || !refs || !plane)
        return 2;
    int nbrVer;
    const double* crd = geo_Vertices(obj, &nbrVer);
    int nbrEnt, npe;
    const int* conn = geo_Connectivity(obj, typ, &nbrEnt, &npe);
    if (!conn || nbrEnt < 1 || nbrVer < 1 || typ < 3)
        return 0;
    const int* ref = orv_GetReferenceArray(obj, typ, status);
    if (!ref)
        return 0;
    int nRef = 0, *refList = nullptr;
    ReferenceGroup* groups = orv_SortEntitiesByReference(
        typ, nbrVer, nbrEnt, conn + npe, conn + (size_t)nbrEnt * npe, ref + 1, ref + nbrEnt, &nRef,
        &refList, status);
    if (!groups || nRef < 1) {
        orv_FreeReferenceGroups(groups, nRef);
        free(refList);
        return 0;
    }
    /* One pass over the connectivity: the cut elements, ascending. A cut
     * element has all its nodes in range, so it is one of the valid
     * elements of its reference; it goes to that reference's list. */
    signed char* side = vertexSides(crd, nbrVer, plane, 0);
    int* cnt = (int*)calloc((size_t)nRef, sizeof(int));
    int** lst = (int**)calloc((size_t)nRef, sizeof(int*));
    int* cutEnt = nullptr;
    int* cutGrp = nullptr;
    int nbrCut = 0;
    int ok = side && cnt && lst;
    if (ok) {
        ok = collectCut(conn, nbrEnt, npe, side, nbrVer, &nbrCut, &cutEnt) == 0;
    }
    if (ok) {
        cutGrp = (int*)malloc((size_t)(nbrCut > 0 ? nbrCut : 1) * sizeof(int));
        ok = cutGrp != nullptr;
    }
    for (int i = 0; i < nbrCut && ok; i++) {
        /* References ascending: the group by binary search. */
        const int r = ref[cutEnt[i]];
        int lo = 0, hi = nRef - 1;
        while (lo < hi) {
            const int mid = lo + (hi - lo) / 2;
            if (refList[mid] < r)
                lo = mid + 1;
            else
                hi = mid;
        }
        assert(refList[lo] == r);
        cutGrp[i] = lo;
        cnt[lo]++;
    }
    /* One array per reference, also when nothing of it is cut. */
    for (int r = 0; r < nRef && ok; r++) {
        lst[r] = (int*)malloc((size_t)(cnt[r] > 0 ? cnt[r] : 1) * sizeof(int));
        ok = lst[r] != nullptr;
        cnt[r] = 0;
    }
    for (int i = 0; i < nbrCut && ok; i++)
        lst[cutGrp[i]][cnt[cutGrp[i]]++] = cutEnt[i];
    free(cutEnt);
    free(cutGrp);
    free(side);
    orv_FreeReferenceGroups(groups, nRef);
    if (!ok) {
        if (lst)
            for (int r = 0; r < nRef; r++)
                free(lst[r]);
        free(lst);
        free(cnt);
        free(refList);
        orv_SetStatusMessage(status, "Not enough memory for the cut lists\n");
        return 2;
    }
    *nbrRef = nRef;
    *refs = refList;
    *nbrCutEnt = cnt;
    *lstCutEnt = lst;
    return 0;
}

int orv_GetCutEntitiesOfDegree(OrvObject* obj, const double plane[4], int deg, int* nbrCutEnt,
                               int** lstCutEnt, int** lstCutTyp, char* status)
{
    if (nbrCutEnt)
        *nbrCutEnt = 0;
    if (lstCutEnt)
        *lstCutEnt = nullptr;
    if (lstCutTyp)
        *lstCutTyp = nullptr;
    if (checkOutputs(obj, status, nbrCutEnt, lstCutEnt))
        return 2;
    if (!lstCutTyp) {
        orv_SetStatusMessage(status, "NULL (lstCutTyp)    parameter on input\n");
        return 2;
    }
    if (deg < 1 || deg > 4)
        return 0;
    if (!plane)
        return 0;
    const int codes[4] = {geo_VolumeCode(GEO_TET, deg), geo_VolumeCode(GEO_PYR, deg),
                          geo_VolumeCode(GEO_PRI, deg), geo_VolumeCode(GEO_HEX, deg)};
    const int* conn[4];
    int nbrEnt[4], npe[4];
    long total = 0;
    for (int k = 0; k < 4; k++) {
        conn[k] = geo_Connectivity(obj, codes[k], &nbrEnt[k], &npe[k]);
        if (conn[k])
            total += nbrEnt[k];
    }
    int nbrVer;
    const double* crd = geo_Vertices(obj, &nbrVer);
    if (total < 1 || nbrVer < 1)
        return 0;
    signed char* side = vertexSides(crd, nbrVer, plane, 0);
    if (!side)
        return 0;
    int n = 0;
    for (int k = 0; k < 4; k++)
        for (int e = 1; conn[k] && e <= nbrEnt[k]; e++)
            n += isCut(conn[k] + (size_t)e * npe[k], npe[k], side, nbrVer);
    int* lst = (int*)malloc((size_t)(n > 0 ? n : 1) * sizeof(int));
    int* typ = (int*)malloc((size_t)(n > 0 ? n : 1) * sizeof(int));
    if (lst && typ) {
        int i = 0;
        for (int k = 0; k < 4; k++)
            for (int e = 1; conn[k] && e <= nbrEnt[k]; e++)
                if (isCut(conn[k] + (size_t)e * npe[k], npe[k], side, nbrVer)) {
                    lst[i] = e;
                    typ[i++] = codes[k];
                }
        *nbrCutEnt = n;
        *lstCutEnt = lst;
        *lstCutTyp = typ;
    } else {
        free(lst);
        free(typ);
    }
    free(side);
    return 0;
}

int orv_GetCapEntities(OrvObject* obj, const double plane[4], int typ, int* nbrCapEnt,
                       int** lstCapEnt, char* status)
{
    if (nbrCapEnt)
        *nbrCapEnt = 0;
    if (lstCapEnt)
        *lstCapEnt = nullptr;
    if (checkOutputs(obj, status, nbrCapEnt, lstCapEnt))
        return 2;
    if (!plane || typ < 7 || typ > 10)
        return 0;
    int nbrVer;
    const double* crd = geo_Vertices(obj, &nbrVer);
    int nbrEnt, npe;
    const int* conn = geo_Connectivity(obj, typ, &nbrEnt, &npe);
    if (!conn || nbrEnt < 1 || nbrVer < 1)
        return 0;
    signed char* side = vertexSides(crd, nbrVer, plane, 1);
    if (!side)
        return 0;
    (void)collectCut(conn, nbrEnt, npe, side, nbrVer, nbrCapEnt, lstCapEnt);
    free(side);
    return 0;
}
