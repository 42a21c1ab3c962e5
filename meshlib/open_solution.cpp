/* Loading a solution file into the solution lists of the mesh record. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "meshlib/meshlib.h"
#include "meshlib/meshlib_kinds.h"

namespace {

/* The keyword's name as the count messages spell it: "solAt..." for
 * "SolAt..." and "HosolAt..." for "HOSolAt...". */
void messageName(int code, char* out, size_t size)
{
    // The prefix is swapped and the rest of the name copied, so "HOSolAtTriangles" becomes
    // "HosolAtTriangles" and "SolAtEdges" becomes "solAtEdges"; snprintf cuts the result to size,
    // and a name with neither prefix is copied as it stands.
    const char* name = orv_KeywordName(code);
    if (!strncmp(name, "HOSolAt", 7))
        snprintf(out, size, "HosolAt%s", name + 7);
    else if (!strncmp(name, "SolAt", 5))
        snprintf(out, size, "solAt%s", name + 5);
    else
        snprintf(out, size, "%s", name);
}

/* The solution keywords of one element shape. */
struct ShapeKeywords {
    int shape;      /* OrvShape */
    int solAt;      /* "SolAt" keyword */
    int hoSolAt[4]; /* "HOSolAt" keywords of degree 1..4 */
    // The node-position keyword of degree d is positions + d - 1, so the triangle row's degree-3
    // keyword is 167 + 2 = 169.
    int positions;  /* node-position keyword of degree 1; +1 per degree */
};

// readSolutions visits the rows in this order, so a keyword that fails in an earlier row stops
// every later one from being read.
const ShapeKeywords kShapes[7] = {
    {OrvShapeEdge, 63, {104, 105, 106, 156}, 163},
    {OrvShapeTriangle, 64, {107, 108, 109, 157}, 167},
    {OrvShapeQuadrilateral, 65, {110, 111, 112, 158}, 171},
    {OrvShapeTetrahedron, 66, {113, 114, 115, 159}, 175},
    {OrvShapePyramid, 26, {116, 117, 118, 160}, 179},
    {OrvShapePrism, 67, {119, 120, 121, 161}, 183},
    {OrvShapeHexahedron, 68, {122, 123, 124, 162}, 187},
};

/* Header of one solution keyword. */
struct SolHeader {
    // readSolutions resets the header before each keyword so that counts from one keyword never
    // carry into the next; typTab is left uninitialised and only its first nbrTyp entries are
    // read.
    int64_t lines = 0;
    int nbrTyp = 0;
    int nbrVal = 0;
    int deg = 0;
    int nbrNod = 1;
    int typTab[KWF_MAX_TYP];
};

void statSolution(KwfMesh* msh, int code, SolHeader* h)
{
    // The line count is the return value, and the field types, values per line, degree and node
    // count come back through the pointers.
    h->lines = kwf_StatKeyword(msh, code, &h->nbrTyp, &h->nbrVal, h->typTab, &h->deg, &h->nbrNod);
}

enum { kDone = 0, kFailed = 2 };

/* Reads one solution keyword into the list, after the checks against the
 * mesh: line count, degree and node count, field types. */
