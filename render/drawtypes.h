// The draw types: one row per type holds every fact the display keys on
// (name, nodes, degree, draw-object family and factory, buffer factory,
// entity codes, shader program, render pass). The per-type arrays and both
// factories are derived from the rows, so a fact is written once.
//
// Adding a column: add a field to OrvDrawTypeInfo, then one value to each of
// the 62 rows of DrawTypes in drawtypes.cpp. A row left without the value
// does not compile (missing-initialiser warning, an error under -Werror),
// and a row out of code order fails a static assertion.
#ifndef BELUNE_RENDER_DRAWTYPES_H
#define BELUNE_RENDER_DRAWTYPES_H

#include <cstdint>
#include <memory>

class OrvDrawObject;
class OrvBufferObject;

// Draw-type codes 0..61.
enum OrvDrawType {
    ORV_DRAW_VERTEX = 0,
    ORV_DRAW_CORNER = 1,
    ORV_DRAW_EDGE = 2,
    ORV_DRAW_EDGEP2 = 3,
    ORV_DRAW_EDGEP3 = 4,
    ORV_DRAW_NORMALATVERTEX = 5,
    ORV_DRAW_TRIANGLE = 6,
    ORV_DRAW_TRIANGLEP2 = 7,
    ORV_DRAW_TRIANGLEP3 = 8,
    ORV_DRAW_ISOLINE = 9,
    ORV_DRAW_SCENECENTER = 10,
    ORV_DRAW_QUAD = 11,
    ORV_DRAW_QUADQ2 = 12,
    ORV_DRAW_QUADQ3 = 13,
    ORV_DRAW_TETRAHEDRON = 14,
    ORV_DRAW_TETRAHEDRONP2 = 15,
    ORV_DRAW_TETRAHEDRONP3 = 16,
    ORV_DRAW_TETRAHEDRONP4 = 17,
    ORV_DRAW_HEXAHEDRON = 18,
    ORV_DRAW_HEXAHEDRONQ2 = 19,
    ORV_DRAW_HEXAHEDRONQ3 = 20,
    ORV_DRAW_HEXAHEDRONQ4 = 21,
    ORV_DRAW_PRISM = 22,
    ORV_DRAW_PRISMP2 = 23,
    ORV_DRAW_PRISMP3 = 24,
    ORV_DRAW_PRISMP4 = 25,
    ORV_DRAW_PYRAMID = 26,
    ORV_DRAW_PYRAMIDP2 = 27,
    ORV_DRAW_PYRAMIDP3 = 28,
    ORV_DRAW_PYRAMIDP4 = 29,
    ORV_DRAW_CUTPLANE = 30,
    ORV_DRAW_SOLUTION = 31,
    ORV_DRAW_PALETTE = 32,
    ORV_DRAW_PATCH = 33,
    ORV_DRAW_COMPOSITE = 34,
    ORV_DRAW_EDGEP4 = 35,
    ORV_DRAW_TRIANGLEP4 = 36,
    ORV_DRAW_QUADQ4 = 37,
    ORV_DRAW_CUTTRIANGLE = 38,
    ORV_DRAW_CUTTRIANGLEP2 = 39,
    ORV_DRAW_CUTTRIANGLEP3 = 40,
    ORV_DRAW_CUTTRIANGLEP4 = 41,
    ORV_DRAW_CUTQUAD = 42,
    ORV_DRAW_CUTQUADQ2 = 43,
    ORV_DRAW_CUTQUADQ3 = 44,
    ORV_DRAW_CUTQUADQ4 = 45,
    ORV_DRAW_USRCUTTRIANGLE = 46,
    ORV_DRAW_USRCUTTRIANGLEP2 = 47,
    ORV_DRAW_USRCUTTRIANGLEP3 = 48,
    ORV_DRAW_USRCUTTRIANGLEP4 = 49,
    ORV_DRAW_USRCUTQUAD = 50,
    ORV_DRAW_USRCUTQUADQ2 = 51,
    ORV_DRAW_USRCUTQUADQ3 = 52,
    ORV_DRAW_USRCUTQUADQ4 = 53,
    ORV_DRAW_SRFTRIANGLE = 54,
    ORV_DRAW_SRFTRIANGLEP2 = 55,
    ORV_DRAW_SRFTRIANGLEP3 = 56,
    ORV_DRAW_SRFTRIANGLEP4 = 57,
    ORV_DRAW_SRFQUAD = 58,
    ORV_DRAW_SRFQUADQ2 = 59,
    ORV_DRAW_SRFQUADQ3 = 60,
    ORV_DRAW_SRFQUADQ4 = 61,
    ORV_NBR_DRAW_TYPES = 62
};

// Family of the draw-object class of a type: which virtual operations the
// class overrides (see drawobject.h). NONE: the type has no class.
enum OrvDrawFamily : int8_t {
    ORV_FAMILY_NONE = 0,
    ORV_FAMILY_PLAIN,    // overrides nothing
    ORV_FAMILY_SURFACE,  // palette of the attached solution
    ORV_FAMILY_FACE,     // palette and the parent of each face
    ORV_FAMILY_PATCH,    // sub-objects
    ORV_FAMILY_PALETTE,  // OrvDrawPalette, made by its own constructors only
    ORV_FAMILY_COMPOSITE // OrvDrawComposite, made by its own constructor only
};

