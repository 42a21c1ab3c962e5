/* The mesh record: creation and release, counts, bounding box, summary and
 * the per-entity getters. */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "meshlib/meshlib.h"
#include "meshlib/meshlib_kinds.h"

// Message shared by every null-record check in this file; it is always passed as the argument of a
// "%s" format, never as the format itself.
static const char* const kNullObject = "NULL (OrvObject) parameter on input\n";

/* ------------------------------------------------------------------------ */
/* Creating and freeing                                                     */
/* ------------------------------------------------------------------------ */

int orv_NewInterface(OrvObject** obj)
{
    // On success the block comes from calloc, so every count is 0 and every array pointer is null
    // until a reader fills them. Returns 2 when the out pointer is null or the allocation fails,
    // and *obj is then left untouched.
    if (!obj)
        return 2;
    OrvObject* o = static_cast<OrvObject*>(calloc(1, sizeof(OrvObject)));
    if (!o)
        return 2;
    *obj = o;
    return 0;
}

// Releases everything the record holds but not the record itself, which stays allocated and
// reusable. Returns 1 for a null record, unlike the other entry points, which use 2.
int orv_FreeMeshData(OrvObject* obj)
{
    if (!obj)
        return 1;
    free(obj->verCrdFlt);
    free(obj->nor);
    free(obj->verCrd);
    free(obj->verRef);
    free(obj->corVer);
    free(obj->corRef);
    orv_FreeSolutionList(obj->verSol);
    // Each kind in orvKinds names its node, reference and solution members by pointer-to-member,
    // so a kind added to that table has its arrays released here with no other change.
    for (const OrvKind& k : orvKinds) {
        free(obj->*k.nod);
        free(obj->*k.ref);
        orv_FreeSolutionList(obj->*k.sol);
    }
    hash_Free(obj->refHash);
    /* Counts go with their arrays, so that no count ever describes an array
     * that is gone. */
    memset(obj, 0, sizeof(*obj));
    return 0;
}

// Both levels are checked, so passing the same variable twice returns 2 on the second call,
// because the first call set it to null.
int orv_FreeInterface(OrvObject** obj)
{
    if (!obj || !*obj)
        return 2;
    // The contents go first: freeing the block before orv_FreeMeshData would leave its array
    // pointers unreachable.
    orv_FreeMeshData(*obj);
    free(*obj);
    *obj = nullptr;
    return 0;
}

/* ------------------------------------------------------------------------ */
/* Counts                                                                   */
/* ------------------------------------------------------------------------ */

static int getCount(OrvObject* obj, int32_t OrvObject::*field, int* nbrEnt, char* status)
{
    // Common body of the count getters. Checks run in order record, out-pointer, status, and
    // *nbrEnt is written only when all three pass.
    if (!obj) {
        orv_SetStatusMessage(status, "%s", kNullObject);
        return 2;
    }
    if (!nbrEnt) {
        orv_SetStatusMessage(status, "NULL (nbrEnt)   parameter on input\n");
        return 2;
    }
    // A null status is the last check, and the result of orv_ErrNullStatus becomes the getter's
    // return value.
    if (!status)
        return orv_ErrNullStatus();
    *nbrEnt = obj->*field;
    return 0;
}

// Each expansion is a public getter that reads one int32 count through a pointer-to-member, e.g.
// orv_GetNumberOfTriangles reads nbrTri.
#define ORV_COUNT_GETTER(name, field)                                                              \
    int name(OrvObject* obj, int* nbrEnt, char* status)                                            \
    {                                                                                              \
        return getCount(obj, &OrvObject::field, nbrEnt, status);                                   \
    }

