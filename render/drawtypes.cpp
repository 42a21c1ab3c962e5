// The draw-type rows and what is derived from them.
#include "render/drawtypes.h"

#include "render/bufferobject.h"
#include "render/drawobject.h"
#include "render/typetables.h"

namespace {

// Factory for the draw-object column. Each row stores draw<T> as a plain function pointer in
// newObject, so the row names its class once. A caller gets a new T built from ref, owned by the
// returned unique_ptr.
template <typename T>
std::unique_ptr<OrvDrawObject> draw(int ref)
{
    return std::make_unique<T>(ref);
}

// Factory for the buffer column. buffer<T> default-constructs a T. Rows that share a buffer class
// all store the same instantiation: Vertex, Corner and SceneCenter all use buffer<OrvBufferPoint>.
template <typename T>
std::unique_ptr<OrvBufferObject> buffer()
{
    return std::make_unique<T>();
}

} // namespace

// clang-format off
constexpr OrvDrawTypeInfo DrawTypes[ORV_NBR_DRAW_TYPES] = {
    // code, name, nodes, degree, family, draw-object class, buffer class,
    //  entity, fromEntity, program, pass
    {0,  "Vertex ",                1,  0, ORV_FAMILY_PLAIN,     draw<OrvDrawPoint>,            buffer<OrvBufferPoint>,
     1,   1,   ORV_PROGRAM_POINT,      ORV_PASS_VERTICES},
    {1,  "Corner ",                1,  0, ORV_FAMILY_PLAIN,     draw<OrvDrawCorner>,           buffer<OrvBufferPoint>,
     2,   2,   ORV_PROGRAM_CORNER,     ORV_PASS_CORNERS},
    {2,  "Edge ",                  2,  1, ORV_FAMILY_PLAIN,     draw<OrvDrawEdge>,             buffer<OrvBufferEdge>,
     3,   3,   ORV_PROGRAM_EDGE,       ORV_PASS_EDGES},
    {3,  "EdgeP2 ",                3,  2, ORV_FAMILY_PLAIN,     draw<OrvDrawEdgeP2>,           buffer<OrvBufferEdgeP2>,
     11,  11,  ORV_PROGRAM_EDGEP2,     ORV_PASS_CURVEDEDGES},
    {4,  "EdgeP3 ",                4,  3, ORV_FAMILY_PLAIN,     draw<OrvDrawEdgeP3>,           buffer<OrvBufferEdgeP3>,
     18,  18,  ORV_PROGRAM_EDGEP3,     ORV_PASS_CURVEDEDGES},
    {5,  "NormalAtVertex ",        0,  0, ORV_FAMILY_NONE,      nullptr,                       nullptr,
     128, 128, ORV_PROGRAM_NONE,       ORV_PASS_NONE},
    {6,  "Triangle ",              3,  1, ORV_FAMILY_SURFACE,   draw<OrvDrawTriangle>,         buffer<OrvBufferTriangle>,
     4,   4,   ORV_PROGRAM_TRIANGLE,   ORV_PASS_TRIANGLES},
    {7,  "TriangleP2 ",            6,  2, ORV_FAMILY_SURFACE,   draw<OrvDrawTriangleP2>,       buffer<OrvBufferTriangleP2>,
     12,  12,  ORV_PROGRAM_TRIANGLEP2, ORV_PASS_CURVEDTRIANGLES},
    {8,  "TriangleP3 ",            10, 3, ORV_FAMILY_SURFACE,   draw<OrvDrawTriangleP3>,       buffer<OrvBufferTriangleP3>,
     19,  19,  ORV_PROGRAM_TRIANGLEP3, ORV_PASS_CURVEDTRIANGLES},
    {9,  "Unknown ",               0,  0, ORV_FAMILY_PLAIN,     draw<OrvDrawIsoLine>,          buffer<OrvBufferIsoLine>,
     0,   0,   ORV_PROGRAM_EDGE,       ORV_PASS_EDGES},
    {10,  "SceneCenter ",           0,  0, ORV_FAMILY_PLAIN,     draw<OrvDrawSceneCenter>,      buffer<OrvBufferPoint>,
     1,   0,   ORV_PROGRAM_POINT,      ORV_PASS_SCENECENTER},
    {11,  "Quadrilateral ",         4,  1, ORV_FAMILY_SURFACE,   draw<OrvDrawQuad>,             buffer<OrvBufferQuad>,
     6,   6,   ORV_PROGRAM_QUAD,       ORV_PASS_QUADS},
    {12,  "QuadrilateralQ2 ",       9,  2, ORV_FAMILY_SURFACE,   draw<OrvDrawQuadQ2>,           buffer<OrvBufferQuadQ2>,
     13,  13,  ORV_PROGRAM_QUADQ2,     ORV_PASS_QUADS},
    {13,  "QuadrilateralQ3 ",       16, 3, ORV_FAMILY_SURFACE,   draw<OrvDrawQuadQ3>,           buffer<OrvBufferQuadQ3>,
     20,  20,  ORV_PROGRAM_QUADQ3,     ORV_PASS_QUADS},
    {14,  "Tetrahedron ",           4,  1, ORV_FAMILY_NONE,      nullptr,                       nullptr,
     7,   7,   ORV_PROGRAM_NONE,       ORV_PASS_NONE},
    {15,  "TetrahedronP2 ",         0,  0, ORV_FAMILY_NONE,      nullptr,                       nullptr,
     14,  14,  ORV_PROGRAM_NONE,       ORV_PASS_NONE},
    {16,  "TetrahedronP3 ",         0,  0, ORV_FAMILY_NONE,      nullptr,                       nullptr,
     21,  21,  ORV_PROGRAM_NONE,       ORV_PASS_NONE},
    {17,  "TetrahedronP4 ",         0,  0, ORV_FAMILY_NONE,      nullptr,                       nullptr,
     28,  28,  ORV_PROGRAM_NONE,       ORV_PASS_NONE},
    {18,  "Hexahedron ",            8,  1, ORV_FAMILY_NONE,      nullptr,                       nullptr,
     10,  10,  ORV_PROGRAM_NONE,       ORV_PASS_NONE},
    {19,  "HexahedronQ2 ",          0,  0, ORV_FAMILY_NONE,      nullptr,                       nullptr,
     15,  15,  ORV_PROGRAM_NONE,       ORV_PASS_NONE},
    {20,  "HexahedronQ3 ",          0,  0, ORV_FAMILY_NONE,      nullptr,                       nullptr,
     22,  22,  ORV_PROGRAM_NONE,       ORV_PASS_NONE},
    {21,  "HexahedronQ4 ",          0,  0, ORV_FAMILY_NONE,      nullptr,                       nullptr,
     29,  29,  ORV_PROGRAM_NONE,       ORV_PASS_NONE},
    {22,  "Prism ",                 6,  1, ORV_FAMILY_NONE,      nullptr,                       nullptr,
     9,   9,   ORV_PROGRAM_NONE,       ORV_PASS_NONE},
    {23,  "PrismP2 ",               0,  0, ORV_FAMILY_NONE,      nullptr,                       nullptr,
     17,  17,  ORV_PROGRAM_NONE,       ORV_PASS_NONE},
    {24,  "PrismP3 ",               0,  0, ORV_FAMILY_NONE,      nullptr,                       nullptr,
     24,  24,  ORV_PROGRAM_NONE,       ORV_PASS_NONE},
    {25,  "PrismP4 ",               0,  0, ORV_FAMILY_NONE,      nullptr,                       nullptr,
     31,  31,  ORV_PROGRAM_NONE,       ORV_PASS_NONE},
    {26,  "Pyramid ",               5,  1, ORV_FAMILY_NONE,      nullptr,                       nullptr,
     8,   8,   ORV_PROGRAM_NONE,       ORV_PASS_NONE},
    {27,  "PyramidP2 ",             0,  0, ORV_FAMILY_NONE,      nullptr,                       nullptr,
     16,  16,  ORV_PROGRAM_NONE,       ORV_PASS_NONE},
    {28,  "PyramidP3 ",             0,  0, ORV_FAMILY_NONE,      nullptr,                       nullptr,
     23,  23,  ORV_PROGRAM_NONE,       ORV_PASS_NONE},
    {29,  "PyramidP4 ",             0,  0, ORV_FAMILY_NONE,      nullptr,                       nullptr,
     30,  30,  ORV_PROGRAM_NONE,       ORV_PASS_NONE},
    {30,  "CutPlane ",              0,  0, ORV_FAMILY_PLAIN,     draw<OrvDrawCutPlane>,         buffer<OrvBufferCutPlane>,
     0,   0,   ORV_PROGRAM_CUTPLANE,   ORV_PASS_CUTPLANE},
    {31,  "Solution ",              0,  0, ORV_FAMILY_PLAIN,     draw<OrvDrawSolution>,         buffer<OrvBufferSolution>,
     0,   0,   ORV_PROGRAM_NONE,       ORV_PASS_NONE},
    {32,  "Palette ",               4,  0, ORV_FAMILY_PALETTE,   nullptr,                       buffer<OrvBufferPalette>,
     0,   0,   ORV_PROGRAM_PALETTE,    ORV_PASS_PALETTE},
    {33,  "Patch ",                 3,  0, ORV_FAMILY_PATCH,     draw<OrvDrawPatch>,            buffer<OrvBufferPatch>,
     5,   0,   ORV_PROGRAM_PATCH,      ORV_PASS_PATCHES},
    {34,  "Unknown ",               0,  0, ORV_FAMILY_COMPOSITE, nullptr,                       nullptr,
     0,   0,   ORV_PROGRAM_NONE,       ORV_PASS_NONE},
    {35,  "EdgeP4 ",                5,  4, ORV_FAMILY_PLAIN,     draw<OrvDrawEdgeP4>,           buffer<OrvBufferEdgeP4>,
     25,  25,  ORV_PROGRAM_EDGEP4,     ORV_PASS_CURVEDEDGES},
    {36,  "TriangleP4 ",            15, 4, ORV_FAMILY_SURFACE,   draw<OrvDrawTriangleP4>,       buffer<OrvBufferTriangleP4>,
     26,  26,  ORV_PROGRAM_TRIANGLEP4, ORV_PASS_CURVEDTRIANGLES},
    {37,  "QuadrilateralQ4 ",       25, 4, ORV_FAMILY_SURFACE,   draw<OrvDrawQuadQ4>,           buffer<OrvBufferQuadQ4>,
     27,  27,  ORV_PROGRAM_QUADQ4,     ORV_PASS_QUADS},
    {38,  "CutTriangle ",           3,  1, ORV_FAMILY_FACE,      draw<OrvDrawCutTriangle>,      buffer<OrvBufferTriangle>,
     75,  75,  ORV_PROGRAM_TRIANGLE,   ORV_PASS_CUTFACES},
    {39,  "CutTriangleP2 ",         6,  2, ORV_FAMILY_FACE,      draw<OrvDrawCutTriangleP2>,    buffer<OrvBufferTriangleP2>,
     77,  77,  ORV_PROGRAM_TRIANGLEP2, ORV_PASS_CUTFACES},
    {40,  "CutTriangleP3 ",         10, 3, ORV_FAMILY_FACE,      draw<OrvDrawCutTriangleP3>,    buffer<OrvBufferTriangleP3>,
     79,  79,  ORV_PROGRAM_TRIANGLEP3, ORV_PASS_CUTFACES},
    {41,  "CutTriangleP4 ",         15, 4, ORV_FAMILY_FACE,      draw<OrvDrawCutTriangleP4>,    buffer<OrvBufferTriangleP4>,
     81,  81,  ORV_PROGRAM_TRIANGLEP4, ORV_PASS_CUTFACES},
    {42,  "CutQuadrilateral ",      4,  1, ORV_FAMILY_FACE,      draw<OrvDrawCutQuad>,          buffer<OrvBufferQuad>,
     76,  76,  ORV_PROGRAM_QUAD,       ORV_PASS_CUTFACES},
    {43,  "CutQuadrilateralQ2 ",    9,  2, ORV_FAMILY_FACE,      draw<OrvDrawCutQuadQ2>,        buffer<OrvBufferQuadQ2>,
     78,  78,  ORV_PROGRAM_QUADQ2,     ORV_PASS_CUTFACES},
    {44,  "CutQuadrilateralQ3 ",    16, 3, ORV_FAMILY_FACE,      draw<OrvDrawCutQuadQ3>,        buffer<OrvBufferQuadQ3>,
     80,  80,  ORV_PROGRAM_QUADQ3,     ORV_PASS_CUTFACES},
    {45,  "CutQuadrilateralQ4 ",    25, 4, ORV_FAMILY_FACE,      draw<OrvDrawCutQuadQ4>,        buffer<OrvBufferQuadQ4>,
     82,  82,  ORV_PROGRAM_QUADQ4,     ORV_PASS_CUTFACES},
    {46,  "UsrCutTriangle ",        3,  1, ORV_FAMILY_FACE,      draw<OrvDrawUsrCutTriangle>,   buffer<OrvBufferTriangle>,
     0,   83,  ORV_PROGRAM_TRIANGLE,   ORV_PASS_USRCUTFACES},
    {47,  "UsrCutTriangleP2 ",      6,  2, ORV_FAMILY_FACE,      draw<OrvDrawUsrCutTriangleP2>, buffer<OrvBufferTriangleP2>,
     0,   85,  ORV_PROGRAM_TRIANGLEP2, ORV_PASS_USRCUTFACES},
    {48,  "UsrCutTriangleP3 ",      10, 3, ORV_FAMILY_FACE,      draw<OrvDrawUsrCutTriangleP3>, buffer<OrvBufferTriangleP3>,
     0,   87,  ORV_PROGRAM_TRIANGLEP3, ORV_PASS_USRCUTFACES},
    {49,  "UsrCutTriangleP4 ",      15, 4, ORV_FAMILY_FACE,      draw<OrvDrawUsrCutTriangleP4>, buffer<OrvBufferTriangleP4>,
     0,   89,  ORV_PROGRAM_TRIANGLEP4, ORV_PASS_USRCUTFACES},
    {50,  "UsrCutQuadrilateral ",   4,  1, ORV_FAMILY_FACE,      draw<OrvDrawUsrCutQuad>,       buffer<OrvBufferQuad>,
     0,   84,  ORV_PROGRAM_QUAD,       ORV_PASS_USRCUTFACES},
    {51,  "UsrCutQuadrilateralQ2 ", 9,  2, ORV_FAMILY_FACE,      draw<OrvDrawUsrCutQuadQ2>,     buffer<OrvBufferQuadQ2>,
     0,   86,  ORV_PROGRAM_QUADQ2,     ORV_PASS_USRCUTFACES},
    {52,  "UsrCutQuadrilateralQ3 ", 16, 3, ORV_FAMILY_FACE,      draw<OrvDrawUsrCutQuadQ3>,     buffer<OrvBufferQuadQ3>,
     0,   88,  ORV_PROGRAM_QUADQ3,     ORV_PASS_USRCUTFACES},
    {53,  "UsrCutQuadrilateralQ4 ", 25, 4, ORV_FAMILY_FACE,      draw<OrvDrawUsrCutQuadQ4>,     buffer<OrvBufferQuadQ4>,
     0,   90,  ORV_PROGRAM_QUADQ4,     ORV_PASS_USRCUTFACES},
    {54,  "SrfTriangle ",           3,  1, ORV_FAMILY_FACE,      draw<OrvDrawSrfTriangle>,      buffer<OrvBufferTriangle>,
     91,  91,  ORV_PROGRAM_TRIANGLE,   ORV_PASS_SURFACEFACES},
    {55,  "SrfTriangleP2 ",         6,  2, ORV_FAMILY_FACE,      draw<OrvDrawSrfTriangleP2>,    buffer<OrvBufferTriangleP2>,
     93,  93,  ORV_PROGRAM_TRIANGLEP2, ORV_PASS_SURFACEFACES},
    {56,  "SrfTriangleP3 ",         10, 3, ORV_FAMILY_FACE,      draw<OrvDrawSrfTriangleP3>,    buffer<OrvBufferTriangleP3>,
     95,  95,  ORV_PROGRAM_TRIANGLEP3, ORV_PASS_SURFACEFACES},
    {57,  "SrfTriangleP4 ",         15, 4, ORV_FAMILY_FACE,      draw<OrvDrawSrfTriangleP4>,    buffer<OrvBufferTriangleP4>,
     97,  97,  ORV_PROGRAM_TRIANGLEP4, ORV_PASS_SURFACEFACES},
    {58,  "SrfQuadrilateral ",      4,  1, ORV_FAMILY_FACE,      draw<OrvDrawSrfQuad>,          buffer<OrvBufferQuad>,
     92,  92,  ORV_PROGRAM_QUAD,       ORV_PASS_SURFACEFACES},
    {59,  "SrfQuadrilateralQ2 ",    9,  2, ORV_FAMILY_FACE,      draw<OrvDrawSrfQuadQ2>,        buffer<OrvBufferQuadQ2>,
     94,  94,  ORV_PROGRAM_QUADQ2,     ORV_PASS_SURFACEFACES},
    {60,  "SrfQuadrilateralQ3 ",    16, 3, ORV_FAMILY_FACE,      draw<OrvDrawSrfQuadQ3>,        buffer<OrvBufferQuadQ3>,
     96,  96,  ORV_PROGRAM_QUADQ3,     ORV_PASS_SURFACEFACES},
    {61,  "SrfQuadrilateralQ4 ",    25, 4, ORV_FAMILY_FACE,      draw<OrvDrawSrfQuadQ4>,        buffer<OrvBufferQuadQ4>,
     98,  98,  ORV_PROGRAM_QUADQ4,     ORV_PASS_SURFACEFACES},
};
// clang-format on

