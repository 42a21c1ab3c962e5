// Compact GPU arrays: renumbering by first use, normalisation, cut-plane
// outline and solution copies.
#include "render/gpuarrays.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

void computeSceneScaling(const double box[6], double scaling[4])
{
    // The centre is the midpoint on each axis; e.g. box (0, 2, -1, 1, 0, 4) gives centre (1, 0,
    // 2).
    scaling[0] = 0.5 * (box[0] + box[1]);
    scaling[1] = 0.5 * (box[2] + box[3]);
    scaling[2] = 0.5 * (box[4] + box[5]);
    // The factor comes from the largest of the three extents, so all axes share one scale and
    // shapes keep their proportions; extents 2, 2 and 4 give 0.25, and the point (3, 0, 2) then
    // maps to (0.5, 0, 0).
    double ext = std::fabs(box[1] - box[0]);
    const double ey = std::fabs(box[3] - box[2]);
    const double ez = std::fabs(box[5] - box[4]);
    if (ey > ext)
        ext = ey;
    if (ez > ext)
        ext = ez;
    // A flat or single-point box (extent 0) keeps factor 1, so points are only moved to the centre
    // and nothing is divided by zero.
    scaling[3] = ext > 0.0 ? 1.0 / ext : 1.0;
}

static inline void normalizeOne(const double s[4], double x, double y, double z, float* out)
{
    // The arithmetic stays in double and is narrowed to float only at the end, so the centre is
    // removed before any precision is lost.
    out[0] = static_cast<float>((x - s[0]) * s[3]);
    out[1] = static_cast<float>((y - s[1]) * s[3]);
    out[2] = static_cast<float>((z - s[2]) * s[3]);
}

static GpuMeshArrays* newMeshRecord()
{
    // calloc zeroes the record, so counts start at 0 and every array pointer is null;
    // freeGpuMeshArrays can then release the record on any failure path, whichever arrays were
    // already allocated.
    GpuMeshArrays* r = static_cast<GpuMeshArrays*>(calloc(1, sizeof(GpuMeshArrays)));
    if (!r)
        fprintf(stderr, "  ## ERROR: GPU arrays: out of memory\n");
    return r;
}

void freeGpuMeshArrays(GpuMeshArrays* a)
{
    if (!a)
        return;
    free(a->indices);
    free(a->xyz);
    free(a->normals);
    free(a);
}

void freeGpuSolutionArray(GpuSolutionArray* a)
{
    if (!a)
        return;
    free(a->indices);
    free(a->values);
    free(a);
}

