/* Volume solution values carried onto faces: listed boundary faces (in
 * their own orientation) and the mesh's surface elements (matched node by
 * node with the volume face they lie on). */
#include <stdio.h>
#include <stdlib.h>

#include "bezier/bezier.h"
#include "geometry/geom_internal.h"

/* Values per face of a surface code at solution degree p: 1 triangle kind,
 * 2 quadrilateral kind, 0 neither (*n = 0). */
static int faceValues(int surfTyp, int p, int* n)
{
    // Only the surface code's family matters; p sets the count. Examples: p = 2 gives 6 triangle
    // values or 9 quadrilateral values. At p = 0 both families give 1.
    switch (surfTyp) {
    case ORV_TYP_TRIANGLE:
    case ORV_TYP_TRIANGLE_P2:
    case ORV_TYP_TRIANGLE_P3:
    case ORV_TYP_TRIANGLE_P4:
        *n = (p + 1) * (p + 2) / 2;
        return 1;
    case ORV_TYP_QUADRILATERAL:
    case ORV_TYP_QUADRILATERAL_Q2:
    case ORV_TYP_QUADRILATERAL_Q3:
    case ORV_TYP_QUADRILATERAL_Q4:
        *n = (p + 1) * (p + 1);
        return 2;
    default:
        *n = 0;
        return 0;
    }
}

/* Solution nodes per element of a solution type at degree p (1 at p = 0). */
static int solutionNodes(int solTyp, int p) { return p == 0 ? 1 : orv_SolTyp2NbrNod(solTyp, p); }

// Returns nbrFac + 1 rows of n values, allocated with calloc. Row 0 stays zero, and row r comes
// from links[r - 1].
double* orv_GetFaceSolution(int deg, int solTyp, const double* values, int surfTyp, int nbrFac,
                            const FaceLink* links, char* status)
{
    int n;
    const int kind = faceValues(surfTyp, deg, &n);
    // The degree is checked only for a known surface family.
    if (kind && (deg < 0 || deg > 10)) {
        fprintf(stderr, "wrong degree in input\n");
        return nullptr;
    }
    if (nbrFac < 0 || (nbrFac > 0 && (!values || !links)))
        return nullptr;
    // At least one value per row, so calloc never receives a zero size.
    double* res = (double*)calloc((size_t)(nbrFac + 1) * (n > 0 ? n : 1), sizeof(double));
    if (!res || nbrFac == 0)
        return res;
    const int N = solutionNodes(solTyp, deg);
    const int entTyp = deg > 0 ? orv_SolTypDeg2EntTyp(solTyp, deg) : 0;
    for (int r = 1; r <= nbrFac; r++) {
        const FaceLink* l = &links[r - 1];
        double* row = res + (size_t)r * n;
        // At degree 0 there is one value per element, copied to every face node.
        if (deg == 0) {
            for (int k = 0; k < n; k++)
                row[k] = values[l->volEnt];
            continue;
        }
        int m, list[ORV_FACE_LIST_MAX];
        // List of the face's nodes in the volume element's local order. Any failure discards the
        // whole result.
        if (GetEntityFaces(entTyp, l->volFac, &m, list, status) != 0) {
            free(res);
            return nullptr;
        }
        if (m != n) {
            fprintf(stderr, "incompatibility between surface and volume entities\n");
            free(res);
            return nullptr;
        }
        // Values are stored element by element, N per element. The block of element volEnt starts
        // at volEnt * N, and each face node indexes into it.
        for (int k = 0; k < n; k++)
            row[k] = values[(size_t)l->volEnt * N + list[k]];
    }
    return res;
}

/* Face-frame quadrilateral coordinates of surface node (i, j) at degree p;
 * 0 when the record's orientation is not one of the eight. */
static int quadFrame(const SurfaceFaceLink* r, int i, int j, int p, int* a, int* b)
{
    // Orientation (0, 1) covers the four rotations of the face square. Example: case 1 sends (0,
    // 0) at p = 2 to (2, 0).
    if (r->ori0 == 0 && r->ori1 == 1) {
        switch (r->ori2) {
        case 0:
            *a = i;
            *b = j;
            return 1;
        case 1:
            *a = p - j;
            *b = i;
            return 1;
        case 2:
            *a = p - i;
            *b = p - j;
            return 1;
        case 3:
            *a = j;
            *b = p - i;
            return 1;
        }
    } else if (r->ori0 == 1 && r->ori1 == 0) {
        switch (r->ori2) {
        case 0:
            *a = j;
            *b = i;
            return 1;
        case 1:
            *a = p - i;
            *b = j;
            return 1;
        case 2:
            *a = p - j;
            *b = p - i;
            return 1;
        case 3:
            *a = i;
            *b = p - j;
            return 1;
        }
    }
    return 0;
}

