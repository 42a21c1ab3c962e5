// Type-code tables, the status buffer and solution records.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "bezier/bezier.h"
#include "meshlib/meshlib.h"

namespace {

// The expected result of each code-table function for one code.
struct CodeRow {
    int typ;
    int deg, siz, sizElt, bezCoe, solTyp;
    const char* name;
};

// Every code of degree 1 to 4 and its neighbours, as the tables give them.
const CodeRow kCodes[] = {
    {0, 0, 0, 0, 0, 0, " Any       type   "},
    {1, 0, 0, 0, 0, 0, " Vertex           "},
    {2, 0, 0, 0, 0, 0, "unknown type"},
    {3, 1, 2, 2, 2, 100, " Edge             "},
    {4, 1, 3, 3, 3, 101, " Triangle         "},
    {5, 0, 0, 0, 0, 0, "unknown type"},
    {6, 1, 4, 4, 2, 102, " Quadrilateral    "},
    {7, 1, 4, 4, 4, 103, " Tetrahedra       "},
    {8, 1, 5, 5, 3, 104, " Pyramid          "},
    {9, 1, 6, 6, 4, 105, " Prism            "},
    {10, 1, 8, 8, 3, 106, " Hexahedra        "},
    {11, 2, 3, 2, 2, 107, " P2 Edge          "},
    {12, 2, 6, 3, 3, 108, " P2 Triangle      "},
    {13, 2, 9, 4, 2, 109, " Q2 Quadrilateral "},
    {14, 2, 10, 4, 4, 110, " P2 Tetrahedra    "},
    {15, 2, 27, 8, 3, 113, " Q2 Hexahedra     "},
    {16, 2, 14, 5, 3, 111, " P2 Pyramid       "},
    {17, 2, 18, 6, 4, 112, " P2 Prism         "},
    {18, 3, 4, 2, 2, 114, " P3 Edge          "},
    {19, 3, 10, 3, 3, 115, " P3 Triangle      "},
    {20, 3, 16, 4, 2, 116, " Q3 Quadrilateral "},
    {21, 3, 20, 4, 4, 117, " P3 Tetrahedra    "},
    {22, 3, 64, 8, 3, 120, " Q3 Hexahedra     "},
    {23, 3, 30, 5, 3, 118, " P3 Pyramid       "},
    {24, 3, 40, 6, 4, 119, " P3 Prism         "},
    {25, 4, 5, 2, 2, 121, " P4 Edge          "},
    {26, 4, 15, 3, 3, 122, " P4 Triangle      "},
    {27, 4, 25, 4, 2, 123, " Q4 Quadrilateral "},
    {28, 4, 35, 4, 4, 124, " P4 Tetrahedra    "},
    {29, 4, 125, 8, 3, 127, " Q4 Hexahedra     "},
    {30, 4, 55, 5, 3, 125, " P4 Pyramid       "},
    {31, 4, 75, 6, 4, 126, " P4 Prism         "},
    {32, 0, 6, 2, 0, 0, "unknown type"},   // P5 edge
    {36, 0, 216, 8, 0, 0, "unknown type"}, // Q5 hexahedron
    {39, 0, 0, 0, 0, 0, " Reference        "},
    {44, 0, 343, 8, 0, 0, "unknown type"},  // Q6 hexahedron
    {72, 0, 1331, 8, 0, 0, "unknown type"}, // Q10 hexahedron
    {73, 0, 506, 5, 0, 0, "unknown type"},  // P10 pyramid
    {74, 0, 726, 6, 0, 0, "unknown type"},  // P10 prism
    {75, 0, 0, 0, 0, 0, "unknown type"},
    {128, 0, 0, 0, 0, 0, "unknown type"},
    {-1, 0, 0, 0, 0, 0, "unknown type"},
};

TEST(TypeTables, EveryCodeOfTheTable)
{
    // Each code is checked against every lookup. Defined names are padded to exactly 18
    // characters. An ordering table exists only for the codes 3 to 31, except 5.
    for (const CodeRow& r : kCodes) {
        SCOPED_TRACE("typ " + std::to_string(r.typ));
        OrvStatus st = "untouched";
        EXPECT_EQ(orv_Typ2Deg(r.typ), r.deg);
        EXPECT_EQ(orv_EntTyp2Deg(r.typ), r.deg);
        EXPECT_EQ(orv_Typ2Siz(r.typ, st), r.siz);
        EXPECT_EQ(orv_Typ2SizElt(r.typ, st), r.sizElt);
        EXPECT_EQ(orv_Typ2NbrBezCoe(r.typ, st), r.bezCoe);
        EXPECT_EQ(orv_EntTyp2SolTyp(r.typ, st), r.solTyp);
        EXPECT_STREQ(orv_Typ2Name(r.typ), r.name);
        if (strcmp(r.name, "unknown type") != 0) {
            EXPECT_EQ(strlen(orv_Typ2Name(r.typ)), 18u);
        }
        const int* ordering = orv_Typ2Ordering(r.typ, st);
        EXPECT_EQ(ordering != nullptr, r.typ >= 3 && r.typ <= 31 && r.typ != 5);
    }
}

TEST(TypeTables, UndefinedCodesWriteTheirText)
{
    struct Row {
        int (*fn)(int, char*);
        int typ;
        const char* text;
    } rows[] = {
        {orv_Typ2Siz, 39, " orv_Typ2Siz is undefined for Typ 39 !\n"},
        {orv_Typ2Siz, 1, " orv_Typ2Siz is undefined for Typ 1 !\n"},
        {orv_Typ2SizElt, 5, " orv_Typ2SizElt is undefined for Typ 5 !\n"},
        {orv_Typ2NbrBezCoe, 32, " orv_Typ2NbrBezCoe is undefined for Typ 32 !\n"},
        {orv_EntTyp2SolTyp, 2, " orv_EntTyp2SolTyp is undefined for Typ 2 !\n"},
    };
    // An undefined code returns 0 and writes "<function> is undefined for Typ N !" into the
    // status. It also returns 0 when the status is null.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        OrvStatus st = "";
        EXPECT_EQ(r.fn(r.typ, st), 0);
        EXPECT_STREQ(st, r.text);
        EXPECT_EQ(r.fn(r.typ, nullptr), 0); // a null status is accepted
    }
    OrvStatus st = "";
    EXPECT_EQ(orv_Typ2Ordering(128, st), nullptr);
    EXPECT_STREQ(st, " orv_Typ2Ordering is undefined for Typ 128 !\n");
    // valid code, but no status: null
    EXPECT_EQ(orv_Typ2Ordering(12, nullptr), nullptr);
}

