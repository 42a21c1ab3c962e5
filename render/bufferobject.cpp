// Buffer objects: factory, uploads, textures, bounding boxes and draws.
#include "render/bufferobject.h"

#include <algorithm>
#include <cassert>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "render/colormaps.h"
#include "render/drawobject.h"
#include "render/glslprogram.h"
#include "render/palette.h"

// ------------------------------------------------------------- factory ----

std::unique_ptr<OrvBufferObject> createBufferObject(OrvDrawObject* obj)
{
    // Returns nullptr for a null object or for a draw type whose info has no newBuffer; otherwise
    // the caller owns whatever that type's newBuffer makes.
    const OrvDrawTypeInfo* info = obj ? orv_DrawTypeInfo(obj->type) : nullptr;
    if (!info || !info->newBuffer)
        return nullptr;
    return info->newBuffer();
}

// ------------------------------------------------------- base defaults ----

void OrvBufferObject::printType() { printf("No type \n"); }

// Fallback for buffer kinds that do not override this overload. It only prints, so a call here
// uploads nothing and leaves the counts unchanged.
void OrvBufferObject::updateVao(QOpenGLFunctions_4_0_Core*, int, const float*, int, const unsigned*)
{
    printf(" Virtual function called !!!! \n");
}

void OrvBufferObject::updateVao(QOpenGLFunctions_4_0_Core*, int, const float*, const float*, int,
                                const unsigned*)
{
    printf(" Virtual function called !!!! \n");
}

// Base kinds draw nothing and report zero entities drawn.
int OrvBufferObject::render(int, OrvDrawObject*, QOpenGLFunctions_4_0_Core*, GLSLProgram*)
{
    return 0;
}

int OrvBufferObject::render(int, OrvDrawObject*, QOpenGLFunctions_4_0_Core*, GLSLProgram*,
                            QVector<PickingEntry>*, int*)
{
    return 0;
}

// qsort-style comparator on triples of ints, ordered by the smallest of the three. For example,
// {5,2,9} against {3,4,7} compares 2 with 3 and gives -1, so the first sorts earlier. Triples with
// equal minima compare equal whatever their other entries.
int OrvBufferObject::compareTriples(const void* a, const void* b)
{
    const int* x = static_cast<const int*>(a);
    const int* y = static_cast<const int*>(b);
    int mx = x[0], my = y[0];
    for (int i = 1; i < 3; i++) {
        if (x[i] < mx)
            mx = x[i];
        if (y[i] < my)
            my = y[i];
    }
    return mx - my;
}

// ------------------------------------------------------ release, upload ----

OrvBufferObject::~OrvBufferObject()
{
    // The destructor has no GL function table to delete names with, so releaseGL(gl) must run
    // first while the context is current.
    assert(!holdsGLNames() && "releaseGL before deleting a buffer object");
}

// True while any vertex buffer, the vertex array, or any texture or texture-buffer name is
// nonzero.
bool OrvBufferObject::holdsGLNames() const
{
    for (GLuint name : vbo)
        if (name != 0)
            return true;
    return vaoHandle != 0 || tex != 0 || texBuffer != 0 || colmap != 0 || colmapBuffer != 0;
}

// Frees the geometry names first, then the texture names. Afterwards holdsGLNames is false unless
// gl was null.
void OrvBufferObject::releaseGL(QOpenGLFunctions_4_0_Core* gl)
{
    releaseVao(gl);
    releaseTextures(gl);
}

// Needs both a nonzero handle and the context recognising it as a vertex array. Render methods use
// it to skip drawing when the names were made in another context or were never bound.
bool OrvBufferObject::hasVao(QOpenGLFunctions_4_0_Core* gl) const
{
    return vaoHandle != 0 && gl->glIsVertexArray(vaoHandle);
}

// With a null gl nothing is freed and the names are kept. Otherwise every name is zeroed even when
// the context no longer recognises it, so a later upload starts from scratch.
void OrvBufferObject::releaseVao(QOpenGLFunctions_4_0_Core* gl)
{
    if (!gl)
        return;
    if (vaoHandle != 0 && gl->glIsVertexArray(vaoHandle))
        gl->glDeleteVertexArrays(1, &vaoHandle);
    vaoHandle = 0;
    for (GLuint& name : vbo) {
        if (name != 0 && gl->glIsBuffer(name))
            gl->glDeleteBuffers(1, &name);
        name = 0;
    }
}

