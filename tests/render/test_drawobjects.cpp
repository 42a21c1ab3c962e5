// Draw types, the draw-object factory and families, and the entity/draw
// type tables.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bezier/bezier.h"
#include "render/drawobject.h"
#include "render/palette.h"
#include "render/typetables.h"

#include <cstdlib>

#include "render/groupbyref.h"

namespace {

// One draw type as the table should describe it. Names keep the trailing blank that drawTypeName
// returns.
struct TypeRow {
    int type;
    const char* name;
    bool hasClass;
};

// Every draw type with its name and whether the factory makes an object for
// it. Node counts and degrees are derived from the names (below).
const TypeRow kTypes[] = {
    {0, "Vertex ", true},
    {1, "Corner ", true},
    {2, "Edge ", true},
    {3, "EdgeP2 ", true},
    {4, "EdgeP3 ", true},
    {5, "NormalAtVertex ", false},
    {6, "Triangle ", true},
    {7, "TriangleP2 ", true},
    {8, "TriangleP3 ", true},
    {9, "Unknown ", true},
    {10, "SceneCenter ", true},
    {11, "Quadrilateral ", true},
    {12, "QuadrilateralQ2 ", true},
    {13, "QuadrilateralQ3 ", true},
    {14, "Tetrahedron ", false},
    {15, "TetrahedronP2 ", false},
    {16, "TetrahedronP3 ", false},
    {17, "TetrahedronP4 ", false},
    {18, "Hexahedron ", false},
    {19, "HexahedronQ2 ", false},
    {20, "HexahedronQ3 ", false},
    {21, "HexahedronQ4 ", false},
    {22, "Prism ", false},
    {23, "PrismP2 ", false},
    {24, "PrismP3 ", false},
    {25, "PrismP4 ", false},
    {26, "Pyramid ", false},
    {27, "PyramidP2 ", false},
    {28, "PyramidP3 ", false},
    {29, "PyramidP4 ", false},
    {30, "CutPlane ", true},
    {31, "Solution ", true},
    {32, "Palette ", false},
    {33, "Patch ", true},
    {34, "Unknown ", false},
    {35, "EdgeP4 ", true},
    {36, "TriangleP4 ", true},
    {37, "QuadrilateralQ4 ", true},
    {38, "CutTriangle ", true},
    {39, "CutTriangleP2 ", true},
    {40, "CutTriangleP3 ", true},
    {41, "CutTriangleP4 ", true},
    {42, "CutQuadrilateral ", true},
    {43, "CutQuadrilateralQ2 ", true},
    {44, "CutQuadrilateralQ3 ", true},
    {45, "CutQuadrilateralQ4 ", true},
    {46, "UsrCutTriangle ", true},
    {47, "UsrCutTriangleP2 ", true},
    {48, "UsrCutTriangleP3 ", true},
    {49, "UsrCutTriangleP4 ", true},
    {50, "UsrCutQuadrilateral ", true},
    {51, "UsrCutQuadrilateralQ2 ", true},
    {52, "UsrCutQuadrilateralQ3 ", true},
    {53, "UsrCutQuadrilateralQ4 ", true},
    {54, "SrfTriangle ", true},
    {55, "SrfTriangleP2 ", true},
    {56, "SrfTriangleP3 ", true},
    {57, "SrfTriangleP4 ", true},
    {58, "SrfQuadrilateral ", true},
    {59, "SrfQuadrilateralQ2 ", true},
    {60, "SrfQuadrilateralQ3 ", true},
    {61, "SrfQuadrilateralQ4 ", true},
};

struct NodesAndDegree {
    int nodes;
    int degree; // -1: not in the degree table
};

// Nodes per element and degree of a draw type, from its name and the node
// orderings: an element of a shape and degree has orv_NodesPerElement
// nodes; volume kinds above degree 1 have 0 and degree 0; the palette bar is
// drawn as lines with adjacency (4), a patch as triangles.
NodesAndDegree expectedNodesAndDegree(int type, std::string name)
{
    // Vertex and corner hold one node. The -1 skips the degree check, since DrawTypeDegree starts
    // at type 2.
    if (type == ORV_DRAW_VERTEX || type == ORV_DRAW_CORNER)
        return {1, -1};
    if (type == ORV_DRAW_PALETTE)
        return {4, 0};
    if (type == ORV_DRAW_PATCH)
        return {orv_NodesPerElement(OrvShapeTriangle, 1), 0};
    // name is taken by value, so dropping the blank and the prefixes below leaves the caller's row
    // untouched.
    name.pop_back(); // the trailing blank
    // Prefixes are tried in turn on the shrinking name: "UsrCutTriangleP2" fails "Cut", loses
    // "UsrCut" and becomes "TriangleP2".
    for (const char* prefix : {"Cut", "UsrCut", "Srf"})
        if (name.rfind(prefix, 0) == 0)
            name = name.substr(strlen(prefix));
    int degree = 1;
    const size_t n = name.size();
    // A trailing P or Q with a digit 1 to 9 sets the degree and is cut off. "TriangleP2" becomes
    // "Triangle" with degree 2, while "Edge" keeps degree 1.
    if (n > 2 && (name[n - 2] == 'P' || name[n - 2] == 'Q') && name[n - 1] >= '1' &&
        name[n - 1] <= '9') {
        degree = name[n - 1] - '0';
        name.resize(n - 2);
    }
    struct Shape {
        const char* name;
        int shape;
        bool volume;
    } shapes[] = {{"Edge", OrvShapeEdge, false},
                  {"Triangle", OrvShapeTriangle, false},
                  {"Quadrilateral", OrvShapeQuadrilateral, false},
                  {"Tetrahedron", OrvShapeTetrahedron, true},
                  {"Pyramid", OrvShapePyramid, true},
                  {"Prism", OrvShapePrism, true},
                  {"Hexahedron", OrvShapeHexahedron, true}};
    for (const Shape& s : shapes) {
        if (name != s.name)
            continue;
        // Only degree-1 volumes, such as "Tetrahedron", get a node count; "TetrahedronP2" gives
        // {0, 0}.
        if (s.volume && degree > 1)
            return {0, 0};
        return {orv_NodesPerElement(s.shape, degree), degree};
    }
    return {0, 0}; // no elements: normals, iso-lines, scene centre, cut plane, ...
}

// Family of the object the factory makes: which virtual slots it overrides
// shows through what the slots return after setPalette / setParents.
OrvDrawFamily expectedFamily(int type)
{
    // Types 6 to 8 and 11 to 13 are the degree 1 to 3 triangles and quadrilaterals, and 36 and 37
    // their degree-4 forms. Types 38 to 61 are the cut, user-cut and surface faces.
    if ((type >= 6 && type <= 8) || (type >= 11 && type <= 13) || type == 36 || type == 37)
        return ORV_FAMILY_SURFACE;
    if (type >= 38 && type <= 61)
        return ORV_FAMILY_FACE;
    if (type == 33)
        return ORV_FAMILY_PATCH;
    return ORV_FAMILY_PLAIN;
}

TEST(DrawTypes, TableOfNamesNodeCountsDegreesAndClasses)
{
    // There are 62 rows, one per code 0 to 61. Each row is checked through its own type field, not
    // its position.
    ASSERT_EQ(sizeof(kTypes) / sizeof(kTypes[0]), 62u);
    OrvDrawPalette palette;
    for (const TypeRow& row : kTypes) {
        SCOPED_TRACE("draw type " + std::to_string(row.type));
        EXPECT_STREQ(drawTypeName(row.type), row.name);
        const NodesAndDegree want = expectedNodesAndDegree(row.type, row.name);
        EXPECT_EQ(DrawTypeNodeCount[row.type], want.nodes);
        if (want.degree >= 0) {
            // The degree table is indexed from draw type 2, hence row.type - 2.
            EXPECT_EQ(DrawTypeDegree[row.type - 2], want.degree);
        }

        testing::internal::CaptureStdout();
        // Output is captured so that the warning for a type without a class can be compared
        // exactly.
        std::unique_ptr<OrvDrawObject> obj(createDrawObject(row.type, 17));
        const std::string out = testing::internal::GetCapturedStdout();
        if (!row.hasClass) {
            EXPECT_EQ(obj, nullptr);
            EXPECT_EQ(out, "Warning no OrvDrawObject created !\n");
            continue;
        }
        ASSERT_NE(obj, nullptr);
        EXPECT_EQ(out, "");
        EXPECT_EQ(obj->type, row.type);
        EXPECT_EQ(obj->ref, 17);

        // The palette is kept only by the surface and face families; for the others getPalette
        // returns null.
        obj->setPalette(&palette);
        const OrvDrawFamily fam = expectedFamily(row.type);
        EXPECT_EQ(DrawTypes[row.type].family, fam);
        EXPECT_EQ(obj->getPalette(),
                  fam == ORV_FAMILY_SURFACE || fam == ORV_FAMILY_FACE ? &palette : nullptr);
        // With one entity, setParents takes the one triple given.
        obj->nbrEntities = 1;
        const int triple[3] = {7, 42, 3};
        obj->setParents(triple);
        // The -5 sentinels show that getParent on a non-face object leaves its outputs untouched.
        int a = -5, b = -5, c = -5;
        obj->getParent(0, a, b, c);
        if (fam == ORV_FAMILY_FACE) {
            EXPECT_EQ(a, 7);
            EXPECT_EQ(b, 42);
            EXPECT_EQ(c, 3);
        } else {
            EXPECT_EQ(a, -5);
            EXPECT_EQ(b, -5);
            EXPECT_EQ(c, -5);
        }
        // With no sub-patches every object is its own leaf, the patch included.
        EXPECT_EQ(obj->leaf(), obj.get());
        EXPECT_EQ(obj->getNbrPatch(), 0);
        EXPECT_EQ(obj->getPatches(), nullptr);
    }
}

TEST(DrawTypes, NamesOutsideTheTableAreUnknown)
{
    // 62 is one past the last draw type; 1 << 30 and -1000 are far outside.
    for (int type : {-1, -1000, 62, 1 << 30}) {
        SCOPED_TRACE(type);
        EXPECT_STREQ(drawTypeName(type), "Unknown ");
        testing::internal::CaptureStdout();
        std::unique_ptr<OrvDrawObject> obj = createDrawObject(type, 0);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "Warning no OrvDrawObject created !\n");
        EXPECT_EQ(obj, nullptr);
    }
}

