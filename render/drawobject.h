// Draw objects: the display-side description of one set of entities of one
// kind and one reference number. A draw object holds no GL object and no
// geometry; the scene window gives each registered object one buffer object
// (render/bufferobject.h) that uploads and draws its arrays.
#ifndef BELUNE_RENDER_DRAWOBJECT_H
#define BELUNE_RENDER_DRAWOBJECT_H

#include <QMatrix3x3>
#include <cstdint>
#include <memory>
#include <vector>

#include "render/drawtypes.h"
#include "render/renderstate.h"

class QOpenGLFunctions_4_0_Core;
class OrvDrawPalette;

// Base of every draw object. The virtual operations have harmless defaults
// that the families override; the range computations are static helpers.
class OrvDrawObject {
public:
    OrvDrawObject(int type, int ref);
    virtual ~OrvDrawObject();
    OrvDrawObject(const OrvDrawObject&) = delete;
    OrvDrawObject& operator=(const OrvDrawObject&) = delete;

    // ---- identity and display flags ----
    int type;                      // draw-type code 0..61
    int ref;                       // reference number of the entities
    bool warnNoGL = false;         // hasGL warns only when set
    bool visible = true;           // nothing is drawn while false
    bool HighLightAll = false;     // whole object highlighted ("HighLightAll")
    std::vector<int> highlightIds; // highlighted entity indices, 0-based
    RenderState renderState;       // copy of the window's render state
    int firstTriangle = 0;         // first triangle of a patch sub-object
    int nbrEntities = 0;           // entities; the buffer render writes the count drawn
    // ---- last pick that hit the object ----
    int pickX = -1;                            // window x
    int pickY = -1;                            // window y
    int pickedIndex = -1;                      // 0-based entity index, -1 for none
    QOpenGLFunctions_4_0_Core* gl = nullptr;   // GL functions, not owned
    QMatrix3x3 rot_world;                      // uniform "rot_world", identity at first
    float trans_world[3] = {0.0f, 0.0f, 0.0f}; // uniform "trans_world"

    // ---- virtual interface ----
    virtual OrvDrawPalette* getPalette();
    virtual void setPalette(OrvDrawPalette* p);
    virtual int getNbrPatch();
    virtual OrvDrawObject** getPatches();
    virtual OrvDrawObject* leaf();
    // Stores one (parent type, parent element, parent face) triple per entity
    // (nbrEntities triples are read from parents).
    virtual void setParents(const int* parents);
    // Writes the parent triple of entity i; outputs unchanged when unknown.
    virtual void getParent(int i, int& a, int& b, int& c);

    bool isVisible() const { return visible; }
    // Stores f; warns on standard output when f is null.
    void setGLfunc(QOpenGLFunctions_4_0_Core* f);
    // True when gl is set; otherwise warns (when warnNoGL) and returns false.
    bool hasGL();

    // ---- palette ranges (use no field; results are malloc'ed float[5]) ----
    // Five palette values from the range of n values; values that are not
    // finite in single precision (NaN, infinite, beyond the largest float)
    // are ignored. Returns null when n < 1, data is null or no value is
    // finite.
    static float* computePalette(int n, const float* data);
    static float* computePalette(int n, const double* data);
    // Widens range[0], range[4] to the polynomials that each entity's Bezier
    // control values describe; an entity with a control value that is not
    // finite adds nothing. Returns null for a degree outside 1..10
    // (" wrong prescribed degree") or, when nbrValues > 0, for a node number
    // outside 0..nbrValues - 1. A node count that fits no edge, triangle or
    // quadrilateral of the degree ends the process (exit code 1).
    //
    // nodes holds nodesPerEntity 0-based indices into values per entity.
    static float* computeHighOrderPalette(const float range[5], int nbrValues, int degree,
                                          const float* values, int nbrEntities, const int* nodes,
                                          int nodesPerEntity);
    // Union of two palettes' ranges, finished into five values.
    static float* mergePalette(const float a[5], const float b[5]);
};

// ---- plain family ----
#define ORV_PLAIN_DRAW_CLASS(Name, Code)                                                           \
    class Name : public OrvDrawObject {                                                            \
    public:                                                                                        \
        explicit Name(int r)                                                                       \
            : OrvDrawObject(Code, r)                                                               \
        { }                                                                                        \
    };