// With a null gl the names stay, as in releaseVao. Clearing placeholderTextures makes bindTextures
// build its one-value placeholders again on the next palette-less draw.
void OrvBufferObject::releaseTextures(QOpenGLFunctions_4_0_Core* gl)
{
    if (!gl)
        return;
    // A texture name is made here but bound only when the object is drawn, and
    // glIsTexture is false until then: delete by name, which frees an unbound
    // name too (deleting a name that holds no object is harmless).
    if (tex != 0)
        gl->glDeleteTextures(1, &tex);
    if (colmap != 0)
        gl->glDeleteTextures(1, &colmap);
    if (texBuffer != 0 && gl->glIsBuffer(texBuffer))
        gl->glDeleteBuffers(1, &texBuffer);
    if (colmapBuffer != 0 && gl->glIsBuffer(colmapBuffer))
        gl->glDeleteBuffers(1, &colmapBuffer);
    tex = colmap = texBuffer = colmapBuffer = 0;
    placeholderTextures = false;
}

// Zero counts make every render method's count check skip the draw, and the released VAO makes
// hasVao false.
void OrvBufferObject::clearGeometry(QOpenGLFunctions_4_0_Core* gl)
{
    releaseVao(gl);
    nbrVertices = 0;
    nbrElements = 0;
}

// k is the number of indices per element, and k == 0 means a non-indexed upload. Then nbrElements
// is the vertex count and only vbo[0] is made. For k = 3 and nElt = 10, the element buffer holds
// 30 unsigned ints (120 bytes). The old VAO and buffers are released before new names are
// generated.
void OrvBufferObject::uploadElements(QOpenGLFunctions_4_0_Core* gl, int nVer, const float* xyz,
                                     int nElt, const unsigned* idx, int k)
{
    nbrVertices = nVer;
    nbrElements = k > 0 ? nElt : nVer;
    releaseVao(gl);
    gl->glGenVertexArrays(1, &vaoHandle);
    gl->glBindVertexArray(vaoHandle);
    gl->glGenBuffers(k > 0 ? 2 : 1, vbo);
    gl->glBindBuffer(GL_ARRAY_BUFFER, vbo[0]);
    gl->glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(float)) * 3 * nVer, xyz,
                     GL_STATIC_DRAW);
    // Attribute 0 takes three tightly packed floats per vertex (stride 0).
    gl->glEnableVertexAttribArray(0);
    gl->glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    if (k > 0) {
        // The element buffer binding is part of the VAO state, so it is made while the VAO is
        // bound.
        gl->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, vbo[1]);
        gl->glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                         static_cast<GLsizeiptr>(sizeof(unsigned)) * k * (nElt > 0 ? nElt : 0),
                         nElt > 0 ? idx : nullptr, GL_STATIC_DRAW);
    }
    // The VAO is unbound before the element buffer. Unbinding the element buffer while the VAO is
    // still bound would detach it from the VAO.
    gl->glBindVertexArray(0);
    gl->glBindBuffer(GL_ARRAY_BUFFER, 0);
    if (k > 0)
        gl->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

bool OrvBufferObject::uploadControlPoints(QOpenGLFunctions_4_0_Core* gl, int nVer, const float* xyz,
                                          int nElt, const unsigned* idx, int k)
{
    // Each element's control points in its node order, one copy per element:
    // the draw is not indexed, so the k vertices of element e are k e ..
    // k e + k - 1 and the vertex stage's gl_VertexID / k is the element's
    // number on every driver.
    const size_t count = static_cast<size_t>(nElt) * static_cast<size_t>(k);
    // The copied count goes on as the int vertex count of uploadElements, and 3·count floats are
    // allocated. Larger totals are refused before anything is released, so the earlier geometry
    // stays.
    if (count > static_cast<size_t>(INT_MAX) / 3)
        return false;
    std::vector<float> points(3 * count);
    for (size_t i = 0; i < count; i++) {
        const unsigned v = idx[i];
        // Any index at or past nVer refuses the whole upload, again before the old VAO is touched.
        if (v >= static_cast<unsigned>(nVer))
            return false;
        for (int c = 0; c < 3; c++)
            points[3 * i + c] = xyz[3 * static_cast<size_t>(v) + c];
    }
    // Uploaded as vertices without an element buffer, then counted as the
    // elements they make.
    uploadElements(gl, static_cast<int>(count), points.data(), 0, nullptr, 0);
    // uploadElements set nbrElements to the copied vertex count. It is put back to the element
    // count, so render issues nElt·k vertices. For example, 100 elements with k = 10 upload 1000
    // vertices and keep nbrElements = 100.
    nbrVertices = nVer;
    nbrElements = nElt;
    return true;
}

