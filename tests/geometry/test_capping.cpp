// Caps of degree-1 volume elements.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "geometry/geometry.h"
#include "testmesh.h"

namespace {

const double kUnitTet[12] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
// Four parent-coordinate rows of four values, one row per corner, forming the identity: each
// corner's row is its own unit vector, so a cap node's parent coordinates come out as weights on
// the corners, e.g. {0.7, 0.3, 0, 0} for the point 0.3 along edge 0-1.
const double kBary[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Holds what orv_Cappingtet hands back. The counts start at -1 so a test can see whether the
// routine wrote them. The destructor releases the four arrays with free(), which does nothing on a
// pointer left null.
struct TetCapResult {
    int nbrTri = -1, nbrQua = -1;
    double *triXyz = nullptr, *triPar = nullptr, *quaXyz = nullptr, *quaPar = nullptr;
    ~TetCapResult() { free(triXyz), free(triPar), free(quaXyz), free(quaPar); }
};

// Caps one tetrahedron (by default the unit one) with kBary as its parent table and returns the
// routine's status, 0 on success. The default-constructed OrvObject is passed because a null
// object is rejected with 2, as the end of the second test shows.
int capTet(const double plane[4], TetCapResult& r, const double* xyz = kUnitTet)
{
    OrvStatus st;
    OrvObject dummy;
    return orv_Cappingtet(&dummy, plane, xyz, kBary, &r.nbrTri, &r.triXyz, &r.triPar, &r.nbrQua,
                          &r.quaXyz, &r.quaPar, st);
}

// Checks the first want.size() nodes, each holding width values at stride width: width 3 for
// positions and 4 for parent coordinates. With width 3 the fourth entry of each expected row is
// ignored.
void expectNodes(const double* got, const std::vector<std::array<double, 4>>& want, int width)
{
    for (size_t j = 0; j < want.size(); j++)
        for (int c = 0; c < width; c++)
            EXPECT_NEAR(got[width * j + c], want[j][c], 1e-7)
                << "node " << j << " coordinate " << c;
}

TEST(CapOfTetrahedron, TriangleAndQuadrilateralExamples)
{
    {
        // The sign of a point is a·x - d, so here it is x - 0.3: corner (1,0,0) gives +0.7 and the
        // other three give -0.3. One corner is alone on the positive side, so the cap is one
        // triangle whose nodes lie 0.3 along each edge leaving the origin, e.g. parent {0.7, 0.3,
        // 0, 0}.
        const double plane[4] = {1, 0, 0, 0.3};
        TetCapResult r;
        ASSERT_EQ(capTet(plane, r), 0);
        ASSERT_EQ(r.nbrTri, 1);
        ASSERT_EQ(r.nbrQua, 0);
        expectNodes(r.triXyz, {{0.3, 0, 0}, {0.3, 0.7, 0}, {0.3, 0, 0.7}}, 3);
        expectNodes(r.triPar, {{0.7, 0.3, 0, 0}, {0, 0.3, 0.7, 0}, {0, 0.3, 0, 0.7}}, 4);
    }
    {
        // For x + y - 0.5, corners (1,0,0) and (0,1,0) are positive and the other two are
        // negative, so a quadrilateral cuts edges 0-1, 0-2, 2-3 and 1-3 at their middles.
        const double plane[4] = {1, 1, 0, 0.5};
        TetCapResult r;
        ASSERT_EQ(capTet(plane, r), 0);
        ASSERT_EQ(r.nbrQua, 1);
        EXPECT_EQ(r.nbrTri, 0);
        expectNodes(r.quaXyz, {{0.5, 0, 0}, {0, 0.5, 0}, {0, 0.5, 0.5}, {0.5, 0, 0.5}}, 3);
    }
    {
        // The same plane with every coefficient negated swaps the sides. The same four points come
        // back in the reverse turn, so the node order follows the plane's positive side.
        const double plane[4] = {-1, -1, 0, -0.5};
        TetCapResult r;
        ASSERT_EQ(capTet(plane, r), 0);
        ASSERT_EQ(r.nbrQua, 1);
        expectNodes(r.quaXyz, {{0.5, 0, 0}, {0.5, 0, 0.5}, {0, 0.5, 0.5}, {0, 0.5, 0}}, 3);
    }
}

TEST(CapOfTetrahedron, PlaneThroughVerticesAndTolerance)
{
    // Expected triangle and quadrilateral counts, and for triangles the expected corner set. The
    // rows show that a corner within 1e-5 of the plane counts with the positive side. A face in
    // the plane with the fourth corner negative yields that face, and a single touching corner
    // yields a triangle collapsed onto it. With all corners negative, or all on or above the
    // plane, there is no cap.
    const struct {
        const char* what;
        double plane[4];
        int tri, qua;
        std::vector<std::array<double, 4>> nodes;
    } cases[] = {
        {"face in the plane, fourth vertex negative",
         {0, 0, -1, 0},
         1,
         0,
         {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}},
        {"face in the plane, fourth vertex positive", {0, 0, 1, 0}, 0, 0, {}},
        {"touching vertex, others negative", {1, 0, 0, 1}, 1, 0, {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}}},
        {"edge in the plane, others negative",
         {0, -1, -1, 0},
         1,
         0,
         {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}}},
        {"within 1e-5 counts as on the plane", {1, 0, 0, 0.9e-5}, 0, 0, {}},
        {"beyond 1e-5 is negative", {1, 0, 0, 1.1e-5}, 1, 0, {}},
        {"plane misses", {1, 1, 1, 4}, 0, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TetCapResult r;
        ASSERT_EQ(capTet(c.plane, r), 0);
        EXPECT_EQ(r.nbrTri, c.tri);
        EXPECT_EQ(r.nbrQua, c.qua);
        // Only triangle cases that list their corners are compared; the 1.1e-5 row checks counts
        // alone.
        if (c.tri && !c.nodes.empty()) {
            // The node order may start anywhere after orientation; compare as sets.
            std::vector<std::array<double, 3>> got, want;
            // Both triples are sorted lexicographically, so neither the starting node nor the turn
            // affects the comparison.
            for (int j = 0; j < 3; j++) {
                got.push_back({r.triXyz[3 * j], r.triXyz[3 * j + 1], r.triXyz[3 * j + 2]});
                want.push_back({c.nodes[j][0], c.nodes[j][1], c.nodes[j][2]});
            }
            std::sort(got.begin(), got.end());
            std::sort(want.begin(), want.end());
            for (int j = 0; j < 3; j++)
                for (int k = 0; k < 3; k++)
                    EXPECT_NEAR(got[j][k], want[j][k], 1e-12);
        }
    }
    // A null object returns 2 with a message in the status, and nbrTri is still set to 0 (it was
    // -1).
    TetCapResult r;
    const double plane[4] = {1, 0, 0, 0.5};
    OrvStatus st;
    EXPECT_EQ(orv_Cappingtet(nullptr, plane, kUnitTet, kBary, &r.nbrTri, &r.triXyz, &r.triPar,
                             &r.nbrQua, &r.quaXyz, &r.quaPar, st),
              2);
    EXPECT_STREQ(st, "NULL (OrvObject)    parameter on input\n");
    EXPECT_EQ(r.nbrTri, 0);
}

// Owns the outputs of orv_capping, all released with free(). Cap i's nodes begin at index 3·nv·i,
// and slot 0 is allocated but never used. The link arrays give, per cap, the parent's typ, ref and
// ent.
struct Caps {
    int nbrTri = -1, nbrQua = -1;
    double *tri = nullptr, *triPar = nullptr, *qua = nullptr, *quaPar = nullptr;
    CapLink *triLnk = nullptr, *quaLnk = nullptr;
    ~Caps() { free(tri), free(triPar), free(qua), free(quaPar), free(triLnk), free(quaLnk); }
    // Sum of the cap areas, each signed by its turn seen from the positive
    // side of the plane (counter-clockwise positive): equal to the unsigned
    // total only when every cap turns the right way.
    double area(const double plane[4]) const
    {
        // Dividing by the normal's length projects onto the unit normal, so scaling all four
        // coefficients leaves the area unchanged.
        const double len =
            std::sqrt(plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2]);
        double a = 0;
        for (int kind = 0; kind < 2; kind++) {
            const int n = kind ? nbrQua : nbrTri, nv = kind ? 4 : 3;
            const double* p = kind ? qua : tri;
            for (int i = 1; i <= n; i++) {
                // The vector testmesh::areaVector returns for the cap's nv nodes is projected onto
                // the plane's unit normal, which gives the signed area of that cap.
                const std::array<double, 3> s = testmesh::areaVector(p + 3 * nv * i, nv);
                a += (s[0] * plane[0] + s[1] * plane[1] + s[2] * plane[2]) / len;
            }
        }
        return a;
    }
};

