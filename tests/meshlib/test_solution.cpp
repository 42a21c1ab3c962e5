// Solution access and derived arrays on records built in memory.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "meshlib/meshlib.h"
#include "record_builder.h"

using meshtest::pushField;
using meshtest::Record;

namespace {

// Every output starts at -1, so a value the call writes shows up. The failing rows expect nbrEnt
// and nbrNodes to be reset to 0.
struct Outputs {
    int nbrEnt = -1, typ = -1, iteration = -1, degree = -1, nbrNodes = -1;
    double time = -1;
};

// Forwards to orv_GetSolutionArray, collecting every output in o.
double* getArray(OrvObject* obj, int solTyp, int i, Outputs& o, char* status)
{
    return orv_GetSolutionArray(obj, solTyp, i, &o.nbrEnt, &o.typ, &o.iteration, &o.time, &o.degree,
                                &o.nbrNodes, status);
}

TEST(SolutionAccess, FieldsByNumberAndType)
{
    Record r;
    r->dim = 3;
    r->nbrVer = 2;
    // list order: the field pushed last is field 1
    OrvSolution* second = pushField(&r->verSol, 2, 3, 1, 0, {1, 2, 3, 4, 5, 6}, 3);
    OrvSolution* first = pushField(&r->verSol, 1, 3, 1, 0, {10, 20}, 1);
    first->iteration = 12;
    first->time = 0.5;
    // Named tri, but pushed onto the Q2 quadrilateral list and read back with solution code 109.
    // The type tables map entity code 13 to that code.
    OrvSolution* tri = pushField(&r->quaQ2Sol, 1, 3, 9, 2, std::vector<double>(18, 1.0), 1);

    OrvStatus st = "-";
    Outputs o;
    // Code 99 serves the vertex fields, numbered from 1 at the list head. The call returns the
    // stored values pointer itself, with the iteration and time set on the record.
    EXPECT_EQ(getArray(r.obj, 99, 1, o, st), first->values);
    EXPECT_EQ(o.nbrEnt, 2);
    EXPECT_EQ(o.typ, 1);
    EXPECT_EQ(o.iteration, 12);
    EXPECT_EQ(o.time, 0.5);
    EXPECT_EQ(getArray(r.obj, 99, 2, o, st), second->values);
    EXPECT_EQ(o.typ, 2);
    EXPECT_EQ(getArray(r.obj, 109, 1, o, st), tri->values);
    EXPECT_EQ(o.degree, 2);
    EXPECT_EQ(o.nbrNodes, 9);
    // The count is 2 although three fields exist, so the quadrilateral field is not counted here.
    EXPECT_EQ(orv_GetNumberOfSolutions(r.obj), 2);
    // Successful lookups leave the status buffer untouched.
    EXPECT_STREQ(st, "-");

    // These are failing requests. One past the last field fails quietly. Two past the last, or
    // field 0, also prints a warning. An empty list writes only the status. Codes 100, 114 and 128
    // are reported as undefined. Code 0 returns null but leaves the status as it was.
    struct Row {
        const char* name;
        int solTyp, field;
        const char* text;
        const char* printed;
    } rows[] = {
        {"one beyond", 99, 3, "Invalid request to get a solution\n", ""},
        {"two beyond", 99, 4, "Invalid request to get a solution\n",
         " warning : unsucessfully attempting to access to solution 4\n"},
        {"below one", 99, 0, "Invalid request to get a solution\n",
         " warning : unsucessfully attempting to access to solution 0\n"},
        {"empty list", 101, 1, "Invalid request to get a solution\n", ""},
        {"edge fields", 100, 1, " orv_GetSolutionArray is undefined for Typ 100 !\n", ""},
        {"P3 edge fields", 114, 1, " orv_GetSolutionArray is undefined for Typ 114 !\n", ""},
        {"beyond the table", 128, 1, " orv_GetSolutionArray is undefined for Typ 128 !\n", ""},
        {"code 0", 0, 1, "-", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The buffer is reset on each row so that a text left by an earlier row cannot satisfy the
        // check.
        strcpy(st, "-");
        testing::internal::CaptureStdout();
        EXPECT_EQ(getArray(r.obj, row.solTyp, row.field, o, st), nullptr);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), row.printed);
        EXPECT_STREQ(st, row.text);
        EXPECT_EQ(o.nbrEnt, 0);
        EXPECT_EQ(o.nbrNodes, 0);
    }
    EXPECT_EQ(getArray(nullptr, 99, 1, o, st), nullptr);
    EXPECT_STREQ(st, "NULL (OrvObject) parameter on input\n");
    // A null status still yields null with no crash.
    EXPECT_EQ(getArray(r.obj, 99, 1, o, nullptr), nullptr);
}

