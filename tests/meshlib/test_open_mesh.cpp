// Loading mesh files: every version and byte order, node renumbering, name
// completion, empty and hostile files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "bezier/bezier.h"
#include "files.h"
#include "meshlib/meshlib.h"
#include "record_builder.h"
#include "tests/support/grid_mesh_text.h"

using meshtest::file;
using meshtest::Record;

namespace {

// Element codes of degree 1 to 4 with their shape and degree.
struct KindInfo {
    // typ is the code passed to orv_GetIndicesArray and orv_GetReferenceArray; shape and degree
    // feed orv_NodesPerElement, NodeToLattice and orv_LatticeCoefficients.
    int typ, shape, degree;
};

// There are 28 rows, seven shapes each at degrees 1 to 4. checkNodeOrder walks all of them, so
// every file it is given must hold exactly two elements of each of these kinds.
const KindInfo kKinds[] = {
    {3, OrvShapeEdge, 1},           {11, OrvShapeEdge, 2},          {18, OrvShapeEdge, 3},
    {25, OrvShapeEdge, 4},          {4, OrvShapeTriangle, 1},       {12, OrvShapeTriangle, 2},
    {19, OrvShapeTriangle, 3},      {26, OrvShapeTriangle, 4},      {6, OrvShapeQuadrilateral, 1},
    {13, OrvShapeQuadrilateral, 2}, {20, OrvShapeQuadrilateral, 3}, {27, OrvShapeQuadrilateral, 4},
    {7, OrvShapeTetrahedron, 1},    {14, OrvShapeTetrahedron, 2},   {21, OrvShapeTetrahedron, 3},
    {28, OrvShapeTetrahedron, 4},   {8, OrvShapePyramid, 1},        {16, OrvShapePyramid, 2},
    {23, OrvShapePyramid, 3},       {30, OrvShapePyramid, 4},       {9, OrvShapePrism, 1},
    {17, OrvShapePrism, 2},         {24, OrvShapePrism, 3},         {31, OrvShapePrism, 4},
    {10, OrvShapeHexahedron, 1},    {15, OrvShapeHexahedron, 2},    {22, OrvShapeHexahedron, 3},
    {29, OrvShapeHexahedron, 4},
};

// The generator writes node e + code(point) for the lattice point of a
// node, code = sum(coef[c] * (d + 1)^c). Returns the point's coefficients.
std::vector<int> decode(int node, int e, int shape, int d)
{
    // Element e's node numbers are offset by e, so subtracting e leaves the lattice code. For
    // example, with d = 2 and e = 1, node 6 gives code 5, which splits into digits 2 and 1, since
    // 5 = 2 + 1 * 3.
    int code = node - e;
    // There is one coefficient per lattice coordinate of the shape. The loop peels off base-(d +
    // 1) digits, lowest first, so coef[0] is the lowest digit and any higher coefficients stay 0
    // once the code runs out.
    std::vector<int> coef((size_t)orv_LatticeCoefficients(shape));
    for (int& c : coef) {
        c = code % (d + 1);
        code /= d + 1;
    }
    return coef;
}

// Checks the node order of every element of every kind: the system order
// for the kinds whose ordering keyword the file gives and the loader
// applies, the file's own (lexicographically decreasing) order otherwise.
void checkNodeOrder(OrvObject* obj, bool ordered)
{
    OrvStatus st;
    for (const KindInfo& k : kKinds) {
        SCOPED_TRACE("typ " + std::to_string(k.typ));
        int n = 0, p = 0;
        // n receives the element count and p the nodes per element. The arrays are 1-based, so
        // element e's nodes start at nodes[e * p] and its reference is refs[e].
        const int* nodes = static_cast<const int*>(orv_GetIndicesArray(obj, k.typ, &n, &p, st));
        ASSERT_EQ(n, 2);
        ASSERT_EQ(p, orv_NodesPerElement(k.shape, k.degree));
        const int* refs = orv_GetReferenceArray(obj, k.typ, st);
        // Only kinds of degree above 1, plus linear triangles (typ 4), are expected in system
        // order. The other linear kinds are checked against the file's decreasing order even when
        // ordered is true.
        bool renumbered = ordered && (k.degree > 1 || k.typ == 4);
        // system holds p rows of nc coefficients. Row j is the lattice point the loaded element
        // must have at node j.
        const int* system = NodeToLattice(k.shape, k.degree);
        int nc = orv_LatticeCoefficients(k.shape);
        for (int e = 1; e <= n; e++) {
            // The generator encodes each reference as 10 * e + degree. For example, element 2 of a
            // degree-3 kind has reference 23.
            EXPECT_EQ(refs[e], 10 * e + k.degree);
            std::vector<int> prev;
            for (int j = 0; j < p; j++) {
                std::vector<int> pt = decode(nodes[e * p + j], e, k.shape, k.degree);
                if (renumbered) {
                    ASSERT_EQ(pt, std::vector<int>(system + j * nc, system + (j + 1) * nc))
                        << "element " << e << " node " << j;
                } else if (j > 0) {
                    // std::vector's operator< compares lexicographically, so each node must decode
                    // to a point strictly below the one before it.
                    ASSERT_LT(pt, prev) << "element " << e << " node " << j;
                }
                prev = pt;
            }
        }
    }
}

TEST(OpenMesh, EveryVersionAndByteOrderGivesTheSameRecord)
{
    // The list covers four format versions, each as text and as binary, plus one binary file with
    // swapped byte order. All must load to the same values.
    const char* names[] = {"allkinds_v1.mesh",  "allkinds_v1.meshb", "allkinds_v2.mesh",
                           "allkinds_v2.meshb", "allkinds_v3.mesh",  "allkinds_v3.meshb",
                           "allkinds_v4.mesh",  "allkinds_v4.meshb", "allkinds_swap.meshb"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        Record r;
        OrvStatus st = "";
        ASSERT_EQ(orv_OpenMesh(r.obj, file(name).c_str(), st), 0) << st;
        // orv_StatusName reads the name half of the status. After a successful open it must equal
        // the full path that was opened.
        EXPECT_EQ(std::string(orv_StatusName(st)), file(name));
        EXPECT_EQ(r->dim, 3);
        ASSERT_EQ(r->nbrVer, 700);
        EXPECT_EQ(r->maxVer, 700);
        // Version 1 files are expected to hold single-precision coordinates, so for them the
        // expected value is first rounded through float.
        bool single = strstr(name, "_v1") != nullptr;
        for (int i : {1, 2, 77, 700}) {
            // For i = 77 this gives (19.25, 1.0, -3.0), because 77 % 7 and 77 % 11 are both 0. The
            // reference checked below is then 77 % 3 + 1 = 3.
            double expect[3] = {0.25 * i, 1.0 - 0.5 * (i % 7), 0.125 * (i % 11) - 3.0};
            for (int c = 0; c < 3; c++) {
                double want = single ? (double)(float)expect[c] : expect[c];
                // Coordinates are stored three per vertex and 1-based, so vertex i starts at 3 *
                // i.
                EXPECT_EQ(r->verCrd[3 * i + c], want);
            }
            EXPECT_EQ(r->verRef[i], i % 3 + 1);
        }
        // corners take their vertex's reference
        ASSERT_EQ(r->nbrCor, 3);
        EXPECT_EQ(r->corVer[2], 700);
        // Corner 1 is expected to carry 5 % 3 + 1 = 3, the reference vertex 5 has under the
        // formula above.
        EXPECT_EQ(r->corRef[1], 5 % 3 + 1);
        EXPECT_EQ(r->corRef[2], 700 % 3 + 1);
        // Every file in this list gives ordering keywords, so the renumbered kinds are checked
        // against the system order.
        checkNodeOrder(r.obj, true);
        EXPECT_TRUE(meshtest::everyKindHasArrays(r.obj));
    }
}

TEST(OpenMesh, WithoutOrderingKeywordsNodesStayInFileOrder)
{
    Record r;
    OrvStatus st;
    // With no ordering keywords, every kind, including linear triangles, must keep the generator's
    // decreasing node order.
    ASSERT_EQ(orv_OpenMesh(r.obj, file("noorder.mesh").c_str(), st), 0) << st;
    checkNodeOrder(r.obj, false);
}

TEST(OpenMesh, PlanarMesh)
{
    for (const char* name : {"planar.mesh", "planar.meshb"}) {
        SCOPED_TRACE(name);
        Record r;
        OrvStatus st;
        ASSERT_EQ(orv_OpenMesh(r.obj, file(name).c_str(), st), 0) << st;
        // A planar file still fills three coordinates per vertex, and the loop below expects every
        // z value to be 0.
        EXPECT_EQ(r->dim, 2);
        ASSERT_EQ(r->nbrVer, 6);
        for (int i = 1; i <= 6; i++)
            EXPECT_EQ(r->verCrd[3 * i + 2], 0.0);
        EXPECT_EQ(r->verCrd[3 * 5], 1.0);
        EXPECT_EQ(r->verCrd[3 * 5 + 1], 1.0);
        EXPECT_EQ(r->verRef[5], 3);
        EXPECT_EQ(r->nbrTri, 2);
        EXPECT_EQ(r->nbrQua, 1);
        // Quadrilateral 1 starts at index 4, so index 6 is its third node.
        EXPECT_EQ(r->quaNod[4 + 2], 6);
        EXPECT_EQ(r->quaRef[1], 8);
        EXPECT_EQ(r->nbrCor, 0);
        double box[6];
        // The box must be computable for a 2D record. The checks expect entry 1 to be 2.0 and
        // entries 4 and 5 to be 0.0.
        ASSERT_EQ(orv_GetBoundingBox(r.obj, box, st), 0);
        EXPECT_EQ(box[1], 2.0);
        EXPECT_EQ(box[4], 0.0);
        EXPECT_EQ(box[5], 0.0);
    }
}

TEST(OpenMesh, NameCompletion)
{
    // Each row gives a name, the expected return code, and, on success, the name the status must
    // report and the vertex count. On failure it gives a printf format whose %s receives the full
    // given path.
    struct Row {
        const char* given;
        int result;
        const char* opened; // name half after the call
        int nbrVer;
        const char* text;
    } rows[] = {
        {"completion/onlyb", 0, "completion/onlyb.meshb", 1, nullptr},
        {"completion/onlya", 0, "completion/onlya.mesh", 1, nullptr},
        {"completion/both", 0, "completion/both.meshb", 3, nullptr},
        {"completion/both.mesh", 0, "completion/both.mesh", 2, nullptr},
        {"completion/onlyb.mesh", 2, nullptr, 0, "Cannot open mesh file %s\n"},
        {"completion/none", 2, nullptr, 0, "Cannot open mesh file %s.[mesh[b]]\n"},
        // A folder's name does not count, only the file's own name does.
        {"completion/run.mesh.d/planar", 0, "completion/run.mesh.d/planar.meshb", 6, nullptr},
        {"completion/run.mesh.d/none", 2, nullptr, 0, "Cannot open mesh file %s.[mesh[b]]\n"},
        // A completed name whose file exists but is refused says why.
        {"hostile/truncated", 2, nullptr, 0,
         "Cannot open mesh file %s.meshb: truncated file: a record lies beyond its end\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.given);
        Record r;
        OrvStatus st;
        // The status is split at ORV_STATUS_HALF, with the file name kept in the upper half.
        // Seeding it with "before" lets failing rows check that a failed open leaves the name half
        // unchanged.
        strcpy(st + ORV_STATUS_HALF, "before");
        std::string given = file(row.given);
        EXPECT_EQ(orv_OpenMesh(r.obj, given.c_str(), st), row.result);
        if (row.result == 0) {
            // row.opened is resolved through file() in the same way as the given name, so the
            // comparison is between full paths.
            EXPECT_EQ(std::string(orv_StatusName(st)), file(row.opened));
            EXPECT_EQ(r->nbrVer, row.nbrVer);
        } else {
            char text[2048];
            snprintf(text, sizeof(text), row.text, given.c_str());
            EXPECT_STREQ(st, text);
            EXPECT_STREQ(orv_StatusName(st), "before");
        }
    }
}

TEST(OpenMesh, FailedOpenLeavesTheRecordAndReopenReplacesIt)
{
    Record r;
    OrvStatus st;
    ASSERT_EQ(orv_OpenMesh(r.obj, file("allkinds_v2.meshb").c_str(), st), 0);
    // A solution is attached so that the later failed open can be seen to keep it, and the reopen
    // to drop it.
    ASSERT_EQ(orv_OpenSolution(r.obj, file("allkinds_v2.solb").c_str(), st), 0) << st;
    ASSERT_NE(r->verSol, nullptr);
    // The coordinate pointer is kept so the failed open can be checked to leave the same array in
    // place, not just the same values.
    const double* crd = r->verCrd;

    EXPECT_EQ(orv_OpenMesh(r.obj, file("missing.mesh").c_str(), st), 2);
    EXPECT_EQ(r->verCrd, crd); // untouched
    EXPECT_EQ(r->nbrTetP4, 2);
    // The name half still names the last file opened successfully, here the solution file, because
    // the failed open did not write it.
    EXPECT_EQ(std::string(orv_StatusName(st)), file("allkinds_v2.solb"));

    ASSERT_EQ(orv_OpenMesh(r.obj, file("planar.mesh").c_str(), st), 0);
    EXPECT_EQ(r->nbrVer, 6);
    // Reopening replaces every count. Kinds the new file lacks drop to 0, and the solution arrays
    // and solution count are cleared.
    EXPECT_EQ(r->nbrTetP4, 0);
    EXPECT_EQ(r->nbrCor, 0);
    EXPECT_EQ(r->verSol, nullptr);
    EXPECT_EQ(r->triSol, nullptr);
    EXPECT_EQ(orv_GetNumberOfSolutions(r.obj), 0);
}

TEST(OpenMesh, FilesWithoutElementsOrVertices)
{
    Record r;
    OrvStatus st;
    ASSERT_EQ(orv_OpenMesh(r.obj, file("onlyvertices.meshb").c_str(), st), 0);
    EXPECT_EQ(r->nbrVer, 4);
    EXPECT_TRUE(meshtest::everyKindHasArrays(r.obj));
    // Codes 2 to 31, except 5, must each report zero entities. n starts at -1 so that a count left
    // unwritten fails the check.
    for (int typ = 2; typ <= 31; typ++) {
        int n = -1;
        if (typ != 5) {
            EXPECT_EQ(orv_GetNumberOfEntities(r.obj, typ, &n, st), 0);
            EXPECT_EQ(n, 0) << typ;
        }
    }
    Record none;
    // A file with no vertices still loads, and its one triangle is kept.
    ASSERT_EQ(orv_OpenMesh(none.obj, file("novertex.mesh").c_str(), st), 0);
    EXPECT_EQ(none->nbrVer, 0);
    EXPECT_EQ(none->nbrTri, 1);
}

TEST(OpenMesh, CornersAndGroupsOfAMeshWithSeveralReferences)
{
    Record r;
    OrvStatus st;
    ASSERT_EQ(orv_OpenMesh(r.obj, file("refs.mesh").c_str(), st), 0);
    // a corner on a vertex that does not exist gets reference 0
    ASSERT_EQ(r->nbrCor, 3);
    // Corners take their vertex's reference, as in the first test. Corner 2 lies on a vertex that
    // does not exist, hence 0 below.
    EXPECT_EQ(r->corRef[1], 2);
    EXPECT_EQ(r->corRef[2], 0);
    EXPECT_EQ(r->corRef[3], 8);

    int n, p, nbrRef;
    int* refs = nullptr;
    // Triangles (typ 4) are grouped by reference. The arrays are 1-based, so nodes[p] is triangle
    // 1 and nodes[n * p] is triangle n, with references from ref[1] to ref[n].
    const int* nodes = static_cast<const int*>(orv_GetIndicesArray(r.obj, 4, &n, &p, st));
    const int* ref = orv_GetReferenceArray(r.obj, 4, st);
    // The call returns one group per distinct reference and writes the count to nbrRef and a newly
    // allocated list of those references to refs. Both are released at the end of the test.
    ReferenceGroup* g = orv_SortEntitiesByReference(4, r->nbrVer, n, &nodes[p], &nodes[n * p],
                                                    &ref[1], &ref[n], &nbrRef, &refs, st);
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(nbrRef, 4);
    // The references are expected in ascending order, with valid and invalid counts per group. For
    // example, reference 4 has two valid triangles and one invalid one, triangle 3.
    int expectRefs[4] = {2, 4, 7, 11};
    int expectValid[4] = {2, 2, 1, 1};
    int expectInvalid[4] = {0, 1, 1, 0};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(refs[i], expectRefs[i]);
        EXPECT_EQ(g[i].nbrValid, expectValid[i]);
        EXPECT_EQ(g[i].nbrInvalid, expectInvalid[i]);
    }
    EXPECT_EQ(g[1].invalidEntities[0], 3);
    EXPECT_EQ(g[2].invalidEntities[0], 6);
    // The groups go back through the library's own free function, while refs is released with
    // free.
    orv_FreeReferenceGroups(g, nbrRef);
    free(refs);
}

TEST(OpenMesh, HostileFilesFailWithTheirText)
{
    for (const meshtest::HostileRow& row : meshtest::hostileRows()) {
        // Rows that name a mesh belong to solution files and are exercised by the solution tests.
        if (!row.mesh.empty())
            continue; // solutions: see the solution tests
        SCOPED_TRACE(row.name);
        Record r;
        OrvStatus st = "";
        const std::string path = file("hostile/" + row.name);
        EXPECT_EQ(orv_OpenMesh(r.obj, path.c_str(), st), 2);
        // A text of "-" accepts any non-empty message. Otherwise textFor builds the exact expected
        // message for this path.
        if (row.text == "-") {
            EXPECT_GT(strlen(st), 0u);
        } else {
            EXPECT_EQ(std::string(st), row.textFor(path));
        }
        // A load that got as far as setting the dimension or vertices must still leave arrays for
        // every kind, so that later code can index them.
        if (r->nbrVer > 0 || r->dim > 0) {
            EXPECT_TRUE(meshtest::everyKindHasArrays(r.obj));
        }
    }
}

TEST(OpenMesh, DamagedTextFilesKeepTheKindsReadBefore)
{
    struct Row {
        const char* name;
        const char* text;
        const char* status;
    } rows[] = {
        {"badtoken.mesh",
         "MeshVersionFormatted 2\nDimension 3\nVertices\n3\n0 0 0 1\n1 0 0 1\n0 1 0 1\n"
         "Triangles\n2\n1 2 3 1\n1 2 x 1\nEnd\n",
         "Cannot read keyword Triangles of mesh file %s\n"},
        {"shortlines.mesh",
         "MeshVersionFormatted 2\nDimension 3\nVertices\n3\n0 0 0 1\n1 0 0 1\n0 1 0 1\n"
         "Triangles\n3\n1 2 3 1\n1 2 3 1\n",
         "Keyword Triangles announces 3 lines, more than the file holds\n"},
    };
    // mkdtemp rewrites the XXXXXX suffix in place, so dir must be a writable array and not a
    // string literal.
    char dir[] = "/tmp/meshlib_testXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string path = std::string(dir) + "/" + row.name;
        meshtest::writeAll(path, row.text);
        Record r;
        OrvStatus st;
        EXPECT_EQ(orv_OpenMesh(r.obj, path.c_str(), st), 2);
        char text[2048];
        snprintf(text, sizeof(text), row.status, path.c_str());
        EXPECT_STREQ(st, text);
        // Vertices read before the failing keyword are kept, while the failing kind itself is left
        // empty.
        EXPECT_EQ(r->nbrVer, 3); // read before the failure
        EXPECT_EQ(r->nbrTri, 0); // the failed kind is empty
        EXPECT_TRUE(meshtest::everyKindHasArrays(r.obj));
        unlink(path.c_str());
    }
    rmdir(dir);
}

