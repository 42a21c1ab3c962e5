/* Face and edge tables of the volume element kinds, generated once from the
 * shared node ordering, and the face and edge records of single elements. */
#include <assert.h>
#include <stdlib.h>
#include <string.h>

#include "bezier/bezier.h"
#include "geometry/geom_internal.h"

/* Degree-1 vertex lists of the faces; seen from outside each runs
 * counter-clockwise on the reference element. */
static const int kFaceVer[4][6][4] = {
    {{1, 2, 3, -1}, {3, 2, 0, -1}, {3, 0, 1, -1}, {1, 0, 2, -1}},
    {{0, 1, 4, -1}, {1, 2, 4, -1}, {2, 3, 4, -1}, {0, 4, 3, -1}, {0, 3, 2, 1}},
    {{0, 2, 1, -1}, {3, 4, 5, -1}, {0, 1, 4, 3}, {1, 2, 5, 4}, {0, 3, 5, 2}},
    {{0, 3, 2, 1}, {0, 1, 5, 4}, {0, 4, 7, 3}, {6, 2, 3, 7}, {6, 5, 1, 2}, {6, 7, 4, 5}},
};

/* End vertices of the edges (the pyramid's slanted edges from the apex). */
static const int kEdgeVer[4][12][2] = {
    {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}},
    {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 0}, {4, 1}, {4, 2}, {4, 3}},
    {{0, 1}, {1, 2}, {2, 0}, {3, 4}, {4, 5}, {5, 3}, {0, 3}, {1, 4}, {2, 5}},
    {{0, 1},
     {1, 2},
     {2, 3},
     {3, 0},
     {4, 5},
     {5, 6},
     {6, 7},
     {7, 4},
     {0, 4},
     {1, 5},
     {2, 6},
     {3, 7}},
};

// Face, edge and vertex counts are indexed by shape number: 0 tetrahedron, 1 pyramid, 2 prism, 3
// hexahedron, the order of GEO_TET to GEO_HEX. Rows of kFaceVer and kEdgeVer past a shape's count
// are zero-filled and never read.
static const int kNbrFac[4] = {4, 5, 5, 6};
static const int kNbrEdg[4] = {6, 8, 9, 12};
static const int kNbrVer[4] = {4, 5, 6, 8};
// Maps each shape number to the shape whose node ordering (NodeToLattice, LatticeToNode) the
// tables are built from.
static const int kBezShape[4] = {OrvShapeTetrahedron, OrvShapePyramid, OrvShapePrism,
                                 OrvShapeHexahedron};

// Face tables cover degrees 1 to 10 and edge tables degrees 1 to 4. An edge list holds deg + 1
// nodes, hence MAX_EDG_DEG + 1 slots.
enum { MAX_DEG = 10, MAX_EDG_DEG = 4 };

// gFaceNod[s][d][f][k] is the local node index of the k-th node of face f, in the face's own node
// ordering; gFaceCnt holds how many there are. gEdgeNod lists an edge's two end vertices first,
// then its inner nodes running from the first end to the second. Degree index 0 is never filled.
static int gFaceNod[4][MAX_DEG + 1][6][ORV_FACE_LIST_MAX];
static int gFaceCnt[4][MAX_DEG + 1][6];
static int gEdgeNod[4][MAX_EDG_DEG + 1][12][MAX_EDG_DEG + 1];

/* Local index of the element node at lattice point num / den (componentwise)
 * of the shape bs at degree d, -1 when the division is not exact. The points
 * asked for are combinations of the element's vertices, so an exact one is
 * always a lattice point of the element. */
static int nodeAt(int bs, int d, const int* l2n, const long* num, long den, int nc)
{
    // Components past nc stay 0, so shapes with fewer lattice coefficients still pass a full
    // four-entry point.
    int c[4] = {0, 0, 0, 0};
    for (int i = 0; i < nc; i++) {
        // Example: at d = 2, the triangle face point with weights (1, 1, 0) has num equal to the
        // sum of two vertices' coordinates and den 2, the edge midpoint. Any remainder rejects the
        // point.
        if (num[i] % den != 0)
            return -1;
        c[i] = (int)(num[i] / den);
    }
    return l2n[orv_LatticePosition(bs, c, d)];
}

