/* A solution field evaluated at the display nodes of the caps of degree-1
 * volume elements, inside each cap's parent element. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "bezier/bezier.h"
#include "geometry/geom_internal.h"

// Bounds the control values held per parent: coef in capValues and the node list in controlValues.
// A parent that needs more is skipped at the check below.
enum { MAX_CTRL = 1331 };

// Indexed by the shape from geo_VolumeKind, the same index as the warned flags, and used only in
// the warning text.
static const char* kKindName[4] = {"Tetra", "Pyramid", "Prism", "Hexa"};

/* Fills coef with the control values of parent element ent (kind typ 7 to
 * 10) and returns the degree to evaluate at, or -1 when the element cannot
 * be read (its cap values stay 0). */
static int controlValues(OrvObject* obj, int atVertices, int nbrVal, const double* values,
                         int solDeg, int typ, int ent, int nbrVer, float* coef, int triangle,
                         int* warned)
{
    int shape = 0, deg = 0;
    // A type outside 7 to 10, or one with no known kind, ends the process through exit(1) rather
    // than returning -1.
    if (typ < ORV_TYP_TETRAHEDRON || typ > ORV_TYP_HEXAHEDRON ||
        !geo_VolumeKind(typ, &shape, &deg)) {
        printf(triangle ? " Triangle, case undefined for type %d \n"
                        : " Quad, case undefined for type %d \n",
               typ);
        exit(1);
    }
    int nbrEnt = 0, npe = 0;
    const int* conn = geo_Connectivity(obj, typ, &nbrEnt, &npe);
    // An element number outside 1..nbrEnt gives -1, so its caps keep the zeros from calloc.
    if (!conn || ent < 1 || ent > nbrEnt)
        return -1;
    if (atVertices) {
        // Elements are numbered from 1, so row ent starts at ent * npe and row 0 is never read.
        const int* row = conn + (size_t)ent * npe;
        const int nv = geo_NbrVertices(shape);
        // The row's vertex numbers index values directly, so they are checked against nbrVer
        // first.
        if (!geo_NodesInRange(row, nv, nbrVer))
            return -1;
        // With one value per vertex the corner values serve as the controls of a degree-1 element.
        for (int k = 0; k < nv; k++)
            coef[k] = (float)values[row[k]];
        return 1;
    }
    if (solDeg == 0) {
        // Degree 0 gives one constant per element; its row stride is nbrVal, and a nonpositive
        // nbrVal counts as 1.
        coef[0] = (float)values[(size_t)ent * (nbrVal > 0 ? nbrVal : 1)];
        return 0;
    }
    const int nc = orv_NodesPerElement(geo_BezierShape(shape), solDeg);
    // A row of nbrVal values shorter than the element's nc nodes cannot be read.
    if (nc > MAX_CTRL || nbrVal < nc)
        return -1;
    for (int k = 0; k < nc; k++)
        coef[k] = (float)values[(size_t)ent * nbrVal + k];
    if (solDeg >= 2) {
        // For pyramids and prisms of degree 4 or more, the nodal values are used as Bézier
        // controls unchanged.
        if ((shape == GEO_PYR || shape == GEO_PRI) && solDeg >= 4) {
            /* No conversion exists for these; the nodal values stand in.
             * Said once per call, not once per cap. */
            if (!warned[shape])
                printf("warning: conversion LagrangeToBezier not done for %sP%d, solution capping "
                       "possibly not accurate \n",
                       kKindName[shape], solDeg);
            warned[shape] = 1;
        } else {
            // The node list is the identity 0..nc-1, so coef is converted in its own node order.
            int nodes[MAX_CTRL];
            for (int k = 0; k < nc; k++)
                nodes[k] = k;
            orv_LagrangeToBezier(nc, solDeg, coef, 1, 1, nodes, nc);
        }
    }
    return solDeg;
}

static double evaluate(int typ, const float* coef, int deg, const double* P)
{
    if (deg == 0)
        return coef[0];
    switch (typ) {
    case ORV_TYP_TETRAHEDRON:
        // Tetrahedra and prisms read four parent coordinates and pyramids and hexahedra three,
        // matching the nc chosen in capValues.
        return orv_EvaluateValueOnTetrahedra(coef, deg, P[0], P[1], P[2], P[3]);
    case ORV_TYP_PYRAMID:
        return orv_EvaluateValueOnPyramid(coef, deg, P[0], P[1], P[2]);
    case ORV_TYP_PRISM:
        return orv_EvaluateValueOnPrism(coef, deg, P[0], P[1], P[2], P[3]);
    case ORV_TYP_HEXAHEDRON:
        return orv_EvaluateValueOnHexahedra(coef, deg, P[0], P[1], P[2]);
    }
    printf("Define orv_EvaluateValue... for typ %d \n", typ);
    exit(1);
}

/* Values at the display nodes of nbrCap caps of nbrCor corners each, the
 * corner weights of display node j at wgt[j * nbrCor]. */
