// Boundary faces of element sets and boundary surfaces per reference.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "geometry/geometry.h"
#include "testmesh.h"

namespace {

// Holds what orv_GetBoundaryFacesOfEntities writes. The counts start at -1 so a test can tell a
// count the call set to zero from one it never touched. The destructor hands all four arrays to
// free, so a Faces must not be copied: the copy would free the same blocks a second time.
struct Faces {
    int nbrTri = -1, nbrQua = -1, perTri = -1, perQua = -1;
    int *triNod = nullptr, *quaNod = nullptr;
    FaceLink *triLnk = nullptr, *quaLnk = nullptr;
    ~Faces()
    {
        free(triNod);
        free(quaNod);
        free(triLnk);
        free(quaLnk);
    }
};

// Passes the list's size and data unchanged. Returns the routine's status, which the tests expect
// to be 0 on success and 2 on an argument error, with the message written into st.
int boundary(OrvObject* obj, int typ, const std::vector<int>& lst, Faces& f, char* st)
{
    return orv_GetBoundaryFacesOfEntities(obj, typ, (int)lst.size(), lst.data(), &f.nbrTri,
                                          &f.triNod, &f.triLnk, &f.perTri, &f.nbrQua, &f.quaNod,
                                          &f.quaLnk, &f.perQua, st);
}

// Entity numbers start at 1, so allOf(3) gives {1, 2, 3}; n of 0 or less gives an empty list.
std::vector<int> allOf(int n)
{
    std::vector<int> v;
    for (int e = 1; e <= n; e++)
        v.push_back(e);
    return v;
}

using P = std::array<double, 3>;

// verCrd holds three doubles per vertex and is indexed by the vertex number itself, so vertex 2
// reads entries 6, 7 and 8.
P at(const OrvObject* o, int v)
{
    return {o->verCrd[3 * v], o->verCrd[3 * v + 1], o->verCrd[3 * v + 2]};
}

// Area vector (half the cross product sum) of a planar polygon.
P areaVector(const OrvObject* o, const int* nod, int nv)
{
    // Fans triangles out from nod[0]: for a quadrilateral it adds (0,1,2) and (0,2,3). The unit
    // square (0,0,0) (1,0,0) (1,1,0) (0,1,0) gives 0.5 + 0.5 on z, that is (0,0,1).
    P s = {0, 0, 0};
    const P a = at(o, nod[0]);
    for (int k = 1; k + 1 < nv; k++) {
        const P b = at(o, nod[k]), c = at(o, nod[k + 1]);
        const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const double w[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        s[0] += 0.5 * (u[1] * w[2] - u[2] * w[1]);
        s[1] += 0.5 * (u[2] * w[0] - u[0] * w[2]);
        s[2] += 0.5 * (u[0] * w[1] - u[1] * w[0]);
    }
    return s;
}

// Every kind's skin of the unit cube: faces lie on the cube's boundary, turn
// outward, and cover an area of 6.
TEST(BoundaryFaces, SkinOfEveryKindIsTheOutwardCubeBoundary)
{
    // A 2 x 2 grid puts 4 small squares on each of the cube's 6 sides: 24 quadrilaterals for
    // hexahedra, and 48 triangles once each square is cut in two for tetrahedra.
    const struct {
        const char* name;
        testmesh::Builder b;
        int typ;
        int tris, quas;
    } cases[] = {
        {"tetrahedra", testmesh::tetGrid(2), 7, 48, 0},
        {"hexahedra", testmesh::hexGrid(2), 10, 0, 24},
        {"prisms", testmesh::prismGrid(2), 9, 16, 16},
        {"pyramids", testmesh::pyramidGrid(2), 8, 0, 24},
    };
    OrvStatus st;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testmesh::Mesh m(c.b.build());
        Faces f;
        // count(typ) is the number of elements of that kind in the builder, so every element is
        // listed and only the outer skin can remain.
        ASSERT_EQ(boundary(m.get(), c.typ, allOf(c.b.count(c.typ)), f, st), 0);
        EXPECT_EQ(f.nbrTri, c.tris);
        EXPECT_EQ(f.nbrQua, c.quas);
        double area = 0;
        for (int kind = 0; kind < 2; kind++) {
            const int n = kind ? f.nbrQua : f.nbrTri, nv = kind ? 4 : 3;
            const int* nod = kind ? f.quaNod : f.triNod;
            // The per-face node count is 3 or 4 when faces of that kind exist, and 0 when there
            // are none.
            EXPECT_EQ(kind ? f.perQua : f.perTri, n ? nv : 0);
            for (int i = 0; i < n; i++) {
                const P s = areaVector(m.get(), nod + nv * i, nv);
                P g = {0, 0, 0};
                for (int k = 0; k < nv; k++)
                    for (int c3 = 0; c3 < 3; c3++)
                        g[c3] += at(m.get(), nod[nv * i + k])[c3] / nv;
                // On the boundary: one coordinate is 0 or 1, and the area
                // vector points away from the centre along it.
                int axis = -1;
                // On a face of the 2 x 2 grid the centroid's other two coordinates are 0.25 or
                // 0.75, never 0 or 1, so a boundary face matches exactly one axis.
                for (int c3 = 0; c3 < 3; c3++)
                    if (std::fabs(g[c3]) < 1e-12 || std::fabs(g[c3] - 1) < 1e-12)
                        axis = c3;
                ASSERT_GE(axis, 0) << "face " << i << " inside the cube";
                // On the side x = 1, g - 0.5 is +0.5 and the area vector must point to +x; on x =
                // 0 the sign of both factors flips, and the product stays positive.
                EXPECT_GT(s[axis] * (g[axis] - 0.5), 0) << "face " << i << " turns inward";
                area += std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
            }
        }
        // Each area vector's length is its face's area, so six unit sides add up to 6.
        EXPECT_NEAR(area, 6.0, 1e-12);
    }
}

// Elements 1 and 2 share face 1 2 3: listing both gives 4 + 4 - 2 = 6 faces. Adding element 3
// meets that face three times, and it is still dropped, leaving 12 - 3 = 9.
TEST(BoundaryFaces, SharedAndNonManifoldFacesAreLeftOut)
{
    testmesh::Builder b;
    b.addVertex(0, 0, 0);
    b.addVertex(1, 0, 0);
    b.addVertex(0, 1, 0);
    b.addVertex(0, 0, 1);
    b.addVertex(0, 0, -1);
    b.addVertex(1, 1, 1);
    b.addElement(7, {1, 2, 3, 4});
    b.addElement(7, {1, 3, 2, 5});
    b.addElement(7, {2, 3, 1, 6}); // a third element on face 1 2 3
    testmesh::Mesh m(b.build());
    OrvStatus st;
    {
        Faces f;
        ASSERT_EQ(boundary(m.get(), 7, {1, 2}, f, st), 0);
        ASSERT_EQ(f.nbrTri, 6);
        EXPECT_EQ(f.nbrQua, 0);
        EXPECT_EQ(f.quaNod, nullptr);
        EXPECT_EQ(f.perTri, 3);
        // Listed faces come element by element, face by face, as in the
        // element's face record (face 3 of each is the shared one).
        const int want[6][3] = {{2, 3, 4}, {4, 3, 1}, {4, 1, 2}, {3, 2, 5}, {5, 2, 1}, {5, 1, 3}};
        for (int i = 0; i < 6; i++) {
            SCOPED_TRACE(i);
            EXPECT_EQ(std::vector<int>(f.triNod + 3 * i, f.triNod + 3 * i + 3),
                      std::vector<int>(want[i], want[i] + 3));
            EXPECT_EQ(f.triLnk[i].volTyp, 7);
            // Each element keeps three of its four faces: faces 0 to 2 come from element 1, the
            // next three from element 2. volFac counts from 0, and the shared face 3 never shows
            // up.
            EXPECT_EQ(f.triLnk[i].volEnt, i / 3 + 1);
            EXPECT_EQ(f.triLnk[i].volFac, i % 3);
        }
    }
    Faces f3;
    ASSERT_EQ(boundary(m.get(), 7, {1, 2, 3}, f3, st), 0);
    EXPECT_EQ(f3.nbrTri, 9);
    // The sorted nodes compare equal whatever order the face lists its vertices in.
    for (int i = 0; i < f3.nbrTri; i++) {
        std::vector<int> k(f3.triNod + 3 * i, f3.triNod + 3 * i + 3);
        std::sort(k.begin(), k.end());
        EXPECT_NE(k, (std::vector<int>{1, 2, 3}));
    }
}

// hexGrid(1) has one hexahedron and the added one makes two, so entity 2 has a node past the
// vertices and entity 7 does not exist. Both are reported and skipped, and the call still returns
// 0. iEnt is the position in the list counted from 0.
TEST(BoundaryFaces, OneHexahedronAndBadElements)
{
    testmesh::Builder b = testmesh::hexGrid(1);
    b.addElement(10, {1, 2, 3, 4, 5, 6, 7, 99}); // node beyond the vertices
    testmesh::Mesh m(b.build());
    OrvStatus st;
    Faces f;
    testing::internal::CaptureStdout();
    ASSERT_EQ(boundary(m.get(), 10, {1, 2, 7}, f, st), 0);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "  .... problem id entity 2 iEnt 1 [0-2] nbrFac 0 \n"
                   "  .... problem id entity 7 iEnt 2 [0-2] nbrFac 0 \n");
    // Only hexahedron 1 is left, so all six of its faces are listed in face order 0 to 5.
    ASSERT_EQ(f.nbrQua, 6);
    EXPECT_EQ(f.perQua, 4);
    EXPECT_EQ(f.nbrTri, 0);
    for (int i = 0; i < 6; i++) {
        EXPECT_EQ(f.quaLnk[i].volTyp, 10);
        EXPECT_EQ(f.quaLnk[i].volEnt, 1);
        EXPECT_EQ(f.quaLnk[i].volFac, i);
    }
    // Empty list and argument errors: outputs cleared.
    Faces e;
    // The -1 defaults show that the call wrote a zero count and a null array for the empty list.
    EXPECT_EQ(boundary(m.get(), 10, {}, e, st), 0);
    EXPECT_EQ(e.nbrTri, 0);
    EXPECT_EQ(e.triNod, nullptr);
    Faces n;
    // A null object returns 2 with a message, yet the counts are still set to 0.
    EXPECT_EQ(boundary(nullptr, 10, {1}, n, st), 2);
    EXPECT_STREQ(st, "NULL (OrvObject) parameter on input\n");
    EXPECT_EQ(n.nbrQua, 0);
}

