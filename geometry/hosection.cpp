/* Curved plane sections of P2 tetrahedra: the vertices of each section lie
 * where the plane crosses the curved edges, its edge nodes where it crosses
 * the curved faces. */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "bezier/bezier.h"
#include "geometry/geom_internal.h"

int orv_CutEdgeByPlane(OrvObject* obj, const double plane[4], int deg, const double* nodes,
                       int* nbrInter, double point[3], double* param, char* status)
{
    if (nbrInter)
        *nbrInter = 0;
    if (!obj) {
        orv_SetStatusMessage(status, "NULL (OrvObject)    parameter on input\n");
        return 2;
    }
    if (!status || !plane || !nodes || !nbrInter || !point || !param)
        return 2;
    if (deg < 1 || deg > 10) {
        printf(" ERROR : in orv_EvaluateInterEdge case %d not considered \n", deg);
        exit(1);
    }
    /* Edge node order (ends first) to lattice order along the edge. */
    double lex[3 * 11];
    memcpy(lex, nodes, 3 * sizeof(double));
    for (int i = 1; i < deg; i++)
        memcpy(lex + 3 * i, nodes + 3 * (i + 1), 3 * sizeof(double));
    memcpy(lex + 3 * deg, nodes + 3, 3 * sizeof(double));
    double interval[3] = {0, 1, 0};
    double* pt = nullptr;
    int nbr = 0;
    double pl[4];
    geo_ScalePlane(plane, pl);
    if (orv_EvaluateInterEdge(lex, deg, pl, &nbr, &pt, interval) == 0) {
        *nbrInter = nbr;
        *param = interval[0] + (interval[1] - interval[0]) * interval[2];
        if (nbr >= 1 && pt)
            memcpy(point, pt, 3 * sizeof(double));
    }
    free(pt);
    return 0;
}

/* Per face of the tetrahedron, the edge (01, 02, 03, 12, 13, 23) opposite
 * the face's k-th vertex in its vertex list. */
static const int kFaceEdge[4][3] = {{5, 4, 3}, {1, 2, 5}, {0, 4, 2}, {1, 3, 0}};

/* A crossing at an edge parameter below this (from A) lies at A. */
static const double kAtVertex = 1e-10;

typedef struct EdgeCut {
    double ctrl[3][3]; /* first end, second end, middle control point */
    int end[2];        /* local vertices of the ends */
    int cut;           /* 1 when crossed exactly once */
    double pt[3];
    double t;
    int id; /* distinct crossing number of the element, -1 when not cut */
} EdgeCut;

typedef struct FaceSeg {
    int has;
    double p[2][3];
    double par[2][4]; /* barycentric coordinates of p in the element */
    int id[2];
    double mid[3];
    double midPar[4];
} FaceSeg;

/* Barycentric coordinates in the element of the point at t along an edge. */
static void edgeParent(const EdgeCut* e, double t, double par[4])
{
    par[0] = par[1] = par[2] = par[3] = 0;
    par[e->end[0]] = 1 - t;
    par[e->end[1]] = t;
}

/* A face of the element in Bezier form: vertex points v[0..2] (A, B, C) and
 * the middle control points of its edges AB, AC and BC. */
typedef struct FacePatch {
    const double* v[3];
    const double* mAB;
    const double* mAC;
    const double* mBC;
} FacePatch;

/* The blossom of the face at two points in its barycentric coordinates (on
 * A, B, C): the control point between them of the image of the segment from
 * P to R, and with R = P the image of P. */
static void blossom(const FacePatch* f, const double P[3], const double R[3], double out[3])
{
    for (int c = 0; c < 3; c++)
        out[c] = P[0] * R[0] * f->v[0][c] + P[1] * R[1] * f->v[1][c] + P[2] * R[2] * f->v[2][c] +
                 (P[0] * R[1] + P[1] * R[0]) * f->mAB[c] + (P[0] * R[2] + P[2] * R[0]) * f->mAC[c] +
                 (P[1] * R[2] + P[2] * R[1]) * f->mBC[c];
}

