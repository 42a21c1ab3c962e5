/* meshlib: the mesh and solution library around OrvObject.
 *
 * A mesh file is loaded into an OrvObject (vertices, corners and the elements
 * of seven shapes of degree 1 to 4), its solution files into lists of
 * OrvSolution records; queries hand out counts, connectivity, references and
 * solution values, norms and determinants per element node.
 *
 * Conventions of every operation:
 * - vertices and entities are numbered from 1; slot 0 of every array is
 *   allocated and never used;
 * - operations return 0 on success and 2 on failure (those returning an array
 *   return null on failure) and write their failure text into the message
 *   half of the caller's status buffer (OrvStatus); a null status is accepted
 *   everywhere and receives nothing;
 * - the mesh record is tested first ("NULL (OrvObject) parameter on input\n"),
 *   then the other pointer arguments, then the status;
 * - every array handed out as new belongs to the caller (free with free());
 *   the arrays of orv_GetIndicesArray, orv_GetReferenceArray and
 *   orv_GetSolutionArray belong to the mesh record. */
#ifndef BELUNE_MESHLIB_H
#define BELUNE_MESHLIB_H

#include <stddef.h>
#include <stdint.h>

#include "kwfile/kwfile.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ------------------------------------------------------------------------ */
/* Status buffer                                                            */
/* ------------------------------------------------------------------------ */

/* Caller-owned buffer of 1024 characters, passed as a plain char pointer:
 * characters 0..511 hold the text of the last failure, 512..1023 the name of
 * the file opened last. */
enum { ORV_STATUS_SIZE = 1024, ORV_STATUS_HALF = 512 };
typedef char OrvStatus[ORV_STATUS_SIZE];

/* Formats (printf style) into the message half of status, cut to 511
 * characters and terminated. Does nothing when status is null. */
