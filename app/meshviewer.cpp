// The mesh viewer: loading a mesh and building its draw objects.
#include "app/meshviewer.h"

#include <QVector3D>
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/fieldvalues.h"
#include "app/volumekinds.h"
#include "render/palette.h"
#include "render/typetables.h"

namespace {

// The entities of one kind grouped by reference, freed with the record.
struct KindGroups {
    // nodes points into the mesh's array and is not freed by this record. Row 0 is unused.
    const int* nodes = nullptr; // the kind's node array, entity e at e * nodesPerEnt
    int nodesPerEnt = 0;
    int nbrElt = 0;
    int nbrRef = 0;
    int* refs = nullptr;              // references, ascending
    // Both arrays come from the sort and are released together in the destructor, using nbrRef.
    ReferenceGroup* groups = nullptr; // group k of reference refs[k]
    KindGroups() = default;
    KindGroups(const KindGroups&) = delete;
    KindGroups& operator=(const KindGroups&) = delete;
    ~KindGroups()
    {
        orv_FreeReferenceGroups(groups, nbrRef);
        free(refs);
    }
    // firstRow skips row 0, and lastRow is the row of the last entity, nbrElt. Together they bound
    // the rows handed to the sort and to attachData.
    const int* firstRow() const { return nodes + nodesPerEnt; }
    const int* lastRow() const { return nodes + static_cast<size_t>(nbrElt) * nodesPerEnt; }
    // This is the total of the entities the sort marked invalid, over all reference groups.
    int invalid() const
    {
        int n = 0;
        for (int k = 0; k < nbrRef; k++)
            n += groups[k].nbrInvalid;
        return n;
    }
};

// Groups the nbrElt entities of entityType by reference; false when there
// is nothing to group.
bool groupKind(OrvObject* mesh, int entityType, int nbrVer, int nbrElt, KindGroups& g, char* status,
               double* clock)
{
    if (nbrElt < 1)
        return false;
    int n = 0;
    g.nodes =
        static_cast<const int*>(orv_GetIndicesArray(mesh, entityType, &n, &g.nodesPerEnt, status));
    const int* refs = orv_GetReferenceArray(mesh, entityType, status);
    // If the node or reference arrays are missing, or their count differs from nbrElt, nothing is
    // grouped.
    if (!g.nodes || !refs || n != nbrElt)
        return false;
    g.nbrElt = nbrElt;
    // Only the sort is timed, under the stage clock the caller passes in.
    StageTimer t(clock);
    // The references are passed as the slice from entity 1 to entity nbrElt, in step with the node
    // rows.
    g.groups = orv_SortEntitiesByReference(entityType, nbrVer, nbrElt, g.firstRow(), g.lastRow(),
                                           refs + 1, refs + nbrElt, &g.nbrRef, &g.refs, status);
    // Success needs both a result and at least one reference.
    return g.groups && g.nbrRef > 0;
}

void reportInvalid(int entityType, const KindGroups& g)
{
    const int n = g.invalid();
    if (n > 0)
        printf(" %s: %d topologically invalid entities are filtered !\n",
               drawTypeName(orv_EntityToDrawType(entityType)), n);
}

// Elements of the nbrElt of kind entityType with a node outside 1..nbrVer:
// the boundary surfaces and the cuts leave them out.
int invalidElements(OrvObject* mesh, int entityType, int nbrVer, int nbrElt, char* status)
{
    if (nbrElt < 1)
        return 0;
    int n = 0, stride = 0;
    const int* nodes =
        static_cast<const int*>(orv_GetIndicesArray(mesh, entityType, &n, &stride, status));
    const int checked = orv_Typ2Siz(entityType, nullptr);
    // Only the first orv_Typ2Siz entries of each row are checked. A row stride smaller than that,
    // or a count that does not match, gives 0.
    if (!nodes || n != nbrElt || checked < 1 || checked > stride)
        return 0;
    int invalid = 0;
    for (int e = 1; e <= n; e++) {
        const int* row = nodes + static_cast<size_t>(e) * stride;
        for (int k = 0; k < checked; k++) {
            if (row[k] < 1 || row[k] > nbrVer) {
                invalid++;
                // An element is counted once however many of its nodes are out of range.
                break;
            }
        }
    }
    return invalid;
}

// A coordinate that a frame can place: the GPU takes single precision, so a
// value beyond it is as lost as one that is not a number.
bool showable(double v) { return std::fabs(v) <= FLT_MAX; }

// Counts the vertices (1 to nbrVer of xyz, three coordinates each) with a
// coordinate that no frame can show and, when there are any, puts into box
// the box of the other vertices (0 and 0 on each axis when there is none).
int unshownVertices(int nbrVer, const double* xyz, double box[6])
{
    int bad = 0;
    // The bounds start at plus and minus infinity, so the first showable vertex sets both ends on
    // every axis.
    double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    for (int i = 1; i <= nbrVer; i++) {
        const double* p = xyz + 3 * static_cast<size_t>(i);
        if (!showable(p[0]) || !showable(p[1]) || !showable(p[2])) {
            bad++;
            continue;
        }
        for (int c = 0; c < 3; c++) {
            lo[c] = std::min(lo[c], p[c]);
            hi[c] = std::max(hi[c], p[c]);
        }
    }
    // If every vertex is showable, box is left exactly as the caller filled it.
    if (bad == 0)
        return 0;
    for (int c = 0; c < 3; c++) {
        // If no vertex was showable, lo stays above hi, and each axis is set to 0 and 0.
        box[2 * c] = lo[c] <= hi[c] ? lo[c] : 0;
        box[2 * c + 1] = lo[c] <= hi[c] ? hi[c] : 0;
    }
    return bad;
}

// The line of an open: the library's failure, or the name of the file opened.
void reportOpen(const char* operation, int result, const char* status)
{
    // A nonzero result is a failure: the line gives the library's code and its status message.
    // Otherwise the name of the file opened is given.
    if (result)
        printf(" %s failed error %3d : %s\n", operation, result, orv_StatusMessage(status));
    else
        printf("  %%%% %s OPENED\n", orv_StatusName(status));
}

void printErrors(int n)
{
    // One line "error" is printed per counted size mismatch.
    for (int i = 0; i < n; i++)
        printf("error\n");
}

// Boundary faces of each reference region of one volume kind.
struct SurfaceFaces {
    // nbrRef sizes every per-reference array below. The extraction fills each of them.
    int nbrRef = 0, zero = 0;
    int* refs = nullptr;
    int* nbrTri = nullptr;
    int* nbrQua = nullptr;
    int** triNod = nullptr;
    int** quaNod = nullptr;
    FaceLink** triLnk = nullptr;
    FaceLink** quaLnk = nullptr;
    int nodPerTri = 0, nodPerQua = 0;
    SurfaceFaces() = default;
    SurfaceFaces(const SurfaceFaces&) = delete;
    SurfaceFaces& operator=(const SurfaceFaces&) = delete;
    ~SurfaceFaces()
    {
        // The null tests let a record that the extraction left partly empty be destroyed without
        // touching missing arrays.
        for (int k = 0; k < nbrRef; k++) {
            if (triNod)
                free(triNod[k]);
            if (quaNod)
                free(quaNod[k]);
            if (triLnk)
                free(triLnk[k]);
            if (quaLnk)
                free(quaLnk[k]);
        }
        // The outer arrays are freed only after the per-reference arrays they hold.
        free(refs), free(nbrTri), free(nbrQua), free(triNod), free(quaNod), free(triLnk),
            free(quaLnk);
    }
};

} // namespace

