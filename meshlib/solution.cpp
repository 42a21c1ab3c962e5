/* Solution access and the arrays derived from solution fields: values,
 * norms, determinants, extraction of listed entities, vertex fields spread
 * to element nodes. */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "meshlib/meshlib.h"
#include "meshlib/meshlib_kinds.h"

// Same null-record message as the one used in the record getters.
static const char* const kNullObject = "NULL (OrvObject) parameter on input\n";

/* a * b * c doubles, or false when the product overflows or a factor is
 * negative. */
static bool arraySize(int64_t a, int64_t b, int64_t c, size_t* bytes)
{
    // For the int-sized factors that callers pass, the 128-bit product cannot wrap; e.g. 11 * 4 *
    // 1 gives 352 bytes. Anything above SIZE_MAX / 2 is refused.
    if (a < 0 || b < 0 || c < 0)
        return false;
    unsigned __int128 s =
        (unsigned __int128)a * (unsigned __int128)b * (unsigned __int128)c * sizeof(double);
    if (s > (unsigned __int128)(SIZE_MAX / 2))
        return false;
    *bytes = (size_t)s;
    return true;
}

static double* newZeroedDoubles(int64_t a, int64_t b, int64_t c)
{
    size_t bytes;
    if (!arraySize(a, b, c, &bytes))
        return nullptr;
    // A zero-byte request becomes one byte, so null always means failure and never an empty array.
    return static_cast<double*>(calloc(bytes ? bytes : 1, 1));
}

/* ------------------------------------------------------------------------ */
/* Finding fields                                                           */
/* ------------------------------------------------------------------------ */

/* The solution list that a solution type names, or null for a code without
 * one (the edge codes included). */
static OrvSolution** listOfSolType(OrvObject* obj, int solTyp)
{
    // Codes 101 to 127 pick a shape from (code - 100) % 7 and a degree from (code - 100) / 7 + 1:
    // e.g. 108 gives shape 1, degree 2, and 127 gives shape 6, degree 4.
    if (solTyp == ORV_SOL_VERTEX)
        return &obj->verSol;
    if (solTyp < 101 || solTyp > 127)
        return nullptr;
    int shape = (solTyp - 100) % 7;
    if (shape == OrvShapeEdge)
        return nullptr;
    const OrvKind* k = orv_KindOfShape(shape, (solTyp - 100) / 7 + 1);
    return k ? &(obj->*k->sol) : nullptr;
}

/* Record i (from 1) of list, or null; a request two or more beyond the end,
 * or below 1, prints a warning. */
static OrvSolution* fieldOfList(OrvSolution* list, int i)
{
    // Walks next from the head, counting from 1. A request one past the end returns null silently:
    // with two records, i = 3 ends at pos 3, which is not below i. With i = 4 it prints the
    // warning.
    if (!list)
        return nullptr;
    if (i == 1)
        return list;
    if (i < 1) {
        printf(" warning : unsucessfully attempting to access to solution %d\n", i);
        return nullptr;
    }
    OrvSolution* cur = list;
    for (int pos = 2;; pos++) {
        cur = cur->next;
        if (!cur) {
            if (pos < i)
                printf(" warning : unsucessfully attempting to access to solution %d\n", i);
            return nullptr;
        }
        if (pos == i)
            return cur;
    }
}

// Copies the metadata of record i and its values pointer, which points into the record and is not
// a copy; on failure the outputs are left as they were.
int orv_GetSolution(OrvSolution* list, int i, int* nbrEnt, int* typ, int* iteration, double* time,
                    int* degree, int* nbrNodes, const double** values, char* status)
{
    if (!nbrEnt || !typ || !iteration || !time || !degree || !nbrNodes || !values) {
        orv_SetStatusMessage(status, "NULL (output)   parameter on input\n");
        return 2;
    }
    OrvSolution* sol = fieldOfList(list, i);
    if (!sol) {
        orv_SetStatusMessage(status, "Invalid request to get a solution\n");
        return 2;
    }
    *nbrEnt = sol->nbrEnt;
    *typ = sol->typ;
    *iteration = sol->iteration;
    *time = sol->time;
    *degree = sol->degree;
    *nbrNodes = sol->nbrNodes;
    *values = sol->values;
    return 0;
}