// Normals have a count getter here but no line in kSummary, so orv_PrintMeshInfo never prints
// them.
ORV_COUNT_GETTER(orv_GetNumberOfVertices, nbrVer)
ORV_COUNT_GETTER(orv_GetNumberOfCorners, nbrCor)
ORV_COUNT_GETTER(orv_GetNumberOfNormals, nbrNor)
ORV_COUNT_GETTER(orv_GetNumberOfEdges, nbrEdg)
ORV_COUNT_GETTER(orv_GetNumberOfP2Edges, nbrEdgP2)
ORV_COUNT_GETTER(orv_GetNumberOfP3Edges, nbrEdgP3)
ORV_COUNT_GETTER(orv_GetNumberOfP4Edges, nbrEdgP4)
ORV_COUNT_GETTER(orv_GetNumberOfTriangles, nbrTri)
ORV_COUNT_GETTER(orv_GetNumberOfP2Triangles, nbrTriP2)
ORV_COUNT_GETTER(orv_GetNumberOfP3Triangles, nbrTriP3)
ORV_COUNT_GETTER(orv_GetNumberOfP4Triangles, nbrTriP4)
ORV_COUNT_GETTER(orv_GetNumberOfQuadrilaterals, nbrQua)
ORV_COUNT_GETTER(orv_GetNumberOfQ2Quadrilaterals, nbrQuaQ2)
ORV_COUNT_GETTER(orv_GetNumberOfQ3Quadrilaterals, nbrQuaQ3)
ORV_COUNT_GETTER(orv_GetNumberOfQ4Quadrilaterals, nbrQuaQ4)
ORV_COUNT_GETTER(orv_GetNumberOfTetrahedra, nbrTet)
ORV_COUNT_GETTER(orv_GetNumberOfP2Tetrahedra, nbrTetP2)
ORV_COUNT_GETTER(orv_GetNumberOfP3Tetrahedra, nbrTetP3)
ORV_COUNT_GETTER(orv_GetNumberOfP4Tetrahedra, nbrTetP4)
ORV_COUNT_GETTER(orv_GetNumberOfPrisms, nbrPri)
ORV_COUNT_GETTER(orv_GetNumberOfP2Prisms, nbrPriP2)
ORV_COUNT_GETTER(orv_GetNumberOfP3Prisms, nbrPriP3)
ORV_COUNT_GETTER(orv_GetNumberOfP4Prisms, nbrPriP4)
ORV_COUNT_GETTER(orv_GetNumberOfHexahedra, nbrHex)
ORV_COUNT_GETTER(orv_GetNumberOfQ2Hexahedra, nbrHexQ2)
ORV_COUNT_GETTER(orv_GetNumberOfQ3Hexahedra, nbrHexQ3)
ORV_COUNT_GETTER(orv_GetNumberOfQ4Hexahedra, nbrHexQ4)
ORV_COUNT_GETTER(orv_GetNumberOfPyramids, nbrPyr)
ORV_COUNT_GETTER(orv_GetNumberOfP2Pyramids, nbrPyrP2)
ORV_COUNT_GETTER(orv_GetNumberOfP3Pyramids, nbrPyrP3)
ORV_COUNT_GETTER(orv_GetNumberOfP4Pyramids, nbrPyrP4)

#undef ORV_COUNT_GETTER

/* The summary lines, in the order they are printed. */
struct SummaryLine {
    // Count member of OrvObject; orv_PrintMeshInfo prints the line only when this count is above
    // zero.
    int32_t OrvObject::*count;
    // printf format that takes the count as its only %d argument.
    const char* format;
};

