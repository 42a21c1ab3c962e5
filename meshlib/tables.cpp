/* Status buffer, type-code tables, the shared kind table and the solution
 * records of the mesh library. */
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "bezier/bezier.h"
#include "meshlib/meshlib.h"
#include "meshlib/meshlib_kinds.h"

/* ------------------------------------------------------------------------ */
/* Kinds                                                                    */
/* ------------------------------------------------------------------------ */

/* Count fields use an upper-case stem ("nbrTriP2"), arrays a lower-case one
 * ("triP2Nod"). */
#define ORV_KIND(typ, nod, shape, deg, Cnt, arr, kwd, alloc, word, Word)                           \
    {                                                                                              \
        typ, nod, shape, deg, &OrvObject::nbr##Cnt, &OrvObject::max##Cnt, &OrvObject::arr##Nod,    \
            &OrvObject::arr##Ref, &OrvObject::arr##Sol, kwd, alloc, word, Word                     \
    }

// Each entry holds an element code, its node count, shape and degree, member pointers to the
// object's count, capacity, node, reference and solution fields, a keyword number, an
// allocation-failure message and two display names. The 28 rows are the seven degree-1 kinds, then
// three higher-degree rows per shape, degrees 2 to 4. orv_SetTriangleSurface frees every kind by
// looping over this table through the member pointers, so a kind left out of it would keep its
// arrays there. Node counts grow with degree; for example, Q4 hexahedra have 125 = 5^3 nodes.
const OrvKind orvKinds[28] = {
    ORV_KIND(3, 2, OrvShapeEdge, 1, Edg, edg, 5, "Allocation failed for Edge-arrays, size %lg Mb\n",
             "edge", "Edge"),
    ORV_KIND(4, 3, OrvShapeTriangle, 1, Tri, tri, 6,
             "Allocation failed for triangle-arrays, size %lg Mb\n", "triangle", "Triangle"),
    ORV_KIND(6, 4, OrvShapeQuadrilateral, 1, Qua, qua, 7,
             "Allocation failed for Quad-arrays, size %lg Mb\n", "quadrilateral", "Quadrilateral"),
    ORV_KIND(7, 4, OrvShapeTetrahedron, 1, Tet, tet, 8,
             "Allocation failed for Tet-arrays, size %lg Mb\n", "tetrahedron", "Tetrahedron"),
    ORV_KIND(8, 5, OrvShapePyramid, 1, Pyr, pyr, 49,
             "Allocation failed for Pyramid-arrays, size %lg Mb\n", "pyramid", "Pyramid"),
    ORV_KIND(9, 6, OrvShapePrism, 1, Pri, pri, 9,
             "Allocation failed for Prism-arrays, size %lg Mb\n", "prism", "Prism"),
    ORV_KIND(10, 8, OrvShapeHexahedron, 1, Hex, hex, 10,
             "Allocation failed for Hex-arrays, size %lg Mb\n", "hexahedron", "Hexahedron"),
    ORV_KIND(11, 3, OrvShapeEdge, 2, EdgP2, edgP2, 25,
             "Allocation failed for P2Edge-arrays, size %lg Mb\n", "P2-edge", "P2-Edge"),
    ORV_KIND(18, 4, OrvShapeEdge, 3, EdgP3, edgP3, 92,
             "Allocation failed for P3Edge-arrays, size %lg Mb\n", "P3-edge", "P3-Edge"),
    ORV_KIND(25, 5, OrvShapeEdge, 4, EdgP4, edgP4, 93,
             "Allocation failed for P4Edge-arrays, size %lg Mb\n", "P4-edge", "P4-Edge"),
    ORV_KIND(12, 6, OrvShapeTriangle, 2, TriP2, triP2, 24,
             "Allocation failed for P2Triangle-arrays, size %lg Mb\n", "P2-triangle",
             "P2-Triangle"),
    ORV_KIND(19, 10, OrvShapeTriangle, 3, TriP3, triP3, 90,
             "Allocation failed for P3Triangle-arrays, size %lg Mb\n", "P3-triangle",
             "P3-Triangle"),
    ORV_KIND(26, 15, OrvShapeTriangle, 4, TriP4, triP4, 91,
             "Allocation failed for P4Triangle-arrays, size %lg Mb\n", "P4-triangle",
             "P4-Triangle"),
    ORV_KIND(13, 9, OrvShapeQuadrilateral, 2, QuaQ2, quaQ2, 27,
             "Allocation failed for Q2Quad-arrays, size %lg Mb\n", "Q2-quadrilateral",
             "Q2-Quadrilateral"),
    ORV_KIND(20, 16, OrvShapeQuadrilateral, 3, QuaQ3, quaQ3, 88,
             "Allocation failed for Q3Quad-arrays, size %lg Mb\n", "Q3-quadrilateral",
             "Q3-Quadrilateral"),
    ORV_KIND(27, 25, OrvShapeQuadrilateral, 4, QuaQ4, quaQ4, 89,
             "Allocation failed for Q4Quad-arrays, size %lg Mb\n", "Q4-quadrilateral",
             "Q4-Quadrilateral"),
    ORV_KIND(14, 10, OrvShapeTetrahedron, 2, TetP2, tetP2, 30,
             "Allocation failed for P2Tet-arrays, size %lg Mb\n", "P2-tetrahedron",
             "P2-Tetrahedron"),
    ORV_KIND(21, 20, OrvShapeTetrahedron, 3, TetP3, tetP3, 96,
             "Allocation failed for P3Tet-arrays, size %lg Mb\n", "P3-tetrahedron",
             "P3-Tetrahedron"),
    ORV_KIND(28, 35, OrvShapeTetrahedron, 4, TetP4, tetP4, 97,
             "Allocation failed for P4Tet-arrays, size %lg Mb\n", "P4-tetrahedron",
             "P4-Tetrahedron"),
    ORV_KIND(15, 27, OrvShapeHexahedron, 2, HexQ2, hexQ2, 33,
             "Allocation failed for Q2Hex-arrays, size %lg Mb\n", "Q2-hexahedron", "Q2-Hexahedron"),
    ORV_KIND(22, 64, OrvShapeHexahedron, 3, HexQ3, hexQ3, 98,
             "Allocation failed for Q3Hex-arrays, size %lg Mb\n", "Q3-hexahedron", "Q3-Hexahedron"),
    ORV_KIND(29, 125, OrvShapeHexahedron, 4, HexQ4, hexQ4, 99,
             "Allocation failed for Q4Hex-arrays, size %lg Mb\n", "Q4-hexahedron", "Q4-Hexahedron"),
    ORV_KIND(16, 14, OrvShapePyramid, 2, PyrP2, pyrP2, 87,
             "Allocation failed for P2Pyramid-arrays, size %lg Mb\n", "P2-pyramid", "P2-Pyramid"),
    ORV_KIND(23, 30, OrvShapePyramid, 3, PyrP3, pyrP3, 100,
             "Allocation failed for P3Pyramid-arrays, size %lg Mb\n", "P3-pyramid", "P3-Pyramid"),
    ORV_KIND(30, 55, OrvShapePyramid, 4, PyrP4, pyrP4, 101,
             "Allocation failed for P4Pyramid-arrays, size %lg Mb\n", "P4-pyramid", "P4-Pyramid"),
    ORV_KIND(17, 18, OrvShapePrism, 2, PriP2, priP2, 86,
             "Allocation failed for P2Prism-arrays, size %lg Mb\n", "P2-prism", "P2-Prism"),
    ORV_KIND(24, 40, OrvShapePrism, 3, PriP3, priP3, 102,
             "Allocation failed for P3Prism-arrays, size %lg Mb\n", "P3-prism", "P3-Prism"),
    ORV_KIND(31, 75, OrvShapePrism, 4, PriP4, priP4, 103,
             "Allocation failed for P4Prism-arrays, size %lg Mb\n", "P4-prism", "P4-Prism"),
};

