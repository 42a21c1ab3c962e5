// Attaching geometry and solutions to the registered objects of a scene
// window: box, compact arrays, Bezier conversion, upload.
#include <QOpenGLFunctions_4_0_Core>
#include <cstdlib>
#include <iostream>

#include "bezier/bezier.h"
#include "render/bufferobject.h"
#include "render/drawobject.h"
#include "render/palette.h"
#include "scene/attach.h"
#include "scene/scenewindow.h"

// Looks the object up among the registered buffers. An unregistered object prints a warning and
// gives null. A registered one may still map to null, so every caller stops on a null result
// without telling the two cases apart.
OrvBufferObject* OrvSceneWindow::attachedBuffer(OrvDrawObject* obj)
{
    auto it = buffers.constFind(obj);
    if (it == buffers.constEnd()) {
        std::cout << " warning : attachData: object " << static_cast<const void*>(obj)
                  << " of type " << drawTypeName(obj->type) << " is not present in the scene "
                  << std::endl;
        return nullptr;
    }
    // Types without a buffer class are registered without a buffer.
    return it.value();
}

// Clears every trace of an attached solution before new geometry replaces the old: the
// element-to-solution entry, the palette on the object and on its buffer, and the degree, which
// goes back to 0. Textures are released only when a context can be made current and the GL
// function table exists; otherwise they are left for a later call.
void OrvSceneWindow::detachField(OrvDrawObject* obj, OrvBufferObject* buffer)
{
    solutionOf.remove(obj);
    obj->setPalette(nullptr);
    buffer->palette = nullptr;
    buffer->solDeg = 0;
    // The control values indexed the old elements; the draw binds
    // placeholders until a new field comes.
    if (makeContextCurrent() && gl)
        buffer->releaseTextures(gl);
}

void OrvSceneWindow::upload(OrvBufferObject* buffer, GpuMeshArrays* a)
{
    // A null set of arrays means the builder refused its input and has already reported it, so
    // nothing is uploaded and the old geometry stays.
    if (!a)
        return;
    // Without a current context the upload still runs, and updateVao receives a null function
    // table as it is.
    QOpenGLFunctions_4_0_Core* f = makeContextCurrent() ? gl : nullptr;
    // Arrays that carry normals take the overload with normals; the indices are passed as
    // unsigned, the same bits as the builder's ints.
    if (a->normals)
        buffer->updateVao(f, a->nbrVertices, a->xyz, a->normals, a->nbrElements,
                          reinterpret_cast<const unsigned*>(a->indices));
    else
        buffer->updateVao(f, a->nbrVertices, a->xyz, a->nbrElements,
                          reinterpret_cast<const unsigned*>(a->indices));
    // The arrays are consumed here, so callers must not touch them after upload.
    freeGpuMeshArrays(a);
}

// Only a lone vertex or the scene centre takes a single point. Its box is the degenerate box of
// that point and the scaling is derived from it, so the uploaded vertex is the point normalised by
// its own box. Unlike the mesh overloads, this one detaches no attached field.
void OrvSceneWindow::attachData(OrvDrawObject* obj, const double p[3])
{
    if (!obj || !p)
        return;
    if (obj->type != ORV_DRAW_VERTEX && obj->type != ORV_DRAW_SCENECENTER)
        return;
    OrvBufferObject* b = attachedBuffer(obj);
    if (!b)
        return;
    b->setBoxFromPoint(p);
    double s[4];
    computeSceneScaling(b->box, s);
    float* xyz = normalizeCoordinates(s, 1, p);
    if (!xyz)
        return;
    QOpenGLFunctions_4_0_Core* f = makeContextCurrent() ? gl : nullptr;
    b->updateVao(f, 1, xyz, 0, nullptr);
    free(xyz);
}

