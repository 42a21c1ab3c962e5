// The mesh viewer's answers to the moving cut plane and to the field keys:
// the cut objects rebuilt for the current plane, the capping (the filled
// section) in their place, and the displayed field switched on every face
// object.
#include <QVector4D>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/meshviewer.h"
#include "app/volumekinds.h"
#include "render/palette.h"
#include "render/typetables.h"

namespace {

// Local face number that marks the faces of a cap among parent triples.
constexpr int kCapFace = 1000;

// The node lists of the caps of one shape: cap i's nodes are
// (i - 1) * n + 1 .. i * n, and its parent triple (type, element, 1000).
struct CapMesh {
    // Each cap's nodes are numbered consecutively from 1, in the same order the cap positions are
    // laid out. For example, two triangle caps of 3 nodes give 1..6.
    std::vector<int> nodes;
    std::vector<int> parents;
    CapMesh(int nbrCap, int nodesPerCap, const CapLink* links)
    {
        nodes.resize(static_cast<size_t>(nbrCap) * nodesPerCap);
        for (size_t i = 0; i < nodes.size(); i++)
            nodes[i] = static_cast<int>(i) + 1;
        parents.reserve(static_cast<size_t>(nbrCap) * 3);
        // Starts at 1 because record 0 of links is not used, so links must hold nbrCap + 1
        // records. With nbrCap 0 nothing is read, so a null links is accepted.
        for (int i = 1; i <= nbrCap; i++) {
            parents.push_back(links[i].typ);
            parents.push_back(links[i].ent);
            parents.push_back(kCapFace);
        }
    }
};

// The arrays of one capping call, freed together.
struct Caps {
    int nbrTri = 0, nbrQua = 0;
    double *tri = nullptr, *triParent = nullptr, *qua = nullptr, *quaParent = nullptr;
    CapLink *triLink = nullptr, *quaLink = nullptr;
    Caps() = default;
    // Copying is refused so that the destructor frees each array exactly once.
    Caps(const Caps&) = delete;
    Caps& operator=(const Caps&) = delete;
    ~Caps()
    {
        // Arrays left null because no capping ran are passed to free as null, which does nothing.
        free(tri), free(triParent), free(qua), free(quaParent), free(triLink), free(quaLink);
    }
};

// The trackball's plane a x + b y + c z = d, printed.
void takePlane(const QVector4D& q, double plane[4])
{
    // The vector's x, y, z, w become a, b, c, d in that order.
    plane[0] = q.x(), plane[1] = q.y(), plane[2] = q.z(), plane[3] = q.w();
    printf("CutPlane Equation %f %f %f %f \n", plane[0], plane[1], plane[2], plane[3]);
}

int entityCount(OrvObject* mesh, int type, char* status)
{
    // Starts at 0, so a call that writes no count yields 0 and the kind is skipped.
    int n = 0;
    orv_GetNumberOfEntities(mesh, type, &n, status);
    return n;
}

} // namespace

// ------------------------------------------------------ cut objects ----

const std::vector<int>& OrvMeshViewer::kindReferences(int entityType, int nbrVer, char* status)
{
    // Groupings are cached per entity type: a later call with the same type returns the stored
    // list without sorting again.
    const auto it = m_kindReferences.find(entityType);
    if (it != m_kindReferences.end())
        return it->second;
    // The entry is created before the arrays are checked. A missing array or empty kind therefore
    // caches an empty list, which later calls return as is.
    std::vector<int>& refs = m_kindReferences[entityType];
    int n = 0, width = 0;
    const int* nodes =
        static_cast<const int*>(orv_GetIndicesArray(mesh, entityType, &n, &width, status));
    const int* ref = orv_GetReferenceArray(mesh, entityType, status);
    if (!nodes || !ref || n < 1)
        return refs;
    int nbrRef = 0, *refList = nullptr;
    // Arrays are 1-based: nodes + width is the first element's record and nodes + n * width the
    // last; ref + 1 .. ref + n are their references.
    ReferenceGroup* groups = orv_SortEntitiesByReference(
        entityType, nbrVer, n, nodes + width, nodes + static_cast<size_t>(n) * width, ref + 1,
        ref + n, &nbrRef, &refList, status);
    if (groups && refList)
        refs.assign(refList, refList + nbrRef);
    // Only the reference list is kept; the groups are freed together with it.
    orv_FreeReferenceGroups(groups, nbrRef);
    free(refList);
    return refs;
}

