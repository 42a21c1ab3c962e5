// The mesh viewer: a scene window that owns one mesh object of the mesh
// library and turns it into draw objects: per entity kind, degree and
// reference one object of the mesh's own edges, corners, triangles and
// quadrilaterals, the boundary surfaces of every volume kind, the elements
// cut by the cut plane and by the user planes of the parameter file, all
// vertices, the palette bar and the scene-centre marker, with the displayed
// solution field attached to every face object that can carry it.
#ifndef BELUNE_APP_MESHVIEWER_H
#define BELUNE_APP_MESHVIEWER_H

#include <chrono>
#include <map>
#include <memory>
#include <vector>

#include "app/fieldvalues.h"
#include "app/paramfile.h"
#include "app/pickreport.h"
#include "geometry/geometry.h"
#include "meshlib/meshlib.h"
#include "render/drawobject.h"
#include "scene/scenewindow.h"

// Seconds spent in the stages of loading, summed over the loads made while
// a viewer's timings point to the record (the benchmark's view of a load).
struct LoadTimings {
    double open = 0;     // reading the mesh and solution files
    double grouping = 0; // grouping the mesh's own elements by reference
    double surfaces = 0; // boundary faces of the volume elements
    double cut = 0;      // elements cut by the planes and their outer faces
    double values = 0;   // the displayed field on every face object
    double attach = 0;   // arrays, Bezier conversion and upload of geometry and fields
    double frames = 0;   // frames drawn during the load
    double frame = 0;    // the batch frame's centring and frame after the load (quiet)
    double image = 0;    // the one frame a batch frame draws, read back and written as PNG
};

// Adds the seconds from its making to its end to *slot (nothing when null).
class StageTimer {
public:
    explicit StageTimer(double* slot)
        : m_slot(slot)
        , m_start(std::chrono::steady_clock::now())
    { }
    ~StageTimer()
    {
        if (m_slot)
            *m_slot +=
                std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
    }
    StageTimer(const StageTimer&) = delete;
    StageTimer& operator=(const StageTimer&) = delete;

private:
    double* m_slot;
    std::chrono::steady_clock::time_point m_start;
};

class OrvMeshViewer : public OrvSceneWindow {
    Q_OBJECT
public:
    // Opens the window at 800 x 600 and returns once its GL context exists
    // and its first frame is drawn.
    explicit OrvMeshViewer(const QSurfaceFormat& format);
    // Empties the scene, frees every object the viewer made and the mesh.
    ~OrvMeshViewer() override;

    // ---- loading ----
    // Opens meshName and solutionName (failures are printed and the load goes
    // on with what could be read), reads the parameter file and builds every
    // draw object of the scene, then draws. scene receives the objects and
    // must be the viewer itself (null means the viewer). Returns the mesh.
    OrvObject* loadMesh(const char* meshName, const char* solutionName,
                        OrvSceneWindow* scene = nullptr);
    // Removes every object from the scene and frees it, so that another load
    // can follow; forgets the solution links, the palette and the registers.
    void clearScene();

    // ---- frames ----
    // With quiet set, a frame updates what the view derives from the scene
    // (the objects' render state, the scene box, the rotation centre) but
    // draws and shows nothing, unless it ends with a screenshot. The batch
    // mode draws only the frame it writes: the frames of its steps before that
    // one would be overdrawn unseen.
    void setQuietFrames(bool quiet);
    void render() override;
    using OrvSceneWindow::render;

    // ---- cut plane, capping and the displayed field ----
    // The outer faces of the elements that the trackball's cut plane meets,
    // per kind, degree and reference, in the registered cut objects; each
    // kind's references are found once and kept while the plane moves.
    void updateCutPlane() override;
    // The flat sections of the degree-1 elements and the curved sections of
    // the P2 tetrahedra, with the displayed field, in the cut objects of the
    // first position of each kind.
    void updateCapping() override;
    // Displays field displayField + step (nothing outside 1..nbrFields) on
    // the surfaces, the boundary surfaces and the current cut.
    void displaySolutionField(int step) override;

