/* geometry: faces, boundary surfaces, plane cuts and caps of the volume
 * elements of a mesh record, and the solution values carried onto them.
 *
 * Conventions: element and vertex numbers count from 1 (record 0 of every
 * array that a routine makes exists and is not used, unless said otherwise);
 * local node indices count from 0 in the shared high-order node order.
 * Routines return 0 on success and 2 on a failed argument check, with their
 * message in the message half of the status buffer (passed last); arrays a
 * routine makes come from the C allocator and belong to the caller, and an
 * empty list is a null array. A plane (a, b, c, d) is the set
 * a x + b y + c z = d; one whose coefficients are so large that its values
 * could overflow is first scaled by a power of two. The routines spread
 * large work over the cores; their results do not depend on how many. */
#ifndef BELUNE_GEOMETRY_H
#define BELUNE_GEOMETRY_H

#include "meshlib/meshlib.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ------------------------------------------------------------------------ */
/* Records                                                                  */
/* ------------------------------------------------------------------------ */

/* The face of a volume element a listed face came from. */
typedef struct FaceLink {
    int volTyp; /* volume type code of the element */
    int volEnt; /* element number, from 1 */
    int volFac; /* local face index, from 0 */
} FaceLink;

/* The volume face on which a surface element of the mesh lies. For a
 * triangle, ori0..ori2 are the positions in the surface triangle's vertex
 * list of the face's vertices 0, 1, 2. For a quadrilateral, ori2 is the
 * position in the face's vertex list of the surface element's vertex 0,
 * ori1 is 1 when both turn the same way (else 0) and ori0 = 1 - ori1. */
typedef struct SurfaceFaceLink {
    int volTyp, volEnt, volFac;
    int ori0, ori1, ori2;
} SurfaceFaceLink;

/* The element a cap was cut from. */
typedef struct CapLink {
    int typ; /* parent element type code */
    int ent; /* parent element number, from 1 */
    int ref; /* parent element reference (not set by the curved section) */
} CapLink;

/* Largest face of degree 4 (the Q4 quadrilateral) and largest face list of
 * any degree (the Q10 quadrilateral). */
enum { ORV_FACE_MAX_NODES = 25, ORV_FACE_LIST_MAX = 121 };

/* ------------------------------------------------------------------------ */
/* Face and edge tables                                                     */
/* ------------------------------------------------------------------------ */

/* Local node list of face fac of the volume kind typ (codes 7 to 74 that name
 * a tetrahedron, pyramid, prism or hexahedron of degree 1 to 10): the face's
 * vertices, the inner nodes of its edges, then its inner nodes, in the node
 * order of a triangle or quadrilateral of the same degree.
 * Returns 0; 2 with "Type %d is not handled in GetEntityFaces ! \n" for a
 * code that is no volume kind, 2 without message for a face index out of
 * range or a null status (outputs untouched then).
 *
 * nbrNod, nodes must not be null; nodes has room for 121 ints */
int GetEntityFaces(int typ, int fac, int* nbrNod, int* nodes, char* status);

/* The same face of element ent of kind typ (7 to 31) of the mesh, as its
 * vertex numbers. Returns 0, or 2 (null record, null status, type message,
 * face or element out of range, kind without connectivity; outputs untouched).
 *
 * nodes has room for 25 ints */
int orv_GetEntityFaceVertices(OrvObject* obj, int ent, int typ, int fac, int* nbrNod, int* nodes,
                              char* status);

/* Face record of element ent of kind typ (7 to 31): *nbrFac faces (4, 5, 5
 * or 6), nbrNodFac[f] nodes of face f, its vertex numbers in row f of nodes.
 * *nbrFac is set to 0 first. Returns 0, or 2 as orv_GetEntityFaceVertices.
 *
 * nbrFac must not be null */
int orv_GetElementFaces(OrvObject* obj, int ent, int typ, int* nbrFac, int nbrNodFac[6],
                        int nodes[6][ORV_FACE_MAX_NODES], char* status);

