// Scene columns of the draw types.
#include "scene/drawtypes.h"

#include "render/drawobject.h"

namespace {
// Signed bytes hold -1 for a type with no program or no pass.
struct Row {
  signed char shape, program, pass;
};
// Per draw type 0..61: shape, program slot, pass.
const Row kRows[ORV_NBR_DRAW_TYPES] = {
    {ORV_SHAPE_NONE, 13, 4},     {ORV_SHAPE_NONE, 2, 5},      {ORV_SHAPE_EDGE, 3, 6},
    {ORV_SHAPE_EDGE, 4, 8},      {ORV_SHAPE_EDGE, 5, 8},      {ORV_SHAPE_NONE, -1, -1},
    {ORV_SHAPE_TRIANGLE, 7, 9},  {ORV_SHAPE_TRIANGLE, 14, 10}, {ORV_SHAPE_TRIANGLE, 15, 10},
    {ORV_SHAPE_NONE, 3, 7},      {ORV_SHAPE_NONE, 13, 16},    {ORV_SHAPE_QUAD, 8, 11},
    {ORV_SHAPE_QUAD, 9, 11},     {ORV_SHAPE_QUAD, 10, 11},    {ORV_SHAPE_NONE, -1, -1},
    {ORV_SHAPE_NONE, -1, -1},    {ORV_SHAPE_NONE, -1, -1},    {ORV_SHAPE_NONE, -1, -1},
    {ORV_SHAPE_NONE, -1, -1},    {ORV_SHAPE_NONE, -1, -1},    {ORV_SHAPE_NONE, -1, -1},
    {ORV_SHAPE_NONE, -1, -1},    {ORV_SHAPE_NONE, -1, -1},    {ORV_SHAPE_NONE, -1, -1},
    {ORV_SHAPE_NONE, -1, -1},    {ORV_SHAPE_NONE, -1, -1},    {ORV_SHAPE_NONE, -1, -1},
    {ORV_SHAPE_NONE, -1, -1},    {ORV_SHAPE_NONE, -1, -1},    {ORV_SHAPE_NONE, -1, -1},
    {ORV_SHAPE_NONE, 18, 1},     {ORV_SHAPE_NONE, -1, -1},    {ORV_SHAPE_NONE, 19, 0},
    {ORV_SHAPE_NONE, 17, 14},    {ORV_SHAPE_NONE, -1, -1},    {ORV_SHAPE_EDGE, 6, 8},
    {ORV_SHAPE_TRIANGLE, 16, 10}, {ORV_SHAPE_QUAD, 11, 11},
    // 38..45 cut faces
    {ORV_SHAPE_TRIANGLE, 7, 2}, {ORV_SHAPE_TRIANGLE, 14, 2}, {ORV_SHAPE_TRIANGLE, 15, 2},
    {ORV_SHAPE_TRIANGLE, 16, 2}, {ORV_SHAPE_QUAD, 8, 2}, {ORV_SHAPE_QUAD, 9, 2},
    {ORV_SHAPE_QUAD, 10, 2}, {ORV_SHAPE_QUAD, 11, 2},
    // 46..53 user-cut faces
    {ORV_SHAPE_TRIANGLE, 7, 12}, {ORV_SHAPE_TRIANGLE, 14, 12}, {ORV_SHAPE_TRIANGLE, 15, 12},
    {ORV_SHAPE_TRIANGLE, 16, 12}, {ORV_SHAPE_QUAD, 8, 12}, {ORV_SHAPE_QUAD, 9, 12},
    {ORV_SHAPE_QUAD, 10, 12}, {ORV_SHAPE_QUAD, 11, 12},
    // 54..61 boundary faces
    {ORV_SHAPE_TRIANGLE, 7, 13}, {ORV_SHAPE_TRIANGLE, 14, 13}, {ORV_SHAPE_TRIANGLE, 15, 13},
    {ORV_SHAPE_TRIANGLE, 16, 13}, {ORV_SHAPE_QUAD, 8, 13}, {ORV_SHAPE_QUAD, 9, 13},
    {ORV_SHAPE_QUAD, 10, 13}, {ORV_SHAPE_QUAD, 11, 13},
};

// Types outside 0..ORV_NBR_DRAW_TYPES - 1 give null, which the three getters below turn into no
// shape, program -1 and pass -1.
const Row* row(int type) {
  if (type < 0 || type >= ORV_NBR_DRAW_TYPES) return nullptr;
  return &kRows[type];
}
}  // namespace

// ORV_SHAPE_NONE is 0, so type 14, whose row has no shape, reads the same as an out-of-range type
// such as 99.
int orv_DrawTypeShape(int type) { return row(type) ? row(type)->shape : 0; }
// Type 6, a triangle row, gives slot 7 in pass 9; type 38, the first cut-face row, keeps slot 7
// but is drawn in pass 2.
int orv_DrawTypeProgram(int type) { return row(type) ? row(type)->program : -1; }
int orv_DrawTypePass(int type) { return row(type) ? row(type)->pass : -1; }
