/* Plane sections (caps) of degree-1 volume elements: every element is split
 * into tetrahedra along diagonals chosen by its global vertex numbers, so
 * that neighbours split a shared quadrilateral the same way, and each
 * tetrahedron is cut on its own. */
#include <assert.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "geometry/geom_internal.h"

/* One cap of one tetrahedron: 3 or 4 nodes, points and parent coordinates. */
typedef struct TetCap {
    // Set to 0 first by cutTetrahedron and left at 0 when the plane misses the tetrahedron or the
    // cut degenerates; rows of xyz and par past nbrNod carry no cap node.
    int nbrNod; /* 0 none, 3 triangle, 4 quadrilateral */
    // Rows 0 to nbrNod - 1 hold the nodes in cyclic order, and each row of par belongs to the same
    // row of xyz.
    double xyz[4][3];
    double par[4][4];
} TetCap;

/* Point and parent coordinates at t along the edge from vertex a to b. */
static void edgePoint(const double* xyz, const double* par, int a, int b, double t, double* outXyz,
                      double* outPar)
{
    // xyz holds three doubles per vertex and par four, row after row; t = 0 gives vertex a and t =
    // 1 gives vertex b, for points and parent coordinates alike.
    for (int c = 0; c < 3; c++)
        outXyz[c] = xyz[3 * a + c] + (xyz[3 * b + c] - xyz[3 * a + c]) * t;
    for (int c = 0; c < 4; c++)
        outPar[c] = par[4 * a + c] + (par[4 * b + c] - par[4 * a + c]) * t;
}

// Exchanges nodes i and j in both arrays at once, so points and their parent coordinates stay
// paired.
static void swapNodes(TetCap* cap, int i, int j)
{
    double tx[3], tp[4];
    memcpy(tx, cap->xyz[i], sizeof tx);
    memcpy(tp, cap->par[i], sizeof tp);
    memcpy(cap->xyz[i], cap->xyz[j], sizeof tx);
    memcpy(cap->par[i], cap->par[j], sizeof tp);
    memcpy(cap->xyz[j], tx, sizeof tx);
    memcpy(cap->par[j], tp, sizeof tp);
}

/* The cap of one tetrahedron (xyz: 4 x 3, par: 4 x 4); its messages are
 * printed when report is set. */