TEST(TypeTables, OrderingIsTheSystemNodeTable)
{
    OrvStatus st;
    // Pointer equality: orv_Typ2Ordering returns NodeToLattice's own table for the shape and
    // degree, not a copy.
    EXPECT_EQ(orv_Typ2Ordering(12, st), NodeToLattice(OrvShapeTriangle, 2));
    EXPECT_EQ(orv_Typ2Ordering(15, st), NodeToLattice(OrvShapeHexahedron, 2));
    EXPECT_EQ(orv_Typ2Ordering(16, st), NodeToLattice(OrvShapePyramid, 2));
    EXPECT_EQ(orv_Typ2Ordering(31, st), NodeToLattice(OrvShapePrism, 4));
}

TEST(TypeTables, SolutionTypeCodes)
{
    struct Row {
        int solTyp, degree, nbrNod, entTyp;
    } rows[] = {
        {103, 0, 1, 0},   {104, 2, 14, 16},    {99, 2, 0, 0},    {100, 1, 2, 3},
        {101, 5, 21, 33}, {108, 1, 3, 4},      {108, 11, 78, 0}, {101, 0, 1, 0},
        {103, 3, 20, 21}, {103, 7, 120, 50},   {106, 2, 27, 15}, {113, 2, 27, 15},
        {105, 2, 18, 17}, {127, 10, 1331, 72}, {128, 1, 0, 0},   {124, 4, 35, 28},
    };
    // Node counts follow the shape and degree. Triangle degree 5 has (6×7)/2 = 21 nodes,
    // tetrahedron degree 7 has (8×9×10)/6 = 120, and hexahedron degree 10 has 11³ = 1331. Degree 0
    // gives one node and no entity. Triangle degree 11 counts 78 nodes but has no entity code.
    // Codes 106 and 113 both lead to 15 at degree 2.
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.solTyp) + " degree " + std::to_string(r.degree));
        EXPECT_EQ(orv_SolTyp2NbrNod(r.solTyp, r.degree), r.nbrNod);
        EXPECT_EQ(orv_SolTypDeg2EntTyp(r.solTyp, r.degree), r.entTyp);
        EXPECT_EQ(orv_SolTyp2EntTyp(r.solTyp, r.degree), r.degree == 0 ? 0 : r.entTyp);
    }
}

TEST(TypeTables, EntityAndSolutionCodesAgree)
{
    // every element code of degree 1 to 4 goes to its solution type and back
    for (int typ = 3; typ <= 31; typ++) {
        // Code 5 has no entity and is skipped.
        if (typ == 5)
            continue;
        SCOPED_TRACE(typ);
        int solTyp = orv_EntTyp2SolTyp(typ, nullptr);
        EXPECT_EQ(orv_SolTypDeg2EntTyp(solTyp, orv_Typ2Deg(typ)), typ);
        EXPECT_EQ(orv_SolTyp2NbrNod(solTyp, orv_Typ2Deg(typ)), orv_Typ2Siz(typ, nullptr));
    }
}