    // ---- scene centre ----
    // Puts the marker (when there is one) and the rotation centre at the
    // world point p and draws.
    void setSceneCenter(const double p[3]);
    // The trackball pivot as a world point, through setSceneCenter.
    void centerOnRotationCenter();

    // ---- builders of the draw objects; status is the library's buffer ----
    // Corners (2) and edges (3, 11, 18, 25): one object per reference.
    int addEdgeObjects(int nbrVer, const double* xyz, int entityType, int nbrElt, char* status);
    // Triangles (4, 12, 19, 26) and quadrilaterals (6, 13, 20, 27): one object
    // per reference with the displayed field, registered by surface key.
    int addSurfaceObjects(int nbrVer, const double* xyz, int entityType, int nbrElt,
                          const SurfaceFaceLink* faceLinks, const int volumeCounts[4],
                          const int volumeTypes[4], const int volumeSolutionTypes[4], char* status);
    // The same objects found again by surface key, geometry and field anew.
    int refreshSurfaceSolutions(int nbrVer, const double* xyz, int entityType, int nbrElt,
                                const SurfaceFaceLink* faceLinks, const int volumeCounts[4],
                                const int volumeTypes[4], const int volumeSolutionTypes[4],
                                char* status);
    // Boundary surfaces of the volume kinds of one degree, per reference,
    // registered by cut key; fills the surface link arrays of that degree.
    void addVolumeSurfaceObjects(int nbrVer, const double* xyz, const int volumeCounts[4],
                                 const int volumeTypes[4], const int volumeSolutionTypes[4],
                                 const int srfCodes[2], SurfaceFaceLink* triangleLinks,
                                 SurfaceFaceLink* quadLinks, char* status);
    // The same objects found again by cut key, faces and field anew.
    void refreshVolumeSurfaceSolutions(int nbrVer, const double* xyz, const int volumeCounts[4],
                                       const int volumeTypes[4], const int volumeSolutionTypes[4],
                                       const int srfCodes[2], SurfaceFaceLink* triangleLinks,
                                       SurfaceFaceLink* quadLinks, char* status);
    // Outer faces of the elements of one degree cut by a x + b y + c z = d
    // (plane = a, b, c, d), per kind and reference; the current plane's
    // objects (isUserPlane 0) are registered by cut key. Returns the faces made.
    int addCutObjects(int nbrVer, const double* xyz, const double plane[4], int isUserPlane,
                      int degree, const int volumeCounts[4], const int volumeTypes[4],
                      const int volumeSolutionTypes[4], const int cutCodes[2], char* status);

