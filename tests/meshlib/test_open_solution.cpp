// Loading solution files: every version, list order, values, name
// completion, checks against the mesh, hostile files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "bezier/bezier.h"
#include "files.h"
#include "kwfile/kwf_internal.h"
#include "meshlib/meshlib.h"
#include "record_builder.h"

using meshtest::file;
using meshtest::Record;

namespace {

// Value the generator writes for component c of node k of field f of entity e.
double solValue(int e, int k, int f, int c) { return e + 0.01 * k + 0.125 * c + 100.0 * f; }

// Expected shape of one loaded field. `width` is the number of values per node, and `fileField` is
// the field's index inside its keyword, used as `f` in `solValue`. For example, `{2, 0, 1, 3, 1}`
// is a 3-component vector of degree 0 with one node that is the second field of its keyword.
struct Field {
    int typ, degree, nbrNodes, width, fileField; // fileField: field index in its keyword
};

// Checks a field's header, then every value. `iteration` 17 and `time` 2.5 are what the generated
// files carry. Entities run from 1 to `nbrEnt`, so the slot of entity 0 is never compared. Doubles
// must match exactly; single-precision files get a tolerance of 1e-6 relative to the value.
void expectField(const OrvSolution* s, const Field& want, int nbrEnt, bool single)
{
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->typ, want.typ);
    EXPECT_EQ(s->degree, want.degree);
    EXPECT_EQ(s->nbrNodes, want.nbrNodes);
    EXPECT_EQ(s->nbrEnt, nbrEnt);
    EXPECT_EQ(s->own, 1);
    EXPECT_EQ(s->iteration, 17);
    EXPECT_EQ(s->time, 2.5);
    for (int e = 1; e <= nbrEnt; e++) {
        for (int k = 0; k < want.nbrNodes; k++) {
            for (int c = 0; c < want.width; c++) {
                double v = solValue(e, k, want.fileField, c);
                // Values are laid out by entity, then node, then component, with entity 0 first.
                // For entity 2, node 0, a width of 3 and component 1, the index is (2*1+0)*3+1 =
                // 7.
                double got = s->values[((size_t)e * want.nbrNodes + k) * want.width + c];
                // version 1 files hold single-precision reals
                ASSERT_NEAR(got, v, single ? 1e-6 * (1.0 + fabs(v)) : 0.0)
                    << "entity " << e << " node " << k << " component " << c;
            }
        }
    }
}

// The solution list of every element kind, with its shape and degree.
struct KindList {
    // Member pointer to one of the record's solution lists, so one table drives both the loading
    // test and the thread test.
    OrvSolution* OrvObject::*list;
    int shape, degree;
};

// Twenty-eight rows, one for each of 7 shapes at degrees 1 to 4.
const KindList kKindLists[] = {
    {&OrvObject::edgSol, OrvShapeEdge, 1},
    {&OrvObject::edgP2Sol, OrvShapeEdge, 2},
    {&OrvObject::edgP3Sol, OrvShapeEdge, 3},
    {&OrvObject::edgP4Sol, OrvShapeEdge, 4},
    {&OrvObject::triSol, OrvShapeTriangle, 1},
    {&OrvObject::triP2Sol, OrvShapeTriangle, 2},
    {&OrvObject::triP3Sol, OrvShapeTriangle, 3},
    {&OrvObject::triP4Sol, OrvShapeTriangle, 4},
    {&OrvObject::quaSol, OrvShapeQuadrilateral, 1},
    {&OrvObject::quaQ2Sol, OrvShapeQuadrilateral, 2},
    {&OrvObject::quaQ3Sol, OrvShapeQuadrilateral, 3},
    {&OrvObject::quaQ4Sol, OrvShapeQuadrilateral, 4},
    {&OrvObject::tetSol, OrvShapeTetrahedron, 1},
    {&OrvObject::tetP2Sol, OrvShapeTetrahedron, 2},
    {&OrvObject::tetP3Sol, OrvShapeTetrahedron, 3},
    {&OrvObject::tetP4Sol, OrvShapeTetrahedron, 4},
    {&OrvObject::pyrSol, OrvShapePyramid, 1},
    {&OrvObject::pyrP2Sol, OrvShapePyramid, 2},
    {&OrvObject::pyrP3Sol, OrvShapePyramid, 3},
    {&OrvObject::pyrP4Sol, OrvShapePyramid, 4},
    {&OrvObject::priSol, OrvShapePrism, 1},
    {&OrvObject::priP2Sol, OrvShapePrism, 2},
    {&OrvObject::priP3Sol, OrvShapePrism, 3},
    {&OrvObject::priP4Sol, OrvShapePrism, 4},
    {&OrvObject::hexSol, OrvShapeHexahedron, 1},
    {&OrvObject::hexQ2Sol, OrvShapeHexahedron, 2},
    {&OrvObject::hexQ3Sol, OrvShapeHexahedron, 3},
    {&OrvObject::hexQ4Sol, OrvShapeHexahedron, 4},
};