TEST(SolutionAccess, InfoOfTheServedLists)
{
    Record r;
    r->dim = 2;
    pushField(&r->tetSol, 3, 2, 1, 0, {1, 2, 3}, 3);
    OrvStatus st = "-";
    int n, size, it, deg, nod;
    double t;
    // Code 103 serves the tetrahedron list: one field, reported size 3.
    EXPECT_EQ(orv_GetSolutionInfo(r.obj, 103, 1, &n, &size, &it, &t, &deg, &nod, st), 0);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(size, 3);
    // Code 0 fails with 2 and writes nothing. Code 102 (quadrilaterals, empty here) writes an
    // undefined-type text and zeroes n.
    EXPECT_EQ(orv_GetSolutionInfo(r.obj, 0, 1, &n, &size, &it, &t, &deg, &nod, st), 2);
    EXPECT_STREQ(st, "-");
    EXPECT_EQ(orv_GetSolutionInfo(r.obj, 102, 1, &n, &size, &it, &t, &deg, &nod, st), 2);
    EXPECT_STREQ(st, " orv_GetSolutionInfo is undefined for Typ 102 !\n");
    EXPECT_EQ(n, 0);
}

TEST(SolutionAccess, DegreesOfEveryNonEmptyList)
{
    Record r;
    r->dim = 3;
    pushField(&r->verSol, 1, 3, 1, 0, {1}, 1); // the vertex list is not printed
    pushField(&r->triSol, 1, 3, 1, 0, {1}, 1);
    pushField(&r->triP2Sol, 1, 3, 10, 3, std::vector<double>(10, 0), 1);
    pushField(&r->hexQ4Sol, 1, 3, 1, 0, {1}, 1);
    pushField(&r->edgSol, 1, 3, 3, 2, {1, 2, 3}, 1);
    pushField(&r->quaQ2Sol, 1, 3, 9, 2, std::vector<double>(9, 0), 1);
    OrvStatus st;
    testing::internal::CaptureStdout();
    EXPECT_EQ(orv_PrintSolutionDegrees(r.obj, st), 0);
    // Lines follow a fixed list order, not push order: edges, P1 and P2 triangles, Q2
    // quadrilaterals, Q4 hexahedra. The vertex list is left out. Each line prints the degree given
    // when the field was pushed.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "  Degree of HOSolAtEdgesP1                2 \n"
              "  Degree of HOSolAtTrianglesP1            0 \n"
              "  Degree of HOSolAtTrianglesP2            3 \n"
              "  Degree of HOSolAtQuadrilateralsQ2       2 \n"
              "  Degree of HOSolAtHexahedraQ4            0 \n"
              "\n");
    EXPECT_EQ(orv_PrintSolutionDegrees(nullptr, st), 2);
    EXPECT_STREQ(st, "NULL (OrvObject) parameter on input\n");
    // A null object counts no solutions instead of failing.
    EXPECT_EQ(orv_GetNumberOfSolutions(nullptr), 0);
}