int visitSolution(KwfMesh* msh, int code, int64_t count, int solTyp, OrvSolution** list, int dim,
                  int iteration, double time, const SolHeader& h, char* status)
{
    char name[96];
    messageName(code, name, sizeof(name));
    // The line count is checked first: a solution keyword must have exactly one line per entity of
    // its kind in the mesh, so 120 vertices require 120 lines of SolAtVertices.
    if (h.lines != count) {
        orv_SetStatusMessage(status, "Invalid number of solution  %lld should be %lld for %s \n",
                             (long long)h.lines, (long long)count, name);
        return kFailed;
    }
    // This returns before the reader is called, because orv_ReadSolutionKeyword returns null when
    // there are no values and that null would be taken for a failure.
    if (h.nbrVal < 1)
        return kDone; /* no value: nothing to add, the visit goes on */
    // The announced count is compared with the bytes left in the file before any allocation is
    // sized from it.
    if (!orv_KeywordFitsFile(msh, code, h.lines)) {
        orv_SetStatusMessage(status, "Keyword %s announces %lld lines, more than the file holds\n",
                             orv_KeywordName(code), (long long)h.lines);
        return kFailed;
    }
    // Vertex solutions carry no degree or node layout; the other kinds need a degree in 0..10 and
    // the node count that orv_SolTyp2NbrNod gives for that type and degree.
    if (solTyp != ORV_SOL_VERTEX) {
        if (h.deg < 0 || h.deg > 10) {
            orv_SetStatusMessage(
                status, "Invalid solution degree  %d should be in [0 10] for %s \n", h.deg, name);
            return kFailed;
        }
        int expected = orv_SolTyp2NbrNod(solTyp, h.deg);
        if (h.nbrNod != expected) {
            orv_SetStatusMessage(status,
                                 "Invalid number of solution nodes  %d should be %d for %s \n",
                                 h.nbrNod, expected, name);
            return kFailed;
        }
    }
    for (int f = 0; f < h.nbrTyp; f++) {
        if (h.typTab[f] < ORV_SOL_SCALAR || h.typTab[f] > ORV_SOL_MATRIX) {
            orv_SetStatusMessage(status, "Invalid field type %d for %s \n", h.typTab[f], name);
            return kFailed;
        }
    }
    // The list changes only on success: a null result leaves *list as it was, together with the
    // keywords already added to it.
    OrvSolution* head =
        orv_ReadSolutionKeyword(msh, *list, code, h.nbrTyp, h.nbrVal, h.typTab, (int)count, h.deg,
                                h.nbrNod, dim, iteration, time, status);
    if (!head)
        return kFailed;
    *list = head;
    return kDone;
}

/* Reads "Time" and "Iterations". Returns 0, or 2 with a text. */
int readTimeAndIteration(KwfMesh* msh, double* time, int* iteration, char* status)
{
    *time = 0.0;
    *iteration = 0;
    if (kwf_StatKeyword(msh, KWF_Time) > 0) {
        int ok = kwf_GotoKeyword(msh, KWF_Time);
        // A file of 32-bit reals stores Time as a float, so the value is read into a float and
        // widened; otherwise it is read straight into the double.
        if (ok && msh->FltSiz == 32) {
            float t = 0.0f;
            ok = kwf_GetLine(msh, KWF_Time, &t);
            *time = (double)t;
        } else if (ok) {
            ok = kwf_GetLine(msh, KWF_Time, time);
        }
        if (!ok) {
            orv_SetStatusMessage(status, "Cannot read keyword Time of solution file %s\n",
                                 msh->FilNam);
            return 2;
        }
    }
    if (kwf_StatKeyword(msh, KWF_Iterations) > 0) {
        int ok = kwf_GotoKeyword(msh, KWF_Iterations);
        // From version 4 on, Iterations is a 64-bit integer, read into an int64_t and narrowed to
        // int; older files store it as an int32_t.
        if (ok && msh->Ver >= 4) {
            int64_t it = 0;
            ok = kwf_GetLine(msh, KWF_Iterations, &it);
            *iteration = (int)it;
        } else if (ok) {
            int32_t it = 0;
            ok = kwf_GetLine(msh, KWF_Iterations, &it);
            *iteration = it;
        }
        if (!ok) {
            orv_SetStatusMessage(status, "Cannot read keyword Iterations of solution file %s\n",
                                 msh->FilNam);
            return 2;
        }
    }
    return 0;
}