TEST(DrawTypes, ProgramOfEachType)
{
    // The scene's program table: slot and the draw types it serves; every
    // other type is drawn by no program.
    const struct {
        int slot;
        std::vector<int> types;
    } programs[] = {{2, {1}},
                    {3, {2, 9}},
                    {4, {3}},
                    {5, {4}},
                    {6, {35}},
                    {7, {6, 38, 46, 54}},
                    {8, {11, 42, 50, 58}},
                    {9, {12, 43, 51, 59}},
                    {10, {13, 44, 52, 60}},
                    {11, {37, 45, 53, 61}},
                    {13, {0, 10}},
                    {14, {7, 39, 47, 55}},
                    {15, {8, 40, 48, 56}},
                    {16, {36, 41, 49, 57}},
                    {17, {33}},
                    {18, {30}},
                    {19, {32}}};
    // Every type starts at ORV_PROGRAM_NONE, and only the types listed above get a slot.
    std::vector<int> want(ORV_NBR_DRAW_TYPES, ORV_PROGRAM_NONE);
    for (const auto& p : programs)
        for (int t : p.types)
            want[t] = p.slot;
    for (int t = 0; t < ORV_NBR_DRAW_TYPES; t++)
        EXPECT_EQ(DrawTypes[t].program, want[t]) << t;
}