// The box passed in sets both the buffer's box and the scaling, so the outline is normalised with
// that box rather than with one computed from geometry.
void OrvSceneWindow::attachData(OrvDrawCutPlane* obj, const double bbox[6], const float plane[4],
                                int boxOnly)
{
    if (!obj || !bbox)
        return;
    if (obj->type != ORV_DRAW_CUTPLANE)
        return;
    OrvBufferObject* b = attachedBuffer(obj);
    // Position 0 is the section of the plane, 1 the box; later ones get nothing.
    if (!b || boxOnly < 0 || boxOnly > 1 || (boxOnly == 0 && !plane))
        return;
    b->setBox(bbox);
    double s[4];
    computeSceneScaling(bbox, s);
    upload(b, buildCutPlaneOutline(s, bbox, plane, boxOnly == 1));
}

// The coordinates are normalised in place, so the caller's array is changed. With scaling (1, 0,
// 0, 0.5), a vertex x = 3 becomes (3 - 1) x 0.5 = 1; the arithmetic is done in double and stored
// back as float.
void OrvSceneWindow::attachData(OrvDrawObject* obj, const double bbox[6], int nbrVer, float* xyz,
                                const float* nrm, int nbrTri, const unsigned* tri)
{
    if (!obj || !xyz || !bbox)
        return;
    OrvBufferObject* b = attachedBuffer(obj);
    if (!b)
        return;
    // Any attached field indexed the previous triangles, so it is detached before the entity count
    // changes.
    detachField(obj, b);
    obj->nbrEntities = nbrTri;
    b->setBox(bbox);
    double s[4];
    computeSceneScaling(bbox, s);
    for (int i = 0; i < 3 * nbrVer; i++)
        xyz[i] = static_cast<float>((static_cast<double>(xyz[i]) - s[i % 3]) * s[3]);
    QOpenGLFunctions_4_0_Core* f = makeContextCurrent() ? gl : nullptr;
    b->updateVao(f, nbrVer, xyz, nrm, nbrTri, tri);
}

// Shared by the double and float overloads. The entity count becomes the number of selected
// elements, and a later solution attach is checked against that count. A null from the subset
// builder leaves the old geometry on the buffer.
template <typename T>
void OrvSceneWindow::attachSelection(OrvDrawObject* obj, int nbrVer, const T* xyz, int nbrElt,
                                     int nbrSel, const int* elementNodes, const int* selection)
{
    if (!obj || !xyz)
        return;
    OrvBufferObject* b = attachedBuffer(obj);
    if (!b)
        return;
    detachField(obj, b);
    obj->nbrEntities = nbrSel;
    // Every object made from one mesh shares the box of all its vertices.
    b->computeBox(nbrVer, xyz);
    double s[4];
    computeSceneScaling(b->box, s);
    upload(b, orv_ElementSubsetArrays(obj->type, s, nbrVer, xyz, nbrElt, elementNodes, nbrSel,
                                      selection));
}

void OrvSceneWindow::attachData(OrvDrawObject* obj, int nbrVer, const double* xyz, int nbrElt,
                                int nbrSel, const int* elementNodes, const int* selection)
{
    attachSelection(obj, nbrVer, xyz, nbrElt, nbrSel, elementNodes, selection);
}

void OrvSceneWindow::attachData(OrvDrawObject* obj, int nbrVer, const float* xyz, int nbrElt,
                                int nbrSel, const int* elementNodes, const int* selection)
{
    attachSelection(obj, nbrVer, xyz, nbrElt, nbrSel, elementNodes, selection);
}

// Shared by the double and float overloads for records with a stride. The entity count is set
// before the emptiness check, so an empty selection leaves the object with 0 entities and neither
// detaches nor uploads anything.
template <typename T>
void OrvSceneWindow::attachStrided(OrvDrawObject* obj, int nbrVer, const T* firstVertex,
                                   const T* lastVertex, int nbrElt, const int* firstRow,
                                   const int* lastRow, int nbrSel, const int* selection)
{
    if (!obj)
        return;
    obj->nbrEntities = nbrSel;
    if (nbrSel < 1)
        return;
    // npe is the row width of the element type, and the contiguity test checks that last == first
    // + width x (count - 1). With 4 vertices of width 3, a last record 9 doubles after the first
    // is read in place; one 12 after would be copied with stride 4.
    const int npe = orv_AttachNodeCount(obj->type);
    // Records that lie back to back (the mesh library's arrays) are read in
    // place; others are copied into contiguous arrays first.
    T* xyzCopy = orv_ContiguousRecords(nbrVer, 3, firstVertex, lastVertex)
                     ? nullptr
                     : orv_CopyStridedVertices(nbrVer, firstVertex, lastVertex);
    int* rowCopy = orv_ContiguousRecords(nbrElt, npe, firstRow, lastRow)
                       ? nullptr
                       : orv_CopyStridedRows(nbrElt, npe, firstRow, lastRow);
    attachSelection(obj, nbrVer, xyzCopy ? xyzCopy : firstVertex, nbrElt, nbrSel,
                    rowCopy ? rowCopy : firstRow, selection);
    // free on a null pointer does nothing, so the in-place case needs no test.
    free(xyzCopy);
    free(rowCopy);
}