// ------------------------------------------------------------ window ----

OrvMeshViewer::OrvMeshViewer(const QSurfaceFormat& format)
    : OrvSceneWindow(format)
{
    resize(800, 600);
    show();
    // GL setup is waited for before any object can be attached to this window.
    waitForOpenGLInit();
    // One field, shown as field 1, is the state until loadMesh reads the actual number of fields.
    nbrFields = 1;
    displayField = 1;
    connect(this, SIGNAL(pickingDone(OrvDrawObject*)), this, SLOT(reportPicking(OrvDrawObject*)));
    connect(this, SIGNAL(doCenterScene(OrvDrawObject*)), this, SLOT(centerScene(OrvDrawObject*)));
    connect(this, SIGNAL(showSceneCenter()), this, SLOT(performShowCenter()));
}

OrvMeshViewer::~OrvMeshViewer()
{
    // Objects are removed from the window before the window's pointers into the viewer's range
    // arrays are cleared. The arrays themselves belong to viewer members.
    clearScene();
    fieldRangeKnown = nullptr;
    fieldRangeMin = fieldRangeMax = nullptr;
    if (mesh)
        orv_FreeInterface(&mesh);
}

void OrvMeshViewer::ReadParameterFile(const char* FilNam, LoadSettings* settings)
{
    if (FilNam && settings)
        readParameterFile(FilNam, *settings, displayField);
}

// ----------------------------------------------------------- objects ----

template <typename T>
T* OrvMeshViewer::keep(std::unique_ptr<T> obj)
{
    // A null object is not stored, and the null pointer is returned as it is.
    T* raw = obj.get();
    if (raw)
        m_objects.push_back(std::move(obj));
    return raw;
}

OrvDrawObject* OrvMeshViewer::newObject(int type, int ref)
{
    // The viewer owns the new object through m_objects, and the window only registers it.
    OrvDrawObject* obj = keep(std::unique_ptr<OrvDrawObject>(createDrawObject(type, ref)));
    addObject(obj);
    return obj;
}

OrvDrawSolution* OrvMeshViewer::newSolution()
{
    OrvDrawSolution* sol = keep(std::make_unique<OrvDrawSolution>(0));
    addObject(sol);
    return sol;
}