TEST(DrawTypes, PassesGiveTheFrameOrder)
{
    // Types drawn in a frame, sorted by pass and then by code, are the frame's
    // order of draw types.
    std::vector<int> order;
    // Passes are scanned from 1, and within a pass the types come in ascending code.
    for (int pass = 1; pass < ORV_NBR_PASSES; pass++)
        for (int t = 0; t < ORV_NBR_DRAW_TYPES; t++)
            if (DrawTypes[t].pass == pass)
                order.push_back(t);
    // Codes in the list rise only within a pass, so a drop marks a later pass. For example, 9
    // before 3 puts 3 in a pass after 9's, and 10 coming last after 33 puts the scene centre in
    // the highest pass used.
    const std::vector<int> frame = {32, 30, 38, 39, 40, 41, 42, 43, 44, 45, 0,  1,  2,  9,  3,
                                    4,  35, 6,  7,  8,  36, 11, 12, 13, 37, 46, 47, 48, 49, 50,
                                    51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 33, 10};
    EXPECT_EQ(order, frame);
    // A type is drawn exactly when a program serves it.
    for (int t = 0; t < ORV_NBR_DRAW_TYPES; t++)
        EXPECT_EQ(DrawTypes[t].pass == ORV_PASS_NONE, DrawTypes[t].program == ORV_PROGRAM_NONE)
            << t;
    // orv_DrawTypeInfo returns null outside 0 to ORV_NBR_DRAW_TYPES - 1, and a pointer into
    // DrawTypes inside that range.
    EXPECT_EQ(orv_DrawTypeInfo(-1), nullptr);
    EXPECT_EQ(orv_DrawTypeInfo(ORV_NBR_DRAW_TYPES), nullptr);
    EXPECT_EQ(orv_DrawTypeInfo(ORV_DRAW_SRFQUADQ4), &DrawTypes[ORV_DRAW_SRFQUADQ4]);
}

