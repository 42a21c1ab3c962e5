// belune-probe geom: boundary surfaces, plane cuts and caps of a mesh file.
//   geom skin FILE             boundary faces of every volume kind, per reference
//   geom cut FILE a b c d      elements cut by the plane a x + b y + c z = d,
//                              with the faces of their outer skin
//   geom cap FILE a b c d      caps of that plane, their total area and parents
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "geometry/geometry.h"
#include "tests/support/polygon_area.h"

namespace {

// Volume kinds in the order the viewer walks them: degree, then shape.
const int kVolumeCodes[16] = {7, 8, 9, 10, 14, 16, 17, 15, 21, 23, 24, 22, 28, 30, 31, 29};

int usage()
{
    fprintf(stderr, "usage: belune-probe geom skin FILE | cut FILE a b c d | cap FILE a b c d\n");
    return 2;
}

// Reads a, b, c and d from argv[0] to argv[3]. Each string must parse whole to a finite number,
// and the normal (a, b, c) must not be all zero, while d may be anything. For example "1 0 0 0.5"
// is accepted and "0 0 0 1" is rejected.
bool parsePlane(char** argv, double plane[4])
{
    for (int i = 0; i < 4; i++) {
        char* end = nullptr;
        plane[i] = strtod(argv[i], &end);
        // end == argv[i] rejects an empty or non-numeric word, and *end rejects trailing text such
        // as "1x".
        if (!end || *end || end == argv[i] || !std::isfinite(plane[i]))
            return false;
    }
    return plane[0] != 0 || plane[1] != 0 || plane[2] != 0;
}

// The status is not looked at: when the call fails, n stays 0, so callers skip that kind as if it
// had no entities.
int count(OrvObject* obj, int typ)
{
    OrvStatus st;
    int n = 0;
    orv_GetNumberOfEntities(obj, typ, &n, st);
    return n;
}

// Walks the volume kinds in kVolumeCodes order and skips absent ones. It prints one line per
// reference from the extracted surface and frees everything the extraction allocated. The first
// failing kind ends the walk with 2, after the lines of earlier kinds have already been printed.
int skin(OrvObject* obj)
{
    OrvStatus st;
    for (int typ : kVolumeCodes) {
        if (count(obj, typ) < 1)
            continue;
        int nbrRef = 0, zero, *refs = nullptr, *nTri = nullptr, *nQua = nullptr, perTri, perQua;
        int **triNod = nullptr, **quaNod = nullptr;
        FaceLink **triLnk = nullptr, **quaLnk = nullptr;
        if (orv_ExtractSurfaceFromVolumeByReference(obj, typ, &nbrRef, &zero, &refs, &nTri, &triNod,
                                                    &triLnk, nullptr, &perTri, &nQua, &quaNod,
                                                    &quaLnk, nullptr, &perQua, st) != 0) {
            fprintf(stderr, "geom skin: %s", st);
            return 2;
        }
        for (int r = 0; r < nbrRef; r++) {
            printf("%s reference %d: %d triangles (%d nodes), %d quadrilaterals (%d nodes)\n",
                   orv_Typ2Name(typ), refs[r], nTri[r], perTri, nQua[r], perQua);
            free(triNod[r]), free(quaNod[r]), free(triLnk[r]), free(quaLnk[r]);
        }
        free(refs), free(nTri), free(nQua), free(triNod), free(quaNod), free(triLnk), free(quaLnk);
    }
    return 0;
}

// For each present kind, gets the elements the plane cuts, grouped by reference. Each group's
// outer skin is then computed from exactly those element numbers. The per-group skin arrays and
// list are freed inside the loop, and the per-kind arrays after it.
int cut(OrvObject* obj, const double plane[4])
{
    OrvStatus st;
    for (int typ : kVolumeCodes) {
        if (count(obj, typ) < 1)
            continue;
        int nbrRef = 0, *refs = nullptr, *cnt = nullptr, **lst = nullptr;
        if (orv_GetCutEntitiesByReference(obj, plane, typ, &nbrRef, &refs, &cnt, &lst, st) != 0) {
            fprintf(stderr, "geom cut: %s", st);
            return 2;
        }
        for (int r = 0; r < nbrRef; r++) {
            int nt = 0, nq = 0, pt, pq, *tn = nullptr, *qn = nullptr;
            FaceLink *tl = nullptr, *ql = nullptr;
            orv_GetBoundaryFacesOfEntities(obj, typ, cnt[r], lst[r], &nt, &tn, &tl, &pt, &nq, &qn,
                                           &ql, &pq, st);
            printf("%s reference %d: %d cut elements, skin %d triangles %d quadrilaterals\n",
                   orv_Typ2Name(typ), refs[r], cnt[r], nt, nq);
            if (cnt[r] > 0) {
                printf("  elements:");
                for (int i = 0; i < cnt[r]; i++)
                    printf(" %d", lst[r][i]);
                printf("\n");
            }
            free(tn), free(qn), free(tl), free(ql), free(lst[r]);
        }
        free(refs), free(cnt), free(lst);
    }
    return 0;
}

// The area is the length of the polygon's area vector, so it is the same whichever side the normal
// faces.
double polygonArea(const double* p, int nv)
{
    const std::array<double, 3> s = polygon::areaVector(p, nv);
    return std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
}

// Caps are numbered from 1, so cap i's points start at pts + 3 * nodPerCap * i and its link is
// lnk[i]; slot 0 of both arrays is never read. For example, triangle 2 with 3 nodes starts at pts
// + 18.
void printCaps(const char* what, int n, int nodPerCap, int nbrCor, const double* pts,
               const CapLink* lnk, double* area)
{
    for (int i = 1; i <= n; i++) {
        const double* p = pts + 3 * (size_t)nodPerCap * i;
        printf("%s %d parent%s%d ref %d:", what, i, orv_Typ2Name(lnk[i].typ), lnk[i].ent,
               lnk[i].ref);
        for (int j = 0; j < nodPerCap; j++)
            printf(" (%.6g,%.6g,%.6g)", p[3 * j], p[3 * j + 1], p[3 * j + 2]);
        printf("\n");
        *area += polygonArea(p, nbrCor); // corners only: flat measure of the cap
    }
}

// Only degree-1 volume kinds and P2 tetrahedra are capped; other kinds get a notice and are
// skipped. Degree-1 kinds go through orv_capping with 3 or 4 nodes per cap, and P2 tetrahedra
// through orv_CutHOTetrahedra with 6 or 9. The area is summed over every kind.
int cap(OrvObject* obj, const double plane[4])
{
    OrvStatus st;
    double area = 0;
    int total = 0;
    for (int typ : kVolumeCodes) {
        if (count(obj, typ) < 1)
            continue;
        // This test depends on the degree-1 volume codes forming one contiguous range from
        // tetrahedron to hexahedron.
        const bool flat = typ >= ORV_TYP_TETRAHEDRON && typ <= ORV_TYP_HEXAHEDRON;
        if (!flat && typ != ORV_TYP_TETRAHEDRON_P2) {
            printf("Capping not done for element %s of degree > 1 \n", orv_Typ2Name(typ));
            continue;
        }
        int n = 0, *lst = nullptr;
        if (orv_GetCapEntities(obj, plane, typ, &n, &lst, st)) {
            fprintf(stderr, "geom cap: %s", st);
            return 2;
        }
        if (n == 0)
            continue;
        int nt = 0, nq = 0;
        double *tri = nullptr, *tp = nullptr, *qua = nullptr, *qp = nullptr;
        CapLink *tl = nullptr, *ql = nullptr;
        const int ier = flat ? orv_capping(obj, plane, typ, n, lst, &nt, &tri, &tp, &tl, &nq, &qua,
                                           &qp, &ql, st)
                             : orv_CutHOTetrahedra(obj, plane, typ, n, lst, &nt, &tri, &tp, &tl,
                                                   &nq, &qua, &qp, &ql, st);
        // lst is freed before ier is checked, so both the error path and the normal path release
        // it.
        free(lst);
        if (ier) {
            fprintf(stderr, "geom cap: %s", st);
            return 2;
        }
        printCaps("triangle", nt, flat ? 3 : 6, 3, tri, tl, &area);
        printCaps("quadrilateral", nq, flat ? 4 : 9, 4, qua, ql, &area);
        total += nt + nq;
        free(tri), free(tp), free(qua), free(qp), free(tl), free(ql);
    }
    printf("caps %d total area %.12g\n", total, area);
    return 0;
}

} // namespace