void OrvSceneWindow::attachData(OrvDrawObject* obj, int nbrVer, const double* firstVertex,
                                const double* lastVertex, int nbrElt, const int* firstRow,
                                const int* lastRow, int nbrSel, const int* selection)
{
    attachStrided(obj, nbrVer, firstVertex, lastVertex, nbrElt, firstRow, lastRow, nbrSel,
                  selection);
}

void OrvSceneWindow::attachData(OrvDrawObject* obj, int nbrVer, const float* firstVertex,
                                const float* lastVertex, int nbrElt, const int* firstRow,
                                const int* lastRow, int nbrSel, const int* selection)
{
    attachStrided(obj, nbrVer, firstVertex, lastVertex, nbrElt, firstRow, lastRow, nbrSel,
                  selection);
}

// Triangles with per-vertex normals. Unlike the overload with a given box, the box here comes from
// the vertices; the coordinates come in read-only and the scaling is handed to the builder.
void OrvSceneWindow::attachData(OrvDrawObject* obj, int nbrVer, const float* xyz, const float* nrm,
                                int nbrTri, const int* tri)
{
    if (!obj || !xyz)
        return;
    OrvBufferObject* b = attachedBuffer(obj);
    if (!b)
        return;
    detachField(obj, b);
    obj->nbrEntities = nbrTri;
    b->computeBox(nbrVer, xyz);
    double s[4];
    computeSceneScaling(b->box, s);
    upload(b, buildGpuMeshWithNormals(s, nbrVer, xyz, nrm, nbrTri, tri, 3));
}

// Attaches every element of the object. The palette bar lives in normalised device coordinates, so
// its scaling is the identity, (x - 0) x 1, and it is neither detached nor re-boxed. Every other
// type is detached and boxed over its own vertices. Parents are replaced only when given.
template <typename T>
void OrvSceneWindow::attachAll(OrvDrawObject* obj, int nbrVer, const T* xyz, int nbrElt,
                               const int* elementNodes, const int* parents)
{
    if (!obj || !xyz)
        return;
    OrvBufferObject* b = attachedBuffer(obj);
    if (!b)
        return;
    obj->nbrEntities = nbrElt;
    // The palette bar is given in normalised device coordinates: unscaled.
    double s[4] = {0.0, 0.0, 0.0, 1.0};
    const bool bar = obj->type == ORV_DRAW_PALETTE;
    if (!bar) {
        detachField(obj, b);
        b->computeBox(nbrVer, xyz);
        computeSceneScaling(b->box, s);
    }
    if (parents)
        obj->setParents(parents);
    GpuMeshArrays* a = orv_ElementArrays(obj->type, s, nbrVer, xyz, nbrElt, elementNodes);
    // The bar's buffer points at the bar itself as its palette; the cast gives null when the
    // object is not a palette object.
    if (bar)
        b->palette = dynamic_cast<OrvDrawPalette*>(obj);
    upload(b, a);
}

void OrvSceneWindow::attachData(OrvDrawObject* obj, int nbrVer, const float* xyz, int nbrElt,
                                const int* elementNodes, const int* parents)
{
    attachAll(obj, nbrVer, xyz, nbrElt, elementNodes, parents);
}

