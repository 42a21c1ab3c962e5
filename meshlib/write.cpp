/* Writing the mesh record and its solution fields to keyword files. Every
 * file is written in format version 3 (4-byte integers, 8-byte reals and
 * record positions); ASCII or binary follows from the name. A write that
 * fails on the way (a full disk) gives result 2 with a text, never 0. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "bezier/bezier.h"
#include "meshlib/meshlib.h"
#include "meshlib/meshlib_kinds.h"

namespace {

const char* const kNullObject = "NULL (OrvObject) parameter on input\n";
const char* const kNullStatus = "NULL (status)    parameter on input\n";
const int kVersion = 3;

/* The keywords of one element shape, degree 1 to 4. */
struct ShapeOutput {
    int shape;       /* OrvShape */
    int element[4];  /* element keyword */
    int ordering[4]; /* node-ordering keyword written after it */
    int solAt;       /* degree-0 fields of the straight elements */
    int hoSolAt[4];  /* fields of the elements of geometric degree 1..4 */
};

/* In the order the files list them: edges, triangles, quadrilaterals,
 * tetrahedra, pyramids, prisms, hexahedra. */
const ShapeOutput kShapeOutputs[7] = {
    {OrvShapeEdge, {5, 25, 92, 93}, {141, 127, 128, 142}, 63, {104, 105, 106, 156}},
    {OrvShapeTriangle, {6, 24, 90, 91}, {143, 129, 130, 144}, 64, {107, 108, 109, 157}},
    {OrvShapeQuadrilateral, {7, 27, 88, 89}, {145, 131, 132, 146}, 65, {110, 111, 112, 158}},
    {OrvShapeTetrahedron, {8, 30, 96, 97}, {147, 133, 134, 148}, 66, {113, 114, 115, 159}},
    {OrvShapePyramid, {49, 87, 100, 101}, {149, 135, 136, 150}, 26, {116, 117, 118, 160}},
    {OrvShapePrism, {9, 86, 102, 103}, {151, 137, 138, 152}, 67, {119, 120, 121, 161}},
    {OrvShapeHexahedron, {10, 33, 98, 99}, {153, 139, 140, 154}, 68, {122, 123, 124, 162}},
};

bool isSolAtKeyword(int kwd) { return (kwd >= 62 && kwd <= 68) || kwd == 26; }

bool isHighOrderKeyword(int kwd)
{
    return (kwd >= 104 && kwd <= 124) || (kwd >= 156 && kwd <= 162);
}

/* High-order keywords of elements of geometric degree 2 to 4. */
bool isCurvedKeyword(int kwd)
{
    for (const ShapeOutput& s : kShapeOutputs)
        for (int d = 2; d <= 4; d++)
            if (s.hoSolAt[d - 1] == kwd)
                return true;
    return false;
}

/* Closes a file being written. Returns 0 when everything reached it, else 2
 * with the write failure text. */
int closeWritten(KwfMesh* out, const char* what, const char* name, char* status)
{
    if (kwf_CloseMesh(out) == 1)
        return 0;
    orv_SetStatusMessage(status, "Failed to write %s file %s\n", what, name);
    return 2;
}

/* One element kind and its ordering keyword, each with one block write. */
bool writeElements(KwfMesh* out, OrvObject* obj, const ShapeOutput& s, int d)
{
    const OrvKind* k = orv_KindOfShape(s.shape, d);
    const int64_t n = obj->*k->nbr;
    if (n == 0)
        return true;
    const int32_t* nod = obj->*k->nod;
    const int32_t* ref = obj->*k->ref;
    const int nbrNod = k->nbrNod;
    const int nbrCoe = orv_LatticeCoefficients(s.shape);
    const int* lattice = NodeToLattice(s.shape, d);
    if (n < 0 || !nod || !ref || !lattice)
        return false;
    if (!kwf_SetKeyword(out, s.element[d - 1], n) ||
        !kwf_SetBlock(out, s.element[d - 1], 1, n, 0, nullptr, nullptr, KWF_INT32_VEC, nbrNod,
                      &nod[nbrNod], &nod[n * nbrNod], KWF_INT32, &ref[1], &ref[n]))
        return false;
    if (!kwf_SetKeyword(out, s.ordering[d - 1], nbrNod))
        return false;
    if (nbrCoe == 1)
        return kwf_SetBlock(out, s.ordering[d - 1], 1, nbrNod, 0, nullptr, nullptr, KWF_INT32,
                            &lattice[0], &lattice[nbrNod - 1]) == 1;
    return kwf_SetBlock(out, s.ordering[d - 1], 1, nbrNod, 0, nullptr, nullptr, KWF_INT32_VEC,
                        nbrCoe, &lattice[0], &lattice[(nbrNod - 1) * nbrCoe]) == 1;
}