namespace {

// Runs at compile time. Row t must carry code t, because orv_DrawTypeInfo and every derived array
// index DrawTypes by draw-type code. A row inserted or dropped in the middle would shift every
// later code.
constexpr bool rowsInCodeOrder()
{
    // Each of the 62 rows is checked, so a single mismatch anywhere stops the build at the
    // static_assert below.
    for (int t = 0; t < ORV_NBR_DRAW_TYPES; t++)
        if (DrawTypes[t].code != t)
            return false;
    return true;
}
static_assert(rowsInCodeOrder(), "row t of DrawTypes must describe draw type t");

// The columns that are also published as plain arrays, built at compile
// time; the entity tables also invert the fromEntity column.
struct DerivedColumns {
    // Copy of the nodes column, indexed by draw type. It is 0 for rows with no elements, such as
    // Palette's neighbour Solution, and for the volume types above degree 1.
    int8_t nodeCount[ORV_NBR_DRAW_TYPES] = {};
    // Holds the degree of types 2..61 only, because types 0 and 1 have no slot. Type t sits at
    // index t - 2, so Edge (type 2) is at index 0 and SrfQuadrilateralQ4 (type 61) is at index 59.
    int8_t degree[ORV_NBR_DRAW_TYPES - 2] = {};
    // Inverse of the fromEntity column, indexed by entity code minus one. Its 128 slots cover
    // codes 1..128; the largest code is NormalAtVertex's 128, at index 127.
    int8_t entityToDraw[128] = {};
    // Copy of the entity column, indexed by draw type.
    uint8_t drawToEntity[ORV_NBR_DRAW_TYPES] = {};
};

// Fills all four arrays in one pass over the rows. Because it is constexpr, kColumns is computed
// by the compiler and no start-up code has to run.
constexpr DerivedColumns deriveColumns()
{
    DerivedColumns c;
    // Every slot starts at -1, so an entity code that no row claims maps to no draw type. Left at
    // the zero from the member initialiser, such a code would read as Vertex (type 0).
    for (int8_t& d : c.entityToDraw)
        d = -1;
    // Rows are visited in code order. If two rows claimed the same fromEntity, the later row's
    // type would be the one left in entityToDraw.
    for (int t = 0; t < ORV_NBR_DRAW_TYPES; t++) {
        const OrvDrawTypeInfo& row = DrawTypes[t];
        c.nodeCount[t] = row.nodes;
        // Types 0 and 1 are skipped because the degree array has no room for them.
        if (t >= 2)
            c.degree[t - 2] = row.degree;
        // The entity and fromEntity columns can differ. SceneCenter reports entity 1 but claims
        // none. Patch reports 5 but claims none. UsrCutTriangle reports 0 but claims 83.
        c.drawToEntity[t] = row.entity;
        // A fromEntity of 0 means the row claims no entity code, and 0 - 1 would index out of
        // range. For example, TriangleP2 has fromEntity 12, so entityToDraw[11] becomes 7.
        // CutTriangle has fromEntity 75, so entityToDraw[74] becomes 38.
        if (row.fromEntity != 0)
            c.entityToDraw[row.fromEntity - 1] = static_cast<int8_t>(t);
    }
    return c;
}

// Evaluated entirely by the compiler. An out-of-bounds write during the derivation makes this
// initialiser ill-formed, so it fails the build instead of corrupting memory at run time.
constexpr DerivedColumns kColumns = deriveColumns();

} // namespace

