/* Shared helpers of the geometry library (not part of its interface). */
#ifndef BELUNE_GEOMETRY_INTERNAL_H
#define BELUNE_GEOMETRY_INTERNAL_H

#include <float.h>
#include <math.h>
#include <stddef.h>

#include "geometry/geometry.h"

/* Type codes of degree 2 to 5 come in blocks of GEO_TYP_BLOCK from
 * ORV_TYP_EDGE_P2, those of degree 6 to 10 from GEO_TYP_DEGREE6; in a
 * block, edge, triangle, quadrilateral, tetrahedron, hexahedron, pyramid,
 * prism. */
enum { GEO_TYP_BLOCK = 7, GEO_TYP_DEGREE6 = 40 };

/* Volume shapes in the order the geometry walks them. */
enum { GEO_TET = 0, GEO_PYR = 1, GEO_PRI = 2, GEO_HEX = 3 };

/* 1 when typ (7 to 74) names a tetrahedron, pyramid, prism or hexahedron;
 * *shape and *deg (1 to 10) are then set. 0 otherwise. */
int geo_VolumeKind(int typ, int* shape, int* deg);

/* Volume type code of a shape at degree 1 to 10. */
int geo_VolumeCode(int shape, int deg);

/* The node-ordering shape (OrvShape*) of a shape. */
int geo_BezierShape(int shape);

/* Faces, edges and vertices of a shape. */
int geo_NbrFaces(int shape);
int geo_NbrEdges(int shape);
int geo_NbrVertices(int shape);

/* Face node list (local indices) of face fac of a shape at degree 1 to 10. */
const int* geo_FaceList(int shape, int deg, int fac, int* nbrNod);

/* Edge node list (deg + 1 local indices) of edge edg at degree 1 to 4. */
const int* geo_EdgeList(int shape, int deg, int edg);

/* The kind's connectivity held by the record (element e's nodes at
 * e * *nodPerEnt), or null; *nbrEnt and *nodPerEnt are set (0 when null). */
const int* geo_Connectivity(OrvObject* obj, int typ, int* nbrEnt, int* nodPerEnt);

/* The double-precision vertex coordinates of the record (vertex v at 3 v),
 * or null; *nbrVer is set (0 when null). obj must not be null. */
const double* geo_Vertices(OrvObject* obj, int* nbrVer);

/* Argument checks shared by the capping and the curved section (see
 * capping.cpp): presets every output, returns the vertex coordinates or null
 * with *res the result to return (2 bad argument, 0 no vertex). */
const double* geo_SectionPrologue(OrvObject* obj, const double plane[4], int nbrCutEnt,
                                  const int* lstCutEnt, int* nbrTri, double** tri,
                                  double** triParent, CapLink** triLink, int* nbrQua, double** qua,
                                  double** quaParent, CapLink** quaLink, char* status, int* nbrVer,
                                  int* res);

/* Threads: geo_ThreadCount is the number the routines may use, one per
 * core; geo_ThreadsFor(work, grain) is that number cut to one thread per
 * grain of work, at least 1. geo_SetThreadCount(n) makes every routine use
 * exactly n threads whatever its work (for tests and benchmarks; 0 goes
 * back to one per core). */
int geo_ThreadCount(void);
void geo_SetThreadCount(int nbrThreads);
int geo_ThreadsFor(size_t work, size_t grain);

/* First element of share t (0 to nbrShares) of n elements split evenly. */
static inline size_t geo_ShareStart(size_t n, int nbrShares, int t)
{
    return n * (size_t)t / (size_t)nbrShares; /* n is far below 2^58 */
}

/* A zero-filled work array of the given size (large ones mapped in huge
 * pages where the system allows, their pages made present by the first
 * write), or null; released with geo_WorkFree (null accepted). */
void* geo_WorkAlloc(size_t bytes);
void geo_WorkFree(void* ptr);

/* Signed value of point p against the plane: ((a x + b y) + c z) - d. */
static inline double geo_PlaneValue(const double plane[4], const double* p)
{
    return ((plane[0] * p[0] + plane[1] * p[1]) + plane[2] * p[2]) - plane[3];
}

/* The plane scaled by a power of two (exact, so that no side changes) when
 * its coefficients are so large that its values could overflow: the
 * largest then lies in [1, 2). Any other plane is copied as it is. */
static inline void geo_ScalePlane(const double in[4], double out[4])
{
    double m = 0;
    for (int i = 0; i < 4; i++)
        m = fabs(in[i]) > m ? fabs(in[i]) : m;
    int e = 0;
    if (m > 0x1p100 && m <= DBL_MAX)
        frexp(m, &e);
    for (int i = 0; i < 4; i++)
        out[i] = e ? ldexp(in[i], 1 - e) : in[i];
}

/* Squared distance between two points. */
static inline double geo_SqDist(const double* a, const double* b)
{
    const double x = b[0] - a[0], y = b[1] - a[1], z = b[2] - a[2];
    return x * x + y * y + z * z;
}

/* 1 when the n node numbers all lie in 1..nbrVer. */
static inline int geo_NodesInRange(const int* nod, int n, int nbrVer)
{
    for (int i = 0; i < n; i++)
        if (nod[i] < 1 || nod[i] > nbrVer)
            return 0;
    return 1;
}

#ifdef __cplusplus
#include <functional>
/* Runs fn(t) for t = 0 to nbrThreads - 1, each on a thread of its own (t = 0
 * on the caller's), and returns when all have ended; a thread that cannot be
 * started leaves its share to the caller's thread. */
void geo_Parallel(int nbrThreads, const std::function<void(int)>& fn);
#endif

#endif
