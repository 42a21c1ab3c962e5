// Builders of the compact arrays that go to a GPU buffer: only the vertices
// that an object's elements use, renumbered from 0 in order of first use,
// with single-precision coordinates normalised by the buffer's box.
#ifndef BELUNE_RENDER_GPUARRAYS_H
#define BELUNE_RENDER_GPUARRAYS_H

// Compact vertex and index arrays of one draw object. The caller owns the
// record and its arrays (C allocator); release it with freeGpuMeshArrays.
struct GpuMeshArrays {
    int nbrVertices;     // vertices kept
    int nbrElements;     // elements (segments for the cut-plane outline)
    int nodesPerElement; // nodes per element (0 for the cut-plane outline)
    int* indices;   // 0-based indices into xyz; null when all vertices are kept without elements
    float* xyz;     // 3 * nbrVertices normalised coordinates
    float* normals; // 3 * nbrVertices normals (buildGpuMeshWithNormals), else null
};

// Single-precision copy of solution values in a chosen order. Owned by the
// caller; release it with freeGpuSolutionArray.
struct GpuSolutionArray {
    int count;          // nbrEntities * nodesPerEntity
    int nbrEntities;    // entities
    int nodesPerEntity; // nodes per entity
    int* indices;       // count positions into the input values
    float* values;      // values[i] = input[indices[i]]
};

// Centre (scaling[0..2]) and factor scaling[3] = 1 / largest extent of the
// box (xmin, xmax, ymin, ymax, zmin, zmax); the factor is 1 when that extent
// is not positive. A point p is normalised as (p - centre) * factor.
void computeSceneScaling(const double box[6], double scaling[4]);

// Compact arrays of nbrElt elements of nodesPerElement vertex numbers from
// 1 (element e at e * nodesPerElement). With nbrElt 0 every vertex is kept
// in its own order and indices is null. Returns null, with one line on
// standard error, when a vertex number lies outside 1..nbrVer, when
// elements are announced without their arrays, or when memory runs out.
//
// xyz holds 3 coordinates per vertex (vertex k from 0 at 3k); scaling comes
// from computeSceneScaling.
GpuMeshArrays* buildGpuMesh(const double scaling[4], int nbrVer, const double* xyz, int nbrElt,
                            const int* elementNodes, int nodesPerElement);
GpuMeshArrays* buildGpuMesh(const double scaling[4], int nbrVer, const float* xyz, int nbrElt,
                            const int* elementNodes, int nodesPerElement);
// As buildGpuMesh; each kept vertex also takes its normal (3 floats of nrm
// at its old index) into normals.
GpuMeshArrays* buildGpuMeshWithNormals(const double scaling[4], int nbrVer, const float* xyz,
                                       const float* nrm, int nbrElt, const int* elementNodes,
                                       int nodesPerElement);
// As buildGpuMesh over the elements whose numbers (from 1) the selection
// lists: nbrSel of them, or the first nbrElt when nbrSel is 0. Null (one
// line on standard error) for a selection number outside 1..nbrElt.
GpuMeshArrays* buildGpuMeshSubset(const double scaling[4], int nbrVer, const double* xyz,
                                  int nbrElt, int nbrSel, const int* elementNodes,
                                  int nodesPerElement, const int* selection);
GpuMeshArrays* buildGpuMeshSubset(const double scaling[4], int nbrVer, const float* xyz, int nbrElt,
                                  int nbrSel, const int* elementNodes, int nodesPerElement,
                                  const int* selection);

// Float copy of nbrEntities * nodesPerEntity values, in the order given by
// order (count 0-based positions into values, copied) or 0..count - 1.
// Returns null when nbrEntities or nodesPerEntity is below 1, values is
// null, or memory runs out.
GpuSolutionArray* buildSolutionArray(const double* values, int nbrEntities, const int* order,
                                     int nodesPerEntity);

// The twelve edges of the box (boxOnly) or the polygon in which the plane
// a x + b y + c z = d (plane = a, b, c, d) cuts the box, as line segments
// with normalised end points. A plane that misses the box gives a record
// with no vertices. Returns null only when memory runs out.
GpuMeshArrays* buildCutPlaneOutline(const double scaling[4], const double bbox[6],
                                    const float plane[4], bool boxOnly);

// New array of 3n normalised coordinates (null when n < 1 or xyz is null).
float* normalizeCoordinates(const double scaling[4], int n, const double* xyz);
float* normalizePoints(const double scaling[4], int n, const double* xyz);
float* normalizeCoordinates(const double scaling[4], int n, const float* xyz);
// 2-D points (two doubles each); the third output coordinate is 0.
float* normalizeCoordinates2D(const double scaling[4], int n, const double* xy);

// New array of m * n ints: the first m numbers of each of the n rows minus
// one (m is capped to the row width). Null when n < 1, m < 1 or rows null.
int* toZeroBasedIndices(int m, int n, const int (*rows)[3]);
int* toZeroBasedIndices(int m, int n, const int (*rows)[4]);
int* toZeroBasedIndices(int m, int n, const int (*rows)[2]);

// Two analytic fields for trying out the colouring.
float orv_TestField1(double x, double y); // x y + (x^2 + y^2) + 10
float orv_TestField2(double x, double y); // x + (x^2 y + (y^3 + x^3) - 5) - y

// Release a record and its arrays (null accepted).
void freeGpuMeshArrays(GpuMeshArrays* arrays);
void freeGpuSolutionArray(GpuSolutionArray* arrays);

#endif