OrvDrawSolution* OrvMeshViewer::solutionObjectOf(OrvDrawObject* obj, const char* missing)
{
    // Looking up the map inserts a null entry for an object seen for the first time. The solution
    // object is made on first need, and later calls return the same one.
    OrvDrawSolution*& sol = m_solutionObjects[obj];
    if (!sol) {
        // The message is printed only when a solution object has to be made, and only if one is
        // given.
        if (missing)
            printf("%s", missing);
        sol = newSolution();
    }
    return sol;
}

void OrvMeshViewer::clearScene()
{
    for (int type = 0; type < ORV_NBR_DRAW_TYPES; type++) {
        const auto it = objects.constFind(type);
        if (it == objects.constEnd())
            continue;
        // registered is a copy, so removing objects from the window cannot disturb the loop over
        // it.
        const QList<OrvDrawObject*> registered = it->values();
        for (OrvDrawObject* obj : registered)
            removeObject(obj);
    }
    pickedObjects.clear();
    hiddenObjects.clear();
    cutTriangleObjects.clear();
    cutQuadObjects.clear();
    srfTriangleObjects.clear();
    srfQuadObjects.clear();
    surfaceObjects.clear();
    // The objects go below: no link to them may stay.
    solutionOf.clear();
    palette = nullptr;
    hasSolution = false;
    sceneCenterMarker = nullptr;
    pick = PickMemory();
    m_kindReferences.clear();
    m_solutionObjects.clear();
    // The objects are destroyed last, after every list and pointer that could refer to them has
    // been cleared.
    m_objects.clear();
}

// ------------------------------------------------------------ frames ----

void OrvMeshViewer::setQuietFrames(bool quiet)
{
    m_quietFrames = quiet;
    // Quiet frames do not swap buffers after rendering.
    m_swapAfterRender = !quiet;
}

void OrvMeshViewer::render()
{
    // A quiet frame still draws fully when a screenshot is asked for. Otherwise it only updates
    // the render state and the scene box.
    if (!m_quietFrames || screenshotRequested) {
        OrvSceneWindow::render();
        return;
    }
    propagateRenderState();
    computeSceneBoundingBox();
}

// ------------------------------------------------------ scene centre ----

void OrvMeshViewer::setSceneCenter(const double p[3])
{
    // The marker follows the new centre only once loadMesh has made it. Before that, only the
    // rotation centre moves.
    if (sceneCenterMarker)
        attachData(sceneCenterMarker, p);
    setRotationCenter(p);
    renderNow();
}

void OrvMeshViewer::centerOnRotationCenter()
{
    const QVector3D pivot = trackball.pivot();
    // The pivot is held in scaled coordinates centred on the scene. For example, pivot x 2,
    // scaling 4 and scene centre x 10 give world x 10.5.
    const double w[3] = {pivot.x() / sceneScaling + sceneCenter[0],
                         pivot.y() / sceneScaling + sceneCenter[1],
                         pivot.z() / sceneScaling + sceneCenter[2]};
    setSceneCenter(w);
}

// ------------------------------------------------------------ loading ----

