// Translation between the mesh library's entity codes and the draw types.
// The viewer adds its own entity codes 75..98 for faces derived from volume
// elements (cut, user-cut and boundary-surface faces, triangle then
// quadrilateral for degrees 1 to 4) and 128 for normals at vertices. Both
// tables come from the entity columns of the draw-type rows (drawtypes.h);
// they are not inverse everywhere: user-cut faces (46..53) report entity 0,
// the scene centre (10) reports vertices, the patch (33) reports code 5.
#ifndef BELUNE_RENDER_TYPETABLES_H
#define BELUNE_RENDER_TYPETABLES_H

#include <cstdint>

// Draw type of entity code c at index c - 1 (codes 1..128), -1 for none.
extern const int8_t (&EntityToDrawType)[128];
// Entity code of draw type t at index t (0..61), 0 for none.
extern const uint8_t (&DrawToEntityType)[62];

// Bounded readers: -1 for an entity code outside 1..128, 0 for a draw type
// outside 0..61.
int orv_EntityToDrawType(int entityCode);
int orv_DrawToEntityType(int drawType);

#endif