// Shared core of the builders. T is the coordinate type. elementOf(k) gives
// the element (0-based) of the k-th element kept; selection null means the
// elements in order.
template <typename T>
static GpuMeshArrays* buildCore(const char* who, const double s[4], int nbrVer, const T* xyz,
                                const float* nrm, int nbrKept, int nbrElt, const int* elementNodes,
                                int npe, const int* selection)
{
    // Counts are checked before any allocation, so a refused call leaves nothing to free.
    if (nbrVer < 0 || nbrKept < 0 || nbrElt < 0) {
        fprintf(stderr, "  ## ERROR: %s: negative count\n", who);
        return nullptr;
    }
    if (nbrVer > 0 && !xyz) {
        fprintf(stderr, "  ## ERROR: %s: %d vertices without coordinates\n", who, nbrVer);
        return nullptr;
    }
    GpuMeshArrays* r = newMeshRecord();
    if (!r)
        return nullptr;
    r->nbrElements = nbrKept;
    r->nodesPerElement = npe;

    // With nothing kept, npe and elementNodes are never read and indices stays null.
    if (nbrKept == 0) {
        // No elements: every vertex in its own order.
        r->nbrVertices = nbrVer;
        if (nbrVer > 0) {
            r->xyz = static_cast<float*>(malloc(sizeof(float) * 3 * static_cast<size_t>(nbrVer)));
            // Normals are copied only when the caller passed them; a null nrm leaves normals null.
            if (nrm)
                r->normals =
                    static_cast<float*>(malloc(sizeof(float) * 3 * static_cast<size_t>(nbrVer)));
            if (!r->xyz || (nrm && !r->normals)) {
                fprintf(stderr, "  ## ERROR: %s: out of memory\n", who);
                freeGpuMeshArrays(r);
                return nullptr;
            }
            for (int v = 0; v < nbrVer; v++) {
                normalizeOne(s, xyz[3 * v], xyz[3 * v + 1], xyz[3 * v + 2], r->xyz + 3 * v);
                if (nrm)
                    memcpy(r->normals + 3 * v, nrm + 3 * v, 3 * sizeof(float));
            }
        }
        return r;
    }

    // Without a selection, element k is read directly, so more kept elements than nbrElt would
    // read past elementNodes; with a selection, the per-entry check below bounds each element
    // instead.
    if (npe < 1 || !elementNodes || (selection == nullptr && nbrKept > nbrElt)) {
        fprintf(stderr, "  ## ERROR: %s: %d elements announced without element nodes\n", who,
                nbrKept);
        freeGpuMeshArrays(r);
        return nullptr;
    }
    // The product is formed in 64 bits first because total indexes r->indices as an int; e.g.
    // 1,000,000 elements of 4,000 nodes would not fit.
    if (static_cast<long long>(nbrKept) * npe > INT_MAX) {
        fprintf(stderr, "  ## ERROR: %s: too many element nodes\n", who);
        freeGpuMeshArrays(r);
        return nullptr;
    }
    const int total = nbrKept * npe;

    // Check every element and vertex number before anything is built, so that
    // a bad record is refused whole.
    for (int k = 0; k < nbrKept; k++) {
        // Elements are validated here and copied in a second loop, so the copy loop needs no
        // checks and no partly built record is ever returned.
        int e = k;
        if (selection) {
            if (selection[k] < 1 || selection[k] > nbrElt) {
                fprintf(stderr, "  ## ERROR: %s: selected element %d outside 1..%d\n", who,
                        selection[k], nbrElt);
                freeGpuMeshArrays(r);
                return nullptr;
            }
            e = selection[k] - 1;
        }
        for (int j = 0; j < npe; j++) {
            // The offset is computed in size_t because a selection can point at any element up to
            // nbrElt, so e * npe can exceed the int range even when nbrKept * npe does not.
            const int v = elementNodes[static_cast<size_t>(e) * npe + j];
            if (v < 1 || v > nbrVer) {
                fprintf(stderr, "  ## ERROR: %s: vertex %d of element %d outside 1..%d\n", who, v,
                        e + 1, nbrVer);
                freeGpuMeshArrays(r);
                return nullptr;
            }
        }
    }

    r->indices = static_cast<int*>(malloc(sizeof(int) * static_cast<size_t>(total)));
    // newNumber maps each old 0-based vertex to its compact number, or to -1 while it is unused;
    // nbrVer entries are enough because every vertex number was checked to lie in 1..nbrVer.
    int* newNumber = static_cast<int*>(malloc(sizeof(int) * static_cast<size_t>(nbrVer)));
    if (!r->indices || !newNumber) {
        fprintf(stderr, "  ## ERROR: %s: out of memory\n", who);
        free(newNumber);
        freeGpuMeshArrays(r);
        return nullptr;
    }
    // indices first holds the old 0-based vertex numbers; the second pass overwrites them with
    // compact ones.
    for (int k = 0; k < nbrKept; k++) {
        const int e = selection ? selection[k] - 1 : k;
        for (int j = 0; j < npe; j++)
            r->indices[k * npe + j] = elementNodes[static_cast<size_t>(e) * npe + j] - 1;
    }

    // First pass: count the vertices used.
    for (int v = 0; v < nbrVer; v++)
        newNumber[v] = -1;
    int kept = 0;
    // Vertices are numbered in order of first appearance; e.g. elements {3, 1} and {1, 4} give old
    // indices 2, 0, 0, 3, so vertices 2, 0 and 3 become 0, 1 and 2, and kept is 3.
    for (int i = 0; i < total; i++) {
        const int old = r->indices[i];
        if (newNumber[old] < 0)
            newNumber[old] = kept++;
    }
    // Second pass: coordinates in order of first use, indices rewritten.
    r->nbrVertices = kept;
    // Only kept vertices get storage, so vertices no element uses are left out of the buffer.
    r->xyz = static_cast<float*>(malloc(sizeof(float) * 3 * static_cast<size_t>(kept)));
    if (nrm)
        r->normals = static_cast<float*>(malloc(sizeof(float) * 3 * static_cast<size_t>(kept)));
    if (!r->xyz || (nrm && !r->normals)) {
        fprintf(stderr, "  ## ERROR: %s: out of memory\n", who);
        free(newNumber);
        freeGpuMeshArrays(r);
        return nullptr;
    }
    // A vertex shared by several elements is written once per use, each time to the same slot with
    // the same values; in the example the indices become 0, 1, 1, 2.
    for (int i = 0; i < total; i++) {
        const int old = r->indices[i];
        const int nw = newNumber[old];
        normalizeOne(s, xyz[3 * old], xyz[3 * old + 1], xyz[3 * old + 2], r->xyz + 3 * nw);
        if (nrm)
            memcpy(r->normals + 3 * nw, nrm + 3 * static_cast<size_t>(old), 3 * sizeof(float));
        r->indices[i] = nw;
    }
    free(newNumber);
    return r;
}