OrvObject* OrvMeshViewer::loadMesh(const char* meshName, const char* solutionName,
                                   OrvSceneWindow* scene)
{
    // Everything is built into scene if one is given, and into this window otherwise.
    OrvSceneWindow* s = scene ? scene : this;
    OrvStatus status;
    // The status buffer is cleared so that library messages start from an empty text.
    memset(status, 0, sizeof status);

    // A reload replaces the previous mesh, which is freed first.
    if (mesh)
        orv_FreeInterface(&mesh);
    int ier = orv_NewInterface(&mesh);
    if (ier)
        printf(" orv_NewInterface  status %d \n", ier);
    {
        StageTimer t(stage(&LoadTimings::open));
        ier = orv_OpenMesh(mesh, meshName, status);
    }
    meshOpened = ier == 0;
    // The first call, with no buffer, gives the count. The second fills a buffer of exactly that
    // size.
    refusedKeywords.assign((size_t)orv_RefusedKeywords(nullptr, 0), 0);
    orv_RefusedKeywords(refusedKeywords.data(), (int)refusedKeywords.size());
    reportOpen("orv_OpenMesh", ier, status);
    orv_PrintMeshInfo(mesh, status);

    int nbrVer = 0;
    orv_GetNumberOfEntities(mesh, ORV_TYP_VERTEX, &nbrVer, status);
    // A mesh without vertices is returned after one render, with no objects built.
    if (nbrVer < 1) {
        printf(" orv_OpenMesh : Mesh with no vertices\n");
        fflush(stdout);
        s->renderNow();
        return mesh;
    }

    {
        StageTimer t(stage(&LoadTimings::open));
        ier = orv_OpenSolution(mesh, solutionName, status);
    }
    reportOpen("orv_OpenSolution", ier, status);
    orv_PrintSolutionDegrees(mesh, status);

    int verCount = 0, stride = 0;
    // Vertex i sits at xyz + 3 i, and its entity 0 is unused.
    const double* xyz = static_cast<const double*>(
        orv_GetIndicesArray(mesh, ORV_TYP_VERTEX, &verCount, &stride, status));
    LoadSettings settings;
    orv_GetBoundingBox(mesh, settings.bbox.data(), status);
    // Vertices that no frame can place are left out of the scene box (as
    // the buffers leave them out of theirs), so that the others still fill
    // the view.
    if (const int bad =
            xyz && verCount == nbrVer ? unshownVertices(nbrVer, xyz, settings.bbox.data()) : 0)
        printf("  Warning: %d vertices have coordinates that are not finite in single precision:"
               " left out of the scene box\n",
               bad);
    // The parameter file may change the box, so the centre is computed only after reading it.
    ReadParameterFile(meshName, &settings);
    const double* bbox = settings.bbox.data();
    // This is the middle of each axis of the box. For example, x from 0 to 4 gives 2.
    const double center[3] = {(bbox[0] + bbox[1]) / 2, (bbox[2] + bbox[3]) / 2,
                              (bbox[4] + bbox[5]) / 2};

    int dim = 0;
    orv_GetDimension(mesh, &dim, status);
    s->setDimension(dim);
    {
        StageTimer t(stage(&LoadTimings::frames));
        s->resetView();
    }
    s->setBoundingBoxAndCutPlane(bbox);
    // Two cut plane objects are added, both with reference 0.
    for (int i = 0; i < 2; i++)
        s->addObject(keep(std::make_unique<OrvDrawCutPlane>(0)));

    std::vector<std::array<double, 4>> userPlanes;
    for (int i = 0; i < settings.NbrUsrCut(); i++) {
        const double3& n = settings.nor[i];
        const double3& c = settings.ctr[i];
        // Each user plane is stored as its normal and n · c, the offset of the plane through c.
        // For example, n = (1, 0, 0) and c = (2, 5, 7) give 2.
        userPlanes.push_back({n[0], n[1], n[2], n[0] * c[0] + n[1] * c[1] + n[2] * c[2]});
    }
    // The default cut is the plane x = middle of the box in x.
    const double defaultPlane[4] = {1, 0, 0, (bbox[0] + bbox[1]) / 2};

    std::unique_ptr<OrvDrawPalette> pal;
    // The palette is chosen by two settings: user iso values or evenly spread ones, and a user
    // palette range or none.
    if (settings.NbrUsrIso() < 1)
        pal = settings.Pal ? std::make_unique<OrvDrawPalette>(settings.usrPal, settings.cm,
                                                              settings.nbrIso, true)
                           : std::make_unique<OrvDrawPalette>(settings.cm, settings.nbrIso);
    else
        pal = settings.Pal
                  ? std::make_unique<OrvDrawPalette>(settings.usrPal, settings.NbrUsrIso(),
                                                     settings.UsrIsoVal.data(), settings.cm, true)
                  : std::make_unique<OrvDrawPalette>(settings.cm, settings.NbrUsrIso(),
                                                     settings.UsrIsoVal.data());
    OrvDrawPalette* scenePalette = keep(std::move(pal));
    s->setPalette(scenePalette);
    // The palette bar, in normalised device coordinates.
    const float barXyz[12] = {-0.9f, 0.95f, 0, -0.9f, 0.85f, 0, 0.9f, 0.85f, 0, 0.9f, 0.95f, 0};
    const int barNodes[4] = {1, 2, 3, 4};
    {
        StageTimer t(stage(&LoadTimings::attach));
        s->attachData(scenePalette, 4, barXyz, 1, barNodes, static_cast<const int*>(nullptr));
    }

    s->nbrFields = orv_GetNumberOfSolutions(mesh);
    // A field number beyond the mesh's fields falls back to field 1. With no fields at all, the
    // number is left as it is.
    if (s->nbrFields >= 1 && s->displayField > s->nbrFields) {
        s->displayField = 1;
        printf("  Warning: wrong displayfield given (larger than the number of fields) \n");
        printf("  Display Solution Field %d instead\n", 1);
        printf("  Note that the first field is displayed with displayfield equal to 1\n");
    }
    // One slot is added so that field numbers counted from 1 index the arrays directly. The arrays
    // start false and zero.
    const size_t fields = static_cast<size_t>(s->nbrFields) + 1;
    m_fieldRangeKnown.reset(new bool[fields]());
    m_fieldRangeMin.reset(new float[fields]());
    m_fieldRangeMax.reset(new float[fields]());
    s->fieldRangeKnown = m_fieldRangeKnown.get();
    s->fieldRangeMin = m_fieldRangeMin.get();
    s->fieldRangeMax = m_fieldRangeMax.get();
    s->isoWidth = settings.IsoWid;
    // Values that no palette can span are reported before any field is attached.
    reportUnshownValues(status);

    auto count = [&](int type) {
        int c = 0;
        orv_GetNumberOfEntities(mesh, type, &c, status);
        return c;
    };
    VolumeCensus census(mesh, status);
    const auto& volumeCounts = census.counts;
    const auto& hasVolumes = census.hasVolumes;
    auto& triangleLinks = census.triangleLinks;
    auto& quadLinks = census.quadLinks;

    // The face links of degree d are handed to the volume surface extraction here, before
    // addSurfaceObjects reads them below.
    for (int d = 0; d < 4; d++) {
        if (!hasVolumes[d])
            continue;
        const VolumeDegree& v = kVolumeDegrees[d];
        addVolumeSurfaceObjects(nbrVer, xyz, volumeCounts[d], v.types, v.solutionTypes,
                                v.surfaceCodes, triangleLinks[d].data(), quadLinks[d].data(),
                                status);
        // The surfaces and cuts leave invalid elements out: say how many.
        for (int k = 0; k < 4; k++)
            if (const int bad =
                    invalidElements(mesh, v.types[k], nbrVer, volumeCounts[d][k], status))
                printf(" %s : %d topologically invalid entities are filtered !\n",
                       kVolumeNames[d][k], bad);
    }
    for (int d = 0; d < 4; d++) {
        if (!hasVolumes[d])
            continue;
        const VolumeDegree& v = kVolumeDegrees[d];
        // The default plane is registered under degree d + 1, so its cut objects can be found
        // again later.
        addCutObjects(nbrVer, xyz, defaultPlane, 0, d + 1, volumeCounts[d], v.types,
                      v.solutionTypes, v.cutCodes, status);
    }
    for (const auto& plane : userPlanes) {
        for (int d = 0; d < 4; d++) {
            if (!hasVolumes[d])
                continue;
            const VolumeDegree& v = kVolumeDegrees[d];
            // The user planes use their own codes and pass isUserPlane 1, so their objects are
            // never registered.
            addCutObjects(nbrVer, xyz, plane.data(), 1, d + 1, volumeCounts[d], v.types,
                          v.solutionTypes, v.userCutCodes, status);
        }
    }
    for (int d = 0; d < 4; d++)
        addEdgeObjects(nbrVer, xyz, kEdgeTypes[d], count(kEdgeTypes[d]), status);
    for (int shape = 0; shape < 2; shape++) {
        for (int d = 0; d < 4; d++) {
            const int type = shape == 0 ? kTriangleTypes[d] : kQuadTypes[d];
            const SurfaceFaceLink* links =
                shape == 0 ? triangleLinks[d].data() : quadLinks[d].data();
            const VolumeDegree& v = kVolumeDegrees[d];
            // Surface elements of degree d take their volume fallback from the volume kinds of the
            // same degree.
            addSurfaceObjects(nbrVer, xyz, type, count(type), links, volumeCounts[d], v.types,
                              v.solutionTypes, status);
        }
    }

    OrvDrawObject* vertices = keep(std::make_unique<OrvDrawPoint>(0));
    s->addObject(vertices);
    {
        StageTimer t(stage(&LoadTimings::attach));
        // Every vertex, from 1 to nbrVer, is drawn as a point. xyz + 3 skips entity 0.
        s->attachData(vertices, nbrVer, xyz + 3, 0, static_cast<const int*>(nullptr),
                      static_cast<const int*>(nullptr));
    }
    addEdgeObjects(nbrVer, xyz, ORV_TYP_CORNER, count(ORV_TYP_CORNER), status);

    sceneCenterMarker = keep(std::make_unique<OrvDrawSceneCenter>(1));
    s->addObject(sceneCenterMarker);
    // The centre marker starts hidden, and setSceneCenter places it.
    sceneCenterMarker->visible = false;
    // This timer lives to the end of the function, so the frames stage also covers setSceneCenter
    // and the final render.
    StageTimer t(stage(&LoadTimings::frames));
    // setSceneCenter also sets the rotation centre and renders this window.
    setSceneCenter(center);
    fflush(stdout);
    s->renderNow();
    return mesh;
}