static void cutTetrahedron(const double plane[4], const double* xyz, const double* par, TetCap* cap,
                           int report)
{
    double dd[4];
    int P[4], N[4], np = 0, nn = 0;
    cap->nbrNod = 0;
    // Values within 1e-5 of the plane are snapped to 0 and counted on the positive side, so a
    // tetrahedron touching the plane at one vertex with the rest positive gives np = 4 and no cap.
    for (int k = 0; k < 4; k++) {
        dd[k] = geo_PlaneValue(plane, xyz + 3 * k);
        if (fabs(dd[k]) < 1e-5) {
            dd[k] = 0;
            P[np++] = k;
        } else if (dd[k] >= 0) {
            P[np++] = k;
        } else {
            N[nn++] = k;
        }
    }

    // The plane crosses four edges. The pairs walk N0-P0, N0-P1, N1-P1, N1-P0, so consecutive
    // points share a tetrahedron vertex and the four points go round the quadrilateral.
    if (np == 2 && nn == 2) {
        static const int pairs[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        for (int j = 0; j < 4; j++) {
            const int n = N[pairs[j][0]], p = P[pairs[j][1]];
            double t = 1;
            // Here dd[n] < 0 <= dd[p], so t = -dd[n] / (dd[p] - dd[n]) lies in [0, 1], measured
            // from n. For example, dd[n] = -1 and dd[p] = 3 give t = 0.25. The ratio is rounded to
            // float first. When the two values are nearly equal, t stays 1, which is vertex p.
            if (fabs(dd[p] - dd[n]) > 1e-10)
                t = fabs((double)(float)(dd[n] / (dd[p] - dd[n])));
            else if (report)
                printf("orv_Cappingtet : fabs(dd[k2] - dd[k1])  almost equal to zero");
            edgePoint(xyz, par, n, p, t, cap->xyz[j], cap->par[j]);
        }
        cap->nbrNod = 4;
        const double L[4] = {
            geo_SqDist(cap->xyz[0], cap->xyz[1]), geo_SqDist(cap->xyz[1], cap->xyz[2]),
            geo_SqDist(cap->xyz[2], cap->xyz[3]), geo_SqDist(cap->xyz[3], cap->xyz[0])};
        // A positive vertex snapped to dd = 0 makes two neighbouring points coincide, so one side
        // has nearly zero length.
        if (L[0] < 1e-10 || L[1] < 1e-10 || L[2] < 1e-10 || L[3] < 1e-10) {
            /* A quadrilateral with a vanishing side is a triangle. */
            int keep[4] = {0, 1, 2, -1}, nk = 3;
            // When side 3 vanishes, node 3 repeats node 0 and nodes 0, 1, 2 are kept. Otherwise
            // node 0 is kept and node j + 1 is added for each side j longer than 1e-10, so nk
            // reaches 3 only when exactly one of sides 0 to 2 vanishes.
            if (!(L[3] < 1e-10)) {
                nk = 1;
                for (int j = 0; j < 3; j++)
                    if (L[j] > 1e-10)
                        keep[nk++] = j + 1;
            }
            if (nk != 3) {
                if (report) {
                    printf("Cappingtet \n");
                    printf("indtri = %d shoud be equal to 3\n", nk);
                    printf("lengths : %.17g %.17g %.17g %.17g \n", L[0], L[1], L[2], L[3]);
                    printf("dd : %f %f %f %f \n", dd[0], dd[1], dd[2], dd[3]);
                }
                // Any other collapse, such as two vanishing sides, drops the cap, and the caller
                // sees nbrNod = 0.
                cap->nbrNod = 0;
                return;
            }
            TetCap tri = *cap;
            for (int j = 0; j < 3; j++) {
                memcpy(tri.xyz[j], cap->xyz[keep[j]], sizeof tri.xyz[j]);
                memcpy(tri.par[j], cap->par[keep[j]], sizeof tri.par[j]);
            }
            tri.nbrNod = 3;
            *cap = tri;
        }
    } else if ((np == 3 && nn == 1) || (np == 1 && nn == 3)) {
        // The apex is the vertex alone on its side, and the cap is a triangle on the three edges
        // joining it to the others. For example, dd[o] = 2 and dd[apex] = -2 give t = 0.5. A
        // vertex snapped to 0 among the three gives t = 0, which is that vertex itself.
        const int apex = nn == 1 ? N[0] : P[0];
        const int* other = nn == 1 ? P : N;
        for (int j = 0; j < 3; j++) {
            const int o = other[j];
            const double diff = dd[apex] - dd[o];
            const double t = diff != 0 ? fabs((double)(float)(dd[o] / diff)) : 1.0;
            edgePoint(xyz, par, o, apex, t, cap->xyz[j], cap->par[j]);
        }
        cap->nbrNod = 3;
    } else {
        // All four vertices lie on one side (np = 4 or nn = 4): there is no cap and nbrNod stays
        // 0.
        return;
    }

    /* Counter-clockwise seen from the positive side of the plane. */
    const double* p0 = cap->xyz[0];
    const double* p1 = cap->xyz[1];
    const double* p2 = cap->xyz[2];
    const double u[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
    const double v[3] = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
    // n is the normal of nodes 0, 1 and 2; its dot product with the plane's first three
    // coefficients decides the orientation.
    const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                         u[0] * v[1] - u[1] * v[0]};
    const double s = ((n[0] * plane[0] + 0) + n[1] * plane[1]) + n[2] * plane[2];
    // Swapping node 1 with node 2 for a triangle, or with node 3 for a quadrilateral, reverses the
    // cycle while node 0 stays first.
    if (s < 0) {
        if (cap->nbrNod == 3)
            swapNodes(cap, 1, 2);
        else
            swapNodes(cap, 1, 3);
    }
}

int orv_Cappingtet(OrvObject* obj, const double plane[4], const double* xyz, const double* parent,
                   int* nbrTri, double** triXyz, double** triParent, int* nbrQua, double** quaXyz,
                   double** quaParent, char* status)
{
    // Counts are zeroed before any check, so a caller finds no cap after every early return.
    if (nbrTri)
        *nbrTri = 0;
    if (nbrQua)
        *nbrQua = 0;
    if (!obj) {
        orv_SetStatusMessage(status, "NULL (OrvObject)    parameter on input\n");
        return 2;
    }
    // A null status or any null output pointer gives 2 without a message.
    if (!status || !plane || !xyz || !parent || !nbrTri || !nbrQua || !triXyz || !triParent ||
        !quaXyz || !quaParent)
        return 2;
    double pl[4];
    geo_ScalePlane(plane, pl);
    TetCap cap;
    // xyz is 4 x 3 and parent is 4 x 4, in the same vertex order; messages are printed here.
    cutTetrahedron(pl, xyz, parent, &cap, 1);
    // A miss returns 0 with both counts at 0 and the array outputs left as they were.
    if (cap.nbrNod == 0)
        return 0;
    // The caller owns both arrays, which are handed out either as the triangle pair or as the
    // quadrilateral pair, never both.
    double* pts = (double*)malloc((size_t)cap.nbrNod * 3 * sizeof(double));
    double* par = (double*)malloc((size_t)cap.nbrNod * 4 * sizeof(double));
    if (!pts || !par) {
        free(pts);
        free(par);
        orv_SetStatusMessage(status, "Not enough memory for the cap\n");
        return 2;
    }
    for (int j = 0; j < cap.nbrNod; j++) {
        memcpy(pts + 3 * j, cap.xyz[j], 3 * sizeof(double));
        memcpy(par + 4 * j, cap.par[j], 4 * sizeof(double));
    }
    if (cap.nbrNod == 3) {
        *nbrTri = 1;
        *triXyz = pts;
        *triParent = par;
    } else {
        *nbrQua = 1;
        *quaXyz = pts;
        *quaParent = par;
    }
    return 0;
}

/* Parent coordinates of the vertices of each degree-1 kind. */
static const double kParent[4][8][4] = {
    {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}},
    {{0, 0, 0, 0}, {1, 0, 0, 0}, {1, 1, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}},
    {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}},
    {{0, 0, 0, 0},
     {1, 0, 0, 0},
     {1, 1, 0, 0},
     {0, 1, 0, 0},
     {0, 0, 1, 0},
     {1, 0, 1, 0},
     {1, 1, 1, 0},
     {0, 1, 1, 0}},
};