// For each shape and degree, every node of each face (and of each edge up to degree 4) is placed
// by interpolating the lattice coordinates of the face's vertices, then looked up as a volume
// node. The vertex numbers of kFaceVer and kEdgeVer serve as node indices into lat, so the
// vertices must be the first nodes of the ordering. Any missing ordering or inexact point makes
// the whole build fail.
static bool buildTables()
{
    for (int s = 0; s < 4; s++) {
        const int bs = kBezShape[s];
        const int nc = orv_LatticeCoefficients(bs);
        for (int d = 1; d <= MAX_DEG; d++) {
            // lat holds nc lattice coordinates per node, scaled to degree d.
            const int* lat = NodeToLattice(bs, d);
            const int* l2n = LatticeToNode(bs, d);
            if (!lat || !l2n)
                return false;

            for (int f = 0; f < kNbrFac[s]; f++) {
                const int* V = kFaceVer[s][f];
                const bool tri = V[3] < 0;
                const int fs = tri ? OrvShapeTriangle : OrvShapeQuadrilateral;
                // The face's own lattice: three coordinates per node for a triangle, two for a
                // quadrilateral, as read below.
                const int* flat = NodeToLattice(fs, d);
                const int fn = orv_NodesPerElement(fs, d);
                for (int k = 0; k < fn; k++) {
                    long num[4] = {0, 0, 0, 0};
                    long den;
                    if (tri) {
                        const int* a = flat + 3 * k;
                        for (int c = 0; c < nc; c++)
                            num[c] = (long)a[0] * lat[V[0] * nc + c] +
                                     (long)a[1] * lat[V[1] * nc + c] +
                                     (long)a[2] * lat[V[2] * nc + c];
                        den = d;
                    } else {
                        // Bilinear weights over the corners V[0] (0,0), V[1] (d,0), V[2] (d,d) and
                        // V[3] (0,d). They sum to d·d, hence that denominator. Example: d = 2, i =
                        // j = 1 gives every weight 1, so num is the sum of the four corners over
                        // 4, the face centre.
                        const long i = flat[2 * k], j = flat[2 * k + 1];
                        for (int c = 0; c < nc; c++)
                            num[c] = (d - i) * (d - j) * lat[V[0] * nc + c] +
                                     i * (d - j) * lat[V[1] * nc + c] + i * j * lat[V[2] * nc + c] +
                                     (d - i) * j * lat[V[3] * nc + c];
                        den = (long)d * d;
                    }
                    const int node = nodeAt(bs, d, l2n, num, den, nc);
                    if (node < 0)
                        return false;
                    gFaceNod[s][d][f][k] = node;
                }
                gFaceCnt[s][d][f] = fn;
            }

            // Edge lists are built only up to MAX_EDG_DEG, so geo_EdgeList must not be asked for a
            // higher degree.
            if (d <= MAX_EDG_DEG) {
                for (int e = 0; e < kNbrEdg[s]; e++) {
                    const int a = kEdgeVer[s][e][0], b = kEdgeVer[s][e][1];
                    // Example: d = 3 gives a, b, then the node at two thirds a plus one third b (t
                    // = 1), then the one at one third a plus two thirds b (t = 2): four entries.
                    gEdgeNod[s][d][e][0] = a;
                    gEdgeNod[s][d][e][1] = b;
                    for (int t = 1; t < d; t++) {
                        long num[4] = {0, 0, 0, 0};
                        for (int c = 0; c < nc; c++)
                            num[c] = (long)(d - t) * lat[a * nc + c] + (long)t * lat[b * nc + c];
                        const int node = nodeAt(bs, d, l2n, num, d, nc);
                        if (node < 0)
                            return false;
                        gEdgeNod[s][d][e][t + 1] = node;
                    }
                }
            }
        }
    }
    return true;
}

static void ensureTables()
{
    // A function-local static is initialised once, on the first call; C++ makes that
    // initialisation thread-safe.
    static const bool built = buildTables();
    /* The node ordering is ours: a table that does not follow the rule is a
     * programming error, not an input error. */
    assert(built);
    (void)built;
}