GpuMeshArrays* buildGpuMesh(const double s[4], int nbrVer, const double* xyz, int nbrElt,
                            const int* elementNodes, int npe)
{
    // Every element is kept in order: nbrElt is both the kept and the total count, and no
    // selection is used.
    return buildCore("buildGpuMesh", s, nbrVer, xyz, nullptr, nbrElt, nbrElt, elementNodes, npe,
                     nullptr);
}

GpuMeshArrays* buildGpuMesh(const double s[4], int nbrVer, const float* xyz, int nbrElt,
                            const int* elementNodes, int npe)
{
    return buildCore("buildGpuMesh", s, nbrVer, xyz, nullptr, nbrElt, nbrElt, elementNodes, npe,
                     nullptr);
}

GpuMeshArrays* buildGpuMeshWithNormals(const double s[4], int nbrVer, const float* xyz,
                                       const float* nrm, int nbrElt, const int* elementNodes,
                                       int npe)
{
    // Normals are required whenever there are vertices; with no vertices they are dropped, so
    // buildCore takes its no-normals path.
    if (nbrVer > 0 && !nrm) {
        fprintf(stderr, "  ## ERROR: buildGpuMeshWithNormals: no normals given\n");
        return nullptr;
    }
    return buildCore("buildGpuMeshWithNormals", s, nbrVer, xyz, nbrVer > 0 ? nrm : nullptr, nbrElt,
                     nbrElt, elementNodes, npe, nullptr);
}

template <typename T>
static GpuMeshArrays* subsetCore(const double s[4], int nbrVer, const T* xyz, int nbrElt,
                                 int nbrSel, const int* elementNodes, int npe, const int* selection)
{
    // With nbrSel 0 the count falls back to nbrElt, but elements are still read through selection,
    // so the list must then hold nbrElt entries.
    const int kept = nbrSel != 0 ? nbrSel : nbrElt;
    if (kept > 0 && !selection) {
        fprintf(stderr, "  ## ERROR: buildGpuMeshSubset: %d elements selected without a list\n",
                kept);
        return nullptr;
    }
    // With nothing kept, the selection is dropped and buildCore returns every vertex in its own
    // order.
    return buildCore("buildGpuMeshSubset", s, nbrVer, xyz, nullptr, kept, nbrElt, elementNodes, npe,
                     kept > 0 ? selection : nullptr);
}

GpuMeshArrays* buildGpuMeshSubset(const double s[4], int nbrVer, const double* xyz, int nbrElt,
                                  int nbrSel, const int* elementNodes, int npe,
                                  const int* selection)
{
    return subsetCore(s, nbrVer, xyz, nbrElt, nbrSel, elementNodes, npe, selection);
}

GpuMeshArrays* buildGpuMeshSubset(const double s[4], int nbrVer, const float* xyz, int nbrElt,
                                  int nbrSel, const int* elementNodes, int npe,
                                  const int* selection)
{
    return subsetCore(s, nbrVer, xyz, nbrElt, nbrSel, elementNodes, npe, selection);
}

GpuSolutionArray* buildSolutionArray(const double* values, int nbrEntities, const int* order,
                                     int npe)
{
    // Every input is checked before the record is allocated; a null order means positions 0..count
    // - 1.
    if (nbrEntities < 1 || npe < 1 || !values)
        return nullptr;
    // The count is formed in 64 bits first so that it is known to fit the int fields.
    if (static_cast<long long>(nbrEntities) * npe > INT_MAX)
        return nullptr;
    const int count = nbrEntities * npe;
    GpuSolutionArray* r = static_cast<GpuSolutionArray*>(calloc(1, sizeof(GpuSolutionArray)));
    if (!r)
        return nullptr;
    r->count = count;
    r->nbrEntities = nbrEntities;
    r->nodesPerEntity = npe;
    r->indices = static_cast<int*>(malloc(sizeof(int) * static_cast<size_t>(count)));
    r->values = static_cast<float*>(malloc(sizeof(float) * static_cast<size_t>(count)));
    if (!r->indices || !r->values) {
        freeGpuSolutionArray(r);
        return nullptr;
    }
    for (int i = 0; i < count; i++) {
        // indices keeps the order used, so the caller can find which input each value came from;
        // e.g. order 2, 0, 1 over values 5, 6, 7 gives values 7, 5, 6.
        r->indices[i] = order ? order[i] : i;
        r->values[i] = static_cast<float>(values[r->indices[i]]);
    }
    return r;
}