OrvDrawObject* OrvMeshViewer::fillCutObject(bool quads, int degree, int shape, int slot,
                                            int drawType, int ref, int nbrVer, const double* xyz,
                                            int nbrFaces, const int* nodes, const int* parents)
{
    // Triangle and quadrilateral cut objects live in separate maps, keyed by degree, shape and
    // slot.
    const QMap<int, OrvDrawObject*>& registered = quads ? cutQuadObjects : cutTriangleObjects;
    OrvDrawObject* obj = registered.value(orv_CutKey(degree, shape, slot), nullptr);
    StageTimer t(stage(&LoadTimings::attach));
    // An existing object is kept registered but emptied and hidden, so a later plane can refill
    // it. No object is created for an empty set, and null tells the caller to attach no field.
    if (nbrFaces < 1) {
        if (obj) {
            // No vertex and no element: the buffer is emptied.
            static const double none[3] = {0, 0, 0};
            attachData(obj, 0, none, 0, static_cast<const int*>(nullptr),
                       static_cast<const int*>(nullptr));
            obj->visible = false;
        }
        return nullptr;
    }
    // An object is created and registered on its first non-empty fill. Later fills with the same
    // key reuse it.
    if (!obj) {
        obj = newObject(drawType, ref);
        if (!obj)
            return nullptr;
        if (quads)
            registerCutQuadObject(degree, shape, slot, obj);
        else
            registerCutTriangleObject(degree, shape, slot, obj);
    }
    attachData(obj, nbrVer, xyz, nbrFaces, nodes, parents);
    obj->visible = true;
    return obj;
}

void OrvMeshViewer::attachCutField(OrvDrawObject* obj, const EntityValues& values, int nbrFaces)
{
    // Without an object or values the object keeps whatever field it had.
    if (!obj || !values.values)
        return;
    attachFaceField(solutionObjectOf(obj, nullptr), obj, values, nbrFaces);
}