int geo_VolumeKind(int typ, int* shape, int* deg)
{
    int s = -1, d = 0;
    // Degree-1 codes are taken as consecutive, in the order tetrahedron, pyramid, prism,
    // hexahedron that k1 follows.
    if (typ >= ORV_TYP_TETRAHEDRON && typ <= ORV_TYP_HEXAHEDRON) {
        static const int k1[4] = {GEO_TET, GEO_PYR, GEO_PRI, GEO_HEX};
        s = k1[typ - ORV_TYP_TETRAHEDRON];
        d = 1;
    } else {
        int base = -1;
        // Example: typ = ORV_TYP_EDGE_P2 + 7 + 3 gives d = 3 and in-block offset 3, so GEO_TET.
        // Offsets 0 to 2 (edge, triangle, quadrilateral) map to -1 and are refused.
        if (typ >= ORV_TYP_EDGE_P2 && typ < ORV_TYP_EDGE_P2 + 4 * GEO_TYP_BLOCK) {
            d = 2 + (typ - ORV_TYP_EDGE_P2) / GEO_TYP_BLOCK;
            base = ORV_TYP_EDGE_P2 + GEO_TYP_BLOCK * (d - 2);
        } else if (typ >= GEO_TYP_DEGREE6 && typ < GEO_TYP_DEGREE6 + 5 * GEO_TYP_BLOCK) {
            d = 6 + (typ - GEO_TYP_DEGREE6) / GEO_TYP_BLOCK;
            base = GEO_TYP_DEGREE6 + GEO_TYP_BLOCK * (d - 6);
        }
        if (base >= 0) {
            static const int off[7] = {-1, -1, -1, GEO_TET, GEO_HEX, GEO_PYR, GEO_PRI};
            s = off[typ - base];
        }
    }
    // On refusal *shape and *deg are left untouched.
    if (s < 0)
        return 0;
    if (shape)
        *shape = s;
    if (deg)
        *deg = d;
    return 1;
}

int geo_VolumeCode(int shape, int deg)
{
    static const int d1[4] = {ORV_TYP_TETRAHEDRON, ORV_TYP_PYRAMID, ORV_TYP_PRISM,
                              ORV_TYP_HEXAHEDRON};
    // In-block offsets by shape number, the inverse of the off table in geo_VolumeKind. Example:
    // prism (2) at degree 4 gives ORV_TYP_EDGE_P2 + 14 + 6.
    static const int off[4] = {3, 5, 6, 4};
    if (shape < 0 || shape > 3 || deg < 1 || deg > MAX_DEG)
        return 0;
    if (deg == 1)
        return d1[shape];
    if (deg <= 5)
        return ORV_TYP_EDGE_P2 + GEO_TYP_BLOCK * (deg - 2) + off[shape];
    return GEO_TYP_DEGREE6 + GEO_TYP_BLOCK * (deg - 6) + off[shape];
}

// No range check: shape must be 0 to 3.
int geo_BezierShape(int shape) { return kBezShape[shape]; }
int geo_NbrFaces(int shape) { return kNbrFac[shape]; }
int geo_NbrEdges(int shape) { return kNbrEdg[shape]; }
int geo_NbrVertices(int shape) { return kNbrVer[shape]; }

// deg must be 1 to 10 and fac below the shape's face count. The list lives in static storage and
// must not be freed.
const int* geo_FaceList(int shape, int deg, int fac, int* nbrNod)
{
    ensureTables();
    *nbrNod = gFaceCnt[shape][deg][fac];
    return gFaceNod[shape][deg][fac];
}

const int* geo_EdgeList(int shape, int deg, int edg)
{
    ensureTables();
    return gEdgeNod[shape][deg][edg];
}