void OrvSceneWindow::attachData(OrvDrawObject* obj, int nbrVer, const double* xyz, int nbrElt,
                                const int* elementNodes, const int* parents)
{
    attachAll(obj, nbrVer, xyz, nbrElt, elementNodes, parents);
}

// ------------------------------------------------------------ solutions ----

bool OrvSceneWindow::displayedFieldRangeKnown() const
{
    // displayField is checked against 1..nbrFields before it indexes the flags, and both range
    // arrays must exist before the solution attach reads from them.
    return fieldRangeKnown && fieldRangeMin && fieldRangeMax && displayField >= 1 &&
           displayField <= nbrFields && fieldRangeKnown[displayField];
}

// The element must already carry geometry: nbrEnt has to equal the entity count its attach set.
// The degree follows from the values per element. For example, 6 on a triangle type gives (d +
// 1)(d + 2) / 2 = 6, so d = 2, and 9 on a quadrilateral type gives (d + 1)^2 = 9, so d = 2. A
// count that fits no degree is refused.
void OrvSceneWindow::attachData(OrvDrawSolution* solution, OrvDrawObject* element,
                                OrvDrawPalette* pal, const double* values, int nbrEnt,
                                int nodesPerEnt)
{
    if (!solution || !element) {
        std::cout << "please provide a OrvDrawObject and a OrvDrawSolution" << std::endl;
        return;
    }
    // The pair is refused only when the solution argument is not a solution while the element is
    // one, that is, when the two arguments come swapped.
    if (solution->type != ORV_DRAW_SOLUTION && element->type == ORV_DRAW_SOLUTION) {
        std::cout << " warning : attachData: solution object " << static_cast<const void*>(solution)
                  << " is of type " << drawTypeName(solution->type) << " and object "
                  << static_cast<const void*>(element) << " is of type "
                  << drawTypeName(element->type)
                  << " : these types are not compatible or not in the right order" << std::endl;
        return;
    }
    if (nbrEnt != element->nbrEntities) {
        std::cout << " Invalid number of entities for solution object" << std::endl;
        return;
    }
    const int degree = orv_SolutionDegree(element->type, nodesPerEnt);
    if (degree < 0) {
        std::cout << " Invalid number of nodes for solution object" << std::endl;
        return;
    }
    // The link and the scene flag are recorded before the buffer lookup, so they stay even when
    // the element has no buffer.
    solutionOf[element] = solution;
    hasSolution = true;
    OrvBufferObject* b = attachedBuffer(element);
    if (!b)
        return;
    GpuSolutionArray* sol = buildSolutionArray(values, nbrEnt, nullptr, nodesPerEnt);
    if (!sol)
        return;
    // n is the number of values the solution array holds; it sizes the Bezier conversion, the
    // palette range and the texture upload.
    const int n = sol->count;
    b->solDeg = degree;
    // Each element is converted on its own: no value is shared.
    if (degree >= 2)
        orv_LagrangeToBezier(n, degree, sol->values, 1, nbrEnt, sol->indices, nodesPerEnt);
    // There are three palette rules. A given palette gets the displayed field's known range,
    // widened as every palette is. With no palette, the element gets one of the window's own. A
    // given palette without a known range is widened by these values.
    if (pal && displayedFieldRangeKnown()) {
        float v[5];
        orv_KnownRangePalette(fieldRangeMin[displayField], fieldRangeMax[displayField], v);
        pal->setValues(v);
        element->setPalette(pal);
    } else if (!pal) {
        // Owned by the window so that it lives as long as the element may use it.
        ownPalettes.emplace_back(orv_OwnSolutionPalette(n, values));
        element->setPalette(ownPalettes.back().get());
    } else {
        orv_WidenSolutionPalette(pal, n, values, degree, sol->values, nbrEnt, sol->indices,
                                 nodesPerEnt);
        element->setPalette(pal);
    }
    // The buffer follows whichever palette the element ended up with.
    b->palette = element->getPalette();
    // The control values go to textures only with a current context; otherwise this call sets up
    // no texture.
    if (makeContextCurrent() && gl)
        b->setupTextures(gl, n, sol->values);
    freeGpuSolutionArray(sol);
}