// The table order is the print order; adding an entity kind to the summary means adding a row
// here.
static const SummaryLine kSummary[] = {
    {&OrvObject::nbrVer, "  Number Of Vertices           %12d \n"},
    {&OrvObject::nbrCor, "  Number Of Corners            %12d \n"},
    {&OrvObject::nbrEdg, "  Number Of Edges              %12d \n"},
    {&OrvObject::nbrEdgP2, "  Number Of P2-Edges           %12d \n"},
    {&OrvObject::nbrEdgP3, "  Number Of P3-Edges           %12d \n"},
    {&OrvObject::nbrEdgP4, "  Number Of P4-Edges           %12d \n"},
    {&OrvObject::nbrTri, "  Number Of Triangles          %12d \n"},
    {&OrvObject::nbrTriP2, "  Number Of P2-Triangles       %12d \n"},
    {&OrvObject::nbrTriP3, "  Number Of P3-Triangles       %12d \n"},
    {&OrvObject::nbrTriP4, "  Number Of P4-Triangles       %12d \n"},
    {&OrvObject::nbrQua, "  Number Of Quadrilaterals     %12d \n"},
    {&OrvObject::nbrQuaQ2, "  Number Of Q2-Quadrilaterals  %12d \n"},
    {&OrvObject::nbrQuaQ3, "  Number Of Q3-Quadrilaterals  %12d \n"},
    {&OrvObject::nbrQuaQ4, "  Number Of Q4-Quadrilaterals  %12d \n"},
    {&OrvObject::nbrTet, "  Number Of Tetrahedra         %12d \n"},
    {&OrvObject::nbrTetP2, "  Number Of P2-Tetrahedra      %12d \n"},
    {&OrvObject::nbrTetP3, "  Number Of P3-Tetrahedra      %12d \n"},
    {&OrvObject::nbrTetP4, "  Number Of P4-Tetrahedra      %12d \n"},
    {&OrvObject::nbrPri, "  Number Of Prisms             %12d \n"},
    {&OrvObject::nbrPriP2, "  Number Of P2-Prisms          %12d \n"},
    {&OrvObject::nbrPriP3, "  Number Of P3-Prisms          %12d \n"},
    {&OrvObject::nbrPriP4, "  Number Of P4-Prisms          %12d \n"},
    {&OrvObject::nbrHex, "  Number Of Hexahedra          %12d \n"},
    {&OrvObject::nbrHexQ2, "  Number Of Q2-Hexahedra       %12d \n"},
    {&OrvObject::nbrHexQ3, "  Number Of Q3-Hexahedra       %12d \n"},
    {&OrvObject::nbrHexQ4, "  Number Of Q4-Hexahedra       %12d \n"},
    {&OrvObject::nbrPyr, "  Number Of Pyramids           %12d \n"},
    {&OrvObject::nbrPyrP2, "  Number Of P2-Pyramids        %12d \n"},
    {&OrvObject::nbrPyrP3, "  Number Of P3-Pyramids        %12d \n"},
    {&OrvObject::nbrPyrP4, "  Number Of P4-Pyramids        %12d \n"},
};

// Vertex and corner codes read their own fields, ORV_TYP_ANY succeeds with 0, and any other code
// goes through orv_KindOfType. *nbrEnt is zeroed before the record and status checks, so every
// failure after the first check still leaves 0 and never stale data.
int orv_GetNumberOfEntities(OrvObject* obj, int typ, int* nbrEnt, char* status)
{
    // Checked first here, unlike getCount, because *nbrEnt is written before any other test.
    if (!nbrEnt) {
        orv_SetStatusMessage(status, "NULL (nbrEnt)   parameter on input\n");
        return 2;
    }
    *nbrEnt = 0;
    if (!obj) {
        orv_SetStatusMessage(status, "%s", kNullObject);
        return 2;
    }
    if (!status)
        return orv_ErrNullStatus();
    if (typ == ORV_TYP_ANY)
        return 0;
    if (typ == ORV_TYP_VERTEX) {
        *nbrEnt = obj->nbrVer;
        return 0;
    }
    if (typ == ORV_TYP_CORNER) {
        *nbrEnt = obj->nbrCor;
        return 0;
    }
    // An unknown code fails with a message and keeps the 0 written above, which lets callers treat
    // it as "no entities".
    const OrvKind* k = orv_KindOfType(typ);
    if (!k) {
        orv_SetStatusMessage(status, "orv_GetNumberOfEntities is undefined for Typ %d !\n", typ);
        return 2;
    }
    *nbrEnt = obj->*k->nbr;
    return 0;
}

