// The picking report of a mesh viewer and the point that "V" centres on.
#include "app/pickreport.h"

#include <QVector3D>

#include <cstdlib>
#include <iostream>

#include "app/meshviewer.h"
#include "render/drawobject.h"
#include "render/drawtypes.h"
#include "render/typetables.h"
#include "scene/scenewindow.h"

namespace {

// Cap faces name this local face number with their parent.
constexpr int kCapFace = 1000;

// Every draw type from ORV_DRAW_CUTTRIANGLE to ORV_DRAW_SRFQUADQ4, taken as a range of values, is
// reported through the parent element that getParent names.
bool isVolumeFace(int type) { return type >= ORV_DRAW_CUTTRIANGLE && type <= ORV_DRAW_SRFQUADQ4; }
// The four edge draw types; centring on them takes the picked point along the segment between the
// edge's first two nodes.
bool isEdge(int type)
{
    return type == ORV_DRAW_EDGE || type == ORV_DRAW_EDGEP2 || type == ORV_DRAW_EDGEP3 ||
           type == ORV_DRAW_EDGEP4;
}

// The node rows of entity kind typ: row e (from 1) at nodes + e * width.
struct Rows {
    // Null when the library gave no rows, which makes holds false for every e.
    const int* nodes = nullptr;
    int count = 0;
    int width = 0;
    // The size_t cast keeps the offset out of int arithmetic; e.g. width 4 and e 3 give nodes +
    // 12.
    const int* row(int e) const { return nodes + static_cast<size_t>(e) * width; }
    bool holds(int e) const { return nodes && e >= 1 && e <= count; }
};

Rows rowsOf(OrvObject* mesh, int typ)
{
    OrvStatus st;
    Rows r;
    // Only entity kinds 2 to 31 are looked up; any other, such as the -1 of an unset parent,
    // returns the empty Rows.
    if (typ < 2 || typ > 31)
        return r;
    r.nodes = static_cast<const int*>(orv_GetIndicesArray(mesh, typ, &r.count, &r.width, st));
    return r;
}

int vertexCount(OrvObject* mesh)
{
    OrvStatus st;
    int n = 0;
    // Entity kind 1 is the vertices; n stays 0 if the call does not set it.
    orv_GetNumberOfEntities(mesh, 1, &n, st);
    return n;
}

// Coordinates of vertex v; false when it is not a vertex of the mesh.
bool vertex(OrvObject* mesh, int v, double xyz[3], int* ref = nullptr)
{
    OrvStatus st;
    int nbrCrd = 0, r = 0;
    // A non-zero return means v is not a vertex; ref is written only on success.
    if (orv_GetVertex(mesh, v, &nbrCrd, xyz, &r, st) != 0)
        return false;
    if (ref)
        *ref = r;
    return true;
}

// The element number of primitive index of an object of kind typ and
// reference ref: the index-th valid element of that reference, in the
// order of the library's grouping. 0 when there is none.
int groupedElement(OrvObject* mesh, int typ, int ref, int index)
{
    OrvStatus st;
    const Rows rows = rowsOf(mesh, typ);
    const int* refs = orv_GetReferenceArray(mesh, typ, st);
    if (!rows.nodes || !refs || rows.count < 1 || index < 0)
        return 0;
    int nbrRef = 0, *refList = nullptr;
    // The reference array is indexed from 1 like the rows, hence refs + 1 to refs + count.
    ReferenceGroup* groups = orv_SortEntitiesByReference(
        typ, vertexCount(mesh), rows.count, rows.row(1), rows.row(rows.count), refs + 1,
        refs + rows.count, &nbrRef, &refList, st);
    int element = 0;
    // The groups are rebuilt and freed on each call; index 2 of reference 5 gives the third valid
    // element of the group for 5, or 0 if it has fewer.
    for (int k = 0; groups && k < nbrRef; k++)
        if (refList[k] == ref && index < groups[k].nbrValid)
            element = groups[k].validEntities[index];
    orv_FreeReferenceGroups(groups, nbrRef);
    free(refList);
    return element;
}

void printNodes(std::ostream& out, const Rows& rows, int e)
{
    out << "whose vertices are [";
    for (int i = 0; i < rows.width; i++)
        out << (i ? ", " : "") << rows.row(e)[i];
    out << "]" << std::endl;
}

void reportFace(OrvObject* mesh, OrvDrawObject* picked, PickMemory& memory, std::ostream& out)
{
    int a = -1, b = -1, c = -1;
    // a is read as the parent's entity kind, b as its element and c as its local face or kCapFace;
    // -1 left in a or b means no parent.
    picked->getParent(picked->pickedIndex, a, b, c);
    const Rows rows = rowsOf(mesh, a);
    if (a == -1 || b == -1 || !rows.holds(b)) {
        out << "error with a surface element deduced from volume" << std::endl;
        return;
    }
    // Memory changes only once the parent is checked, so an error keeps the previous pick.
    memory.lastPickedElement = b;
    memory.lastPickedType = orv_EntityToDrawType(a);
    if (c == kCapFace)
        out << "Picking of a capping subelement associated to the following volume element: "
            << std::endl;
    else if (c >= 0)
        out << "Picking of face " << c + 1 << " of the following volume element: " << std::endl;
    // c is shown from 1, so face 0 prints as face 1; a negative c adds "picked" as for a plain
    // element.
    out << drawTypeName(memory.lastPickedType) << "number " << b << (c < 0 ? " picked" : "")
        << std::endl;
    printNodes(out, rows, b);
    out << "Reference " << picked->ref << std::endl;
}

} // namespace