void OrvMeshViewer::reportUnshownValues(char* status)
{
    // The count covers the displayed field only, in every solution list.
    if (const int bad = unshownFieldValues(mesh, displayField, status))
        printf("  Warning: %d values of field %d are not finite in single precision:"
               " left out of the palette\n",
               bad, displayField);
}

// ------------------------------------------------ edges and surfaces ----

int OrvMeshViewer::addEdgeObjects(int nbrVer, const double* xyz, int entityType, int nbrElt,
                                  char* status)
{
    KindGroups g;
    // A kind with nothing to group adds no object and returns 0.
    if (!groupKind(mesh, entityType, nbrVer, nbrElt, g, status, stage(&LoadTimings::grouping)))
        return 0;
    const int type = orv_EntityToDrawType(entityType);
    int last = 0;
    for (int k = 0; k < g.nbrRef; k++) {
        const ReferenceGroup& grp = g.groups[k];
        // Each reference gets its own draw object, whose reference is that reference number.
        OrvDrawObject* obj = newObject(type, g.refs[k]);
        StageTimer t(stage(&LoadTimings::attach));
        // The vertex span and the full node rows are passed, and the group's valid entities select
        // which rows this object draws.
        attachData(obj, nbrVer, xyz + 3, xyz + 3 * static_cast<size_t>(nbrVer), nbrElt,
                   g.firstRow(), g.lastRow(), grp.nbrValid, grp.validEntities);
        // Only the last group's valid count is returned, not the total over all groups.
        last = grp.nbrValid;
    }
    reportInvalid(entityType, g);
    return last;
}