// Row k renumbers the prism so that vertex k comes first; splitElement picks the row of the vertex
// with the smallest global number.
static const int kPrismRot[6][6] = {
    {0, 1, 2, 3, 4, 5}, {1, 2, 0, 4, 5, 3}, {2, 0, 1, 5, 3, 4},
    {3, 5, 4, 0, 2, 1}, {4, 3, 5, 1, 0, 2}, {5, 4, 3, 2, 1, 0},
};

// Row k likewise starts with vertex k of the hexahedron.
static const int kHexRot[8][8] = {
    {0, 1, 2, 3, 4, 5, 6, 7}, {1, 0, 4, 5, 2, 3, 7, 6}, {2, 1, 5, 6, 3, 0, 4, 7},
    {3, 0, 1, 2, 7, 4, 5, 6}, {4, 0, 3, 7, 5, 1, 2, 6}, {5, 1, 0, 4, 6, 2, 3, 7},
    {6, 2, 1, 5, 7, 3, 0, 4}, {7, 3, 2, 6, 4, 0, 1, 5},
};

// Tetrahedra in rotated local numbering, indexed by how many of the three diagonal tests in
// splitElement hold. Table 0 has five tetrahedra, and its sixth row of -1 is never read; the other
// tables have six.
static const int kHexTets[4][6][4] = {
    {{0, 1, 2, 5}, {0, 2, 7, 5}, {0, 2, 3, 7}, {0, 5, 7, 4}, {2, 7, 5, 6}, {-1, -1, -1, -1}},
    {{0, 5, 7, 4}, {0, 1, 7, 5}, {1, 6, 7, 5}, {0, 7, 2, 3}, {0, 7, 1, 2}, {1, 7, 6, 2}},
    {{0, 4, 5, 6}, {0, 3, 7, 6}, {0, 7, 4, 6}, {0, 1, 2, 5}, {0, 3, 6, 2}, {0, 6, 5, 2}},
    {{0, 2, 3, 6}, {0, 3, 7, 6}, {0, 7, 4, 6}, {0, 5, 6, 4}, {1, 5, 6, 0}, {1, 6, 2, 0}},
};

static int imin(int a, int b) { return a < b ? a : b; }

// Returns the first index of the smallest value, so ties go to the lower index.
static int argMin(const int* v, int n)
{
    int k = 0;
    for (int i = 1; i < n; i++)
        if (v[i] < v[k])
            k = i;
    return k;
}