// Drops any earlier textures, then builds new ones only when a VAO with elements exists. Texture
// names are generated here, but buffers are attached to them only at draw time by
// bindTextureBuffer.
void OrvBufferObject::setupTextures(QOpenGLFunctions_4_0_Core* gl, int n, const float* values)
{
    if (!gl)
        return;
    releaseTextures(gl);
    if (!hasVao(gl) || nbrElements <= 0)
        return;
    if (palette) {
        // The colour map buffer holds three floats per colour, ColorMapSizes[cm] colours in all,
        // for the index that orv_ValidColorMap returns.
        const int cm = orv_ValidColorMap(palette->cm);
        gl->glGenBuffers(1, &colmapBuffer);
        gl->glBindBuffer(GL_TEXTURE_BUFFER, colmapBuffer);
        gl->glBufferData(GL_TEXTURE_BUFFER,
                         static_cast<GLsizeiptr>(sizeof(float)) * 3 * ColorMapSizes[cm],
                         ColorMaps[cm], GL_STATIC_DRAW);
        gl->glGenTextures(1, &colmap);
        gl->glBindBuffer(GL_TEXTURE_BUFFER, 0);
    }
    // Solution values go into their own buffer of n floats. With no palette, only this one is made
    // and colmap stays 0.
    if (values && n >= 1) {
        gl->glGenBuffers(1, &texBuffer);
        gl->glBindBuffer(GL_TEXTURE_BUFFER, texBuffer);
        gl->glBufferData(GL_TEXTURE_BUFFER, static_cast<GLsizeiptr>(sizeof(float)) * n, values,
                         GL_STATIC_DRAW);
        gl->glGenTextures(1, &tex);
        gl->glBindBuffer(GL_TEXTURE_BUFFER, 0);
    }
}

// ------------------------------------------------------- bounding boxes ----

void OrvBufferObject::setBox(const double b[6])
{
    // A null array leaves the current box unchanged.
    if (!b)
        return;
    for (int i = 0; i < 6; i++)
        box[i] = b[i];
}

// box holds min,max pairs per axis. Axes at and beyond dim keep their earlier values. If no vertex
// is drawable, each reset axis is left with min HUGE_VAL and max -HUGE_VAL.
template <typename T>
static void boxOf(double box[6], int n, const T* xyz, int dim)
{
    for (int d = 0; d < dim; d++) {
        box[2 * d] = HUGE_VAL;
        box[2 * d + 1] = -HUGE_VAL;
    }
    for (int i = 0; i < n; i++) {
        const T* p = xyz + static_cast<size_t>(dim) * i;
        // A vertex with a coordinate that is not a number or lies beyond
        // single precision cannot be drawn: it takes no part in the box.
        bool drawable = true;
        for (int d = 0; d < dim; d++)
            drawable = drawable && std::fabs(static_cast<double>(p[d])) <= FLT_MAX;
        if (!drawable)
            continue;
        for (int d = 0; d < dim; d++) {
            const double v = static_cast<double>(p[d]);
            if (v < box[2 * d])
                box[2 * d] = v;
            if (v > box[2 * d + 1])
                box[2 * d + 1] = v;
        }
    }
}

void OrvBufferObject::computeBox(int n, const double* xyz)
{
    // With no points or a null array the earlier box is kept.
    if (n >= 1 && xyz)
        boxOf(box, n, xyz, 3);
}

void OrvBufferObject::computeBox(int n, const float* xyz)
{
    if (n >= 1 && xyz)
        boxOf(box, n, xyz, 3);
}

void OrvBufferObject::computeBox2D(int n, const float* xy)
{
    // Only the x and y ranges are recomputed; the z pair keeps its earlier values.
    if (n >= 1 && xy)
        boxOf(box, n, xy, 2);
}