int OrvMeshViewer::addSurfaceObjects(int nbrVer, const double* xyz, int entityType, int nbrElt,
                                     const SurfaceFaceLink* faceLinks, const int volumeCounts[4],
                                     const int volumeTypes[4], const int volumeSolutionTypes[4],
                                     char* status)
{
    return buildSurfaceObjects(false, nbrVer, xyz, entityType, nbrElt, faceLinks, volumeCounts,
                               volumeTypes, volumeSolutionTypes, status);
}

int OrvMeshViewer::refreshSurfaceSolutions(int nbrVer, const double* xyz, int entityType,
                                           int nbrElt, const SurfaceFaceLink* faceLinks,
                                           const int volumeCounts[4], const int volumeTypes[4],
                                           const int volumeSolutionTypes[4], char* status)
{
    return buildSurfaceObjects(true, nbrVer, xyz, entityType, nbrElt, faceLinks, volumeCounts,
                               volumeTypes, volumeSolutionTypes, status);
}

int OrvMeshViewer::buildSurfaceObjects(bool refresh, int nbrVer, const double* xyz, int entityType,
                                       int nbrElt, const SurfaceFaceLink* faceLinks,
                                       const int volumeCounts[4], const int volumeTypes[4],
                                       const int volumeSolutionTypes[4], char* status)
{
    KindGroups g;
    if (!groupKind(mesh, entityType, nbrVer, nbrElt, g, status, stage(&LoadTimings::grouping)))
        return 0;
    const int type = orv_EntityToDrawType(entityType);
    const int degree = orv_Typ2Deg(entityType);
    EntityValues field;
    {
        StageTimer t(stage(&LoadTimings::values));
        // The field is computed once for the whole kind and then split by reference group below.
        field = surfaceKindValues(mesh, displayField, entityType, nbrVer, nbrElt, faceLinks,
                                  volumeCounts, volumeTypes, volumeSolutionTypes, status);
    }
    int last = 0;
    for (int k = 0; k < g.nbrRef; k++) {
        const ReferenceGroup& grp = g.groups[k];
        OrvDrawObject* obj = nullptr;
        if (refresh) {
            // A refresh reuses the object registered for this degree, kind and group. One that is
            // missing is made and registered at once.
            obj = surfaceObjects.value(orv_SurfaceKey(degree, entityType, k), nullptr);
            if (!obj) {
                printf("Warning; need to add ObjRef \n");
                obj = newObject(type, g.refs[k]);
                registerSurfaceObject(degree, entityType, k, obj);
            }
        } else {
            obj = newObject(type, g.refs[k]);
        }
        {
            StageTimer t(stage(&LoadTimings::attach));
            attachData(obj, nbrVer, xyz + 3, xyz + 3 * static_cast<size_t>(nbrVer), nbrElt,
                       g.firstRow(), g.lastRow(), grp.nbrValid, grp.validEntities);
        }
        // The field's size errors are printed again for each group of the kind.
        printErrors(field.errors);
        // A group without a valid entity has nothing to carry a field.
        const CArray<double> values =
            grp.nbrValid > 0 ? selectEntities(field, grp.nbrValid, grp.validEntities) : nullptr;
        if (values) {
            OrvDrawSolution* sol =
                solutionObjectOf(obj, refresh ? "warning objSol not found \n" : nullptr);
            StageTimer t(stage(&LoadTimings::attach));
            // selectEntities renumbers from 1, so the values start at the slot of entity 1.
            attachData(sol, obj, palette, values.get() + field.nodes, grp.nbrValid, field.nodes);
        }
        if (!refresh)
            registerSurfaceObject(degree, entityType, k, obj);
        last = grp.nbrValid;
    }
    reportInvalid(entityType, g);
    return last;
}

// ------------------------------------- faces of volume elements ----