// The hexahedron has 6 quadrilaterals and the pyramid 1 plus 4 triangles. Their common top drops
// out, which leaves 5 quadrilaterals, all from the hexahedron, and 4 triangles, all from the
// pyramid.
TEST(BoundaryFaces, MixedKindsShareAFace)
{
    testmesh::Builder b = testmesh::hexGrid(1);
    const int apex = b.addVertex(0.5, 0.5, 1.5);
    b.addElement(8, {5, 6, 7, 8, apex}); // base on the cube's top, apex above
    testmesh::Mesh m(b.build());
    OrvStatus st;
    Faces f;
    // ent and typ run side by side: entry i names entity ent[i] of kind typ[i].
    const std::vector<int> ent = {1, 1}, typ = {10, 8};
    ASSERT_EQ(orv_GetBoundaryFacesOfMixedEntities(m.get(), 2, ent.data(), typ.data(), &f.nbrTri,
                                                  &f.triNod, &f.triLnk, &f.perTri, &f.nbrQua,
                                                  &f.quaNod, &f.quaLnk, &f.perQua, st),
              0);
    EXPECT_EQ(f.nbrQua, 5);
    EXPECT_EQ(f.nbrTri, 4);
    for (int i = 0; i < f.nbrTri; i++)
        EXPECT_EQ(f.triLnk[i].volTyp, 8);
    for (int i = 0; i < f.nbrQua; i++) {
        EXPECT_EQ(f.quaLnk[i].volTyp, 10);
        EXPECT_NE(f.quaLnk[i].volFac, 5); // the top is shared
    }
}