// Slots of the scene window's shader-program table, each with the name the
// program is built under. Slots 0, 1 and 12 hold no program.
enum OrvProgramSlot : int8_t {
    ORV_PROGRAM_NONE = -1,       // the type is never drawn
    ORV_PROGRAM_CORNER = 2,      // "CrnSha"
    ORV_PROGRAM_EDGE = 3,        // "EdgSha"
    ORV_PROGRAM_EDGEP2 = 4,      // "P2EdgSha"
    ORV_PROGRAM_EDGEP3 = 5,      // "P3EdgSha"
    ORV_PROGRAM_EDGEP4 = 6,      // "P4EdgSha"
    ORV_PROGRAM_TRIANGLE = 7,    // "TriSha"
    ORV_PROGRAM_QUAD = 8,        // "QuaSha"
    ORV_PROGRAM_QUADQ2 = 9,      // "Q2QuaSha"
    ORV_PROGRAM_QUADQ3 = 10,     // "Q3QuaSha"
    ORV_PROGRAM_QUADQ4 = 11,     // "Q4QuaSha"
    ORV_PROGRAM_POINT = 13,      // "PntSha"
    ORV_PROGRAM_TRIANGLEP2 = 14, // "P2TriSha"
    ORV_PROGRAM_TRIANGLEP3 = 15, // "P3TriSha"
    ORV_PROGRAM_TRIANGLEP4 = 16, // "P4TriSha"
    ORV_PROGRAM_PATCH = 17,      // "PatSha"
    ORV_PROGRAM_CUTPLANE = 18,   // "CliPSha"
    ORV_PROGRAM_PALETTE = 19,    // "PalSha"
    ORV_NBR_PROGRAMS = 20
};

// Passes of a frame in drawing order. A frame runs the passes in ascending
// order and, within one pass, its draw types in ascending code order. The
// cut plane clips every pass from VERTICES to PATCHES while it is shown.
enum OrvRenderPass : int8_t {
    ORV_PASS_NONE = 0,        // the type is never drawn
    ORV_PASS_PALETTE,         // 32 palette bar
    ORV_PASS_CUTPLANE,        // 30 cut-plane outline
    ORV_PASS_CUTFACES,        // 38..45 faces cut by the plane, unclipped
    ORV_PASS_VERTICES,        // 0
    ORV_PASS_CORNERS,         // 1
    ORV_PASS_EDGES,           // 2 edges, then 9 iso-lines
    ORV_PASS_CURVEDEDGES,     // 3, 4, 35
    ORV_PASS_TRIANGLES,       // 6
    ORV_PASS_CURVEDTRIANGLES, // 7, 8, 36
    ORV_PASS_QUADS,           // 11, 12, 13, 37
    ORV_PASS_USRCUTFACES,     // 46..53
    ORV_PASS_SURFACEFACES,    // 54..61 boundary faces of volume elements
    ORV_PASS_PATCHES,         // 33
    ORV_PASS_SCENECENTER,     // 10, unclipped
    ORV_NBR_PASSES
};

// One draw type.
struct OrvDrawTypeInfo {
    int8_t code;          // draw-type code, the row's index in DrawTypes
    const char* name;     // drawTypeName, with one trailing blank
    int8_t nodes;         // DrawTypeNodeCount: nodes per element (0 for the
                          // volume types above degree 1)
    int8_t degree;        // DrawTypeDegree: geometric degree; 0 for none
    OrvDrawFamily family; // family of its draw-object class
    std::unique_ptr<OrvDrawObject> (*newObject)(int ref); // createDrawObject's class;
                                                          // null: the factory refuses it
    std::unique_ptr<OrvBufferObject> (*newBuffer)();      // createBufferObject's class;
                                                          // null: none
    uint8_t entity;         // DrawToEntityType: entity code a pick reports, 0 none
    uint8_t fromEntity;     // entity code whose objects take this type
                            // (EntityToDrawType inverts it), 0 none
    OrvProgramSlot program; // shader program that draws it
    OrvRenderPass pass;     // pass of the frame that draws it
};

// The rows, row t for draw type t.
extern const OrvDrawTypeInfo DrawTypes[ORV_NBR_DRAW_TYPES];

// Row of a draw type; null for a code outside 0..61.
const OrvDrawTypeInfo* orv_DrawTypeInfo(int type);

// Nodes per element of each draw type (0 where the type has no elements or
// is a volume type above degree 1).
extern const int8_t (&DrawTypeNodeCount)[ORV_NBR_DRAW_TYPES];
// Geometric degree of draw types 2..61: DrawTypeDegree[type - 2].
extern const int8_t (&DrawTypeDegree)[ORV_NBR_DRAW_TYPES - 2];

// Name of a draw type with one trailing blank ("TriangleP2 "); "Unknown "
// for 9, 34 and any code outside 0..61. Never null.
const char* drawTypeName(int type);

#endif
