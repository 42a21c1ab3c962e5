// Writing mesh records and solution fields: round trips of every kind,
// degree and field through our reader, the keywords the files hold, the
// selection by solution degree, refused arguments and failed writes.
#include <gtest/gtest.h>

#include <algorithm>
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

using meshtest::file;
using meshtest::Record;

namespace {

// Builds a path in the Google Test temporary folder, prefixed with "mlw_" and the process id, so
// that two test processes never write the same file. Within one process a name is reused from case
// to case, so each test removes its file before the next case writes it again.
std::string temp(const std::string& name)
{
    return ::testing::TempDir() + "mlw_" + std::to_string((long)getpid()) + "_" + name;
}

// Element codes of degree 1 to 4.
const int kElementCodes[] = {3,  11, 18, 25, 4,  12, 19, 26, 6,  13, 20, 27, 7,  14,
                             21, 28, 8,  16, 23, 30, 9,  17, 24, 31, 10, 15, 22, 29};

// Relative tolerance against b. A tol of 0 asks for exact equality, and a b of 0 only accepts an a
// of exactly 0. For example, a = 1.0000000000000002, b = 1 and tol = 1e-14 give a difference of
// about 2.2e-16, which passes.
bool near(double a, double b, double tol) { return std::fabs(a - b) <= tol * std::fabs(b); }

// The vertices and elements of two records agree (coordinates within tol).
void expectSameMesh(OrvObject* got, OrvObject* want, double tol)
{
    OrvStatus st;
    ASSERT_EQ(got->dim, want->dim);
    ASSERT_EQ(got->nbrVer, want->nbrVer);
    // Coordinates sit three reals per vertex whatever dim is, and vertex 0 is an unused slot, so
    // the loop starts at index 3. For nbrVer = 6 it checks indices 3 to 20.
    for (int i = 3; i < 3 * (want->nbrVer + 1); i++)
        ASSERT_TRUE(near(got->verCrd[i], want->verCrd[i], tol)) << "coordinate " << i;
    // References are 1-based, like the vertices.
    for (int i = 1; i <= want->nbrVer; i++)
        ASSERT_EQ(got->verRef[i], want->verRef[i]) << "vertex " << i;
    for (int typ : kElementCodes) {
        SCOPED_TRACE("typ " + std::to_string(typ));
        // n receives the element count and p the nodes per element. The arrays keep a leading slot
        // of p entries for element 0, so the compared range runs from p to p*(n+1). For 2
        // triangles (p = 3) that is entries 3 to 8. A kind that is absent gives n = 0 and an empty
        // range.
        int n = 0, p = 0, m = 0, q = 0;
        const int* a = static_cast<const int*>(orv_GetIndicesArray(got, typ, &n, &p, st));
        const int* b = static_cast<const int*>(orv_GetIndicesArray(want, typ, &m, &q, st));
        ASSERT_EQ(n, m);
        ASSERT_EQ(p, q);
        EXPECT_EQ(std::vector<int>(a + p, a + (size_t)p * (n + 1)),
                  std::vector<int>(b + p, b + (size_t)p * (n + 1)));
        const int* ra = orv_GetReferenceArray(got, typ, st);
        const int* rb = orv_GetReferenceArray(want, typ, st);
        // References of elements 1 to n; slot 0 is skipped as in the index arrays.
        EXPECT_EQ(std::vector<int>(ra + 1, ra + n + 1), std::vector<int>(rb + 1, rb + n + 1));
    }
}

// Every solution list of two records agrees, record by record.
void expectSameFields(const OrvSolution* got, const OrvSolution* want, int dim, double tol)
{
    // Walks want and moves got in step with it. The ASSERT_NE stops the walk before a missing got
    // is dereferenced, so got must hold at least as many fields as want.
    for (; want; want = want->next, got = got->next) {
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(got->typ, want->typ);
        EXPECT_EQ(got->degree, want->degree);
        ASSERT_EQ(got->nbrNodes, want->nbrNodes);
        ASSERT_EQ(got->nbrEnt, want->nbrEnt);
        EXPECT_EQ(got->iteration, want->iteration);
        EXPECT_EQ(got->time, want->time);
        // Values follow the same 1-based layout, one block per entity: the end is
        // (nbrEnt+1)*nbrNodes*width and the start skips the block of entity 0. With 2 entities, 6
        // nodes and width 3, the loop checks values 18 to 53.
        const size_t n =
            (size_t)(want->nbrEnt + 1) * want->nbrNodes * orv_SolutionWidth(want->typ, dim);
        for (size_t i = (size_t)want->nbrNodes * orv_SolutionWidth(want->typ, dim); i < n; i++)
            ASSERT_TRUE(near(got->values[i], want->values[i], tol)) << "value " << i;
    }
    // Once want is exhausted, got must end as well, so an extra field in got fails here.
    EXPECT_EQ(got, nullptr);
}

// The 28 element solution lists of a record.
OrvSolution* OrvObject::*const kLists[] = {
    &OrvObject::edgSol, &OrvObject::edgP2Sol, &OrvObject::edgP3Sol, &OrvObject::edgP4Sol,
    &OrvObject::triSol, &OrvObject::triP2Sol, &OrvObject::triP3Sol, &OrvObject::triP4Sol,
    &OrvObject::quaSol, &OrvObject::quaQ2Sol, &OrvObject::quaQ3Sol, &OrvObject::quaQ4Sol,
    &OrvObject::tetSol, &OrvObject::tetP2Sol, &OrvObject::tetP3Sol, &OrvObject::tetP4Sol,
    &OrvObject::pyrSol, &OrvObject::pyrP2Sol, &OrvObject::pyrP3Sol, &OrvObject::pyrP4Sol,
    &OrvObject::priSol, &OrvObject::priP2Sol, &OrvObject::priP3Sol, &OrvObject::priP4Sol,
    &OrvObject::hexSol, &OrvObject::hexQ2Sol, &OrvObject::hexQ3Sol, &OrvObject::hexQ4Sol};

// Compares the vertex list first, then each element list. The width of every field comes from
// want->dim.
void expectSameSolutions(OrvObject* got, OrvObject* want, double tol)
{
    {
        SCOPED_TRACE("vertices");
        expectSameFields(got->verSol, want->verSol, want->dim, tol);
    }
    // The size ratio gives the 28 entries of kLists.
    for (size_t i = 0; i < sizeof(kLists) / sizeof(kLists[0]); i++) {
        SCOPED_TRACE("list " + std::to_string(i));
        expectSameFields(got->*kLists[i], want->*kLists[i], want->dim, tol);
    }
}

// Keywords of a written file in file order, with their line counts.
std::vector<std::pair<int, int64_t>> keywordsOf(const std::string& path)
{
    // Each keyword found is keyed by its position in the file, so sorting puts them in file order.
    // The second member keeps the keyword code and its line count.
    std::vector<std::pair<int64_t, std::pair<int, int64_t>>> found;
    int ver, dim;
    // Mode 1 opens the file for reading; ver and dim are filled in from the file.
    KwfMesh* msh = kwf_OpenMesh(path.c_str(), 1, &ver, &dim);
    EXPECT_NE(msh, nullptr) << path;
    if (!msh)
        return {};
    // Tries every keyword code. kwf_StatKeyword returns the line count, and 0 means the keyword is
    // absent. KWF_End is left out so that only content keywords are compared.
    for (int code = 1; code < KWF_NMB_KWD; code++) {
        int nt, nv, tt[KWF_MAX_TYP], deg, nn;
        int64_t n = kwf_StatKeyword(msh, code, &nt, &nv, tt, &deg, &nn);
        if (n && code != KWF_End)
            found.push_back({msh->Kwd[code].Pos, {code, n}});
    }
    kwf_CloseMesh(msh);
    // Pairs compare their first member first, so the distinct positions alone decide the order.
    std::sort(found.begin(), found.end());
    std::vector<std::pair<int, int64_t>> out;
    for (auto& f : found)
        out.push_back(f.second);
    return out;
}

} // namespace