// Caps the listed elements of kind typ and returns the routine's status; the status text is
// dropped.
int capping(OrvObject* obj, const double plane[4], int typ, const std::vector<int>& lst, Caps& c)
{
    OrvStatus st;
    return orv_capping(obj, plane, typ, (int)lst.size(), lst.data(), &c.nbrTri, &c.tri, &c.triPar,
                       &c.triLnk, &c.nbrQua, &c.qua, &c.quaPar, &c.quaLnk, st);
}

// Asks orv_GetCapEntities which elements to cap, copies the list and frees the C array. A nonzero
// return is recorded as a failure. The copy still runs; with n left at 0 it yields an empty
// vector.
std::vector<int> capList(OrvObject* obj, const double plane[4], int typ)
{
    OrvStatus st;
    int n = 0, *lst = nullptr;
    EXPECT_EQ(orv_GetCapEntities(obj, plane, typ, &n, &lst, st), 0);
    std::vector<int> v(lst, lst + n);
    free(lst);
    return v;
}

// The section of a 2 x 2 x 2 cube at its middle vertex layer is filled.
TEST(Capping, CubeCutThroughAVertexLayerHasAreaOne)
{
    const struct {
        const char* name;
        testmesh::Builder b;
        int typ;
    } cases[] = {
        {"hexahedra", testmesh::hexGrid(2), 10},
        {"tetrahedra", testmesh::tetGrid(2), 7},
        {"prisms", testmesh::prismGrid(2), 9},
        {"pyramids", testmesh::pyramidGrid(2), 8},
    };
    // The three planes are x = 0.5, y = 0.5 written with a negated normal, and z = 0.5. Each
    // passes through the middle layer of vertices of the unit cube, so the section is a unit
    // square.
    const double planes[3][4] = {{1, 0, 0, 0.5}, {0, -1, 0, -0.5}, {0, 0, 1, 0.5}};
    for (const auto& c : cases)
        for (const auto& pl : planes) {
            SCOPED_TRACE(std::string(c.name) + " plane " + std::to_string(pl[0]) + " " +
                         std::to_string(pl[1]) + " " + std::to_string(pl[2]));
            // Each plane gets a fresh mesh, so nothing from an earlier capping is carried into the
            // next.
            testmesh::Mesh m(c.b.build());
            Caps caps;
            ASSERT_EQ(capping(m.get(), pl, c.typ, capList(m.get(), pl, c.typ), caps), 0);
            // The section is the unit square, so the signed cap areas must add up to 1. A cap
            // turned the wrong way, or a region covered twice or left out, changes that sum.
            EXPECT_NEAR(caps.area(pl), 1.0, 1e-12);
            // Each triangle's link must name the capped kind, and reference 1 as the grid builds
            // it; quadrilateral links are not checked here.
            for (int i = 1; i <= caps.nbrTri; i++) {
                EXPECT_EQ(caps.triLnk[i].typ, c.typ);
                EXPECT_EQ(caps.triLnk[i].ref, 1);
            }
        }
}

