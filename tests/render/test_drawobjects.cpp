// Draw types, the draw-object factory and families, and the entity/draw
// type tables.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "render/drawobject.h"
#include "render/palette.h"
#include "render/typetables.h"

#include <cstdlib>

#include "render/groupbyref.h"

namespace {

struct TypeRow {
  int type;
  const char* name;
  int nodes;
  int degree;  // -1: not in the degree table
  bool hasClass;
};

// Every draw type with its name, node count, degree and whether the factory
// makes an object for it.
const TypeRow kTypes[] = {
    {0, "Vertex ", 1, -1, true},         {1, "Corner ", 1, -1, true},
    {2, "Edge ", 2, 1, true},            {3, "EdgeP2 ", 3, 2, true},
    {4, "EdgeP3 ", 4, 3, true},          {5, "NormalAtVertex ", 0, 0, false},
    {6, "Triangle ", 3, 1, true},        {7, "TriangleP2 ", 6, 2, true},
    {8, "TriangleP3 ", 10, 3, true},     {9, "Unknown ", 0, 0, true},
    {10, "SceneCenter ", 0, 0, true},    {11, "Quadrilateral ", 4, 1, true},
    {12, "QuadrilateralQ2 ", 9, 2, true}, {13, "QuadrilateralQ3 ", 16, 3, true},
    {14, "Tetrahedron ", 4, 1, false},   {15, "TetrahedronP2 ", 0, 0, false},
    {16, "TetrahedronP3 ", 0, 0, false}, {17, "TetrahedronP4 ", 0, 0, false},
    {18, "Hexahedron ", 8, 1, false},    {19, "HexahedronQ2 ", 0, 0, false},
    {20, "HexahedronQ3 ", 0, 0, false},  {21, "HexahedronQ4 ", 0, 0, false},
    {22, "Prism ", 6, 1, false},         {23, "PrismP2 ", 0, 0, false},
    {24, "PrismP3 ", 0, 0, false},       {25, "PrismP4 ", 0, 0, false},
    {26, "Pyramid ", 5, 1, false},       {27, "PyramidP2 ", 0, 0, false},
    {28, "PyramidP3 ", 0, 0, false},     {29, "PyramidP4 ", 0, 0, false},
    {30, "CutPlane ", 0, 0, true},       {31, "Solution ", 0, 0, true},
    {32, "Palette ", 4, 0, false},       {33, "Patch ", 3, 0, true},
    {34, "Unknown ", 0, 0, false},       {35, "EdgeP4 ", 5, 4, true},
    {36, "TriangleP4 ", 15, 4, true},    {37, "QuadrilateralQ4 ", 25, 4, true},
    {38, "CutTriangle ", 3, 1, true},    {39, "CutTriangleP2 ", 6, 2, true},
    {40, "CutTriangleP3 ", 10, 3, true}, {41, "CutTriangleP4 ", 15, 4, true},
    {42, "CutQuadrilateral ", 4, 1, true}, {43, "CutQuadrilateralQ2 ", 9, 2, true},
    {44, "CutQuadrilateralQ3 ", 16, 3, true}, {45, "CutQuadrilateralQ4 ", 25, 4, true},
    {46, "UsrCutTriangle ", 3, 1, true}, {47, "UsrCutTriangleP2 ", 6, 2, true},
    {48, "UsrCutTriangleP3 ", 10, 3, true}, {49, "UsrCutTriangleP4 ", 15, 4, true},
    {50, "UsrCutQuadrilateral ", 4, 1, true}, {51, "UsrCutQuadrilateralQ2 ", 9, 2, true},
    {52, "UsrCutQuadrilateralQ3 ", 16, 3, true}, {53, "UsrCutQuadrilateralQ4 ", 25, 4, true},
    {54, "SrfTriangle ", 3, 1, true},    {55, "SrfTriangleP2 ", 6, 2, true},
    {56, "SrfTriangleP3 ", 10, 3, true}, {57, "SrfTriangleP4 ", 15, 4, true},
    {58, "SrfQuadrilateral ", 4, 1, true}, {59, "SrfQuadrilateralQ2 ", 9, 2, true},
    {60, "SrfQuadrilateralQ3 ", 16, 3, true}, {61, "SrfQuadrilateralQ4 ", 25, 4, true},
};

// Family of the object the factory makes: which virtual slots it overrides
// shows through what the slots return after setPalette / setParents.
enum Family { Plain, Surface, Face, Patch };

Family expectedFamily(int type) {
  if ((type >= 6 && type <= 8) || (type >= 11 && type <= 13) || type == 36 || type == 37)
    return Surface;
  if (type >= 38 && type <= 61) return Face;
  if (type == 33) return Patch;
  return Plain;
}

TEST(DrawTypes, TableOfNamesNodeCountsDegreesAndClasses) {
  ASSERT_EQ(sizeof(kTypes) / sizeof(kTypes[0]), 62u);
  OrvDrawPalette palette;
  for (const TypeRow& row : kTypes) {
    SCOPED_TRACE("draw type " + std::to_string(row.type));
    EXPECT_STREQ(drawTypeName(row.type), row.name);
    EXPECT_EQ(DrawTypeNodeCount[row.type], row.nodes);
    if (row.degree >= 0) {
      EXPECT_EQ(DrawTypeDegree[row.type - 2], row.degree);
    }

    testing::internal::CaptureStdout();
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

    obj->setPalette(&palette);
    const Family fam = expectedFamily(row.type);
    EXPECT_EQ(obj->getPalette(), fam == Surface || fam == Face ? &palette : nullptr);
    obj->nbrEntities = 1;
    const int triple[3] = {7, 42, 3};
    obj->setParents(triple);
    int a = -5, b = -5, c = -5;
    obj->getParent(0, a, b, c);
    if (fam == Face) {
      EXPECT_EQ(a, 7);
      EXPECT_EQ(b, 42);
      EXPECT_EQ(c, 3);
    } else {
      EXPECT_EQ(a, -5);
      EXPECT_EQ(b, -5);
      EXPECT_EQ(c, -5);
    }
    EXPECT_EQ(obj->leaf(), obj.get());
    EXPECT_EQ(obj->getNbrPatch(), 0);
    EXPECT_EQ(obj->getPatches(), nullptr);
  }
}

TEST(DrawTypes, NamesOutsideTheTableAreUnknown) {
  for (int type : {-1, -1000, 62, 1 << 30}) {
    SCOPED_TRACE(type);
    EXPECT_STREQ(drawTypeName(type), "Unknown ");
    testing::internal::CaptureStdout();
    OrvDrawObject* obj = createDrawObject(type, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Warning no OrvDrawObject created !\n");
    EXPECT_EQ(obj, nullptr);
  }
}

TEST(DrawObjects, NewObjectHasItsDefaults) {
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
  for (float t : obj->trans_world) EXPECT_EQ(t, 0.0f);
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

TEST(DrawObjects, FaceParentsAreReplacedAndBoundsChecked) {
  OrvDrawSrfTriangleP2 face(4);
  int a = -1, b = -1, c = -1;
  // No parents yet: outputs unchanged.
  face.getParent(0, a, b, c);
  EXPECT_EQ(a, -1);

  face.nbrEntities = 2;
  const int first[6] = {7, 1, 0, 7, 2, 1};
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
  face.getParent(40, a, b, c);
  EXPECT_EQ(a, -9);
}

TEST(DrawObjects, PatchLeafAndComposite) {
  OrvDrawPatch patch(1);
  EXPECT_EQ(patch.leaf(), &patch);
  OrvDrawTriangle sub(2);
  OrvDrawObject* subs[1] = {&sub};
  patch.nbrPatch = 1;
  patch.patches = subs;
  EXPECT_EQ(patch.leaf(), nullptr);
  EXPECT_EQ(patch.getNbrPatch(), 1);
  EXPECT_EQ(patch.getPatches(), subs);

  OrvDrawComposite comp(5, 3, 9);
  EXPECT_EQ(comp.type, ORV_DRAW_COMPOSITE);
  EXPECT_EQ(comp.ref, 9);
  EXPECT_EQ(comp.count, 3);
  ASSERT_NE(comp.items, nullptr);
  ASSERT_NE(comp.objects, nullptr);
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(comp.items[i], 0);
    EXPECT_EQ(comp.objects[i], nullptr);
  }
  OrvDrawComposite empty(5, 0, 9);
  EXPECT_EQ(empty.count, 0);
  EXPECT_EQ(empty.items, nullptr);
}

TEST(DrawObjects, GLFunctionWarnings) {
  OrvDrawEdge edge(1);
  testing::internal::CaptureStdout();
  edge.setGLfunc(nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "  ## warning : openGL context is not active (recall setGLfunc after initialization "
            "of the graphics window) \n");
  testing::internal::CaptureStdout();
  EXPECT_FALSE(edge.hasGL());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  edge.warnNoGL = true;
  testing::internal::CaptureStdout();
  EXPECT_FALSE(edge.hasGL());
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "  ## warning: OrvDrawObject: openGL functions are unset ==> no display !\n");
}

// ---------------------------------------------------------- type tables ----

TEST(TypeTables, EntityAndDrawTypesTranslate) {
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
    const int draw = orv_EntityToDrawType(83 + k);
    EXPECT_GE(draw, 46);
    EXPECT_LE(draw, 53);
    EXPECT_EQ(orv_DrawToEntityType(draw), 0);
  }
  EXPECT_EQ(orv_EntityToDrawType(89), 49);
  EXPECT_EQ(orv_EntityToDrawType(90), 53);
  // Draw types that are no entity kind, and the odd ones.
  EXPECT_EQ(orv_DrawToEntityType(10), 1);
  EXPECT_EQ(orv_DrawToEntityType(33), 5);
  for (int t : {9, 30, 31, 32, 34, 62, 255, -1}) EXPECT_EQ(orv_DrawToEntityType(t), 0) << t;
}

