/* Loading a mesh file into the mesh record. */
#include <algorithm>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "bezier/bezier.h"
#include "meshlib/meshlib.h"
#include "meshlib/meshlib_kinds.h"

namespace {

/* Node-ordering keywords, in the order they are looked for, with the
 * element keyword each one renumbers. */
struct OrderingKeyword {
    int code; /* ordering keyword */
    int typ;  /* entity code of the element it describes */
};

const OrderingKeyword kOrderings[] = {
    {127, 11}, {128, 18}, {142, 25},            /* EdgesP2..P4Ordering */
    {143, 4},  {129, 12}, {130, 19}, {144, 26}, /* TrianglesP1..P4Ordering */
    {131, 13}, {132, 20}, {146, 27},            /* QuadrilateralsQ2..Q4Ordering */
    {133, 14}, {134, 21}, {148, 28},            /* TetrahedraP2..P4Ordering */
    {135, 16}, {136, 23}, {150, 30},            /* PyramidsP2..P4Ordering */
    {137, 17}, {138, 24}, {152, 31},            /* PrismsP2..P4Ordering */
    {139, 15}, {140, 22}, {154, 29},            /* HexahedraQ2..Q4Ordering */
};

const int64_t kMaxCount = 2147483647; /* counts must stay below 2^31 - 1 */

/* Line count of a keyword, checked against the range of the record's int32
 * counts and against what the rest of the file can hold, so that a hostile
 * count never sizes an allocation. Returns -1 (with a text) when it does
 * not fit. */
int64_t checkedCount(KwfMesh* msh, int code, char* status)
{
    int64_t n = kwf_StatKeyword(msh, code);
    if (n == 0)
        return 0;
    if (n < 0 || n >= kMaxCount) {
        orv_SetStatusMessage(status, "Invalid number of lines %lld for keyword %s\n", (long long)n,
                             orv_KeywordName(code));
        return -1;
    }
    if (!orv_KeywordFitsFile(msh, code, n)) {
        orv_SetStatusMessage(status, "Keyword %s announces %lld lines, more than the file holds\n",
                             orv_KeywordName(code), (long long)n);
        return -1;
    }
    return n;
}

/* Gives every kind that has no arrays yet one-record zeroed arrays and
 * count 0, so that after a load each count describes arrays that exist.
 * Vertices and corners are left alone for the single-precision load. */
void completeEmptyKinds(OrvObject* obj, bool withVertices)
{
    if (withVertices && (!obj->verCrd || !obj->verRef)) {
        free(obj->verCrd);
        free(obj->verRef);
        obj->verCrd = static_cast<double*>(calloc(3, sizeof(double)));
        obj->verRef = static_cast<int32_t*>(calloc(1, sizeof(int32_t)));
        obj->nbrVer = obj->maxVer = 0;
    }
    if (withVertices && (!obj->corVer || !obj->corRef)) {
        free(obj->corVer);
        free(obj->corRef);
        obj->corVer = static_cast<int32_t*>(calloc(1, sizeof(int32_t)));
        obj->corRef = static_cast<int32_t*>(calloc(1, sizeof(int32_t)));
        obj->nbrCor = obj->maxCor = 0;
    }
    for (const OrvKind& k : orvKinds) {
        if (!(obj->*k.nod) || !(obj->*k.ref)) {
            free(obj->*k.nod);
            free(obj->*k.ref);
            obj->*k.nod = static_cast<int32_t*>(calloc((size_t)k.nbrNod, sizeof(int32_t)));
            obj->*k.ref = static_cast<int32_t*>(calloc(1, sizeof(int32_t)));
            obj->*k.nbr = obj->*k.max = 0;
        }
    }
}

/* Reads the node-ordering keywords and attaches the renumbering of their
 * element keywords. Returns 0, or 2 with a text. */
int readOrderings(KwfMesh* msh, char* status)
{
    for (const OrderingKeyword& ord : kOrderings) {
        int64_t lines = kwf_StatKeyword(msh, ord.code);
        if (lines <= 0)
            continue;
        const OrvKind* kind = orv_KindOfType(ord.typ);
        const int nbrNod = kind->nbrNod;
        const int nbrCoe = orv_LatticeCoefficients(kind->shape);
        const int* base = NodeToLattice(kind->shape, kind->degree);
        if (lines < nbrNod) {
            orv_SetStatusMessage(status, "Invalid node ordering %s: %lld lines, %d expected\n",
                                 orv_KeywordName(ord.code), (long long)lines, nbrNod);
            return 2;
        }
        /* Room for the largest table: the Q4 hexahedron, 125 nodes of 3. */
        int table[125 * 4];
        int ok;
        if (nbrCoe == 1)
            ok = kwf_GetBlock(msh, ord.code, (int64_t)1, (int64_t)nbrNod, 0, nullptr, nullptr,
                              KWF_INT32, &table[0], &table[nbrNod - 1]);
        else
            ok = kwf_GetBlock(msh, ord.code, (int64_t)1, (int64_t)nbrNod, 0, nullptr, nullptr,
                              KWF_INT32_VEC, nbrCoe, &table[0], &table[(nbrNod - 1) * nbrCoe]);
        if (!ok) {
            orv_SetStatusMessage(status, "Cannot read node ordering %s\n",
                                 orv_KeywordName(ord.code));
            return 2;
        }
        if (!base || !kwf_SetHONodesOrdering(msh, kind->meshKwd, base, table)) {
            orv_SetStatusMessage(status,
                                 "Invalid node ordering %s: not a permutation of the %d nodes of "
                                 "%s\n",
                                 orv_KeywordName(ord.code), nbrNod, orv_KeywordName(kind->meshKwd));
            return 2;
        }
    }
    return 0;
}

int readVertices(OrvObject* obj, KwfMesh* msh, char* status)
{
    int64_t n = checkedCount(msh, KWF_Vertices, status);
    if (n < 0)
        return 2;
    double* crd = static_cast<double*>(calloc((size_t)(n + 1) * 3, sizeof(double)));
    int32_t* ref = static_cast<int32_t*>(calloc((size_t)(n + 1), sizeof(int32_t)));
    if (!crd || !ref) {
        free(crd);
        free(ref);
        orv_SetStatusMessage(status, "Allocation failed for vertex-arrays, size %lg Mb\n",
                             (double)((n + 1) * 24) / 1048576.0);
        return 2;
    }
    if (n > 0) {
        int dim = obj->dim;
        int ok = kwf_GetBlock(msh, KWF_Vertices, (int64_t)1, n, 0, nullptr, nullptr, KWF_DOUBLE_VEC,
                              dim, &crd[3], &crd[3 * n], KWF_INT32, &ref[1], &ref[n]);
        if (!ok) {
            free(crd);
            free(ref);
            orv_SetReadFailure(status, msh, KWF_Vertices, "mesh");
            return 2;
        }
        /* planar meshes keep z = 0 from the zeroed allocation */
    }
    obj->verCrd = crd;
    obj->verRef = ref;
    obj->nbrVer = obj->maxVer = (int32_t)n;
    return 0;
}

int readCorners(OrvObject* obj, KwfMesh* msh, char* status)
{
    int64_t n = checkedCount(msh, KWF_Corners, status);
    if (n < 0)
        return 2;
    int32_t* ver = static_cast<int32_t*>(calloc((size_t)(n + 1), sizeof(int32_t)));
    int32_t* ref = static_cast<int32_t*>(calloc((size_t)(n + 1), sizeof(int32_t)));
    if (!ver || !ref) {
        free(ver);
        free(ref);
        orv_SetStatusMessage(status, "Allocation failed for corners-arrays, size %lg Mb\n",
                             (double)((n + 1) * 4) / 1048576.0);
        return 2;
    }
    if (n > 0 && !kwf_GetBlock(msh, KWF_Corners, (int64_t)1, n, 0, nullptr, nullptr, KWF_INT32,
                               &ver[1], &ver[n])) {
        free(ver);
        free(ref);
        orv_SetReadFailure(status, msh, KWF_Corners, "mesh");
        return ORV_LINES_REFUSED;
    }
    /* A corner takes its vertex's reference; one whose vertex does not
     * exist gets 0 and nothing is read. */
    for (int64_t i = 1; i <= n; i++)
        ref[i] = (ver[i] >= 1 && ver[i] <= obj->nbrVer) ? obj->verRef[ver[i]] : 0;
    obj->corVer = ver;
    obj->corRef = ref;
    obj->nbrCor = obj->maxCor = (int32_t)n;
    return 0;
}

int readElements(OrvObject* obj, KwfMesh* msh, const OrvKind& k, char* status)
{
    int64_t n = checkedCount(msh, k.meshKwd, status);
    if (n < 0)
        return 2;
    return orv_ReadElementLines(obj, msh, k, 1, n, status);
}

/* "Normals" of a three-dimensional version 1 file; others keep none. */
int readNormals(OrvObject* obj, KwfMesh* msh, char* status)
{
    if (msh->Ver != 1 || obj->dim != 3)
        return 0;
    int64_t n = checkedCount(msh, KWF_Normals, status);
    if (n < 0)
        return 2;
    return n > 0 ? orv_ReadNormalLines(obj, msh, 1, n, status) : 0;
}

/* Keywords whose lines one load can refuse: the 28 element kinds and the
 * corners. */
const int kRefusable = 29;

/* Keywords whose lines the last load on this thread refused, in file
 * order (orv_RefusedKeywords). */
thread_local int tRefusedCodes[kRefusable];
thread_local int tRefusedCount = 0;

/* The keywords one load refuses. */
struct Refusals {
    int codes[kRefusable];
    int count = 0;