void OrvBufferObject::setBoxFromPoint(const double p[3])
{
    // Sets min equal to max on every axis, a zero-size box at p. A null p leaves the box
    // unchanged.
    if (!p)
        return;
    for (int d = 0; d < 3; d++)
        box[2 * d] = box[2 * d + 1] = p[d];
}

// ---------------------------------------------------------------- draws ----

void OrvBufferObject::setHighlight(OrvDrawObject* obj, GLSLProgram* program)
{
    if (!program)
        return;
    // NbrHighLight acts as an on/off flag for the shader. When ids are listed, a count of 1 is
    // passed with the first id.
    if (obj->highlightIds.empty()) {
        program->setUniform("NbrHighLight", 0);
    } else {
        program->setUniform("NbrHighLight", 1);
        program->setUniform("IdHighlight", 1, &obj->highlightIds[0]);
    }
}

int OrvBufferElementsBase::patchesPerDraw(int tessVertices)
{
    // llvmpipe numbers the vertices that the evaluation stage makes in one
    // piece of a draw with 16-bit indices: past 65536 of them the small
    // triangles join the wrong vertices. Patches are drawn in groups whose
    // vertices at the highest level stay within that.
    return std::max(1, 65535 / std::max(1, tessVertices));
}

void OrvBufferElementsBase::printType() { printf("%s\n", m_name); }

void OrvBufferElementsBase::updateVao(QOpenGLFunctions_4_0_Core* gl, int nVer, const float* xyz,
                                      int nElt, const unsigned* idx)
{
    if (!gl)
        return;
    // Only zero for both counts clears. Any other non-positive count or null array is ignored, and
    // the earlier upload is kept.
    if (nVer == 0 && nElt == 0) {
        // Nothing left to show (for instance a cut that meets no element).
        clearGeometry(gl);
        return;
    }
    if (nVer <= 0 || nElt <= 0 || !xyz || !idx)
        return;
    // Patches are uploaded as per-element copies of their control points, other primitives as an
    // indexed upload with m_k indices per element. If uploadControlPoints refuses, the earlier
    // geometry stays.
    if (m_primitive == GL_PATCHES)
        uploadControlPoints(gl, nVer, xyz, nElt, idx, m_k);
    else
        uploadElements(gl, nVer, xyz, nElt, idx, m_k);
}

void OrvBufferCutPlane::updateVao(QOpenGLFunctions_4_0_Core* gl, int nVer, const float* xyz,
                                  int nElt, const unsigned* idx)
{
    if (!gl)
        return;
    // Clears only when both counts are non-positive and there are no coordinates. With
    // coordinates, negative counts become zero and a missing index array means no elements.
    if (nVer <= 0 && nElt <= 0 && !xyz) {
        clearGeometry(gl);
        return;
    }
    if (!xyz)
        return;
    if (nVer < 0)
        nVer = 0;
    if (nElt < 0 || !idx)
        nElt = 0;
    uploadElements(gl, nVer, xyz, nElt, idx, indicesPerElement());
}

// Binds a texture buffer on the active unit; a texture never made (a
// solution attached without its upload) is left unbound rather than
// raising a GL error.
static void bindTextureBuffer(QOpenGLFunctions_4_0_Core* gl, GLuint texture, GLuint buffer)
{
    // Texture 0 simply unbinds the unit. The buffer is attached as single-float (R32F) texels on
    // every bind, because setupTextures only generates the names.
    gl->glBindTexture(GL_TEXTURE_BUFFER, texture);
    if (texture != 0 && buffer != 0)
        gl->glTexBuffer(GL_TEXTURE_BUFFER, GL_R32F, buffer);
}