// Time and Iterations are read first so that every record gets them. Then come the vertices, and
// after them, for each shape, SolAt and HOSolAt of degrees 1..4. The first failure returns 2, and
// the records added before it stay in the lists.
int readSolutions(OrvObject* obj, KwfMesh* msh, char* status)
{
    double time;
    int iteration;
    if (readTimeAndIteration(msh, &time, &iteration, status))
        return 2;
    int dim = obj->dim;
    SolHeader h;
    statSolution(msh, KWF_SolAtVertices, &h);
    if (h.lines > 0 && visitSolution(msh, KWF_SolAtVertices, obj->nbrVer, ORV_SOL_VERTEX,
                                     &obj->verSol, dim, iteration, time, h, status))
        return 2;
    for (const ShapeKeywords& s : kShapes) {
        const OrvKind* deg1 = orv_KindOfShape(s.shape, 1);
        h = SolHeader();
        statSolution(msh, s.solAt, &h);
        if (h.lines > 0 && visitSolution(msh, s.solAt, obj->*deg1->nbr, 100 + s.shape,
                                         &(obj->*deg1->sol), dim, iteration, time, h, status))
            return 2;
        for (int d = 1; d <= 4; d++) {
            const OrvKind* k = orv_KindOfShape(s.shape, d);
            // The HOSolAt type of a shape is 100 + 7 * (degree - 1) + shape, so degree 2 gives 107
            // + shape, and degree 1 gives the same type as the shape's SolAt.
            int solTyp = 100 + 7 * (d - 1) + s.shape;
            h = SolHeader();
            statSolution(msh, s.hoSolAt[d - 1], &h);
            // presence is recorded before h is reused, because the node-position check below
            // depends on it.
            bool present = h.lines > 0;
            if (present && visitSolution(msh, s.hoSolAt[d - 1], obj->*k->nbr, solTyp,
                                         &(obj->*k->sol), dim, iteration, time, h, status))
                return 2;
            int posKwd = s.positions + d - 1;
            int64_t positions = kwf_StatKeyword(msh, posKwd);
            /* Node positions without their solution keyword describe
             * nothing and are ignored. */
            if (positions <= 0 || !present)
                continue;
            // A node-position keyword must have one line per node of the solution's element, so
            // its count is compared with the nodes per entity of the solution keyword.
            if (positions != h.nbrNod) {
                char name[96];
                messageName(posKwd, name, sizeof(name));
                orv_SetStatusMessage(status,
                                     "Invalid number of solution reference nodes  %lld should be "
                                     "%d for %s \n",
                                     (long long)positions, h.nbrNod, name);
                return 2;
            }
            // Only a message is printed; no position is read and the loop moves on.
            orv_NodesPositionsUnsupported();
        }
    }
    return 0;
}

} // namespace

void orv_NodesPositionsUnsupported(void)
{
    // This is written to standard output once for each matching keyword, and the caller gets no
    // status or result.
    printf("HO solution Nodes positions conversion not supported as F77 libraries are not "
           "included in the project\n");
}