/* Crossing of the plane with the image of the segment from P to R on the
 * face; *f its place from P (0) to R (1). 0 when it is not crossed once. */
static int crossSegment(OrvObject* obj, const double plane[4], const FacePatch* face,
                        const double P[3], const double R[3], double pt[3], double* f, char* status)
{
    double curve[3][3];
    blossom(face, P, P, curve[0]);
    blossom(face, R, R, curve[1]);
    blossom(face, P, R, curve[2]);
    int nbr = 0;
    orv_CutEdgeByPlane(obj, plane, 2, &curve[0][0], &nbr, pt, f, status);
    return nbr == 1;
}

/* Middle node of the segment of a face crossed on two edges (c0, c1) with
 * uncut edge un opposite vertex A (local vertex a), and its barycentric
 * coordinates in the element. 0 when the configuration does not fit. */
static int segmentMiddle(OrvObject* obj, const double plane[4], const EdgeCut* c0,
                         const EdgeCut* c1, const EdgeCut* un, const double* A, int a, double* mid,
                         double midPar[4], char* status)
{
    double e0[3][3], e1[3][3];
    double s = c0->t, u = c1->t;
    memcpy(e0, c0->ctrl, sizeof e0);
    memcpy(e1, c1->ctrl, sizeof e1);
    int b = c0->end[1], cv = c1->end[1];
    /* Orient both cut edges from A. */
    if (geo_SqDist(e0[0], A) >= 1e-10) {
        if (geo_SqDist(e0[1], A) >= 1e-10)
            return 0;
        memcpy(e0[1], e0[0], sizeof e0[0]);
        memcpy(e0[0], c0->ctrl[1], sizeof e0[0]);
        s = 1 - s;
        b = c0->end[0];
    }
    if (geo_SqDist(e1[0], A) >= 1e-10) {
        if (geo_SqDist(e1[1], A) >= 1e-10)
            return 0;
        memcpy(e1[1], e1[0], sizeof e1[0]);
        memcpy(e1[0], c1->ctrl[1], sizeof e1[0]);
        u = 1 - u;
        cv = c1->end[0];
    }
    const double* B = e0[1];
    const double* C = e1[1];
    if (geo_SqDist(un->ctrl[0], B) >= 1e-10 && geo_SqDist(un->ctrl[1], B) >= 1e-10)
        return 0;
    double pt[3], f, from[3], to[3];
    if (s < kAtVertex || u < kAtVertex) {
        /* One crossing at A: the line from A through the middle of the two
         * crossings would run along the edge of the other one. The face is
         * crossed instead along the line through that middle parallel to
         * the edge from A that holds no crossing, from the middle to BC. */
        if (s < kAtVertex && u < kAtVertex)
            return 0;
        from[0] = 1 - 0.5 * (s + u), from[1] = 0.5 * s, from[2] = 0.5 * u;
        to[0] = 0;
        to[1] = s < kAtVertex ? 1 - 0.5 * u : 0.5 * s;
        to[2] = 1 - to[1];
        const FacePatch face = {{A, B, C}, e0[2], e1[2], un->ctrl[2]};
        if (!crossSegment(obj, plane, &face, from, to, pt, &f, status))
            return 0;
    } else {
        /* The line from A through the middle of the two crossings meets BC
         * at tau = r / (1 + r), r = u / s; written with the smaller of the
         * two ratios so that neither s nor u is ever a divisor at 0. */
        double curve[3][3];
        for (int c = 0; c < 3; c++) {
            if (s >= u) {
                const double r = u / s, w = 1 + r;
                curve[0][c] = (B[c] + 2 * r * un->ctrl[2][c] + r * r * C[c]) / (w * w);
                curve[2][c] = (e0[2][c] + r * e1[2][c]) / w;
            } else {
                const double q = s / u, w = 1 + q;
                curve[0][c] = (q * q * B[c] + 2 * q * un->ctrl[2][c] + C[c]) / (w * w);
                curve[2][c] = (q * e0[2][c] + e1[2][c]) / w;
            }
            curve[1][c] = A[c];
        }
        int nbr = 0;
        orv_CutEdgeByPlane(obj, plane, 2, &curve[0][0], &nbr, pt, &f, status);
        if (nbr != 1)
            return 0;
        const double tau = s >= u ? (u / s) / (1 + u / s) : 1 / (1 + s / u);
        from[0] = 0, from[1] = 1 - tau, from[2] = tau;
        to[0] = 1, to[1] = 0, to[2] = 0;
    }
    memcpy(mid, pt, sizeof pt);
    /* The node is the image of the point at f from `from` to `to`. */
    const int vtx[3] = {a, b, cv};
    midPar[0] = midPar[1] = midPar[2] = midPar[3] = 0;
    for (int k = 0; k < 3; k++)
        midPar[vtx[k]] += (1 - f) * from[k] + f * to[k];
    return 1;
}