void OrvMeshViewer::attachFaces(OrvDrawObject* obj, int nbrVer, const double* xyz, int nbrFaces,
                                const int* nodes, const FaceLink* links)
{
    StageTimer t(stage(&LoadTimings::attach));
    // The face links are passed through the int-array parameter of attachData.
    attachData(obj, nbrVer, xyz + 3, nbrFaces, nodes, reinterpret_cast<const int*>(links));
}

EntityValues OrvMeshViewer::faceValues(const VolumeField& volume, int nbrVer, int faceType,
                                       int nbrFaces, const int* nodes, int nodesPerFace,
                                       const FaceLink* links, char* status)
{
    EntityValues values;
    {
        StageTimer t(stage(&LoadTimings::values));
        values = faceSetValues(mesh, displayField, volume, nbrVer, faceType, nbrFaces, nodes,
                               nodesPerFace, links, status);
    }
    printErrors(values.errors);
    return values;
}

void OrvMeshViewer::attachFaceField(OrvDrawSolution* sol, OrvDrawObject* obj,
                                    const EntityValues& values, int nbrFaces)
{
    StageTimer t(stage(&LoadTimings::attach));
    attachData(sol, obj, palette, values.values.get() + values.nodes, nbrFaces, values.nodes);
}

namespace {

// What distinguishes the triangles from the quadrilaterals of a face step.
struct FaceShape {
    int faceType; // 4 or 6
    // These member pointers pick the registry map and the store function, so one loop serves both
    // triangles and quadrilaterals.
    QMap<int, OrvDrawObject*> OrvSceneRegistry::*registered;
    void (OrvSceneRegistry::*store)(int, int, int, OrvDrawObject*);
    const char* missingObject;   // refresh found no object
    const char* missingSolution; // refresh found no solution object
};

const FaceShape kSurfaceShapes[2] = {
    {ORV_TYP_TRIANGLE, &OrvSceneRegistry::srfTriangleObjects,
     &OrvSceneRegistry::registerSrfTriangleObject, "Warning; need to add orvSrfTri \n",
     "warning orvSrfTriSol not found \n"},
    {ORV_TYP_QUADRILATERAL, &OrvSceneRegistry::srfQuadObjects,
     &OrvSceneRegistry::registerSrfQuadObject, "warning: need to add orvSrfQua \n",
     "warning: orvSrfQuaSol not found \n"},
};

const FaceShape kCutShapes[2] = {
    {ORV_TYP_TRIANGLE, &OrvSceneRegistry::cutTriangleObjects,
     &OrvSceneRegistry::registerCutTriangleObject, "", ""},
    {ORV_TYP_QUADRILATERAL, &OrvSceneRegistry::cutQuadObjects,
     &OrvSceneRegistry::registerCutQuadObject, "", ""},
};

} // namespace

void OrvMeshViewer::addVolumeSurfaceObjects(int nbrVer, const double* xyz,
                                            const int volumeCounts[4], const int volumeTypes[4],
                                            const int volumeSolutionTypes[4], const int srfCodes[2],
                                            SurfaceFaceLink* triangleLinks,
                                            SurfaceFaceLink* quadLinks, char* status)
{
    buildVolumeSurfaces(false, nbrVer, xyz, volumeCounts, volumeTypes, volumeSolutionTypes,
                        srfCodes, triangleLinks, quadLinks, status);
}

void OrvMeshViewer::refreshVolumeSurfaceSolutions(
    int nbrVer, const double* xyz, const int volumeCounts[4], const int volumeTypes[4],
    const int volumeSolutionTypes[4], const int srfCodes[2], SurfaceFaceLink* triangleLinks,
    SurfaceFaceLink* quadLinks, char* status)
{
    buildVolumeSurfaces(true, nbrVer, xyz, volumeCounts, volumeTypes, volumeSolutionTypes, srfCodes,
                        triangleLinks, quadLinks, status);
}