// Holds one block per reference: refs, nTri and nQua have nbrRef entries, and the pointer arrays
// hold one node or link array per reference. If nbrRef is never written it stays -1, the loop
// frees nothing, and only null outer pointers reach free.
struct Surfaces {
    int nbrRef = -1, zero = -1, perTri = -1, perQua = -1;
    int *refs = nullptr, *nTri = nullptr, *nQua = nullptr;
    int **triNod = nullptr, **quaNod = nullptr;
    FaceLink **triLnk = nullptr, **quaLnk = nullptr;
    ~Surfaces()
    {
        for (int r = 0; r < nbrRef; r++) {
            free(triNod[r]);
            free(quaNod[r]);
            free(triLnk[r]);
            free(quaLnk[r]);
        }
        free(refs), free(nTri), free(nQua), free(triNod), free(quaNod), free(triLnk), free(quaLnk);
    }
};

// The surface record arrays are indexed by surface element number from 1, so the tests size them
// as count + 1. A null pointer asks for no records.
int byReference(OrvObject* obj, int typ, Surfaces& s, SurfaceFaceLink* triSurf,
                SurfaceFaceLink* quaSurf, char* st)
{
    return orv_ExtractSurfaceFromVolumeByReference(
        obj, typ, &s.nbrRef, &s.zero, &s.refs, &s.nTri, &s.triNod, &s.triLnk, triSurf, &s.perTri,
        &s.nQua, &s.quaNod, &s.quaLnk, quaSurf, &s.perQua, st);
}