// These exported references alias the arrays inside kColumns, which has internal linkage. Other
// files read the derived columns through them, and no second copy of the data exists.
const int8_t (&DrawTypeNodeCount)[ORV_NBR_DRAW_TYPES] = kColumns.nodeCount;
// Index with type - 2. Types 0 and 1 have no entry.
const int8_t (&DrawTypeDegree)[ORV_NBR_DRAW_TYPES - 2] = kColumns.degree;
// Index with entity code minus one; -1 means no draw type.
const int8_t (&EntityToDrawType)[128] = kColumns.entityToDraw;
const uint8_t (&DrawToEntityType)[ORV_NBR_DRAW_TYPES] = kColumns.drawToEntity;

// The only lookup here that range-checks a code. The four derived arrays carry no such check, so
// callers must keep their indices within bounds themselves.
const OrvDrawTypeInfo* orv_DrawTypeInfo(int type)
{
    // A negative code or one of 62 and above gives null instead of a pointer past the table.
    if (type < 0 || type >= ORV_NBR_DRAW_TYPES)
        return nullptr;
    return &DrawTypes[type];
}

// Never returns null. The fallback text equals the names of rows 9 and 34, so an out-of-range code
// cannot be told apart from those two rows by name.
const char* drawTypeName(int type)
{
    const OrvDrawTypeInfo* info = orv_DrawTypeInfo(type);
    return info ? info->name : "Unknown ";
}