// Status text goes to a local buffer, so a failing lookup leaves no message in the caller's
// status. Counts are zeroed again on null so that a null result always comes with zero counts.
const int* geo_Connectivity(OrvObject* obj, int typ, int* nbrEnt, int* nodPerEnt)
{
    OrvStatus local;
    *nbrEnt = 0;
    *nodPerEnt = 0;
    const int* conn = (const int*)orv_GetIndicesArray(obj, typ, nbrEnt, nodPerEnt, local);
    if (!conn) {
        *nbrEnt = 0;
        *nodPerEnt = 0;
    }
    return conn;
}

// obj must not be null. The pointer is returned even when the count is forced to 0.
const double* geo_Vertices(OrvObject* obj, int* nbrVer)
{
    /* Only the double-precision array: a record that holds single-precision
     * coordinates alone has none to read as doubles. */
    *nbrVer = obj->verCrd && obj->nbrVer > 0 ? obj->nbrVer : 0;
    return obj->verCrd;
}

/* Checks shared by the three element routines: record, status, kind of
 * degree 1 to 4, connectivity and element number. Returns the element's
 * node row or null (with the status written for the type error). */
static const int* elementRow(OrvObject* obj, int ent, int typ, int* shape, int* deg, char* status)
{
    if (!obj) {
        orv_SetStatusMessage(status, "NULL (OrvObject) parameter on input\n");
        return nullptr;
    }
    // Without a status buffer, the call fails silently.
    if (!status)
        return nullptr;
    // The upper bound keeps kinds to degree 4 at most, which the edge tables need.
    if (typ < ORV_TYP_TETRAHEDRON || typ > ORV_TYP_PRISM_P4 || !geo_VolumeKind(typ, shape, deg)) {
        orv_SetStatusMessage(status, "Type %d is not handled in GetEntityFaces ! \n", typ);
        return nullptr;
    }
    int nbrEnt, npe;
    const int* conn = geo_Connectivity(obj, typ, &nbrEnt, &npe);
    // Elements are numbered from 1 and row e sits at e * npe. A bad number fails with no message.
    if (!conn || ent < 1 || ent > nbrEnt)
        return nullptr;
    return conn + (size_t)ent * npe;
}

// Works on the kind alone, with no record: nodes receives local indices and must hold up to
// ORV_FACE_LIST_MAX entries. Degrees up to 10 are accepted here.
int GetEntityFaces(int typ, int fac, int* nbrNod, int* nodes, char* status)
{
    int shape, deg;
    if (!status)
        return 2;
    if (!geo_VolumeKind(typ, &shape, &deg)) {
        orv_SetStatusMessage(status, "Type %d is not handled in GetEntityFaces ! \n", typ);
        return 2;
    }
    if (fac < 0 || fac >= kNbrFac[shape] || !nbrNod || !nodes)
        return 2;
    int n;
    const int* lst = geo_FaceList(shape, deg, fac, &n);
    memcpy(nodes, lst, (size_t)n * sizeof(int));
    *nbrNod = n;
    return 0;
}

// Same face list as GetEntityFaces, but each local index is replaced by the element's node number.
int orv_GetEntityFaceVertices(OrvObject* obj, int ent, int typ, int fac, int* nbrNod, int* nodes,
                              char* status)
{
    int shape = 0, deg = 0;
    const int* row = elementRow(obj, ent, typ, &shape, &deg, status);
    if (!row || !nbrNod || !nodes || fac < 0 || fac >= kNbrFac[shape])
        return 2;
    int n;
    const int* lst = geo_FaceList(shape, deg, fac, &n);
    for (int k = 0; k < n; k++)
        nodes[k] = row[lst[k]];
    *nbrNod = n;
    return 0;
}

// *nbrFac is preset to 0, so every failure reports no faces.
int orv_GetElementFaces(OrvObject* obj, int ent, int typ, int* nbrFac, int nbrNodFac[6],
                        int nodes[6][ORV_FACE_MAX_NODES], char* status)
{
    int shape, deg;
    if (nbrFac)
        *nbrFac = 0;
    const int* row = elementRow(obj, ent, typ, &shape, &deg, status);
    if (!row || !nbrFac || !nbrNodFac || !nodes)
        return 2;
    for (int f = 0; f < kNbrFac[shape]; f++) {
        int n;
        const int* lst = geo_FaceList(shape, deg, f, &n);
        nbrNodFac[f] = n;
        for (int k = 0; k < n; k++)
            nodes[f][k] = row[lst[k]];
    }
    *nbrFac = kNbrFac[shape];
    return 0;
}