/* Edge record of element ent of kind typ (7 to 31): *nbrEdg edges (6, 8, 9
 * or 12), edge k in row k as its two end vertices then its inner nodes from
 * the first end. *nbrEdg is set to 0 first. Returns 0, or 2 as above.
 *
 * nbrEdg must not be null */
int orv_GetElementEdges(OrvObject* obj, int ent, int typ, int* nbrEdg, int nodes[12][5],
                        char* status);

/* Fetches the face record of every element of the kinds 7 to 10 and discards
 * it (a consistency walk). Returns 0, or 2 for a null record or status. */
int orv_TestElementFaces(OrvObject* obj, char* status);

/* *nbrEdg = number of distinct edges of the degree-1 volume elements.
 * Returns 0, or 2 for a null record or status (*nbrEdg 0 when not null). */
int orv_CountUniqueEdges(OrvObject* obj, int* nbrEdg, char* status);

/* ------------------------------------------------------------------------ */
/* Boundary faces and volume surfaces                                       */
/* ------------------------------------------------------------------------ */

/* Faces met exactly once among the listed elements of kind typ (7 to 31),
 * face after face in element order and face order, each with its nodes in
 * its own face node order and a FaceLink. Elements whose face record fails
 * or whose node numbers leave 1..vertex count print
 * "  .... problem id entity %d iEnt %d [0-%d] nbrFac %d \n" and are skipped.
 * Every output is set (0 or null) first. Returns 0, or 2 for a null record
 * or status, or a null count or array output.
 *
 * lstEnt holds nbrEnt element numbers (may be null when nbrEnt is 0) */
int orv_GetBoundaryFacesOfEntities(OrvObject* obj, int typ, int nbrEnt, const int* lstEnt,
                                   int* nbrTri, int** triNod, FaceLink** triLnk, int* nodPerTri,
                                   int* nbrQua, int** quaNod, FaceLink** quaLnk, int* nodPerQua,
                                   char* status);

/* The same for a list mixing kinds: element i has kind lstTyp[i]. */
int orv_GetBoundaryFacesOfMixedEntities(OrvObject* obj, int nbrEnt, const int* lstEnt,
                                        const int* lstTyp, int* nbrTri, int** triNod,
                                        FaceLink** triLnk, int* nodPerTri, int* nbrQua,
                                        int** quaNod, FaceLink** quaLnk, int* nodPerQua,
                                        char* status);

/* Boundary faces of every reference region of kind typ (7 to 31). The
 * mesh's own triangles and quadrilaterals of the same degree are matched
 * first: a boundary face that is a surface element is not listed; instead
 * record s (from 1) of triSurf / quaSurf receives its volume face and
 * orientation. Per reference k (ascending, (*refs)[k]): (*nbrTriRef)[k]
 * triangles with nodes (*triNod)[k] and links (*triLnk)[k], likewise for
 * quadrilaterals. Topologically invalid elements are left out.
 * Every output is set first; *zero is set to 0. Returns 0 (also when the
 * kind is empty), or 2 for a null record or status, and 2 with
 * "Type %d is not handled in GetEntityFaces ! \n" for a code that is no
 * volume kind of degree 1 to 4. An element whose face record still fails
 * prints "  .... problem id entity with iEnt %d [0-%d] nbrFac %d \n" and is
 * skipped.
 *
 * triSurf, quaSurf: count + 1 records each for the mesh's triangles /
 * quadrilaterals of the kind's degree, or null to skip the records */
int orv_ExtractSurfaceFromVolumeByReference(OrvObject* obj, int typ, int* nbrRef, int* zero,
                                            int** refs, int** nbrTriRef, int*** triNod,
                                            FaceLink*** triLnk, SurfaceFaceLink* triSurf,
                                            int* nodPerTri, int** nbrQuaRef, int*** quaNod,
                                            FaceLink*** quaLnk, SurfaceFaceLink* quaSurf,
                                            int* nodPerQua, char* status);

/* The boundary faces of the whole kind typ at once, surface elements
 * matched as above; prints "  Creation of ... from the volume mesh" when it
 * lists a new face. Returns 0, or 2 as above. */
