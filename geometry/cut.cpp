/* Classification of elements by a plane: an element is cut when its nodes
 * lie on both sides. Also the selection of the elements to cap. */
#include <assert.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "geometry/geom_internal.h"

/* Sides of a point against a plane, one bit per rule, from its value
 * s = ((x a + y b) + z c) - d:
 *  - the classification: above when s > 0 (a point on the plane, or a value
 *    that is not a number, is below);
 *  - the capping of degree-1 elements: above when s > -1e-5 (within 1e-5
 *    of the plane counts as on it, and on it as above);
 *  - the curved section: above when s >= 0, the side rule of its search for
 *    the crossings of the curved edges. */
enum { SIDE_CUT = 1, SIDE_CAP = 2, SIDE_CURVED = 4 };

static inline unsigned char pointSides(const double plane[4], const double* p)
{
    const double s = geo_PlaneValue(plane, p);
    return (unsigned char)((s > 0 ? SIDE_CUT : 0) | (s > -1e-5 ? SIDE_CAP : 0) |
                           (s >= 0 ? SIDE_CURVED : 0));
}

/* The sides of the vertices that the elements of one call read: every
 * vertex once, spread over the threads, when the elements hold at least as
 * many nodes as there are vertices; else each node as it is met. Either way
 * a vertex gets the same sides, so the lists do not depend on the choice. */
typedef struct PlaneSides {
    const double* crd;
    int nbrVer;
    double plane[4];
    unsigned char* side; /* slot v for vertex v, or null */
} PlaneSides;

static inline unsigned char vertexSides(const PlaneSides* ps, int v)
{
    return ps->side ? ps->side[v] : pointSides(ps->plane, ps->crd + 3 * (size_t)v);
}

/* Returns 0, or 2 when memory runs out. */
static int planeSides(PlaneSides* ps, OrvObject* obj, const double plane[4], size_t nodes)
{
    ps->crd = geo_Vertices(obj, &ps->nbrVer);
    geo_ScalePlane(plane, ps->plane);
    ps->side = nullptr;
    if (nodes < (size_t)ps->nbrVer)
        return 0;
    ps->side = (unsigned char*)malloc((size_t)ps->nbrVer + 1);
    if (!ps->side)
        return 2;
    ps->side[0] = 0;
    const size_t n = (size_t)ps->nbrVer;
    const int nthr = geo_ThreadsFor(n, 65536);
    geo_Parallel(nthr, [&](int t) {
        const size_t hi = geo_ShareStart(n, nthr, t + 1);
        for (size_t v = geo_ShareStart(n, nthr, t); v < hi; v++)
            ps->side[v + 1] = pointSides(ps->plane, ps->crd + 3 * (v + 1));
    });
    return 0;
}

/* 1 when the row's first nod nodes lie on both sides by rule bit; rows with
 * a node outside 1..nbrVer are never cut. */
static inline int straddles(const int* row, int nod, const PlaneSides* ps, unsigned bit)
{
    unsigned any = 0, all = bit;
    for (int i = 0; i < nod; i++) {
        const int v = row[i];
        if (v < 1 || v > ps->nbrVer)
            return 0;
        const unsigned s = vertexSides(ps, v);
        any |= s;
        all &= s;
    }
    return (any & bit) && !(all & bit);
}

/* Elements 1..nbrEnt of a connectivity (npe nodes each) that straddle the
 * plane by rule bit, judged on their first nod nodes, ascending: *lst is
 * null when there is none. The elements are judged in shares, one per
 * thread, and listed in element order. Returns 0, or 2 when memory runs out
 * (*n 0, *lst null). */
