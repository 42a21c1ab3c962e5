/* Reference-element node coordinates and the vertex shape functions. */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include "bezier/bezier.h"
#include "geometry/geom_internal.h"

/* Ordering shape of a kind code 4, 6, 7 to 10, with its lattice
 * coefficients (the reference coordinates) per node; -1 for another code. */
static int kindShape(int typ, int* nbrCrd)
{
    // Only the six kind codes listed map to an ordering shape; any other code returns -1 before
    // *nbrCrd is written, so the caller's value is left as it was.
    int shape;
    switch (typ) {
    case ORV_TYP_TRIANGLE:
        shape = OrvShapeTriangle;
        break;
    case ORV_TYP_QUADRILATERAL:
        shape = OrvShapeQuadrilateral;
        break;
    case ORV_TYP_TETRAHEDRON:
        shape = OrvShapeTetrahedron;
        break;
    case ORV_TYP_PYRAMID:
        shape = OrvShapePyramid;
        break;
    case ORV_TYP_PRISM:
        shape = OrvShapePrism;
        break;
    case ORV_TYP_HEXAHEDRON:
        shape = OrvShapeHexahedron;
        break;
    default:
        return -1;
    }
    *nbrCrd = orv_LatticeCoefficients(shape);
    return shape;
}

double* GetCrdNodByTyp(int typ, int deg, int* nbrCrd)
{
    int nc = 0;
    const int shape = kindShape(typ, &nc);
    if (shape < 0) {
        printf("GetCrdNodByTyp Typ %d not defined \n", typ);
        exit(1);
    }
    // Degree 0 is accepted and yields a single node, while degrees 1 to 10 take their node count
    // from the shape and degree.
    if (deg < 0 || deg > 10) {
        printf("GetCrdNodByTyp Typ %d, deg %d not considered \n", typ, deg);
        exit(1);
    }
    const int nn = deg == 0 ? 1 : orv_NodesPerElement(shape, deg);
    double* crd = (double*)malloc((size_t)nn * nc * sizeof(double));
    if (!crd)
        return nullptr;
    // On allocation failure the function returns nullptr before this point, so *nbrCrd is then
    // left unset.
    if (nbrCrd)
        *nbrCrd = nc;
    // The single node sits at the element's middle: each coefficient is 0.5 for a quadrilateral,
    // otherwise 1/nc, for example 1/3 each when nc is 3.
    if (deg == 0) {
        for (int c = 0; c < nc; c++)
            crd[c] = typ == ORV_TYP_QUADRILATERAL ? 0.5 : 1.0 / nc;
        return crd;
    }
    // Integer lattice coefficients become reference coordinates by dividing by the degree: at
    // degree 2, a coefficient of 1 gives 0.5.
    const double f = 1.0 / deg;
    const int* lat = NodeToLattice(shape, deg);
    for (int i = 0; i < nn * nc; i++)
        crd[i] = lat[i] * f;
    return crd;
}

double* GetBasisFunctionsFromCrdNod(int typ, const double* crd, int* nbrFct)
{
    // Eight entries are enough for the hexahedron, the largest kind handled.
    double phi[8];
    int n = 0;
    switch (typ) {
    // Bilinear on the unit square: at (0.5, 0.5) each of the four functions is 0.25.
    case ORV_TYP_QUADRILATERAL: {
        const double u = crd[0], v = crd[1];
        phi[0] = (1 - u) * (1 - v);
        phi[1] = u * (1 - v);
        phi[2] = u * v;
        phi[3] = (1 - u) * v;
        n = 4;
        break;
    }
    // The four coordinates are already barycentric, so they are the vertex functions unchanged.
    case ORV_TYP_TETRAHEDRON:
        for (int i = 0; i < 4; i++)
            phi[i] = crd[i];
        n = 4;
        break;
    case ORV_TYP_PYRAMID: {
        const double x = crd[0], y = crd[1], z = crd[2];
        n = 5;
        // At the apex, s would be zero and the divisions would fail, so all weight goes to vertex
        // 4.
        if (z == 1.0) {
            phi[0] = phi[1] = phi[2] = phi[3] = 0;
            phi[4] = 1;
        } else {
            const double s = 1 - z;
            phi[0] = (1 - x - z) * (1 - y - z) / s;
            phi[1] = x * (1 - y - z) / s;
            phi[2] = x * y / s;
            phi[3] = (1 - x - z) * y / s;
            phi[4] = z;
        }
        // Worked case: x = y = 0.25 and z = 0.5 give s = 0.5, four base values of 0.125 and an
        // apex value of 0.5, summing to 1.
        const double sum = phi[0] + phi[1] + phi[2] + phi[3] + phi[4];
        if (fabs(sum - 1) > 1e-5) {
            printf("GetBasisFunctionsFromCrdNod : case Pyramid, the sum should be equal to 1 \n");
            printf("Phi Pyr %f %f %f %f %f \n", phi[0], phi[1], phi[2], phi[3], phi[4]);
            printf("somme Phi Pyr %f \n", sum);
            exit(1);
        }
        break;
    }
    case ORV_TYP_PRISM: {
        // The first three coordinates weight the triangle vertices; crd[3] splits each weight
        // between the bottom (1-t) and the top (t).
        const double t = crd[3];
        for (int i = 0; i < 3; i++) {
            phi[i] = crd[i] * (1 - t);
            phi[i + 3] = crd[i] * t;
        }
        n = 6;
        break;
    }
    case ORV_TYP_HEXAHEDRON: {
        const double u = crd[0], v = crd[1], w = crd[2];
        phi[0] = (1 - u) * (1 - v) * (1 - w);
        phi[1] = u * (1 - v) * (1 - w);
        phi[2] = u * v * (1 - w);
        phi[3] = (1 - u) * v * (1 - w);
        phi[4] = (1 - u) * (1 - v) * w;
        phi[5] = u * (1 - v) * w;
        phi[6] = u * v * w;
        phi[7] = (1 - u) * v * w;
        n = 8;
        double sum = 0;
        for (int i = 0; i < 8; i++)
            sum += phi[i];
        if (fabs(sum - 1) > 1e-5) {
            printf("GetBasisFunctionsFromCrdNod case Hex, the sum should be equal to 1.");
            printf("phi Hex : %f %f %f %f %f %f %f %f \n", phi[0], phi[1], phi[2], phi[3], phi[4],
                   phi[5], phi[6], phi[7]);
            printf("sum phi %f \n", sum);
            exit(1);
        }
        break;
    }
    // A triangle code also ends here, so the process exits for it.
    default:
        printf("GetBasisFunctionsFromCrdNod : typ %d not considered \n", typ);
        exit(1);
    }
    // The caller owns the returned array; *nbrFct is written only when the allocation succeeds.
    double* res = (double*)malloc((size_t)n * sizeof(double));
    if (!res)
        return nullptr;
    for (int i = 0; i < n; i++)
        res[i] = phi[i];
    if (nbrFct)
        *nbrFct = n;
    return res;
}