// Region 3 is the half x < 0.5. Its skin is 4 squares on each of x = 0 and x = 0.5 plus 2 on each
// of the four 0.5 x 1 sides, 16 squares in all, so 32 triangles. Region 8 is its mirror image.
TEST(SurfaceByReference, TwoRegionsBothListTheirInterface)
{
    testmesh::Builder b = testmesh::tetGrid(2, 1.0, [](int i, int, int) { return i == 0 ? 3 : 8; });
    // Reference 11 still gets an entry, with no triangles and null arrays.
    b.addElement(7, {1, 2, 3, 500}, 11); // a reference with only an invalid element
    testmesh::Mesh m(b.build());
    OrvStatus st;
    Surfaces s;
    ASSERT_EQ(byReference(m.get(), 7, s, nullptr, nullptr, st), 0);
    ASSERT_EQ(s.nbrRef, 3);
    EXPECT_EQ(s.zero, 0);
    EXPECT_EQ(std::vector<int>(s.refs, s.refs + 3), (std::vector<int>{3, 8, 11}));
    EXPECT_EQ(s.nTri[0], 32);
    EXPECT_EQ(s.nTri[1], 32);
    EXPECT_EQ(s.nTri[2], 0);
    EXPECT_EQ(s.triNod[2], nullptr);
    EXPECT_EQ(s.triLnk[2], nullptr);
    EXPECT_EQ(s.perTri, 3);
    EXPECT_EQ(s.perQua, 0);
    // The plane x = 0.5 is listed by both regions, 8 triangles each.
    for (int r = 0; r < 2; r++) {
        int onInterface = 0;
        for (int i = 0; i < s.nTri[r]; i++) {
            bool all = true;
            for (int k = 0; k < 3; k++)
                all = all && std::fabs(m.get()->verCrd[3 * s.triNod[r][3 * i + k]] - 0.5) < 1e-12;
            onInterface += all;
            EXPECT_EQ(s.triLnk[r][i].volTyp, 7);
            // tetRef is indexed by element number, so each link must point at an element of the
            // reference it is listed under.
            EXPECT_EQ(m.get()->tetRef[s.triLnk[r][i].volEnt], s.refs[r]);
        }
        EXPECT_EQ(onInterface, 8) << "reference " << s.refs[r];
    }
}