int orv_ExtractSurfaceFromVolume(OrvObject* obj, int typ, int* nbrTri, int** triNod,
                                 FaceLink** triLnk, SurfaceFaceLink* triSurf, int* nodPerTri,
                                 int* nbrQua, int** quaNod, FaceLink** quaLnk,
                                 SurfaceFaceLink* quaSurf, int* nodPerQua, char* status);

/* The same over the four volume kinds of degree deg (1 to 4), tetrahedra,
 * pyramids, prisms, hexahedra; the surface records get only volTyp, volEnt,
 * volFac. Returns 0, or 2 for a null record or status. */
int orv_ExtractSurfaceFromVolumeOfDegree(OrvObject* obj, int deg, int* nbrTri, int** triNod,
                                         FaceLink** triLnk, SurfaceFaceLink* triSurf,
                                         int* nodPerTri, int* nbrQua, int** quaNod,
                                         FaceLink** quaLnk, SurfaceFaceLink* quaSurf,
                                         int* nodPerQua, char* status);

/* ------------------------------------------------------------------------ */
/* Elements cut by a plane                                                  */
/* ------------------------------------------------------------------------ */

/* Elements of kind typ with nodes on both sides of the plane (a vertex on
 * the plane counts as negative), ascending. Elements with a node number
 * outside 1..vertex count are left out. Returns 0, or 2 for a null record,
 * status or output.
 *
 * *lstCutEnt is null when no element is cut */
int orv_GetCutEntities(OrvObject* obj, const double plane[4], int typ, int* nbrCutEnt,
                       int** lstCutEnt, char* status);

/* The same grouped by reference: (*refs)[k] ascending, (*nbrCutEnt)[k]
 * elements in (*lstCutEnt)[k] (an array also when empty); invalid elements
 * are left out. Returns 0, or 2 for a null record, status or output. */
int orv_GetCutEntitiesByReference(OrvObject* obj, const double plane[4], int typ, int* nbrRef,
                                  int** refs, int** nbrCutEnt, int*** lstCutEnt, char* status);

/* The same with the kind's grouping kept by the caller, so that a moving
 * plane does not group the kind again: refs[0..nbrRef-1] are the kind's
 * references, ascending, as orv_SortEntitiesByReference lists them;
 * (*nbrCutEnt)[k] and (*lstCutEnt)[k] are those of refs[k] (an array also
 * when empty). A cut element whose reference is not listed is left out.
 * Nothing is made when nbrRef < 1. Returns 0, or 2 as orv_GetCutEntities or
 * when memory runs out (outputs null). */
int orv_GetCutEntitiesOfReferences(OrvObject* obj, const double plane[4], int typ, int nbrRef,
                                   const int* refs, int** nbrCutEnt, int*** lstCutEnt,
                                   char* status);

/* Cut elements of the four volume kinds of degree deg (1 to 4) in the order
 * tetrahedra, pyramids, prisms, hexahedra, with their type codes. A degree
 * out of range returns 0 with the outputs untouched. */
int orv_GetCutEntitiesOfDegree(OrvObject* obj, const double plane[4], int deg, int* nbrCutEnt,
                               int** lstCutEnt, int** lstCutTyp, char* status);

/* Elements to cap, by the side rule of the section that fills them, so that
 * a plane through a layer of vertices is filled once, by the elements on
 * its negative side: of a degree-1 kind typ (7 to 10) those with a vertex
 * strictly below the plane (signed value below -1e-5) and one on or above
 * it (the rule of orv_Cappingtet); of P2 tetrahedra (14) those with a
 * vertex below (value below 0) and one on or above (the rule of the
 * crossing search of orv_CutHOTetrahedra). Elements with a node outside
 * 1..vertex count are left out. Ascending; the list is null when empty (and
 * for any other kind). Returns 0, or 2 for a null record, status or
 * output. */
int orv_GetCapEntities(OrvObject* obj, const double plane[4], int typ, int* nbrCapEnt,
                       int** lstCapEnt, char* status);

/* ------------------------------------------------------------------------ */
/* Solutions on faces                                                       */
/* ------------------------------------------------------------------------ */