// Each version, both encodings and the swapped-byte binary of the solution are read onto the same
// mesh, and each must give the same lists in the same order.
TEST(OpenSolution, EveryVersionFillsTheListsInOrder)
{
    const char* names[] = {"allkinds_v1.sol",  "allkinds_v1.solb", "allkinds_v2.sol",
                           "allkinds_v2.solb", "allkinds_v3.sol",  "allkinds_v3.solb",
                           "allkinds_v4.sol",  "allkinds_v4.solb", "allkinds_swap.solb"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        Record r;
        OrvStatus st;
        // The mesh is opened first, since the solution is read into its record.
        ASSERT_EQ(orv_OpenMesh(r.obj, file("allkinds_v2.meshb").c_str(), st), 0);
        // Printed output is captured so that the single notice about node positions can be checked
        // exactly.
        testing::internal::CaptureStdout();
        ASSERT_EQ(orv_OpenSolution(r.obj, file(name).c_str(), st), 0) << st;
        // one node-position keyword, of the right size: one notice
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "HO solution Nodes positions conversion not supported as F77 libraries are "
                  "not included in the project\n");
        // The second half of the status buffer keeps the name of the file actually opened; here
        // the full name was given, so it must come back unchanged.
        EXPECT_EQ(std::string(orv_StatusName(st)), file(name));
        bool single = strstr(name, "_v1") != nullptr;

        // vertices: scalar, vector, symmetric and full matrix in file order
        const OrvSolution* v = r->verSol;
        // In 3-D the widths are 1, 3, 6 and 9 for the four vertex fields, which are the file's
        // fields 0 to 3 over 700 vertices.
        expectField(v, {1, 0, 1, 1, 0}, 700, single);
        expectField(v->next, {2, 0, 1, 3, 1}, 700, single);
        expectField(v->next->next, {3, 0, 1, 6, 2}, 700, single);
        expectField(v->next->next->next, {4, 0, 1, 9, 3}, 700, single);
        EXPECT_EQ(v->next->next->next->next, nullptr);

        // Every kind: its "HOSolAt" field, of a degree of its own (one more
        // than the geometry's for prisms and hexahedra below degree 4); the
        // kinds of degree 1 then have the two "SolAt" fields (a vector and a
        // scalar), which are visited first.
        for (const KindList& k : kKindLists) {
            SCOPED_TRACE("shape " + std::to_string(k.shape) + " degree " +
                         std::to_string(k.degree));
            // A prism of degree 2, for example, expects a field of degree 3 whose node count is
            // `orv_NodesPerElement(prism, 3)`. Degree 4 keeps 4.
            const bool higher =
                (k.shape == OrvShapePrism || k.shape == OrvShapeHexahedron) && k.degree < 4;
            const int deg = higher ? k.degree + 1 : k.degree;
            // Applies the member pointer from the table to this record.
            const OrvSolution* f = r.obj->*k.list;
            ASSERT_NE(f, nullptr);
            expectField(f, {1, deg, orv_NodesPerElement(k.shape, deg), 1, 0}, 2, single);
            // Only degree-1 kinds carry the two extra fields, queued after the higher-order one: a
            // vector of width 3 (file field 0), then a scalar (file field 1).
            if (k.degree == 1) {
                ASSERT_NE(f->next, nullptr);
                expectField(f->next, {2, 0, 1, 3, 0}, 2, single);
                // Jumps past the vector to the scalar; `f` then ends at the last field of the list
                // for the check below.
                f = f->next->next;
                ASSERT_NE(f, nullptr);
                expectField(f, {1, 0, 1, 1, 1}, 2, single);
            }
            EXPECT_EQ(f->next, nullptr);
        }
        // The expected count is 4, the length of the vertex list, although the kind lists hold
        // many more fields.
        EXPECT_EQ(orv_GetNumberOfSolutions(r.obj), 4);
    }
}