void OrvBufferElementsBase::bindTextures(QOpenGLFunctions_4_0_Core* gl, GLSLProgram* program)
{
    // Without a palette the shaders still sample both texture buffers: bind
    // one-value placeholders, made once, and a neutral palette.
    if (!palette && !placeholderTextures) {
        // Textures uploaded for an earlier palette are dropped, not orphaned.
        releaseTextures(gl);
        const float zero = 0.0f;
        gl->glGenBuffers(1, &texBuffer);
        gl->glBindBuffer(GL_TEXTURE_BUFFER, texBuffer);
        gl->glBufferData(GL_TEXTURE_BUFFER, sizeof(float), &zero, GL_STATIC_DRAW);
        gl->glGenTextures(1, &tex);
        gl->glGenBuffers(1, &colmapBuffer);
        gl->glBindBuffer(GL_TEXTURE_BUFFER, colmapBuffer);
        gl->glBufferData(GL_TEXTURE_BUFFER, sizeof(float), &zero, GL_STATIC_DRAW);
        gl->glGenTextures(1, &colmap);
        gl->glBindBuffer(GL_TEXTURE_BUFFER, 0);
        placeholderTextures = true;
    }
    // Palette values sent when no palette is set.
    static const float k_noPalette[5] = {0.0f, 1.0f, 2.0f, 3.0f, 4.0f};
    // Unit 0 carries the solution values and unit 1 the colour map; the sampler uniforms tex = 0
    // and colmap = 1 below must match these units.
    gl->glActiveTexture(GL_TEXTURE0);
    bindTextureBuffer(gl, tex, texBuffer);
    program->setUniform("Palette", 5, palette ? palette->values : k_noPalette);
    // Without a palette, solDeg and Sol are 0, which switches off solution colouring in the
    // shader.
    program->setUniform("solDeg", palette ? solDeg : 0);
    program->setUniform("Sol", palette ? 1 : 0);
    gl->glActiveTexture(GL_TEXTURE1);
    bindTextureBuffer(gl, colmap, colmapBuffer);
    program->setUniform("tex", 0);
    program->setUniform("colmap", 1);
    // Without a palette the user iso values are not sent; one colour and one iso level are set
    // instead.
    if (!palette) {
        program->setUniform("colmapsiz", 1);
        program->setUniform("nbrIso", 1);
        program->setUniform("NbrUsrIso", 0);
        return;
    }
    program->setUniform("colmapsiz", ColorMapSizes[orv_ValidColorMap(palette->cm)]);
    program->setUniform("nbrIso", palette->nbrIso);
    program->setUniform("NbrUsrIso", palette->NbrUsrIso);
    program->setUniform("UsrIso", ORV_MAX_USR_ISO, palette->UsrIso);
}

int OrvBufferElementsBase::render(int, OrvDrawObject* obj, QOpenGLFunctions_4_0_Core* gl,
                                  GLSLProgram* program)
{
    if (!gl || !obj || !obj->visible || !program)
        return 0;
    if (!hasVao(gl))
        return 0;
    // m_countTest decides whether a kind with no elements skips its draw. Kinds without it still
    // bind and issue a draw of zero count.
    if (m_countTest && nbrElements < 1)
        return 0;
    // ref and the uniforms come from the draw object on each call, so one buffer can be drawn for
    // several objects.
    ref = obj->ref;
    program->setUniform("TypePrim", 0);
    setHighlight(obj, program);
    if (m_textures)
        bindTextures(gl, program);
    gl->glBindVertexArray(vaoHandle);
    if (m_primitive == GL_PATCHES) {
        gl->glPatchParameteri(GL_PATCH_VERTICES, m_k);
        const int group = patchesPerDraw(m_tessVertices);
        // Group starts advance by whole patches and vertex offsets are first·m_k. With 1000
        // patches and groups of 327, the draws start at patches 0, 327, 654 and 981, and the last
        // draw covers 19 patches.
        for (int first = 0; first < nbrElements; first += group)
            gl->glDrawArrays(GL_PATCHES, first * m_k, std::min(group, nbrElements - first) * m_k);
    } else {
        // Indexed draw of m_k indices per element from the VAO's element buffer.
        gl->glDrawElements(m_primitive, nbrElements * m_k, GL_UNSIGNED_INT, nullptr);
    }
    gl->glBindVertexArray(0);
    // Both texture units are unbound so later draws do not sample these buffers.
    if (m_textures) {
        gl->glActiveTexture(GL_TEXTURE0);
        gl->glBindTexture(GL_TEXTURE_BUFFER, 0);
        gl->glActiveTexture(GL_TEXTURE1);
        gl->glBindTexture(GL_TEXTURE_BUFFER, 0);
    }
    // The object records how many elements were drawn, and the same count is returned.
    obj->nbrEntities = nbrElements;
    return nbrElements;
}

// ---------------------------------------------------------------- points ----