// Copies the stored dimension as it is, with no range check; a null status returns 2 with no
// message.
int orv_GetDimension(OrvObject* obj, int* dim, char* status)
{
    if (!obj) {
        orv_SetStatusMessage(status, "%s", kNullObject);
        return 2;
    }
    if (!dim) {
        orv_SetStatusMessage(status, "NULL (dim)   parameter on input\n");
        return 2;
    }
    if (!status)
        return 2;
    *dim = obj->dim;
    return 0;
}

/* ------------------------------------------------------------------------ */
/* Bounding box and summary                                                 */
/* ------------------------------------------------------------------------ */

int orv_GetBoundingBox(OrvObject* obj, double bbox[6], char* status)
{
    // Output layout is xmin, xmax, ymin, ymax, zmin, zmax. Vertices are numbered from 1 with three
    // coordinates each, so the coordinate c of vertex i sits at 3*i + c; the double array is used
    // whenever it exists, otherwise the float one.
    if (!obj) {
        orv_SetStatusMessage(status, "%s", kNullObject);
        return 2;
    }
    if (!bbox) {
        orv_SetStatusMessage(status, "NULL (bbox)   parameter on input\n");
        return 2;
    }
    if (!status)
        return 2;
    // Zeroed before the empty-mesh test, so a successful call always leaves six defined values.
    for (int i = 0; i < 6; i++)
        bbox[i] = 0.0;
    /* No vertex, or no coordinates at all: the box stays six zeros. */
    if (obj->nbrVer < 1 || (!obj->verCrd && !obj->verCrdFlt))
        return 0;
    // The box is seeded from vertex 1 (indices 3, 4, 5) rather than from zero, so x values all in
    // [5, 7] give [5, 7], not [0, 7].
    for (int c = 0; c < 3; c++) {
        double v = obj->verCrd ? obj->verCrd[3 + c] : (double)obj->verCrdFlt[3 + c];
        bbox[2 * c] = bbox[2 * c + 1] = v;
    }
    // The index is 64-bit so that 3 * i cannot overflow int for very large vertex counts; the
    // bound is inclusive because vertex numbering starts at 1.
    for (int64_t i = 2; i <= obj->nbrVer; i++) {
        for (int c = 0; c < 3; c++) {
            double v = obj->verCrd ? obj->verCrd[3 * i + c] : (double)obj->verCrdFlt[3 * i + c];
            bbox[2 * c] = fmin(bbox[2 * c], v);
            bbox[2 * c + 1] = fmax(bbox[2 * c + 1], v);
        }
    }
    return 0;
}

// Prints the dimension, each positive count in kSummary order, the bounding box and a blank line.
// Once the record and status pass, it returns 0 even if a sub-call fails; such a failure only
// drops that line, and sub-call messages land in the caller's status.
int orv_PrintMeshInfo(OrvObject* obj, char* status)
{
    if (!obj) {
        orv_SetStatusMessage(status, "%s", kNullObject);
        return 2;
    }
    if (!status)
        return 2;
    int dim = 0;
    if (orv_GetDimension(obj, &dim, status) == 0)
        printf("  Dimension %d  \n", dim);
    for (const SummaryLine& line : kSummary)
        if (obj->*line.count > 0)
            printf(line.format, obj->*line.count);
    double box[6];
    // An empty mesh prints a box of six zeros, since orv_GetBoundingBox succeeds with zeros then.
    if (orv_GetBoundingBox(obj, box, status) == 0)
        printf("  x:[%lg %lg] y:[%lg %lg] z:[%lg %lg]\n", box[0], box[1], box[2], box[3], box[4],
               box[5]);
    printf("\n");
    return 0;
}

/* ------------------------------------------------------------------------ */
/* Per-entity getters                                                       */
/* ------------------------------------------------------------------------ */

