// orv_LagrangeToBezier: converts the nodal values of all elements of one
// shape and degree, sharing one value array, into Bezier control values in
// place, through the generated kernel of the shape and degree.
#include "bezier/bezier.h"
#include "bezier/kernels/kernels.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

typedef void (*Kernel)(int, const float*, float*);

// Kernel of a shape and degree 2..10, or null when the shape has none at
// that degree (the call then warns and leaves the values unchanged).
Kernel kernelFor(int shape, int degree)
{
    static const Kernel edge[11] = {
        nullptr, nullptr, LagrangeToBezierEdgeP2, LagrangeToBezierEdgeP3,
        LagrangeToBezierEdgeP4, LagrangeToBezierEdgeP5, LagrangeToBezierEdgeP6,
        LagrangeToBezierEdgeP7, LagrangeToBezierEdgeP8, LagrangeToBezierEdgeP9,
        LagrangeToBezierEdgeP10};
    static const Kernel tri[11] = {
        nullptr, nullptr, LagrangeToBezierTriP2, LagrangeToBezierTriP3,
        LagrangeToBezierTriP4, LagrangeToBezierTriP5, LagrangeToBezierTriP6,
        LagrangeToBezierTriP7, LagrangeToBezierTriP8, LagrangeToBezierTriP9,
        LagrangeToBezierTriP10};
    static const Kernel quad[11] = {
        nullptr, nullptr, LagrangeToBezierQuadQ2, LagrangeToBezierQuadQ3,
        LagrangeToBezierQuadQ4, LagrangeToBezierQuadQ5, LagrangeToBezierQuadQ6,
        LagrangeToBezierQuadQ7, LagrangeToBezierQuadQ8, LagrangeToBezierQuadQ9,
        LagrangeToBezierQuadQ10};
    static const Kernel tet[11] = {
        nullptr, nullptr, LagrangeToBezierTetraP2, LagrangeToBezierTetraP3,
        LagrangeToBezierTetraP4, LagrangeToBezierTetraP5, LagrangeToBezierTetraP6,
        nullptr, nullptr, nullptr, nullptr};
    static const Kernel pyr[11] = {
        nullptr, nullptr, LagrangeToBezierPyramidP2, LagrangeToBezierPyramidP3,
        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    static const Kernel pri[11] = {
        nullptr, nullptr, LagrangeToBezierPrismP2, LagrangeToBezierPrismP3,
        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    static const Kernel hex[11] = {
        nullptr, nullptr, LagrangeToBezierHexaQ2, LagrangeToBezierHexaQ3,
        nullptr, nullptr, LagrangeToBezierHexaQ6, nullptr, nullptr, nullptr, nullptr};
    static const Kernel* const byShape[ORV_SHAPE_COUNT] = {edge, tri, quad, tet, pyr, pri, hex};
    return byShape[shape][degree];
}

// Element name used in the warning for a shape without a kernel.
const char* const kShapeWord[ORV_SHAPE_COUNT] = {"EdgeP", "TriP", "QuadQ", "TetraP",
                                                 "PyramidP", "PrismP", "HexaQ"};

} // namespace

void orv_LagrangeToBezier(int nbrNodes, int degree, float* values, int nbrComp,
                          int nbrElements, const int* elementNodes, int nodesPerElement)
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

    // Work storage of this call: written flags, a copy of the field, and two
    // element buffers sized for this shape and component count.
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
    memcpy(copy, values, (size_t)nbrNodes * comp * sizeof(float));

    const int nv = orv_VerticesPerElement(shape);
    for (int e = 0; e < nbrElements; ++e) {
        const int* nodes = elementNodes + (size_t)e * n;
        // Gather from the field as it stood on entry.
        for (int k = 0; k < n; ++k)
            memcpy(bufIn + (size_t)k * comp, values + (size_t)nodes[k] * comp,
                   comp * sizeof(float));
        kernel(nbrComp, bufIn, bufOut);
        // The first element holding a non-vertex node decides its values.
        for (int k = nv; k < n; ++k) {
            const int g = nodes[k];
            if (written[g])
                continue;
            memcpy(copy + (size_t)g * comp, bufOut + (size_t)k * comp, comp * sizeof(float));
            written[g] = 1;
        }
    }
    memcpy(values, copy, (size_t)nbrNodes * comp * sizeof(float));
    free(written);
    free(copy);
    free(bufIn);
    free(bufOut);
}
