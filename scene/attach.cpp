// Attaching geometry and solutions: the steps without GL.
#include "scene/attach.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bezier/bezier.h"
#include "render/drawobject.h"
#include "render/drawtypes.h"
#include "render/palette.h"

int orv_AttachNodeCount(int type)
{
    const OrvDrawTypeInfo* row = orv_DrawTypeInfo(type);
    // 0 for a type that has no draw-type row.
    return row ? row->nodes : 0;
}

int orv_AttachDegree(int type)
{
    const OrvDrawTypeInfo* row = orv_DrawTypeInfo(type);
    return row ? row->degree : 0;
}

// Copies count records of `width` items from first on, `stride` bytes apart.
template <typename T>
static T* copyStrided(int count, int width, const T* first, const T* last)
{
    // A null first, or a count or width below 1, gives null. The caller owns a non-null result,
    // allocated with malloc.
    if (count < 1 || width < 1 || !first)
        return nullptr;
    T* out = static_cast<T*>(malloc(sizeof(T) * static_cast<size_t>(count) * width));
    if (!out)
        return nullptr;
    const char* base = reinterpret_cast<const char*>(first);
    // The stride is the byte distance from first to last divided by count - 1. For example, 4
    // records with last 96 bytes after first give a 32-byte stride. A single record, or a null
    // last, gives stride 0.
    const ptrdiff_t stride =
        count > 1 && last ? (reinterpret_cast<const char*>(last) - base) / (count - 1) : 0;
    for (int i = 0; i < count; i++)
        // memcpy: a stride need not keep the alignment of T.
        memcpy(out + static_cast<size_t>(i) * width, base + stride * i, sizeof(T) * width);
    return out;
}

double* orv_CopyStridedVertices(int count, const double* first, const double* last)
{
    return copyStrided(count, 3, first, last);
}

float* orv_CopyStridedVertices(int count, const float* first, const float* last)
{
    return copyStrided(count, 3, first, last);
}

int* orv_CopyStridedRows(int count, int nodesPerRow, const int* first, const int* last)
{
    return copyStrided(count, nodesPerRow, first, last);
}

// Curved geometry: node coordinates to Bezier control points, in place.
static GpuMeshArrays* toControlPoints(int type, GpuMeshArrays* a)
{
    const int degree = orv_AttachDegree(type);
    // Only degree 2 and above is converted. Degree-1 arrays, arrays without indices and a null
    // result from the builder pass through unchanged.
    if (a && degree >= 2 && a->indices)
        orv_LagrangeToBezier(a->nbrVertices, degree, a->xyz, 3, a->nbrElements, a->indices,
                             a->nodesPerElement);
    return a;
}

GpuMeshArrays* orv_ElementArrays(int type, const double scaling[4], int nbrVer, const double* xyz,
                                 int nbrElt, const int* elementNodes)
{
    return toControlPoints(
        type, buildGpuMesh(scaling, nbrVer, xyz, nbrElt, elementNodes, orv_AttachNodeCount(type)));
}

GpuMeshArrays* orv_ElementArrays(int type, const double scaling[4], int nbrVer, const float* xyz,
                                 int nbrElt, const int* elementNodes)
{
    return toControlPoints(
        type, buildGpuMesh(scaling, nbrVer, xyz, nbrElt, elementNodes, orv_AttachNodeCount(type)));
}

GpuMeshArrays* orv_ElementSubsetArrays(int type, const double scaling[4], int nbrVer,
                                       const double* xyz, int nbrElt, const int* elementNodes,
                                       int nbrSel, const int* selection)
{
    return toControlPoints(type,
                           buildGpuMeshSubset(scaling, nbrVer, xyz, nbrElt, nbrSel, elementNodes,
                                              orv_AttachNodeCount(type), selection));
}

GpuMeshArrays* orv_ElementSubsetArrays(int type, const double scaling[4], int nbrVer,
                                       const float* xyz, int nbrElt, const int* elementNodes,
                                       int nbrSel, const int* selection)
{
    return toControlPoints(type,
                           buildGpuMeshSubset(scaling, nbrVer, xyz, nbrElt, nbrSel, elementNodes,
                                              orv_AttachNodeCount(type), selection));
}