TEST(DrawObjects, NewObjectHasItsDefaults)
{
    std::unique_ptr<OrvDrawObject> obj(createDrawObject(ORV_DRAW_TRIANGLEP2, 3));
    ASSERT_NE(obj, nullptr);
    EXPECT_TRUE(obj->isVisible());
    EXPECT_FALSE(obj->HighLightAll);
    EXPECT_TRUE(obj->highlightIds.empty());
    EXPECT_EQ(obj->pickedIndex, -1);
    EXPECT_EQ(obj->pickX, -1);
    EXPECT_EQ(obj->pickY, -1);
    EXPECT_EQ(obj->nbrEntities, 0);
    EXPECT_EQ(obj->gl, nullptr);
    EXPECT_TRUE(obj->rot_world.isIdentity());
    for (float t : obj->trans_world)
        EXPECT_EQ(t, 0.0f);
    // 23 is binary 10111, so bits 1 to 3 hold 3, as checked below.
    EXPECT_EQ(obj->renderState.RenMod, 23);
    EXPECT_EQ((obj->renderState.RenMod >> 1) & 7, 3);
    EXPECT_TRUE(obj->renderState.LineOn);
    EXPECT_FALSE(obj->renderState.SolOn);
    EXPECT_TRUE(obj->renderState.PalOn);
    EXPECT_EQ(obj->renderState.ShaMod, 0);
    EXPECT_FLOAT_EQ(obj->renderState.WireSiz, 0.8f);
    EXPECT_FLOAT_EQ(obj->renderState.PointSize, 8.0f);
    EXPECT_EQ(obj->renderState.TessLevel, 4);
}

TEST(DrawObjects, FaceParentsAreReplacedAndBoundsChecked)
{
    OrvDrawSrfTriangleP2 face(4);
    int a = -1, b = -1, c = -1;
    // No parents yet: outputs unchanged.
    face.getParent(0, a, b, c);
    EXPECT_EQ(a, -1);

    face.nbrEntities = 2;
    const int first[6] = {7, 1, 0, 7, 2, 1};
    // Each setParents call replaces the stored triples: after the second call, index 0 gives 14,
    // not the first call's 7.
    face.setParents(first);
    face.nbrEntities = 3;
    const int second[9] = {14, 10, 3, 15, 20, 2, 16, 30, 1};
    face.setParents(second);
    struct Row {
        int i, a, b, c;
    } rows[] = {{0, 14, 10, 3}, {1, 15, 20, 2}, {2, 16, 30, 1}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.i);
        face.getParent(r.i, a, b, c);
        EXPECT_EQ(a, r.a);
        EXPECT_EQ(b, r.b);
        EXPECT_EQ(c, r.c);
    }
    // Out of range: outputs keep the last values.
    for (int i : {-1, 3, 100}) {
        a = b = c = -9;
        face.getParent(i, a, b, c);
        EXPECT_EQ(a, -9);
        EXPECT_EQ(b, -9);
        EXPECT_EQ(c, -9);
    }
    // The render overwrites nbrEntities; the stored parents keep their length.
    face.nbrEntities = 50;
    // 40 is below nbrEntities 50 but past the 3 stored triples, so the outputs stay -9.
    face.getParent(40, a, b, c);
    EXPECT_EQ(a, -9);
}