// Every kind and degree, every version and byte order, planar meshes, a
// mesh without ordering keywords: written to text and binary files and
// read back, the record is the same, without its corners.
TEST(WriteMesh, RoundTripOfEveryKindAndDegree)
{
    // Source files of each version, byte order and dimension, plus files without ordering
    // keywords, with references, and with vertices only.
    const char* names[] = {"allkinds_v1.mesh",    "allkinds_v1.meshb", "allkinds_v2.mesh",
                           "allkinds_v3.meshb",   "allkinds_v4.mesh",  "allkinds_v4.meshb",
                           "allkinds_swap.meshb", "noorder.mesh",      "planar.mesh",
                           "planar.meshb",        "refs.mesh",         "onlyvertices.meshb"};
    for (const char* name : names) {
        Record src;
        OrvStatus st = "";
        ASSERT_EQ(orv_OpenMesh(src.obj, file(name).c_str(), st), 0) << st;
        // Each source is written to both a binary and a text file.
        for (const char* ext : {".meshb", ".mesh"}) {
            SCOPED_TRACE(std::string(name) + " to " + ext);
            const std::string out = temp(std::string("rt") + ext);
            ASSERT_EQ(orv_WriteMesh(src.obj, out.c_str(), st), 0) << st;
            // On success, the status names the file that was written.
            EXPECT_EQ(std::string(orv_StatusName(st)), out);
            Record back;
            ASSERT_EQ(orv_OpenMesh(back.obj, out.c_str(), st), 0) << st;
            // "%.15g" keeps 15 significant digits of a double.
            expectSameMesh(back.obj, src.obj, ext[5] ? 0.0 : 1e-14);
            // Corners are not written, so the record read back has none.
            EXPECT_EQ(back->nbrCor, 0);
            // The same output names come back for the next source, so the file is removed now.
            remove(out.c_str());
        }
    }
}