// Box corners, edges (corner pairs) and faces (edge quadruples) of the
// cut-plane outline.
static const int k_boxEdges[12][2] = {{0, 1}, {0, 2}, {0, 3}, {2, 5}, {2, 6}, {1, 4},
                                      {3, 4}, {3, 6}, {1, 5}, {6, 7}, {5, 7}, {4, 7}};
// Each row gives four edge numbers (rows of k_boxEdges); the outline loop reads the cut points
// face by face through these rows.
static const int k_boxFaces[6][4] = {{1, 2, 4, 7},  {0, 1, 3, 8},   {0, 5, 6, 2},
                                     {6, 7, 9, 11}, {5, 8, 10, 11}, {3, 4, 9, 10}};

GpuMeshArrays* buildCutPlaneOutline(const double s[4], const double bb[6], const float plane[4],
                                    bool boxOnly)
{
    // The corner numbers here are the ones k_boxEdges refers to: x takes bb[0] or bb[1], y takes
    // bb[2] or bb[3], z takes bb[4] or bb[5], so reordering the corners changes every edge.
    float corner[8][3] = {
        {float(bb[1]), float(bb[3]), float(bb[5])}, {float(bb[1]), float(bb[3]), float(bb[4])},
        {float(bb[1]), float(bb[2]), float(bb[5])}, {float(bb[0]), float(bb[3]), float(bb[5])},
        {float(bb[0]), float(bb[3]), float(bb[4])}, {float(bb[1]), float(bb[2]), float(bb[4])},
        {float(bb[0]), float(bb[2]), float(bb[5])}, {float(bb[0]), float(bb[2]), float(bb[4])}};
    GpuMeshArrays* r = newMeshRecord();
    if (!r)
        return nullptr;
    // 0 nodes per element marks the outline, whose indices are read as pairs of segment end
    // points.
    r->nodesPerElement = 0;
    if (boxOnly) {
        r->nbrVertices = 8;
        r->nbrElements = 12;
        // 8 corners of 3 floats and 12 edges of 2 indices: 24 values in each array.
        r->xyz = static_cast<float*>(malloc(sizeof(float) * 24));
        r->indices = static_cast<int*>(malloc(sizeof(int) * 24));
        if (!r->xyz || !r->indices) {
            freeGpuMeshArrays(r);
            return nullptr;
        }
        for (int c = 0; c < 8; c++)
            normalizeOne(s, corner[c][0], corner[c][1], corner[c][2], r->xyz + 3 * c);
        for (int e = 0; e < 12; e++) {
            r->indices[2 * e] = k_boxEdges[e][0];
            r->indices[2 * e + 1] = k_boxEdges[e][1];
        }
        return r;
    }
    // There is one slot per box edge, since a plane can cut at most all 12; cutNumber stays -1 for
    // an edge without a cut.
    int cutNumber[12];
    float cutPoint[12][3];
    int nbrCut = 0;
    for (int e = 0; e < 12; e++) {
        cutNumber[e] = -1;
        const float* P = corner[k_boxEdges[e][0]];
        const float* Q = corner[k_boxEdges[e][1]];
        // den is the edge direction dotted with the plane normal; when it is near 0 the edge runs
        // parallel to the plane and is skipped.
        const float den =
            (Q[0] - P[0]) * plane[0] + (Q[1] - P[1]) * plane[1] + (Q[2] - P[2]) * plane[2];
        if (std::fabs(den) <= 1e-6f)
            continue;
        // t places the hit along P to Q; e.g. P.x = 0, Q.x = 2 and plane (1, 0, 0, 1) give den 2
        // and t = 0.5, the point x = 1. The cut is computed in box coordinates, so plane must be
        // given in that same unnormalised frame.
        const float t = (plane[3] - (P[0] * plane[0] + P[1] * plane[1] + P[2] * plane[2])) / den;
        // A hit beyond either end point lies outside the box; t of exactly 0 or 1 is kept, so a
        // plane through a corner counts it once on each edge that meets there.
        if (t < 0.0f || t > 1.0f)
            continue;
        cutNumber[e] = nbrCut;
        for (int i = 0; i < 3; i++)
            cutPoint[nbrCut][i] = P[i] + t * (Q[i] - P[i]);
        nbrCut++;
    }
    r->nbrVertices = nbrCut;
    r->nbrElements = nbrCut;
    // A plane that misses the box gives a record with counts 0 and null arrays, not a null result.
    if (nbrCut == 0)
        return r;
    r->xyz = static_cast<float*>(malloc(sizeof(float) * 3 * nbrCut));
    // calloc zeroes the index array, so any slot the face loop does not fill holds 0.
    r->indices = static_cast<int*>(calloc(2 * nbrCut, sizeof(int)));
    if (!r->xyz || !r->indices) {
        freeGpuMeshArrays(r);
        return nullptr;
    }
    for (int c = 0; c < nbrCut; c++)
        normalizeOne(s, cutPoint[c][0], cutPoint[c][1], cutPoint[c][2], r->xyz + 3 * c);
    // Every edge lies on exactly two faces, so the faces append exactly two
    // entries per cut point.
    int n = 0;
    for (int f = 0; f < 6; f++)
        for (int k = 0; k < 4; k++) {
            const int e = k_boxFaces[f][k];
            // A face crossed by the plane normally holds two cut edges, so consecutive pairs form
            // one segment per crossed face; n is kept within the 2 * nbrCut slots allocated.
            if (cutNumber[e] >= 0 && n < 2 * nbrCut)
                r->indices[n++] = cutNumber[e];
        }
    return r;
}