/* Values of a volume field of degree deg (0 to 10) on listed faces: row r
 * (from 1) holds the n values of face r in its face node order, n =
 * (deg+1)(deg+2)/2 for a triangle code surfTyp (4, 12, 19, 26) or (deg+1)^2
 * for a quadrilateral code (6, 13, 20, 27). values holds one double per
 * element node of solution type solTyp at degree deg (one per element at
 * degree 0), element e at e * N. Returns a new array of (nbrFac + 1) n
 * doubles, or null with "wrong degree in input\n" or
 * "incompatibility between surface and volume entities\n" on standard
 * error. */
double* orv_GetFaceSolution(int deg, int solTyp, const double* values, int surfTyp, int nbrFac,
                            const FaceLink* links, char* status);

/* Values of volume fields on the mesh's own surface elements through their
 * SurfaceFaceLink records (1 to nbrSurf), each node matched with the face
 * node at the same point. Kind t (0 to nbrKind-1) has solution type
 * solTyps[t], values values[t] and element code volTyps[t]; a kind whose
 * values are null, or whose degree solDegs[t] differs from deg (when solDegs
 * is not null), is skipped. Rows that no record covers are 0. Returns a new
 * array of (nbrSurf + 1) n doubles, or null as orv_GetFaceSolution. */
double* orv_GetOrientedFaceSolution(int deg, const int* solTyps, const double* const* values,
                                    const int* solDegs, const int* volTyps, int nbrKind,
                                    int surfTyp, int nbrSurf, const SurfaceFaceLink* links,
                                    char* status);

/* ------------------------------------------------------------------------ */
/* Capping                                                                  */
/* ------------------------------------------------------------------------ */

/* Plane section of one tetrahedron: at most one triangle (*nbrTri 1) or one
 * quadrilateral (*nbrQua 1), turning counter-clockwise seen from the
 * positive side, with node points (3 doubles per node) and parent
 * coordinates interpolated from parent (4 doubles per vertex). The arrays of
 * the cap made are new (caller frees); both counts are set to 0 first.
 * Returns 0, or 2 for a null record or status.
 *
 * xyz: 4 vertices x 3 doubles; parent: 4 vertices x 4 doubles */
int orv_Cappingtet(OrvObject* obj, const double plane[4], const double* xyz, const double* parent,
                   int* nbrTri, double** triXyz, double** triParent, int* nbrQua, double** quaXyz,
                   double** quaParent, char* status);

/* Caps of the listed elements of the degree-1 kind typ (7 to 10), each
 * element split into tetrahedra along diagonals chosen by global vertex
 * numbers. Per cap i (from 1): tri 3 nodes x 3 doubles at node 3i + j,
 * triParent 3 nodes x 4 doubles, triLink[i]; quadrilaterals likewise with 4
 * nodes. Six new arrays of count + 1 records (caller frees). Elements whose
 * face record fails or whose node numbers leave 1..vertex count print the
 * "problem id entity" line and are left out. Returns 0, or 2 for a null
 * record, status, empty or null list (counts 0, nothing made). */
int orv_capping(OrvObject* obj, const double plane[4], int typ, int nbrCutEnt, const int* lstCutEnt,
                int* nbrTri, double** tri, double** triParent, CapLink** triLink, int* nbrQua,
                double** qua, double** quaParent, CapLink** quaLink, char* status);

/* Kept for its messages only; writes three rows of 0 0 0 1 for type 7.
 * Returns 0. */
int orv_getBarycentricCoordinatesTetra(OrvObject* obj, int typ, int cas, double* out);

/* Crossing of one curved edge of degree deg (1 to 10; another degree ends
 * the process) given by its deg + 1 Bezier control points in edge node
 * order (ends first). *nbrInter = crossings reported (1 for one), point and
 * *param (0 at the first end, 1 at the second) written when it is 1 or more.
 * Returns 0, or 2 for a null record or status. */
int orv_CutEdgeByPlane(OrvObject* obj, const double plane[4], int deg, const double* nodes,
                       int* nbrInter, double point[3], double* param, char* status);