void orv_SetStatusMessage(char* status, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;

/* Writes name (format is always "%s") into the name half of status, cut to
 * 511 characters and terminated. Does nothing when status is null. */
void orv_SetStatusName(char* status, const char* format, const char* name);

/* Common ending of a query whose status is null: returns 2, writes nothing. */
int orv_ErrNullStatus(void);

/* Message half and name half of a status buffer (status must not be null). */
static inline const char* orv_StatusMessage(const char* status) { return status; }
static inline const char* orv_StatusName(const char* status) { return status + ORV_STATUS_HALF; }

/* ------------------------------------------------------------------------ */
/* Type codes                                                               */
/* ------------------------------------------------------------------------ */

/* Entity type codes. Degree 2 and higher come in blocks of seven in the
 * order edge, triangle, quadrilateral, tetrahedron, hexahedron, pyramid,
 * prism, starting at 11, 18, 25, 32 (degree 5), 40, 47, 54, 61, 68 (degree 6
 * to 10); 39 is the reference code; 5 is unused. */
typedef int32_t OrvEntityType;
enum {
    ORV_TYP_ANY = 0,
    ORV_TYP_VERTEX = 1,
    ORV_TYP_CORNER = 2,
    ORV_TYP_EDGE = 3,
    ORV_TYP_TRIANGLE = 4,
    ORV_TYP_QUADRILATERAL = 6,
    ORV_TYP_TETRAHEDRON = 7,
    ORV_TYP_PYRAMID = 8,
    ORV_TYP_PRISM = 9,
    ORV_TYP_HEXAHEDRON = 10,
    ORV_TYP_EDGE_P2 = 11,
    ORV_TYP_TRIANGLE_P2 = 12,
    ORV_TYP_QUADRILATERAL_Q2 = 13,
    ORV_TYP_TETRAHEDRON_P2 = 14,
    ORV_TYP_HEXAHEDRON_Q2 = 15,
    ORV_TYP_PYRAMID_P2 = 16,
    ORV_TYP_PRISM_P2 = 17,
    ORV_TYP_EDGE_P3 = 18,
    ORV_TYP_TRIANGLE_P3 = 19,
    ORV_TYP_QUADRILATERAL_Q3 = 20,
    ORV_TYP_TETRAHEDRON_P3 = 21,
    ORV_TYP_HEXAHEDRON_Q3 = 22,
    ORV_TYP_PYRAMID_P3 = 23,
    ORV_TYP_PRISM_P3 = 24,
    ORV_TYP_EDGE_P4 = 25,
    ORV_TYP_TRIANGLE_P4 = 26,
    ORV_TYP_QUADRILATERAL_Q4 = 27,
    ORV_TYP_TETRAHEDRON_P4 = 28,
    ORV_TYP_HEXAHEDRON_Q4 = 29,
    ORV_TYP_PYRAMID_P4 = 30,
    ORV_TYP_PRISM_P4 = 31,
    ORV_TYP_REFERENCE = 39,
    ORV_TYP_NORMAL = 128
};

/* Solution type codes: 99 for the vertices; 100 + 7 (d - 1) + k for the
 * elements of geometric degree d (1 to 4) of shape k = 0 edge, 1 triangle,
 * 2 quadrilateral, 3 tetrahedron, 4 pyramid, 5 prism, 6 hexahedron. */
typedef int32_t OrvSolutionType;
enum {
    ORV_SOL_VERTEX = 99,
    ORV_SOL_EDGE = 100,
    ORV_SOL_TRIANGLE = 101,
    ORV_SOL_QUADRILATERAL = 102,
    ORV_SOL_TETRAHEDRON = 103,
    ORV_SOL_PYRAMID = 104,
    ORV_SOL_PRISM = 105,
    ORV_SOL_HEXAHEDRON = 106
};

/* Field types of a solution record. */
enum { ORV_SOL_SCALAR = 1, ORV_SOL_VECTOR = 2, ORV_SOL_SYMMAT = 3, ORV_SOL_MATRIX = 4 };

/* ------------------------------------------------------------------------ */
/* Solution records                                                         */
/* ------------------------------------------------------------------------ */

/* One solution field on all entities of one kind and degree. Component c of
 * node k (from 0) of entity e (from 1) is values[(e * nbrNodes + k) * width + c],
 * width 1 (scalar), dim (vector), dim(dim+1)/2 (symmetric matrix, upper
 * triangle row by row) or dim*dim (matrix, row by row), with every dim other
 * than 2 counted as 3. Entity slot 0 is allocated and never written. */
typedef struct OrvSolution {
    int32_t own;              /* 1 when the record owns values (freed with it) */
    int32_t dim;              /* dimension the field was read under; 0 for caller arrays */
    int32_t nbrEnt;           /* number of entities */
    int32_t typ;              /* 1 scalar, 2 vector, 3 symmetric matrix, 4 matrix */
    double* values;           /* (nbrEnt + 1) * nbrNodes * width doubles */
    int32_t iteration;        /* the file's "Iterations", 0 without */
    int32_t degree;           /* 0 for "SolAt" keywords, the keyword's degree for "HOSolAt" */
    int32_t nbrNodes;         /* solution nodes per entity */
    double time;              /* the file's "Time", 0 without */
    struct OrvSolution* next; /* next field of the same list */
} OrvSolution;

/* Returns a new record with every field zero or null, or null when memory
 * runs out. Free it with orv_FreeSolutionList. */
OrvSolution* orv_NewSolution(void);

/* Returns a new zeroed record whose next is list, or null when memory runs
 * out (list is then untouched).
 *
 * list may be null */
OrvSolution* orv_PushNewSolution(OrvSolution* list);

/* Frees every record of list, with its values when own is nonzero.
 *
 * list may be null (nothing happens) */
void orv_FreeSolutionList(OrvSolution* list);

/* The same as orv_FreeSolutionList. */
void orv_FreeSolutions(OrvSolution* list);

/* Components per node of a field of type typ (1 to 4) in dimension dim (2,
 * or 3 for any other value); 0 for any other type. */
int orv_SolutionWidth(int typ, int dim);

/* ------------------------------------------------------------------------ */
/* Mesh record                                                              */
/* ------------------------------------------------------------------------ */

/* The mesh record. Every array of a kind holds (count + 1) records, record 0
 * unused; element e's N node numbers (1-based vertex numbers, in the system's
 * node order) start at position e * N of its node array, its reference is at
 * position e of its reference array. The counts always describe arrays that
 * exist: a kind without arrays has count 0. */
typedef struct OrvObject {
    int32_t dim; /* 2 or 3; 0 in a new or emptied record */

    int32_t maxVer, maxCor, maxEdg, maxTri, maxQua, maxTet, maxPyr, maxPri, maxHex;
    int32_t nbrVer, nbrCor, nbrEdg, nbrTri, nbrQua, nbrTet, nbrPyr, nbrPri, nbrHex;

    int32_t maxEdgP2, maxTriP2, maxQuaQ2, maxTetP2, maxHexQ2, maxPyrP2, maxPriP2;
    int32_t nbrEdgP2, nbrTriP2, nbrQuaQ2, nbrTetP2, nbrHexQ2, nbrPyrP2, nbrPriP2;
    int32_t maxEdgP3, maxTriP3, maxQuaQ3, maxTetP3, maxHexQ3, maxPyrP3, maxPriP3;
    int32_t nbrEdgP3, nbrTriP3, nbrQuaQ3, nbrTetP3, nbrHexQ3, nbrPyrP3, nbrPriP3;
    int32_t maxEdgP4, maxTriP4, maxQuaQ4, maxTetP4, maxHexQ4, maxPyrP4, maxPriP4;
    int32_t nbrEdgP4, nbrTriP4, nbrQuaQ4, nbrTetP4, nbrHexQ4, nbrPyrP4, nbrPriP4;

    int32_t nbrNor;   /* normals; set only by the single-precision loaders */
    float* verCrdFlt; /* single-precision coordinates, x y z per vertex; null after orv_OpenMesh */
    float* nor;       /* normals, x y z per record */

    double* verCrd;      /* x y z per vertex (vertex v at 3v); z = 0 for planar meshes */
    int32_t* verRef;     /* vertex references */
    OrvSolution* verSol; /* fields given at the vertices */
    int32_t* corVer;     /* vertex number of each corner */
    int32_t* corRef;     /* reference of each corner (its vertex's) */

    int32_t *edgNod, *edgRef;
    OrvSolution* edgSol;
    int32_t *triNod, *triRef;
    OrvSolution* triSol;
    int32_t *quaNod, *quaRef;
    OrvSolution* quaSol;
    int32_t *tetNod, *tetRef;
    OrvSolution* tetSol;
    int32_t *pyrNod, *pyrRef;
    OrvSolution* pyrSol;
    int32_t *priNod, *priRef;
    OrvSolution* priSol;
    int32_t *hexNod, *hexRef;
    OrvSolution* hexSol;

    int32_t *edgP2Nod, *edgP2Ref;
    OrvSolution* edgP2Sol;
    int32_t *edgP3Nod, *edgP3Ref;
    OrvSolution* edgP3Sol;
    int32_t *edgP4Nod, *edgP4Ref;
    OrvSolution* edgP4Sol;
    int32_t *triP2Nod, *triP2Ref;
    OrvSolution* triP2Sol;
    int32_t *triP3Nod, *triP3Ref;
    OrvSolution* triP3Sol;
    int32_t *triP4Nod, *triP4Ref;
    OrvSolution* triP4Sol;
    int32_t *quaQ2Nod, *quaQ2Ref;
    OrvSolution* quaQ2Sol;
    int32_t *quaQ3Nod, *quaQ3Ref;
    OrvSolution* quaQ3Sol;
    int32_t *quaQ4Nod, *quaQ4Ref;
    OrvSolution* quaQ4Sol;
    int32_t *tetP2Nod, *tetP2Ref;
    OrvSolution* tetP2Sol;
    int32_t *tetP3Nod, *tetP3Ref;
    OrvSolution* tetP3Sol;
    int32_t *tetP4Nod, *tetP4Ref;
    OrvSolution* tetP4Sol;
    int32_t *hexQ2Nod, *hexQ2Ref;
    OrvSolution* hexQ2Sol;
    int32_t *hexQ3Nod, *hexQ3Ref;
    OrvSolution* hexQ3Sol;
    int32_t *hexQ4Nod, *hexQ4Ref;
    OrvSolution* hexQ4Sol;
    int32_t *pyrP2Nod, *pyrP2Ref;
    OrvSolution* pyrP2Sol;
    int32_t *pyrP3Nod, *pyrP3Ref;
    OrvSolution* pyrP3Sol;
    int32_t *pyrP4Nod, *pyrP4Ref;
    OrvSolution* pyrP4Sol;
    int32_t *priP2Nod, *priP2Ref;
    OrvSolution* priP2Sol;
    int32_t *priP3Nod, *priP3Ref;
    OrvSolution* priP3Sol;
    int32_t *priP4Nod, *priP4Ref;
    OrvSolution* priP4Sol;

    HashTable* refHash; /* reference hash, null until built; freed with the record */
} OrvObject;

/* ------------------------------------------------------------------------ */
/* Type tables                                                              */
/* ------------------------------------------------------------------------ */

/* Nodes per element of an element code 3 to 74; 0 otherwise, with
 * " orv_Typ2Siz is undefined for Typ %d !\n" in status.
 *
 * status may be null */
int orv_Typ2Siz(int typ, char* status);

/* Vertices of the shape of an element code 3 to 74 (edge 2, triangle 3,
 * quadrilateral and tetrahedron 4, pyramid 5, prism 6, hexahedron 8); 0
 * otherwise, with " orv_Typ2SizElt is undefined for Typ %d !\n" in status. */
int orv_Typ2SizElt(int typ, char* status);

/* Lattice coefficients per node of the shape of a code 3 to 31 (2 edge and
 * quadrilateral, 3 triangle, pyramid and hexahedron, 4 tetrahedron and
 * prism); 0 otherwise with " orv_Typ2NbrBezCoe is undefined for Typ %d !\n". */
int orv_Typ2NbrBezCoe(int typ, char* status);

/* Geometric degree of a code 3 to 31 (0 for 5); 0 for every other code. */
int orv_Typ2Deg(int typ);

/* The same as orv_Typ2Deg. */
int orv_EntTyp2Deg(int typ);

/* Solution type of the elements of a code 3 to 31; 0 otherwise, with
 * " orv_EntTyp2SolTyp is undefined for Typ %d !\n" in status. */
int orv_EntTyp2SolTyp(int typ, char* status);

/* Solution nodes per element of a field of solution degree degree on the
 * shape of solTyp (100 to 127); 0 for any other solTyp (99 included). */
int orv_SolTyp2NbrNod(int solTyp, int degree);

/* Entity code of the shape of solTyp (100 to 127) at element degree 1 to 10;
 * 0 for any other solTyp or degree. */
int orv_SolTypDeg2EntTyp(int solTyp, int degree);

/* 0 when degree is 0, else orv_SolTypDeg2EntTyp(solTyp, degree). */
int orv_SolTyp2EntTyp(int solTyp, int degree);

/* The system's node-to-lattice table of the element code typ (3 to 31
 * except 5): one row of orv_Typ2NbrBezCoe(typ) coefficients per node, in node
 * order; owned by the library. Null when status is null, and null with
 * " orv_Typ2Ordering is undefined for Typ %d !\n" for any other code. */
const int* orv_Typ2Ordering(int typ, char* status);

/* Printable name of 18 characters (" P2 Triangle      "); "unknown type" for
 * a code without one. Never null; the text is constant. */
const char* orv_Typ2Name(int typ);

/* Constant codes. */
int orv_TypAny(void);
int orv_TypVertex(void);
int orv_TypEdge(void);
int orv_TypTriangle(void);
int orv_TypQuadrilateral(void);
int orv_TypTetrahedron(void);
int orv_TypPyramid(void);
int orv_TypPrism(void);
int orv_TypHexahedron(void);
int orv_TypEdgeP2(void);
int orv_TypTriangleP2(void);
int orv_TypQuadrilateralQ2(void);
int orv_TypTetrahedronP2(void);
int orv_TypHexahedronQ2(void);
int orv_TypPyramidP2(void);
int orv_TypPrismP2(void);
int orv_TypEdgeP3(void);
int orv_TypTriangleP3(void);
int orv_TypQuadrilateralQ3(void);
int orv_TypTetrahedronP3(void);
int orv_TypHexahedronQ3(void);
int orv_TypPyramidP3(void);
int orv_TypPrismP3(void);
int orv_TypEdgeP4(void);
int orv_TypTriangleP4(void);
int orv_TypQuadrilateralQ4(void);
int orv_TypTetrahedronP4(void);
int orv_TypHexahedronQ4(void);
int orv_TypPyramidP4(void);
int orv_TypPrismP4(void);
int orv_TypReference(void);
int orv_TypReference2(void);

/* ------------------------------------------------------------------------ */
/* Creating, opening, freeing                                               */
/* ------------------------------------------------------------------------ */

/* Allocates an empty mesh record (dim and every count 0, every pointer null)
 * and stores it in *obj.
 * Returns 0, or 2 when memory runs out (*obj is then unchanged).
 *
 * obj must not be null (2 is returned); release the record with orv_FreeInterface */
int orv_NewInterface(OrvObject** obj);

/* Releases everything the record holds, the record itself, and sets *obj to
 * null. Returns 0, or 2 when obj or *obj is null. */
int orv_FreeInterface(OrvObject** obj);

/* Empties the record without releasing it: dim, every count and every
 * pointer become 0 or null, arrays, solution lists and the reference hash
 * are released. Returns 0, or 1 for a null record. */
int orv_FreeMeshData(OrvObject* obj);

/* Loads the mesh file name (ASCII ".mesh" or binary ".meshb") into obj.
 * The name is tried as given; when that fails and it holds no ".mesh",
 * "name.meshb" then "name.mesh" are tried. Node-ordering keywords of the
 * file renumber the nodes of their element keywords into the system's order.
 * Returns 0 on success: the name half of status holds the name opened and
 * every kind has its count and its arrays. Returns 2 on failure with the
 * text in status; when no file opened the record is untouched, otherwise it
 * holds the kinds read before the failure (every count matches its arrays).
 * An element kind (or the corners) whose lines the file refuses (a value
 * that cannot be read, values after the last line) stays empty while the
 * other kinds are read; the load then fails with one line per refused
 * keyword, in file order, ending with a line that counts the keywords left
 * out when they do not all fit (orv_RefusedKeywords names them all).
 *
 * obj, name and status must not be null (2 is returned) */
int orv_OpenMesh(OrvObject* obj, const char* name, char* status);

/* Keyword codes whose lines the last orv_OpenMesh or orv_OpenMeshFloat on
 * the calling thread refused while it read the rest of the file, in the
 * order the file holds them. Copies up to max of them into codes and
 * returns how many there were: 0 after a load that refused none, and after
 * one that failed for any other reason.
 *
 * codes may be null when max is 0 */
int orv_RefusedKeywords(int* codes, int max);

/* ------------------------------------------------------------------------ */
/* Counts, bounding box, summary                                            */
/* ------------------------------------------------------------------------ */

/* *dim = the record's dimension. Returns 0, or 2 (null record, null dim,
 * null status). */
int orv_GetDimension(OrvObject* obj, int* dim, char* status);

/* Writes the box of the vertices as xmin, xmax, ymin, ymax, zmin, zmax (six
 * zeros without vertices or coordinates). Returns 0, or 2 (null record,
 * null bbox, null status). */
int orv_GetBoundingBox(OrvObject* obj, double bbox[6], char* status);

/* Count getters: *nbrEnt = the count of their kind. Return 0, or 2 (null
 * record, null nbrEnt with "NULL (nbrEnt)   parameter on input\n", null
 * status). */
int orv_GetNumberOfVertices(OrvObject* obj, int* nbrEnt, char* status);
int orv_GetNumberOfCorners(OrvObject* obj, int* nbrEnt, char* status);
int orv_GetNumberOfNormals(OrvObject* obj, int* nbrEnt, char* status);
int orv_GetNumberOfEdges(OrvObject* obj, int* nbrEnt, char* status);
int orv_GetNumberOfP2Edges(OrvObject* obj, int* nbrEnt, char* status);
int orv_GetNumberOfP3Edges(OrvObject* obj, int* nbrEnt, char* status);
int orv_GetNumberOfP4Edges(OrvObject* obj, int* nbrEnt, char* status);
int orv_GetNumberOfTriangles(OrvObject* obj, int* nbrEnt, char* status);
int orv_GetNumberOfP2Triangles(OrvObject* obj, int* nbrEnt, char* status);
int orv_GetNumberOfP3Triangles(OrvObject* obj, int* nbrEnt, char* status);
int orv_GetNumberOfP4Triangles(OrvObject* obj, int* nbrEnt, char* status);
int orv_GetNumberOfQuadrilaterals(OrvObject* obj, int* nbrEnt, char* status);
int orv_GetNumberOfQ2Quadrilaterals(OrvObject* obj, int* nbrEnt, char* status);
int orv_GetNumberOfQ3Quadrilaterals(OrvObject* obj, int* nbrEnt, char* status);
int orv_GetNumberOfQ4Quadrilaterals(OrvObject* obj, int* nbrEnt, char* status);
int orv_GetNumberOfTetrahedra(OrvObject* obj, int* nbrEnt, char* status);
int orv_GetNumberOfP2Tetrahedra(OrvObject* obj, int* nbrEnt, char* status);
int orv_GetNumberOfP3Tetrahedra(OrvObject* obj, int* nbrEnt, char* status);
int orv_GetNumberOfP4Tetrahedra(OrvObject* obj, int* nbrEnt, char* status);
int orv_GetNumberOfPrisms(OrvObject* obj, int* nbrEnt, char* status);
int orv_GetNumberOfP2Prisms(OrvObject* obj, int* nbrEnt, char* status);
int orv_GetNumberOfP3Prisms(OrvObject* obj, int* nbrEnt, char* status);
int orv_GetNumberOfP4Prisms(OrvObject* obj, int* nbrEnt, char* status);
int orv_GetNumberOfHexahedra(OrvObject* obj, int* nbrEnt, char* status);
int orv_GetNumberOfQ2Hexahedra(OrvObject* obj, int* nbrEnt, char* status);
int orv_GetNumberOfQ3Hexahedra(OrvObject* obj, int* nbrEnt, char* status);
int orv_GetNumberOfQ4Hexahedra(OrvObject* obj, int* nbrEnt, char* status);
int orv_GetNumberOfPyramids(OrvObject* obj, int* nbrEnt, char* status);
int orv_GetNumberOfP2Pyramids(OrvObject* obj, int* nbrEnt, char* status);
int orv_GetNumberOfP3Pyramids(OrvObject* obj, int* nbrEnt, char* status);
int orv_GetNumberOfP4Pyramids(OrvObject* obj, int* nbrEnt, char* status);

/* *nbrEnt = the count of entity code typ (1 vertices, 2 corners, 3 to 31
 * elements; 0 gives 0). *nbrEnt is set to 0 first. Returns 0, or 2 (null
 * record, null status, or another code with
 * "orv_GetNumberOfEntities is undefined for Typ %d !\n").
 *
 * nbrEnt must not be null (2 is returned) */
int orv_GetNumberOfEntities(OrvObject* obj, int typ, int* nbrEnt, char* status);

/* Prints the dimension, every nonzero count and the bounding box on standard
 * output, then an empty line. Returns 0, or 2 (null record, null status). */
int orv_PrintMeshInfo(OrvObject* obj, char* status);

/* ------------------------------------------------------------------------ */
/* Solutions                                                                */
/* ------------------------------------------------------------------------ */

/* Reads the solution keyword kwd of the open file msh into new records put
 * in front of list (the keyword's first field becomes the head).
 * Returns the new head, or null when no record was made: fewer than one
 * value per line (no text), a line size that does not match the field types
 * ("Invalid size of solution for Type %s : %d and it should be %d \n"), a
 * failed read or allocation (text in status); list is then unchanged.
 *
 * typTab holds nbrFld field types; nbrEnt, nbrNod >= 0; dim 2 or 3 */
OrvSolution* orv_ReadSolutionKeyword(KwfMesh* msh, OrvSolution* list, int kwd, int nbrFld,
                                     int nbrVal, const int* typTab, int nbrEnt, int degree,
                                     int nbrNod, int dim, int iteration, double time, char* status);

/* Opens the solution file name (cut at its first ".mesh"; tried as given,
 * then, when it holds no ".sol", with ".solb" and ".sol" appended), checks
 * it against the mesh in obj and puts every field of the file in front of
 * the matching solution list. Returns 0, or 2 with the text in status; the
 * fields read before a failure stay in their lists.
 *
 * obj, name and status must not be null (2 is returned) */
int orv_OpenSolution(OrvObject* obj, const char* name, char* status);

/* Puts two scalar vertex fields in front of the vertex list: the x and y of
 * each of the n points crd (pairs, point i at 2(i-1)) normalised by box
 * (xmin, xmax, ymin, ymax). Returns 0, or 2 when memory runs out or an
 * argument is null. */
int orv_AddNormalizedVertexFields(OrvObject* obj, const double* crd, const double box[4], int n);

/* Prints the notice that node positions of high-order solutions are not
 * converted. */
void orv_NodesPositionsUnsupported(void);

/* Finds field i (from 1) of list and fills every output from it (values is
 * the record's own array). Returns 0, or 2 with
 * "Invalid request to get a solution\n" when there is no such field (outputs
 * untouched); a request two or more beyond the end prints a warning.
 *
 * every output must not be null (2 is returned) */
int orv_GetSolution(OrvSolution* list, int i, int* nbrEnt, int* typ, int* iteration, double* time,
                    int* degree, int* nbrNodes, const double** values, char* status);

/* Values of field i (from 1) of the list of solution type solTyp (99,
 * 101..106, 108..113, 115..120, 122..127) with its description; the array is
 * the record's own. Returns null on failure (code 0 silently; another code
 * with " orv_GetSolutionArray is undefined for Typ %d !\n"; a missing field
 * with the text of orv_GetSolution). nbrEnt, typ, time, degree and nbrNodes
 * are set to 0 first.
 *
 * every output must not be null (null is returned) */
double* orv_GetSolutionArray(OrvObject* obj, int solTyp, int i, int* nbrEnt, int* typ,
                             int* iteration, double* time, int* degree, int* nbrNodes,
                             char* status);

/* Describes field i of the vertex (99), degree-1 triangle (101) or degree-1
 * tetrahedron (103) list; *size receives the field's components per node.
 * Returns 0 or 2 (outputs stay 0). */
int orv_GetSolutionInfo(OrvObject* obj, int solTyp, int i, int* nbrEnt, int* size, int* iteration,
                        double* time, int* degree, int* nbrNodes, char* status);

/* Number of records of the longest solution list (0 without fields or for a
 * null record). */
int orv_GetNumberOfSolutions(OrvObject* obj);

/* Prints the degree of the head field of every nonempty element solution
 * list, then an empty line. Returns 0, or 2 (null record, null status). */
int orv_PrintSolutionDegrees(OrvObject* obj, char* status);

/* New array of (n + 1) * p doubles: at e * p + k the Euclidean norm of the
 * vector of node k of entity e (2 components when obj->dim is 2, else 3).
 * Returns null when memory runs out, an argument is null or n, p < 0. */
double* orv_SolutionNorm(OrvObject* obj, const double* values, int n, int p);

/* New array of (n + 1) * p doubles: the determinant of the matrix of each
 * node; typ 3 symmetric (upper triangle), anything else full (row by row).
 * Returns null when memory runs out, an argument is null or n, p < 0. */
double* orv_SolutionDeterminant(OrvObject* obj, const double* values, int n, int p, int typ);

/* New array of (n + 1) * w doubles whose slot j (1..n) holds the w values of
 * entity list[j - 1], read from values at list[j - 1] * w.
 * Returns null when memory runs out, an argument is null or n, w < 0.
 *
 * every listed entity must lie within values */
double* orv_ExtractEntityValues(const double* values, int w, int n, const int* list);

/* New array of (n + 1) * p * width doubles holding at (e * p + k) * width
 * the values of the vertex that is node k of element e (nodes at e * p,
 * slot 0 unused). Width from typ (1 to 4) and obj->dim; another typ value is
 * the width itself. A node outside 1..nbrVer prints "error" and its slot
 * stays zero. Returns null when memory runs out, an argument is null or a
 * count is negative. */
double* orv_SpreadVertexSolution(OrvObject* obj, const double* vertexValues, int nbrVer, int typ,
                                 const int* elementNodes, int p, int n);

/* The same with element e's nodes at (e - 1) * p. */
double* orv_SpreadVertexSolutionPacked(OrvObject* obj, const double* vertexValues, int nbrVer,
                                       int typ, const int* elementNodes, int p, int n);

/* Puts the caller's values (kept by reference, not owned) as a new field in
 * front of the list of entity code typ. Returns 0 (also when the kind has no
 * entity) or 2 with its text. */
int orv_SetSolutionArray(OrvObject* obj, int typ, int fieldType, int nbrEnt, int degree,
                         int nbrNodes, int nbrValues, int iteration, double time, double* values,
                         char* status);

/* ------------------------------------------------------------------------ */
/* Entity access and grouping by reference                                  */
/* ------------------------------------------------------------------------ */

/* One reference's entities, made by orv_SortEntitiesByReference; the caller
 * frees both lists and the array of groups. */
typedef struct ReferenceGroup {
    int32_t nbrValid;         /* valid entities of the reference */
    int32_t* validEntities;   /* ascending entity numbers from 1 */
    int32_t nbrInvalid;       /* topologically invalid entities */
    int32_t* invalidEntities; /* ascending entity numbers from 1 */
} ReferenceGroup;

/* Per-kind element getters: write the node count, the nodes of entity i in
 * stored order and its reference. Return 0, or 2 with
 * "Index-out-of-bound for edge %d, must be in [%d %d]\n" (i outside 1..count)
 * or "Edge arrays are wrongly allocated, cannot access %d\n" (the kind's
 * words in place of "edge"/"Edge").
 *
 * nbrNod, nod (room for the kind's node count) and ref must not be null */
int orv_GetEdge(OrvObject* obj, int i, int* nbrNod, int* nod, int* ref, char* status);
int orv_GetP2Edge(OrvObject* obj, int i, int* nbrNod, int* nod, int* ref, char* status);
int orv_GetP3Edge(OrvObject* obj, int i, int* nbrNod, int* nod, int* ref, char* status);
int orv_GetP4Edge(OrvObject* obj, int i, int* nbrNod, int* nod, int* ref, char* status);
int orv_GetTriangle(OrvObject* obj, int i, int* nbrNod, int* nod, int* ref, char* status);
int orv_GetP2Triangle(OrvObject* obj, int i, int* nbrNod, int* nod, int* ref, char* status);
int orv_GetP3Triangle(OrvObject* obj, int i, int* nbrNod, int* nod, int* ref, char* status);
int orv_GetP4Triangle(OrvObject* obj, int i, int* nbrNod, int* nod, int* ref, char* status);
int orv_GetQuadrilateral(OrvObject* obj, int i, int* nbrNod, int* nod, int* ref, char* status);
int orv_GetQ2Quadrilateral(OrvObject* obj, int i, int* nbrNod, int* nod, int* ref, char* status);
int orv_GetQ3Quadrilateral(OrvObject* obj, int i, int* nbrNod, int* nod, int* ref, char* status);
int orv_GetQ4Quadrilateral(OrvObject* obj, int i, int* nbrNod, int* nod, int* ref, char* status);
int orv_GetTetrahedron(OrvObject* obj, int i, int* nbrNod, int* nod, int* ref, char* status);
int orv_GetP2Tetrahedron(OrvObject* obj, int i, int* nbrNod, int* nod, int* ref, char* status);
int orv_GetP3Tetrahedron(OrvObject* obj, int i, int* nbrNod, int* nod, int* ref, char* status);
int orv_GetP4Tetrahedron(OrvObject* obj, int i, int* nbrNod, int* nod, int* ref, char* status);
int orv_GetPyramid(OrvObject* obj, int i, int* nbrNod, int* nod, int* ref, char* status);
int orv_GetP2Pyramid(OrvObject* obj, int i, int* nbrNod, int* nod, int* ref, char* status);
int orv_GetP3Pyramid(OrvObject* obj, int i, int* nbrNod, int* nod, int* ref, char* status);
int orv_GetP4Pyramid(OrvObject* obj, int i, int* nbrNod, int* nod, int* ref, char* status);
int orv_GetPrism(OrvObject* obj, int i, int* nbrNod, int* nod, int* ref, char* status);
int orv_GetP2Prism(OrvObject* obj, int i, int* nbrNod, int* nod, int* ref, char* status);
int orv_GetP3Prism(OrvObject* obj, int i, int* nbrNod, int* nod, int* ref, char* status);
int orv_GetP4Prism(OrvObject* obj, int i, int* nbrNod, int* nod, int* ref, char* status);
int orv_GetHexahedron(OrvObject* obj, int i, int* nbrNod, int* nod, int* ref, char* status);
int orv_GetQ2Hexahedron(OrvObject* obj, int i, int* nbrNod, int* nod, int* ref, char* status);
int orv_GetQ3Hexahedron(OrvObject* obj, int i, int* nbrNod, int* nod, int* ref, char* status);
int orv_GetQ4Hexahedron(OrvObject* obj, int i, int* nbrNod, int* nod, int* ref, char* status);

/* Vertex i: *nbrCrd = 3, its coordinates and its reference. Checks and texts
 * as the element getters ("vertex"/"Vertex"). */
int orv_GetVertex(OrvObject* obj, int i, int* nbrCrd, double* crd, int* ref, char* status);

/* Copies the vertices list[0..n-1] in list order: 3 coordinates each into
 * crd and the references into ref, *nbrVal growing by 3 per vertex (set to 0
 * first). Returns 0 (also for n < 1) or 2 at the first vertex outside
 * 1..nbrVer (what was copied before stays). */
int orv_GetVertices(OrvObject* obj, int n, const int* list, int* nbrVal, double* crd, int* ref,
                    char* status);

/* Nodes and reference of entity i of code typ (3 to 31) through the kind's
 * getter. Code 0 returns 0 and writes nothing; 1, 2 and other codes return 2
 * with their texts. */
int orv_GetEntityData(OrvObject* obj, int typ, int i, int* nbrNod, int* nod, int* ref,
                      char* status);

/* The record's own array of code typ, slot e for entity e: 1 the vertex
 * coordinates (double, 3 per vertex; the single-precision ones when there
 * are no double ones), 2 the corner vertices, 3..31 the node array, 128 the
 * normals (float). *nbrEnt and *nbrNod (count and values per entity) are set
 * to 0 first. Returns null for code 0 (no text), for another code
 * (" orv_GetIndicesArray is undefined for Typ %d !\n") and on a failed
 * argument check. Never free the result.
 *
 * nbrEnt and nbrNod must not be null */
void* orv_GetIndicesArray(OrvObject* obj, int typ, int* nbrEnt, int* nbrNod, char* status);

/* The record's own reference array of code typ (1, 2, 3..31), slot e for
 * entity e; null for code 0 (no text), another code
 * (" orv_GetReferenceArray is undefined for Typ %d !\n") or a failed
 * argument check. Never free the result. */
int* orv_GetReferenceArray(OrvObject* obj, int typ, char* status);

/* Groups entities 1..n of code typ by reference. Entity j (from 0) has its
 * nodes at firstRow + j * (lastRow - firstRow) / (n - 1) and its reference at
 * firstRef + j * (lastRef - firstRef) / (n - 1) (stride 0 when n is 1). An
 * element with a node outside 1..nbrVer (its first orv_Typ2Siz(typ) nodes)
 * is invalid, and so is a corner whose vertex lies outside 1..nbrVer;
 * vertices are always valid.
 * Returns a new array of *nbrRef groups, group i for reference (*refs)[i],
 * references ascending, *refs a new array; null when n < 1 (*nbrRef 0,
 * *refs null), when memory runs out or an argument is null (with a text).
 * The caller frees the groups, both lists of each group, and *refs.
 *
 * firstRow/lastRow (node rows, or corner vertices) may be null only for
 * vertices; nbrRef, refs, firstRef and lastRef must not be null (null is
 * returned with a text); the last addresses must not lie below the first
 * (null is returned with a text) */
ReferenceGroup* orv_SortEntitiesByReference(int typ, int nbrVer, int n, const int* firstRow,
                                            const int* lastRow, const int* firstRef,
                                            const int* lastRef, int* nbrRef, int** refs,
                                            char* status);

/* The grouping under orv_SortEntitiesByReference, for entities laid out in
 * any record: entity j (from 0) has its reference, a signed integer of
 * refSize bytes (1, or 4 for any other value), at firstRef + j * refStride
 * bytes and its nbrNod node numbers (ints) at firstRow + j * rowStride bytes;
 * it is invalid when one of them lies outside 1..nbrVer. The time is linear
 * in n whatever the references are.
 * Returns the groups as orv_SortEntitiesByReference does (references
 * ascending, entities from 1 ascending in each list); null with *nbrRef 0
 * and *refs null when n < 1 or memory runs out.
 *
 * nbrRef and refs must not be null; firstRow may be null when nbrNod is 0
 * (with a null firstRow no node is checked) */
ReferenceGroup* orv_GroupByReference(int n, const void* firstRef, ptrdiff_t refStride, int refSize,
                                     const void* firstRow, ptrdiff_t rowStride, int nbrNod,
                                     int nbrVer, int* nbrRef, int** refs);

/* Frees an array of n groups and both lists of each group; null is accepted. */
void orv_FreeReferenceGroups(ReferenceGroup* groups, int n);

/* ------------------------------------------------------------------------ */
/* Reference hash                                                           */
/* ------------------------------------------------------------------------ */

/* Creates the record's reference hash when it has none, then fills it for
 * entity code typ (orv_HashReferencesOfType), or for code 0 for every code
 * 0..39 with at least one entity.
 * Returns 0, or 2 (null record, null status, the hash cannot be made or
 * filled: text in status). */
int orv_BuildReferenceHash(OrvObject* obj, int typ, char* status);

/* Fills the reference hash afresh for entity code typ: one entry of type
 * 39 keyed by typ listing the distinct references in order of first
 * appearance, and per reference one entry of type typ listing its entities
 * in ascending order. Does nothing (returns 0) before the hash exists or
 * for a code without a reference array. Returns 2 with a text when an entry
 * cannot be added. */
int orv_HashReferencesOfType(OrvObject* obj, int typ, char* status);

/* *nbrRef and *refs (a new ascending array, caller frees) receive the
 * distinct references of entity code typ, building the hash for it first;
 * both are cleared first. Code 0 fills the hash for every code and gives no
 * reference. Returns 0, or 2 (null record, output or status; the hash
 * cannot be built). */
int orv_GetReferenceList(OrvObject* obj, int typ, int* nbrRef, int** refs, char* status);

/* *nbrEnt and *entities (a new ascending array, caller frees) receive the
 * entities of code typ that carry reference ref, as the reference hash
 * holds them (fill it first with orv_GetReferenceList or
 * orv_BuildReferenceHash); both stay cleared without hash or without such
 * an entity. Returns 0, or 2 for a null output. */
int orv_GetEntitiesOfReference(OrvObject* obj, int ref, int typ, int* nbrEnt, int** entities,
                               char* status);

/* *maxRef (set to 0 first) receives the largest reference of the entities
 * of code typ, or for code 0 of every code 0..39 with entities, never below
 * 0. Returns 0, or 2 (null record, maxRef or status). */
int orv_GetMaxReference(OrvObject* obj, int typ, int* maxRef, char* status);

/* Tetrahedra of one reference: clears its outputs (0 and null) and returns
 * 0 when the record holds tetrahedra, 2 when it holds none; no extraction
 * is made. Returns 2 with "NULL (scaling)   parameter on input\n" for a null
 * scaling, 2 for a null record or status. */
int orv_ExtractTetrahedraOfReference(OrvObject* obj, int ref, const double* scaling, int* nbrVer,
                                     int* nbrTet, float** crd, int** tet, int** lst, char* status);

/* Frees *a and *b when they are not null and sets them to null; either
 * address may be null. Returns 0. */
int orv_FreeTwoArrays(void** a, void** b);

/* ------------------------------------------------------------------------ */
/* Single-precision and surface loaders                                     */
/* ------------------------------------------------------------------------ */

/* Loads the mesh file name like orv_OpenMesh (same name completion, texts
 * and node renumbering) with single-precision coordinates in verCrdFlt
 * (verCrd stays null) and, for a three-dimensional version 1 file, its
 * "Normals" in nor / nbrNor. Corners are not read.
 * Returns 0, or 2 with the text in status.
 *
 * obj, name and status must not be null (2 is returned) */
int orv_OpenMeshFloat(OrvObject* obj, const char* name, char* status);

/* Empties obj and reads lines verRange[0..1] of "Vertices" (single
 * precision), norRange[0..1] of "Normals" (when norRange is not null) and
 * triRange[0..1] of "Triangles" of the open file mesh, renumbering the
 * triangles so that vertex verRange[0] of the file is vertex 1. dim is the
 * file's dimension (z = 0 in a planar file). The file stays open.
 * Returns 0, or 2 with a text: null argument, a range outside
 * 1 <= first <= last <= the keyword's line count, a failed read or
 * allocation.
 *
 * mesh: a reading handle from kwf_OpenMesh, closed by the caller */
int orv_ReadSurfaceChunk(OrvObject* obj, KwfMesh* mesh, const int verRange[2],
                         const int triRange[2], const int norRange[2], char* status);

/* Makes obj's vertices (single precision) and triangles, all with reference
 * ref, from nbrVer points xyz (3 doubles each from position 0) and nbrTri
 * triangles tri (3 vertex numbers from 1 each, from position 0); the record
 * takes nrm (may be null) as its normal array, one normal per vertex
 * (nbrNor becomes nbrVer, 0 without nrm). What the new surface makes stale
 * is released: the record's vertices, normals, triangles, the fields given
 * at its vertices and triangles, its corners and elements of every other
 * kind (their node numbers name the old vertices) with their fields, and
 * its reference hash. dim is kept.
 * Returns 0, or 2 (null record or array, negative count, allocation failure,
 * with a text), the record then as it was.
 *
 * nrm: allocated with malloc, (nbrVer + 1) x 3 floats (record 0 unused), or
 * null; owned by the record after a success */
int orv_SetTriangleSurface(OrvObject* obj, int ref, const double* xyz, float* nrm, int nbrVer,
                           const int* tri, int nbrTri, char* status);

/* ------------------------------------------------------------------------ */
/* Writing meshes and solutions                                             */
/* ------------------------------------------------------------------------ */

/* Writes the vertices and every element kind of obj (each element keyword
 * followed by its node-ordering keyword) to the mesh file MshFile, in
 * format version 3, ASCII or binary by the name. Corners and solution
 * fields are not written. Returns 0, or 2 with a text: null argument, no
 * double-precision vertices, the file cannot be created
 * ("Cannot open mesh file %s\n"), a write fails ("Failed to write ...").
 *
 * obj, MshFile and status must not be null (2 is returned) */
int orv_WriteMesh(OrvObject* obj, const char* MshFile, char* status);

/* Writes solution fields of obj to the solution file SolFile (version 3):
 * SolDeg d >= 1 the fields of degree d under their "HOSolAt" keywords; 0
 * the degree-0 fields; -1 every field; -2 the vertex fields only; then
 * "Iterations" and "Time" when the largest written is not 0.
 * Returns 0, or 2 with a text (SolDeg below -2, null argument, the file
 * cannot be created, with -1 a list whose fields cannot be written, a
 * failed write). */
int orv_WriteSolution(OrvObject* obj, const char* SolFile, int SolDeg, char* status);

/* Writes the fields of degree SolDeg of list as one keyword kwd of the file
 * OutSol, raising *time and *iteration to the largest of theirs.
 * Returns 0 (also when no field has that degree or list is null), or 2 with
 * a text: null argument, negative SolDeg, a keyword that does not fit the
 * degree, fields of different node or entity counts, a failed write.
 *
 * dim: the dimension of the widths (2, or 3 for any other value) */
int orv_WriteSolutionsOfDegree(KwfMesh* OutSol, int dim, OrvSolution* list, int kwd, int SolDeg,
                               double* time, int* iteration, char* status);

/* Writes one solution keyword kwd of nbrLin lines from Sol into a new file
 * MshFile of dimension dim: nbrFld fields of types SolTyp, line i taken
 * from Sol at (i - 1) * (sum of widths) * nbrNod. A "hr" keyword's header
 * carries SolDeg and nbrNod. header is accepted and not needed.
 * Returns 0, or 2 with a text (null argument, no solution keyword, the file
 * cannot be created, a failed write). */
int orv_WriteSolutionFile(const char* MshFile, int dim, int nbrFld, const int* SolTyp, int kwd,
                          int nbrLin, int header, int SolDeg, int nbrNod, const double* Sol,
                          char* status);

/* ------------------------------------------------------------------------ */
/* Lagrange basis of node-position keywords                                 */
/* ------------------------------------------------------------------------ */

/* Value at point of the Lagrange basis function of node (0-based, node
 * order of the shape and degree) for the shape of the node-position
 * keyword kwd (163..190): point holds barycentric coordinates (edges 2,
 * triangles 3, tetrahedra 4; prisms 3 and the height), or the coordinates
 * in [0, 1] (quadrilaterals 2, hexahedra 3). A pyramid keyword prints
 * " ##ERROR, no proper definition of Pyramids HO shape functions" and gives
 * 1; another keyword, a degree outside 1..10, a node outside the element
 * or a null point give 0. */
double orv_EvaluateLagrangeBasis(int kwd, int degree, int node, const double* point);

#ifdef __cplusplus
}
#endif

#endif