    void add(int code)
    {
        if (count < kRefusable)
            codes[count++] = code;
    }

    /* Puts the keywords in the order the file holds them, keeps them for
     * orv_RefusedKeywords and writes one line per keyword into the message
     * half of status. Lines that do not all fit give way, whole, to a last
     * line that counts the keywords left out. */
    void report(const KwfMesh* msh, char* status)
    {
        std::sort(codes, codes + count,
                  [msh](int a, int b) { return msh->Kwd[a].Pos < msh->Kwd[b].Pos; });
        std::copy(codes, codes + count, tRefusedCodes);
        tRefusedCount = count;
        char text[ORV_STATUS_HALF] = "";
        size_t used = 0;
        int shown = 0;
        for (; shown < count; shown++) {
            char line[ORV_STATUS_HALF + sizeof msh->FilNam];
            const int len = orv_ReadFailureText(line, sizeof line, msh, codes[shown], "mesh");
            char more[64] = "";
            const int left = count - shown - 1;
            if (left > 0)
                snprintf(more, sizeof more, "%d more keyword%s refused\n", left,
                         left > 1 ? "s" : "");
            if (len < 0 || used + (size_t)len + strlen(more) >= sizeof text)
                break;
            memcpy(text + used, line, (size_t)len + 1);
            used += (size_t)len;
        }
        if (shown < count)
            snprintf(text + used, sizeof text - used, "%d %skeyword%s refused\n", count - shown,
                     shown > 0 ? "more " : "", count - shown > 1 ? "s" : "");
        orv_SetStatusMessage(status, "%s", text);
    }
};

int readMesh(OrvObject* obj, KwfMesh* msh, bool single, char* status)
{
    if (readOrderings(msh, status))
        return 2;
    if (single) {
        int64_t n = checkedCount(msh, KWF_Vertices, status);
        if (n < 0 || readNormals(obj, msh, status) ||
            orv_ReadVertexLinesFloat(obj, msh, 1, n, status))
            return 2;
    } else if (readVertices(obj, msh, status)) {
        return 2;
    }
    /* A kind whose lines the file refuses stays empty and the other kinds
     * are still read; the load then fails with one line per refused
     * keyword. */
    Refusals refused;
    auto read = [&](int res, int code) {
        if (res == ORV_LINES_REFUSED) {
            refused.add(code);
            return 0;
        }
        return res;
    };
    /* The corners come right after the edges; the single-precision load
     * reads none. */
    if (read(readElements(obj, msh, orvKinds[0], status), orvKinds[0].meshKwd) ||
        (!single && read(readCorners(obj, msh, status), KWF_Corners)))
        return 2;
    for (int i = 1; i < 28; i++)
        if (read(readElements(obj, msh, orvKinds[i], status), orvKinds[i].meshKwd))
            return 2;
    if (refused.count == 0)
        return 0;
    refused.report(msh, status);
    return 2;
}

} // namespace