/* Curved plane section of the listed P2 tetrahedra (typ 14): one P2 triangle
 * (6 nodes: vertices, then edge nodes of 01, 12, 20) or one Q2
 * quadrilateral (9 nodes: vertices, edge nodes of 01, 12, 23, 30, centre)
 * per element crossed at 3 or 4 distinct edges. Arrays as orv_capping (6 or
 * 9 nodes per cap); the parent coordinates are the barycentric coordinates
 * in the element whose image is the node (for the centre, the mean of those
 * of the border nodes, as the centre is their mean). The counts are the
 * caps actually filled. Select the elements with orv_GetCapEntities.
 * Returns 0, or 2 as orv_capping. */
int orv_CutHOTetrahedra(OrvObject* obj, const double plane[4], int typ, int nbrCutEnt,
                        const int* lstCutEnt, int* nbrTri, double** tri, double** triParent,
                        CapLink** triLink, int* nbrQua, double** qua, double** quaParent,
                        CapLink** quaLink, char* status);

/* ------------------------------------------------------------------------ */
/* Reference elements                                                       */
/* ------------------------------------------------------------------------ */

/* Reference coordinates of the nodes of kind typ (4 triangle, 6
 * quadrilateral, 7 tetrahedron, 8 pyramid, 9 prism, 10 hexahedron) at degree
 * deg (0 to 10), node after node in node order; *nbrCrd coordinates per node
 * (3, 2, 4, 3, 4, 3). A kind or degree out of range prints its message and
 * ends the process (exit 1). Returns a new array (caller frees). */
double* GetCrdNodByTyp(int typ, int deg, int* nbrCrd);

/* Values of the vertex shape functions of kind typ (6, 7, 8, 9, 10) at the
 * reference point crd; *nbrFct of them (4, 4, 5, 6, 8). Another kind, or a
 * sum away from 1 (pyramid, hexahedron), ends the process (exit 1).
 * Returns a new array (caller frees). */
double* GetBasisFunctionsFromCrdNod(int typ, const double* crd, int* nbrFct);

/* ------------------------------------------------------------------------ */
/* Solution on caps                                                         */
/* ------------------------------------------------------------------------ */

/* Values of a field at the nodes of degree outDeg (0 to 10) of every cap of
 * orv_capping: (*triValues)[i nt + j] for node j of cap triangle i, nt =
 * (outDeg+1)(outDeg+2)/2, likewise quadrilaterals with (outDeg+1)^2.
 * atVertices nonzero: values[v] is the value of vertex v (solDeg ignored,
 * linear inside each parent). Otherwise the field is given per element
 * node: element e's nbrVal values start at values[e nbrVal]; solDeg 0 means
 * one value per element (every cap node takes its parent's value), 1 to 10
 * the element's nodal values, evaluated in Bezier form (pyramids and prisms
 * of degree 4 to 10 warn and are evaluated unconverted). A parent kind
 * outside 7..10 ends the process with its message (exit 1). Both outputs are
 * set first. Returns 0, or 2 for a null record, status, output or degree
 * out of range. */
int orv_EvaluateCappingSolution(OrvObject* obj, int atVertices, int nbrVal, const double* values,
                                int solDeg, int outDeg, int nbrTri, const double* triParent,
                                const CapLink* triLink, double** triValues, int nbrQua,
                                const double* quaParent, const CapLink* quaLink, double** quaValues,
                                char* status);

/* ------------------------------------------------------------------------ */
/* Reference statistics and sub-meshes                                      */
/* ------------------------------------------------------------------------ */

/* Prints, for each reference of the tetrahedra (ascending), its
 * tetrahedron count ("  reference %10d %10d tets. \n"), the statistics of
 * the face table shared by all references, its vertex count
 * ("  Number of Vertex         %d \n") and its boundary faces, the faces of
 * its tetrahedra met once among them ("  Number of boundary faces %d \n").
 * Builds the reference hash of the tetrahedra. Returns 0, or 2 (null record
 * or status, the hash or the table cannot be made, or the face table cannot
 * grow to take a face: the counts of that reference are then not printed
 * and the references after it are not visited). */
int orv_PrintReferenceStatistics(OrvObject* obj, char* status);