/* Next face of the chain: the first face other than the last one used
 * whose segment starts or ends at crossing id (else at point P). Sets
 * *other to the index of the segment's other end. */
static int nextFace(const FaceSeg* seg, int last, int id, const double* P, int* other)
{
    for (int pass = 0; pass < 2; pass++)
        for (int f = 0; f < 4; f++) {
            if (f == last || !seg[f].has)
                continue;
            for (int k = 0; k < 2; k++) {
                const int hit = pass == 0 ? (id >= 0 && seg[f].id[k] == id)
                                          : geo_SqDist(seg[f].p[k], P) < 1e-10;
                if (hit) {
                    *other = 1 - k;
                    return f;
                }
            }
        }
    return -1;
}

typedef struct HoCaps {
    std::vector<double> tri, qua;       /* node points */
    std::vector<double> triPar, quaPar; /* barycentric coordinates of the nodes */
    std::vector<CapLink> triLnk, quaLnk;
} HoCaps;

/* Section of one P2 tetrahedron (nodes: its 10 node numbers, checked). */
static void sectionOfElement(OrvObject* obj, const double plane[4], const double* crd,
                             const int* row, int typ, int ent, int ref, HoCaps* out, char* status)
{
    EdgeCut ec[6];
    double cross[6][3];
    int nbrCross = 0;
    for (int e = 0; e < 6; e++) {
        const int* lst = geo_EdgeList(GEO_TET, 2, e);
        ec[e].end[0] = lst[0];
        ec[e].end[1] = lst[1];
        const double* a = crd + 3 * (size_t)row[lst[0]];
        const double* b = crd + 3 * (size_t)row[lst[1]];
        const double* m = crd + 3 * (size_t)row[lst[2]];
        for (int c = 0; c < 3; c++) {
            ec[e].ctrl[0][c] = a[c];
            ec[e].ctrl[1][c] = b[c];
            ec[e].ctrl[2][c] = (4 * m[c] - a[c] - b[c]) * 0.5;
        }
        int nbr = 0;
        orv_CutEdgeByPlane(obj, plane, 2, &ec[e].ctrl[0][0], &nbr, ec[e].pt, &ec[e].t, status);
        ec[e].cut = nbr == 1;
        ec[e].id = -1;
        if (!ec[e].cut)
            continue;
        for (int i = 0; i < nbrCross && ec[e].id < 0; i++)
            if (sqrt(geo_SqDist(cross[i], ec[e].pt)) < 1e-14)
                ec[e].id = i;
        if (ec[e].id < 0) {
            memcpy(cross[nbrCross], ec[e].pt, sizeof cross[0]);
            ec[e].id = nbrCross++;
        }
    }
    if (nbrCross != 3 && nbrCross != 4)
        return;

    FaceSeg seg[4];
    for (int f = 0; f < 4; f++) {
        int nc = 0, uncut = -1, A = -1, nfv;
        const int* faceVer = geo_FaceList(GEO_TET, 1, f, &nfv);
        const EdgeCut* cuts[2] = {nullptr, nullptr};
        memset(&seg[f], 0, sizeof seg[f]);
        for (int k = 0; k < 3; k++) {
            const EdgeCut* e = &ec[kFaceEdge[f][k]];
            if (e->cut) {
                if (nc < 2)
                    cuts[nc] = e;
                nc++;
            } else {
                uncut = kFaceEdge[f][k];
                A = faceVer[k];
            }
        }
        if (nc != 2 || uncut < 0 || sqrt(geo_SqDist(cuts[0]->pt, cuts[1]->pt)) < 1e-14)
            continue;
        seg[f].has = 1;
        for (int k = 0; k < 2; k++) {
            memcpy(seg[f].p[k], cuts[k]->pt, sizeof seg[f].p[k]);
            edgeParent(cuts[k], cuts[k]->t, seg[f].par[k]);
            seg[f].id[k] = cuts[k]->id;
        }
        const double* Apt = crd + 3 * (size_t)row[A];
        if (!segmentMiddle(obj, plane, cuts[0], cuts[1], &ec[uncut], Apt, A, seg[f].mid,
                           seg[f].midPar, status)) {
            /* No single crossing on the face: the chord's middle stands in. */
            for (int c = 0; c < 3; c++)
                seg[f].mid[c] = 0.5 * (seg[f].p[0][c] + seg[f].p[1][c]);
            for (int c = 0; c < 4; c++)
                seg[f].midPar[c] = 0.5 * (seg[f].par[0][c] + seg[f].par[1][c]);
        }
    }

    const int nv = nbrCross;
    int first = -1;
    if (seg[0].has)
        first = 0;
    else if (nv == 3 && seg[1].has)
        first = 1;
    if (first < 0) {
        printf("nFac = %d should be equal to %d !\n", 0, nv);
        return;
    }
    /* Vertices V and edge nodes M of the cap, with their barycentric
     * coordinates VP and MP. */
    double V[4][3], M[4][3], VP[4][4], MP[4][4];
    int vid[4];
    memcpy(V[0], seg[first].p[0], sizeof V[0]);
    memcpy(V[1], seg[first].p[1], sizeof V[1]);
    memcpy(M[0], seg[first].mid, sizeof M[0]);
    memcpy(VP[0], seg[first].par[0], sizeof VP[0]);
    memcpy(VP[1], seg[first].par[1], sizeof VP[1]);
    memcpy(MP[0], seg[first].midPar, sizeof MP[0]);
    vid[0] = seg[first].id[0];
    vid[1] = seg[first].id[1];
    int last = first, placed = 2;
    for (int step = 1; step < nv; step++) {
        int other;
        const int f = nextFace(seg, last, vid[placed - 1], V[placed - 1], &other);
        if (f < 0) {
            printf("nFac = %d should be equal to %d !\n", placed, nv);
            return;
        }
        if (step < nv - 1) {
            memcpy(V[placed], seg[f].p[other], sizeof V[0]);
            memcpy(VP[placed], seg[f].par[other], sizeof VP[0]);
            vid[placed] = seg[f].id[other];
            placed++;
        }
        memcpy(M[step], seg[f].mid, sizeof M[0]);
        memcpy(MP[step], seg[f].midPar, sizeof MP[0]);
        last = f;
    }

    const CapLink lnk = {typ, ent, ref};
    if (nv == 3) {
        for (int j = 0; j < 3; j++) {
            out->tri.insert(out->tri.end(), V[j], V[j] + 3);
            out->triPar.insert(out->triPar.end(), VP[j], VP[j] + 4);
        }
        for (int j = 0; j < 3; j++) {
            out->tri.insert(out->tri.end(), M[j], M[j] + 3);
            out->triPar.insert(out->triPar.end(), MP[j], MP[j] + 4);
        }
        out->triLnk.push_back(lnk);
    } else {
        /* The centre is the mean of the eight border nodes, its barycentric
         * coordinates the same mean of theirs. */
        double centre[3], centrePar[4];
        const double* x[8] = {V[0], V[1], V[2], V[3], M[0], M[1], M[2], M[3]};
        const double* xp[8] = {VP[0], VP[1], VP[2], VP[3], MP[0], MP[1], MP[2], MP[3]};
        for (int c = 0; c < 3; c++)
            centre[c] =
                (((0.125 * x[0][c] + 0.125 * x[1][c]) + (0.125 * x[2][c] + 0.125 * x[3][c])) +
                 (0.125 * x[4][c] + 0.125 * x[5][c])) +
                (0.125 * x[6][c] + 0.125 * x[7][c]);
        for (int c = 0; c < 4; c++)
            centrePar[c] =
                (((0.125 * xp[0][c] + 0.125 * xp[1][c]) + (0.125 * xp[2][c] + 0.125 * xp[3][c])) +
                 (0.125 * xp[4][c] + 0.125 * xp[5][c])) +
                (0.125 * xp[6][c] + 0.125 * xp[7][c]);
        for (int j = 0; j < 4; j++) {
            out->qua.insert(out->qua.end(), V[j], V[j] + 3);
            out->quaPar.insert(out->quaPar.end(), VP[j], VP[j] + 4);
        }
        for (int j = 0; j < 4; j++) {
            out->qua.insert(out->qua.end(), M[j], M[j] + 3);
            out->quaPar.insert(out->quaPar.end(), MP[j], MP[j] + 4);
        }
        out->qua.insert(out->qua.end(), centre, centre + 3);
        out->quaPar.insert(out->quaPar.end(), centrePar, centrePar + 4);
        out->quaLnk.push_back(lnk);
    }
}

