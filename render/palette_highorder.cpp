// Palette range of high-order fields: each element's Bezier control values
// bound the polynomial only loosely, so the range is widened to the values
// found by recursive subdivision.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bezier/bezier.h"
#include "render/palette.h"

float* OrvDrawObject::computeHighOrderPalette(const float range[5], int nbrValues, int degree,
                                              const float* values, int nbrEntities,
                                              const int* nodes, int npe)
{
    float mnmx[2] = {range[0], range[4]};
    if (degree != 1) {
        if (degree < 1 || degree > 10) {
            printf(" wrong prescribed degree\n");
            return nullptr;
        }
        int shape;
        if (npe == orv_NodesPerElement(OrvShapeEdge, degree)) {
            shape = OrvShapeEdge;
        } else if (npe == orv_NodesPerElement(OrvShapeTriangle, degree)) {
            shape = OrvShapeTriangle;
        } else if (npe == orv_NodesPerElement(OrvShapeQuadrilateral, degree)) {
            shape = OrvShapeQuadrilateral;
        } else {
            printf(" error :no element of degree %d with %d vertices\n", degree, npe);
            fflush(stdout);
            exit(1);
        }
        const int* lattice = NodeToLattice(shape, degree);
        const int width = orv_LatticeCoefficients(shape);
        if (nbrEntities > 0 && (!values || !nodes || !lattice))
            return nullptr;
        std::vector<float> ctrl(static_cast<size_t>(npe));
        // Control-value slot of each node, the same for every element.
        std::vector<int> slot(static_cast<size_t>(npe));
        for (int k = 0; k < npe && lattice; k++)
            slot[static_cast<size_t>(k)] =
                orv_LatticePosition(shape, lattice + static_cast<size_t>(k) * width, degree);
        for (int e = 0; e < nbrEntities; e++) {
            for (int k = 0; k < npe; k++) {
                const int node = nodes[static_cast<size_t>(e) * npe + k];
                if (node < 0 || (nbrValues > 0 && node >= nbrValues)) {
                    fprintf(stderr, "  ## ERROR: computeHighOrderPalette: node %d outside 0..%d\n",
                            node, nbrValues - 1);
                    return nullptr;
                }
                ctrl[static_cast<size_t>(slot[static_cast<size_t>(k)])] = values[node];
            }
            // An element with a control value that is not finite has no
            // range to add (its nodal values were left out too).
            bool finite = true;
            for (float c : ctrl)
                finite = finite && std::isfinite(c);
            if (!finite)
                continue;
            if (shape == OrvShapeEdge)
                orv_BezierEdgeRange(ctrl.data(), degree, 0.5f, 0.5f, mnmx, 2 * degree);
            else if (shape == OrvShapeTriangle)
                orv_BezierTriangleRange(4, ctrl.data(), degree, 1.0f / 3, 1.0f / 3, 1.0f / 3, mnmx,
                                        2 * degree);
            else
                orv_BezierQuadrilateralRange(ctrl.data(), degree, 0.5f, 0.5f, mnmx, 2 * degree);
        }
    }
    float* out = static_cast<float*>(malloc(5 * sizeof(float)));
    if (!out)
        return nullptr;
    orv_FinishPaletteRange(mnmx[0], mnmx[1], out);
    return out;
}
