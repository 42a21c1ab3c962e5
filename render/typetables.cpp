// Bounded readers of the entity-code and draw-type tables (the tables are
// derived from the draw-type rows in drawtypes.cpp).
#include "render/typetables.h"

#include "render/drawtypes.h"

int orv_EntityToDrawType(int entityCode)
{
    if (entityCode < 1 || entityCode > 128)
        return -1;
    return EntityToDrawType[entityCode - 1];
}

int orv_DrawToEntityType(int drawType)
{
    if (drawType < 0 || drawType >= ORV_NBR_DRAW_TYPES)
        return 0;
    return DrawToEntityType[drawType];
}