/* Splits an element (shape GEO_*, vertex numbers ver) into tetrahedra given
 * as local vertex indices. Returns their number. */
static int splitElement(int shape, const int* ver, int tets[6][4])
{
    switch (shape) {
    case GEO_TET:
        for (int i = 0; i < 4; i++)
            tets[0][i] = i;
        return 1;
    case GEO_PYR: {
        // The base diagonal runs from the base vertex with the smallest global number, so a
        // neighbour sharing the base splits it the same way. For example, base numbers {7, 3, 9,
        // 5} give k = 1 and the tetrahedra {1, 2, 3, 4} and {1, 3, 0, 4}.
        const int k = argMin(ver, 4);
        const int W[5] = {k, (k + 1) % 4, (k + 2) % 4, (k + 3) % 4, 4};
        const int t[2][4] = {{W[0], W[1], W[2], W[4]}, {W[0], W[2], W[3], W[4]}};
        memcpy(tets, t, sizeof t);
        return 2;
    }
    case GEO_PRI: {
        const int* W = kPrismRot[argMin(ver, 6)];
        // Of the diagonals W1-W5 and W2-W4, the one whose smaller end number is lower is taken, a
        // choice that depends only on global numbers.
        if (imin(ver[W[1]], ver[W[5]]) < imin(ver[W[2]], ver[W[4]])) {
            const int t[3][4] = {
                {W[0], W[1], W[2], W[5]}, {W[0], W[1], W[5], W[4]}, {W[0], W[4], W[5], W[3]}};
            memcpy(tets, t, sizeof t);
        } else {
            const int t[3][4] = {
                {W[0], W[1], W[2], W[4]}, {W[0], W[4], W[2], W[5]}, {W[0], W[4], W[5], W[3]}};
            memcpy(tets, t, sizeof t);
        }
        return 3;
    }
    case GEO_HEX: {
        // b1, b2 and b3 apply the same minimum test to three faces through W[6]. code selects a
        // renumbering of W through E1 or E2, and n, the number of tests that hold, selects the
        // table in kHexTets. For example, b1 = 1 and b2 = b3 = 0 give code 4, X = W, n = 1 and six
        // tetrahedra.
        const int* W = kHexRot[argMin(ver, 8)];
        const int b1 = imin(ver[W[1]], ver[W[6]]) < imin(ver[W[2]], ver[W[5]]);
        const int b2 = imin(ver[W[3]], ver[W[6]]) < imin(ver[W[2]], ver[W[7]]);
        const int b3 = imin(ver[W[4]], ver[W[6]]) < imin(ver[W[5]], ver[W[7]]);
        static const int E1[8] = {0, 4, 5, 1, 3, 7, 6, 2};
        static const int E2[8] = {0, 3, 7, 4, 1, 2, 6, 5};
        int X[8];
        const int code = 4 * b1 + 2 * b2 + b3;
        for (int i = 0; i < 8; i++) {
            if (code == 1 || code == 6) /* (0,0,1) or (1,1,0) */
                X[i] = W[E1[i]];
            else if (code == 2 || code == 5) /* (0,1,0) or (1,0,1) */
                X[i] = W[E2[i]];
            else
                X[i] = W[i];
        }
        const int n = b1 + b2 + b3;
        const int nt = n == 0 ? 5 : 6;
        for (int t = 0; t < nt; t++)
            for (int i = 0; i < 4; i++)
                tets[t][i] = X[kHexTets[n][t][i]];
        return nt;
    }
    }
    // An unknown shape yields no tetrahedra, so its element yields no cap.
    return 0;
}

/* Argument checks shared by the capping and the curved section: presets
 * every output to zero or null, then checks the arguments in order.
 * Returns the vertex coordinates (three per vertex, from vertex 1) with
 * *nbrVer set, or null with *res set: 2 after a bad argument (its message
 * in status when there is one), 0 when the mesh has no vertex. */