static int collectStraddling(const int* conn, int nbrEnt, int npe, int nod, const PlaneSides* ps,
                             unsigned bit, int* n, int** lst)
{
    *n = 0;
    *lst = nullptr;
    const size_t ne = (size_t)nbrEnt;
    unsigned char* hit = (unsigned char*)malloc(ne + 1);
    if (!hit)
        return 2;
    const int nthr = geo_ThreadsFor(ne, 65536);
    std::vector<size_t> cnt((size_t)nthr + 1, 0);
    geo_Parallel(nthr, [&](int t) {
        const size_t hi = geo_ShareStart(ne, nthr, t + 1);
        size_t c = 0;
        for (size_t e = geo_ShareStart(ne, nthr, t) + 1; e <= hi; e++) {
            hit[e] = (unsigned char)straddles(conn + e * (size_t)npe, nod, ps, bit);
            c += hit[e];
        }
        cnt[(size_t)t + 1] = c;
    });
    for (int t = 0; t < nthr; t++)
        cnt[(size_t)t + 1] += cnt[(size_t)t];
    const size_t total = cnt[(size_t)nthr];
    if (total) {
        *lst = (int*)malloc(total * sizeof(int));
        if (!*lst) {
            free(hit);
            return 2;
        }
        geo_Parallel(nthr, [&](int t) {
            const size_t hi = geo_ShareStart(ne, nthr, t + 1);
            int* out = *lst + cnt[(size_t)t];
            for (size_t e = geo_ShareStart(ne, nthr, t) + 1; e <= hi; e++)
                if (hit[e])
                    *out++ = (int)e;
        });
    }
    *n = (int)total;
    free(hit);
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
    geo_Vertices(obj, &nbrVer);
    int nbrEnt, npe;
    const int* conn = geo_Connectivity(obj, typ, &nbrEnt, &npe);
    if (!conn || nbrEnt < 1 || nbrVer < 1 || typ < ORV_TYP_EDGE)
        return 0;
    PlaneSides ps;
    if (planeSides(&ps, obj, plane, (size_t)nbrEnt * (size_t)npe))
        return 0;
    (void)collectStraddling(conn, nbrEnt, npe, npe, &ps, SIDE_CUT, nbrCutEnt, lstCutEnt);
    free(ps.side);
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
    geo_Vertices(obj, &nbrVer);
    int nbrEnt, npe;
    const int* conn = geo_Connectivity(obj, typ, &nbrEnt, &npe);
    if (!conn || nbrEnt < 1 || nbrVer < 1 || typ < ORV_TYP_EDGE)
        return 0;
    const int* ref = orv_GetReferenceArray(obj, typ, status);
    if (!ref)
        return 0;
    int nRef = 0, *refList = nullptr;
    ReferenceGroup* groups =
        orv_SortEntitiesByReference(typ, nbrVer, nbrEnt, conn + npe, conn + (size_t)nbrEnt * npe,
                                    ref + 1, ref + nbrEnt, &nRef, &refList, status);
    if (!groups || nRef < 1) {
        orv_FreeReferenceGroups(groups, nRef);
        free(refList);
        return 0;
    }
    /* One pass over the connectivity: the cut elements, ascending. A cut
     * element has all its nodes in range, so it is one of the valid
     * elements of its reference; it goes to that reference's list. */
    PlaneSides ps;
    const int sidesOk = planeSides(&ps, obj, plane, (size_t)nbrEnt * (size_t)npe) == 0;
    int* cnt = (int*)calloc((size_t)nRef, sizeof(int));
    int** lst = (int**)calloc((size_t)nRef, sizeof(int*));
    int* cutEnt = nullptr;
    int* cutGrp = nullptr;
    int nbrCut = 0;
    int ok = sidesOk && cnt && lst;
    if (ok)
        ok = collectStraddling(conn, nbrEnt, npe, npe, &ps, SIDE_CUT, &nbrCut, &cutEnt) == 0;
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
    if (sidesOk)
        free(ps.side);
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
    size_t nodes = 0;
    for (int k = 0; k < 4; k++) {
        conn[k] = geo_Connectivity(obj, codes[k], &nbrEnt[k], &npe[k]);
        if (conn[k]) {
            total += nbrEnt[k];
            nodes += (size_t)nbrEnt[k] * (size_t)npe[k];
        }
    }
    int nbrVer;
    geo_Vertices(obj, &nbrVer);
    if (total < 1 || nbrVer < 1)
        return 0;
    /* One classification of the vertices for the four kinds. */
    PlaneSides ps;
    if (planeSides(&ps, obj, plane, nodes))
        return 0;
    int n = 0, nk[4] = {0, 0, 0, 0}, *lk[4] = {nullptr, nullptr, nullptr, nullptr};
    int ok = 1;
    for (int k = 0; k < 4 && ok; k++)
        if (conn[k]) {
            ok = collectStraddling(conn[k], nbrEnt[k], npe[k], npe[k], &ps, SIDE_CUT, &nk[k],
                                   &lk[k]) == 0;
            n += nk[k];
        }
    int* lst = ok ? (int*)malloc((size_t)(n > 0 ? n : 1) * sizeof(int)) : nullptr;
    int* typ = ok ? (int*)malloc((size_t)(n > 0 ? n : 1) * sizeof(int)) : nullptr;
    if (lst && typ) {
        int i = 0;
        for (int k = 0; k < 4; k++)
            for (int j = 0; j < nk[k]; j++) {
                lst[i] = lk[k][j];
                typ[i++] = codes[k];
            }
        *nbrCutEnt = n;
        *lstCutEnt = lst;
        *lstCutTyp = typ;
    } else {
        free(lst);
        free(typ);
    }
    for (int k = 0; k < 4; k++)
        free(lk[k]);
    free(ps.side);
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
    const int flat = typ >= ORV_TYP_TETRAHEDRON && typ <= ORV_TYP_HEXAHEDRON;
    if (!plane || !(flat || typ == ORV_TYP_TETRAHEDRON_P2))
        return 0;
    int nbrVer;
    geo_Vertices(obj, &nbrVer);
    int nbrEnt, npe;
    const int* conn = geo_Connectivity(obj, typ, &nbrEnt, &npe);
    if (!conn || nbrEnt < 1 || nbrVer < 1)
        return 0;
    /* Every node of an element must be a vertex of the mesh; the side rule
     * of the section is then read on the element's vertices. */
    PlaneSides ps;
    if (planeSides(&ps, obj, plane, (size_t)nbrEnt * (size_t)npe))
        return 0;
    int* tmp = nullptr;
    int n = 0;
    if (flat) {
        (void)collectStraddling(conn, nbrEnt, npe, npe, &ps, SIDE_CAP, nbrCapEnt, lstCapEnt);
    } else if (collectStraddling(conn, nbrEnt, npe, 4, &ps, SIDE_CURVED, &n, &tmp) == 0 && n > 0) {
        int kept = 0;
        for (int i = 0; i < n; i++)
            if (geo_NodesInRange(conn + (size_t)tmp[i] * npe, npe, nbrVer))
                tmp[kept++] = tmp[i];
        *nbrCapEnt = kept;
        *lstCapEnt = kept ? tmp : nullptr;
        if (!kept)
            free(tmp);
    }
    free(ps.side);
    return 0;
}