// Each element keyword present is followed by its node-ordering keyword,
// the system's node table, one node per line; absent kinds and corners
// write nothing; planar vertices hold two reals.
TEST(WriteMesh, ElementKeywordsWithTheirOrderings)
{
    struct Case {
        const char* src;
        std::vector<std::pair<int, int64_t>> keywords;
    };
    // Expected keywords and line counts in file order. Each unnamed code follows its element
    // keyword and holds one line per node, as the counts show: 2 after edges, 3 after triangles
    // and 4 after quadrilaterals.
    const Case cases[] = {
        {"planar.mesh",
         {{KWF_Vertices, 6},
          {KWF_Edges, 3},
          {141, 2},
          {KWF_Triangles, 2},
          {143, 3},
          {KWF_Quadrilaterals, 1},
          {145, 4}}},
        {"refs.mesh", {{KWF_Vertices, 8}, {KWF_Edges, 2}, {141, 2}, {KWF_Triangles, 8}, {143, 3}}},
        {"onlyvertices.meshb", {{KWF_Vertices, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.src);
        Record src;
        OrvStatus st;
        ASSERT_EQ(orv_OpenMesh(src.obj, file(c.src).c_str(), st), 0) << st;
        // Always written as binary here, whatever the source format.
        const std::string out = temp("kw.meshb");
        ASSERT_EQ(orv_WriteMesh(src.obj, out.c_str(), st), 0) << st;
        EXPECT_EQ(keywordsOf(out), c.keywords);
        int ver = 0, dim = 0;
        KwfMesh* msh = kwf_OpenMesh(out.c_str(), 1, &ver, &dim);
        ASSERT_NE(msh, nullptr);
        // The version written is 3 whatever the version of the source.
        EXPECT_EQ(ver, 3);
        // Each vertex line holds its coordinates and one reference, so a planar mesh gives 3
        // values and a 3D mesh 4.
        EXPECT_EQ(msh->Kwd[KWF_Vertices].NmbVal, dim + 1);
        kwf_CloseMesh(msh);
        remove(out.c_str());
    }
    // All 28 kinds: the ordering keywords are the system's tables.
    Record src;
    OrvStatus st;
    ASSERT_EQ(orv_OpenMesh(src.obj, file("allkinds_v2.meshb").c_str(), st), 0) << st;
    const std::string out = temp("all.mesh");
    ASSERT_EQ(orv_WriteMesh(src.obj, out.c_str(), st), 0) << st;
    std::vector<std::pair<int, int64_t>> kws = keywordsOf(out);
    // One vertex keyword, plus 28 element keywords, each followed by its ordering: 1 + 56 = 57.
    ASSERT_EQ(kws.size(), 1u + 2 * 28);
    int ver = 0, dim = 0;
    KwfMesh* msh = kwf_OpenMesh(out.c_str(), 1, &ver, &dim);
    ASSERT_NE(msh, nullptr);
    const int shapes[7] = {OrvShapeEdge,        OrvShapeTriangle, OrvShapeQuadrilateral,
                           OrvShapeTetrahedron, OrvShapePyramid,  OrvShapePrism,
                           OrvShapeHexahedron};
    for (int s = 0; s < 7; s++) {
        for (int d = 1; d <= 4; d++) {
            // kws[0] is the vertex keyword. The kind of shape s and degree d has index k = 4s+d-1,
            // so its element keyword sits at 1+2k and its ordering at 2+2k. For s = 1 and d = 2, k
            // = 5 gives slots 11 and 12. This relies on the writer emitting shapes in the order of
            // shapes[] and degrees in ascending order.
            const std::pair<int, int64_t>& elt = kws[(size_t)(1 + 2 * (4 * s + d - 1))];
            const std::pair<int, int64_t>& ord = kws[(size_t)(2 + 2 * (4 * s + d - 1))];
            SCOPED_TRACE(kwf_KeywordTable[elt.first][0]);
            const int nodes = orv_NodesPerElement(shapes[s], d);
            const int coe = orv_LatticeCoefficients(shapes[s]);
            // Each kind holds two elements in this source file.
            EXPECT_EQ(elt.second, 2);
            // The ordering keyword's name must end in "Ordering": find returns size-8 exactly when
            // the first occurrence is the last eight characters.
            EXPECT_EQ(std::string(kwf_KeywordTable[ord.first][0]).find("Ordering"),
                      std::string(kwf_KeywordTable[ord.first][0]).size() - 8);
            ASSERT_EQ(ord.second, nodes);
            // One line per node, each holding the shape's lattice coefficients, so the table holds
            // nodes*coe integers.
            std::vector<int> table((size_t)(nodes * coe));
            ASSERT_EQ(kwf_GetBlock(msh, ord.first, 1, nodes, 0, nullptr, nullptr, KWF_INT32_VEC,
                                   coe, &table[0], &table[(size_t)((nodes - 1) * coe)]),
                      1);
            // The written table must equal the system's own node-to-lattice table for this shape
            // and degree.
            const int* sys = NodeToLattice(shapes[s], d);
            EXPECT_EQ(table, std::vector<int>(sys, sys + nodes * coe));
        }
    }
    kwf_CloseMesh(msh);
    remove(out.c_str());
}

// Failures give 2 and their text; nothing ends the process.
TEST(WriteMesh, Failures)
{
    // Three records: one loaded in double precision, one loaded through the float reader, and one
    // never loaded.
    Record loaded, single, empty;
    OrvStatus st;
    ASSERT_EQ(orv_OpenMesh(loaded.obj, file("allkinds_v2.meshb").c_str(), st), 0);
    ASSERT_EQ(orv_OpenMeshFloat(single.obj, file("allkinds_v2.meshb").c_str(), st), 0);
    const std::string full = temp("full.meshb");
    remove(full.c_str());
    // The link is removed first so that symlink cannot fail because the name already exists.
    // Opening /dev/full succeeds but writing to it fails, which drives the write-failure path.
    ASSERT_EQ(symlink("/dev/full", full.c_str()), 0);
    const struct {
        const char* what;
        OrvObject* obj;
        std::string name;
        bool status;
        const char* text; // null: no text
    } cases[] = {
        {"null record", nullptr, temp("x.mesh"), true, "NULL (OrvObject) parameter on input\n"},
        {"null name", loaded.obj, "", true, "NULL (MshFile)   parameter on input\n"},
        {"null status", loaded.obj, temp("x.mesh"), false, nullptr},
        {"single precision only", single.obj, temp("x.mesh"), true, nullptr},
        {"new record", empty.obj, temp("x.mesh"), true, nullptr},
        {"no such folder", loaded.obj, "/dev/null/x.meshb", true,
         "Cannot open mesh file /dev/null/x.meshb\n"},
        {"full device", loaded.obj, full, true, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Presetting st lets cases with no expected text check that the status was at least
        // written. The null-status case passes nullptr, so st keeps "unchanged" through it.
        strcpy(st, "unchanged");
        // An empty name stands for a null file name.
        EXPECT_EQ(orv_WriteMesh(c.obj, c.name.empty() ? nullptr : c.name.c_str(),
                                c.status ? st : nullptr),
                  2);
        if (c.text) {
            EXPECT_STREQ(st, c.text);
        } else if (c.status) {
            EXPECT_STRNE(st, "unchanged");
        }
    }
    // The full-device case is the last one given a status, so st still holds its text after the
    // loop. Reordering the cases would break this check.
    EXPECT_EQ(std::string(st), "Failed to write mesh file " + full + "\n");
    remove(full.c_str());
}

// Every field of every degree: written with SolDeg -1 into text and binary
// files and read back, each list holds the same fields in the same order.
TEST(WriteSolution, RoundTripOfEveryField)
{
    // Each mesh is paired with its solution file; the pairs cover binary, text, byte-swapped and
    // planar files.
    const char* names[][2] = {{"allkinds_v2.meshb", "allkinds_v2.solb"},
                              {"allkinds_v1.mesh", "allkinds_v1.sol"},
                              {"allkinds_swap.meshb", "allkinds_swap.solb"},
                              {"planar.mesh", "planar.sol"}};
    for (auto& n : names) {
        Record src;
        OrvStatus st = "";
        ASSERT_EQ(orv_OpenMesh(src.obj, file(n[0]).c_str(), st), 0) << st;
        ASSERT_EQ(orv_OpenSolution(src.obj, file(n[1]).c_str(), st), 0) << st;
        for (const char* ext : {".solb", ".sol"}) {
            SCOPED_TRACE(std::string(n[1]) + " to " + ext);
            const std::string out = temp(std::string("rt") + ext);
            // SolDeg -1 writes the fields of every degree.
            ASSERT_EQ(orv_WriteSolution(src.obj, out.c_str(), -1, st), 0) << st;
            EXPECT_EQ(std::string(orv_StatusName(st)), out);
            Record back;
            // The fields are read back onto the source mesh, not onto a written one, so only the
            // solutions can differ.
            ASSERT_EQ(orv_OpenMesh(back.obj, file(n[0]).c_str(), st), 0) << st;
            ASSERT_EQ(orv_OpenSolution(back.obj, out.c_str(), st), 0) << st;
            // As for meshes, ext[4] is 'b' for ".solb", which demands exact values, and '\0' for
            // ".sol", which allows the text tolerance.
            expectSameSolutions(back.obj, src.obj, ext[4] ? 0.0 : 1e-14);
            remove(out.c_str());
        }
    }
}

// What each SolDeg writes, and "Iterations" and "Time" only when the
// largest written is not 0.
TEST(WriteSolution, SelectionByDegree)
{
    Record r;
    // Three vertices and a single triangle, so the vertex keyword has three lines and each
    // triangle keyword has one.
    meshtest::setVertices(r.obj, 3, {0, 0, 0, 1, 0, 0, 0, 1, 0}, {1, 1, 1});
    meshtest::setElements(r.obj, &OrvObject::nbrTri, &OrvObject::triNod, &OrvObject::triRef, 3,
                          {1, 2, 3}, {1});
    // Triangles: a degree-0 vector and a degree-3 scalar of 10 nodes; vertices: a scalar.
    meshtest::pushField(&r->triSol, 2, 3, 1, 0, {1, 2, 3}, 3);
    OrvSolution* ho = meshtest::pushField(&r->triSol, 1, 3, 10, 3, std::vector<double>(10, 0.5), 1);
    OrvSolution* ver = meshtest::pushField(&r->verSol, 1, 3, 1, 0, {4, 5, 6}, 1);
    // Each pair is a keyword code with its expected line count, in the order the writer puts them
    // in the file.
    const std::pair<int, int64_t> solAtTri = {64, 1}, hoTriP1 = {107, 1},
                                  solAtVer = {KWF_SolAtVertices, 3},
                                  iterations = {KWF_Iterations, 1}, time = {KWF_Time, 1};
    struct Case {
        int solDeg;
        int iteration;
        double time;
        std::vector<std::pair<int, int64_t>> keywords;
    };
    // Per SolDeg: -1 writes every field, 0 only the degree-0 ones, 3 only the degree-3 field, -2
    // only the vertex field. 2 writes nothing and still succeeds, because no field has degree 2.
    // The iteration and time cases add their keywords after the fields.
    const Case cases[] = {
        {-1, 0, 0.0, {solAtTri, solAtVer, hoTriP1}},
        {0, 0, 0.0, {solAtTri, solAtVer}},
        {3, 0, 0.0, {hoTriP1}},
        {-2, 0, 0.0, {solAtVer}},
        {2, 0, 0.0, {}},
        {-1, 5, 0.0, {solAtTri, solAtVer, hoTriP1, iterations}},
        {-1, 0, 1.5, {solAtTri, solAtVer, hoTriP1, time}},
        {3, 5, 1.5, {hoTriP1, iterations, time}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("SolDeg " + std::to_string(c.solDeg));
        // Only the high-order field's iteration and time vary; the other two fields keep 0, so a
        // nonzero value in any one field is enough to write the keyword.
        ho->iteration = c.iteration;
        ho->time = c.time;
        const std::string out = temp("sel.solb");
        OrvStatus st;
        ASSERT_EQ(orv_WriteSolution(r.obj, out.c_str(), c.solDeg, st), 0) << st;
        EXPECT_EQ(keywordsOf(out), c.keywords);
        remove(out.c_str());
    }
    (void)ver;
    OrvStatus st;
    // -3 lies outside the accepted values and is refused with 2.
    EXPECT_EQ(orv_WriteSolution(r.obj, temp("sel.sol").c_str(), -3, st), 2);
    EXPECT_STREQ(st, "Wrong SolDeg     parameter on input\n");
    // Iterations and Time hold the largest of the fields written.
    ho->iteration = 5;
    ho->time = 1.5;
    ver->iteration = 9;
    const std::string out = temp("largest.sol");
    ASSERT_EQ(orv_WriteSolution(r.obj, out.c_str(), -1, st), 0) << st;
    Record back;
    ASSERT_EQ(orv_OpenMesh(back.obj, file("onlyvertices.meshb").c_str(), st), 0);
    int ver3, dim;
    // The written file is read through the keyword layer directly, not through the record reader.
    KwfMesh* msh = kwf_OpenMesh(out.c_str(), 1, &ver3, &dim);
    ASSERT_NE(msh, nullptr);
    int32_t it = 0;
    double t = 0;
    // kwf_GetLine reads at the position that kwf_GotoKeyword set, so each of these pairs must stay
    // in order.
    ASSERT_EQ(kwf_GotoKeyword(msh, KWF_Iterations), 1);
    ASSERT_EQ(kwf_GetLine(msh, KWF_Iterations, &it), 1);
    ASSERT_EQ(kwf_GotoKeyword(msh, KWF_Time), 1);
    ASSERT_EQ(kwf_GetLine(msh, KWF_Time, &t), 1);
    EXPECT_EQ(it, 9);
    EXPECT_EQ(t, 1.5);
    kwf_CloseMesh(msh);
    remove(out.c_str());
}

// Fields of one degree go out as one keyword, node by node, each node with
// the values of every field in list order.
TEST(WriteSolution, FieldsOfOneDegreeShareTheirLines)
{
    const std::string out = temp("two.solb");
    OrvSolution* list = nullptr;
    // 36 reals per field = 2 entities × 6 nodes × 3 components; a holds 0 to 35 and b holds 100 to
    // 135, so each value shows which field it came from.
    std::vector<double> a(36), b(36);
    for (int i = 0; i < 36; i++) {
        a[(size_t)i] = i;
        b[(size_t)i] = 100 + i;
    }
    // Two vector fields of degree 2 on 2 P2 triangles, 6 nodes each.
    meshtest::pushField(&list, 2, 3, 6, 2, b, 3);
    // b is pushed first and a second, yet the output puts a's values first, so a is first in the
    // list's order.
    meshtest::pushField(&list, 2, 3, 6, 2, a, 3);
    // Mode 2 opens the file for writing, with version 3 and dimension 3.
    KwfMesh* msh = kwf_OpenMesh(out.c_str(), 2, 3, 3);
    ASSERT_NE(msh, nullptr);
    double time = 0;
    int iteration = 0;
    OrvStatus st;
    // Writes every field of degree 2 in the list under keyword 108, with dimension 3. time and
    // iteration are passed by address for the writer to update.
    ASSERT_EQ(orv_WriteSolutionsOfDegree(msh, 3, list, 108, 2, &time, &iteration, st), 0) << st;
    // Closing flushes the file; it must happen before the file is reopened for reading.
    ASSERT_EQ(kwf_CloseMesh(msh), 1);
    int ver, dim;
    msh = kwf_OpenMesh(out.c_str(), 1, &ver, &dim);
    ASSERT_NE(msh, nullptr);
    int nt, nv, tt[2], deg, nn;
    // Two lines, one per entity. Each line has two fields and 36 reals: 6 nodes × 2 fields × 3
    // components. The degree is 2 and the node count 6.
    ASSERT_EQ(kwf_StatKeyword(msh, 108, &nt, &nv, tt, &deg, &nn), 2);
    EXPECT_EQ(nt, 2);
    EXPECT_EQ(nv, 36);
    EXPECT_EQ(deg, 2);
    EXPECT_EQ(nn, 6);
    std::vector<double> line(72);
    // Reads both lines into 72 doubles; the two addresses set a stride of 36 between lines.
    ASSERT_EQ(
        kwf_GetBlock(msh, 108, 1, 2, 0, nullptr, nullptr, KWF_DOUBLE_VEC, 36, &line[0], &line[36]),
        1);
    // Entity 2, node 1: vector 1 of field a, then of field b.
    EXPECT_EQ(std::vector<double>(line.begin() + 36 + 6, line.begin() + 36 + 12),
              (std::vector<double>{21, 22, 23, 121, 122, 123}));
    kwf_CloseMesh(msh);
    orv_FreeSolutionList(list);
    remove(out.c_str());
}

// Refusals of one degree's keyword: nothing is written.
TEST(WriteSolution, RefusedFieldsOfOneDegree)
{
    // same holds one degree-1 field of 3 nodes. nodes holds two degree-1 fields with 3 and 6
    // nodes. In ents both fields have 3 nodes, but 3 values make one entity and 6 values make two.
    OrvSolution* same = nullptr;
    meshtest::pushField(&same, 1, 3, 3, 1, {1, 2, 3}, 1);
    OrvSolution* nodes = nullptr;
    meshtest::pushField(&nodes, 1, 3, 3, 1, {1, 2, 3}, 1);
    meshtest::pushField(&nodes, 1, 3, 6, 1, {1, 2, 3, 4, 5, 6}, 1);
    OrvSolution* ents = nullptr;
    meshtest::pushField(&ents, 1, 3, 3, 1, {1, 2, 3}, 1);
    meshtest::pushField(&ents, 1, 3, 3, 1, {1, 2, 3, 4, 5, 6}, 1);
    const std::string out = temp("refused.sol");
    KwfMesh* msh = kwf_OpenMesh(out.c_str(), 2, 3, 3);
    ASSERT_NE(msh, nullptr);
    double time = 0;
    int it = 0;
    const struct {
        const char* what;
        KwfMesh* file;
        OrvSolution* list;
        int kwd, deg, res;
        const char* text;
    } cases[] = {
        {"empty list", msh, nullptr, 107, 1, 0, "unchanged"},
        {"no field of the degree", msh, same, 107, 2, 0, "unchanged"},
        {"no file", nullptr, same, 107, 1, 2, "Wrong OutSol     parameter on input\n"},
        {"negative degree", msh, same, 107, -1, 2, "Wrong SolDeg     parameter on input\n"},
        {"degree 1 under SolAt", msh, same, 64, 1, 2,
         "Mismatch of a solution of degree 1 with solution keyword\n"},
        {"degree 0 under a degree-1 keyword", msh, same, 107, 0, 2,
         "Mismatch of a solution of degree 0 with solution keyword\n"},
        {"node counts", msh, nodes, 107, 1, 2,
         "ERROR : Different number of nodes for solutions of same degree at the same element\n"},
        {"entity counts", msh, ents, 107, 1, 2,
         "ERROR : Different number of entities for solutions of same degree at the same element\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OrvStatus st = "unchanged";
        EXPECT_EQ(orv_WriteSolutionsOfDegree(c.file, 3, c.list, c.kwd, c.deg, &time, &it, st),
                  c.res);
        EXPECT_STREQ(st, c.text);
    }
    // A null status gives the same refusal code without any text.
    EXPECT_EQ(orv_WriteSolutionsOfDegree(msh, 3, same, 107, 1, &time, &it, nullptr), 2);
    ASSERT_EQ(kwf_CloseMesh(msh), 1);
    // Every case above either wrote nothing or was refused, so the closed file holds no keywords.
    EXPECT_TRUE(keywordsOf(out).empty());
    for (OrvSolution* l : {same, nodes, ents})
        orv_FreeSolutionList(l);
    remove(out.c_str());
}

// One keyword from the caller's arrays; its failures.
TEST(WriteSolution, OneKeywordFromCallerArrays)
{
    const std::string out = temp("file.sol");
    // Two scalar fields per line.
    const int types[2] = {1, 1};
    const double sol[6] = {0, 1, 2, 3, 4, 5};
    OrvStatus st = "";
    // Three lines of two values each, six in all, under the vertex solution keyword, in dimension
    // 3.
    ASSERT_EQ(
        orv_WriteSolutionFile(out.c_str(), 3, 2, types, KWF_SolAtVertices, 3, 0, 0, 1, sol, st), 0)
        << st;
    int ver, dim;
    KwfMesh* msh = kwf_OpenMesh(out.c_str(), 1, &ver, &dim);
    ASSERT_NE(msh, nullptr);
    EXPECT_EQ(ver, 3);
    std::vector<double> got(6);
    ASSERT_EQ(kwf_GetBlock(msh, KWF_SolAtVertices, 1, 3, 0, nullptr, nullptr, KWF_DOUBLE_VEC, 2,
                           &got[0], &got[4]),
              1);
    EXPECT_EQ(got, std::vector<double>(sol, sol + 6));
    kwf_CloseMesh(msh);
    // A high-order keyword carries its degree and node count.
    const double ho[6] = {1, 2, 3, 4, 5, 6};
    // Overwrites the same file in dimension 2, with a single field: 2 lines × 3 nodes = the 6
    // values of ho.
    ASSERT_EQ(orv_WriteSolutionFile(out.c_str(), 2, 1, types, 104, 2, 0, 1, 3, ho, st), 0) << st;
    msh = kwf_OpenMesh(out.c_str(), 1, &ver, &dim);
    int nt, nv, tt[1], deg, nn;
    EXPECT_EQ(kwf_StatKeyword(msh, 104, &nt, &nv, tt, &deg, &nn), 2);
    EXPECT_EQ(dim, 2);
    EXPECT_EQ(deg, 1);
    EXPECT_EQ(nn, 3);
    kwf_CloseMesh(msh);
    const std::string full = temp("full.sol");
    remove(full.c_str());
    ASSERT_EQ(symlink("/dev/full", full.c_str()), 0);
    // 300000 values = 150000 lines × 2 fields, written to /dev/full below.
    std::vector<double> many(300000, 1.0);
    const struct {
        const char* what;
        const char* name;
        const int* types;
        int kwd, lines;
        const double* sol;
        const char* text;
    } cases[] = {
        {"null name", nullptr, types, 62, 3, sol, "NULL (MshFile)   parameter on input\n"},
        {"null types", out.c_str(), nullptr, 62, 3, sol, "NULL (SolTyp)    parameter on input\n"},
        {"null values", out.c_str(), types, 62, 3, nullptr,
         "NULL (Sol)       parameter on input\n"},
        {"not a solution keyword", out.c_str(), types, KWF_Vertices, 3, sol, nullptr},
        {"no such folder", "/dev/null/x.sol", types, 62, 3, sol,
         "Cannot open mesh file /dev/null/x.sol\n"},
        {"full device", full.c_str(), types, 62, 150000, many.data(), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        strcpy(st, "unchanged");
        EXPECT_EQ(orv_WriteSolutionFile(c.name, 3, 2, c.types, c.kwd, c.lines, 0, 0, 1, c.sol, st),
                  2);
        if (c.text) {
            EXPECT_STREQ(st, c.text);
        } else {
            EXPECT_STRNE(st, "unchanged");
        }
    }
    // A null status still returns 2.
    EXPECT_EQ(orv_WriteSolutionFile(out.c_str(), 3, 2, types, 62, 3, 0, 0, 1, sol, nullptr), 2);
    remove(full.c_str());
    remove(out.c_str());
}

// Failures of the whole solution writer.
TEST(WriteSolution, Failures)
{
    Record src;
    OrvStatus st;
    ASSERT_EQ(orv_OpenMesh(src.obj, file("allkinds_v2.meshb").c_str(), st), 0);
    ASSERT_EQ(orv_OpenSolution(src.obj, file("allkinds_v2.solb").c_str(), st), 0);
    const std::string full = temp("full.solb");
    remove(full.c_str());
    ASSERT_EQ(symlink("/dev/full", full.c_str()), 0);
    // Every SolDeg tried gives the same failure text on the full device.
    for (int solDeg : {-1, 0, 2, -2}) {
        SCOPED_TRACE(solDeg);
        EXPECT_EQ(orv_WriteSolution(src.obj, full.c_str(), solDeg, st), 2);
        EXPECT_EQ(std::string(st), "Failed to write solution file " + full + "\n");
    }
    remove(full.c_str());
    // A path under /dev/null cannot be opened, because /dev/null is not a folder.
    EXPECT_EQ(orv_WriteSolution(src.obj, "/dev/null/x.solb", -1, st), 2);
    EXPECT_STREQ(st, "Cannot open mesh file /dev/null/x.solb\n");
    EXPECT_EQ(orv_WriteSolution(nullptr, "x.sol", -1, st), 2);
    EXPECT_STREQ(st, "NULL (OrvObject) parameter on input\n");
    EXPECT_EQ(orv_WriteSolution(src.obj, nullptr, -1, st), 2);
    EXPECT_STREQ(st, "NULL (SolFile)   parameter on input\n");
    EXPECT_EQ(orv_WriteSolution(src.obj, temp("x.sol").c_str(), -1, nullptr), 2);
}