// An oblique plane: the caps tile the exact section, every node lies in
// the plane, and parent coordinates map back to the node.
TEST(Capping, ObliqueSectionOfEveryKind)
{
    const double plane[4] = {1, 2, 3, 2.2}; // x + 2y + 3z = 2.2
    const struct {
        const char* name;
        testmesh::Builder b;
        int typ;
    } cases[] = {
        {"hexahedra", testmesh::hexGrid(3), 10},
        {"tetrahedra", testmesh::tetGrid(3), 7},
        {"prisms", testmesh::prismGrid(3), 9},
        {"pyramids", testmesh::pyramidGrid(3), 8},
    };
    // Area of the section of the unit cube, from the same cut of 6 tetrahedra
    // per cell computed by hand would be circular; use the hexahedra as the
    // reference and check that all kinds agree with it.
    double reference = -1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testmesh::Mesh m(c.b.build());
        OrvStatus st;
        int n = 0, *lst = nullptr;
        // The elements come from the classification routine here, not from orv_GetCapEntities.
        ASSERT_EQ(orv_GetCutEntities(m.get(), plane, c.typ, &n, &lst, st), 0);
        Caps caps;
        ASSERT_EQ(capping(m.get(), plane, c.typ, std::vector<int>(lst, lst + n), caps), 0);
        free(lst);
        const double a = caps.area(plane);
        if (reference < 0)
            reference = a;
        EXPECT_NEAR(a, reference, 1e-6);
        for (int kind = 0; kind < 2; kind++) {
            const int nc = kind ? caps.nbrQua : caps.nbrTri, nv = kind ? 4 : 3;
            const double* p = kind ? caps.qua : caps.tri;
            const double* par = kind ? caps.quaPar : caps.triPar;
            const CapLink* l = kind ? caps.quaLnk : caps.triLnk;
            for (int i = 1; i <= nc; i++) {
                // Element corners from the parent coordinates by the vertex shape functions.
                const int* row = (c.typ == 10  ? m.get()->hexNod
                                  : c.typ == 7 ? m.get()->tetNod
                                  : c.typ == 9 ? m.get()->priNod
                                               : m.get()->pyrNod);
                const int npe = c.typ == 10 ? 8 : c.typ == 7 ? 4 : c.typ == 9 ? 6 : 5;
                for (int j = 0; j < nv; j++) {
                    // Node j of cap i. It must satisfy the plane equation, and mapping its four
                    // parent coordinates through the element's shape functions must land back on
                    // it.
                    const double* x = p + 3 * (nv * i + j);
                    EXPECT_NEAR(x[0] + 2 * x[1] + 3 * x[2], 2.2, 1e-6);
                    int nf = 0;
                    // Returns a malloc'd array of nf shape-function values, freed after use, for
                    // the parent coordinates of this node.
                    double* phi = GetBasisFunctionsFromCrdNod(c.typ, par + 4 * (nv * i + j), &nf);
                    ASSERT_EQ(nf, npe);
                    double y[3] = {0, 0, 0};
                    for (int k = 0; k < npe; k++)
                        for (int d = 0; d < 3; d++)
                            y[d] += phi[k] * m.get()->verCrd[3 * row[npe * l[i].ent + k] + d];
                    free(phi);
                    for (int d = 0; d < 3; d++)
                        EXPECT_NEAR(y[d], x[d], 1e-6);
                }
            }
        }
    }
    // The exact area of the section x + 2y + 3z = 2.2 of the unit cube, by
    // inclusion-exclusion on the corners below the plane (a hexagon here).
    auto tetVolumeGrad = [](double s) { return s > 0 ? s * s / 2 : 0.0; };
    double exact = 0;
    for (int cx = 0; cx < 2; cx++)
        for (int cy = 0; cy < 2; cy++)
            for (int cz = 0; cz < 2; cz++) {
                // Corners with an odd coordinate sum subtract, as inclusion-exclusion requires.
                const int sign = ((cx + cy + cz) % 2) ? -1 : 1;
                exact += sign * tetVolumeGrad(2.2 - cx - 2 * cy - 3 * cz);
            }
    // Worked example: s is 2.2 at (0,0,0), 1.2 at (1,0,0) and 0.2 at (0,1,0), and no other corner
    // is below the plane. So 2.42 - 0.72 - 0.02 = 1.68, and times √14/6 this gives about 1.0477.
    exact *= std::sqrt(1 + 4 + 9) / (1 * 2 * 3);
    EXPECT_NEAR(reference, exact, 1e-7); // node positions carry single-precision fractions
}