TEST(DrawObjects, PatchLeafAndComposite)
{
    OrvDrawPatch patch(1);
    EXPECT_EQ(patch.leaf(), &patch);
    OrvDrawTriangle sub(2);
    OrvDrawObject* subs[1] = {&sub};
    patch.nbrPatch = 1;
    patch.patches = subs;
    // Once it has sub-patches, the patch is no longer a leaf, and it hands back the array it was
    // given.
    EXPECT_EQ(patch.leaf(), nullptr);
    EXPECT_EQ(patch.getNbrPatch(), 1);
    EXPECT_EQ(patch.getPatches(), subs);

    OrvDrawComposite comp(5, 3, 9);
    EXPECT_EQ(comp.type, ORV_DRAW_COMPOSITE);
    EXPECT_EQ(comp.ref, 9);
    // The composite's type is ORV_DRAW_COMPOSITE and its ref is the third argument. The second
    // argument is the count, with each item starting at 0 and each object null.
    EXPECT_EQ(comp.count, 3);
    ASSERT_NE(comp.items, nullptr);
    ASSERT_NE(comp.objects, nullptr);
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(comp.items[i], 0);
        EXPECT_EQ(comp.objects[i], nullptr);
    }
    OrvDrawComposite empty(5, 0, 9);
    EXPECT_EQ(empty.count, 0);
    // A count of 0 leaves items null.
    EXPECT_EQ(empty.items, nullptr);
}

TEST(DrawObjects, GLFunctionWarnings)
{
    OrvDrawEdge edge(1);
    testing::internal::CaptureStdout();
    // setGLfunc with null warns at once on stdout.
    edge.setGLfunc(nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "  ## warning : openGL context is not active (recall setGLfunc after initialization "
              "of the graphics window) \n");
    testing::internal::CaptureStdout();
    // hasGL prints nothing unless warnNoGL is set; then it warns that no display will happen.
    EXPECT_FALSE(edge.hasGL());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    edge.warnNoGL = true;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(edge.hasGL());
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "  ## warning: OrvDrawObject: openGL functions are unset ==> no display !\n");
}

// ---------------------------------------------------------- type tables ----

TEST(TypeTables, EntityAndDrawTypesTranslate)
{
    // Entity codes 1 to 31 without 5, 75 to 82, 91 to 98 and 128, each paired with its draw type.
    struct Row {
        int entity;
        int draw;
    } rows[] = {{1, 0},   {2, 1},   {3, 2},   {4, 6},   {6, 11},  {7, 14},  {8, 26},  {9, 22},
                {10, 18}, {11, 3},  {12, 7},  {13, 12}, {14, 15}, {15, 19}, {16, 27}, {17, 23},
                {18, 4},  {19, 8},  {20, 13}, {21, 16}, {22, 20}, {23, 28}, {24, 24}, {25, 35},
                {26, 36}, {27, 37}, {28, 17}, {29, 21}, {30, 29}, {31, 25}, {75, 38}, {76, 42},
                {77, 39}, {78, 43}, {79, 40}, {80, 44}, {81, 41}, {82, 45}, {91, 54}, {92, 58},
                {93, 55}, {94, 59}, {95, 56}, {96, 60}, {97, 57}, {98, 61}, {128, 5}};
    // These pairs are inverse in both directions.
    for (const Row& r : rows) {
        SCOPED_TRACE("entity " + std::to_string(r.entity));
        EXPECT_EQ(orv_EntityToDrawType(r.entity), r.draw);
        EXPECT_EQ(orv_DrawToEntityType(r.draw), r.entity);
    }
    // User-cut faces map one way only.
    for (int k = 0; k < 8; k++) {
        // Entities 83 to 90 land in the user-cut draw types 46 to 53, whose reverse lookup gives
        // 0.
        const int draw = orv_EntityToDrawType(83 + k);
        EXPECT_GE(draw, 46);
        EXPECT_LE(draw, 53);
        EXPECT_EQ(orv_DrawToEntityType(draw), 0);
    }
    // 89 and 90 follow the same alternation as 81 and 82, giving the degree-4 triangle and
    // quadrilateral.
    EXPECT_EQ(orv_EntityToDrawType(89), 49);
    EXPECT_EQ(orv_EntityToDrawType(90), 53);
    // Draw types that are no entity kind, and the odd ones.
    EXPECT_EQ(orv_DrawToEntityType(10), 1);
    EXPECT_EQ(orv_DrawToEntityType(33), 5);
    // This includes codes past the table, 62 and 255, and also -1.
    for (int t : {9, 30, 31, 32, 34, 62, 255, -1})
        EXPECT_EQ(orv_DrawToEntityType(t), 0) << t;
}