#undef ORV_KIND

// A linear search over the table. It returns a pointer into static storage that the caller must
// not free, or nullptr for codes with no row, such as 0, 1, 5 and 39. orv_ReadSurfaceChunk
// dereferences the result for triangles without a check.
const OrvKind* orv_KindOfType(int typ)
{
    for (const OrvKind& k : orvKinds)
        if (k.typ == typ)
            return &k;
    return nullptr;
}

// Each shape and degree pair occurs in exactly one row, so the first match is the only one. Degree
// 0 or degree 5 and above give nullptr.
const OrvKind* orv_KindOfShape(int shape, int degree)
{
    for (const OrvKind& k : orvKinds)
        if (k.shape == shape && k.degree == degree)
            return &k;
    return nullptr;
}

/* ------------------------------------------------------------------------ */
/* Status buffer                                                            */
/* ------------------------------------------------------------------------ */

void orv_SetStatusMessage(char* status, const char* format, ...)
{
    // With a null buffer the message is dropped and the call has no effect.
    if (!status)
        return;
    va_list ap;
    // The message goes only into the first half of the buffer. The second half keeps the name
    // written by orv_SetStatusName, so a new message never overwrites it, and the buffer needs 2 *
    // ORV_STATUS_HALF bytes.
    va_start(ap, format);
    /* vsnprintf cuts the text so that the half always ends in a terminator */
    vsnprintf(status, ORV_STATUS_HALF, format, ap);
    va_end(ap);
}