void OrvBufferPoint::printType() { printf("OrvBufferPoint\n"); }

void OrvBufferPoint::updateVao(QOpenGLFunctions_4_0_Core* gl, int nVer, const float* xyz, int,
                               const unsigned*)
{
    if (!gl)
        return;
    // Zero clears. A negative count or null coordinates are ignored, and the earlier upload is
    // kept.
    if (nVer == 0) {
        clearGeometry(gl);
        return;
    }
    if (!xyz || nVer < 1)
        return;
    // Non-indexed, so nbrElements becomes nVer and each point is one vertex.
    uploadElements(gl, nVer, xyz, 0, nullptr, 0);
}

int OrvBufferPoint::render(int, OrvDrawObject* obj, QOpenGLFunctions_4_0_Core* gl,
                           GLSLProgram* program)
{
    if (!gl || !obj || !obj->visible || !program)
        return 0;
    if (!hasVao(gl) || nbrElements < 1)
        return 0;
    ref = obj->ref;
    // The point size comes from the object's render state on every draw.
    gl->glPointSize(obj->renderState.PointSize);
    setHighlight(obj, program);
    gl->glBindVertexArray(vaoHandle);
    gl->glDrawArrays(GL_POINTS, 0, nbrElements);
    gl->glBindVertexArray(0);
    obj->nbrEntities = nbrElements;
    return nbrElements;
}

// -------------------------------------------------------------- solution ----

void OrvBufferSolution::printType() { printf("OrvBufferSolution\n"); }

// --------------------------------------------------------------- palette ----

void OrvBufferPalette::printType() { printf("OrvBufferPalette\n"); }

void OrvBufferPalette::updateVao(QOpenGLFunctions_4_0_Core* gl, int nVer, const float* xyz,
                                 int nElt, const unsigned* idx)
{
    if (!gl)
        return;
    if (nVer == 0 && nElt == 0) {
        clearGeometry(gl);
        return;
    }
    // A palette element is four indices, drawn later as GL_LINES_ADJACENCY quadruples.
    if (nVer <= 0 || nElt < 1 || !xyz || !idx)
        return;
    uploadElements(gl, nVer, xyz, nElt, idx, 4);
    // Passing no values makes only the colour map buffer, and only when a palette is set.
    setupTextures(gl, 0, nullptr);
}

int OrvBufferPalette::render(int, OrvDrawObject* obj, QOpenGLFunctions_4_0_Core* gl,
                             GLSLProgram* program)
{
    if (!gl || !obj || !obj->visible || !program)
        return 0;
    if (!hasVao(gl) || nbrElements < 1)
        return 0;
    ref = obj->ref;
    // TypePrim 1 marks palette drawing for the shader. Only unit 1, the colour map, is bound here.
    program->setUniform("TypePrim", 1);
    setHighlight(obj, program);
    const int cm = palette ? orv_ValidColorMap(palette->cm) : 0;
    gl->glActiveTexture(GL_TEXTURE1);
    bindTextureBuffer(gl, colmap, colmapBuffer);
    program->setUniform("colmap", 1);
    // With no palette the shader is told the map has one colour, matching the unbound or empty
    // colmap.
    program->setUniform("colmapsiz", palette ? ColorMapSizes[cm] : 1);
    gl->glBindVertexArray(vaoHandle);
    gl->glDrawElements(GL_LINES_ADJACENCY, 4 * nbrElements, GL_UNSIGNED_INT, nullptr);
    gl->glBindVertexArray(0);
    gl->glActiveTexture(GL_TEXTURE1);
    gl->glBindTexture(GL_TEXTURE_BUFFER, 0);
    obj->nbrEntities = nbrElements;
    return nbrElements;
}

// ----------------------------------------------------------------- patch ----

void OrvBufferPatch::printType() { printf("OrvBufferPatch\n"); }