// In 2-D the vector, symmetric and full-matrix fields shrink to 2, 3 and 4 components.
TEST(OpenSolution, PlanarWidths)
{
    for (const char* name : {"planar.sol", "planar.solb"}) {
        SCOPED_TRACE(name);
        Record r;
        OrvStatus st;
        ASSERT_EQ(orv_OpenMesh(r.obj, file("planar.mesh").c_str(), st), 0);
        ASSERT_EQ(orv_OpenSolution(r.obj, file(name).c_str(), st), 0) << st;
        const OrvSolution* v = r->verSol;
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->dim, 2);
        // With one node per entity, the index is entity × width + component: entity 6, component 1
        // of a width-2 vector gives 13.
        EXPECT_EQ(v->values[6 * 2 + 1], solValue(6, 0, 0, 1));             // vector: 2 components
        EXPECT_EQ(v->next->values[6 * 3 + 2], solValue(6, 0, 1, 2));       // symmetric: 3
        EXPECT_EQ(v->next->next->values[6 * 4 + 3], solValue(6, 0, 2, 3)); // matrix: 4
        EXPECT_EQ(r->triSol->values[2], solValue(2, 0, 0, 0));
        // A file without time or iteration keywords leaves both at zero.
        EXPECT_EQ(r->triSol->time, 0.0); // no "Time" in the file
        EXPECT_EQ(r->triSol->iteration, 0);

        // the arrays the viewer colours with
        int nbrEnt, typ, it, deg, nod;
        double time;
        double* vec = orv_GetSolutionArray(r.obj, 99, 1, &nbrEnt, &typ, &it, &time, &deg, &nod, st);
        ASSERT_NE(vec, nullptr);
        // The norm array is returned to the caller, who frees it. For entity 3 the vector is (3,
        // 3.125), so the norm is sqrt(18.765625), about 4.332.
        double* norm = orv_SolutionNorm(r.obj, vec, nbrEnt, nod);
        double x = solValue(3, 0, 0, 0), y = solValue(3, 0, 0, 1);
        EXPECT_DOUBLE_EQ(norm[3], std::sqrt(x * x + y * y));
        free(norm);
    }
}