const double* geo_SectionPrologue(OrvObject* obj, const double plane[4], int nbrCutEnt,
                                  const int* lstCutEnt, int* nbrTri, double** tri,
                                  double** triParent, CapLink** triLink, int* nbrQua, double** qua,
                                  double** quaParent, CapLink** quaLink, char* status, int* nbrVer,
                                  int* res)
{
    *res = 2;
    if (nbrTri)
        *nbrTri = 0;
    if (nbrQua)
        *nbrQua = 0;
    double** outD[4] = {tri, triParent, qua, quaParent};
    for (int i = 0; i < 4; i++)
        if (outD[i])
            *outD[i] = nullptr;
    if (triLink)
        *triLink = nullptr;
    if (quaLink)
        *quaLink = nullptr;
    if (!obj) {
        orv_SetStatusMessage(status, "NULL (OrvObject)    parameter on input\n");
        return nullptr;
    }
    if (!status)
        return nullptr;
    // Zero entities is reported with a message; a negative count is rejected further down without
    // one.
    if (nbrCutEnt == 0) {
        orv_SetStatusMessage(status, "NULL (nbrCutEnt)    parameter on input\n");
        return nullptr;
    }
    if (!lstCutEnt) {
        orv_SetStatusMessage(status, "NULL (lstCutEnt)    parameter on input\n");
        return nullptr;
    }
    if (!plane || !nbrTri || !nbrQua || !tri || !triParent || !triLink || !qua || !quaParent ||
        !quaLink || nbrCutEnt < 0)
        return nullptr;
    const double* crd = geo_Vertices(obj, nbrVer);
    // A mesh without vertices is no error: res becomes 0, with every output already empty.
    if (!crd || *nbrVer < 1) {
        *res = 0;
        return nullptr;
    }
    return crd;
}