// Resolves the solution code to a list, then returns field i's values pointer as stored in the
// record. A code of 0 returns null with no message.
double* orv_GetSolutionArray(OrvObject* obj, int solTyp, int i, int* nbrEnt, int* typ,
                             int* iteration, double* time, int* degree, int* nbrNodes, char* status)
{
    if (!nbrEnt || !typ || !iteration || !time || !degree || !nbrNodes) {
        orv_SetStatusMessage(status, "NULL (output)   parameter on input\n");
        return nullptr;
    }
    *nbrEnt = 0;
    *typ = 0;
    *time = 0.0;
    *degree = 0;
    *nbrNodes = 0;
    if (!obj) {
        orv_SetStatusMessage(status, "%s", kNullObject);
        return nullptr;
    }
    if (!status)
        return nullptr;
    if (solTyp == 0)
        return nullptr;
    OrvSolution** list = listOfSolType(obj, solTyp);
    if (!list) {
        orv_SetStatusMessage(status, " orv_GetSolutionArray is undefined for Typ %d !\n", solTyp);
        return nullptr;
    }
    const double* values = nullptr;
    if (orv_GetSolution(*list, i, nbrEnt, typ, iteration, time, degree, nbrNodes, &values,
                        status) != 0)
        return nullptr;
    return const_cast<double*>(values);
}

// Only vertex, triangle and tetrahedron codes are accepted, and listOfSolType is dereferenced
// directly for those three. *size is the per-node width from orv_SolutionWidth for the field's
// type and the record's dimension.
int orv_GetSolutionInfo(OrvObject* obj, int solTyp, int i, int* nbrEnt, int* size, int* iteration,
                        double* time, int* degree, int* nbrNodes, char* status)
{
    if (!nbrEnt || !size || !iteration || !time || !degree || !nbrNodes) {
        orv_SetStatusMessage(status, "NULL (output)   parameter on input\n");
        return 2;
    }
    *nbrEnt = *size = *iteration = *degree = *nbrNodes = 0;
    *time = 0.0;
    if (!obj) {
        orv_SetStatusMessage(status, "%s", kNullObject);
        return 2;
    }
    if (!status)
        return 2;
    if (solTyp == 0)
        return 2;
    if (solTyp != ORV_SOL_VERTEX && solTyp != ORV_SOL_TRIANGLE && solTyp != ORV_SOL_TETRAHEDRON) {
        orv_SetStatusMessage(status, " orv_GetSolutionInfo is undefined for Typ %d !\n", solTyp);
        return 2;
    }
    /* a missing field leaves every output as set above */
    int typ = 0;
    // values is fetched only because orv_GetSolution requires a destination for it.
    const double* values;
    if (orv_GetSolution(*listOfSolType(obj, solTyp), i, nbrEnt, &typ, iteration, time, degree,
                        nbrNodes, &values, status) != 0)
        return 2;
    *size = orv_SolutionWidth(typ, obj->dim);
    return 0;
}

static int listLength(const OrvSolution* list)
{
    int n = 0;
    for (; list; list = list->next)
        n++;
    return n;
}

// Gives the length of the longest list, not the total: two vertex fields and three tetrahedron
// fields give 3.
int orv_GetNumberOfSolutions(OrvObject* obj)
{
    if (!obj)
        return 0;
    int most = listLength(obj->verSol);
    for (const OrvKind& k : orvKinds) {
        int n = listLength(obj->*k.sol);
        if (n > most)
            most = n;
    }
    return most;
}

// Visits every shape 0 to 6 and degree 1 to 4, so orv_KindOfShape must return a kind for each
// pair. Only the degree of each non-empty list's head is printed, with a label such as
// HOSolAtTetrahedraP2 for shape 3, degree 2.
int orv_PrintSolutionDegrees(OrvObject* obj, char* status)
{
    static const char* const kShapeNames[7] = {
        "Edges", "Triangles", "Quadrilaterals", "Tetrahedra", "Pyramids", "Prisms", "Hexahedra"};
    static const char kDegreeLetter[7] = {'P', 'P', 'Q', 'P', 'P', 'P', 'Q'};
    if (!obj) {
        orv_SetStatusMessage(status, "%s", kNullObject);
        return 2;
    }
    if (!status)
        return 2;
    for (int shape = 0; shape < 7; shape++) {
        for (int d = 1; d <= 4; d++) {
            const OrvKind* k = orv_KindOfShape(shape, d);
            const OrvSolution* head = obj->*k->sol;
            if (!head)
                continue;
            char name[64];
            snprintf(name, sizeof(name), "HOSolAt%s%c%d", kShapeNames[shape], kDegreeLetter[shape],
                     d);
            printf("  Degree of %-24s%7d \n", name, head->degree);
        }
    }
    printf("\n");
    return 0;
}