const char* orv_KeywordName(int code) { return kwf_KeywordTable[code][0]; }

int orv_ReadFailureText(char* out, size_t size, const KwfMesh* msh, int code, const char* what)
{
    const int64_t surplus = kwf_SurplusValues(msh, code);
    if (surplus > 0)
        return snprintf(
            out, size, "Keyword %s announces %lld lines, but %lld more values follow them\n",
            orv_KeywordName(code), (long long)msh->Kwd[code].NmbLin, (long long)surplus);
    return snprintf(out, size, "Cannot read keyword %s of %s file %s\n", orv_KeywordName(code),
                    what, msh->FilNam);
}

void orv_SetReadFailure(char* status, const KwfMesh* msh, int code, const char* what)
{
    // The status holds 511 characters: a longer line is cut there.
    char line[ORV_STATUS_HALF];
    if (orv_ReadFailureText(line, sizeof line, msh, code, what) < 0)
        line[0] = '\0';
    orv_SetStatusMessage(status, "%s", line);
}

int orv_RefusedKeywords(int* codes, int max)
{
    for (int i = 0; codes && i < max && i < tRefusedCount; i++)
        codes[i] = tRefusedCodes[i];
    return tRefusedCount;
}

const char* orv_FileName(const char* path)
{
    const char* slash = strrchr(path, '/');
    return slash ? slash + 1 : path;
}