TEST(TypeTables, ConstantCodes)
{
    EXPECT_EQ(orv_TypAny(), 0);
    EXPECT_EQ(orv_TypVertex(), 1);
    EXPECT_EQ(orv_TypQuadrilateral(), 6);
    EXPECT_EQ(orv_TypHexahedronQ2(), 15);
    EXPECT_EQ(orv_TypPyramidP3(), 23);
    EXPECT_EQ(orv_TypPrismP4(), 31);
    EXPECT_EQ(orv_TypReference(), 39);
    // Both reference accessors return 39.
    EXPECT_EQ(orv_TypReference2(), 39);
}

TEST(StatusBuffer, MessageIsCutToItsHalf)
{
    OrvStatus st;
    // Filling with 'x' exposes any write beyond a terminator. The 700-character text keeps 511
    // characters plus its terminator, and byte 512, where the name half begins, stays 'x'.
    memset(st, 'x', sizeof(st));
    std::string longText(700, 'a');
    orv_SetStatusMessage(st, "%s", longText.c_str());
    EXPECT_EQ(strlen(st), 511u);
    EXPECT_EQ(st[512], 'x'); // the name half is not touched
    orv_SetStatusName(st, "%s", longText.c_str());
    EXPECT_EQ(strlen(orv_StatusName(st)), 511u);
    EXPECT_EQ(strlen(orv_StatusMessage(st)), 511u);

    orv_SetStatusMessage(st, "Cannot open %s %d\n", "x.mesh", 3);
    EXPECT_STREQ(st, "Cannot open x.mesh 3\n");
    // The name is passed through "%s", so the '%' in the file name is kept literally.
    orv_SetStatusName(st, "%s", "dir/a%d.meshb"); // never used as a format
    EXPECT_STREQ(orv_StatusName(st), "dir/a%d.meshb");

    // Null buffers are ignored. orv_ErrNullStatus returns the same 2 that other calls return on
    // null input.
    orv_SetStatusMessage(nullptr, "%s", "nothing");
    orv_SetStatusName(nullptr, "%s", "nothing");
    EXPECT_EQ(orv_ErrNullStatus(), 2);
}

TEST(SolutionRecords, NewPushAndFree)
{
    // A new record starts all-zero with null links. A pushed record becomes the new head and links
    // to the old one.
    OrvSolution* a = orv_NewSolution();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->next, nullptr);
    EXPECT_EQ(a->values, nullptr);
    EXPECT_EQ(a->own | a->dim | a->nbrEnt | a->typ | a->iteration | a->degree | a->nbrNodes, 0);
    EXPECT_EQ(a->time, 0.0);

    OrvSolution* b = orv_PushNewSolution(a);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->next, a);
    EXPECT_EQ(b->values, nullptr);

    // a record that does not own its values leaves them to their owner
    double* callerValues = static_cast<double*>(malloc(4 * sizeof(double)));
    callerValues[3] = 7.0;
    a->own = 0;
    a->values = callerValues;
    b->own = 1;
    b->values = static_cast<double*>(malloc(2 * sizeof(double)));
    // Freeing from b walks the whole list, releasing only the values a record owns.
    orv_FreeSolutionList(b); // sanitizer: b's values freed, callerValues not
    EXPECT_EQ(callerValues[3], 7.0);
    free(callerValues);

    orv_FreeSolutionList(nullptr);
    orv_FreeSolutions(nullptr);
}

TEST(SolutionRecords, WidthByTypeAndDimension)
{
    struct Row {
        int typ, dim, width;
    } rows[] = {{1, 2, 1}, {1, 3, 1}, {2, 2, 2}, {2, 3, 3}, {3, 2, 3}, {3, 3, 6},
                {4, 2, 4}, {4, 3, 9}, {2, 0, 3}, {5, 3, 0}, {0, 2, 0}};
    // Scalar (1) gives width 1 and vector (2) gives width dim. Symmetric (3) gives dim(dim+1)/2: 3
    // in 2-D, 6 in 3-D. Full (4) gives dim²: 4 in 2-D, 9 in 3-D. Vector with dim 0 gives 3, as in
    // 3-D. Codes 5 and 0 give 0.
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.typ) + "/" + std::to_string(r.dim));
        EXPECT_EQ(orv_SolutionWidth(r.typ, r.dim), r.width);
    }
}

} // namespace