void OrvMeshViewer::updateCutPlane()
{
    double plane[4];
    takePlane(trackball.cutPlane(), plane);
    // Flushed so the plane line shows even when no mesh is loaded.
    fflush(stdout);
    if (!mesh)
        return;
    OrvStatus status;
    memset(status, 0, sizeof status);
    int nbrVer = 0, stride = 0;
    const double* xyz = static_cast<const double*>(
        orv_GetIndicesArray(mesh, ORV_TYP_VERTEX, &nbrVer, &stride, status));
    // Positions are 1-based with 3 doubles per vertex, which is why xyz + 3 is passed below as the
    // first vertex.
    if (!xyz || nbrVer < 1)
        return;

    // Each degree d + 1 and each shape s, in the order of kVolumeDegrees.
    for (int d = 0; d < 4; d++) {
        const VolumeDegree& v = kVolumeDegrees[d];
        for (int s = 0; s < 4; s++) {
            const int count = entityCount(mesh, v.types[s], status);
            if (count < 1)
                continue;
            const std::vector<int>& refs = kindReferences(v.types[s], nbrVer, status);
            if (refs.empty())
                continue;
            CutElements cut;
            {
                StageTimer t(stage(&LoadTimings::cut));
                // A failing cut skips only this kind. nbrRef is still 0 at that point, so the
                // destructor frees no per-reference lists.
                if (orv_GetCutEntitiesOfReferences(mesh, plane, v.types[s],
                                                   static_cast<int>(refs.size()), refs.data(),
                                                   &cut.nbrCut, &cut.lstCut, status) != 0)
                    continue;
            }
            // Set after the cut so the destructor frees one lstCut list per reference.
            cut.nbrRef = static_cast<int>(refs.size());
            VolumeField volume;
            {
                StageTimer t(stage(&LoadTimings::values));
                // The field of the kind is looked up once and shared by all of its references.
                volume = volumeKindField(mesh, displayField, v.solutionTypes[s], count, status);
            }
            const int degree = orv_Typ2Deg(v.types[s]);
            // Slot k is the reference's index, so each reference keeps its own cut objects.
            for (int k = 0; k < cut.nbrRef; k++) {
                BoundaryFaces f;
                // A reference the plane misses leaves f empty, so fillCutObject empties and hides
                // the object an earlier plane had filled.
                if (cut.nbrCut[k] > 0) {
                    StageTimer t(stage(&LoadTimings::cut));
                    orv_GetBoundaryFacesOfEntities(mesh, v.types[s], cut.nbrCut[k], cut.lstCut[k],
                                                   &f.nbrTri, &f.triNod, &f.triLnk, &f.nodPerTri,
                                                   &f.nbrQua, &f.quaNod, &f.quaLnk, &f.nodPerQua,
                                                   status);
                }
                // q 0 handles triangles and q 1 quadrilaterals, each with its own node list, links
                // and draw code.
                for (int q = 0; q < 2; q++) {
                    const int nbrFaces = q ? f.nbrQua : f.nbrTri;
                    const int* nodes = q ? f.quaNod : f.triNod;
                    const FaceLink* links = q ? f.quaLnk : f.triLnk;
                    OrvDrawObject* obj = fillCutObject(
                        q == 1, degree, s, k, orv_EntityToDrawType(v.cutCodes[q]), refs[k], nbrVer,
                        xyz + 3, nbrFaces, nodes, reinterpret_cast<const int*>(links));
                    if (!obj)
                        continue;
                    const EntityValues values =
                        faceValues(volume, nbrVer, q ? ORV_TYP_QUADRILATERAL : ORV_TYP_TRIANGLE,
                                   nbrFaces, nodes, q ? f.nodPerQua : f.nodPerTri, links, status);
                    attachCutField(obj, values, nbrFaces);
                }
            }
        }
    }
    fflush(stdout);
}

// ------------------------------------------------------------ capping ----

void OrvMeshViewer::updateCapping()
{
    double plane[4];
    takePlane(trackball.cutPlane(), plane);
    // The plane is still printed when no mesh is loaded.
    if (!mesh) {
        fflush(stdout);
        return;
    }
    OrvStatus status;
    memset(status, 0, sizeof status);
    // Every degree-1 kind with elements is capped.
    for (int s = 0; s < 4; s++) {
        const int count = entityCount(mesh, kVolumeDegrees[0].types[s], status);
        if (count >= 1)
            capLinearKind(s, count, plane, status);
    }
    for (int d = 1; d < 4; d++) {
        for (int s = 0; s < 4; s++) {
            const int type = kVolumeDegrees[d].types[s];
            const int count = entityCount(mesh, type, status);
            if (count < 1)
                continue;
            // Above degree 1 only P2 tetrahedra are capped. Other kinds just get the message and
            // their cut objects are not touched.
            if (type == ORV_TYP_TETRAHEDRON_P2)
                capQuadraticTetrahedra(count, plane, status);
            else
                printf("Capping not done for element %s of degree > 1 \n", orv_Typ2Name(type));
        }
    }
    fflush(stdout);
}