TEST(DerivedArrays, Norms)
{
    struct Row {
        int dim;
        std::vector<double> values; // one entity of two nodes
        double norms[2];
    } rows[] = {
        {2, {3, 4, 0, -2}, {5, 2}},
        {3, {1, 2, 2, 0, 0, -7}, {3, 7}},
    };
    // Each node's vector gives one norm. In 2-D, (3,4) gives 5 and (0,-2) gives 2. In 3-D, (1,2,2)
    // gives 3 and (0,0,-7) gives 7.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.dim);
        Record r;
        r->dim = row.dim;
        // Entity 0 is filled with 99 and entity 1 copied after it. Zeros in out[0] and out[1] then
        // show that slot 0 is skipped, not computed.
        std::vector<double> v(row.values.size() * 2, 99.0); // entity slot 0 unused
        std::copy(row.values.begin(), row.values.end(), v.begin() + (long)row.values.size());
        double* out = orv_SolutionNorm(r.obj, v.data(), 1, 2);
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(out[0], 0.0);
        EXPECT_EQ(out[1], 0.0);
        EXPECT_DOUBLE_EQ(out[2], row.norms[0]);
        EXPECT_DOUBLE_EQ(out[3], row.norms[1]);
        free(out);
    }
}

TEST(DerivedArrays, Determinants)
{
    struct Row {
        const char* name;
        int dim, typ;
        std::vector<double> m;
        double det;
    } rows[] = {
        {"symmetric 2-D", 2, 3, {2, 1, 3}, 5},
        {"full 2-D", 2, 4, {1, 2, 3, 4}, -2},
        {"symmetric 3-D identity", 3, 3, {1, 0, 0, 1, 0, 1}, 1},
        {"symmetric 3-D", 3, 3, {2, 1, 0, 2, 1, 2}, 4},
        {"full 3-D identity", 3, 4, {1, 0, 0, 0, 1, 0, 0, 0, 1}, 1},
        {"full 3-D", 3, 4, {2, 0, 1, 1, 3, 2, 1, 1, 2}, 6},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Record r;
        r->dim = row.dim;
        // One entity of zeros comes first, so out[1] holds the determinant of entity 1.
        std::vector<double> v(row.m.size(), 0.0);
        v.insert(v.end(), row.m.begin(), row.m.end());
        double* out = orv_SolutionDeterminant(r.obj, v.data(), 1, 1, row.typ);
        ASSERT_NE(out, nullptr);
        EXPECT_DOUBLE_EQ(out[1], row.det);
        free(out);
    }
}

TEST(DerivedArrays, ExtractListedEntities)
{
    std::vector<double> values = {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 5, 6};
    int list[2] = {4, 2};
    // The list gives output entity k the input entity list[k-1]: entity 4 (4,5,6), then entity 2
    // (2,2,2). Slot 0 of the output is not checked.
    double* out = orv_ExtractEntityValues(values.data(), 3, 2, list);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(std::vector<double>(out + 3, out + 9), std::vector<double>({4, 5, 6, 2, 2, 2}));
    free(out);
}