/* Compact sub-mesh of the triangles of reference ref, as the reference hash
 * lists them (build it first for triangles, e.g. orv_BuildReferenceHash):
 * *nbrVer local vertices numbered from 0 in order of first use, their
 * coordinates *crd as 3 floats ((x - cx) s, (y - cy) s, (z - cz) s) with
 * scaling = (cx, cy, cz, s); *nbrTri triangles *tri of 3 local numbers; *lst
 * the triangle numbers kept, in the same order. Triangles whose number,
 * reference or vertices are out of range are left out. Every output is
 * cleared first; the caller frees the three arrays.
 * Returns 0 (also when the mesh has no triangle), or 2 (null argument, no
 * list of the reference in the hash, allocation failure; text in status). */
int orv_ExtractTrianglesOfReference(OrvObject* obj, int ref, const double* scaling, int* nbrVer,
                                    int* nbrTri, float** crd, int** tri, int** lst, char* status);

/* The same for the edges (2 local numbers each). */
int orv_ExtractEdgesOfReference(OrvObject* obj, int ref, const double* scaling, int* nbrVer,
                                int* nbrEdg, float** crd, int** edg, int** lst, char* status);

/* The same for the quadrilaterals (4 local numbers each), found by scanning
 * every quadrilateral: no reference hash is needed. */
int orv_ExtractQuadrilateralsOfReference(OrvObject* obj, int ref, const double* scaling,
                                         int* nbrVer, int* nbrQua, float** crd, int** qua,
                                         int** lst, char* status);

/* Installs caller arrays, in the record's layout (records numbered from 1),
 * as the vertices (crd, 3 doubles each; references zeroed, vertex fields
 * dropped), the triangles (triNod, triRef; fields dropped) and the
 * quadrilaterals (quaNod, quaRef; fields dropped) of obj; a group whose
 * count is not positive or whose arrays are null is skipped. The record
 * takes the arrays (allocated with malloc) and releases what they replace,
 * and drops its reference hash. Returns 0, or 2 (null record or status,
 * allocation failure). */
int orv_SetSurfaceMesh(OrvObject* obj, int nbrVer, int nbrTri, int nbrQua, double* crd, int* triNod,
                       int* triRef, int* quaNod, int* quaRef, char* status);

/* ------------------------------------------------------------------------ */
/* Capping debug writers                                                    */
/* ------------------------------------------------------------------------ */

/* Each writes an ASCII mesh file of version 3 and dimension 3 with one
 * vertex per element corner (points: 3 doubles per corner, element after
 * element, from position 0), prints its console line first and returns 0;
 * it returns 2 after printing "Error opening file!" or "Error writing file!"
 * (or a line on missing points). The first argument of the first three is
 * not used. */

/* *n segments (2 corners each) to "test_edges_capping.mesh". */
int orv_WriteCappingEdges(OrvObject* obj, int* n, double** pts);

/* *n triangles (3 corners each) to "test_triangle_capping.mesh"; the file
 * holds the 3 *n corners the triangles use, whatever *nbrVer says. */
int orv_WriteCappingTriangles(OrvObject* obj, int* nbrVer, int* n, double** pts);

/* *n quadrilaterals (4 corners each) to "test_quad_capping.mesh". */
int orv_WriteCappingQuads(OrvObject* obj, int* n, double** pts);

/* *nbrTri triangles then *nbrQua quadrilaterals to path. */
int orv_WriteCappingMesh(const char* path, int* nbrTri, double** triPts, int* nbrQua,
                         double** quaPts);

/* The four groups of cap triangles and of cap quadrilaterals, entries 4 to 7
 * of the count and point arrays (reference 1 for triangles, 2 for
 * quadrilaterals), to path, after printing the totals. */
int orv_WriteCappingMeshSets(const char* path, const int* nbrTri, double* const* triPts,
                             const int* nbrQua, double* const* quaPts);

/* *n tetrahedra (4 corners each) to path. */
int orv_WriteTetrahedraMesh(const char* path, int* n, double** pts);

#ifdef __cplusplus
}
#endif

#endif