int orv_capping(OrvObject* obj, const double plane[4], int typ, int nbrCutEnt, const int* lstCutEnt,
                int* nbrTri, double** tri, double** triParent, CapLink** triLink, int* nbrQua,
                double** qua, double** quaParent, CapLink** quaLink, char* status)
{
    int nbrVer = 0, res = 0;
    const double* crd =
        geo_SectionPrologue(obj, plane, nbrCutEnt, lstCutEnt, nbrTri, tri, triParent, triLink,
                            nbrQua, qua, quaParent, quaLink, status, &nbrVer, &res);
    if (!crd)
        return res;
    OrvStatus local;
    double pl[4];
    geo_ScalePlane(plane, pl);

    int shape = -1, deg = 0;
    // Only types that pass the range test and geo_VolumeKind are cut. For any other type the
    // entity loop does nothing, and the caller gets arrays holding only slot 0, with result 0.
    const int volume = typ >= ORV_TYP_TETRAHEDRON && typ <= ORV_TYP_HEXAHEDRON &&
                       geo_VolumeKind(typ, &shape, &deg);
    int nbrEnt = 0, npe = 0;
    const int* conn = volume ? geo_Connectivity(obj, typ, &nbrEnt, &npe) : nullptr;
    // When ref is null, every link gets reference 0.
    const int* ref = volume ? orv_GetReferenceArray(obj, typ, local) : nullptr;
    if (!volume)
        printf(" orv_capping undefined for type %d \n", typ);

    /* Two passes, counting then filling, so that the caps are written once
     * straight into arrays of their final size. */
    size_t nt = 0, nq = 0;
    double* a[4] = {nullptr, nullptr, nullptr, nullptr};
    CapLink* lt = nullptr;
    CapLink* lq = nullptr;
    for (int pass = 0; pass < 2; pass++) {
        size_t it = 0, iq = 0;
        for (int i = 0; i < nbrCutEnt && volume; i++) {
            const int ent = lstCutEnt[i];
            // Entity numbers run from 1 to nbrEnt, and row ent starts at ent * npe; entities
            // outside that range are reported in the first pass and skipped.
            const int* row =
                (conn && ent >= 1 && ent <= nbrEnt) ? conn + (size_t)ent * npe : nullptr;
            /* Node numbers are checked before any coordinate is read. */
            if (!row || !geo_NodesInRange(row, npe, nbrVer)) {
                if (pass == 0)
                    printf("  .... problem id entity %d iEnt %d [0-%d] nbrFac %d \n", ent, i,
                           nbrCutEnt - 1, 0);
                continue;
            }
            int tets[6][4];
            // The split is driven by global vertex numbers, so both neighbours split a shared face
            // the same way.
            const int ntet = splitElement(shape, row, tets);
            for (int t = 0; t < ntet; t++) {
                double xyz[12], par[16];
                for (int j = 0; j < 4; j++) {
                    const int lv = tets[t][j];
                    memcpy(xyz + 3 * j, crd + 3 * (size_t)row[lv], 3 * sizeof(double));
                    // Parent coordinates come from the element's local vertex, so cap points are
                    // expressed in the whole element's reference frame rather than the
                    // tetrahedron's.
                    memcpy(par + 4 * j, kParent[shape][lv], 4 * sizeof(double));
                }
                TetCap cap;
                /* Messages once, in the counting pass. */
                cutTetrahedron(pl, xyz, par, &cap, pass == 0);
                if (cap.nbrNod == 0)
                    continue;
                const int tri3 = cap.nbrNod == 3;
                // Slots are numbered from 1 in both passes. The second pass meets the caps in the
                // same order, so its slots stay within the counts of the first.
                const size_t slot = tri3 ? ++it : ++iq;
                if (pass == 0)
                    continue;
                // A triangle slot holds 9 coordinates and 12 parent values, and a quadrilateral
                // slot holds 12 and 16; triangle slot 2 therefore starts at a[0] + 18.
                double* X = (tri3 ? a[0] : a[2]) + slot * 3 * (size_t)cap.nbrNod;
                double* Q = (tri3 ? a[1] : a[3]) + slot * 4 * (size_t)cap.nbrNod;
                for (int j = 0; j < cap.nbrNod; j++) {
                    memcpy(X + 3 * j, cap.xyz[j], 3 * sizeof(double));
                    memcpy(Q + 4 * j, cap.par[j], 4 * sizeof(double));
                }
                const CapLink lnk = {typ, ent, ref ? ref[ent] : 0};
                (tri3 ? lt : lq)[slot] = lnk;
            }
        }
        if (pass == 1) {
            // Both passes run the same cut on the same input, so the counts agree.
            assert(it == nt && iq == nq);
            break;
        }
        nt = it;
        nq = iq;
        // nt + 1 slots are allocated because slot 0 is kept empty; nt = 2 gives 27 doubles in
        // a[0].
        a[0] = (double*)malloc((nt + 1) * 9 * sizeof(double));
        a[1] = (double*)malloc((nt + 1) * 12 * sizeof(double));
        a[2] = (double*)malloc((nq + 1) * 12 * sizeof(double));
        a[3] = (double*)malloc((nq + 1) * 16 * sizeof(double));
        lt = (CapLink*)malloc((nt + 1) * sizeof(CapLink));
        lq = (CapLink*)malloc((nq + 1) * sizeof(CapLink));
        if (!a[0] || !a[1] || !a[2] || !a[3] || !lt || !lq) {
            for (int i = 0; i < 4; i++)
                free(a[i]);
            free(lt);
            free(lq);
            orv_SetStatusMessage(status, "Not enough memory for the caps\n");
            return 2;
        }
        /* Slot 0 of every array is not used. */
        memset(a[0], 0, 9 * sizeof(double));
        memset(a[1], 0, 12 * sizeof(double));
        memset(a[2], 0, 12 * sizeof(double));
        memset(a[3], 0, 16 * sizeof(double));
        memset(lt, 0, sizeof(CapLink));
        memset(lq, 0, sizeof(CapLink));
    }
    *tri = a[0];
    *triParent = a[1];
    *qua = a[2];
    *quaParent = a[3];
    *triLink = lt;
    *quaLink = lq;
    *nbrTri = (int)nt;
    *nbrQua = (int)nq;
    return 0;
}

int orv_getBarycentricCoordinatesTetra(OrvObject* obj, int typ, int cas, double* out)
{
    (void)obj;
    printf("Appel de orv_getBarycentricCoordinatesTetra \n");
    // For the tetrahedron, out receives three rows of 0, 0, 0, 1; for the hexahedron nothing is
    // written and only a nonzero case is reported.
    if (typ == ORV_TYP_TETRAHEDRON) {
        if (out)
            for (int r = 0; r < 3; r++) {
                out[4 * r] = out[4 * r + 1] = out[4 * r + 2] = 0;
                out[4 * r + 3] = 1;
            }
        printf("Assignation de CrdBarTet OK ");
    } else if (typ == ORV_TYP_HEXAHEDRON) {
        if (cas != 0)
            printf(" orv_getBarycentricCoordinatesTetra: for type %d, the case %d is undefined \n",
                   typ, cas);
    } else {
        printf(" orv_getBarycentricCoordinatesTetra undefined for type %d \n", typ);
    }
    printf("Fin de orv_getBarycentricCoordinatesTetra \n");
    // The result is 0 for every type, and obj is never read.
    return 0;
}