void OrvMeshViewer::buildVolumeSurfaces(bool refresh, int nbrVer, const double* xyz,
                                        const int volumeCounts[4], const int volumeTypes[4],
                                        const int volumeSolutionTypes[4], const int srfCodes[2],
                                        SurfaceFaceLink* triangleLinks, SurfaceFaceLink* quadLinks,
                                        char* status)
{
    for (int s = 0; s < 4; s++) {
        // Volume kinds without elements give no surfaces.
        if (volumeCounts[s] < 1)
            continue;
        const int degree = orv_Typ2Deg(volumeTypes[s]);
        SurfaceFaces f;
        {
            StageTimer t(stage(&LoadTimings::surfaces));
            // The extraction also writes the kind's face links into triangleLinks and quadLinks,
            // which the surface kinds later read.
            orv_ExtractSurfaceFromVolumeByReference(
                mesh, volumeTypes[s], &f.nbrRef, &f.zero, &f.refs, &f.nbrTri, &f.triNod, &f.triLnk,
                triangleLinks, &f.nodPerTri, &f.nbrQua, &f.quaNod, &f.quaLnk, quadLinks,
                &f.nodPerQua, status);
        }
        VolumeField volume;
        {
            StageTimer t(stage(&LoadTimings::values));
            // The volume field is read and reduced once per kind and shared by all of the kind's
            // references.
            volume = volumeKindField(mesh, displayField, volumeSolutionTypes[s], volumeCounts[s],
                                     status);
        }
        for (int k = 0; k < f.nbrRef; k++) {
            for (int q = 0; q < 2; q++) {
                const FaceShape& shape = kSurfaceShapes[q];
                const int nbrFaces = q ? f.nbrQua[k] : f.nbrTri[k];
                const int* nodes = q ? f.quaNod[k] : f.triNod[k];
                const FaceLink* links = q ? f.quaLnk[k] : f.triLnk[k];
                const int perFace = q ? f.nodPerQua : f.nodPerTri;
                // Only references with faces of this shape have an object.
                if (nbrFaces < 1)
                    continue;
                // The key is built from degree, volume kind and reference index, so a refresh
                // finds the same object again.
                const int key = orv_CutKey(degree, s, k);
                OrvDrawObject* obj =
                    refresh ? (this->*shape.registered).value(key, nullptr) : nullptr;
                if (!obj) {
                    if (refresh)
                        printf("%s", shape.missingObject);
                    obj = newObject(orv_EntityToDrawType(srfCodes[q]), f.refs[k]);
                    // An object made during a refresh is stored here. The store after the attach
                    // runs only when not refreshing, so each new object is stored exactly once.
                    if (refresh)
                        (this->*shape.store)(degree, s, k, obj);
                }
                attachFaces(obj, nbrVer, xyz, nbrFaces, nodes, links);
                const EntityValues values = faceValues(volume, nbrVer, shape.faceType, nbrFaces,
                                                       nodes, perFace, links, status);
                if (values.values)
                    attachFaceField(
                        solutionObjectOf(obj, refresh ? shape.missingSolution : nullptr), obj,
                        values, nbrFaces);
                if (!refresh)
                    (this->*shape.store)(degree, s, k, obj);
            }
        }
    }
}

int OrvMeshViewer::addCutObjects(int nbrVer, const double* xyz, const double plane[4],
                                 int isUserPlane, int degree, const int volumeCounts[4],
                                 const int volumeTypes[4], const int volumeSolutionTypes[4],
                                 const int cutCodes[2], char* status)
{
    // made counts the faces attached, over all kinds, references and shapes.
    int made = 0;
    for (int s = 0; s < 4; s++) {
        if (volumeCounts[s] < 1)
            continue;
        CutElements cut;
        {
            StageTimer t(stage(&LoadTimings::cut));
            orv_GetCutEntitiesByReference(mesh, plane, volumeTypes[s], &cut.nbrRef, &cut.refs,
                                          &cut.nbrCut, &cut.lstCut, status);
        }
        // A kind the plane does not cut adds nothing, and its field is not even read.
        if (cut.nbrRef < 1)
            continue;
        VolumeField volume;
        {
            StageTimer t(stage(&LoadTimings::values));
            volume = volumeKindField(mesh, displayField, volumeSolutionTypes[s], volumeCounts[s],
                                     status);
        }
        for (int k = 0; k < cut.nbrRef; k++) {
            BoundaryFaces f;
            {
                StageTimer t(stage(&LoadTimings::cut));
                orv_GetBoundaryFacesOfEntities(
                    mesh, volumeTypes[s], cut.nbrCut[k], cut.lstCut[k], &f.nbrTri, &f.triNod,
                    &f.triLnk, &f.nodPerTri, &f.nbrQua, &f.quaNod, &f.quaLnk, &f.nodPerQua, status);
            }
            for (int q = 0; q < 2; q++) {
                const FaceShape& shape = kCutShapes[q];
                const int nbrFaces = q ? f.nbrQua : f.nbrTri;
                const int* nodes = q ? f.quaNod : f.triNod;
                const FaceLink* links = q ? f.quaLnk : f.triLnk;
                const int perFace = q ? f.nodPerQua : f.nodPerTri;
                if (nbrFaces < 1)
                    continue;
                // Each call makes new objects for every reference and shape the plane cuts.
                OrvDrawObject* obj = newObject(orv_EntityToDrawType(cutCodes[q]), cut.refs[k]);
                attachFaces(obj, nbrVer, xyz, nbrFaces, nodes, links);
                const EntityValues values = faceValues(volume, nbrVer, shape.faceType, nbrFaces,
                                                       nodes, perFace, links, status);
                if (values.values)
                    attachFaceField(solutionObjectOf(obj, nullptr), obj, values, nbrFaces);
                // User planes are never rebuilt: their objects stay unregistered.
                if (!isUserPlane)
                    (this->*shape.store)(degree, s, k, obj);
                made += nbrFaces;
            }
        }
    }
    return made;
}