ORV_PLAIN_DRAW_CLASS(OrvDrawPoint, ORV_DRAW_VERTEX)
ORV_PLAIN_DRAW_CLASS(OrvDrawCorner, ORV_DRAW_CORNER)
ORV_PLAIN_DRAW_CLASS(OrvDrawEdge, ORV_DRAW_EDGE)
ORV_PLAIN_DRAW_CLASS(OrvDrawEdgeP2, ORV_DRAW_EDGEP2)
ORV_PLAIN_DRAW_CLASS(OrvDrawEdgeP3, ORV_DRAW_EDGEP3)
ORV_PLAIN_DRAW_CLASS(OrvDrawEdgeP4, ORV_DRAW_EDGEP4)
ORV_PLAIN_DRAW_CLASS(OrvDrawIsoLine, ORV_DRAW_ISOLINE)
ORV_PLAIN_DRAW_CLASS(OrvDrawSceneCenter, ORV_DRAW_SCENECENTER)
ORV_PLAIN_DRAW_CLASS(OrvDrawCutPlane, ORV_DRAW_CUTPLANE)
ORV_PLAIN_DRAW_CLASS(OrvDrawSolution, ORV_DRAW_SOLUTION)
#undef ORV_PLAIN_DRAW_CLASS

// ---- surface elements: carry the palette of their solution ----
class OrvDrawSurfaceElement : public OrvDrawObject {
public:
    OrvDrawSurfaceElement(int t, int r)
        : OrvDrawObject(t, r)
    { }
    OrvDrawPalette* palette = nullptr; // palette of the attached solution, not owned
    OrvDrawPalette* getPalette() override { return palette; }
    void setPalette(OrvDrawPalette* p) override { palette = p; }
};
#define ORV_SURFACE_DRAW_CLASS(Name, Code)                                                         \
    class Name : public OrvDrawSurfaceElement {                                                    \
    public:                                                                                        \
        explicit Name(int r)                                                                       \
            : OrvDrawSurfaceElement(Code, r)                                                       \
        { }                                                                                        \
    };
ORV_SURFACE_DRAW_CLASS(OrvDrawTriangle, ORV_DRAW_TRIANGLE)
ORV_SURFACE_DRAW_CLASS(OrvDrawTriangleP2, ORV_DRAW_TRIANGLEP2)
ORV_SURFACE_DRAW_CLASS(OrvDrawTriangleP3, ORV_DRAW_TRIANGLEP3)
ORV_SURFACE_DRAW_CLASS(OrvDrawTriangleP4, ORV_DRAW_TRIANGLEP4)
ORV_SURFACE_DRAW_CLASS(OrvDrawQuad, ORV_DRAW_QUAD)
ORV_SURFACE_DRAW_CLASS(OrvDrawQuadQ2, ORV_DRAW_QUADQ2)
ORV_SURFACE_DRAW_CLASS(OrvDrawQuadQ3, ORV_DRAW_QUADQ3)
ORV_SURFACE_DRAW_CLASS(OrvDrawQuadQ4, ORV_DRAW_QUADQ4)
#undef ORV_SURFACE_DRAW_CLASS

// ---- faces of volume elements: palette plus the parent of each face ----
class OrvDrawVolumeFace : public OrvDrawObject {
public:
    OrvDrawVolumeFace(int t, int r)
        : OrvDrawObject(t, r)
    { }
    ~OrvDrawVolumeFace() override;
    int* parentElements = nullptr;     // parent element numbers from 1, owned
    int* parentTypes = nullptr;        // parent entity types, owned
    int* parentFaces = nullptr;        // local face numbers, owned
    OrvDrawPalette* palette = nullptr; // not owned
    int nbrParents = 0;                // length of the three parent arrays
    OrvDrawPalette* getPalette() override { return palette; }
    void setPalette(OrvDrawPalette* p) override { palette = p; }
    void setParents(const int* parents) override;
    void getParent(int i, int& a, int& b, int& c) override;
};
#define ORV_FACE_DRAW_CLASS(Name, Code)                                                            \
    class Name : public OrvDrawVolumeFace {                                                        \
    public:                                                                                        \
        explicit Name(int r)                                                                       \
            : OrvDrawVolumeFace(Code, r)                                                           \
        { }                                                                                        \
    };