// Writes into the second half of the status buffer and leaves the message half alone. A null name
// is stored as an empty string.
void orv_SetStatusName(char* status, const char* format, const char* name)
{
    if (!status)
        return;
    (void)format; /* every caller passes "%s"; never used as a format */
    // Routing the name through "%s" keeps any '%' in a file name literal instead of reading it as
    // a conversion.
    snprintf(status + ORV_STATUS_HALF, ORV_STATUS_HALF, "%s", name ? name : "");
}

// 2 is the same code the library's functions return on bad input.
int orv_ErrNullStatus(void) { return 2; }

/* ------------------------------------------------------------------------ */
/* Element codes of every degree                                            */
/* ------------------------------------------------------------------------ */

/* Shape (OrvShape numbering) and degree of an element code 3..74 other than
 * 5 and 39; false for every other code. */
static bool shapeOfCode(int typ, int* shape, int* degree)
{
    // Indexed by typ - 3 for the degree-1 codes 3 to 10. Code 5 has no shape and holds -1. Pyramid
    // and prism come before the hexahedron here, while the higher-degree blocks put the hexahedron
    // first.
    static const int firstDeg[] = {OrvShapeEdge,          OrvShapeTriangle,    -1,
                                   OrvShapeQuadrilateral, OrvShapeTetrahedron, OrvShapePyramid,
                                   OrvShapePrism,         OrvShapeHexahedron};
    /* order of every block of seven codes of degree 2 and more */
    static const int block[] = {OrvShapeEdge,        OrvShapeTriangle,   OrvShapeQuadrilateral,
                                OrvShapeTetrahedron, OrvShapeHexahedron, OrvShapePyramid,
                                OrvShapePrism};
    // Degree-2 codes start at 11 and each later degree starts seven codes on, except that 39 is
    // skipped, so degree 6 starts at 40. For example, typ 22 falls in block 1 (18 to 24) at offset
    // 4, which gives a hexahedron of degree 3, matching the Q3-hexahedron row of orvKinds.
    static const int blockStart[] = {11, 18, 25, 32, 40, 47, 54, 61, 68};
    // Degree-1 codes are laid out one by one rather than in a block of seven.
    if (typ >= 3 && typ <= 10) {
        if (firstDeg[typ - 3] < 0)
            return false;
        *shape = firstDeg[typ - 3];
        *degree = 1;
        return true;
    }
    // The nine blocks cover degrees 2 to 10, that is, codes 11 to 74.
    for (int b = 0; b < 9; b++) {
        if (typ >= blockStart[b] && typ < blockStart[b] + 7) {
            *shape = block[typ - blockStart[b]];
            *degree = b + 2;
            return true;
        }
    }
    // Reached for codes below 3, code 39 and codes above 74. shape and degree are left unwritten.
    return false;
}