// A mesh file name passed as the solution name is cut at ".mesh", then the solution extensions are
// tried.
TEST(OpenSolution, NameCutAndCompletion)
{
    Record r;
    OrvStatus st;
    ASSERT_EQ(orv_OpenMesh(r.obj, file("completion/case.mesh").c_str(), st), 0);
    // the mesh's own name is cut at ".mesh", then ".solb" is found
    ASSERT_EQ(orv_OpenSolution(r.obj, file("completion/case.mesh").c_str(), st), 0) << st;
    EXPECT_EQ(std::string(orv_StatusName(st)), file("completion/case.solb"));
    ASSERT_NE(r->verSol, nullptr);

    // In a folder whose name holds ".mesh", the mesh name is cut in the
    // file's own name only.
    Record p;
    // The ".mesh" in the folder "run.mesh.d" must survive; only "planar.meshb" is cut, to
    // "planar".
    ASSERT_EQ(orv_OpenMesh(p.obj, file("completion/run.mesh.d/planar.meshb").c_str(), st), 0) << st;
    ASSERT_EQ(orv_OpenSolution(p.obj, file("completion/run.mesh.d/planar.meshb").c_str(), st), 0)
        << st;
    EXPECT_EQ(std::string(orv_StatusName(st)), file("completion/run.mesh.d/planar.solb"));

    // Each row must fail with 2. The message shows the name after cutting, followed by
    // ".[sol[b]]". For example, "a.mesh.sol" is cut back to "a", while "run.sol" stays whole.
    struct Row {
        const char* given;
        const char* shown; // the name in the message
    } rows[] = {
        {"completion/run.sol", "completion/run.sol"},
        {"completion/a.mesh.sol", "completion/a"},
        {"completion/none.meshb", "completion/none"},
        {"completion/run.mesh.d/none.mesh", "completion/run.mesh.d/none"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.given);
        // Marks the name half of the status; on failure it must stay as it was.
        strcpy(st + ORV_STATUS_HALF, "before");
        EXPECT_EQ(orv_OpenSolution(r.obj, file(row.given).c_str(), st), 2);
        EXPECT_EQ(std::string(st), "Cannot open solution file " + file(row.shown) + ".[sol[b]]\n");
        EXPECT_STREQ(orv_StatusName(st), "before");
    }
    // a second file puts its fields in front of those already read
    const OrvSolution* first = r->verSol;
    ASSERT_EQ(orv_OpenSolution(r.obj, file("completion/case.solb").c_str(), st), 0);
    EXPECT_EQ(r->verSol->next, first);
    EXPECT_EQ(orv_GetNumberOfSolutions(r.obj), 2);
}

// Every hostile file with a mesh to load it onto must fail with 2. Rows whose text is "-" only
// require some message.
TEST(OpenSolution, HostileFilesFailWithTheirText)
{
    for (const meshtest::HostileRow& row : meshtest::hostileRows()) {
        if (row.mesh.empty())
            continue;
        SCOPED_TRACE(row.name);
        Record r;
        OrvStatus st;
        ASSERT_EQ(orv_OpenMesh(r.obj, file("hostile/" + row.mesh).c_str(), st), 0);
        // The status is emptied so that a non-empty length afterwards proves a message was
        // written.
        strcpy(st, "");
        const std::string path = file("hostile/" + row.name);
        EXPECT_EQ(orv_OpenSolution(r.obj, path.c_str(), st), 2);
        if (row.text == "-") {
            EXPECT_GT(strlen(st), 0u);
        } else {
            EXPECT_EQ(std::string(st), row.textFor(path));
        }
    }
}

// The file fails partway (`count.sol`). The vertex and triangle fields read before the failure
// stay in the record; the quadrilateral field is never attached.
TEST(OpenSolution, FieldsReadBeforeAFailureStay)
{
    Record r;
    OrvStatus st;
    ASSERT_EQ(orv_OpenMesh(r.obj, file("planar.mesh").c_str(), st), 0);
    EXPECT_EQ(orv_OpenSolution(r.obj, file("hostile/count.sol").c_str(), st), 2);
    ASSERT_NE(r->verSol, nullptr);
    ASSERT_NE(r->triSol, nullptr);
    EXPECT_EQ(r->quaSol, nullptr);
    EXPECT_EQ(r->triSol->values[1], solValue(1, 0, 0, 0));
}