// Shared quadrilateral faces are split along the same diagonal whatever the
// local numbering: the caps of both neighbours meet the shared face at the
// same points, and each face's diagonal runs through its smallest vertex.
TEST(Capping, NeighboursSplitSharedFacesAlike)
{
    // Each row is a reordering of local corners 0..7. A row chosen at random renumbers one
    // element's corners before it is added.
    static const int kRot[8][8] = {{0, 1, 2, 3, 4, 5, 6, 7}, {1, 0, 4, 5, 2, 3, 7, 6},
                                   {2, 1, 5, 6, 3, 0, 4, 7}, {3, 0, 1, 2, 7, 4, 5, 6},
                                   {4, 0, 3, 7, 5, 1, 2, 6}, {5, 1, 0, 4, 6, 2, 3, 7},
                                   {6, 2, 1, 5, 7, 3, 0, 4}, {7, 3, 2, 6, 4, 0, 1, 5}};
    // A fixed seed, so any failing trial repeats.
    std::mt19937 rng(12345);
    for (int trial = 0; trial < 40; trial++) {
        SCOPED_TRACE(trial);
        // The area 4 and the inner faces at coordinate 1 checked below show a cube of side 2 made
        // of unit cells.
        testmesh::Builder g = testmesh::hexGrid(2, 2.0);
        // Renumber the vertices at random, and turn each element's numbering.
        std::vector<int> perm(g.ver.size());
        // Old vertex i+1 becomes perm[i]. The positions are moved to the new numbers, so the
        // geometry is unchanged and only the numbering is shuffled.
        for (size_t i = 0; i < perm.size(); i++)
            perm[i] = (int)i + 1;
        std::shuffle(perm.begin(), perm.end(), rng);
        testmesh::Builder b;
        b.ver.resize(g.ver.size());
        for (size_t i = 0; i < perm.size(); i++)
            b.ver[perm[i] - 1] = g.ver[i];
        const std::vector<int>& nod = g.nodes[10];
        for (size_t e = 0; e < nod.size() / 8; e++) {
            const int* R = kRot[rng() % 8];
            std::vector<int> h(8);
            for (int k = 0; k < 8; k++)
                h[k] = perm[nod[8 * e + R[k]] - 1];
            b.addElement(10, h);
        }
        testmesh::Mesh m(b.build());
        // x = 0.25, y = 1.25 and z = 0.75 pass through no vertex layer, so every cap node lies on
        // a cell edge or inside a cell face.
        const double planes[3][4] = {{1, 0, 0, 0.25}, {0, 1, 0, 1.25}, {0, 0, 1, 0.75}};
        for (const auto& pl : planes) {
            Caps caps;
            ASSERT_EQ(capping(m.get(), pl, 10, capList(m.get(), pl, 10), caps), 0);
            EXPECT_NEAR(caps.area(pl), 4.0, 1e-12);
            // Cap nodes on inner cell faces (coordinate 1 along an axis other
            // than the plane's) inside the face: each such point must come
            // from both neighbours, and match the smallest-vertex diagonal.
            std::vector<std::array<double, 3>> pts;
            for (int kind = 0; kind < 2; kind++) {
                const int n = kind ? caps.nbrQua : caps.nbrTri, nv = kind ? 4 : 3;
                const double* p = kind ? caps.qua : caps.tri;
                for (int i = 1; i <= n; i++)
                    for (int j = 0; j < nv; j++)
                        pts.push_back({p[3 * (nv * i + j)], p[3 * (nv * i + j) + 1],
                                       p[3 * (nv * i + j) + 2]});
            }
            // A point with exactly one integer coordinate lies strictly inside a cell face normal
            // to that axis. With two, it lies on a cell edge.
            for (const auto& q : pts) {
                int onGrid = 0;
                for (int d = 0; d < 3; d++)
                    onGrid += std::fabs(q[d] - std::round(q[d])) < 1e-9;
                if (onGrid != 1)
                    continue; // on a cell edge, or a cap node inside a cell
                // Lies inside one cell face: find that face's corners.
                int axis = 0;
                for (int d = 0; d < 3; d++)
                    if (std::fabs(q[d] - std::round(q[d])) < 1e-9)
                        axis = d;
                const int u = (axis + 1) % 3, w = (axis + 2) % 3;
                // The lower corner of the face in its two in-face directions; the face is a unit
                // square from (c0u, c0w).
                const double c0u = std::floor(q[u]), c0w = std::floor(q[w]);
                // Corner vertex numbers of the face.
                auto vertexAt = [&](double cu, double cw) {
                    std::array<double, 3> x;
                    x[axis] = std::round(q[axis]);
                    x[u] = cu;
                    x[w] = cw;
                    for (size_t v = 0; v < b.ver.size(); v++)
                        if (b.ver[v] == x)
                            return (int)v + 1;
                    return -1;
                };
                const int c00 = vertexAt(c0u, c0w), c10 = vertexAt(c0u + 1, c0w);
                const int c11 = vertexAt(c0u + 1, c0w + 1), c01 = vertexAt(c0u, c0w + 1);
                // The face is split along 00-11 exactly when that diagonal holds the smallest of
                // the four vertex numbers.
                const int mn = std::min(std::min(c00, c10), std::min(c11, c01));
                const bool diag0011 = mn == c00 || mn == c11;
                // The point lies on diagonal 00-11 when (q[u]-c0u) == (q[w]-c0w).
                const bool onMain = std::fabs((q[u] - c0u) - (q[w] - c0w)) < 1e-9;
                EXPECT_EQ(onMain, diag0011) << "point " << q[0] << " " << q[1] << " " << q[2];
                // Only the faces at coordinate 1 are shared by two cells; the faces at 0 and 2
                // have one element.
                if (std::round(q[axis]) == 1) {
                    // The count includes q itself, so at least 2 means the same point also comes
                    // from another cap.
                    const long same =
                        std::count_if(pts.begin(), pts.end(), [&](const std::array<double, 3>& o) {
                            return std::fabs(o[0] - q[0]) + std::fabs(o[1] - q[1]) +
                                       std::fabs(o[2] - q[2]) <
                                   1e-9;
                        });
                    EXPECT_GE(same, 2) << "inner face point seen from one side only";
                }
            }
        }
    }
}