// Returns the node count, which depends on both shape and degree, or 0 with a status message for
// an unknown code.
int orv_Typ2Siz(int typ, char* status)
{
    int shape, degree;
    if (!shapeOfCode(typ, &shape, &degree)) {
        orv_SetStatusMessage(status, " orv_Typ2Siz is undefined for Typ %d !\n", typ);
        return 0;
    }
    return orv_NodesPerElement(shape, degree);
}

// Depends only on the shape, so a P2 triangle and a plain triangle both give the triangle's vertex
// count.
int orv_Typ2SizElt(int typ, char* status)
{
    int shape, degree;
    if (!shapeOfCode(typ, &shape, &degree)) {
        orv_SetStatusMessage(status, " orv_Typ2SizElt is undefined for Typ %d !\n", typ);
        return 0;
    }
    return orv_VerticesPerElement(shape);
}

int orv_Typ2NbrBezCoe(int typ, char* status)
{
    int shape, degree;
    // Codes above 31 are refused even though shapeOfCode decodes codes up to 74, which limits this
    // function to degree 4 and below.
    if (typ > 31 || !shapeOfCode(typ, &shape, &degree)) {
        orv_SetStatusMessage(status, " orv_Typ2NbrBezCoe is undefined for Typ %d !\n", typ);
        return 0;
    }
    /* an edge counts its two barycentric coefficients here */
    return shape == OrvShapeEdge ? 2 : orv_LatticeCoefficients(shape);
}

// Unknown codes and codes above 31 give 0 without touching any status buffer. For example, typ 26
// lies in the block starting at 25, so it has degree 4.
int orv_Typ2Deg(int typ)
{
    int shape, degree;
    if (typ > 31 || !shapeOfCode(typ, &shape, &degree))
        return 0;
    return degree;
}

int orv_EntTyp2Deg(int typ) { return orv_Typ2Deg(typ); }

// Only codes with a row in orvKinds are accepted, so this function stops at degree 4.
int orv_EntTyp2SolTyp(int typ, char* status)
{
    const OrvKind* k = orv_KindOfType(typ);
    if (!k) {
        orv_SetStatusMessage(status, " orv_EntTyp2SolTyp is undefined for Typ %d !\n", typ);
        return 0;
    }
    // Each degree owns seven consecutive codes indexed by shape. Degree 1 starts at 100, degree 2
    // at 107 and degree 4 at 121, which ends at the 127 accepted below.
    return 100 + 7 * (k->degree - 1) + k->shape;
}

// Only the shape is decoded from the solution code. The degree comes from d, so the node count
// follows the caller's degree, not the code.
int orv_SolTyp2NbrNod(int solTyp, int d)
{
    if (solTyp < 100 || solTyp > 127)
        return 0;
    /* the solution codes rank the shapes in OrvShape order */
    return orv_NodesPerElement((solTyp - 100) % 7, d);
}

// Inverts the element-to-solution mapping for any degree up to 10. For example, shape index 6 at
// degree 3 gives blockStart[3] + blockOffset[6] = 18 + 4 = 22, and at degree 1 gives deg1[6] = 10.
int orv_SolTypDeg2EntTyp(int solTyp, int degree)
{
    static const int deg1[7] = {3, 4, 6, 7, 8, 9, 10};
    /* offset inside a block of seven codes, by solution shape */
    static const int blockOffset[7] = {0, 1, 2, 3, 5, 6, 4};
    // Slots 0 and 1 are unused so that the degree indexes this array directly. Degree 6 starts at
    // 40, stepping over code 39.
    static const int blockStart[11] = {0, 0, 11, 18, 25, 32, 40, 47, 54, 61, 68};
    // Degrees above 10 have no block of element codes.
    if (solTyp < 100 || solTyp > 127 || degree < 1 || degree > 10)
        return 0;
    int shape = (solTyp - 100) % 7;
    if (degree == 1)
        return deg1[shape];
    return blockStart[degree] + blockOffset[shape];
}