bool writeMeshKeywords(KwfMesh* out, OrvObject* obj)
{
    const int64_t n = obj->nbrVer;
    if (!kwf_SetKeyword(out, KWF_Vertices, n))
        return false;
    if (n > 0 && !kwf_SetBlock(out, KWF_Vertices, 1, n, 0, nullptr, nullptr, KWF_DOUBLE_VEC,
                               obj->dim, &obj->verCrd[3], &obj->verCrd[3 * n], KWF_INT32,
                               &obj->verRef[1], &obj->verRef[n]))
        return false;
    for (const ShapeOutput& s : kShapeOutputs)
        for (int d = 1; d <= 4; d++)
            if (!writeElements(out, obj, s, d))
                return false;
    return true;
}

/* Result of writing the fields of one degree of one list. */
enum { kWritten = 0, kRefused = 2, kWriteFailed = 3 };

int writeFieldsOfDegree(KwfMesh* out, int dim, OrvSolution* list, int kwd, int solDeg, double* time,
                        int* iteration, char* status)
{
    if (!list)
        return kWritten;
    if (!out) {
        orv_SetStatusMessage(status, "Wrong OutSol     parameter on input\n");
        return kRefused;
    }
    if (solDeg < 0) {
        orv_SetStatusMessage(status, "Wrong SolDeg     parameter on input\n");
        return kRefused;
    }
    if (!time || !iteration) {
        orv_SetStatusMessage(status, "NULL (time)      parameter on input\n");
        return kRefused;
    }
    if (!status)
        return kRefused;
    const bool solAt = isSolAtKeyword(kwd);
    bool fits = solDeg >= 1 ? isHighOrderKeyword(kwd) : (solAt || isCurvedKeyword(kwd));
    if (!fits) {
        orv_SetStatusMessage(status, "Mismatch of a solution of degree %d with solution keyword\n",
                             solDeg);
        return kRefused;
    }
    /* The selected fields, in list order. */
    int nbrFld = 0;
    const OrvSolution* first = nullptr;
    for (const OrvSolution* s = list; s; s = s->next) {
        if (s->degree != solDeg)
            continue;
        if (!first) {
            first = s;
        } else if (s->nbrNodes != first->nbrNodes) {
            orv_SetStatusMessage(status, "ERROR : Different number of nodes for solutions of same "
                                         "degree at the same element\n");
            return kRefused;
        } else if (s->nbrEnt != first->nbrEnt) {
            orv_SetStatusMessage(status, "ERROR : Different number of entities for solutions of "
                                         "same degree at the same element\n");
            return kRefused;
        }
        nbrFld++;
    }
    if (!first)
        return kWritten;
    const int64_t nbrNod = first->nbrNodes;
    const int64_t nbrEnt = first->nbrEnt;
    /* A "SolAt" line holds one node; the file would not say how many. */
    if (nbrFld > KWF_MAX_TYP || nbrNod < 0 || nbrEnt < 0 || (solAt && nbrNod != 1)) {
        orv_SetStatusMessage(status, "Invalid solution fields of degree %d for keyword %s\n",
                             solDeg, orv_KeywordName(kwd));
        return kRefused;
    }
    int32_t types[KWF_MAX_TYP];
    const OrvSolution* fields[KWF_MAX_TYP];
    int64_t solSiz = 0;
    int f = 0;
    for (const OrvSolution* s = list; s; s = s->next) {
        if (s->degree != solDeg)
            continue;
        if (!s->values && nbrEnt > 0) {
            orv_SetStatusMessage(status, "Solution field without values for keyword %s\n",
                                 orv_KeywordName(kwd));
            return kRefused;
        }
        types[f] = s->typ;
        fields[f++] = s;
        solSiz += orv_SolutionWidth(s->typ, dim);
        if (s->time > *time)
            *time = s->time;
        if (s->iteration > *iteration)
            *iteration = s->iteration;
    }
    const int64_t lineSiz = solSiz * nbrNod;
    if (!kwf_SetKeyword(out, kwd, nbrEnt, (int32_t)nbrFld, types, (int32_t)solDeg, (int32_t)nbrNod))
        return kWriteFailed;
    double* line =
        static_cast<double*>(malloc(sizeof(double) * (size_t)(lineSiz > 0 ? lineSiz : 1)));
    if (!line) {
        orv_SetStatusMessage(status, "Allocation failed for a solution line of %s\n",
                             orv_KeywordName(kwd));
        return kRefused;
    }
    int res = kWritten;
    for (int64_t e = 1; e <= nbrEnt && res == kWritten; e++) {
        /* Node by node, each node with the values of every field in turn. */
        double* p = line;
        for (int64_t k = 0; k < nbrNod; k++) {
            for (int i = 0; i < nbrFld; i++) {
                const int64_t w = orv_SolutionWidth(fields[i]->typ, dim);
                memcpy(p, fields[i]->values + (e * nbrNod + k) * w, sizeof(double) * (size_t)w);
                p += w;
            }
        }
        if (!kwf_SetLine(out, kwd, line))
            res = kWriteFailed;
    }
    free(line);
    return res;
}

