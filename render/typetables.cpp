// Entity-code and draw-type tables of the viewer.
#include "render/typetables.h"

const int8_t EntityToDrawType[128] = {
    0, 1, 2, 6, -1, 11, 14, 26, 22, 18, 3, 7, 12, 15, 19, 27,  // codes 1..16
    23, 4, 8, 13, 16, 20, 28, 24, 35, 36, 37, 17, 21, 29, 25, -1,  // codes 17..32
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,  // codes 33..48
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,  // codes 49..64
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 38, 42, 39, 43, 40, 44,  // codes 65..80
    41, 45, 46, 50, 47, 51, 48, 52, 49, 53, 54, 58, 55, 59, 56, 60,  // codes 81..96
    57, 61, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,  // codes 97..112
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 5,  // codes 113..128
};

const uint8_t DrawToEntityType[62] = {
    1, 2, 3, 11, 18, 128, 4, 12, 19, 0,  // types 0..9
    1, 6, 13, 20, 7, 14, 21, 28, 10, 15,  // types 10..19
    22, 29, 9, 17, 24, 31, 8, 16, 23, 30,  // types 20..29
    0, 0, 0, 5, 0, 25, 26, 27, 75, 77,  // types 30..39
    79, 81, 76, 78, 80, 82, 0, 0, 0, 0,  // types 40..49
    0, 0, 0, 0, 91, 93, 95, 97, 92, 94,  // types 50..59
    96, 98,  // types 60..61
};

int orv_EntityToDrawType(int entityCode) {
  if (entityCode < 1 || entityCode > 128) return -1;
  return EntityToDrawType[entityCode - 1];
}

int orv_DrawToEntityType(int drawType) {
  if (drawType < 0 || drawType > 61) return 0;
  return DrawToEntityType[drawType];
}