TEST(DerivedArrays, VertexFieldSpreadToElementNodes)
{
    Record r;
    r->dim = 2;
    // vector field on 3 vertices (2 components in 2-D)
    std::vector<double> field = {0, 0, 1, 10, 2, 20, 3, 30};
    // two triangles in record layout, the second with a node beyond the
    // vertex count and one below 1
    std::vector<int> nodes = {0, 0, 0, 1, 2, 3, 3, 4, 0};
    testing::internal::CaptureStdout();
    // Element 1 (nodes 1,2,3) copies their vectors. In element 2, node 3 copies (3,30). Node 4,
    // beyond the three vertices, and node 0, below 1, each print "error" and are left at zero.
    double* out = orv_SpreadVertexSolution(r.obj, field.data(), 3, 2, nodes.data(), 3, 2);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "error\nerror\n");
    ASSERT_NE(out, nullptr);
    // The first 6 values belong to element slot 0: 3 nodes of 2 components each.
    std::vector<double> got(out + 6, out + 18);
    EXPECT_EQ(got, std::vector<double>({1, 10, 2, 20, 3, 30, 3, 30, 0, 0, 0, 0}));
    free(out);

    // packed rows: element e's nodes at (e - 1) * p; scalar field
    std::vector<double> scalar = {0, 5, 6, 7};
    std::vector<int> packed = {3, 1, 2, 2};
    out = orv_SpreadVertexSolutionPacked(r.obj, scalar.data(), 3, 1, packed.data(), 2, 2);
    ASSERT_NE(out, nullptr);
    // Element 1 (nodes 3,1) gives 7,5 and element 2 (nodes 2,2) gives 6,6. The output is read from
    // offset 2, past slot 0.
    EXPECT_EQ(std::vector<double>(out + 2, out + 6), std::vector<double>({7, 5, 6, 6}));
    free(out);
}

TEST(SolutionAccess, CallersArrayAsAField)
{
    Record r;
    r->dim = 3;
    r->nbrQuaQ2 = 2;
    std::vector<double> values(3 * 9 * 3, 1.0);
    OrvStatus st = "-";
    // The three calls differ in one argument each. 26 instead of 27 fails the width check, and 3
    // instead of 2 fails the height check. The third call is accepted and stores the caller's
    // pointer with own 0 and the given iteration.
    EXPECT_EQ(orv_SetSolutionArray(r.obj, 13, 2, 2, 2, 9, 26, 0, 0.0, values.data(), st), 2);
    EXPECT_STREQ(st, " Invalid solutions size (width) \n");
    EXPECT_EQ(orv_SetSolutionArray(r.obj, 13, 2, 3, 2, 9, 27, 0, 0.0, values.data(), st), 2);
    EXPECT_STREQ(st, " Invalid solutions size (height) \n");
    EXPECT_EQ(orv_SetSolutionArray(r.obj, 13, 2, 2, 2, 9, 27, 4, 1.5, values.data(), st), 0);
    ASSERT_NE(r->quaQ2Sol, nullptr);
    EXPECT_EQ(r->quaQ2Sol->values, values.data());
    EXPECT_EQ(r->quaQ2Sol->own, 0);
    EXPECT_EQ(r->quaQ2Sol->iteration, 4);
    r->nbrEdg = 1;
    // Code 3 is refused once an edge exists.
    EXPECT_EQ(orv_SetSolutionArray(r.obj, 3, 1, 1, 0, 1, 1, 0, 0.0, values.data(), st), 2);
    EXPECT_STREQ(st, "solution creation not implemented \n");
    // no entities: nothing made
    EXPECT_EQ(orv_SetSolutionArray(r.obj, 4, 1, 0, 0, 1, 1, 0, 0.0, values.data(), st), 0);
    EXPECT_EQ(r->triSol, nullptr);
    // freeing the record leaves the caller's array alone (sanitizer checks)
}

TEST(SolutionAccess, NormalizedVertexFields)
{
    Record r;
    double pts[4] = {1, 10, 3, 30};
    double box[4] = {1, 3, 10, 30};
    // Two points with box {1,3,10,30}. The first field maps 1 to 0 and 3 to 1, and the second
    // field maps 30 to 1. The new fields carry iteration -1 and dim 3.
    EXPECT_EQ(orv_AddNormalizedVertexFields(r.obj, pts, box, 2), 0);
    ASSERT_NE(r->verSol, nullptr);
    ASSERT_NE(r->verSol->next, nullptr);
    EXPECT_EQ(r->verSol->values[1], 0.0);
    EXPECT_EQ(r->verSol->values[2], 1.0);
    EXPECT_EQ(r->verSol->next->values[2], 1.0);
    EXPECT_EQ(r->verSol->iteration, -1);
    EXPECT_EQ(r->verSol->dim, 3);
}

} // namespace
