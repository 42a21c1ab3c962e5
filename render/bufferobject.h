// Buffer objects: the GPU side of one draw object. Each owns a vertex array
// object, its vertex and element buffers, the two texture buffers of an
// attached solution (control values on unit 0, colour map on unit 1) and
// the bounding box of its vertices. Every GL call goes through the function
// table passed in; no operation keeps it, so the owner releases the GL names
// with releaseGL before it deletes the object.
#ifndef BELUNE_RENDER_BUFFEROBJECT_H
#define BELUNE_RENDER_BUFFEROBJECT_H

#include <QOpenGLFunctions_4_0_Core>
#include <QVector>
#include <cmath>
#include <memory>

#include "render/renderstate.h"

class GLSLProgram;
class OrvDrawObject;
class OrvDrawPalette;

class OrvBufferObject {
public:
    OrvBufferObject() = default;
    // The GL names must have been released (releaseGL): without the function
    // table the destructor cannot delete them.
    virtual ~OrvBufferObject();
    OrvBufferObject(const OrvBufferObject&) = delete;
    OrvBufferObject& operator=(const OrvBufferObject&) = delete;

    // ---- counts and identity ----
    int nbrVertices = 0; // vertices given to the last updateVao
    int nbrElements = 0; // elements uploaded (vertices for points); the draw count
    int ref = 0;         // reference of the draw object, copied by render
    int solDeg = 0;      // degree 0..10 of the attached solution ("solDeg")
    // ---- GL names (0 when absent; zeroed when deleted) ----
    GLuint vbo[5] = {0, 0, 0, 0, 0}; // [0] vertices, [1] element indices
    GLuint vaoHandle = 0;            // vertex array object
    GLuint tex = 0;                  // texture of the solution's control values
    GLuint texBuffer = 0;            // buffer of the control values
    GLuint colmap = 0;               // texture of the colour map
    GLuint colmapBuffer = 0;         // buffer of the colour map
    // ---- geometry and solution ----
    double box[6] = {HUGE_VAL,  -HUGE_VAL, HUGE_VAL,
                     -HUGE_VAL, HUGE_VAL,  -HUGE_VAL}; // xmin, xmax, ymin, ymax, zmin, zmax
    bool placeholderTextures = false;                  // the placeholder textures exist
    OrvDrawPalette* palette = nullptr; // palette of the attached solution, not owned

    // ---- virtual interface ----
    // Writes the class name and a newline on standard output.
    virtual void printType();
    // Uploads nVer positions (3 floats each) and nElt elements of 0-based
    // indices. Bad arguments leave the buffer as it was, except that no
    // vertex and no element empties it.
    virtual void updateVao(QOpenGLFunctions_4_0_Core* gl, int nVer, const float* xyz, int nElt,
                           const unsigned* idx);
    // Uploads positions with normals and nTri triangles (patches only).
    virtual void updateVao(QOpenGLFunctions_4_0_Core* gl, int nVer, const float* xyz,
                           const float* nrm, int nTri, const unsigned* tri);
    // Draws obj's geometry with program current; returns the primitives drawn.
    virtual int render(int mode, OrvDrawObject* obj, QOpenGLFunctions_4_0_Core* gl,
                       GLSLProgram* program);
    // Patch form: numbers each drawn sub-object for picking.
    virtual int render(int mode, OrvDrawObject* obj, QOpenGLFunctions_4_0_Core* gl,
                       GLSLProgram* program, QVector<PickingEntry>* pickList, int* basePicking);

    // ---- release ----
    // Deletes every GL name the object holds (vertex array, vertex and element
    // buffers, both textures and their buffers) and zeroes them. Does nothing
    // when gl is null.
    void releaseGL(QOpenGLFunctions_4_0_Core* gl);
    // True while the object holds a GL name.
    bool holdsGLNames() const;

    // ---- upload helpers ----
    // Deletes the vertex array object and the five buffers; zeroes the names.
    void releaseVao(QOpenGLFunctions_4_0_Core* gl);
    // Deletes both textures and their buffers; zeroes the names.
    void releaseTextures(QOpenGLFunctions_4_0_Core* gl);
    // Uploads the colour map of palette (when set) and n control values (when
    // values is given and n >= 1). Needs uploaded geometry; gl must be set.
    void setupTextures(QOpenGLFunctions_4_0_Core* gl, int n, const float* values);