// Each cube face of tetGrid(1) is given as a surface triangle, turned by rot and flipped if flip
// is set. Matched faces are not listed; they fill in their record instead. With no turn and no
// flip the record is the identity {0,1,2}.
TEST(SurfaceByReference, SurfaceTrianglesGetOrientedRecords)
{
    const struct {
        int rot;
        bool flip;
        int ori[3];
    } cases[] = {
        {0, false, {0, 1, 2}},
        {0, true, {0, 2, 1}},
        {1, false, {2, 0, 1}},
        {2, true, {2, 1, 0}},
    };
    OrvStatus st;
    for (const auto& c : cases) {
        SCOPED_TRACE("rot " + std::to_string(c.rot) + " flip " + std::to_string(c.flip));
        testmesh::Builder b = testmesh::tetGrid(1);
        testmesh::addBoundarySurface(b, 7, c.rot, c.flip);
        testmesh::Mesh m(b.build());
        const int nt = b.count(4);
        ASSERT_EQ(nt, 12);
        // Starting every field at -1 makes a record the call never wrote fail the volTyp check.
        std::vector<SurfaceFaceLink> rec(nt + 1, SurfaceFaceLink{-1, -1, -1, -1, -1, -1});
        Surfaces s;
        ASSERT_EQ(byReference(m.get(), 7, s, rec.data(), nullptr, st), 0);
        ASSERT_EQ(s.nbrRef, 1);
        EXPECT_EQ(s.nTri[0], 0);
        EXPECT_EQ(s.triNod[0], nullptr);
        for (int t = 1; t <= nt; t++) {
            const SurfaceFaceLink& r = rec[t];
            ASSERT_EQ(r.volTyp, 7);
            int n, fv[25];
            ASSERT_EQ(orv_GetEntityFaceVertices(m.get(), r.volEnt, 7, r.volFac, &n, fv, st), 0);
            EXPECT_EQ(r.ori0, c.ori[0]);
            EXPECT_EQ(r.ori1, c.ori[1]);
            EXPECT_EQ(r.ori2, c.ori[2]);
            // The record's meaning: face vertex i is surface vertex ori_i.
            const int* sv = m.get()->triNod + 3 * t;
            EXPECT_EQ(sv[r.ori0], fv[0]);
            EXPECT_EQ(sv[r.ori1], fv[1]);
            EXPECT_EQ(sv[r.ori2], fv[2]);
        }
    }
}

// For quadrilaterals the record differs: ori2 is where surface vertex 0 sits among the face's
// vertices, ori1 is 1 when the two run the same way, and ori0 is 1 - ori1. So rot 2 with a flip
// gives {1,0,2}.
TEST(SurfaceByReference, SurfaceQuadrilateralOrientation)
{
    const struct {
        int rot;
        bool flip;
        int ori[3];
    } cases[] = {
        {0, false, {0, 1, 0}},
        {2, true, {1, 0, 2}},
        {1, false, {0, 1, 1}},
        {3, true, {1, 0, 3}},
    };
    OrvStatus st;
    for (const auto& c : cases) {
        SCOPED_TRACE("rot " + std::to_string(c.rot) + " flip " + std::to_string(c.flip));
        testmesh::Builder b = testmesh::hexGrid(1);
        testmesh::addBoundarySurface(b, 10, c.rot, c.flip);
        testmesh::Mesh m(b.build());
        std::vector<SurfaceFaceLink> rec(7, SurfaceFaceLink{-1, -1, -1, -1, -1, -1});
        Surfaces s;
        ASSERT_EQ(byReference(m.get(), 10, s, nullptr, rec.data(), st), 0);
        EXPECT_EQ(s.nQua[0], 0);
        for (int q = 1; q <= 6; q++) {
            EXPECT_EQ(rec[q].volTyp, 10);
            EXPECT_EQ(rec[q].volEnt, 1);
            EXPECT_EQ(rec[q].ori0, c.ori[0]);
            EXPECT_EQ(rec[q].ori1, c.ori[1]);
            EXPECT_EQ(rec[q].ori2, c.ori[2]);
        }
    }
}