void orv_ReportPicking(OrvObject* mesh, OrvDrawObject* picked, PickMemory& memory,
                       std::ostream& out)
{
    if (!mesh || !picked)
        return;
    const int type = picked->type;
    if (isVolumeFace(type)) {
        reportFace(mesh, picked, memory, out);
        return;
    }
    if (type == ORV_DRAW_SCENECENTER) {
        // The marker is no entity of the mesh: the last pick stays.
        out << "SceneCenter picked" << std::endl;
        return;
    }
    if (type == ORV_DRAW_VERTEX) {
        // The vertex object holds every vertex in order, each with its own
        // reference.
        const int v = picked->pickedIndex + 1;
        double xyz[3];
        int ref = 0, dim = 3;
        OrvStatus st;
        if (!vertex(mesh, v, xyz, &ref)) {
            out << "error with a picked element outside the mesh" << std::endl;
            return;
        }
        // Only as many coordinates as the mesh's dimension are printed, at most three; dim stays 3
        // if the call leaves it unset.
        orv_GetDimension(mesh, &dim, st);
        memory.lastPickedType = ORV_DRAW_VERTEX;
        memory.lastPickedElement = v;
        out << "Vertex number " << v << " picked" << std::endl << "whose coordinates are [";
        for (int i = 0; i < dim && i < 3; i++)
            out << (i ? ", " : "") << xyz[i];
        out << "]" << std::endl << "Reference " << ref << std::endl;
        return;
    }
    // groupedElement turns the per-reference index back into an element number; its 0 for not
    // found fails holds below.
    const int typ = orv_DrawToEntityType(type);
    const int e = groupedElement(mesh, typ, picked->ref, picked->pickedIndex);
    const Rows rows = rowsOf(mesh, typ);
    if (!rows.holds(e)) {
        out << "error with a picked element outside the mesh" << std::endl;
        return;
    }
    memory.lastPickedType = type;
    memory.lastPickedElement = e;
    out << drawTypeName(type) << "number " << e << " picked" << std::endl;
    printNodes(out, rows, e);
    out << "Reference " << picked->ref << std::endl;
}

bool orv_PickedPoint(OrvObject* mesh, const OrvSceneWindow& window, OrvDrawObject* picked,
                     const PickMemory& memory, double point[3])
{
    // An element below 1 means no report has remembered anything yet.
    const int element = memory.lastPickedElement, type = memory.lastPickedType;
    if (!mesh || !picked || element < 1)
        return false;
    // Pressing V again on the same pick does nothing until another element is picked.
    if (element == memory.lastCenteredElement && type == memory.lastCenteredType)
        return false;
    // The vertices that the element's first nodes name, in single precision.
    float v[3][3];
    // Copies the vertices of the first n nodes into v, n being at most three; any node that is not
    // a vertex fails the whole point.
    auto take = [&](const int* nodes, int n) {
        for (int i = 0; i < n; i++) {
            double xyz[3];
            if (!vertex(mesh, nodes[i], xyz))
                return false;
            for (int k = 0; k < 3; k++)
                v[i][k] = static_cast<float>(xyz[k]);
        }
        return true;
    };
    QVector3D p;
    if (type == ORV_DRAW_VERTEX) {
        if (!take(&element, 1))
            return false;
        p = QVector3D(v[0][0], v[0][1], v[0][2]);
    } else {
        const Rows rows = rowsOf(mesh, orv_DrawToEntityType(type));
        if (!rows.holds(element))
            return false;
        const int* nodes = rows.row(element);
        if (type == ORV_DRAW_CORNER) {
            if (!take(nodes, 1))
                return false;
            p = QVector3D(v[0][0], v[0][1], v[0][2]);
        } else if (isEdge(picked->type)) {
            if (rows.width < 2 || !take(nodes, 2))
                return false;
            // The screen position of the pick is taken onto the edge between its first two
            // vertices.
            p = window.pickEdgeCoordinates(picked->pickX, picked->pickY, v[0], v[1]);
        } else {
            if (rows.width < 3 || !take(nodes, 3))
                return false;
            // For faces and other elements the pick lands on the plane of the first three
            // vertices, e.g. a quadrangle's fourth vertex is not used.
            p = window.pickTriangleCoordinates(picked->pickX, picked->pickY, v[0], v[1], v[2]);
        }
    }
    point[0] = p.x();
    point[1] = p.y();
    point[2] = p.z();
    return true;
}

// ------------------------------------------------- the viewer's slots ----

void OrvMeshViewer::reportPicking(OrvDrawObject* picked)
{
    orv_ReportPicking(mesh, picked, pick, std::cout);
}

void OrvMeshViewer::performShowCenter()
{
    // Toggles the marker's visibility; a viewer without a marker ignores the key.
    if (!sceneCenterMarker)
        return;
    sceneCenterMarker->visible = !sceneCenterMarker->visible;
    renderNow();
}

void OrvMeshViewer::centerScene(OrvDrawObject* picked)
{
    double p[3];
    if (!orv_PickedPoint(mesh, *this, picked, pick, p))
        return;
    // The marker moves to the point, the rotation centre is set there and the trackball
    // translation is zeroed, so no earlier pan offsets the view from it.
    if (sceneCenterMarker)
        attachData(sceneCenterMarker, p);
    setRotationCenter(p);
    trackball.setTranslation(QVector3D(0, 0, 0));
    renderNow();
    // Recorded only after success, so a failed centring leaves the next V free to try again.
    pick.lastCenteredElement = pick.lastPickedElement;
    pick.lastCenteredType = pick.lastPickedType;
}