    // ---- bounding box ----
    // computeBox and computeBox2D leave out a vertex with a coordinate that
    // is not finite in single precision: it cannot be drawn.
    void setBox(const double b[6]);
    void computeBox(int n, const double* xyz);
    void computeBox(int n, const float* xyz);
    void computeBox2D(int n, const float* xy);
    void setBoxFromPoint(const double p[3]);

    // Smallest entry of triple a minus that of triple b (a sort callback).
    static int compareTriples(const void* a, const void* b);

protected:
    // Shared first-form upload: k indices per element (0: no element buffer).
    void uploadElements(QOpenGLFunctions_4_0_Core* gl, int nVer, const float* xyz, int nElt,
                        const unsigned* idx, int k);
    // Patch upload: the k control points of each element copied out of the
    // shared vertices, for a draw without indices. False, leaving the buffer
    // as it was, when an index is not below nVer or the copy is too large.
    bool uploadControlPoints(QOpenGLFunctions_4_0_Core* gl, int nVer, const float* xyz, int nElt,
                             const unsigned* idx, int k);
    // Empties the buffer (no vertex, no element).
    void clearGeometry(QOpenGLFunctions_4_0_Core* gl);
    // Highlight uniforms of step 4 of a draw.
    void setHighlight(OrvDrawObject* obj, GLSLProgram* program);
    bool hasVao(QOpenGLFunctions_4_0_Core* gl) const;
};

// Element classes: k indices per element, drawn as primitive; faces also
// bind textures. Patch classes (GL_PATCHES, k control points per patch)
// hold each element's control points apart and draw them without indices,
// so that every stage knows the element by its first control point.
class OrvBufferElementsBase : public OrvBufferObject {
public:
    // tessVertices: for patches, the most vertices the evaluation stage makes
    // of one patch (at tessellation level 32).
    OrvBufferElementsBase(const char* name, int k, GLenum primitive, bool textures, bool countTest,
                          int tessVertices = 0)
        : m_name(name)
        , m_k(k)
        , m_primitive(primitive)
        , m_textures(textures)
        , m_countTest(countTest)
        , m_tessVertices(tessVertices)
    { }
    void printType() override;
    void updateVao(QOpenGLFunctions_4_0_Core* gl, int nVer, const float* xyz, int nElt,
                   const unsigned* idx) override;
    using OrvBufferObject::updateVao;
    int render(int mode, OrvDrawObject* obj, QOpenGLFunctions_4_0_Core* gl,
               GLSLProgram* program) override;
    using OrvBufferObject::render;
    int indicesPerElement() const { return m_k; }
    GLenum primitive() const { return m_primitive; }
    // Patches drawn per draw call, so that the vertices the tessellation
    // makes of one draw keep within 16-bit numbers.
    static int patchesPerDraw(int tessVertices);

private:
    void bindTextures(QOpenGLFunctions_4_0_Core* gl, GLSLProgram* program);
    const char* m_name;
    int m_k;
    GLenum m_primitive;
    bool m_textures;
    bool m_countTest;
    int m_tessVertices;
};