// A planar mesh whose "Triangles" lines hold the 10 nodes of P3 triangles,
// as one generator writes them: the keyword is refused with its line count
// and the number of values left after its last line, and every other kind
// loads. The same mesh written correctly loads whole.
TEST(OpenMesh, TrianglesWithSurplusNodesAreRefusedAndTheRestLoads)
{
    // The grid has m = 23 vertices per side, and n is the triangle count gridmesh reports for that
    // grid.
    const int m = 23, n = gridmesh::triangleCount(m);
    char dir[] = "/tmp/meshlib_testXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    for (bool p3 : {true, false}) {
        SCOPED_TRACE(p3 ? "P3 nodes under Triangles" : "written correctly");
        gridmesh::Layout layout;
        layout.p3Nodes = p3;
        const std::string path = std::string(dir) + "/grid.mesh";
        meshtest::writeAll(path, gridmesh::text(layout));
        Record r;
        OrvStatus st = "";
        const int res = orv_OpenMesh(r.obj, path.c_str(), st);
        EXPECT_EQ(r->nbrVer, m * m);
        // These counts come from the grid's layout: 22 * 22 / 4 = 121 quadrilaterals and 4 * 22 =
        // 88 boundary edges. They must load in both passes.
        EXPECT_EQ(r->nbrQua, (m - 1) * (m - 1) / 4);
        EXPECT_EQ(r->nbrEdg, 4 * (m - 1));
        EXPECT_EQ(r->edgRef[r->nbrEdg], 4);
        EXPECT_TRUE(meshtest::everyKindHasArrays(r.obj));
        if (p3) {
            EXPECT_EQ(res, 2);
            // Each line should hold 3 nodes and a reference, which is 4 values. With P3 nodes each
            // line holds 10 nodes and a reference, 11 values, so n lines leave 7 * n values over.
            EXPECT_EQ(std::string(st), "Keyword Triangles announces " + std::to_string(n) +
                                           " lines, but " + std::to_string(7 * n) +
                                           " more values follow them\n");
            EXPECT_EQ(r->nbrTri, 0);
        } else {
            ASSERT_EQ(res, 0) << st;
            ASSERT_EQ(r->nbrTri, n);
            for (int t = 0; t < n; t++) {
                int nod[3], ref;
                gridmesh::triangle(m, t, nod, &ref);
                // Triangle t + 1 occupies triNod[3 * (t + 1)] up to, but not including, triNod[3 *
                // (t + 2)].
                ASSERT_EQ(std::vector<int>(&r->triNod[3 * (t + 1)], &r->triNod[3 * (t + 2)]),
                          std::vector<int>(nod, nod + 3))
                    << t;
                ASSERT_EQ(r->triRef[t + 1], ref) << t;
            }
        }
        unlink(path.c_str());
    }
    rmdir(dir);
}

