/* The Lagrange basis functions of the node-position keywords of high-order
 * solutions, on the lattice nodes of each shape and degree. */
#include <stdio.h>

#include "bezier/bezier.h"
#include "meshlib/meshlib.h"

namespace {

/* Product over m = 0..a-1 of (d lambda - m), divided by a!: 1 at the
 * lattice layers lambda = a / d, 0 at the layers below. */
double simplexFactor(int a, int d, double lambda)
{
    double v = 1.0;
    for (int m = 0; m < a; m++)
        v *= d * lambda - m;
    return v / (double)orv_Factorial(a);
}

/* The degree-d Lagrange polynomial in t of the point b / d on [0, 1]. */
double lineFactor(int b, int d, double t)
{
    double v = 1.0;
    for (int m = 0; m <= d; m++)
        if (m != b)
            v *= m - d * t;
    v /= (double)orv_Factorial(b) * (double)orv_Factorial(d - b);
    return b % 2 ? -v : v;
}

/* Shape of a node-position keyword: 163..166 edges, then four codes per
 * shape in the order triangle, quadrilateral, tetrahedron, pyramid, prism,
 * hexahedron; -1 for any other code. */
int shapeOfKeyword(int kwd)
{
    static const int kShapes[7] = {OrvShapeEdge,        OrvShapeTriangle, OrvShapeQuadrilateral,
                                   OrvShapeTetrahedron, OrvShapePyramid,  OrvShapePrism,
                                   OrvShapeHexahedron};
    if (kwd < 163 || kwd > 190)
        return -1;
    return kShapes[(kwd - 163) / 4];
}

} // namespace

double orv_EvaluateLagrangeBasis(int kwd, int degree, int node, const double* point)
{
    const int shape = shapeOfKeyword(kwd);
    if (shape == OrvShapePyramid) {
        printf(" ##ERROR, no proper definition of Pyramids HO shape functions\n");
        return 1.0;
    }
    const int* lattice = shape >= 0 ? NodeToLattice(shape, degree) : nullptr;
    if (!lattice || !point || node < 0 || node >= orv_NodesPerElement(shape, degree))
        return 0.0;
    const int nbrCoe = orv_LatticeCoefficients(shape);
    const int* c = lattice + node * nbrCoe;
    double v = 1.0;
    switch (shape) {
    case OrvShapeEdge:
        v = simplexFactor(degree - c[0], degree, point[0]) * simplexFactor(c[0], degree, point[1]);
        break;
    case OrvShapeTriangle:
    case OrvShapeTetrahedron:
        for (int i = 0; i < nbrCoe; i++)
            v *= simplexFactor(c[i], degree, point[i]);
        break;
    case OrvShapePrism:
        for (int i = 0; i < 3; i++)
            v *= simplexFactor(c[i], degree, point[i]);
        v *= lineFactor(c[3], degree, point[3]);
        break;
    default: /* quadrilateral, hexahedron */
        for (int i = 0; i < nbrCoe; i++)
            v *= lineFactor(c[i], degree, point[i]);
        break;
    }
    return v;
}