    // ---- state ----
    OrvObject* mesh = nullptr;                       // the mesh object, owned
    bool meshOpened = false;                         // the last load opened its mesh file
    std::vector<int> refusedKeywords;                // keyword codes it refused, in file order
    OrvDrawSceneCenter* sceneCenterMarker = nullptr; // made by a complete load
    PickMemory pick;                // the element last reported and last centred on
    LoadTimings* timings = nullptr; // stage times are added here when set
    // The slot of a stage in timings, or null when no times are taken.
    double* stage(double LoadTimings::*slot) { return timings ? &(timings->*slot) : nullptr; }

public slots:
    // Answers to the scene window's signals: the picking report (standard
    // output), the marker's visibility and the centring on a picked point.
    void reportPicking(OrvDrawObject* picked);
    void performShowCenter();
    void centerScene(OrvDrawObject* picked);
    // Reads the parameter file of FilNam into settings and displayField.
    void ReadParameterFile(const char* FilNam, LoadSettings* settings);

private:
    // Takes ownership of obj and returns it for the caller's use.
    template <typename T>
    T* keep(std::unique_ptr<T> obj);
    // A new draw object of draw type `type` and reference ref, owned, added to
    // this scene; null for a type without a class.
    OrvDrawObject* newObject(int type, int ref);
    // A new solution object (reference 0), owned and added to this scene.
    OrvDrawSolution* newSolution();
    // The solution object of the element object obj: the one made for it
    // before (new elements detach it from obj, and the next field takes it
    // again), else a new one, after printing `missing` when given.
    OrvDrawSolution* solutionObjectOf(OrvDrawObject* obj, const char* missing);
    // Shared body of addSurfaceObjects and refreshSurfaceSolutions.
    int buildSurfaceObjects(bool refresh, int nbrVer, const double* xyz, int entityType, int nbrElt,
                            const SurfaceFaceLink* faceLinks, const int volumeCounts[4],
                            const int volumeTypes[4], const int volumeSolutionTypes[4],
                            char* status);
    // Attaches nbrFaces faces (nodes packed, one parent link each) to obj.
    void attachFaces(OrvDrawObject* obj, int nbrVer, const double* xyz, int nbrFaces,
                     const int* nodes, const FaceLink* links);
    // The displayed field on a set of faces (faceSetValues), its "error"
    // lines printed.
    EntityValues faceValues(const VolumeField& volume, int nbrVer, int faceType, int nbrFaces,
                            const int* nodes, int nodesPerFace, const FaceLink* links,
                            char* status);
    // Attaches the values of nbrFaces faces to obj through sol.
    void attachFaceField(OrvDrawSolution* sol, OrvDrawObject* obj, const EntityValues& values,
                         int nbrFaces);
    // Shared body of addVolumeSurfaceObjects and refreshVolumeSurfaceSolutions.
    void buildVolumeSurfaces(bool refresh, int nbrVer, const double* xyz, const int volumeCounts[4],
                             const int volumeTypes[4], const int volumeSolutionTypes[4],
                             const int srfCodes[2], SurfaceFaceLink* triangleLinks,
                             SurfaceFaceLink* quadLinks, char* status);

    // The references of volume kind entityType, ascending, grouped once per
    // load and kept for the moving plane.
    const std::vector<int>& kindReferences(int entityType, int nbrVer, char* status);
    // The cut object of (degree, shape, slot) in the triangle (quads false)
    // or quadrilateral register: with no face, emptied and hidden when it
    // exists (null returned); otherwise taken or made with drawType and ref,
    // given the faces (nodes of nbrVer points from xyz, one parent triple
    // per face) and shown.
    OrvDrawObject* fillCutObject(bool quads, int degree, int shape, int slot, int drawType, int ref,
                                 int nbrVer, const double* xyz, int nbrFaces, const int* nodes,
                                 const int* parents);
    // Attaches values to a cut object through its solution object (a new one
    // when it has none).
    void attachCutField(OrvDrawObject* obj, const EntityValues& values, int nbrFaces);
    // "  Warning: <n> values of field <f> are not finite in single precision:
    // left out of the palette" when the displayed field has such values.
    void reportUnshownValues(char* status);
    // Caps of the degree-1 kind of shape s and of the P2 tetrahedra.
    void capLinearKind(int shape, int count, const double plane[4], char* status);
    void capQuadraticTetrahedra(int count, const double plane[4], char* status);

    std::vector<std::unique_ptr<OrvDrawObject>> m_objects;        // everything this viewer made
    bool m_quietFrames = false;                                   // see setQuietFrames
    std::unique_ptr<bool[]> m_fieldRangeKnown;                    // behind fieldRangeKnown
    std::unique_ptr<float[]> m_fieldRangeMin;                     // behind fieldRangeMin
    std::unique_ptr<float[]> m_fieldRangeMax;                     // behind fieldRangeMax
    std::map<int, std::vector<int>> m_kindReferences;             // see kindReferences
    std::map<OrvDrawObject*, OrvDrawSolution*> m_solutionObjects; // see solutionObjectOf
};

#endif