// Each field gets one record, every line is read with a single block call, and the records are put
// in front of list. The new head is returned, or null on failure, in which case list is left
// untouched.
OrvSolution* orv_ReadSolutionKeyword(KwfMesh* msh, OrvSolution* list, int kwd, int nbrFld,
                                     int nbrVal, const int* typTab, int nbrEnt, int degree,
                                     int nbrNod, int dim, int iteration, double time, char* status)
{
    if (nbrVal < 1)
        return nullptr;
    // A bad argument gets a status text; the nbrVal < 1 case above returns null without one.
    if (!msh || kwd < 1 || kwd >= KWF_NMB_KWD || nbrFld < 0 || nbrEnt < 0 || nbrNod < 0 ||
        (nbrFld > 0 && !typTab)) {
        orv_SetStatusMessage(status, "Invalid arguments to read a solution keyword\n");
        return nullptr;
    }
    int64_t sumWidth = 0;
    for (int f = 0; f < nbrFld; f++)
        sumWidth += orv_SolutionWidth(typTab[f], dim);
    int64_t lineSize = sumWidth * nbrNod;
    // The announced width must equal the fields' widths summed and multiplied by the node count:
    // fields of width 1 and 3 over 4 nodes need 16 values per line.
    if (lineSize != nbrVal) {
        orv_SetStatusMessage(status,
                             "Invalid size of solution for Type %s : %lld and it should be %d \n",
                             orv_KeywordName(kwd), (long long)lineSize, nbrVal);
        return nullptr;
    }

    /* The new records, first field first. */
    OrvSolution** recs = static_cast<OrvSolution**>(calloc((size_t)nbrFld, sizeof(OrvSolution*)));
    bool ok = recs != nullptr;
    for (int f = 0; ok && f < nbrFld; f++) {
        int width = orv_SolutionWidth(typTab[f], dim);
        OrvSolution* sol = orv_NewSolution();
        recs[f] = sol;
        if (!sol) {
            ok = false;
            break;
        }
        sol->own = 1;
        sol->dim = dim;
        sol->nbrEnt = nbrEnt;
        sol->typ = typTab[f];
        sol->iteration = iteration;
        sol->degree = degree;
        sol->nbrNodes = nbrNod;
        sol->time = time;
        // The record has nbrEnt + 1 entity slots and slot 0 is left unused, so 1-based entity e
        // starts at e * nbrNod * width; with 3 nodes and width 2, entity 1 starts at 6.
        sol->values = static_cast<double*>(
            calloc((size_t)((int64_t)nbrEnt + 1) * (size_t)nbrNod * (size_t)width, sizeof(double)));
        if (!sol->values)
            ok = false;
    }
    if (!ok) {
        orv_SetStatusMessage(status, "Allocation failed for solution %s\n", orv_KeywordName(kwd));
    } else if (nbrEnt > 0) {
        /* Each (node, field) pair of a line is one vector field read straight
         * into its record: node k of field f of entity e lands at
         * (e * nbrNod + k) * width. */
        int64_t nbrDesc = (int64_t)nbrNod * nbrFld;
        // Each descriptor is one node of one field, node-major with the fields inside each node,
        // which is how the values follow one another along a file line.
        int* types = static_cast<int*>(malloc(sizeof(int) * (size_t)nbrDesc));
        int* counts = static_cast<int*>(malloc(sizeof(int) * (size_t)nbrDesc));
        void** begins = static_cast<void**>(malloc(sizeof(void*) * (size_t)nbrDesc));
        void** ends = static_cast<void**>(malloc(sizeof(void*) * (size_t)nbrDesc));
        if (!types || !counts || !begins || !ends) {
            ok = false;
            orv_SetStatusMessage(status, "Allocation failed for solution %s\n",
                                 orv_KeywordName(kwd));
        } else {
            int64_t d = 0;
            for (int64_t k = 0; k < nbrNod; k++) {
                for (int f = 0; f < nbrFld; f++, d++) {
                    int64_t width = orv_SolutionWidth(typTab[f], dim);
                    types[d] = KWF_DOUBLE_VEC;
                    counts[d] = (int)width;
                    // The descriptor starts at entity 1 and ends at entity nbrEnt of the same
                    // node; with nbrNod 3, width 2 and k 1, the start is 8 and the end is (nbrEnt
                    // * 3 + 1) * 2.
                    begins[d] = recs[f]->values + (1 * nbrNod + k) * width;
                    ends[d] = recs[f]->values + ((int64_t)nbrEnt * nbrNod + k) * width;
                }
            }
            if (!kwf_GetBlock(msh, kwd, (int64_t)1, (int64_t)nbrEnt, 0, nullptr, nullptr,
                              KWF_ARRAY_FORM, types, counts, begins, ends)) {
                ok = false;
                orv_SetReadFailure(status, msh, kwd, "solution");
            }
        }
        // These are freed on every path, including a failed allocation, where some of them are
        // null.
        free(types);
        free(counts);
        free(begins);
        free(ends);
    }
    if (!ok) {
        // A failure can leave trailing recs entries null, since calloc zeroed them; only records
        // that were created are freed.
        for (int f = 0; recs && f < nbrFld; f++)
            if (recs[f])
                orv_FreeSolutionList(recs[f]);
        free(recs);
        return nullptr;
    }
    /* Chain: first field, ..., last field, then the list as it was. */
    OrvSolution* head = list;
    // Linking from the last field down keeps the file's field order at the head, followed by the
    // list as it was.
    for (int f = nbrFld - 1; f >= 0; f--) {
        recs[f]->next = head;
        head = recs[f];
    }
    free(recs);
    return head;
}

