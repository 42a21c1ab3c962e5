/* Shared helpers of the geometry library (not part of its interface). */
#ifndef BELUNE_GEOMETRY_INTERNAL_H
#define BELUNE_GEOMETRY_INTERNAL_H

#include <stddef.h>

#include "geometry/geometry.h"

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
                                  double** triParent, CapLink** triLink, int* nbrQua,
                                  double** qua, double** quaParent, CapLink** quaLink,
                                  char* status, int* nbrVer, int* res);

/* A zero-filled work array of the given size (large ones mapped with their
 * pages present), or null; released with geo_WorkFree (null accepted). */
void* geo_WorkAlloc(size_t bytes);
void geo_WorkFree(void* ptr);

/* Signed value of point p against the plane: ((a x + b y) + c z) - d. */
static inline double geo_PlaneValue(const double plane[4], const double* p)
{
    return ((plane[0] * p[0] + plane[1] * p[1]) + plane[2] * p[2]) - plane[3];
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

#endif