ORV_FACE_DRAW_CLASS(OrvDrawCutTriangle, ORV_DRAW_CUTTRIANGLE)
ORV_FACE_DRAW_CLASS(OrvDrawCutTriangleP2, ORV_DRAW_CUTTRIANGLEP2)
ORV_FACE_DRAW_CLASS(OrvDrawCutTriangleP3, ORV_DRAW_CUTTRIANGLEP3)
ORV_FACE_DRAW_CLASS(OrvDrawCutTriangleP4, ORV_DRAW_CUTTRIANGLEP4)
ORV_FACE_DRAW_CLASS(OrvDrawCutQuad, ORV_DRAW_CUTQUAD)
ORV_FACE_DRAW_CLASS(OrvDrawCutQuadQ2, ORV_DRAW_CUTQUADQ2)
ORV_FACE_DRAW_CLASS(OrvDrawCutQuadQ3, ORV_DRAW_CUTQUADQ3)
ORV_FACE_DRAW_CLASS(OrvDrawCutQuadQ4, ORV_DRAW_CUTQUADQ4)
ORV_FACE_DRAW_CLASS(OrvDrawUsrCutTriangle, ORV_DRAW_USRCUTTRIANGLE)
ORV_FACE_DRAW_CLASS(OrvDrawUsrCutTriangleP2, ORV_DRAW_USRCUTTRIANGLEP2)
ORV_FACE_DRAW_CLASS(OrvDrawUsrCutTriangleP3, ORV_DRAW_USRCUTTRIANGLEP3)
ORV_FACE_DRAW_CLASS(OrvDrawUsrCutTriangleP4, ORV_DRAW_USRCUTTRIANGLEP4)
ORV_FACE_DRAW_CLASS(OrvDrawUsrCutQuad, ORV_DRAW_USRCUTQUAD)
ORV_FACE_DRAW_CLASS(OrvDrawUsrCutQuadQ2, ORV_DRAW_USRCUTQUADQ2)
ORV_FACE_DRAW_CLASS(OrvDrawUsrCutQuadQ3, ORV_DRAW_USRCUTQUADQ3)
ORV_FACE_DRAW_CLASS(OrvDrawUsrCutQuadQ4, ORV_DRAW_USRCUTQUADQ4)
ORV_FACE_DRAW_CLASS(OrvDrawSrfTriangle, ORV_DRAW_SRFTRIANGLE)
ORV_FACE_DRAW_CLASS(OrvDrawSrfTriangleP2, ORV_DRAW_SRFTRIANGLEP2)
ORV_FACE_DRAW_CLASS(OrvDrawSrfTriangleP3, ORV_DRAW_SRFTRIANGLEP3)
ORV_FACE_DRAW_CLASS(OrvDrawSrfTriangleP4, ORV_DRAW_SRFTRIANGLEP4)
ORV_FACE_DRAW_CLASS(OrvDrawSrfQuad, ORV_DRAW_SRFQUAD)
ORV_FACE_DRAW_CLASS(OrvDrawSrfQuadQ2, ORV_DRAW_SRFQUADQ2)
ORV_FACE_DRAW_CLASS(OrvDrawSrfQuadQ3, ORV_DRAW_SRFQUADQ3)
ORV_FACE_DRAW_CLASS(OrvDrawSrfQuadQ4, ORV_DRAW_SRFQUADQ4)
#undef ORV_FACE_DRAW_CLASS

// ---- patch: a triangle soup split into sub-objects ----
class OrvDrawPatch : public OrvDrawObject {
public:
    explicit OrvDrawPatch(int r)
        : OrvDrawObject(ORV_DRAW_PATCH, r)
    { }
    int nbrPatch = 0;                  // sub-objects
    OrvDrawObject** patches = nullptr; // sub-objects, not owned
    int getNbrPatch() override { return nbrPatch; }
    OrvDrawObject** getPatches() override { return patches; }
    OrvDrawObject* leaf() override;
};

// ---- composite: a container of objects (nothing creates one) ----
class OrvDrawComposite : public OrvDrawObject {
public:
    OrvDrawComposite(int kind, int n, int ref);
    ~OrvDrawComposite() override;
    int kind;                          // kind of the items
    int count = 0;                     // entries of items and objects
    int* items = nullptr;              // count zeroed ints, owned
    OrvDrawObject** objects = nullptr; // count null pointers, owned array
};

// Abstract drawable interface; nothing derives from it.
class Drawable {
public:
    virtual ~Drawable() = default;
    virtual void draw() = 0;
};

// New draw object of the class of the type (DrawTypes[type].newObject), or
// null with the line "Warning no OrvDrawObject created !" on standard
// output for a type with no class (5, 14..29, 32, 34, and outside 0..61).
std::unique_ptr<OrvDrawObject> createDrawObject(int type, int ref);

#endif