void OrvBufferPatch::updateVao(QOpenGLFunctions_4_0_Core* gl, int nVer, const float* xyz,
                               const float* nrm, int nTri, const unsigned* tri)
{
    if (!gl)
        return;
    if (nVer == 0 && nTri == 0) {
        clearGeometry(gl);
        return;
    }
    // Normals are required here, unlike other kinds. Any non-positive count or null array other
    // than both counts zero is ignored.
    if (nVer <= 0 || nTri < 1 || !xyz || !tri || !nrm)
        return;
    // Position and normal are interleaved per vertex: six floats, a 24-byte stride.
    std::vector<float> interleaved(static_cast<size_t>(nVer) * 6);
    for (int i = 0; i < nVer; i++)
        for (int d = 0; d < 3; d++) {
            interleaved[6 * i + d] = xyz[3 * i + d];
            interleaved[6 * i + 3 + d] = nrm[3 * i + d];
        }
    nbrVertices = nVer;
    nbrElements = nTri;
    releaseVao(gl);
    gl->glGenVertexArrays(1, &vaoHandle);
    gl->glBindVertexArray(vaoHandle);
    gl->glGenBuffers(2, vbo);
    gl->glBindBuffer(GL_ARRAY_BUFFER, vbo[0]);
    gl->glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(float)) * 6 * nVer,
                     interleaved.data(), GL_STATIC_DRAW);
    gl->glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 24, nullptr);
    gl->glEnableVertexAttribArray(0);
    // The normal starts 12 bytes, three floats, into each vertex.
    gl->glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<const void*>(12));
    gl->glEnableVertexAttribArray(1);
    gl->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, vbo[1]);
    gl->glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(unsigned)) * 3 * nTri,
                     tri, GL_STATIC_DRAW);
    gl->glBindVertexArray(0);
    gl->glBindBuffer(GL_ARRAY_BUFFER, 0);
    gl->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    // The size reported is 12 bytes per triangle (three indices) plus 24 bytes per vertex. For
    // example, 1000 triangles and 500 vertices give 24000 bytes, about 0.023 MB.
    printf(" updating orvpatch buffer size %lg Mb \n", (12.0 * nTri + 24.0 * nVer) / 1048576.0);
}

int OrvBufferPatch::render(int, OrvDrawObject* obj, QOpenGLFunctions_4_0_Core* gl,
                           GLSLProgram* program, QVector<PickingEntry>* pickList, int* basePicking)
{
    if (!gl || !obj || !obj->visible || !program)
        return 0;
    if (!hasVao(gl) || nbrElements < 1)
        return 0;
    ref = obj->ref;
    const int nPatch = obj->getNbrPatch();
    OrvDrawObject** patches = obj->getPatches();
    gl->glBindVertexArray(vaoHandle);
    // Without sub-patches, the whole triangle buffer goes out in one draw.
    if (nPatch < 1 || !patches) {
        gl->glDrawElements(GL_TRIANGLES, 3 * nbrElements, GL_UNSIGNED_INT, nullptr);
    } else {
        for (int i = 0; i < nPatch; i++) {
            OrvDrawObject* sub = patches[i];
            if (!sub || !sub->visible)
                continue;
            // Sub-objects outside the buffer's triangles are not drawn.
            if (sub->firstTriangle < 0 || sub->nbrEntities < 0 ||
                static_cast<long long>(sub->firstTriangle) + sub->nbrEntities > nbrElements)
                continue;
            // Each sub-object's diffuse colour is picked by its reference number.
            const float* kd = ReferenceColors[orv_ReferenceColorIndex(sub->ref)];
            program->setUniform("Material.Kd", kd[0], kd[1], kd[2]);
            program->setUniform("HighLightAll", sub->HighLightAll);
            // BasePicking is the first picking id of this sub-object's triangles. Adding its
            // triangle count afterwards gives the next sub-object consecutive ids, and pickList
            // maps each base back to its sub-object. Skipped sub-objects take no ids.
            const int base = basePicking ? *basePicking : 0;
            program->setUniform("BasePicking", base);
            if (pickList)
                pickList->append(PickingEntry{base, sub});
            // The byte offset is 12 per triangle (three 4-byte indices). For example,
            // firstTriangle 50 starts at byte 600.
            gl->glDrawElements(
                GL_TRIANGLES, 3 * sub->nbrEntities, GL_UNSIGNED_INT,
                reinterpret_cast<const void*>(static_cast<uintptr_t>(12) * sub->firstTriangle));
            if (basePicking)
                *basePicking += sub->nbrEntities;
        }
    }
    gl->glBindVertexArray(0);
    // The total triangle count is recorded even when some sub-objects were skipped.
    obj->nbrEntities = nbrElements;
    return nbrElements;
}