void OrvMeshViewer::capLinearKind(int shape, int count, const double plane[4], char* status)
{
    const int type = kVolumeDegrees[0].types[shape];
    int nbrCut = 0, *cutList = nullptr;
    Caps caps;
    {
        StageTimer t(stage(&LoadTimings::cut));
        // The elements that the section fills, by the capping's own side
        // rule: a plane through a layer of vertices is capped once, by the
        // elements below it (the cut's rule would give the faces on the
        // layer to elements that make no cap of them).
        orv_GetCapEntities(mesh, plane, type, &nbrCut, &cutList, status);
        // With no elements found the caps stay empty, and the fills below then empty and hide the
        // cap objects.
        if (nbrCut > 0)
            orv_capping(mesh, plane, type, nbrCut, cutList, &caps.nbrTri, &caps.tri,
                        &caps.triParent, &caps.triLink, &caps.nbrQua, &caps.qua, &caps.quaParent,
                        &caps.quaLink, status);
        free(cutList);
    }

    // The displayed field on the caps: the kind's own, else the vertices'.
    EntityValues tri, qua;
    {
        StageTimer t(stage(&LoadTimings::values));
        VolumeField field = volumeKindField(mesh, displayField,
                                            kVolumeDegrees[0].solutionTypes[shape], count, status);
        bool atVertices = false;
        int outDeg = field.degree;
        // The fallback is the vertex field, which is linear, so caps are evaluated at degree 1.
        if (!field.found) {
            int nbrVer = 0;
            orv_GetNumberOfEntities(mesh, ORV_TYP_VERTEX, &nbrVer, status);
            field = volumeKindField(mesh, displayField, ORV_SOL_VERTEX, nbrVer, status);
            atVertices = true;
            outDeg = 1;
        }
        if (field.sizeError)
            printf("error\n");
        // Pyramids and prisms of a field of degree 4 and more have no Bezier
        // form to evaluate: their caps go without a field.
        if (field.values && !atVertices && (shape == 1 || shape == 2) && field.degree >= 4) {
            printf("  Warning: no field on the caps of %s with a field of degree %d \n",
                   orv_Typ2Name(type), field.degree);
            field.values.reset();
        }
        // Evaluation runs only when there is a field and at least one cap.
        if (field.values && caps.nbrTri + caps.nbrQua > 0) {
            double *triValues = nullptr, *quaValues = nullptr;
            if (orv_EvaluateCappingSolution(
                    mesh, atVertices ? 1 : 0, field.nodes, field.values.get(), field.degree, outDeg,
                    caps.nbrTri, caps.triParent, caps.triLink, &triValues, caps.nbrQua,
                    caps.quaParent, caps.quaLink, &quaValues, status) == 0) {
                // The value arrays pass to the EntityValues, which own them; on failure they are
                // freed here.
                tri.values.reset(triValues);
                // A triangle of degree p has (p + 1)(p + 2) / 2 nodes, for example 3 at p = 1 and
                // 6 at p = 2. A quadrilateral has (p + 1)^2, for example 4 and 9.
                tri.nodes = (outDeg + 1) * (outDeg + 2) / 2;
                qua.values.reset(quaValues);
                qua.nodes = (outDeg + 1) * (outDeg + 1);
            } else {
                free(triValues);
                free(quaValues);
            }
        }
    }

    const CapMesh triMesh(caps.nbrTri, 3, caps.triLink), quaMesh(caps.nbrQua, 4, caps.quaLink);
    // Caps use slot 0 with reference 0 of their shape at degree 1, so they reuse the objects of
    // the first cut reference. Positions skip record 0: 3 vertices of 3 doubles each, hence + 9.
    OrvDrawObject* t = fillCutObject(false, 1, shape, 0, ORV_DRAW_CUTTRIANGLE, 0, 3 * caps.nbrTri,
                                     caps.tri ? caps.tri + 9 : nullptr, caps.nbrTri,
                                     triMesh.nodes.data(), triMesh.parents.data());
    if (t && tri.values)
        attachCutField(t, tri, caps.nbrTri);
    // A quadrilateral cap has 4 vertices of 3 doubles each, so its first record starts at + 12.
    OrvDrawObject* q = fillCutObject(true, 1, shape, 0, ORV_DRAW_CUTQUAD, 0, 4 * caps.nbrQua,
                                     caps.qua ? caps.qua + 12 : nullptr, caps.nbrQua,
                                     quaMesh.nodes.data(), quaMesh.parents.data());
    if (q && qua.values)
        attachCutField(q, qua, caps.nbrQua);
}