TEST(TypeTables, EntityCodesWithoutDrawTypeGiveMinusOne) {
  int mapped = 0;
  for (int code = -3; code <= 131; code++) {
    const int d = orv_EntityToDrawType(code);
    if (d >= 0) mapped++;
  }
  EXPECT_EQ(mapped, 55);  // 30 mesh kinds, 24 viewer faces, 1 normal
  for (int code : {0, 5, 32, 39, 74, 99, 100, 127, 129, -1})
    EXPECT_EQ(orv_EntityToDrawType(code), -1) << code;
}

// A record as the mesh reader lays one out: nodes, then the reference byte.
struct TriRecord {
  int nodes[3];
  int8_t ref;
};

TEST(GroupByReference, GroupsAscendingWithInvalidEntitiesApart) {
  const TriRecord tris[5] = {{{1, 2, 3}, 3}, {{2, 3, 4}, -1}, {{4, 5, 6}, 3},
                             {{1, 0, 2}, 3}, {{5, 4, 3}, 2}};
  int nbrRefs = -1;
  int* refs = nullptr;
  ReferenceGroup* groups =
      groupByReference(ORV_DRAW_TRIANGLE, 5, 5, tris[0].nodes, tris[4].nodes, &tris[0].ref,
                       &tris[4].ref, nbrRefs, refs);
  ASSERT_NE(groups, nullptr);
  ASSERT_EQ(nbrRefs, 3);
  EXPECT_EQ(std::vector<int>(refs, refs + 3), (std::vector<int>{-1, 2, 3}));
  struct Want {
    std::vector<int> valid, invalid;
  } want[3] = {{{2}, {}}, {{5}, {}}, {{1}, {3, 4}}};  // vertex 6 and 0 are outside 1..5
  for (int i = 0; i < 3; i++) {
    SCOPED_TRACE(refs[i]);
    EXPECT_EQ(std::vector<int>(groups[i].validEntities, groups[i].validEntities + groups[i].nbrValid),
              want[i].valid);
    EXPECT_EQ(std::vector<int>(groups[i].invalidEntities,
                               groups[i].invalidEntities + groups[i].nbrInvalid),
              want[i].invalid);
  }
  orv_FreeReferenceGroups(groups, nbrRefs);
  free(refs);

  // A type without nodes checks none; one entity has stride 0.
  const int8_t oneRef[1] = {7};
  groups =
      groupByReference(ORV_DRAW_CUTPLANE, 0, 1, nullptr, nullptr, oneRef, oneRef, nbrRefs, refs);
  ASSERT_NE(groups, nullptr);
  ASSERT_EQ(nbrRefs, 1);
  EXPECT_EQ(refs[0], 7);
  EXPECT_EQ(groups[0].nbrValid, 1);
  orv_FreeReferenceGroups(groups, nbrRefs);
  free(refs);

  EXPECT_EQ(groupByReference(ORV_DRAW_TRIANGLE, 5, 0, tris[0].nodes, tris[0].nodes, &tris[0].ref,
                             &tris[0].ref, nbrRefs, refs),
            nullptr);
  EXPECT_EQ(nbrRefs, 0);
  EXPECT_EQ(refs, nullptr);
}

}  // namespace