// The surface quadrilateral matches hexahedron face 0, which gets the record. The other five faces
// are listed, and none of them is face 0.
TEST(SurfaceByReference, PartialSurfaceAndRefusedCodes)
{
    testmesh::Builder b = testmesh::hexGrid(1);
    b.addElement(6, {1, 4, 3, 2}); // the bottom only
    testmesh::Mesh m(b.build());
    OrvStatus st;
    std::vector<SurfaceFaceLink> rec(2, SurfaceFaceLink{0, 0, 0, 0, 0, 0});
    Surfaces s;
    ASSERT_EQ(byReference(m.get(), 10, s, nullptr, rec.data(), st), 0);
    EXPECT_EQ(s.nQua[0], 5);
    EXPECT_EQ(rec[1].volFac, 0);
    for (int i = 0; i < 5; i++)
        EXPECT_NE(s.quaLnk[0][i].volFac, 0);

    // Every kind here is refused with status 2 and a message naming it, and the outputs are
    // cleared.
    for (int typ : {4, 6, 12, 39, 40, 0}) {
        SCOPED_TRACE(typ);
        Surfaces r;
        EXPECT_EQ(byReference(m.get(), typ, r, nullptr, nullptr, st), 2);
        EXPECT_EQ(std::string(st),
                  "Type " + std::to_string(typ) + " is not handled in GetEntityFaces ! \n");
        EXPECT_EQ(r.nbrRef, 0);
        EXPECT_EQ(r.refs, nullptr);
    }
    // There are no tetrahedra in this mesh, so the call succeeds with zero references.
    Surfaces empty;
    EXPECT_EQ(byReference(m.get(), 7, empty, nullptr, nullptr, st), 0);
    EXPECT_EQ(empty.nbrRef, 0);
}

// The added triangle lies on a face inside the volume. The 12 skin triangles are not surface
// elements, so all 12 are created. The inner face still gets its record, though it is not among
// the 12.
TEST(SurfaceOfKind, ReportsNewFacesAndSkipsSurfaceOnes)
{
    testmesh::Builder b = testmesh::tetGrid(1);
    b.addElement(4, {1, 4, 8}); // a face shared by two tetrahedra
    testmesh::Mesh m(b.build());
    OrvStatus st;
    Faces f;
    std::vector<SurfaceFaceLink> rec(2, SurfaceFaceLink{0, 0, 0, 0, 0, 0});
    testing::internal::CaptureStdout();
    ASSERT_EQ(orv_ExtractSurfaceFromVolume(m.get(), 7, &f.nbrTri, &f.triNod, &f.triLnk, rec.data(),
                                           &f.perTri, &f.nbrQua, &f.quaNod, &f.quaLnk, nullptr,
                                           &f.perQua, st),
              0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "  Creation of 12 new surface triangles from the volume mesh\n");
    EXPECT_EQ(f.nbrTri, 12);
    EXPECT_EQ(rec[1].volTyp, 7); // the inner triangle 1 2 3 lies on a shared face

    testmesh::Builder h = testmesh::hexGrid(1);
    const int apex = h.addVertex(0.5, 0.5, 1.5);
    h.addElement(8, {5, 6, 7, 8, apex});
    testmesh::Mesh mh(h.build());
    Faces g;
    // With degree 1 the hexahedron and the pyramid are handled together, giving the same counts as
    // the mixed-list call above.
    ASSERT_EQ(orv_ExtractSurfaceFromVolumeOfDegree(mh.get(), 1, &g.nbrTri, &g.triNod, &g.triLnk,
                                                   nullptr, &g.perTri, &g.nbrQua, &g.quaNod,
                                                   &g.quaLnk, nullptr, &g.perQua, st),
              0);
    EXPECT_EQ(g.nbrTri, 4);
    EXPECT_EQ(g.nbrQua, 5);
}