// Degree 0 is answered before the range check. Any other degree gives the same result as
// orv_SolTypDeg2EntTyp.
int orv_SolTyp2EntTyp(int solTyp, int degree)
{
    if (degree == 0)
        return 0;
    return orv_SolTypDeg2EntTyp(solTyp, degree);
}

const int* orv_Typ2Ordering(int typ, char* status)
{
    // Unlike the other lookups, a null status makes this function fail with nullptr rather than
    // just skip the message.
    if (!status)
        return nullptr;
    const OrvKind* k = orv_KindOfType(typ);
    if (!k) {
        orv_SetStatusMessage(status, " orv_Typ2Ordering is undefined for Typ %d !\n", typ);
        return nullptr;
    }
    // The table returned comes from the bezier library and is keyed by the kind's shape and
    // degree.
    return NodeToLattice(k->shape, k->degree);
}

const char* orv_Typ2Name(int typ)
{
    // Known codes get labels padded to a fixed width. The default label is not padded, and codes
    // 2, 5, 32 to 38 and those above 39 fall to it.
    switch (typ) {
    case 0:
        return " Any       type   ";
    case 1:
        return " Vertex           ";
    case 3:
        return " Edge             ";
    case 4:
        return " Triangle         ";
    case 6:
        return " Quadrilateral    ";
    case 7:
        return " Tetrahedra       ";
    case 8:
        return " Pyramid          ";
    case 9:
        return " Prism            ";
    case 10:
        return " Hexahedra        ";
    case 11:
        return " P2 Edge          ";
    case 12:
        return " P2 Triangle      ";
    case 13:
        return " Q2 Quadrilateral ";
    case 14:
        return " P2 Tetrahedra    ";
    case 15:
        return " Q2 Hexahedra     ";
    case 16:
        return " P2 Pyramid       ";
    case 17:
        return " P2 Prism         ";
    case 18:
        return " P3 Edge          ";
    case 19:
        return " P3 Triangle      ";
    case 20:
        return " Q3 Quadrilateral ";
    case 21:
        return " P3 Tetrahedra    ";
    case 22:
        return " Q3 Hexahedra     ";
    case 23:
        return " P3 Pyramid       ";
    case 24:
        return " P3 Prism         ";
    case 25:
        return " P4 Edge          ";
    case 26:
        return " P4 Triangle      ";
    case 27:
        return " Q4 Quadrilateral ";
    case 28:
        return " P4 Tetrahedra    ";
    case 29:
        return " Q4 Hexahedra     ";
    case 30:
        return " P4 Pyramid       ";
    case 31:
        return " P4 Prism         ";
    case 39:
        return " Reference        ";
    default:
        return "unknown type";
    }
}