#define ORV_ELEMENT_BUFFER_CLASS(Name, K, Prim, Tex, TessVertices)                                 \
    class Name : public OrvBufferElementsBase {                                                    \
    public:                                                                                        \
        Name()                                                                                     \
            : OrvBufferElementsBase(#Name, K, Prim, Tex, true, TessVertices)                       \
        { }                                                                                        \
    };
// At level 32 a curve makes 33 vertices, a triangle 3 (32 + 30 + .. + 2) + 1
// and a quadrilateral 33 x 33.
ORV_ELEMENT_BUFFER_CLASS(OrvBufferEdge, 2, GL_LINES, false, 0)
ORV_ELEMENT_BUFFER_CLASS(OrvBufferEdgeP2, 3, GL_PATCHES, false, 33)
ORV_ELEMENT_BUFFER_CLASS(OrvBufferEdgeP3, 4, GL_PATCHES, false, 33)
ORV_ELEMENT_BUFFER_CLASS(OrvBufferEdgeP4, 5, GL_PATCHES, false, 33)
ORV_ELEMENT_BUFFER_CLASS(OrvBufferIsoLine, 2, GL_LINES, false, 0)
ORV_ELEMENT_BUFFER_CLASS(OrvBufferTriangle, 3, GL_TRIANGLES, true, 0)
ORV_ELEMENT_BUFFER_CLASS(OrvBufferTriangleP2, 6, GL_PATCHES, true, 817)
ORV_ELEMENT_BUFFER_CLASS(OrvBufferTriangleP3, 10, GL_PATCHES, true, 817)
ORV_ELEMENT_BUFFER_CLASS(OrvBufferTriangleP4, 15, GL_PATCHES, true, 817)
ORV_ELEMENT_BUFFER_CLASS(OrvBufferQuad, 4, GL_PATCHES, true, 1089)
ORV_ELEMENT_BUFFER_CLASS(OrvBufferQuadQ2, 9, GL_PATCHES, true, 1089)
ORV_ELEMENT_BUFFER_CLASS(OrvBufferQuadQ3, 16, GL_PATCHES, true, 1089)
ORV_ELEMENT_BUFFER_CLASS(OrvBufferQuadQ4, 25, GL_PATCHES, true, 1089)
#undef ORV_ELEMENT_BUFFER_CLASS

// Outline of the cut plane: line segments; uploads positions even without
// segments and draws without a count test.
class OrvBufferCutPlane : public OrvBufferElementsBase {
public:
    OrvBufferCutPlane()
        : OrvBufferElementsBase("OrvBufferCutPlane", 2, GL_LINES, false, false)
    { }
    void updateVao(QOpenGLFunctions_4_0_Core* gl, int nVer, const float* xyz, int nElt,
                   const unsigned* idx) override;
    using OrvBufferObject::updateVao;
};

// Points: no element buffer, drawn with glDrawArrays.
class OrvBufferPoint : public OrvBufferObject {
public:
    void printType() override;
    void updateVao(QOpenGLFunctions_4_0_Core* gl, int nVer, const float* xyz, int nElt,
                   const unsigned* idx) override;
    using OrvBufferObject::updateVao;
    int render(int mode, OrvDrawObject* obj, QOpenGLFunctions_4_0_Core* gl,
               GLSLProgram* program) override;
    using OrvBufferObject::render;
};

// Solution objects: upload and draw nothing.
class OrvBufferSolution : public OrvBufferObject {
public:
    void printType() override;
};

// The palette bar: lines with adjacency and the colour map of its palette.
class OrvBufferPalette : public OrvBufferObject {
public:
    void printType() override;
    void updateVao(QOpenGLFunctions_4_0_Core* gl, int nVer, const float* xyz, int nElt,
                   const unsigned* idx) override;
    using OrvBufferObject::updateVao;
    int render(int mode, OrvDrawObject* obj, QOpenGLFunctions_4_0_Core* gl,
               GLSLProgram* program) override;
    using OrvBufferObject::render;
};

// Triangle soup with normals, drawn per sub-object with picking numbers.
class OrvBufferPatch : public OrvBufferObject {
public:
    void printType() override;
    void updateVao(QOpenGLFunctions_4_0_Core* gl, int nVer, const float* xyz, const float* nrm,
                   int nTri, const unsigned* tri) override;
    using OrvBufferObject::updateVao;
    int render(int mode, OrvDrawObject* obj, QOpenGLFunctions_4_0_Core* gl, GLSLProgram* program,
               QVector<PickingEntry>* pickList, int* basePicking) override;
    using OrvBufferObject::render;
};

// New buffer object of the class that serves obj's draw type
// (DrawTypes[type].newBuffer); null for a null obj, a type without a class
// (5, 14..29, 34) or outside 0..61.
std::unique_ptr<OrvBufferObject> createBufferObject(OrvDrawObject* obj);

#endif