// Handles several volume kinds. Kind t is used only when values[t] is set and, if solDegs is
// given, its degree equals deg. links is indexed from 1 to nbrSurf (links[0] is not read), and a
// record matching several kinds keeps the last kind's values.
double* orv_GetOrientedFaceSolution(int deg, const int* solTyps, const double* const* values,
                                    const int* solDegs, const int* volTyps, int nbrKind,
                                    int surfTyp, int nbrSurf, const SurfaceFaceLink* links,
                                    char* status)
{
    int n;
    const int kind = faceValues(surfTyp, deg, &n);
    if (kind && (deg < 0 || deg > 10)) {
        fprintf(stderr, "wrong degree in input\n");
        return nullptr;
    }
    if (nbrSurf < 0)
        return nullptr;
    /* Zeroed: rows that no record covers stay 0. */
    double* res = (double*)calloc((size_t)(nbrSurf + 1) * (n > 0 ? n : 1), sizeof(double));
    // Missing inputs give the zeroed array rather than null.
    if (!res || nbrKind <= 0 || nbrSurf == 0 || !solTyps || !values || !volTyps || !links)
        return res;
    const int* lat = nullptr;
    const int* inv = nullptr;
    // lat gives each surface node's lattice coordinates (three for a triangle, two for a
    // quadrilateral); inv maps a lattice position back to a node.
    if (deg >= 1 && kind) {
        const int shape = kind == 1 ? OrvShapeTriangle : OrvShapeQuadrilateral;
        lat = NodeToLattice(shape, deg);
        inv = LatticeToNode(shape, deg);
    }
    for (int t = 0; t < nbrKind; t++) {
        if (!values[t] || (solDegs && solDegs[t] != deg))
            continue;
        const double* val = values[t];
        const int N = solutionNodes(solTyps[t], deg);
        const int entTyp = deg > 0 ? orv_SolTypDeg2EntTyp(solTyps[t], deg) : 0;
        for (int s = 1; s <= nbrSurf; s++) {
            const SurfaceFaceLink* r = &links[s];
            if (r->volTyp != volTyps[t])
                continue;
            double* row = res + (size_t)s * n;
            if (deg == 0) {
                for (int k = 0; k < n; k++)
                    row[k] = val[r->volEnt];
                continue;
            }
            int m, list[ORV_FACE_LIST_MAX];
            // A failed face lookup skips only this record, whose row stays zero. A size mismatch
            // aborts the whole result.
            if (GetEntityFaces(entTyp, r->volFac, &m, list, status) != 0)
                continue;
            if (m != n) {
                fprintf(stderr,
                        "incompatibility between surface and volume entities sizFac %d nbrNod %d "
                        "because deg is %d\n",
                        m, n, deg);
                free(res);
                return nullptr;
            }
            for (int k = 0; k < n; k++) {
                int mk = k;
                // The node's triple is permuted by the orientation, c[i] = tt[o[i]]. Example:
                // orientation (1, 0, 2) at degree 2 sends (2, 0, 0) to (0, 2, 0).
                if (kind == 1) {
                    const int tt[3] = {lat[3 * k], lat[3 * k + 1], lat[3 * k + 2]};
                    const int o[3] = {r->ori0, r->ori1, r->ori2};
                    int c[3];
                    for (int i = 0; i < 3; i++)
                        c[i] = (o[i] >= 0 && o[i] <= 2) ? tt[o[i]] : -1;
                    mk = inv[posTri(c[0], c[1], c[2], deg)];
                } else if (kind == 2) {
                    int a, b;
                    if (!quadFrame(r, lat[2 * k], lat[2 * k + 1], deg, &a, &b)) {
                        printf("invalid Qua2New !!\n");
                        continue;
                    }
                    mk = inv[posQua(a, b, deg)];
                }
                // A node with no valid match keeps its zero value.
                if (mk < 0 || mk >= m) {
                    printf("invalid Qua2New !!\n");
                    continue;
                }
                row[k] = val[(size_t)r->volEnt * N + list[mk]];
            }
        }
    }
    return res;
}