/* ------------------------------------------------------------------------ */
/* Derived arrays                                                           */
/* ------------------------------------------------------------------------ */

double* orv_SolutionNorm(OrvObject* obj, const double* values, int n, int p)
{
    // The result comes from calloc and belongs to the caller; entry 0 is unused and entity e
    // (1..n), node k, lands at out[e*p + k]. Input vectors have 2 components when obj->dim is 2,
    // otherwise 3: with dim 3 and p = 1, entity 2 reads values[6..8].
    if (!obj || !values || n < 0 || p < 0)
        return nullptr;
    int dim = obj->dim == 2 ? 2 : 3;
    double* out = newZeroedDoubles((int64_t)n + 1, p, 1);
    if (!out)
        return nullptr;
    for (int64_t e = 1; e <= n; e++) {
        for (int64_t k = 0; k < p; k++) {
            const double* v = values + (e * p + k) * dim;
            double s = v[0] * v[0] + v[1] * v[1];
            if (dim == 3)
                s += v[2] * v[2];
            out[e * p + k] = sqrt(s);
        }
    }
    return out;
}

// Symmetric matrices store the upper triangle by rows: three entries in 2D (m11, m12, m22), six in
// 3D; full matrices are row-major. For the symmetric 2D entries (4, 1, 3) the result is 3*4 - 1*1
// = 11.
static double determinant(const double* m, int dim, bool symmetric)
{
    if (symmetric) {
        if (dim == 2)
            return m[2] * m[0] - m[1] * m[1];
        double m11 = m[0], m12 = m[1], m13 = m[2], m22 = m[3], m23 = m[4], m33 = m[5];
        return (m22 * m33 - m23 * m23) * m11 + (m23 * m13 - m33 * m12) * m12 +
               m13 * (m12 * m23 - m22 * m13);
    }
    if (dim == 2)
        return m[3] * m[0] - m[1] * m[2];
    double a = m[0], b = m[1], c = m[2], d = m[3], e = m[4], f = m[5], g = m[6], h = m[7], i = m[8];
    return (d * (h * c - i * b) + a * (e * i - h * f)) + (b * f - c * e) * g;
}

// Each node has dim(dim+1)/2 entries for ORV_SOL_SYMMAT (3 in 2D, 6 in 3D) and dim*dim for any
// other typ. The output layout matches orv_SolutionNorm.
double* orv_SolutionDeterminant(OrvObject* obj, const double* values, int n, int p, int typ)
{
    if (!obj || !values || n < 0 || p < 0)
        return nullptr;
    int dim = obj->dim == 2 ? 2 : 3;
    bool symmetric = typ == ORV_SOL_SYMMAT;
    int width = symmetric ? dim * (dim + 1) / 2 : dim * dim;
    double* out = newZeroedDoubles((int64_t)n + 1, p, 1);
    if (!out)
        return nullptr;
    for (int64_t e = 1; e <= n; e++)
        for (int64_t k = 0; k < p; k++)
            out[e * p + k] = determinant(values + (e * p + k) * width, dim, symmetric);
    return out;
}

// Output entry j (1..n) copies the w values of entity list[j-1] from values, and entry 0 stays
// zero. With w = 2 and list {5}, out[2..3] receives values[10..11]; list entries are used as
// given.
double* orv_ExtractEntityValues(const double* values, int w, int n, const int* list)
{
    if (!values || (n > 0 && !list) || n < 0 || w < 0)
        return nullptr;
    double* out = newZeroedDoubles((int64_t)n + 1, w, 1);
    if (!out)
        return nullptr;
    for (int64_t j = 1; j <= n; j++)
        memcpy(out + j * w, values + (int64_t)list[j - 1] * w, sizeof(double) * (size_t)w);
    return out;
}