static int getElement(OrvObject* obj, const OrvKind& k, int i, int* nbrNod, int* nod, int* ref,
                      char* status)
{
    // Shared body of every element getter and of orv_GetEntityData. Elements are numbered from 1
    // and stored k.nbrNod node numbers apiece with slot 0 unused, so element 2 of a three-node
    // kind is nodes[6..8] with reference refs[2]. nod must hold at least k.nbrNod ints.
    if (!obj) {
        orv_SetStatusMessage(status, "%s", kNullObject);
        return 2;
    }
    // The message names the first null among the three, in argument order.
    if (!nbrNod || !nod || !ref) {
        orv_SetStatusMessage(status, "NULL (%s)   parameter on input\n",
                             !nbrNod ? "nbrNod" : (!nod ? "nod" : "ref"));
        return 2;
    }
    if (!status)
        return 2;
    int count = obj->*k.nbr;
    // With no elements of this kind, every index fails and the message reads "[1 0]".
    if (i < 1 || i > count) {
        orv_SetStatusMessage(status, "Index-out-of-bound for %s %d, must be in [%d %d]\n", k.word,
                             i, 1, count);
        return 2;
    }
    const int32_t* nodes = obj->*k.nod;
    const int32_t* refs = obj->*k.ref;
    // A positive count with a missing array fails here instead of reading through a null pointer.
    if (!nodes || !refs) {
        orv_SetStatusMessage(status, "%s arrays are wrongly allocated, cannot access %d\n", k.Word,
                             i);
        return 2;
    }
    *nbrNod = k.nbrNod;
    // The 64-bit cast keeps i * k.nbrNod from overflowing int before the pointer offset is taken.
    memcpy(nod, nodes + (int64_t)i * k.nbrNod, sizeof(int32_t) * k.nbrNod);
    *ref = refs[i];
    return 0;
}

// Each code given to this macro must be one that orv_KindOfType maps to a kind, because its result
// is dereferenced at once.
#define ORV_ELEMENT_GETTER(name, typ)                                                              \
    int name(OrvObject* obj, int i, int* nbrNod, int* nod, int* ref, char* status)                 \
    {                                                                                              \
        return getElement(obj, *orv_KindOfType(typ), i, nbrNod, nod, ref, status);                 \
    }

// These are the same numeric codes that orv_GetEntityData accepts as typ, since both pass the code
// to orv_KindOfType.
ORV_ELEMENT_GETTER(orv_GetEdge, 3)
ORV_ELEMENT_GETTER(orv_GetP2Edge, 11)
ORV_ELEMENT_GETTER(orv_GetP3Edge, 18)
ORV_ELEMENT_GETTER(orv_GetP4Edge, 25)
ORV_ELEMENT_GETTER(orv_GetTriangle, 4)
ORV_ELEMENT_GETTER(orv_GetP2Triangle, 12)
ORV_ELEMENT_GETTER(orv_GetP3Triangle, 19)
ORV_ELEMENT_GETTER(orv_GetP4Triangle, 26)
ORV_ELEMENT_GETTER(orv_GetQuadrilateral, 6)
ORV_ELEMENT_GETTER(orv_GetQ2Quadrilateral, 13)
ORV_ELEMENT_GETTER(orv_GetQ3Quadrilateral, 20)
ORV_ELEMENT_GETTER(orv_GetQ4Quadrilateral, 27)
ORV_ELEMENT_GETTER(orv_GetTetrahedron, 7)
ORV_ELEMENT_GETTER(orv_GetP2Tetrahedron, 14)
ORV_ELEMENT_GETTER(orv_GetP3Tetrahedron, 21)
ORV_ELEMENT_GETTER(orv_GetP4Tetrahedron, 28)
ORV_ELEMENT_GETTER(orv_GetPyramid, 8)
ORV_ELEMENT_GETTER(orv_GetP2Pyramid, 16)
ORV_ELEMENT_GETTER(orv_GetP3Pyramid, 23)
ORV_ELEMENT_GETTER(orv_GetP4Pyramid, 30)
ORV_ELEMENT_GETTER(orv_GetPrism, 9)
ORV_ELEMENT_GETTER(orv_GetP2Prism, 17)
ORV_ELEMENT_GETTER(orv_GetP3Prism, 24)
ORV_ELEMENT_GETTER(orv_GetP4Prism, 31)
ORV_ELEMENT_GETTER(orv_GetHexahedron, 10)
ORV_ELEMENT_GETTER(orv_GetQ2Hexahedron, 15)
ORV_ELEMENT_GETTER(orv_GetQ3Hexahedron, 22)
ORV_ELEMENT_GETTER(orv_GetQ4Hexahedron, 29)

