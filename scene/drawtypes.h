// Scene columns of the draw types: the element shape that decides which
// solutions a type takes, the program slot that draws it and its pass.
#ifndef BELUNE_SCENE_DRAWTYPES_H
#define BELUNE_SCENE_DRAWTYPES_H

enum { ORV_SHAPE_NONE = 0, ORV_SHAPE_EDGE, ORV_SHAPE_TRIANGLE, ORV_SHAPE_QUAD };

// Edges 2..4 and 35; triangles of every family; quadrilaterals of every
// family; ORV_SHAPE_NONE for everything else and outside 0..61.
int orv_DrawTypeShape(int type);
// Program slot (0..19) that draws the type, -1 for none.
int orv_DrawTypeProgram(int type);
// Pass (index into kScenePasses) of the type, -1 for none.
int orv_DrawTypePass(int type);

#endif