// Coefficients near the largest double: the plane is scaled before use, so
// that its values do not overflow; the elements and caps are those of the
// same plane with small coefficients, and every coordinate is finite.
TEST(Capping, HugePlaneCoefficientsAreScaledFirst)
{
    // The huge plane is the unit one times 1.7e308. Adding even two such terms at coordinate 1
    // gives about 3.4e308, beyond the largest double, unless the plane is scaled first.
    const double unit[4] = {1, 1, 0, 0.9}, huge[4] = {1.7e308, 1.7e308, 0, 0.9 * 1.7e308};
    testmesh::Mesh hex(testmesh::hexGrid(2).build());
    testmesh::Mesh p2(testmesh::toP2(testmesh::tetGrid(2)).build());
    OrvStatus st;
    const struct {
        OrvObject* obj;
        int typ;
    } kinds[] = {{hex.get(), 10}, {p2.get(), 14}};
    for (const auto& k : kinds) {
        SCOPED_TRACE("type " + std::to_string(k.typ));
        int n[2], *lst[2];
        const double* planes[2] = {unit, huge};
        for (int i = 0; i < 2; i++)
            ASSERT_EQ(orv_GetCutEntities(k.obj, planes[i], k.typ, &n[i], &lst[i], st), 0);
        // Both planes must classify exactly the same elements.
        EXPECT_EQ(std::vector<int>(lst[0], lst[0] + n[0]), std::vector<int>(lst[1], lst[1] + n[1]));
        free(lst[0]), free(lst[1]);
        Caps caps[2];
        for (int i = 0; i < 2; i++) {
            const std::vector<int> sel = capList(k.obj, planes[i], k.typ);
            ASSERT_FALSE(sel.empty());
            Caps& c = caps[i];
            // Hexahedra go through orv_capping, and P2 tetrahedra (type 14) through
            // orv_CutHOTetrahedra with the same output layout.
            ASSERT_EQ(k.typ == 10
                          ? capping(k.obj, planes[i], k.typ, sel, c)
                          : orv_CutHOTetrahedra(k.obj, planes[i], k.typ, (int)sel.size(),
                                                sel.data(), &c.nbrTri, &c.tri, &c.triPar, &c.triLnk,
                                                &c.nbrQua, &c.qua, &c.quaPar, &c.quaLnk, st),
                      0);
        }
        ASSERT_EQ(caps[0].nbrTri, caps[1].nbrTri);
        ASSERT_EQ(caps[0].nbrQua, caps[1].nbrQua);
        // Nodes per triangle and per quadrilateral: 3 and 4 for hexahedra caps, 6 and 9 for P2
        // caps.
        const int nod[2] = {k.typ == 10 ? 3 : 6, k.typ == 10 ? 4 : 9};
        for (int kind = 0; kind < 2; kind++) {
            // The compared length includes slot 0: (count + 1) caps × nodes × 3 doubles.
            const size_t len =
                3 * (size_t)nod[kind] * (size_t)((kind ? caps[0].nbrQua : caps[0].nbrTri) + 1);
            const double* a = kind ? caps[0].qua : caps[0].tri;
            const double* b = kind ? caps[1].qua : caps[1].tri;
            for (size_t j = 0; j < len; j++) {
                ASSERT_TRUE(std::isfinite(b[j])) << "coordinate " << j;
                EXPECT_NEAR(a[j], b[j], 1e-6) << "coordinate " << j;
            }
        }
        if (k.typ == 10) {
            // The plane x + y = 0.9 cuts the unit cube in a rectangle of height 1 and width
            // 0.9·√2, about 1.2728.
            EXPECT_NEAR(caps[1].area(unit), 0.9 * std::sqrt(2.0),
                        1e-7); // single-precision fractions
        }
    }
}