#undef ORV_ELEMENT_GETTER

int orv_GetVertex(OrvObject* obj, int i, int* nbrCrd, double* crd, int* ref, char* status)
{
    // Reads only the double coordinate array: a record that holds only float coordinates fails
    // with the "wrongly allocated" message, while orv_GetBoundingBox still works for it. *nbrCrd
    // is always 3 whatever the dimension, so crd must hold three doubles.
    if (!obj) {
        orv_SetStatusMessage(status, "%s", kNullObject);
        return 2;
    }
    if (!nbrCrd || !crd || !ref) {
        orv_SetStatusMessage(status, "NULL (%s)   parameter on input\n",
                             !nbrCrd ? "nbrCrd" : (!crd ? "crd" : "ref"));
        return 2;
    }
    if (!status)
        return 2;
    if (i < 1 || i > obj->nbrVer) {
        orv_SetStatusMessage(status, "Index-out-of-bound for vertex %d, must be in [%d %d]\n", i, 1,
                             obj->nbrVer);
        return 2;
    }
    // Both arrays are required even when the caller only wants the coordinates.
    if (!obj->verCrd || !obj->verRef) {
        orv_SetStatusMessage(status, "Vertex arrays are wrongly allocated, cannot access %d\n", i);
        return 2;
    }
    *nbrCrd = 3;
    for (int c = 0; c < 3; c++)
        crd[c] = obj->verCrd[3 * (int64_t)i + c];
    *ref = obj->verRef[i];
    return 0;
}

// Fetches the n vertices named in list into packed outputs: the coordinates of list[j] go to
// crd[3j..3j+2] and its reference to ref[j]. With list {4, 9}, crd[0..2] is vertex 4, crd[3..5] is
// vertex 9, and *nbrVal ends at 6.
int orv_GetVertices(OrvObject* obj, int n, const int* list, int* nbrVal, double* crd, int* ref,
                    char* status)
{
    if (nbrVal)
        *nbrVal = 0;
    if (!obj) {
        orv_SetStatusMessage(status, "%s", kNullObject);
        return 2;
    }
    // list, crd and ref are required only when there is something to read, so n <= 0 succeeds with
    // *nbrVal at 0.
    if (!nbrVal || (n > 0 && (!list || !crd || !ref))) {
        orv_SetStatusMessage(status, "NULL (%s)   parameter on input\n",
                             !nbrVal ? "nbrVal" : (!list ? "list" : (!crd ? "crd" : "ref")));
        return 2;
    }
    if (!status)
        return 2;
    for (int j = 0; j < n; j++) {
        int nbrCrd;
        // The first bad index stops the loop with 2; entries already written stay, and *nbrVal
        // counts only those.
        if (orv_GetVertex(obj, list[j], &nbrCrd, &crd[3 * (int64_t)j], &ref[j], status))
            return 2;
        *nbrVal += nbrCrd;
    }
    return 0;
}