// A P2 face lists its 3 vertices and then its 3 edge nodes: node 3 + e lies between vertices e and
// (e + 1) % 3, so node 3 lies between vertices 0 and 1.
TEST(SurfaceByReference, P2FacesCarrySixNodes)
{
    testmesh::Builder b = testmesh::toP2(testmesh::tetGrid(1));
    testmesh::Mesh m(b.build());
    OrvStatus st;
    Surfaces s;
    ASSERT_EQ(byReference(m.get(), 14, s, nullptr, nullptr, st), 0);
    ASSERT_EQ(s.nbrRef, 1);
    EXPECT_EQ(s.nTri[0], 12);
    EXPECT_EQ(s.perTri, 6);
    // Each edge node sits at the middle of its face edge.
    const OrvObject* o = m.get();
    for (int i = 0; i < 12; i++) {
        const int* n = s.triNod[0] + 6 * i;
        for (int e = 0; e < 3; e++) {
            const P a = at(o, n[e]), c = at(o, n[(e + 1) % 3]), mid = at(o, n[3 + e]);
            for (int k = 0; k < 3; k++)
                EXPECT_DOUBLE_EQ(mid[k], 0.5 * (a[k] + c[k]));
        }
    }
}

} // namespace

namespace {

// End to end: P2 surface triangles that start at another vertex than their
// volume face are matched, and a degree-2 volume field carried onto them
// gives every surface node the value at its own position.
TEST(SurfaceByReference, P2SurfaceRecordsCarryTheFieldByPosition)
{
    const testmesh::Builder vol = testmesh::toP2(testmesh::tetGrid(1));
    testmesh::Mesh first(vol.build());
    OrvStatus st;
    Faces f;
    std::vector<int> all;
    for (int e = 1; e <= vol.count(14); e++)
        all.push_back(e);
    ASSERT_EQ(boundary(first.get(), 14, all, f, st), 0);
    ASSERT_EQ(f.perTri, 6);
    testmesh::Builder b = vol;
    for (int i = 0; i < f.nbrTri; i++) {
        // The edge node between n1 and n2 is n4, so the edge nodes turn with the vertices.
        const int* n = f.triNod + 6 * i; // turned: start at the face's vertex 1
        b.addElement(12, {n[1], n[2], n[0], n[4], n[5], n[3]});
    }
    testmesh::Mesh m(b.build());
    std::vector<SurfaceFaceLink> rec(f.nbrTri + 1, SurfaceFaceLink{0, 0, 0, 0, 0, 0});
    Surfaces s;
    ASSERT_EQ(byReference(m.get(), 14, s, rec.data(), nullptr, st), 0);
    // Every boundary face is now a surface element, so every one writes a record and none is
    // listed.
    EXPECT_EQ(s.nTri[0], 0);

    const OrvObject* o = m.get();
    // Each position gets its own value, so a node read from the wrong place shows up as a wrong
    // value.
    auto value = [&](int v) {
        return o->verCrd[3 * v] + 10 * o->verCrd[3 * v + 1] + 100 * o->verCrd[3 * v + 2];
    };
    const int ne = b.count(14);
    // The field holds 10 values per element at 10 * e; block 0 is never read.
    std::vector<double> field((size_t)(ne + 1) * 10, 0);
    for (int e = 1; e <= ne; e++)
        for (int k = 0; k < 10; k++)
            field[10 * e + k] = value(o->tetP2Nod[10 * e + k]);
    const double* vals[1] = {field.data()};
    const int solTyp[1] = {110}, volTyp[1] = {14};
    double* r = orv_GetOrientedFaceSolution(2, solTyp, vals, nullptr, volTyp, 1, 12, f.nbrTri,
                                            rec.data(), st);
    // The result is read at 6 * t + k starting from triangle 1, and released with free.
    ASSERT_NE(r, nullptr);
    for (int t = 1; t <= f.nbrTri; t++) {
        // The surface triangle is (n1, n2, n0): face vertex n0 is at surface position 2, n1 at 0
        // and n2 at 1.
        EXPECT_EQ(rec[t].ori0, 2);
        EXPECT_EQ(rec[t].ori1, 0);
        EXPECT_EQ(rec[t].ori2, 1);
        for (int k = 0; k < 6; k++)
            EXPECT_DOUBLE_EQ(r[6 * t + k], value(o->triP2Nod[6 * t + k]))
                << "triangle " << t << " node " << k;
    }
    free(r);
}

} // namespace