// A node-position keyword with no matching solution keyword is skipped silently: no notice is
// printed and no field is made. The file is written to a fresh temporary folder that is removed
// afterwards.
TEST(OpenSolution, NodePositionsWithoutTheirSolutionAreIgnored)
{
    char dir[] = "/tmp/meshlib_testXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string path = std::string(dir) + "/pos.sol";
    meshtest::writeAll(path, "MeshVersionFormatted 2\nDimension 2\n"
                             "HOSolAtTrianglesP2NodesPositions\n4\n1 0 0\n0 1 0\n0 0 1\n1 1 1\n"
                             "End\n");
    Record r;
    OrvStatus st;
    ASSERT_EQ(orv_OpenMesh(r.obj, file("planar.mesh").c_str(), st), 0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(orv_OpenSolution(r.obj, path.c_str(), st), 0) << st;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(orv_GetNumberOfSolutions(r.obj), 0);
    unlink(path.c_str());
    rmdir(dir);
}

// Every truncation of a valid binary file, from 0 bytes up to one byte short, must either load or
// fail with a message. The same record is reused throughout, so the final full read is checked by
// how much it adds: 3 fields.
TEST(OpenSolution, EveryPrefixOfABinaryFile)
{
    std::string whole = meshtest::readAll(file("planar.solb"));
    char dir[] = "/tmp/meshlib_testXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string path = std::string(dir) + "/cut.solb";
    Record r;
    OrvStatus st;
    ASSERT_EQ(orv_OpenMesh(r.obj, file("planar.mesh").c_str(), st), 0);
    for (size_t len = 0; len < whole.size(); len++) {
        meshtest::writeAll(path, whole.substr(0, len));
        strcpy(st, "");
        int res = orv_OpenSolution(r.obj, path.c_str(), st);
        // A short prefix may still load, so success is allowed as well as failure.
        ASSERT_TRUE(res == 0 || res == 2) << len;
        if (res == 2) {
            ASSERT_GT(strlen(st), 0u) << len;
        }
    }
    meshtest::writeAll(path, whole);
    int before = orv_GetNumberOfSolutions(r.obj);
    EXPECT_EQ(orv_OpenSolution(r.obj, path.c_str(), st), 0);
    EXPECT_EQ(orv_GetNumberOfSolutions(r.obj), before + 3);
    unlink(path.c_str());
    rmdir(dir);
}

// A null status still yields 2; there is simply no text to write.
TEST(OpenSolution, NullArguments)
{
    Record r;
    OrvStatus st;
    EXPECT_EQ(orv_OpenSolution(nullptr, "x.sol", st), 2);
    EXPECT_STREQ(st, "NULL (OrvObject) parameter on input\n");
    EXPECT_EQ(orv_OpenSolution(r.obj, nullptr, st), 2);
    EXPECT_STREQ(st, "NULL (Solution Name) parameter on input\n");
    EXPECT_EQ(orv_OpenSolution(r.obj, file("planar.sol").c_str(), nullptr), 2);
}

} // namespace

namespace {

// Calls the single-keyword reader directly. The line size is the sum of the values per line for
// the types given, 2+3+4 = 9 in 2-D, and it is compared with the size requested.
TEST(OpenSolution, ReadingOneKeywordChecksTheLineSize)
{
    int ver, dim;
    KwfMesh* msh = kwf_OpenMesh(file("planar.sol").c_str(), 1, &ver, &dim);
    ASSERT_NE(msh, nullptr);
    int types[3] = {2, 3, 4}; // 2 + 3 + 4 values per line in 2-D
    OrvStatus st = "-";
    OrvSolution* keep = orv_NewSolution();
    // A requested size of 0 returns null and leaves the status alone.
    EXPECT_EQ(orv_ReadSolutionKeyword(msh, keep, 62, 3, 0, types, 6, 0, 1, 2, 0, 0.0, st), nullptr);
    EXPECT_STREQ(st, "-"); // no value per line: nothing made, no text
    // A size of 10 against the computed 9 is refused with a message, and nothing is attached to
    // `keep`.
    EXPECT_EQ(orv_ReadSolutionKeyword(msh, keep, 62, 3, 10, types, 6, 0, 1, 2, 0, 0.0, st),
              nullptr);
    EXPECT_STREQ(st, "Invalid size of solution for Type SolAtVertices : 9 and it should be 10 \n");
    EXPECT_EQ(keep->next, nullptr);

    // The iteration (5) and time (1.5) passed in are copied to each field made.
    OrvSolution* head = orv_ReadSolutionKeyword(msh, keep, 62, 3, 9, types, 6, 0, 1, 2, 5, 1.5, st);
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->typ, 2);
    EXPECT_EQ(head->next->typ, 3);
    EXPECT_EQ(head->next->next->typ, 4);
    EXPECT_EQ(head->next->next->next, keep); // in front of the list given
    EXPECT_EQ(head->iteration, 5);
    EXPECT_EQ(head->time, 1.5);
    // Entity 4, component 3 of the third field, of width 4: index 4*4+3 = 19, value from file
    // field 2.
    EXPECT_EQ(head->next->next->values[4 * 4 + 3], solValue(4, 0, 2, 3));
    kwf_CloseMesh(msh);
    orv_FreeSolutionList(head);
}

} // namespace