TEST(TypeTables, EntityCodesWithoutDrawTypeGiveMinusOne)
{
    int mapped = 0;
    // Every code that gives a draw type is counted, over a sweep that reaches past the lowest and
    // highest mapped codes.
    for (int code = -3; code <= 131; code++) {
        const int d = orv_EntityToDrawType(code);
        if (d >= 0)
            mapped++;
    }
    EXPECT_EQ(mapped, 55); // 30 mesh kinds, 24 viewer faces, 1 normal
    // Codes in the gaps between mapped ranges and at both ends give -1.
    for (int code : {0, 5, 32, 39, 74, 99, 100, 127, 129, -1})
        EXPECT_EQ(orv_EntityToDrawType(code), -1) << code;
}

// A record as the mesh reader lays one out: nodes, then the reference byte.
struct TriRecord {
    int nodes[3];
    int8_t ref;
};

TEST(GroupByReference, GroupsAscendingWithInvalidEntitiesApart)
{
    const TriRecord tris[5] = {
        {{1, 2, 3}, 3}, {{2, 3, 4}, -1}, {{4, 5, 6}, 3}, {{1, 0, 2}, 3}, {{5, 4, 3}, 2}};
    int nbrRefs = -1;
    int* refs = nullptr;
    // The arguments are: type, 5 vertices (nodes 1 to 5 valid), 5 entities, first and last node
    // triple, and first and last ref. The stride follows from the first-to-last gap, which is why
    // one entity has stride 0 below.
    ReferenceGroup* groups = groupByReference(ORV_DRAW_TRIANGLE, 5, 5, tris[0].nodes, tris[4].nodes,
                                              &tris[0].ref, &tris[4].ref, nbrRefs, refs);
    ASSERT_NE(groups, nullptr);
    ASSERT_EQ(nbrRefs, 3);
    // References come back in ascending order, with -1 first.
    EXPECT_EQ(std::vector<int>(refs, refs + 3), (std::vector<int>{-1, 2, 3}));
    // Entities are numbered from 1. Ref -1 holds entity 2 and ref 2 holds entity 5. Ref 3 holds
    // entity 1 as valid and entities 3 and 4 as invalid.
    struct Want {
        std::vector<int> valid, invalid;
    } want[3] = {{{2}, {}}, {{5}, {}}, {{1}, {3, 4}}}; // vertex 6 and 0 are outside 1..5
    for (int i = 0; i < 3; i++) {
        SCOPED_TRACE(refs[i]);
        EXPECT_EQ(
            std::vector<int>(groups[i].validEntities, groups[i].validEntities + groups[i].nbrValid),
            want[i].valid);
        EXPECT_EQ(std::vector<int>(groups[i].invalidEntities,
                                   groups[i].invalidEntities + groups[i].nbrInvalid),
                  want[i].invalid);
    }
    // Groups are returned through orv_FreeReferenceGroups, and the reference array through free.
    orv_FreeReferenceGroups(groups, nbrRefs);
    free(refs);

    // A type without nodes checks none; one entity has stride 0.
    const int8_t oneRef[1] = {7};
    // Cut planes have no nodes, so with 0 vertices and null node pointers the single entity still
    // counts as valid.
    groups =
        groupByReference(ORV_DRAW_CUTPLANE, 0, 1, nullptr, nullptr, oneRef, oneRef, nbrRefs, refs);
    ASSERT_NE(groups, nullptr);
    ASSERT_EQ(nbrRefs, 1);
    EXPECT_EQ(refs[0], 7);
    EXPECT_EQ(groups[0].nbrValid, 1);
    orv_FreeReferenceGroups(groups, nbrRefs);
    free(refs);

    // With no entities the result is null groups, nbrRefs 0 and a null reference array.
    EXPECT_EQ(groupByReference(ORV_DRAW_TRIANGLE, 5, 0, tris[0].nodes, tris[0].nodes, &tris[0].ref,
                               &tris[0].ref, nbrRefs, refs),
              nullptr);
    EXPECT_EQ(nbrRefs, 0);
    EXPECT_EQ(refs, nullptr);
}

} // namespace
