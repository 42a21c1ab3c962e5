// orv_LagrangeToBezier: converts the nodal values of all elements of one
// shape and degree, sharing one value array, into Bezier control values in
// place, through the generated kernel of the shape and degree.
#include "bezier/bezier.h"
#include "bezier/kernels/kernels.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

typedef void (*Kernel)(int, const float*, float*);

// Kernel of a shape and degree 2..10, or null when the shape has none at
// that degree (the call then warns and leaves the values unchanged).
Kernel kernelFor(int shape, int degree)
{
    static const Kernel edge[11] = {nullptr,
                                    nullptr,
                                    LagrangeToBezierEdgeP2,
                                    LagrangeToBezierEdgeP3,
                                    LagrangeToBezierEdgeP4,
                                    LagrangeToBezierEdgeP5,
                                    LagrangeToBezierEdgeP6,
                                    LagrangeToBezierEdgeP7,
                                    LagrangeToBezierEdgeP8,
                                    LagrangeToBezierEdgeP9,
                                    LagrangeToBezierEdgeP10};
    static const Kernel tri[11] = {nullptr,
                                   nullptr,
                                   LagrangeToBezierTriP2,
                                   LagrangeToBezierTriP3,
                                   LagrangeToBezierTriP4,
                                   LagrangeToBezierTriP5,
                                   LagrangeToBezierTriP6,
                                   LagrangeToBezierTriP7,
                                   LagrangeToBezierTriP8,
                                   LagrangeToBezierTriP9,
                                   LagrangeToBezierTriP10};
    static const Kernel quad[11] = {nullptr,
                                    nullptr,
                                    LagrangeToBezierQuadQ2,
                                    LagrangeToBezierQuadQ3,
                                    LagrangeToBezierQuadQ4,
                                    LagrangeToBezierQuadQ5,
                                    LagrangeToBezierQuadQ6,
                                    LagrangeToBezierQuadQ7,
                                    LagrangeToBezierQuadQ8,
                                    LagrangeToBezierQuadQ9,
                                    LagrangeToBezierQuadQ10};
    static const Kernel tet[11] = {nullptr,
                                   nullptr,
                                   LagrangeToBezierTetraP2,
                                   LagrangeToBezierTetraP3,
                                   LagrangeToBezierTetraP4,
                                   LagrangeToBezierTetraP5,
                                   LagrangeToBezierTetraP6,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr};
    static const Kernel pyr[11] = {nullptr,
                                   nullptr,
                                   LagrangeToBezierPyramidP2,
                                   LagrangeToBezierPyramidP3,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr};
    static const Kernel pri[11] = {nullptr,
                                   nullptr,
                                   LagrangeToBezierPrismP2,
                                   LagrangeToBezierPrismP3,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr};
    static const Kernel hex[11] = {nullptr,
                                   nullptr,
                                   LagrangeToBezierHexaQ2,
                                   LagrangeToBezierHexaQ3,
                                   nullptr,
                                   nullptr,
                                   LagrangeToBezierHexaQ6,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr};
    static const Kernel* const byShape[ORV_SHAPE_COUNT] = {edge, tri, quad, tet, pyr, pri, hex};
    return byShape[shape][degree];
}

// Copies the nbrComp values of one node (the common counts unrolled).
inline void copyNode(float* dst, const float* src, size_t comp)
{
    switch (comp) {
    case 1:
        dst[0] = src[0];
        break;
    case 3:
        dst[0] = src[0];
        dst[1] = src[1];
        dst[2] = src[2];
        break;
    default:
        for (size_t c = 0; c < comp; ++c)
            dst[c] = src[c];
    }
}

// Element name used in the warning for a shape without a kernel.
const char* const kShapeWord[ORV_SHAPE_COUNT] = {"EdgeP",    "TriP",   "QuadQ", "TetraP",
                                                 "PyramidP", "PrismP", "HexaQ"};

} // namespace

void orv_LagrangeToBezier(int nbrNodes, int degree, float* values, int nbrComp, int nbrElements,
                          const int* elementNodes, int nodesPerElement)
{
    if (degree < 1 || degree > 10) {
        printf(" error : degree %d is not supported for display \n", degree);
        exit(1);
    }
    if (degree == 1)
        return;

    int shape = -1;
    for (int s = 0; s < ORV_SHAPE_COUNT; ++s)
        if (orv_NodesPerElement(s, degree) == nodesPerElement)
            shape = s;
    if (shape < 0) {
        printf(" error : no element of degree %d with %d vertices \n", degree, nodesPerElement);
        exit(1);
    }
    const Kernel kernel = kernelFor(shape, degree);
    if (!kernel) {
        printf("warning: conversion LagrangeToBezier not done for %s%d, "
               "solution capping possibly not accurate \n",
               kShapeWord[shape], degree);
        return;
    }

    // Nothing to convert, or arguments that cannot describe a field.
    if (nbrComp < 1 || nbrElements <= 0 || nbrNodes < 0 || !values || !elementNodes)
        return;
    const int n = nodesPerElement;
    for (int64_t i = 0; i < (int64_t)nbrElements * n; ++i)
        if (elementNodes[i] < 0 || elementNodes[i] >= nbrNodes) {
            printf(" error : orv_LagrangeToBezier: node %d of element %d is %d, outside 0 .. %d,"
                   " values left unchanged \n",
                   (int)(i % n), (int)(i / n), elementNodes[i], nbrNodes - 1);
            return;
        }

    // Work storage of this call: a written flag per node, the new control
    // values of the written nodes (only those cells are ever filled), and two
    // element buffers sized for this shape and component count. The field
    // itself changes only at the end, so every element is gathered from the
    // nodal values as they were on entry.
    const size_t comp = (size_t)nbrComp;
    unsigned char* written = (unsigned char*)calloc((size_t)nbrNodes + 1, 1);
    float* copy = (float*)malloc(((size_t)nbrNodes * comp + 1) * sizeof(float));
    float* bufIn = (float*)malloc((size_t)n * comp * sizeof(float));
    float* bufOut = (float*)malloc((size_t)n * comp * sizeof(float));
    if (!written || !copy || !bufIn || !bufOut) {
        printf(" error : orv_LagrangeToBezier: out of memory, values left unchanged \n");
        free(written);
        free(copy);
        free(bufIn);
        free(bufOut);
        return;
    }

    const int nv = orv_VerticesPerElement(shape);
    for (int e = 0; e < nbrElements; ++e) {
        const int* nodes = elementNodes + (size_t)e * n;
        for (int k = 0; k < n; ++k)
            copyNode(bufIn + (size_t)k * comp, values + (size_t)nodes[k] * comp, comp);
        kernel(nbrComp, bufIn, bufOut);
        // The first element holding a non-vertex node decides its values;
        // vertices keep their nodal values, which equal their control values.
        for (int k = nv; k < n; ++k) {
            const int g = nodes[k];
            if (written[g])
                continue;
            copyNode(copy + (size_t)g * comp, bufOut + (size_t)k * comp, comp);
            written[g] = 1;
        }
    }
    for (int g = 0; g < nbrNodes; ++g)
        if (written[g])
            copyNode(values + (size_t)g * comp, copy + (size_t)g * comp, comp);
    free(written);
    free(copy);
    free(bufIn);
    free(bufOut);
}