int orv_CutHOTetrahedra(OrvObject* obj, const double plane[4], int typ, int nbrCutEnt,
                        const int* lstCutEnt, int* nbrTri, double** tri, double** triParent,
                        CapLink** triLink, int* nbrQua, double** qua, double** quaParent,
                        CapLink** quaLink, char* status)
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
    int nbrEnt = 0, npe = 0;
    const int* conn =
        typ == ORV_TYP_TETRAHEDRON_P2 ? geo_Connectivity(obj, typ, &nbrEnt, &npe) : nullptr;
    const int* ref = conn ? orv_GetReferenceArray(obj, typ, local) : nullptr;
    if (typ != ORV_TYP_TETRAHEDRON_P2)
        printf(" orv_CutHOTetrahedra undefined for type %d \n", typ);

    HoCaps out;
    for (int i = 0; i < nbrCutEnt && conn; i++) {
        const int ent = lstCutEnt[i];
        const int* row = (ent >= 1 && ent <= nbrEnt) ? conn + (size_t)ent * npe : nullptr;
        if (!row || !geo_NodesInRange(row, npe, nbrVer)) {
            printf("  .... problem id entity %d iEnt %d [0-%d] nbrFac %d \n", ent, i, nbrCutEnt - 1,
                   0);
            continue;
        }
        sectionOfElement(obj, pl, crd, row, typ, ent, ref ? ref[ent] : 0, &out, status);
    }

    const size_t nt = out.triLnk.size(), nq = out.quaLnk.size();
    double* a[4] = {(double*)calloc((nt + 1) * 18, sizeof(double)),
                    (double*)calloc((nt + 1) * 24, sizeof(double)),
                    (double*)calloc((nq + 1) * 27, sizeof(double)),
                    (double*)calloc((nq + 1) * 36, sizeof(double))};
    CapLink* lt = (CapLink*)calloc(nt + 1, sizeof(CapLink));
    CapLink* lq = (CapLink*)calloc(nq + 1, sizeof(CapLink));
    if (!a[0] || !a[1] || !a[2] || !a[3] || !lt || !lq) {
        for (int i = 0; i < 4; i++)
            free(a[i]);
        free(lt);
        free(lq);
        orv_SetStatusMessage(status, "Not enough memory for the caps\n");
        return 2;
    }
    if (nt) {
        memcpy(a[0] + 18, out.tri.data(), nt * 18 * sizeof(double));
        memcpy(a[1] + 24, out.triPar.data(), nt * 24 * sizeof(double));
        memcpy(lt + 1, out.triLnk.data(), nt * sizeof(CapLink));
    }
    if (nq) {
        memcpy(a[2] + 27, out.qua.data(), nq * 27 * sizeof(double));
        memcpy(a[3] + 36, out.quaPar.data(), nq * 36 * sizeof(double));
        memcpy(lq + 1, out.quaLnk.data(), nq * sizeof(CapLink));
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