KwfMesh* orv_OpenWithSuffixes(const char* name, const char* marker, const char* const* suffixes,
                              char* completed, size_t size, int* ver, int* dim, const char** opened,
                              const char* what, const char* notFound, const char* shown,
                              char* status)
{
    /* Reader codes after which no file was there to read: it could not be
     * opened (-8 binary, -13 ASCII) or its name tells no kind (-5). */
    auto missing = [](int code) { return code == -8 || code == -13 || code == -5; };
    int refusal = 0;
    char refused[1024] = "";
    auto attempt = [&](const char* file) {
        KwfMesh* msh = kwf_OpenMesh(file, 1, ver, dim);
        const int code = kwf_LastOpenError();
        if (!msh && !refusal && !missing(code)) {
            refusal = code;
            snprintf(refused, sizeof(refused), "%s", file);
        }
        return msh;
    };
    *opened = name;
    KwfMesh* msh = attempt(name);
    if (!msh && !strstr(orv_FileName(name), marker)) {
        for (; *suffixes && !msh; suffixes++) {
            int len = snprintf(completed, size, "%s%s", name, *suffixes);
            if (len < 0 || (size_t)len >= size)
                continue;
            msh = attempt(completed);
            if (msh)
                *opened = completed;
        }
    }
    if (msh)
        return msh;
    if (refusal)
        orv_SetStatusMessage(status, "Cannot open %s file %s: %s\n", what, refused,
                             kwf_ErrorText(refusal));
    else
        orv_SetStatusMessage(status, notFound, shown);
    return nullptr;
}

bool orv_KeywordFitsFile(const KwfMesh* msh, int code, int64_t lines)
{
    const KwfKeyword& k = msh->Kwd[code];
    if (lines <= 0 || msh->FilSiz <= 0 || k.Pos < 0 || k.Pos > msh->FilSiz)
        return true;
    int64_t left = msh->FilSiz - k.Pos;
    /* A binary line takes its words; an ASCII value at least one character
     * and a separator, except maybe the very last one. */
    int64_t perLine = (msh->Typ & KWF_BINARY) ? 4 * (int64_t)k.NmbWrd : 2 * (int64_t)k.NmbVal;
    return perLine <= 0 || lines <= (left + 1) / perLine;
}

int orv_ReadElementLines(OrvObject* obj, KwfMesh* msh, const OrvKind& k, int64_t first,
                         int64_t last, char* status)
{
    const int64_t n = last - first + 1;
    const int64_t nod = k.nbrNod;
    int32_t* nodes = static_cast<int32_t*>(calloc((size_t)((n + 1) * nod), sizeof(int32_t)));
    int32_t* ref = static_cast<int32_t*>(calloc((size_t)(n + 1), sizeof(int32_t)));
    if (!nodes || !ref) {
        free(nodes);
        free(ref);
        orv_SetStatusMessage(status, k.allocText, (double)((n + 1) * nod * 4) / 1048576.0);
        return 2;
    }
    if (n > 0 &&
        !kwf_GetBlock(msh, k.meshKwd, first, last, 0, nullptr, nullptr, KWF_INT32_VEC, k.nbrNod,
                      &nodes[nod], &nodes[n * nod], KWF_INT32, &ref[1], &ref[n])) {
        free(nodes);
        free(ref);
        orv_SetReadFailure(status, msh, k.meshKwd, "mesh");
        return ORV_LINES_REFUSED;
    }
    obj->*k.nod = nodes;
    obj->*k.ref = ref;
    obj->*k.nbr = obj->*k.max = (int32_t)n;
    return 0;
}

