// The mesh record: creation, release, counts, bounding box, summary, getters
// and the whole-array accessors, on records built in memory.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "meshlib/meshlib.h"
#include "record_builder.h"

using meshtest::Record;
using meshtest::setElements;
using meshtest::setVertices;

namespace {

// Two triangles and one quadrilateral over 5 vertices, 3 P2 edges.
void fillSmallMesh(OrvObject* obj)
{
    // Dimension 3, five vertices with references 1, 1, 2, 2 and 3. The coordinates span x 0..2, y
    // 0..1 and z -2..5, which the summary test prints.
    setVertices(obj, 3, {0, 0, 0, 1, 0, -2, 1, 1, 0, 0, 1, 5, 2, 0.5, 1}, {1, 1, 2, 2, 3});
    setElements(obj, &OrvObject::nbrTri, &OrvObject::triNod, &OrvObject::triRef, 3,
                {1, 2, 3, 1, 3, 4}, {10, 20});
    setElements(obj, &OrvObject::nbrQua, &OrvObject::quaNod, &OrvObject::quaRef, 4, {1, 2, 3, 4},
                {7});
    // Three P2 edges of 3 nodes each, all ending on vertex 5.
    setElements(obj, &OrvObject::nbrEdgP2, &OrvObject::edgP2Nod, &OrvObject::edgP2Ref, 3,
                {1, 2, 5, 2, 3, 5, 3, 4, 5}, {4, 5, 6});
}

// A new record is all zero bytes. Freeing it nulls the caller's pointer, so a second free, like a
// null argument, returns 2.
TEST(MeshRecord, NewRecordIsEmpty)
{
    OrvObject* obj = nullptr;
    ASSERT_EQ(orv_NewInterface(&obj), 0);
    ASSERT_NE(obj, nullptr);
    OrvObject zero;
    memset(&zero, 0, sizeof(zero));
    EXPECT_EQ(memcmp(obj, &zero, sizeof(zero)), 0);
    EXPECT_EQ(orv_FreeInterface(&obj), 0);
    EXPECT_EQ(obj, nullptr);
    EXPECT_EQ(orv_FreeInterface(&obj), 2);
    EXPECT_EQ(orv_FreeInterface(nullptr), 2);
    EXPECT_EQ(orv_NewInterface(nullptr), 2);
}

// Releasing mesh data must zero every byte of the record, including counts, solution lists and the
// reference hash. A null record returns 1 here, not 2.
TEST(MeshRecord, FreeMeshDataEmptiesArraysListsAndCounts)
{
    Record r;
    fillSmallMesh(r.obj);
    meshtest::pushField(&r->verSol, 1, 3, 1, 0, {1, 2, 3, 4, 5}, 1);
    meshtest::pushField(&r->triSol, 2, 3, 1, 0, {1, 2, 3, 4, 5, 6}, 3);
    r->refHash = hash_New(16, 16);
    EXPECT_EQ(orv_FreeMeshData(r.obj), 0);
    OrvObject zero;
    memset(&zero, 0, sizeof(zero));
    EXPECT_EQ(memcmp(r.obj, &zero, sizeof(zero)), 0); // counts go with arrays
    EXPECT_EQ(orv_FreeMeshData(nullptr), 1);
}

// Entity counts through named getters and the generic one. In the rows, type 1 gives the 5
// vertices, 4 the 2 triangles, 6 the quadrilateral and 11 the 3 P2 edges. Types 0, 2 and 12 count
// 0 without error; codes 5, 32, 39 and 128 are refused with 2 and a message.
TEST(MeshRecord, CountsThroughEveryGetter)
{
    Record r;
    fillSmallMesh(r.obj);
    r->nbrCor = 0;
    OrvStatus st;
    int n = -1;
    EXPECT_EQ(orv_GetNumberOfVertices(r.obj, &n, st), 0);
    EXPECT_EQ(n, 5);
    EXPECT_EQ(orv_GetNumberOfTriangles(r.obj, &n, st), 0);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(orv_GetNumberOfP2Edges(r.obj, &n, st), 0);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(orv_GetNumberOfQ4Hexahedra(r.obj, &n, st), 0);
    EXPECT_EQ(n, 0);

    struct Row {
        int typ, result, count;
        const char* text;
    } rows[] = {
        {0, 0, 0, nullptr},
        {1, 0, 5, nullptr},
        {2, 0, 0, nullptr},
        {4, 0, 2, nullptr},
        {6, 0, 1, nullptr},
        {11, 0, 3, nullptr},
        {12, 0, 0, nullptr},
        {5, 2, 0, "orv_GetNumberOfEntities is undefined for Typ 5 !\n"},
        {39, 2, 0, "orv_GetNumberOfEntities is undefined for Typ 39 !\n"},
        {128, 2, 0, "orv_GetNumberOfEntities is undefined for Typ 128 !\n"},
        {32, 2, 0, "orv_GetNumberOfEntities is undefined for Typ 32 !\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.typ);
        strcpy(st, "-");
        // The count is reset to -1 so that every row, refused ones included, must write it.
        n = -1;
        EXPECT_EQ(orv_GetNumberOfEntities(r.obj, row.typ, &n, st), row.result);
        EXPECT_EQ(n, row.count);
        EXPECT_STREQ(st, row.text ? row.text : "-");
    }
}

// A null count is reported even on a valid record. With a null status nothing is written but 2 is
// still returned. The generic count writes 0 to `n` even when the record is null.
TEST(MeshRecord, ArgumentChecksComeInOrder)
{
    Record r;
    OrvStatus st = "";
    int n = 5;
    EXPECT_EQ(orv_GetNumberOfVertices(r.obj, nullptr, st), 2);
    EXPECT_STREQ(st, "NULL (nbrEnt)   parameter on input\n");
    strcpy(st, "-");
    EXPECT_EQ(orv_GetNumberOfVertices(r.obj, nullptr, nullptr), 2);
    EXPECT_EQ(orv_GetNumberOfVertices(r.obj, &n, nullptr), 2);
    EXPECT_EQ(orv_GetNumberOfVertices(nullptr, &n, st), 2);
    EXPECT_STREQ(st, "NULL (OrvObject) parameter on input\n");
    strcpy(st, "-");
    EXPECT_EQ(orv_GetNumberOfEntities(nullptr, 1, &n, st), 2);
    EXPECT_EQ(n, 0);
    EXPECT_STREQ(st, "NULL (OrvObject) parameter on input\n");
    EXPECT_EQ(orv_GetDimension(r.obj, nullptr, st), 2);
    EXPECT_STREQ(st, "NULL (dim)   parameter on input\n");
    EXPECT_EQ(orv_GetBoundingBox(r.obj, nullptr, st), 2);
    EXPECT_STREQ(st, "NULL (bbox)   parameter on input\n");
    EXPECT_EQ(orv_PrintMeshInfo(nullptr, st), 2);
    EXPECT_EQ(orv_PrintMeshInfo(r.obj, nullptr), 2);
}

// The box is ordered x min, x max, y min, y max, z min, z max. The first vertex seeds all six, so
// a later NaN coordinate is skipped: in the NaN row, x stays at 1 while y and z still take 2 and
// 0.
TEST(MeshRecord, BoundingBox)
{
    struct Row {
        const char* name;
        std::vector<double> xyz;
        double box[6];
    } rows[] = {
        {"no vertex", {}, {0, 0, 0, 0, 0, 0}},
        {"one vertex", {1, 2, 3}, {1, 1, 2, 2, 3, 3}},
        {"planar", {0, 0, 0, -1, 4, 0, 3, -2, 0}, {-1, 3, -2, 4, 0, 0}},
        {"NaN after the first is ignored", {1, 1, 1, NAN, 2, 0}, {1, 1, 1, 2, 0, 1}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Record r;
        setVertices(r.obj, 3, row.xyz, std::vector<int>(row.xyz.size() / 3, 0));
        OrvStatus st;
        double box[6] = {9, 9, 9, 9, 9, 9};
        EXPECT_EQ(orv_GetBoundingBox(r.obj, box, st), 0);
        for (int i = 0; i < 6; i++)
            EXPECT_EQ(box[i], row.box[i]) << i;
    }
    // vertices counted but no coordinates at all: zeros, never garbage
    Record r;
    // A vertex count with no coordinate arrays must still give a zero box.
    r->nbrVer = 4;
    OrvStatus st;
    double box[6] = {9, 9, 9, 9, 9, 9};
    EXPECT_EQ(orv_GetBoundingBox(r.obj, box, st), 0);
    for (double v : box)
        EXPECT_EQ(v, 0.0);
}

// Only nonzero counts are printed, in a fixed order (vertices, P2 edges, triangles,
// quadrilaterals), followed by the bounding box.
TEST(MeshRecord, SummaryPrintsNonzeroCountsInOrder)
{
    Record r;
    fillSmallMesh(r.obj);
    OrvStatus st;
    testing::internal::CaptureStdout();
    EXPECT_EQ(orv_PrintMeshInfo(r.obj, st), 0);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "  Dimension 3  \n"
                   "  Number Of Vertices                      5 \n"
                   "  Number Of P2-Edges                      3 \n"
                   "  Number Of Triangles                     2 \n"
                   "  Number Of Quadrilaterals                1 \n"
                   "  x:[0 2] y:[0 1] z:[-2 5]\n"
                   "\n");

    // An empty record prints dimension 0 and a zero box, with no count lines.
    Record empty;
    testing::internal::CaptureStdout();
    EXPECT_EQ(orv_PrintMeshInfo(empty.obj, st), 0);
    out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "  Dimension 0  \n  x:[0 0] y:[0 0] z:[0 0]\n\n");
}

TEST(MeshRecord, ElementGetters)
{
    Record r;
    fillSmallMesh(r.obj);
    OrvStatus st = "";
    // 125 slots hold the nodes of the largest element the generic getter may copy.
    int nbr = 0, nod[125], ref = 0;
    EXPECT_EQ(orv_GetTriangle(r.obj, 2, &nbr, nod, &ref, st), 0);
    EXPECT_EQ(nbr, 3);
    EXPECT_EQ(nod[0], 1);
    EXPECT_EQ(nod[1], 3);
    EXPECT_EQ(nod[2], 4);
    EXPECT_EQ(ref, 20);
    // Type 11 is the P2 edges; edge 3 is (3, 4, 5) with reference 6.
    EXPECT_EQ(orv_GetEntityData(r.obj, 11, 3, &nbr, nod, &ref, st), 0);
    EXPECT_EQ(nbr, 3);
    EXPECT_EQ(nod[0], 3);
    EXPECT_EQ(nod[2], 5);
    EXPECT_EQ(ref, 6);

    struct Row {
        const char* name;
        int typ, i, result;
        const char* text;
    } rows[] = {
        {"above the count", 4, 3, 2, "Index-out-of-bound for triangle 3, must be in [1 2]\n"},
        {"zero", 6, 0, 2, "Index-out-of-bound for quadrilateral 0, must be in [1 1]\n"},
        {"empty kind", 25, 1, 2, "Index-out-of-bound for P4-edge 1, must be in [1 0]\n"},
        {"counted, no arrays", 15, 1, 2,
         "Q2-Hexahedron arrays are wrongly allocated, cannot access 1\n"},
        {"any type", 0, 1, 0, "-"},
        {"vertex", 1, 1, 2, "Vertex type is not allowed for generic function Orv_GetEntityData \n"},
        {"corner", 2, 1, 2, "Corner type is not allowed for generic function Orv_GetEntityData \n"},
        {"unused code", 5, 1, 2, "orv_GetEntityData is undefined for Typ 5 !\n"},
        {"degree 5", 33, 1, 2, "orv_GetEntityData is undefined for Typ 33 !\n"},
    };
    // Makes the "counted, no arrays" row reach the allocation check instead of the bounds check;
    // it is set back to 0 after the rows.
    r->nbrHexQ2 = 1; // a count without arrays, as a broken record would have
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        strcpy(st, "-");
        // Type 0 succeeds without writing a message, while vertices and corners are refused by the
        // generic getter.
        EXPECT_EQ(orv_GetEntityData(r.obj, row.typ, row.i, &nbr, nod, &ref, st), row.result);
        EXPECT_STREQ(st, row.text);
    }
    r->nbrHexQ2 = 0;
}