void OrvMeshViewer::capQuadraticTetrahedra(int count, const double plane[4], char* status)
{
    (void)count;
    const int type = ORV_TYP_TETRAHEDRON_P2;
    int nbrCut = 0, *cutList = nullptr;
    Caps caps;
    {
        StageTimer t(stage(&LoadTimings::cut));
        orv_GetCapEntities(mesh, plane, type, &nbrCut, &cutList, status);
        if (nbrCut > 0)
            orv_CutHOTetrahedra(mesh, plane, type, nbrCut, cutList, &caps.nbrTri, &caps.tri,
                                &caps.triParent, &caps.triLink, &caps.nbrQua, &caps.qua,
                                &caps.quaParent, &caps.quaLink, status);
        free(cutList);
    }
    // Curved caps carry no field: filling the cut objects with them drops
    // the field of the faces they held.
    const CapMesh triMesh(caps.nbrTri, 6, caps.triLink), quaMesh(caps.nbrQua, 9, caps.quaLink);
    // Filled at degree 2, shape 0 and slot 0. The offsets skip record 0: 6 * 3 = 18 doubles, and 9
    // * 3 = 27 for the quadrilaterals.
    fillCutObject(false, 2, 0, 0, ORV_DRAW_CUTTRIANGLEP2, 0, 6 * caps.nbrTri,
                  caps.tri ? caps.tri + 18 : nullptr, caps.nbrTri, triMesh.nodes.data(),
                  triMesh.parents.data());
    fillCutObject(true, 2, 0, 0, ORV_DRAW_CUTQUADQ2, 0, 9 * caps.nbrQua,
                  caps.qua ? caps.qua + 27 : nullptr, caps.nbrQua, quaMesh.nodes.data(),
                  quaMesh.parents.data());
}

// ----------------------------------------------------- field switching ----

void OrvMeshViewer::displaySolutionField(int step)
{
    // Fields are numbered 1..nbrFields. For example, field 3 of 3 with step +1 gives 4, and
    // nothing changes.
    const int f = displayField + step;
    if (f < 1 || f > nbrFields)
        return;
    displayField = f;
    printf("  Display Solution Field %d \n", f);
    if (!mesh) {
        fflush(stdout);
        return;
    }
    OrvStatus status;
    memset(status, 0, sizeof status);
    int nbrVer = 0, stride = 0;
    const double* xyz = static_cast<const double*>(
        orv_GetIndicesArray(mesh, ORV_TYP_VERTEX, &nbrVer, &stride, status));
    if (!xyz || nbrVer < 1) {
        fflush(stdout);
        return;
    }
    reportUnshownValues(status);
    VolumeCensus census(mesh, status);
    if (palette)
        palette->reset();
    // Only degrees that hold volume elements refresh their boundary faces.
    for (int d = 0; d < 4; d++) {
        if (!census.hasVolumes[d])
            continue;
        const VolumeDegree& v = kVolumeDegrees[d];
        refreshVolumeSurfaceSolutions(nbrVer, xyz, census.counts[d], v.types, v.solutionTypes,
                                      v.surfaceCodes, census.triangleLinks[d].data(),
                                      census.quadLinks[d].data(), status);
    }
    // Then the mesh's own triangles and quadrilaterals of each degree, using the links the census
    // filled.
    for (int q = 0; q < 2; q++) {
        for (int d = 0; d < 4; d++) {
            const int type = q ? kQuadTypes[d] : kTriangleTypes[d];
            const SurfaceFaceLink* links =
                q ? census.quadLinks[d].data() : census.triangleLinks[d].data();
            const VolumeDegree& v = kVolumeDegrees[d];
            refreshSurfaceSolutions(nbrVer, xyz, type, entityCount(mesh, type, status), links,
                                    census.counts[d], v.types, v.solutionTypes, status);
        }
    }
    // The cut objects are rebuilt so they carry the new field too.
    updateCutPlane();
    // Palette values 0 and 4 are stored as field f's minimum and maximum, but only when all three
    // arrays and the palette exist.
    if (fieldRangeKnown && fieldRangeMin && fieldRangeMax && palette) {
        fieldRangeKnown[f] = true;
        fieldRangeMin[f] = palette->values[0];
        fieldRangeMax[f] = palette->values[4];
    }
    fflush(stdout);
}