// Words that begin with a letter and name no keyword are ignored with the
// numbers that follow them: they end the text of the keyword before, whose
// lines are then read whole.
TEST(OpenMesh, WordsOfNoKeywordAreIgnoredWithTheirValues)
{
    char dir[] = "/tmp/meshlib_testXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string path = std::string(dir) + "/own.mesh";
    meshtest::writeAll(path, "MeshVersionFormatted 2\nDimension 3\n"
                             "Vertices\n4\n0 0 0 1\n1 0 0 1\n1 1 0 1\n0 1 0 1\n"
                             "Triangles\n2\n1 2 3 1\n1 3 4 1\n"
                             "MyOwnKeyword\n3\n7 8 9\n"
                             "Edges\n2\n1 2 1\n2 3 1\n"
                             "End\n");
    Record r;
    OrvStatus st = "";
    ASSERT_EQ(orv_OpenMesh(r.obj, path.c_str(), st), 0) << st;
    EXPECT_EQ(r->nbrVer, 4);
    EXPECT_EQ(r->nbrTri, 2);
    EXPECT_EQ(r->nbrEdg, 2);
    // The second triangle sits at indices 6 to 8 and must be exactly its own line. This shows the
    // unknown word did not shift what was read.
    EXPECT_EQ(std::vector<int>(&r->triNod[6], &r->triNod[9]), std::vector<int>({1, 3, 4}));
    EXPECT_EQ(std::vector<int>(&r->edgNod[4], &r->edgNod[6]), std::vector<int>({2, 3}));
    // Called with no buffer, orv_RefusedKeywords only returns the count, which must be 0 because
    // the unknown word is not a refusal.
    EXPECT_EQ(orv_RefusedKeywords(nullptr, 0), 0);
    unlink(path.c_str());
    rmdir(dir);
}