static void capValues(OrvObject* obj, int atVertices, int nbrVal, const double* values, int solDeg,
                      int nbrCap, int nbrCor, const double* parent, const CapLink* link, int nbrDsp,
                      const double* wgt, double* out, int nbrVer)
{
    float coef[MAX_CTRL];
    // The warning flags live for one call, one per shape.
    int warned[4] = {0, 0, 0, 0};
    /* The caps of one parent come one after the other: its control values
     * are made once for all of them. */
    int lastTyp = 0, lastEnt = 0, deg = -1;
    for (int i = 1; i <= nbrCap; i++) {
        const int typ = link[i].typ;
        // The i == 1 test forces the first read; a later cap re-reads only when its parent differs
        // from the previous cap's.
        if (i == 1 || typ != lastTyp || link[i].ent != lastEnt) {
            deg = controlValues(obj, atVertices, nbrVal, values, solDeg, typ, link[i].ent, nbrVer,
                                coef, nbrCor == 3, warned);
            lastTyp = typ;
            lastEnt = link[i].ent;
        }
        // Caps whose parent could not be read keep their zero values.
        if (deg < 0)
            continue;
        const int nc = (typ == ORV_TYP_TETRAHEDRON || typ == ORV_TYP_PRISM) ? 4 : 3;
        // Caps are numbered from 1, and each cap holds nbrCor corners of 4 parent coordinates. For
        // example, quadrilateral cap 2 starts at parent + 32.
        const double* B = parent + (size_t)i * nbrCor * 4;
        for (int j = 0; j < nbrDsp; j++) {
            double P[4] = {0, 0, 0, 0};
            // Each parent coordinate is the weighted sum over the corners. For example, triangle
            // weights (1/3, 1/3, 1/3) give the mean of the three corners.
            for (int c = 0; c < nc; c++)
                for (int k = 0; k < nbrCor; k++)
                    P[c] += wgt[j * nbrCor + k] * B[4 * k + c];
            out[(size_t)i * nbrDsp + j] = evaluate(typ, coef, deg, P);
        }
    }
}

int orv_EvaluateCappingSolution(OrvObject* obj, int atVertices, int nbrVal, const double* values,
                                int solDeg, int outDeg, int nbrTri, const double* triParent,
                                const CapLink* triLink, double** triValues, int nbrQua,
                                const double* quaParent, const CapLink* quaLink, double** quaValues,
                                char* status)
{
    // The outputs are cleared first, so any failing return leaves them null.
    if (triValues)
        *triValues = nullptr;
    if (quaValues)
        *quaValues = nullptr;
    if (!obj) {
        orv_SetStatusMessage(status, "NULL (OrvObject)    parameter on input\n");
        return 2;
    }
    if (!status || !triValues || !quaValues || !values || nbrTri < 0 || nbrQua < 0 ||
        (nbrTri > 0 && (!triParent || !triLink)) || (nbrQua > 0 && (!quaParent || !quaLink)))
        return 2;
    // The solution degree is checked only for per-element values; per-vertex values ignore it.
    if (outDeg < 0 || outDeg > 10 || (!atVertices && (solDeg < 0 || solDeg > 10))) {
        orv_SetStatusMessage(status, "wrong degree in input\n");
        return 2;
    }
    int nbrVer = 0;
    orv_GetNumberOfVertices(obj, &nbrVer, status);

    int nbrCrd = 0;
    // The triangle display nodes are read 3 doubles apiece, as the corner weights themselves.
    double* crd = GetCrdNodByTyp(4, outDeg, &nbrCrd);
    // Display nodes of a triangle of degree outDeg; outDeg 2 gives 6.
    const int nt = (outDeg + 1) * (outDeg + 2) / 2;
    // There is one row per cap plus an unused row 0, matching the caps numbered from 1.
    double* triOut = (double*)calloc((size_t)(nbrTri + 1) * nt, sizeof(double));
    if (crd && triOut)
        capValues(obj, atVertices, nbrVal, values, solDeg, nbrTri, 3, triParent, triLink, nt, crd,
                  triOut, nbrVer);
    free(crd);

    crd = GetCrdNodByTyp(6, outDeg, &nbrCrd);
    // Display nodes of a quadrilateral; outDeg 2 gives 9.
    const int nq = (outDeg + 1) * (outDeg + 1);
    double* quaOut = (double*)calloc((size_t)(nbrQua + 1) * nq, sizeof(double));
    double* wgt = (double*)malloc((size_t)nq * 4 * sizeof(double));
    if (crd && quaOut && wgt) {
        for (int j = 0; j < nq; j++) {
            int n;
            // The quadrilateral nodes have 2 parameters each; their first four basis values become
            // the four corner weights.
            double* phi = GetBasisFunctionsFromCrdNod(6, crd + 2 * j, &n);
            if (phi)
                memcpy(wgt + 4 * j, phi, 4 * sizeof(double));
            free(phi);
        }
        capValues(obj, atVertices, nbrVal, values, solDeg, nbrQua, 4, quaParent, quaLink, nq, wgt,
                  quaOut, nbrVer);
    }
    free(crd);
    free(wgt);
    // If either array is missing, both are freed. On success the caller owns both arrays.
    if (!triOut || !quaOut) {
        free(triOut);
        free(quaOut);
        orv_SetStatusMessage(status, "Not enough memory for the cap values\n");
        return 2;
    }
    *triValues = triOut;
    *quaValues = quaOut;
    return 0;
}