int orv_ReadVertexLinesFloat(OrvObject* obj, KwfMesh* msh, int64_t first, int64_t last,
                             char* status)
{
    const int64_t n = last - first + 1;
    float* crd = static_cast<float*>(calloc((size_t)(n + 1) * 3, sizeof(float)));
    int32_t* ref = static_cast<int32_t*>(calloc((size_t)(n + 1), sizeof(int32_t)));
    if (!crd || !ref) {
        free(crd);
        free(ref);
        orv_SetStatusMessage(status, "Allocation failed for vertex-arrays, size %lg Mb\n",
                             (double)((n + 1) * 12) / 1048576.0);
        return 2;
    }
    /* planar files keep z = 0 from the zeroed allocation */
    if (n > 0 && !kwf_GetBlock(msh, KWF_Vertices, first, last, 0, nullptr, nullptr, KWF_FLOAT_VEC,
                               (int)msh->Dim, &crd[3], &crd[3 * n], KWF_INT32, &ref[1], &ref[n])) {
        free(crd);
        free(ref);
        orv_SetReadFailure(status, msh, KWF_Vertices, "mesh");
        return 2;
    }
    obj->verCrdFlt = crd;
    obj->verRef = ref;
    obj->nbrVer = obj->maxVer = (int32_t)n;
    return 0;
}

int orv_ReadNormalLines(OrvObject* obj, KwfMesh* msh, int64_t first, int64_t last, char* status)
{
    const int64_t n = last - first + 1;
    float* nor = static_cast<float*>(calloc((size_t)(n + 1) * 3, sizeof(float)));
    if (!nor) {
        orv_SetStatusMessage(status, "Allocation failed for normal-arrays, size %lg Mb\n",
                             (double)((n + 1) * 12) / 1048576.0);
        return 2;
    }
    if (n > 0 && !kwf_GetBlock(msh, KWF_Normals, first, last, 0, nullptr, nullptr, KWF_FLOAT_VEC,
                               (int)msh->Dim, &nor[3], &nor[3 * n])) {
        free(nor);
        orv_SetReadFailure(status, msh, KWF_Normals, "mesh");
        return 2;
    }
    obj->nor = nor;
    obj->nbrNor = (int32_t)n;
    return 0;
}

/* Opens a mesh file into obj, in double or single precision. */
static int openMeshFile(OrvObject* obj, const char* name, bool single, char* status)
{
    tRefusedCount = 0;
    if (!obj) {
        orv_SetStatusMessage(status, "NULL (OrvObject) parameter on input\n");
        return 2;
    }
    if (!name) {
        orv_SetStatusMessage(status, "NULL (MshFile)   parameter on input\n");
        return 2;
    }
    if (!status)
        return 2;

    static const char* const kSuffixes[] = {".meshb", ".mesh", nullptr};
    int ver = 0, dim = 0;
    char completed[1024];
    const char* opened = name;
    /* Only the file's own name tells its kind: a folder "run.mesh.d" does
     * not stop the completion. */
    const char* notFound = strstr(orv_FileName(name), ".mesh")
                               ? "Cannot open mesh file %s\n"
                               : "Cannot open mesh file %s.[mesh[b]]\n";
    KwfMesh* msh = orv_OpenWithSuffixes(name, ".mesh", kSuffixes, completed, sizeof(completed),
                                        &ver, &dim, &opened, "mesh", notFound, name, status);
    if (!msh)
        return 2;
    orv_SetStatusName(status, "%s", opened);

    orv_FreeMeshData(obj);
    int res = 0;
    if (dim != 2 && dim != 3) {
        orv_SetStatusMessage(status, "Invalid mesh dimension %d in %s\n", dim, opened);
        res = 2;
    } else {
        obj->dim = dim;
        res = readMesh(obj, msh, single, status);
    }
    kwf_CloseMesh(msh);
    completeEmptyKinds(obj, !single);
    return res;
}

int orv_OpenMesh(OrvObject* obj, const char* name, char* status)
{
    return openMeshFile(obj, name, false, status);
}

int orv_OpenMeshFloat(OrvObject* obj, const char* name, char* status)
{
    return openMeshFile(obj, name, true, status);
}