TEST(MeshRecord, VertexGetters)
{
    Record r;
    fillSmallMesh(r.obj);
    OrvStatus st = "";
    int nbr = 0, ref = 0;
    double crd[9];
    EXPECT_EQ(orv_GetVertex(r.obj, 2, &nbr, crd, &ref, st), 0);
    EXPECT_EQ(nbr, 3);
    EXPECT_EQ(crd[0], 1.0);
    EXPECT_EQ(crd[2], -2.0);
    EXPECT_EQ(ref, 1);
    EXPECT_EQ(orv_GetVertex(r.obj, 6, &nbr, crd, &ref, st), 2);
    EXPECT_STREQ(st, "Index-out-of-bound for vertex 6, must be in [1 5]\n");

    // The list is read in order and stops at the invalid index 0, so vertex 3 is copied and vertex
    // 5 never is.
    int list[3] = {3, 0, 5};
    int refs[3] = {0, 0, 0};
    EXPECT_EQ(orv_GetVertices(r.obj, 3, list, &nbr, crd, refs, st), 2);
    EXPECT_EQ(nbr, 3); // vertex 3 was copied before the failure
    EXPECT_EQ(crd[1], 1.0);
    EXPECT_EQ(refs[0], 2);
    EXPECT_STREQ(st, "Index-out-of-bound for vertex 0, must be in [1 5]\n");
    // An empty request with no list succeeds and reports 0.
    EXPECT_EQ(orv_GetVertices(r.obj, 0, nullptr, &nbr, crd, refs, st), 0);
    EXPECT_EQ(nbr, 0);
}