int orv_OpenSolution(OrvObject* obj, const char* name, char* status)
{
    if (!obj) {
        orv_SetStatusMessage(status, "NULL (OrvObject) parameter on input\n");
        return 2;
    }
    if (!name) {
        orv_SetStatusMessage(status, "NULL (Solution Name) parameter on input\n");
        return 2;
    }
    if (!status)
        return 2;

    char base[1024];
    // name is copied so the ".mesh" cut can change it; a name that does not fit is refused rather
    // than truncated.
    if (snprintf(base, sizeof(base), "%s", name) >= (int)sizeof(base)) {
        orv_SetStatusMessage(status, "Cannot open solution file %s.[sol[b]]\n", base);
        return 2;
    }
    /* The mesh name is cut at ".mesh" in the file's own name, never in a
     * folder's. */
    if (char* cut = strstr(const_cast<char*>(orv_FileName(base)), ".mesh"))
        *cut = '\0';

    // The binary suffix is tried before the ASCII one.
    static const char* const kSuffixes[] = {".solb", ".sol", nullptr};
    int ver = 0, dim = 0;
    char completed[1024];
    const char* opened = base;
    KwfMesh* msh = orv_OpenWithSuffixes(base, ".sol", kSuffixes, completed, sizeof(completed), &ver,
                                        &dim, &opened, "solution",
                                        "Cannot open solution file %s.[sol[b]]\n", base, status);
    if (!msh)
        return 2;
    orv_SetStatusName(status, "%s", opened);

    int res;
    // The solution must have the same dimension as obj->dim, which is set by a mesh load.
    if (dim != obj->dim) {
        orv_SetStatusMessage(status, "Invalid solution dimension %d should be %d \n", dim,
                             obj->dim);
        res = 2;
    } else {
        res = readSolutions(obj, msh, status);
    }
    // The file is closed on both paths, whatever readSolutions returned.
    kwf_CloseMesh(msh);
    return res;
}

// Field 0 gets x and field 1 gets y, each scaled to its box interval: with box x from 0 to 10, x =
// 2.5 gives 0.25. The fields are put in front of verSol. crd holds n packed planar points counted
// from 0.
int orv_AddNormalizedVertexFields(OrvObject* obj, const double* crd, const double box[4], int n)
{
    if (!obj || !box || n < 0 || (n > 0 && !crd))
        return 2;
    // Either field may be null; own is set before freeing so that the release also covers values.
    OrvSolution* fields[2] = {orv_NewSolution(), orv_NewSolution()};
    bool ok = fields[0] && fields[1];
    for (int f = 0; ok && f < 2; f++) {
        fields[f]->values = static_cast<double*>(calloc((size_t)n + 1, sizeof(double)));
        if (!fields[f]->values)
            ok = false;
    }
    if (!ok) {
        for (OrvSolution* s : fields)
            if (s) {
                s->own = 1;
                orv_FreeSolutionList(s);
            }
        return 2;
    }
    for (int f = 0; f < 2; f++) {
        OrvSolution* s = fields[f];
        s->own = 1;
        s->dim = 3;
        s->nbrEnt = n;
        s->typ = ORV_SOL_SCALAR;
        s->nbrNodes = 1;
        s->degree = 1;
        s->iteration = -1;
        s->time = 0.0;
        // The box holds the low and high bounds of field f at 2f and 2f + 1.
        double lo = box[2 * f], hi = box[2 * f + 1];
        for (int64_t i = 1; i <= n; i++)
            s->values[i] = (crd[2 * (i - 1) + f] - lo) / (hi - lo);
    }
    // After this, verSol reads field 0, field 1, then the list as it was.
    fields[1]->next = obj->verSol;
    fields[0]->next = fields[1];
    obj->verSol = fields[0];
    return 0;
}
