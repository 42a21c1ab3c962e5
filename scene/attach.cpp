// Attaching geometry and solutions: the steps without GL.
#include "scene/attach.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bezier/bezier.h"
#include "render/drawobject.h"
#include "render/palette.h"
#include "scene/drawtypes.h"

int orv_AttachNodeCount(int type) {
  if (type < 0 || type >= ORV_NBR_DRAW_TYPES) return 0;
  return DrawTypeNodeCount[type];
}

int orv_AttachDegree(int type) {
  if (type < 2 || type >= ORV_NBR_DRAW_TYPES) return 0;
  return DrawTypeDegree[type - 2];
}

// Copies count records of `width` items from first on, `stride` bytes apart.
template <typename T>
static T* copyStrided(int count, int width, const T* first, const T* last) {
  if (count < 1 || width < 1 || !first) return nullptr;
  T* out = static_cast<T*>(malloc(sizeof(T) * static_cast<size_t>(count) * width));
  if (!out) return nullptr;
  const char* base = reinterpret_cast<const char*>(first);
  const ptrdiff_t stride =
      count > 1 && last ? (reinterpret_cast<const char*>(last) - base) / (count - 1) : 0;
  for (int i = 0; i < count; i++)
    // memcpy: a stride need not keep the alignment of T.
    memcpy(out + static_cast<size_t>(i) * width, base + stride * i, sizeof(T) * width);
  return out;
}

double* orv_CopyStridedVertices(int count, const double* first, const double* last) {
  return copyStrided(count, 3, first, last);
}

float* orv_CopyStridedVertices(int count, const float* first, const float* last) {
  return copyStrided(count, 3, first, last);
}

int* orv_CopyStridedRows(int count, int nodesPerRow, const int* first, const int* last) {
  return copyStrided(count, nodesPerRow, first, last);
}

// Curved geometry: node coordinates to Bezier control points, in place.
static GpuMeshArrays* toControlPoints(int type, GpuMeshArrays* a) {
  const int degree = orv_AttachDegree(type);
  if (a && degree >= 2 && a->indices)
    orv_LagrangeToBezier(a->nbrVertices, degree, a->xyz, 3, a->nbrElements, a->indices,
                         a->nodesPerElement);
  return a;
}

GpuMeshArrays* orv_ElementArrays(int type, const double scaling[4], int nbrVer, const double* xyz,
                                 int nbrElt, const int* elementNodes) {
  return toControlPoints(
      type, buildGpuMesh(scaling, nbrVer, xyz, nbrElt, elementNodes, orv_AttachNodeCount(type)));
}

GpuMeshArrays* orv_ElementArrays(int type, const double scaling[4], int nbrVer, const float* xyz,
                                 int nbrElt, const int* elementNodes) {
  return toControlPoints(
      type, buildGpuMesh(scaling, nbrVer, xyz, nbrElt, elementNodes, orv_AttachNodeCount(type)));
}

GpuMeshArrays* orv_ElementSubsetArrays(int type, const double scaling[4], int nbrVer,
                                       const double* xyz, int nbrElt, const int* elementNodes,
                                       int nbrSel, const int* selection) {
  return toControlPoints(type, buildGpuMeshSubset(scaling, nbrVer, xyz, nbrElt, nbrSel,
                                                  elementNodes, orv_AttachNodeCount(type),
                                                  selection));
}

GpuMeshArrays* orv_ElementSubsetArrays(int type, const double scaling[4], int nbrVer,
                                       const float* xyz, int nbrElt, const int* elementNodes,
                                       int nbrSel, const int* selection) {
  return toControlPoints(type, buildGpuMeshSubset(scaling, nbrVer, xyz, nbrElt, nbrSel,
                                                  elementNodes, orv_AttachNodeCount(type),
                                                  selection));
}

int orv_SolutionDegree(int type, int nodesPerEnt) {
  const int shape = orv_DrawTypeShape(type);
  for (int d = 0; d <= 10; d++) {
    int n = 0;
    switch (shape) {
      case ORV_SHAPE_EDGE: n = d + 1; break;
      case ORV_SHAPE_TRIANGLE: n = (d + 1) * (d + 2) / 2; break;
      case ORV_SHAPE_QUAD: n = (d + 1) * (d + 1); break;
      default: return -1;
    }
    if (n == nodesPerEnt) return d;
  }
  return -1;
}

void orv_KnownRangePalette(float lo, float hi, float out[5]) { orv_FinishPaletteRange(lo, hi, out); }

static void printPalette(const char* what, const float v[5]) {
  printf("  Palette %s to [%lg %lg %lg %lg %lg]\n", what, static_cast<double>(v[0]),
         static_cast<double>(v[1]), static_cast<double>(v[2]), static_cast<double>(v[3]),
         static_cast<double>(v[4]));
}

bool orv_WidenSolutionPalette(OrvDrawPalette* palette, int n, const double* values, int degree,
                              const float* control, int nbrEnt, const int* identity,
                              int nodesPerEnt) {
  float* range = nullptr;
  if (degree < 2) {
    range = OrvDrawObject::computePalette(n, values);
  } else if (!palette->forced) {
    float* nodal = OrvDrawObject::computePalette(n, values);
    if (nodal)
      range = OrvDrawObject::computeHighOrderPalette(nodal, n, degree, control, nbrEnt, identity,
                                                     nodesPerEnt);
    free(nodal);
  }
  bool ok = true;
  if (palette->forced) {
    printPalette("forced", palette->values);
  } else if (!range) {
    ok = false;
  } else if (palette->hasValues) {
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
  free(range);
  return ok;
}

OrvDrawPalette* orv_OwnSolutionPalette(int n, const double* values) {
  printf("create our own palette \n");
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