/* Spreads a vertex field; element e's nodes start at (e - first) * p. */
static double* spreadVertexField(OrvObject* obj, const double* vertexValues, int nbrVer, int typ,
                                 const int* elementNodes, int p, int n, int first)
{
    // For typ in the range ORV_SOL_SCALAR to ORV_SOL_MATRIX the width comes from
    // orv_SolutionWidth; any other typ is itself the width. Node k of element e receives vertex
    // v's width values, from v * width, at out[(e*p + k) * width].
    if (!obj || !vertexValues || (n > 0 && !elementNodes) || n < 0 || p < 0)
        return nullptr;
    int width = (typ >= ORV_SOL_SCALAR && typ <= ORV_SOL_MATRIX)
                    ? orv_SolutionWidth(typ, obj->dim == 2 ? 2 : 3)
                    : typ;
    if (width < 1)
        return nullptr;
    /* zeroed: a node whose vertex is out of range keeps zeros */
    double* out = newZeroedDoubles((int64_t)n + 1, p, width);
    if (!out)
        return nullptr;
    for (int64_t e = 1; e <= n; e++) {
        // With first = 0 the node rows are numbered from 1 and row 0 is unused; with first = 1
        // they are packed, so with p = 3 element 1's nodes are elementNodes[0..2].
        const int* row = elementNodes + (e - first) * p;
        for (int64_t k = 0; k < p; k++) {
            int v = row[k];
            if (v < 1 || v > nbrVer) {
                printf("error\n");
                continue;
            }
            memcpy(out + (e * p + k) * width, vertexValues + (int64_t)v * width,
                   sizeof(double) * (size_t)width);
        }
    }
    return out;
}

// Node array with an unused leading row, as in the record's own element arrays.
double* orv_SpreadVertexSolution(OrvObject* obj, const double* vertexValues, int nbrVer, int typ,
                                 const int* elementNodes, int p, int n)
{
    return spreadVertexField(obj, vertexValues, nbrVer, typ, elementNodes, p, n, 0);
}

// Node array with no leading row, element 1 first.
double* orv_SpreadVertexSolutionPacked(OrvObject* obj, const double* vertexValues, int nbrVer,
                                       int typ, const int* elementNodes, int p, int n)
{
    return spreadVertexField(obj, vertexValues, nbrVer, typ, elementNodes, p, n, 1);
}

/* ------------------------------------------------------------------------ */
/* A caller's array as a field                                              */
/* ------------------------------------------------------------------------ */

int orv_SetSolutionArray(OrvObject* obj, int typ, int fieldType, int nbrEnt, int degree,
                         int nbrNodes, int nbrValues, int iteration, double time, double* values,
                         char* status)
{
    // Attaches the caller's array as a new field with own set to 0, without copying it, so the
    // array must live as long as the record keeps it. The new record becomes the head of its list,
    // which makes it solution 1 for later lookups.
    if (!obj) {
        orv_SetStatusMessage(status, "%s", kNullObject);
        return 2;
    }
    if (!values) {
        orv_SetStatusMessage(status, "NULL (solArray) parameter on input\n");
        return 2;
    }
    if (!status)
        return 2;
    int count = 0;
    /* A kind without entities (an undefined code included) makes nothing. */
    orv_GetNumberOfEntities(obj, typ, &count, status);
    // Zero entities, an undefined code included, succeeds and attaches nothing.
    if (count == 0)
        return 0;
    int width = orv_SolutionWidth(fieldType, obj->dim);
    // The 64-bit product keeps nbrNodes * width from overflowing int; with width 3 and nbrNodes 4,
    // nbrValues must be 12.
    if ((int64_t)nbrValues != (int64_t)nbrNodes * width) {
        orv_SetStatusMessage(status, " Invalid solutions size (width) \n");
        return 2;
    }
    if (nbrEnt != count) {
        orv_SetStatusMessage(status, " Invalid solutions size (height) \n");
        return 2;
    }
    OrvSolution** list = nullptr;
    if (typ == ORV_TYP_VERTEX) {
        list = &obj->verSol;
    } else {
        const OrvKind* k = orv_KindOfType(typ);
        // Only vertices and non-edge kinds of degree 3 or less get a list here; any other code
        // falls through to the "not implemented" failure.
        if (k && k->degree <= 3 && k->shape != OrvShapeEdge)
            list = &(obj->*k->sol);
    }
    if (!list) {
        orv_SetStatusMessage(status, "solution creation not implemented \n");
        return 2;
    }
    OrvSolution* sol = orv_PushNewSolution(*list);
    if (!sol) {
        orv_SetStatusMessage(status, "Allocation failed for a solution record\n");
        return 2;
    }
    sol->own = 0;
    sol->dim = 0;
    sol->nbrEnt = count;
    sol->typ = fieldType;
    sol->values = values;
    sol->iteration = iteration;
    sol->degree = degree;
    sol->nbrNodes = nbrNodes;
    sol->time = time;
    *list = sol;
    return 0;
}