// Element shape of a draw type that takes a solution, from its row: the
// surface and face families are triangles or quadrilaterals by their node
// count; plain types with degree + 1 nodes are edges. -1 for the others.
static int solutionShape(int type)
{
    const OrvDrawTypeInfo* row = orv_DrawTypeInfo(type);
    // A type without a row, or with degree below 1, has no solution shape.
    if (!row || row->degree < 1)
        return -1;
    if (row->family == ORV_FAMILY_SURFACE || row->family == ORV_FAMILY_FACE) {
        if (row->nodes == orv_NodesPerElement(OrvShapeTriangle, row->degree))
            return OrvShapeTriangle;
        if (row->nodes == orv_NodesPerElement(OrvShapeQuadrilateral, row->degree))
            return OrvShapeQuadrilateral;
    } else if (row->family == ORV_FAMILY_PLAIN &&
               row->nodes == orv_NodesPerElement(OrvShapeEdge, row->degree)) {
        return OrvShapeEdge;
    }
    return -1;
}

int orv_SolutionDegree(int type, int nodesPerEnt)
{
    const int shape = solutionShape(type);
    if (shape < 0)
        return -1;
    // Degrees 0..10 are tried in order and the first whose value count matches wins. Since degree
    // 0 comes first, one value per entity always gives degree 0 for any shape.
    for (int d = 0; d <= 10; d++) {
        // Degree 0 is one value per element, whatever the shape.
        const int n = d == 0 ? 1 : orv_NodesPerElement(shape, d);
        if (n == nodesPerEnt)
            return d;
    }
    return -1;
}

void orv_KnownRangePalette(float lo, float hi, float out[5])
{
    // A known range is finished like a computed one. For example, lo = hi = 0 becomes (-1e-15,
    // 1e-15) with the quartiles spread between.
    orv_FinishPaletteRange(lo, hi, out);
}

static void printPalette(const char* what, const float v[5])
{
    printf("  Palette %s to [%lg %lg %lg %lg %lg]\n", what, static_cast<double>(v[0]),
           static_cast<double>(v[1]), static_cast<double>(v[2]), static_cast<double>(v[3]),
           static_cast<double>(v[4]));
}

bool orv_WidenSolutionPalette(OrvDrawPalette* palette, int n, const double* values, int degree,
                              const float* control, int nbrEnt, const int* identity,
                              int nodesPerEnt)
{
    float* range = nullptr;
    if (degree < 2) {
        // Below degree 2 the nodal values alone give the range.
        range = OrvDrawObject::computePalette(n, values);
    } else if (!palette->forced) {
        float* nodal = OrvDrawObject::computePalette(n, values);
        if (nodal)
            range = OrvDrawObject::computeHighOrderPalette(nodal, n, degree, control, nbrEnt,
                                                           identity, nodesPerEnt);
        free(nodal);
    }
    bool ok = true;
    // A forced palette is kept as is, reported, and counts as success.
    if (palette->forced) {
        printPalette("forced", palette->values);
    } else if (!range) {
        ok = false;
    } else if (palette->hasValues) {
        // An existing palette grows to cover both ranges. The lower minimum and the higher maximum
        // are finished again, so setValues receives ascending values.
        float* merged = OrvDrawObject::mergePalette(palette->values, range);
        if (merged) {
            palette->setValues(merged);
            printPalette("set", merged);
        }
        free(merged);
    } else {
        palette->setValues(range);
        printPalette("set", range);
    }
    // range may be null here, and free on null does nothing.
    free(range);
    return ok;
}

OrvDrawPalette* orv_OwnSolutionPalette(int n, const double* values)
{
    printf("create our own palette \n");
    // The caller owns the new palette. It stays without values (hasValues false) when the data
    // hold no finite value.
    OrvDrawPalette* palette = new OrvDrawPalette();
    float* range = OrvDrawObject::computePalette(n, values);
    if (range) {
        palette->setValues(range);
        printf("  Palette set to [%le %le %le %le %le]\n", static_cast<double>(range[0]),
               static_cast<double>(range[1]), static_cast<double>(range[2]),
               static_cast<double>(range[3]), static_cast<double>(range[4]));
    }
    free(range);
    return palette;
}