// argv[1] is the subcommand and argv[2] the file, and cut and cap need argv[3] to argv[6], so argc
// must be 7. All arguments are checked before the mesh is opened. Once the interface exists, every
// return frees it.
int probe_geom(int argc, char** argv)
{
    if (argc < 3)
        return usage();
    const char* sub = argv[1];
    double plane[4] = {0, 0, 0, 0};
    const bool withPlane = !strcmp(sub, "cut") || !strcmp(sub, "cap");
    if (strcmp(sub, "skin") && !withPlane)
        return usage();
    if (withPlane && (argc != 7 || !parsePlane(argv + 3, plane))) {
        fprintf(stderr, "geom %s: expected FILE a b c d with a finite plane (a, b, c not all 0)\n",
                sub);
        return 2;
    }
    if (!withPlane && argc != 3)
        return usage();
    OrvObject* obj = nullptr;
    OrvStatus st;
    if (orv_NewInterface(&obj) != 0) {
        fprintf(stderr, "geom: cannot allocate the mesh record\n");
        return 2;
    }
    if (orv_OpenMesh(obj, argv[2], st) != 0) {
        // Only the first line of the status is printed, then a newline is written, so the message
        // stays on one line.
        fprintf(stderr, "geom: %.*s", (int)strcspn(st, "\n"), st);
        fprintf(stderr, "\n");
        orv_FreeInterface(&obj);
        return 2;
    }
    int nbrVer = 0;
    orv_GetNumberOfVertices(obj, &nbrVer, st);
    // A mesh without vertices is refused before any subcommand runs.
    if (nbrVer < 1) {
        fprintf(stderr, "geom: mesh with no vertices\n");
        orv_FreeInterface(&obj);
        return 2;
    }
    const int ret = !strcmp(sub, "skin")  ? skin(obj)
                    : !strcmp(sub, "cut") ? cut(obj, plane)
                                          : cap(obj, plane);
    orv_FreeInterface(&obj);
    return ret;
}