// The whole-array getters return the record's own arrays, so pointer equality is checked. Vertices
// report width 1 and triangles width 3.
TEST(MeshRecord, WholeArraysAreTheRecordsOwn)
{
    Record r;
    fillSmallMesh(r.obj);
    OrvStatus st = "-";
    int n = -1, p = -1;
    EXPECT_EQ(orv_GetIndicesArray(r.obj, 1, &n, &p, st), r->verCrd);
    EXPECT_EQ(n, 5);
    EXPECT_EQ(p, 1);
    EXPECT_EQ(orv_GetIndicesArray(r.obj, 4, &n, &p, st), r->triNod);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(p, 3);
    EXPECT_EQ(orv_GetIndicesArray(r.obj, 11, &n, &p, st), r->edgP2Nod);
    EXPECT_EQ(p, 3);
    // Type 128 is accepted but has nothing loaded, so it returns null with no message, as type 0
    // does; type 39 is refused with a message.
    EXPECT_EQ(orv_GetIndicesArray(r.obj, 128, &n, &p, st), nullptr); // no normals loaded
    EXPECT_EQ(n, 0);
    EXPECT_EQ(orv_GetIndicesArray(r.obj, 0, &n, &p, st), nullptr);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(p, 0);
    EXPECT_STREQ(st, "-");
    EXPECT_EQ(orv_GetIndicesArray(r.obj, 39, &n, &p, st), nullptr);
    EXPECT_STREQ(st, " orv_GetIndicesArray is undefined for Typ 39 !\n");

    strcpy(st, "-");
    // Reference arrays follow the same pattern: the record's own array, null without text for type
    // 0, and a message for 128 or a null record.
    EXPECT_EQ(orv_GetReferenceArray(r.obj, 1, st), r->verRef);
    EXPECT_EQ(orv_GetReferenceArray(r.obj, 6, st), r->quaRef);
    EXPECT_EQ(orv_GetReferenceArray(r.obj, 0, st), nullptr);
    EXPECT_STREQ(st, "-");
    EXPECT_EQ(orv_GetReferenceArray(r.obj, 128, st), nullptr);
    EXPECT_STREQ(st, " orv_GetReferenceArray is undefined for Typ 128 !\n");
    EXPECT_EQ(orv_GetReferenceArray(nullptr, 4, st), nullptr);
    EXPECT_STREQ(st, "NULL (OrvObject) parameter on input\n");
    EXPECT_EQ(orv_GetReferenceArray(r.obj, 4, nullptr), nullptr);

    // single-precision coordinates stand in when there are no double ones
    Record f;
    // One vertex with only float coordinates: slots 0 and 1, three floats each, so index 3 is
    // vertex 1's x. Both the array getter and the bounding box fall back to these floats.
    f->nbrVer = 1;
    f->verCrdFlt = static_cast<float*>(calloc(6, sizeof(float)));
    f->verCrdFlt[3] = 2.5f;
    EXPECT_EQ(orv_GetIndicesArray(f.obj, 1, &n, &p, st), f->verCrdFlt);
    double box[6];
    EXPECT_EQ(orv_GetBoundingBox(f.obj, box, st), 0);
    EXPECT_EQ(box[0], 2.5);
}

} // namespace