/* Closes a solution file whose writing stopped early; returns 2, with the
 * write failure text when a write failed (else the refusal's text stays). */
int abandon(KwfMesh* out, const char* name, bool writeFailed, char* status)
{
    kwf_CloseMesh(out);
    if (writeFailed)
        orv_SetStatusMessage(status, "Failed to write solution file %s\n", name);
    return 2;
}

/* The list and "HOSolAt" keyword of a shape and geometric degree. */
OrvSolution* listOf(OrvObject* obj, const ShapeOutput& s, int d)
{
    return obj->*orv_KindOfShape(s.shape, d)->sol;
}

} // namespace

int orv_WriteMesh(OrvObject* obj, const char* MshFile, char* status)
{
    if (!obj) {
        orv_SetStatusMessage(status, "%s", kNullObject);
        return 2;
    }
    if (!MshFile) {
        orv_SetStatusMessage(status, "NULL (MshFile)   parameter on input\n");
        return 2;
    }
    if (!status)
        return 2;
    if (!obj->verCrd || !obj->verRef) {
        orv_SetStatusMessage(status, "No double-precision vertices to write in %s\n", MshFile);
        return 2;
    }
    KwfMesh* out = kwf_OpenMesh(MshFile, 2, kVersion, (int)obj->dim);
    if (!out) {
        orv_SetStatusMessage(status, "Cannot open mesh file %s\n", MshFile);
        return 2;
    }
    orv_SetStatusName(status, "%s", MshFile);
    const bool ok = writeMeshKeywords(out, obj);
    const int closed = closeWritten(out, "mesh", MshFile, status);
    if (!ok && closed == 0)
        orv_SetStatusMessage(status, "Failed to write mesh file %s\n", MshFile);
    return ok ? closed : 2;
}

int orv_WriteSolutionsOfDegree(KwfMesh* OutSol, int dim, OrvSolution* list, int kwd, int SolDeg,
                               double* time, int* iteration, char* status)
{
    int res = writeFieldsOfDegree(OutSol, dim, list, kwd, SolDeg, time, iteration, status);
    if (res == kWriteFailed) {
        orv_SetStatusMessage(status, "Failed to write solution keyword %s\n", orv_KeywordName(kwd));
        return 2;
    }
    return res;
}