// Each edge row receives deg + 1 node numbers (ends first), at most 5 since elementRow caps the
// degree at 4.
int orv_GetElementEdges(OrvObject* obj, int ent, int typ, int* nbrEdg, int nodes[12][5],
                        char* status)
{
    int shape, deg;
    if (nbrEdg)
        *nbrEdg = 0;
    const int* row = elementRow(obj, ent, typ, &shape, &deg, status);
    if (!row || !nbrEdg || !nodes)
        return 2;
    for (int e = 0; e < kNbrEdg[shape]; e++) {
        const int* lst = geo_EdgeList(shape, deg, e);
        for (int k = 0; k <= deg; k++)
            nodes[e][k] = row[lst[k]];
    }
    *nbrEdg = kNbrEdg[shape];
    return 0;
}

// Extracts the faces of every degree-1 element, discards them and returns 0 whatever each call
// reports.
int orv_TestElementFaces(OrvObject* obj, char* status)
{
    if (!obj) {
        orv_SetStatusMessage(status, "NULL (OrvObject) parameter on input\n");
        return 2;
    }
    if (!status)
        return 2;
    for (int typ = ORV_TYP_TETRAHEDRON; typ <= ORV_TYP_HEXAHEDRON; typ++) {
        int nbrEnt = 0;
        // nbrEnt starts at 0, so a kind whose count is not written is skipped.
        orv_GetNumberOfEntities(obj, typ, &nbrEnt, status);
        for (int e = 1; e <= nbrEnt; e++) {
            int nbrFac, nbrNod[6], nodes[6][ORV_FACE_MAX_NODES];
            orv_GetElementFaces(obj, e, typ, &nbrFac, nbrNod, nodes, status);
        }
    }
    return 0;
}

// Counts distinct vertex pairs over all degree-1 elements. Only the two end vertices of each edge
// form the key.
int orv_CountUniqueEdges(OrvObject* obj, int* nbrEdg, char* status)
{
    if (nbrEdg)
        *nbrEdg = 0;
    if (!obj) {
        orv_SetStatusMessage(status, "NULL (OrvObject) parameter on input\n");
        return 2;
    }
    if (!status || !nbrEdg)
        return 2;
    // The total element count sizes the hash table, clamped to the int range.
    long total = 0;
    for (int typ = ORV_TYP_TETRAHEDRON; typ <= ORV_TYP_HEXAHEDRON; typ++) {
        int n = 0;
        orv_GetNumberOfEntities(obj, typ, &n, status);
        total += n;
    }
    if (total == 0)
        return 0;
    const int size = total > 0x7fffffff ? 0x7fffffff : (int)total;
    HashTable* tab = hash_New(size, size);
    // An allocation failure returns 0 with the count still 0 and no message.
    if (!tab)
        return 0;
    for (int typ = ORV_TYP_TETRAHEDRON; typ <= ORV_TYP_HEXAHEDRON; typ++) {
        int n = 0;
        orv_GetNumberOfEntities(obj, typ, &n, status);
        for (int e = 1; e <= n; e++) {
            int ne, nodes[12][5];
            if (orv_GetElementEdges(obj, e, typ, &ne, nodes, status) != 0)
                continue;
            for (int k = 0; k < ne; k++) {
                int key[2] = {nodes[k][0], nodes[k][1]};
                // Ordering the pair makes both directions one key. Example: a tetrahedron edge (5,
                // 2) and a hexahedron edge (2, 5) both become (2, 5) and count once.
                if (key[0] > key[1]) {
                    key[0] = nodes[k][1];
                    key[1] = nodes[k][0];
                }
                // An edge counts only when it is new and the insertion succeeds.
                if (!hash_Find(tab, 0, 2, key) && hash_Add(tab, 0, 2, 2, key))
                    (*nbrEdg)++;
            }
        }
    }
    hash_Free(tab);
    return 0;
}
