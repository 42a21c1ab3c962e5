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

// Control values of the inner nodes of one edge of an element: seq holds
// the edge's node numbers from its first vertex (d + 1 of them: the first
// vertex, the inner nodes in order, the second vertex). The edge is
// converted alone, through the edge kernel, each component read from the
// end whose values of that component come first (node by node from both
// ends at once), so that every element holding the edge, of any shape and
// converted in this call or apart, stores the same values to the bit:
// curved sides then meet without a gap. A symmetric edge reads the same
// from both ends, and one component at a time gives what several at once
// give. in and out hold (d + 1) comp values each, flip comp flags.
void convertEdge(Kernel edgeKernel, int d, const float* values, size_t comp, const int* seq,
                 float* in, float* out, unsigned char* flip, float* copy, unsigned char* written)
{
    // Component c of point t of the edge (0 to d from its first vertex).
    auto value = [&](int t, size_t c) { return values[(size_t)seq[t] * comp + c]; };
    for (size_t c = 0; c < comp; ++c) {
        flip[c] = 0;
        for (int t = 0; t <= d / 2; ++t) {
            const float a = value(t, c), b = value(d - t, c);
            if (a < b || b < a) {
                flip[c] = b < a;
                break;
            }
        }
        // The edge kernel's node order: both vertices, then the inner nodes;
        // each component converts apart from the others.
        const int last = flip[c] ? 0 : d;
        in[c] = value(d - last, c);
        in[comp + c] = value(last, c);
        for (int t = 1; t < d; ++t)
            in[(size_t)(t + 1) * comp + c] = value(flip[c] ? d - t : t, c);
    }
    edgeKernel((int)comp, in, out);
    for (int t = 1; t < d; ++t) {
        for (size_t c = 0; c < comp; ++c)
            copy[(size_t)seq[flip[c] ? d - t : t] * comp + c] = out[(size_t)(t + 1) * comp + c];
        written[seq[t]] = 1;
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
    // values of the written nodes (only those cells are ever filled), and
    // element and edge buffers sized for this shape and component count. The field
    // itself changes only at the end, so every element is gathered from the
    // nodal values as they were on entry.
    const size_t comp = (size_t)nbrComp;
    unsigned char* written = (unsigned char*)calloc((size_t)nbrNodes + 1, 1);
    float* copy = (float*)malloc(((size_t)nbrNodes * comp + 1) * sizeof(float));
    float* bufIn = (float*)malloc((size_t)n * comp * sizeof(float));
    float* bufOut = (float*)malloc((size_t)n * comp * sizeof(float));
    float* edgeIn = (float*)malloc((size_t)(degree + 1) * comp * sizeof(float));
    float* edgeOut = (float*)malloc((size_t)(degree + 1) * comp * sizeof(float));
    unsigned char* flip = (unsigned char*)malloc(comp);
    auto release = [&] {
        free(written);
        free(copy);
        free(bufIn);
        free(bufOut);
        free(edgeIn);
        free(edgeOut);
        free(flip);
    };
    if (!written || !copy || !bufIn || !bufOut || !edgeIn || !edgeOut || !flip) {
        printf(" error : orv_LagrangeToBezier: out of memory, values left unchanged \n");
        release();
        return;
    }

    const int nv = orv_VerticesPerElement(shape);
    const int* ends = nullptr;
    const int nbrEdges = orv_ShapeEdges(shape, &ends);
    const int edgeEnd = nv + nbrEdges * (degree - 1); // the first node past the edges
    const Kernel edgeKernel = kernelFor(OrvShapeEdge, degree);
    int seq[ORV_MAX_DEGREE + 1];
    for (int e = 0; e < nbrElements; ++e) {
        const int* nodes = elementNodes + (size_t)e * n;
        // The element's own conversion, for its face and interior nodes
        // (degree-2 edges, triangles and tetrahedra have none).
        if (edgeEnd < n) {
            for (int k = 0; k < n; ++k)
                copyNode(bufIn + (size_t)k * comp, values + (size_t)nodes[k] * comp, comp);
            kernel(nbrComp, bufIn, bufOut);
        }
        // Then its edges, each from its own nodes alone: the first element
        // holding an edge converts it.
        for (int k = 0; k < nbrEdges; ++k) {
            const int* inner = nodes + nv + k * (degree - 1);
            if (written[inner[0]])
                continue;
            seq[0] = nodes[ends[2 * k]];
            for (int t = 1; t < degree; ++t)
                seq[t] = inner[t - 1];
            seq[degree] = nodes[ends[2 * k + 1]];
            convertEdge(edgeKernel, degree, values, comp, seq, edgeIn, edgeOut, flip, copy, written);
        }
        // The first element holding a face or interior node decides its
        // values; vertices keep their nodal values, which equal their
        // control values.
        for (int k = edgeEnd; k < n; ++k) {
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
    release();
}