int orv_WriteSolution(OrvObject* obj, const char* SolFile, int SolDeg, char* status)
{
    if (SolDeg < -2) {
        orv_SetStatusMessage(status, "Wrong SolDeg     parameter on input\n");
        return 2;
    }
    if (!obj) {
        orv_SetStatusMessage(status, "%s", kNullObject);
        return 2;
    }
    if (!SolFile) {
        orv_SetStatusMessage(status, "NULL (SolFile)   parameter on input\n");
        return 2;
    }
    if (!status)
        return 2;
    int iteration = 0;
    double time = 0.0;
    KwfMesh* out = kwf_OpenMesh(SolFile, 2, kVersion, (int)obj->dim);
    if (!out) {
        orv_SetStatusMessage(status, "Cannot open mesh file %s\n", SolFile);
        return 2;
    }
    orv_SetStatusName(status, "%s", SolFile);
    const int dim = obj->dim;
    bool failed = false; /* a write that did not reach the file */
    auto pass = [&](OrvSolution* list, int kwd, int deg) {
        int r = writeFieldsOfDegree(out, dim, list, kwd, deg, &time, &iteration, status);
        failed = failed || r == kWriteFailed;
        return r;
    };
    /* The straight pass: degree-0 fields of the straight elements, then
     * of the vertices; with -1 a refusal ends the call. */
    if (SolDeg <= 0) {
        for (const ShapeOutput& s : kShapeOutputs) {
            if (SolDeg == -2)
                break;
            if (pass(listOf(obj, s, 1), s.solAt, 0) != kWritten && (SolDeg == -1 || failed))
                return abandon(out, SolFile, failed, status);
        }
        if (pass(obj->verSol, KWF_SolAtVertices, 0) != kWritten && (SolDeg == -1 || failed))
            return abandon(out, SolFile, failed, status);
    }
    /* The high-order passes; at degree 0 the straight elements' fields went
     * out above under their "SolAt" keywords. */
    int last = SolDeg >= 1 ? SolDeg : 0;
    int firstDeg = SolDeg >= 1 ? SolDeg : 0;
    if (SolDeg == -1)
        for (const ShapeOutput& s : kShapeOutputs)
            for (int d = 1; d <= 4; d++)
                for (const OrvSolution* f = listOf(obj, s, d); f; f = f->next)
                    if (f->degree > last)
                        last = f->degree;
    if (SolDeg != -2)
        for (int deg = firstDeg; deg <= last && !failed; deg++)
            for (const ShapeOutput& s : kShapeOutputs)
                for (int d = deg == 0 ? 2 : 1; d <= 4 && !failed; d++)
                    pass(listOf(obj, s, d), s.hoSolAt[d - 1], deg);
    if (!failed && iteration != 0)
        failed =
            !kwf_SetKeyword(out, KWF_Iterations, 1) || !kwf_SetLine(out, KWF_Iterations, iteration);
    if (!failed && time != 0.0)
        failed = !kwf_SetKeyword(out, KWF_Time, 1) || !kwf_SetLine(out, KWF_Time, time);
    const int closed = closeWritten(out, "solution", SolFile, status);
    if (failed) {
        orv_SetStatusMessage(status, "Failed to write solution file %s\n", SolFile);
        return 2;
    }
    return closed;
}

int orv_WriteSolutionFile(const char* MshFile, int dim, int nbrFld, const int* SolTyp, int kwd,
                          int nbrLin, int header, int SolDeg, int nbrNod, const double* Sol,
                          char* status)
{
    if (!MshFile) {
        orv_SetStatusMessage(status, "NULL (MshFile)   parameter on input\n");
        return 2;
    }
    if (!SolTyp) {
        orv_SetStatusMessage(status, "NULL (SolTyp)    parameter on input\n");
        return 2;
    }
    if (!Sol) {
        orv_SetStatusMessage(status, "NULL (Sol)       parameter on input\n");
        return 2;
    }
    if (!status)
        return 2;
    /* Only solution keywords take their lines as arrays of reals. */
    const bool solKwd =
        kwd >= 1 && kwd < KWF_NMB_KWD && kwf_KeywordTable[kwd][1][0] == 'i' &&
        (!strcmp(kwf_KeywordTable[kwd][2], "sr") || !strcmp(kwf_KeywordTable[kwd][2], "hr"));
    const bool highOrder = solKwd && !strcmp(kwf_KeywordTable[kwd][2], "hr");
    if (!solKwd || nbrFld < 0 || nbrFld > KWF_MAX_TYP || nbrNod < 0 || (highOrder && SolDeg < 0)) {
        orv_SetStatusMessage(status, "Invalid solution keyword %d or fields for %s\n", kwd,
                             MshFile);
        return 2;
    }
    KwfMesh* out = kwf_OpenMesh(MshFile, 2, kVersion, dim);
    if (!out) {
        orv_SetStatusMessage(status, "Cannot open mesh file %s\n", MshFile);
        return 2;
    }
    int64_t solSiz = 0;
    for (int f = 0; f < nbrFld; f++)
        solSiz += orv_SolutionWidth(SolTyp[f], dim == 2 ? 2 : 3);
    /* A "hr" header always carries its degree and node count; when the
     * caller asks for neither they are written as given. */
    (void)header;
    const int64_t lines = nbrLin > 0 ? nbrLin : 0;
    bool ok = kwf_SetKeyword(out, kwd, lines, (int32_t)nbrFld, SolTyp, (int32_t)SolDeg,
                             (int32_t)nbrNod) == 1;
    const int64_t stride = solSiz * nbrNod;
    for (int64_t i = 1; ok && i <= lines; i++)
        ok = kwf_SetLine(out, kwd, Sol + (i - 1) * stride) == 1;
    const int closed = closeWritten(out, "solution", MshFile, status);
    if (!ok) {
        orv_SetStatusMessage(status, "Failed to write solution file %s\n", MshFile);
        return 2;
    }
    return closed;
}