template <typename T>
static float* normalizeCore(const double s[4], int n, const T* xyz, int dim)
{
    if (n < 1 || !xyz)
        return nullptr;
    float* out = static_cast<float*>(malloc(sizeof(float) * 3 * static_cast<size_t>(n)));
    if (!out)
        return nullptr;
    for (int i = 0; i < n; i++) {
        // For 2-D input the centre z is used so the third term normalises to 0; the line below
        // then sets it to exactly 0.
        const double z = dim == 3 ? static_cast<double>(xyz[3 * i + 2]) : s[2];
        // dim sets the stride, so 2-D points are read two values apart.
        normalizeOne(s, xyz[dim * i], xyz[dim * i + 1], z, out + 3 * i);
        if (dim == 2)
            out[3 * i + 2] = 0.0f;
    }
    return out;
}

float* normalizeCoordinates(const double s[4], int n, const double* xyz)
{
    return normalizeCore(s, n, xyz, 3);
}
float* normalizePoints(const double s[4], int n, const double* xyz)
{
    return normalizeCore(s, n, xyz, 3);
}
float* normalizeCoordinates(const double s[4], int n, const float* xyz)
{
    return normalizeCore(s, n, xyz, 3);
}
float* normalizeCoordinates2D(const double s[4], int n, const double* xy)
{
    return normalizeCore(s, n, xy, 2);
}

template <int W>
static int* zeroBased(int m, int n, const int (*rows)[W])
{
    if (n < 1 || m < 1 || !rows)
        return nullptr;
    // m is capped at the row width so no row is read past its end; e.g. m = 5 on 3-wide rows
    // copies 3 numbers per row.
    if (m > W)
        m = W;
    int* out = static_cast<int*>(malloc(sizeof(int) * static_cast<size_t>(m) * n));
    if (!out)
        return nullptr;
    for (int i = 0; i < n; i++)
        for (int j = 0; j < m; j++)
            out[i * m + j] = rows[i][j] - 1;
    return out;
}

int* toZeroBasedIndices(int m, int n, const int (*rows)[3]) { return zeroBased<3>(m, n, rows); }
int* toZeroBasedIndices(int m, int n, const int (*rows)[4]) { return zeroBased<4>(m, n, rows); }
int* toZeroBasedIndices(int m, int n, const int (*rows)[2]) { return zeroBased<2>(m, n, rows); }

float orv_TestField1(double x, double y)
{
    return static_cast<float>(x * y + (x * x + y * y) + 10.0);
}

float orv_TestField2(double x, double y)
{
    return static_cast<float>(x + (x * x * y + (y * y * y + x * x * x) - 5.0) - y);
}