// These accessors return the header constants as function calls.
int orv_TypAny(void) { return ORV_TYP_ANY; }
int orv_TypVertex(void) { return ORV_TYP_VERTEX; }
int orv_TypEdge(void) { return ORV_TYP_EDGE; }
int orv_TypTriangle(void) { return ORV_TYP_TRIANGLE; }
int orv_TypQuadrilateral(void) { return ORV_TYP_QUADRILATERAL; }
int orv_TypTetrahedron(void) { return ORV_TYP_TETRAHEDRON; }
int orv_TypPyramid(void) { return ORV_TYP_PYRAMID; }
int orv_TypPrism(void) { return ORV_TYP_PRISM; }
int orv_TypHexahedron(void) { return ORV_TYP_HEXAHEDRON; }
int orv_TypEdgeP2(void) { return ORV_TYP_EDGE_P2; }
int orv_TypTriangleP2(void) { return ORV_TYP_TRIANGLE_P2; }
int orv_TypQuadrilateralQ2(void) { return ORV_TYP_QUADRILATERAL_Q2; }
int orv_TypTetrahedronP2(void) { return ORV_TYP_TETRAHEDRON_P2; }
int orv_TypHexahedronQ2(void) { return ORV_TYP_HEXAHEDRON_Q2; }
int orv_TypPyramidP2(void) { return ORV_TYP_PYRAMID_P2; }
int orv_TypPrismP2(void) { return ORV_TYP_PRISM_P2; }
int orv_TypEdgeP3(void) { return ORV_TYP_EDGE_P3; }
int orv_TypTriangleP3(void) { return ORV_TYP_TRIANGLE_P3; }
int orv_TypQuadrilateralQ3(void) { return ORV_TYP_QUADRILATERAL_Q3; }
int orv_TypTetrahedronP3(void) { return ORV_TYP_TETRAHEDRON_P3; }
int orv_TypHexahedronQ3(void) { return ORV_TYP_HEXAHEDRON_Q3; }
int orv_TypPyramidP3(void) { return ORV_TYP_PYRAMID_P3; }
int orv_TypPrismP3(void) { return ORV_TYP_PRISM_P3; }
int orv_TypEdgeP4(void) { return ORV_TYP_EDGE_P4; }
int orv_TypTriangleP4(void) { return ORV_TYP_TRIANGLE_P4; }
int orv_TypQuadrilateralQ4(void) { return ORV_TYP_QUADRILATERAL_Q4; }
int orv_TypTetrahedronP4(void) { return ORV_TYP_TETRAHEDRON_P4; }
int orv_TypHexahedronQ4(void) { return ORV_TYP_HEXAHEDRON_Q4; }
int orv_TypPyramidP4(void) { return ORV_TYP_PYRAMID_P4; }
int orv_TypPrismP4(void) { return ORV_TYP_PRISM_P4; }
int orv_TypReference(void) { return ORV_TYP_REFERENCE; }
// Returns the same code as orv_TypReference.
int orv_TypReference2(void) { return ORV_TYP_REFERENCE; }

/* ------------------------------------------------------------------------ */
/* Solution records                                                         */
/* ------------------------------------------------------------------------ */

OrvSolution* orv_NewSolution(void)
{
    // calloc zeroes the record, so next, values and own start empty. Returns null when allocation
    // fails.
    return static_cast<OrvSolution*>(calloc(1, sizeof(OrvSolution)));
}

// The new record becomes the head and links to the old list. If allocation fails, null is returned
// and the old list is left unlinked, so the caller must keep its old head pointer.
OrvSolution* orv_PushNewSolution(OrvSolution* list)
{
    OrvSolution* sol = orv_NewSolution();
    if (sol)
        sol->next = list;
    return sol;
}

// Value arrays are freed only when own is set. Arrays borrowed from elsewhere stay with their
// owner.
void orv_FreeSolutionList(OrvSolution* list)
{
    while (list) {
        // next is read before the node is freed, because the node cannot be read afterwards.
        OrvSolution* next = list->next;
        if (list->own && list->values)
            free(list->values);
        free(list);
        list = next;
    }
}

// An alias of orv_FreeSolutionList.
void orv_FreeSolutions(OrvSolution* list) { orv_FreeSolutionList(list); }

// Component counts per node: any dim other than 2 is treated as 3-D. For example, a symmetric
// matrix has 3 entries when dim is 2 and 6 otherwise. Unknown types give 0.
int orv_SolutionWidth(int typ, int dim)
{
    bool planar = dim == 2;
    switch (typ) {
    case ORV_SOL_SCALAR:
        return 1;
    case ORV_SOL_VECTOR:
        return planar ? 2 : 3;
    case ORV_SOL_SYMMAT:
        return planar ? 3 : 6;
    case ORV_SOL_MATRIX:
        return planar ? 4 : 9;
    default:
        return 0;
    }
}