namespace {

// Values of every field of a list, in list order.
std::vector<double> listValues(const OrvSolution* s)
{
    std::vector<double> out;
    for (; s; s = s->next) {
        const int64_t n =
            ((int64_t)s->nbrEnt + 1) * s->nbrNodes * orv_SolutionWidth(s->typ, s->dim);
        out.insert(out.end(), s->values, s->values + n);
    }
    return out;
}

// Loads the ASCII files with one thread, then with their keywords split over
// several threads in small pieces: the records are the same.
TEST(OpenSolution, ThreadsLoadTheSameRecord)
{
    for (const char* name : {"allkinds_v2", "allkinds_v4"}) {
        SCOPED_TRACE(name);
        Record one, many;
        OrvStatus st;
        // This setting takes no record, so it applies to every later read; it is set to serial
        // here, parallel before the second load, and back to 0, 0, 0 afterwards.
        kwf_SetParallelRead(1, -1, -1);
        ASSERT_EQ(orv_OpenMesh(one.obj, file(std::string(name) + ".mesh").c_str(), st), 0) << st;
        // Swallows the node-position notices of both loads; the text is discarded at the next
        // capture end.
        testing::internal::CaptureStdout();
        ASSERT_EQ(orv_OpenSolution(one.obj, file(std::string(name) + ".sol").c_str(), st), 0) << st;
        kwf_SetParallelRead(2, 256, 1);
        ASSERT_EQ(orv_OpenMesh(many.obj, file(std::string(name) + ".mesh").c_str(), st), 0) << st;
        ASSERT_EQ(orv_OpenSolution(many.obj, file(std::string(name) + ".sol").c_str(), st), 0)
            << st;
        testing::internal::GetCapturedStdout();
        kwf_SetParallelRead(0, 0, 0);
        // 701 vertex slots of 3 coordinates, slot 0 included.
        EXPECT_EQ(std::vector<double>(one->verCrd, one->verCrd + 3 * 701),
                  std::vector<double>(many->verCrd, many->verCrd + 3 * 701));
        // Type codes 2 to 31 cover the element kinds; 5 has no entities, as the record tests show.
        for (int typ = 2; typ <= 31; typ++) {
            if (typ == 5)
                continue;
            SCOPED_TRACE(typ);
            int n1 = 0, p1 = 0, n2 = 0, p2 = 0;
            const int* a = static_cast<const int*>(orv_GetIndicesArray(one.obj, typ, &n1, &p1, st));
            const int* b =
                static_cast<const int*>(orv_GetIndicesArray(many.obj, typ, &n2, &p2, st));
            ASSERT_TRUE(a && b && n1 == n2 && p1 == p2);
            // Index arrays hold `p` values for each of `n + 1` slots.
            EXPECT_EQ(std::vector<int>(a, a + (n1 + 1) * p1),
                      std::vector<int>(b, b + (n2 + 1) * p2));
            const int* ra = orv_GetReferenceArray(one.obj, typ, st);
            const int* rb = orv_GetReferenceArray(many.obj, typ, st);
            EXPECT_EQ(std::vector<int>(ra, ra + n1 + 1), std::vector<int>(rb, rb + n2 + 1));
        }
        EXPECT_EQ(listValues(one->verSol), listValues(many->verSol));
        for (const KindList& k : kKindLists)
            EXPECT_EQ(listValues(one.obj->*k.list), listValues(many.obj->*k.list));
    }
}

} // namespace