// Generic element getter by type code. ORV_TYP_ANY returns 0 without touching the outputs, and
// vertices and corners are refused because their layout is not nodes per element; orv_GetVertex
// covers vertices. The output pointers are checked in getElement.
int orv_GetEntityData(OrvObject* obj, int typ, int i, int* nbrNod, int* nod, int* ref, char* status)
{
    if (!obj) {
        orv_SetStatusMessage(status, "%s", kNullObject);
        return 2;
    }
    if (!status)
        return 2;
    if (typ == ORV_TYP_ANY)
        return 0;
    if (typ == ORV_TYP_VERTEX) {
        orv_SetStatusMessage(
            status, "Vertex type is not allowed for generic function Orv_GetEntityData \n");
        return 2;
    }
    if (typ == ORV_TYP_CORNER) {
        orv_SetStatusMessage(
            status, "Corner type is not allowed for generic function Orv_GetEntityData \n");
        return 2;
    }
    const OrvKind* k = orv_KindOfType(typ);
    if (!k) {
        orv_SetStatusMessage(status, "orv_GetEntityData is undefined for Typ %d !\n", typ);
        return 2;
    }
    return getElement(obj, *k, i, nbrNod, nod, ref, status);
}

/* ------------------------------------------------------------------------ */
/* Whole arrays                                                             */
/* ------------------------------------------------------------------------ */

void* orv_GetIndicesArray(OrvObject* obj, int typ, int* nbrEnt, int* nbrNod, char* status)
{
    // Returns the record's own array, not a copy, indexed from 1 as in getElement; it must not be
    // freed by the caller and is gone after orv_FreeMeshData. Both counts are zeroed first, so
    // every failure leaves them at 0.
    if (nbrEnt)
        *nbrEnt = 0;
    if (nbrNod)
        *nbrNod = 0;
    if (!obj) {
        orv_SetStatusMessage(status, "%s", kNullObject);
        return nullptr;
    }
    if (!nbrEnt || !nbrNod) {
        orv_SetStatusMessage(status, "NULL (%s)   parameter on input\n",
                             !nbrEnt ? "nbrEnt" : "nbrNod");
        return nullptr;
    }
    if (!status)
        return nullptr;
    switch (typ) {
    case ORV_TYP_ANY:
        // ORV_TYP_ANY yields null with zero counts and no message.
        return nullptr;
    case ORV_TYP_VERTEX:
        *nbrEnt = obj->nbrVer;
        *nbrNod = 1;
        // The result type is void* because this may be the double or the float coordinate array;
        // *nbrNod is 1 here even though each vertex has three coordinates.
        return obj->verCrd ? static_cast<void*>(obj->verCrd) : static_cast<void*>(obj->verCrdFlt);
    case ORV_TYP_CORNER:
        *nbrEnt = obj->nbrCor;
        *nbrNod = 1;
        return obj->corVer;
    case ORV_TYP_NORMAL:
        *nbrEnt = obj->nbrNor;
        *nbrNod = 1;
        return obj->nor;
    default:
        break;
    }
    // Element kinds report the nodes per element as *nbrNod, so element e occupies entries e *
    // nbrNod up to (e + 1) * nbrNod - 1.
    const OrvKind* k = orv_KindOfType(typ);
    if (!k) {
        orv_SetStatusMessage(status, " orv_GetIndicesArray is undefined for Typ %d !\n", typ);
        return nullptr;
    }
    *nbrEnt = obj->*k->nbr;
    *nbrNod = k->nbrNod;
    return obj->*k->nod;
}

// Returns the record's own reference array, indexed from 1. A null result without a message means
// either ORV_TYP_ANY or a kind whose array is not allocated; only an unknown code writes a
// message.
int* orv_GetReferenceArray(OrvObject* obj, int typ, char* status)
{
    if (!obj) {
        orv_SetStatusMessage(status, "%s", kNullObject);
        return nullptr;
    }
    if (!status)
        return nullptr;
    if (typ == ORV_TYP_ANY)
        return nullptr;
    if (typ == ORV_TYP_VERTEX)
        return obj->verRef;
    if (typ == ORV_TYP_CORNER)
        return obj->corRef;
    const OrvKind* k = orv_KindOfType(typ);
    if (!k) {
        orv_SetStatusMessage(status, " orv_GetReferenceArray is undefined for Typ %d !\n", typ);
        return nullptr;
    }
    return obj->*k->ref;
}