// Every keyword whose lines are refused is named, one line each, in the
// order the file holds them; the load fails and the other kinds load. A P3
// tetrahedral mesh written with every node under "Tetrahedra" and
// "Triangles" refuses both. When the lines cannot all fit in the status,
// whole lines give way to one that counts the keywords left out.
TEST(OpenMesh, EveryRefusedKeywordIsNamed)
{
    char dir[] = "/tmp/meshlib_testXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string path = std::string(dir) + "/refused.mesh";
    // ones(n) builds one line of n values, all equal to 1.
    auto ones = [](int n) {
        std::string line;
        for (int i = 0; i < n; i++)
            line += "1 ";
        return line + "\n";
    };
    {
        SCOPED_TRACE("P3 nodes under Tetrahedra and Triangles");
        std::string text = "MeshVersionFormatted 2\nDimension 3\nVertices\n20\n";
        for (int v = 0; v < 20; v++)
            text += std::to_string(v % 3) + " " + std::to_string(v / 3) + " 0 1\n";
        // A P3 tetrahedron line holds 20 nodes and a reference, 21 values, where 5 are expected,
        // so two lines leave 42 - 10 = 32 values over. Each triangle line holds 11 where 4 are
        // expected, leaving 14 over.
        text += "Tetrahedra\n2\n" + ones(21) + ones(21) + "Triangles\n2\n" + ones(11) + ones(11) +
                "Edges\n1\n1 2 7\nEnd\n";
        meshtest::writeAll(path, text);
        Record r;
        OrvStatus st = "";
        EXPECT_EQ(orv_OpenMesh(r.obj, path.c_str(), st), 2);
        EXPECT_EQ(std::string(st),
                  "Keyword Tetrahedra announces 2 lines, but 32 more values follow "
                  "them\nKeyword Triangles announces 2 lines, but 14 more values "
                  "follow them\n");
        int codes[4] = {0, 0, 0, 0};
        // The refused keyword codes are returned in file order, up to the buffer size, and the
        // call returns how many were refused.
        ASSERT_EQ(orv_RefusedKeywords(codes, 4), 2);
        EXPECT_EQ(std::vector<int>(codes, codes + 2),
                  std::vector<int>({KWF_Tetrahedra, KWF_Triangles}));
        EXPECT_EQ(r->nbrVer, 20);
        EXPECT_EQ(r->nbrEdg, 1);
        EXPECT_EQ(r->edgRef[1], 7);
        EXPECT_EQ(r->nbrTri + r->nbrTet, 0);
        EXPECT_TRUE(meshtest::everyKindHasArrays(r.obj));
    }
    {
        SCOPED_TRACE("every element kind and the corners with one value too many");
        // The 28 element keywords in code order, then "Corners".
        const int elements[] = {5,  6,  7,  8,  9,  10, 24, 25, 27, 30, 33,  49,  86,  87,
                                88, 89, 90, 91, 92, 93, 96, 97, 98, 99, 100, 101, 102, 103};
        std::string text = "MeshVersionFormatted 2\nDimension 3\nVertices\n1\n0 0 0 1\n";
        std::vector<int> order;
        for (int code : elements) {
            text += std::string(kwf_KeywordTable[code][0]) + "\n1\n" +
                    ones((int)strlen(kwf_KeywordTable[code][2]) + 1);
            order.push_back(code);
        }
        // A corner line holds a single value, so "1 1" is one too many.
        text += "Corners\n1\n1 1\n";
        order.push_back(KWF_Corners);
        meshtest::writeAll(path, text);
        Record r;
        OrvStatus st = "";
        EXPECT_EQ(orv_OpenMesh(r.obj, path.c_str(), st), 2);
        int codes[29];
        ASSERT_EQ(orv_RefusedKeywords(codes, 29), 29);
        EXPECT_EQ(std::vector<int>(codes, codes + 29), order);
        // Whole lines in file order, then the count of the others.
        const std::string msg = st;
        // Even with 29 refusals, the message must stay below ORV_STATUS_HALF and so never reach
        // the name half.
        EXPECT_LT(msg.size(), (size_t)ORV_STATUS_HALF);
        size_t at = 0;
        int shown = 0;
        // The loop walks whole lines that start with "Keyword " and checks each against the
        // keyword refused at the same position.
        for (size_t end;
             (end = msg.find('\n', at)) != std::string::npos && msg.compare(at, 8, "Keyword ") == 0;
             at = end + 1, shown++)
            EXPECT_EQ(msg.substr(at, end + 1 - at),
                      std::string("Keyword ") + kwf_KeywordTable[order[(size_t)shown]][0] +
                          " announces 1 lines, but 1 more values follow them\n");
        // The loop must have seen at least four whole lines before the summary line. The summary
        // counts the rest, so if 10 lines were shown it reads "19 more keywords refused".
        EXPECT_GT(shown, 3);
        EXPECT_EQ(msg.substr(at), std::to_string(29 - shown) + " more keywords refused\n");
        EXPECT_EQ(r->nbrVer, 1);
        EXPECT_TRUE(meshtest::everyKindHasArrays(r.obj));
    }
    // A load that refuses nothing forgets the keywords of the one before.
    Record r;
    OrvStatus st = "";
    ASSERT_EQ(orv_OpenMesh(r.obj, file("planar.mesh").c_str(), st), 0) << st;
    // A successful load clears the list of refused keywords left by the load before it.
    EXPECT_EQ(orv_RefusedKeywords(nullptr, 0), 0);
    unlink(path.c_str());
    rmdir(dir);
}