TEST(Capping, ArgumentsAndBadElements)
{
    testmesh::Builder b = testmesh::hexGrid(1);
    // A second element whose last corner number, 0, names no vertex.
    b.addElement(10, {1, 2, 3, 4, 5, 6, 7, 0}); // node 0 is no vertex
    testmesh::Mesh m(b.build());
    const double plane[4] = {1, 0, 0, 0.5};
    OrvStatus st;
    Caps c;
    // A count of 0 with a null list is rejected with 2, yet the outputs are reset: nbrTri 0 and
    // tri null.
    EXPECT_EQ(orv_capping(m.get(), plane, 10, 0, nullptr, &c.nbrTri, &c.tri, &c.triPar, &c.triLnk,
                          &c.nbrQua, &c.qua, &c.quaPar, &c.quaLnk, st),
              2);
    EXPECT_STREQ(st, "NULL (nbrCutEnt)    parameter on input\n");
    EXPECT_EQ(c.nbrTri, 0);
    EXPECT_EQ(c.tri, nullptr);
    // A positive count with a null list gives a different message naming the list.
    EXPECT_EQ(orv_capping(m.get(), plane, 10, 1, nullptr, &c.nbrTri, &c.tri, &c.triPar, &c.triLnk,
                          &c.nbrQua, &c.qua, &c.quaPar, &c.quaLnk, st),
              2);
    EXPECT_STREQ(st, "NULL (lstCutEnt)    parameter on input\n");

    Caps d;
    testing::internal::CaptureStdout();
    // Element 2 is the bad one and 9 does not exist. Each is reported on stdout with its position
    // in the list (0 and 2, range 0-2) and skipped. Element 1 is still capped, so the area is 1
    // and every link names entity 1.
    ASSERT_EQ(capping(m.get(), plane, 10, {2, 1, 9}, d), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "  .... problem id entity 2 iEnt 0 [0-2] nbrFac 0 \n"
              "  .... problem id entity 9 iEnt 2 [0-2] nbrFac 0 \n");
    EXPECT_NEAR(d.area(plane), 1.0, 1e-12);
    for (int i = 1; i <= d.nbrTri; i++)
        EXPECT_EQ(d.triLnk[i].ent, 1);

    // A plane that misses: every array still made, holding slot 0 only.
    const double far[4] = {1, 0, 0, 7};
    Caps e;
    // x = 7 misses the cube; the outputs are still allocated.
    ASSERT_EQ(capping(m.get(), far, 10, {1}, e), 0);
    EXPECT_EQ(e.nbrTri, 0);
    EXPECT_EQ(e.nbrQua, 0);
    EXPECT_NE(e.tri, nullptr);
    EXPECT_NE(e.quaLnk, nullptr);
}

} // namespace
