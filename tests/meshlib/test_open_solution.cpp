// Loading solution files: every version, list order, values, name
// completion, checks against the mesh, hostile files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "files.h"
#include "meshlib/meshlib.h"
#include "record_builder.h"

using meshtest::file;
using meshtest::Record;

namespace {

// Value the generator writes for component c of node k of field f of entity e.
double solValue(int e, int k, int f, int c)
{
    return e + 0.01 * k + 0.125 * c + 100.0 * f;
}

struct Field {
    int typ, degree, nbrNodes, width, fileField; // fileField: field index in its keyword
};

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
                double got = s->values[((size_t)e * want.nbrNodes + k) * want.width + c];
                // version 1 files hold single-precision reals
                ASSERT_NEAR(got, v, single ? 1e-6 * (1.0 + fabs(v)) : 0.0)
                    << "entity " << e << " node " << k << " component " << c;
            }
        }
    }
}

TEST(OpenSolution, EveryVersionFillsTheListsInOrder)
{
    const char* names[] = {"allkinds_v1.sol",  "allkinds_v1.solb", "allkinds_v2.sol",
                           "allkinds_v3.solb", "allkinds_v4.sol",  "allkinds_v4.solb",
                           "allkinds_swap.solb"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        Record r;
        OrvStatus st;
        ASSERT_EQ(orv_OpenMesh(r.obj, file("allkinds_v2.meshb").c_str(), st), 0);
        testing::internal::CaptureStdout();
        ASSERT_EQ(orv_OpenSolution(r.obj, file(name).c_str(), st), 0) << st;
        // one node-position keyword, of the right size: one notice
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "HO solution Nodes positions conversion not supported as F77 libraries are "
                  "not included in the project\n");
        EXPECT_EQ(std::string(orv_StatusName(st)), file(name));
        bool single = strstr(name, "_v1") != nullptr;

        // vertices: scalar, vector, symmetric and full matrix in file order
        const OrvSolution* v = r->verSol;
        expectField(v, {1, 0, 1, 1, 0}, 700, single);
        expectField(v->next, {2, 0, 1, 3, 1}, 700, single);
        expectField(v->next->next, {3, 0, 1, 6, 2}, 700, single);
        expectField(v->next->next->next, {4, 0, 1, 9, 3}, 700, single);
        EXPECT_EQ(v->next->next->next->next, nullptr);

        // degree-1 triangles: the "HOSolAt" field (visited last) comes first,
        // then the two "SolAt" fields in file order
        const OrvSolution* t = r->triSol;
        expectField(t, {1, 1, 3, 1, 0}, 2, single);
        expectField(t->next, {2, 0, 1, 3, 0}, 2, single);
        expectField(t->next->next, {1, 0, 1, 1, 1}, 2, single);
        EXPECT_EQ(t->next->next->next, nullptr);

        // high-order lists, with a solution degree of their own
        expectField(r->triP2Sol, {1, 2, 6, 1, 0}, 2, single);
        expectField(r->priSol, {1, 2, 18, 1, 0}, 2, single);
        expectField(r->hexQ3Sol, {1, 4, 125, 1, 0}, 2, single);
        expectField(r->pyrP4Sol, {1, 4, 55, 1, 0}, 2, single);
        expectField(r->edgP3Sol, {1, 3, 4, 1, 0}, 2, single);
        EXPECT_EQ(r->priP4Sol->next, nullptr);
        EXPECT_EQ(orv_GetNumberOfSolutions(r.obj), 4);
    }
}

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
        EXPECT_EQ(v->values[6 * 2 + 1], solValue(6, 0, 0, 1)); // vector: 2 components
        EXPECT_EQ(v->next->values[6 * 3 + 2], solValue(6, 0, 1, 2)); // symmetric: 3
        EXPECT_EQ(v->next->next->values[6 * 4 + 3], solValue(6, 0, 2, 3)); // matrix: 4
        EXPECT_EQ(r->triSol->values[2], solValue(2, 0, 0, 0));
        EXPECT_EQ(r->triSol->time, 0.0); // no "Time" in the file
        EXPECT_EQ(r->triSol->iteration, 0);

        // the arrays the viewer colours with
        int nbrEnt, typ, it, deg, nod;
        double time;
        double* vec = orv_GetSolutionArray(r.obj, 99, 1, &nbrEnt, &typ, &it, &time, &deg, &nod, st);
        ASSERT_NE(vec, nullptr);
        double* norm = orv_SolutionNorm(r.obj, vec, nbrEnt, nod);
        double x = solValue(3, 0, 0, 0), y = solValue(3, 0, 0, 1);
        EXPECT_DOUBLE_EQ(norm[3], std::sqrt(x * x + y * y));
        free(norm);
    }
}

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
    ASSERT_EQ(orv_OpenMesh(p.obj, file("completion/run.mesh.d/planar.meshb").c_str(), st), 0) << st;
    ASSERT_EQ(orv_OpenSolution(p.obj, file("completion/run.mesh.d/planar.meshb").c_str(), st), 0) << st;
    EXPECT_EQ(std::string(orv_StatusName(st)), file("completion/run.mesh.d/planar.solb"));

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

TEST(OpenSolution, HostileFilesFailWithTheirText)
{
    for (const meshtest::HostileRow& row : meshtest::hostileRows()) {
        if (row.mesh.empty())
            continue;
        SCOPED_TRACE(row.name);
        Record r;
        OrvStatus st;
        ASSERT_EQ(orv_OpenMesh(r.obj, file("hostile/" + row.mesh).c_str(), st), 0);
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

TEST(OpenSolution, ReadingOneKeywordChecksTheLineSize)
{
    int ver, dim;
    KwfMesh* msh = kwf_OpenMesh(file("planar.sol").c_str(), 1, &ver, &dim);
    ASSERT_NE(msh, nullptr);
    int types[3] = {2, 3, 4}; // 2 + 3 + 4 values per line in 2-D
    OrvStatus st = "-";
    OrvSolution* keep = orv_NewSolution();
    EXPECT_EQ(orv_ReadSolutionKeyword(msh, keep, 62, 3, 0, types, 6, 0, 1, 2, 0, 0.0, st), nullptr);
    EXPECT_STREQ(st, "-"); // no value per line: nothing made, no text
    EXPECT_EQ(orv_ReadSolutionKeyword(msh, keep, 62, 3, 10, types, 6, 0, 1, 2, 0, 0.0, st), nullptr);
    EXPECT_STREQ(st, "Invalid size of solution for Type SolAtVertices : 9 and it should be 10 \n");
    EXPECT_EQ(keep->next, nullptr);

    OrvSolution* head = orv_ReadSolutionKeyword(msh, keep, 62, 3, 9, types, 6, 0, 1, 2, 5, 1.5, st);
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->typ, 2);
    EXPECT_EQ(head->next->typ, 3);
    EXPECT_EQ(head->next->next->typ, 4);
    EXPECT_EQ(head->next->next->next, keep); // in front of the list given
    EXPECT_EQ(head->iteration, 5);
    EXPECT_EQ(head->time, 1.5);
    EXPECT_EQ(head->next->next->values[4 * 4 + 3], solValue(4, 0, 2, 3));
    kwf_CloseMesh(msh);
    orv_FreeSolutionList(head);
}

} // namespace