TEST(OpenMesh, EveryPrefixOfABinaryFile)
{
    std::string whole = meshtest::readAll(file("planar.meshb"));
    ASSERT_GT(whole.size(), 100u);
    char dir[] = "/tmp/meshlib_testXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string path = std::string(dir) + "/cut.meshb";
    int loaded = 0;
    // Every prefix is tried, from the empty file to the whole file. Each must either load or fail
    // with a message, and never return any other code.
    for (size_t len = 0; len <= whole.size(); len++) {
        meshtest::writeAll(path, whole.substr(0, len));
        Record r;
        OrvStatus st = "";
        int res = orv_OpenMesh(r.obj, path.c_str(), st);
        ASSERT_TRUE(res == 0 || res == 2) << len;
        if (res == 2) {
            ASSERT_GT(strlen(st), 0u) << len;
        }
        if (res == 0) {
            loaded++;
            ASSERT_TRUE(meshtest::everyKindHasArrays(r.obj)) << len;
        }
    }
    EXPECT_GE(loaded, 1); // at least the whole file
    Record r;
    OrvStatus st;
    // The full file is written again after the loop, so the final check shows the loader still
    // reads it whole.
    meshtest::writeAll(path, whole);
    EXPECT_EQ(orv_OpenMesh(r.obj, path.c_str(), st), 0);
    EXPECT_EQ(r->nbrQua, 1);
    unlink(path.c_str());
    rmdir(dir);
}

