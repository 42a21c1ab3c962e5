// The steps of attaching geometry and solutions to a draw object that need
// no GL: strided copies, the compact arrays with the curved geometry turned
// into Bezier control points, the solution degree and the palette rules.
// The scene window's attachData overloads call them and upload the result.
#ifndef BELUNE_SCENE_ATTACH_H
#define BELUNE_SCENE_ATTACH_H

#include "render/gpuarrays.h"

class OrvDrawObject;
class OrvDrawPalette;

// Nodes per element and geometric degree of a draw type as attaching reads
// them: 0 for types without elements and outside 0..61; degree 0 for the
// vertex, corner and types without a degree.
int orv_AttachNodeCount(int type);
int orv_AttachDegree(int type);

// Contiguous copies of records of the mesh library's arrays, given by the
// addresses of their first and last records (the stride is their distance
// divided by count - 1, 0 for a single record). The vertex copy keeps the
// first three doubles of each record, the row copy the first
// nodesPerRow ints. New arrays (C allocator), null when count < 1 or memory
// runs out.
double* orv_CopyStridedVertices(int count, const double* first, const double* last);
// True when count records of width items run from first to last back to
// back, so that they can be read in place (the mesh library's own arrays).
template <typename T>
bool orv_ContiguousRecords(int count, int width, const T* first, const T* last)
{
    return count <= 1 || (first && last == first + static_cast<long>(width) * (count - 1));
}
float* orv_CopyStridedVertices(int count, const float* first, const float* last);
int* orv_CopyStridedRows(int count, int nodesPerRow, const int* first, const int* last);

// Compact arrays of all nbrElt elements of draw type `type` (nodes per
// element from the type, vertex numbers from 1) with the given scaling;
// curved types (degree 2 and more) have their kept coordinates converted in
// place to Bezier control points. Null when the builder refuses its input
// (one line on standard error).
GpuMeshArrays* orv_ElementArrays(int type, const double scaling[4], int nbrVer, const double* xyz,
                                 int nbrElt, const int* elementNodes);
GpuMeshArrays* orv_ElementArrays(int type, const double scaling[4], int nbrVer, const float* xyz,
                                 int nbrElt, const int* elementNodes);
// As above for the nbrSel elements that selection lists (numbers from 1).
GpuMeshArrays* orv_ElementSubsetArrays(int type, const double scaling[4], int nbrVer,
                                       const double* xyz, int nbrElt, const int* elementNodes,
                                       int nbrSel, const int* selection);
GpuMeshArrays* orv_ElementSubsetArrays(int type, const double scaling[4], int nbrVer,
                                       const float* xyz, int nbrElt, const int* elementNodes,
                                       int nbrSel, const int* selection);

// Degree of a solution of nodesPerEnt values per element on an object of
// draw type `type`: (d + 1)^2 for quadrilateral kinds, (d + 1)(d + 2) / 2
// for triangle kinds, d + 1 for edges, d = 0..10. -1 when the type takes no
// solution or the count fits no degree.
int orv_SolutionDegree(int type, int nodesPerEnt);

// The palette of a field whose range (lo, hi) is known: the ends widened as
// every palette is (an empty range is opened), then the quartiles, all in
// double precision and stored as floats (beyond the float range, as the
// largest float of that sign).
void orv_KnownRangePalette(float lo, float hi, float out[5]);

// Sets the palette of a newly attached solution whose range is not yet
// known, printing the line of the attach: n nodal values (values, double)
// and, for degree 2 and more, their Bezier control values (control, with
// nbrEnt elements of nodesPerEnt control values, identity order). With a
// palette: a forced palette is left ("  Palette forced to [...]"), one with
// values widens to the union, an empty one takes the range ("  Palette set
// to [...]"). Returns false when no range can be made of the values (none
// finite in single precision), leaving the palette as it was.
bool orv_WidenSolutionPalette(OrvDrawPalette* palette, int n, const double* values, int degree,
                              const float* control, int nbrEnt, const int* identity,
                              int nodesPerEnt);

// A palette of the element's own for an attach without a scene palette:
// "create our own palette \n", the range of the n values, and
// "  Palette set to [%le ...]\n". The caller owns it.
OrvDrawPalette* orv_OwnSolutionPalette(int n, const double* values);

#endif