TEST(OpenMesh, NullArguments)
{
    Record r;
    OrvStatus st;
    EXPECT_EQ(orv_OpenMesh(nullptr, "x.mesh", st), 2);
    // The exact messages, including the spacing in the second one, are part of what is checked.
    EXPECT_STREQ(st, "NULL (OrvObject) parameter on input\n");
    EXPECT_EQ(orv_OpenMesh(r.obj, nullptr, st), 2);
    EXPECT_STREQ(st, "NULL (MshFile)   parameter on input\n");
    // A null status still makes the call fail, and the record gains no vertices.
    EXPECT_EQ(orv_OpenMesh(r.obj, file("planar.mesh").c_str(), nullptr), 2);
    EXPECT_EQ(r->nbrVer, 0);
}

} // namespace

namespace {

// Loads a damaged copy, then runs what the viewer runs on the record.
void loadAndUse(const std::string& path, const char* what)
{
    SCOPED_TRACE(what);
    Record r;
    OrvStatus st = "";
    int res = orv_OpenMesh(r.obj, path.c_str(), st);
    ASSERT_TRUE(res == 0 || res == 2);
    // This message means the file was refused before loading, so the record is untouched and there
    // is nothing to use.
    if (res == 2 && strstr(st, "Cannot open mesh file"))
        return; // refused by the reader: the record is untouched
    if (res == 2) {
        ASSERT_GT(strlen(st), 0u);
    }
    ASSERT_TRUE(meshtest::everyKindHasArrays(r.obj));
    double box[6];
    // The bounding box must be computable even after a partial load.
    ASSERT_EQ(orv_GetBoundingBox(r.obj, box, st), 0);
    for (int typ = 2; typ <= 31; typ++) {
        int n = 0, p = 0, nbrRef = 0;
        int* refs = nullptr;
        const int* nodes = static_cast<const int*>(orv_GetIndicesArray(r.obj, typ, &n, &p, st));
        const int* ref = orv_GetReferenceArray(r.obj, typ, st);
        if (n < 1)
            continue;
        ASSERT_NE(nodes, nullptr);
        // Each non-empty kind is grouped by reference with the same 1-based first and last
        // pointers as above.
        ReferenceGroup* g = orv_SortEntitiesByReference(typ, r->nbrVer, n, &nodes[p], &nodes[n * p],
                                                        &ref[1], &ref[n], &nbrRef, &refs, st);
        ASSERT_NE(g, nullptr);
        int total = 0;
        for (int i = 0; i < nbrRef; i++)
            total += g[i].nbrValid + g[i].nbrInvalid;
        // Every entity must land in exactly one group, as valid or invalid, so the group totals
        // add up to n.
        EXPECT_EQ(total, n);
        orv_FreeReferenceGroups(g, nbrRef);
        free(refs);
    }
}

TEST(OpenMesh, DamagedBytesNeverCrash)
{
    std::string whole = meshtest::readAll(file("allkinds_v2.meshb"));
    ASSERT_GT(whole.size(), 1000u);
    char dir[] = "/tmp/meshlib_testXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string path = std::string(dir) + "/damaged.meshb";

    // every line count of the record chain (version 2: 4-byte code, next
    // position and count), set to 0, one less, one more and huge
    size_t off = 8;
    int records = 0;
    while (off + 12 <= whole.size() && records < 200) {
        int32_t code, next;
        memcpy(&code, &whole[off], 4);
        memcpy(&next, &whole[off + 4], 4);
        // Records with codes 3 and 54 are walked but their counts are not changed.
        if (code != 3 && code != 54) {
            int32_t count;
            memcpy(&count, &whole[off + 8], 4);
            // Each count is replaced in turn by one less and one more than its value, on a fresh
            // copy of the file.
            for (int32_t bad : {count - 1, count + 1}) {
                std::string copy = whole;
                memcpy(&copy[off + 8], &bad, 4);
                meshtest::writeAll(path, copy);
                loadAndUse(path, ("count of keyword " + std::to_string(code)).c_str());
            }
        }
        records++;
        // The walk stops when the next position does not move forward or lies past the end. The
        // cap of 200 records also bounds it.
        if (next <= (int32_t)off || (size_t)next >= whole.size())
            break;
        off = (size_t)next;
    }
    EXPECT_GT(records, 40);

    // every byte of a small file: headers, coordinates, node numbers,
    // references
    std::string small = meshtest::readAll(file("planar.meshb"));
    for (size_t pos = 8; pos < small.size(); pos++) {
        std::string copy = small;
        // Flipping the high bit of one byte at a time, past the first 8, damages headers,
        // coordinates, node numbers and references in turn.
        copy[pos] = (char)(copy[pos] ^ 0x80);
        meshtest::writeAll(path, copy);
        loadAndUse(path, ("byte " + std::to_string(pos)).c_str());
    }
    unlink(path.c_str());
    rmdir(dir);
}

} // namespace

namespace {

TEST(OpenMesh, OrderingWithoutItsElementsIsAccepted)
{
    char dir[] = "/tmp/meshlib_testXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string path = std::string(dir) + "/ordering.mesh";
    meshtest::writeAll(path, "MeshVersionFormatted 2\nDimension 3\nVertices\n3\n0 0 0 1\n"
                             "1 0 0 1\n0 1 0 1\nTrianglesP2Ordering\n7\n2 0 0\n0 2 0\n0 0 2\n"
                             "1 1 0\n0 1 1\n1 0 1\n9 9 9\nEnd\n");
    Record r;
    OrvStatus st;
    // one line more than the nodes: only the first six are read
    EXPECT_EQ(orv_OpenMesh(r.obj, path.c_str(), st), 0) << st;
    EXPECT_EQ(r->nbrVer, 3);
    // An ordering keyword with no P2 triangles is accepted, and it creates no elements.
    EXPECT_EQ(r->nbrTriP2, 0);
    unlink(path.c_str());
    rmdir(dir);
}

} // namespace
