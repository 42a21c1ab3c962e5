// The scene window: the interactive 3-D view of a set of draw objects. It
// sets up its GL context, holds the registry of draw objects and their
// buffer objects, attaches geometry and solutions to them, draws a frame
// on demand in a fixed order of passes with lazily built shader programs,
// keeps the camera, the trackball and the view matrices, and writes
// screenshots. The mesh viewer derives from it; the demo uses it as is.
//
// Every GL call is made with this window's own context current: inside a
// frame, or after makeContextCurrent for work outside one (uploads,
// releases), so that several windows never touch each other's objects.
#ifndef BELUNE_SCENE_SCENEWINDOW_H
#define BELUNE_SCENE_SCENEWINDOW_H

#include <QList>
#include <QMap>
#include <QMatrix4x4>
#include <QSurfaceFormat>
#include <QVector>
#include <memory>
#include <string>
#include <vector>

#include "render/drawtypes.h"
#include "render/glslprogram.h"
#include "render/openglwindow.h"
#include "render/renderstate.h"
#include "scene/camera.h"
#include "scene/registry.h"
#include "scene/uniforms.h"

class QOpenGLFunctions_4_0_Core;
class OrvDrawCutPlane;
struct ViewStateValues;

class OrvSceneWindow : public OpenGLWindow, public OrvSceneRegistry {
    Q_OBJECT
public:
    // format becomes the window's requested surface format; clock times the
    // trackball and the set-up (the monotonic clock when empty). No GL
    // object is made before the first frame.
    explicit OrvSceneWindow(const QSurfaceFormat& format, SceneClock clock = SceneClock());
    // Releases the GL names of the buffers and programs in this window's
    // context and frees the buffer objects; draw objects, palettes and
    // solutions belong to their creator.
    ~OrvSceneWindow() override;

    // ---- GL set-up ----
    // Checks the context version (4.0 or later), fetches the function table,
    // sets the fixed GL state and draws the first frame.
    void initialize() override;
    // Fetches the GL 4.0 core function table into gl (null when the context
    // gives none), hands it to the programs, marks every program unbuilt and
    // sets the fixed GL state.
    void initGLFunctions();
    bool isGLReady() const { return gl != nullptr; }
    // Makes this window's context current; false when it has none.
    bool makeContextCurrent();
    // The first call (and the first after resetDimension) stores d; later
    // calls keep the larger of the two.
    void setDimension(int d);
    void resetDimension() { dimensionSet = false; }
    // Opaque black with blackBackground, else opaque white.
    void setClearColor();
    void printBanner();
    void printGLInfo(bool listExtensions);
    // Writes "GL_<name> - file:line" on standard error per pending GL error.
    void checkGLError(const char* file, int line);
    void setHighLightUniform(GLSLProgram* program, OrvDrawObject* object);

    // ---- operations the viewer overrides; nothing here ----
    virtual void updateCutPlane() { }
    virtual void updateCapping() { }
    virtual void displaySolutionField(int step) { (void)step; }

    // ---- picking ----
    // (Re)creates the picking framebuffer at the window's size in device
    // pixels; true when it is complete (the error lines otherwise).
    bool setupPickingFbo();
    // Draws the picking frame and reads the number under (x, y), logical
    // pixels from the top-left corner, into *id (0 for nothing, also when
    // the window is not exposed); then draws a normal frame. kind 1 picks.
    void performPicking(int x, int y, int* id, int kind);
    // Looks id up in the picking table: highlights and records the hit, or
    // clears the highlight of a second pick of the same element (null then).
    OrvDrawObject* pickObject(int x, int y, int id);
    // The picking number of four colour bytes.
    int colorToId(int r, int g, int b, int a) const;
    // The world point under (x, y) on a triangle or an edge given by its
    // world vertices, with the matrices of the last frame; the centroid or
    // the midpoint when the element projects to no area or length.
    QVector3D pickTriangleCoordinates(int x, int y, const float A[3], const float B[3],
                                      const float C[3]) const;
    QVector3D pickEdgeCoordinates(int x, int y, const float A[3], const float B[3]) const;
    // The point under (x, y) on a triangle of obj given by its vertices in
    // obj's buffer coordinates (as uploaded), placed in the scene as the
    // frame's scaling uniforms place them; the result is in the same
    // buffer coordinates. The vertical window coordinate is
    // height + 1 - y. The centroid for an object that is not in the scene
    // or a triangle that projects to no area.
    QVector3D pickBufferTriangleCoordinates(OrvDrawObject* obj, int x, int y, const float A[3],
                                            const float B[3], const float C[3]) const;
    // Multi-picking of whole objects by draw type (draw type -> wanted).
    void startMultiPicking(const QMap<int, bool>& request);
    QList<OrvDrawObject*> multiPicking(const QMap<int, bool>& request);
    void endMultiPicking();
    void printMultiPickingList();
    void collectMultiPicked(int id, int x, int y);

    // ---- registry ----
    // Puts obj into objects as addObject does, without making a buffer,
    // and hands it the window's GL function table (setGLfunc, which warns
    // while there is none). Null is ignored.
    void insertObject(OrvDrawObject* obj);

    // ---- uniforms (the program is current) ----
    void setCommonUniforms(const RenderState& state, GLSLProgram* program);
    void setPatchUniforms(const RenderState& state, GLSLProgram* program);
    void setRenderModeUniforms(const RenderState& state, GLSLProgram* program, int ref);
    void setScalingUniforms(GLSLProgram* program, const double box[6]);
    // Inputs of the uniforms of the current frame.
    const FrameUniformInputs& uniformInputs() const { return frameInputs; }
    // "WIN_SCALE": half the logical window size, whatever the pixel ratio,
    // since the line stages divide viewport positions by it.
    QVector2D windowScale() const;

    // ---- view ----
    void updateMatrices();
    // Stores c as the rotation centre and moves the trackball pivot to it.
    void setRotationCenter(const double c[3]);
    void resetView();
    void setBoundingBox(const double box[6]);
    void setBoundingBoxAndCutPlane(const double box[6]);
    void mergeBoundingBox(const double box[6]);
    void getBoundingBox(double box[6]) const;
    void setCutPlaneFromPointNormal(const double p[3], const double n[3]);

    // ---- frame ----
    void render(QPainter* painter) override;
    void render() override;
    void propagateRenderState();
    void computeSceneBoundingBox();
    // computeSceneBoundingBox when compute is true; nothing otherwise.
    void computeSceneBoundingBox(bool compute);
    // Draws obj through its buffer; returns the primitives drawn.
    int drawObject(int mode, OrvDrawObject* obj, GLSLProgram* program);

    // ---- screenshots ----
    // Remembers a copy of name (when given) and draws a frame that ends with
    // the screenshot.
    void requestScreenshot(const char* name);
    // Reads the frame back and writes it as a PNG (name, or
    // "screenshot_<seconds>.png" when null). False on failure.
    bool takeScreenshot(const char* name);

    // ---- view-state file ----
    // Draws a frame, then writes "orvex.data" in the current directory,
    // whole or not at all (orv_WriteFileWhole): when it cannot be written,
    // one error line on standard error, and an earlier file stays as it was.
    void writeViewState();
    // Reads the view-state file path and applies what it gives; draws
    // nothing. A file that cannot be opened prints "error while loading",
    // followed by ": not a regular file" for a folder, device or fifo, which
    // is refused without reading or blocking.
    void readViewState(const char* path);
    // Sets what v holds: size, trackball, cut plane, field of view, switches;
    // hides the registered objects it names (appended to hiddenObjects).
    void applyViewState(const ViewStateValues& v);

    // ---- attaching geometry (Bezier conversion of curved types) ----
    // Scene-centre marker and vertex marker: one point.
    void attachData(OrvDrawObject* obj, const double p[3]);
    // Cut-plane outline: the section of plane with bbox (boxOnly 0), the
    // twelve box edges (1), nothing at a later position.
    void attachData(OrvDrawCutPlane* obj, const double bbox[6], const float plane[4], int boxOnly);
    // Triangle soup with normals in a given box; xyz is normalised in place.
    void attachData(OrvDrawObject* obj, const double bbox[6], int nbrVer, float* xyz,
                    const float* nrm, int nbrTri, const unsigned* tri);
    // Selected elements (numbers from 1) of a mesh; the box is that of all
    // nbrVer points.
    void attachData(OrvDrawObject* obj, int nbrVer, const double* xyz, int nbrElt, int nbrSel,
                    const int* elementNodes, const int* selection);
    void attachData(OrvDrawObject* obj, int nbrVer, const float* xyz, int nbrElt, int nbrSel,
                    const int* elementNodes, const int* selection);
    // The mesh library's arrays by the addresses of their first and last
    // records.
    void attachData(OrvDrawObject* obj, int nbrVer, const double* firstVertex,
                    const double* lastVertex, int nbrElt, const int* firstRow, const int* lastRow,
                    int nbrSel, const int* selection);
    void attachData(OrvDrawObject* obj, int nbrVer, const float* firstVertex,
                    const float* lastVertex, int nbrElt, const int* firstRow, const int* lastRow,
                    int nbrSel, const int* selection);
    // Triangles with normals at the vertices.
    void attachData(OrvDrawObject* obj, int nbrVer, const float* xyz, const float* nrm, int nbrTri,
                    const int* tri);
    // Every form that gives an object new elements drops the field attached
    // to its old ones (solutionOf, the palette, the control values): a field
    // is attached after the geometry, each time.
    // All elements (parents: one triple per element for face objects, may be
    // null). The palette bar (32) keeps its coordinates and its box.
    void attachData(OrvDrawObject* obj, int nbrVer, const float* xyz, int nbrElt,
                    const int* elementNodes, const int* parents);
    void attachData(OrvDrawObject* obj, int nbrVer, const double* xyz, int nbrElt,
                    const int* elementNodes, const int* parents);

    // ---- attaching a solution ----
    // nbrEnt x nodesPerEnt values, element by element in node order, on the
    // element object (attached before, nbrEnt equal to its entity count).
    void attachData(OrvDrawSolution* solution, OrvDrawObject* element, OrvDrawPalette* palette,
                    const double* values, int nbrEnt, int nodesPerEnt);
    // True when the displayed field's value range is stored: the range
    // arrays exist and displayField lies in 1..nbrFields.
    bool displayedFieldRangeKnown() const;

    // ---- solution fields (set by the viewer) ----
    int nbrFields = 1;               // fields of the displayed solution
    int displayField = 1;            // displayed field, from 1
    bool* fieldRangeKnown = nullptr; // per field (0..nbrFields), not owned
    float* fieldRangeMin = nullptr;  // smallest palette value per field, not owned
    float* fieldRangeMax = nullptr;  // largest palette value per field, not owned
    double isoWidth = 1.0;           // iso-line width, logical pixels

    // ---- view ----
    Camera camera;                         // fixed look-at camera
    Trackball trackball;                   // rotation, pan, pivot, cut plane
    QVector<OrvDrawObject*> pickedObjects; // objects hit by picks, oldest first
    QVector<OrvDrawObject*> hiddenObjects; // objects hidden by the user, oldest first
    RenderState renderState;               // switches and sizes of the rendering
    int dimension = 3;                     // scene dimension, 2 or 3
    bool dimensionSet = false;             // setDimension has stored a first value
    bool drawVertices = false;             // draw the vertex objects
    bool drawCorners = false;              // draw the corner objects
    bool hasSolution = false;              // a solution has been attached
    double fovy = 15;                      // vertical field of view, degrees
    bool blackBackground = false;          // clear to black instead of white
    bool pickingPass = false;              // the frame being drawn is the picking frame
    int nextPickId = 0;                    // running picking number of the frame
    QVector<PickingEntry> pickList;        // picking table of the last frame
    double rotationCenter[3] = {0, 0, 0};  // world coordinates
    bool multiPickingOn = false;
    QList<OrvDrawObject*> multiPickedObjects;
    QMap<int, bool> multiPickingRequest;
    QMatrix4x4 modelViewMatrix, projectionMatrix, viewportMatrix, cutPlaneMatrix;
    double sceneBox[6];                // visible objects: xmin, xmax, ymin, ymax, zmin, zmax
    double sceneSize = 1;              // largest extent of sceneBox (1 when not positive)
    double sceneCenter[3] = {0, 0, 0}; // centre of sceneBox
    double sceneScaling = 1;           // 1 / sceneSize

    // ---- GL ----
    GLSLProgram programs[ORV_NBR_PROGRAMS];                        // shader program table
    bool programBuilt[ORV_NBR_PROGRAMS];                           // program k has been built
    GLuint pickFbo = 0, pickColorTexture = 0, pickDepthBuffer = 0; // picking framebuffer
    int pickWidth = 0, pickHeight = 0;                             // its size, device pixels
    QOpenGLFunctions_4_0_Core* gl = nullptr; // function table of the context, not owned
    bool exitIfNoGL4 = false;                // end the process on a context older than 4.0
    bool bannerPending = true;               // the next frame prints the banner
    bool cutPlaneShown = false;              // the cut plane is shown
    bool screenshotRequested = false;        // the next frame ends with a screenshot
    bool screenshotNamed = false;            // a name was given to requestScreenshot
    std::string screenshotName;              // the window's copy of the last name given
    bool lastScreenshotWritten = false;      // the last requested screenshot was written

signals:
    void multiPickingDone(QList<OrvDrawObject*> picked);
    void pickingDone(OrvDrawObject* object);
    void doCenterScene(OrvDrawObject* object);
    void showSceneCenter();

protected:
    void releaseBufferNames(OrvBufferObject* buffer) override;

    // ---- keys and mouse ----
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void touchEvent(QTouchEvent* event) override;

private:
    // Device pixels of a logical size, truncated.
    int devicePixels(int logical) const;
    // A pick at a mouse position: the picking frame, the lookup and, on a
    // hit, pickingDone.
    void pickAt(const QPointF& pos);
    // Builds program slot k when it is not built yet.
    void ensureProgram(int slot);
    // Shared body of the element forms of attachData with all elements.
    template <typename T>
    void attachAll(OrvDrawObject* obj, int nbrVer, const T* xyz, int nbrElt,
                   const int* elementNodes, const int* parents);
    template <typename T>
    void attachSelection(OrvDrawObject* obj, int nbrVer, const T* xyz, int nbrElt, int nbrSel,
                         const int* elementNodes, const int* selection);
    template <typename T>
    void attachStrided(OrvDrawObject* obj, int nbrVer, const T* firstVertex, const T* lastVertex,
                       int nbrElt, const int* firstRow, const int* lastRow, int nbrSel,
                       const int* selection);
    // Buffer of obj, or null with the "is not present in the scene" warning.
    OrvBufferObject* attachedBuffer(OrvDrawObject* obj);
    // New elements replace obj's: the field of the old ones goes with them
    // (the solution link, the palette, the control values), so that
    // elements given no field of their own never show another's.
    void detachField(OrvDrawObject* obj, OrvBufferObject* buffer);
    // Uploads compact arrays into buffer (context made current) and frees them.
    void upload(OrvBufferObject* buffer, GpuMeshArrays* arrays);
    // The passes of a frame.
    void drawPasses();

    SceneClock clock;               // monotonic milliseconds
    int64_t setupStart = 0;         // clock time of construction, for the banner
    bool inFrame = false;           // a frame is being drawn: the context is current
    FrameUniformInputs frameInputs; // inputs of the uniforms of the current frame
    std::vector<std::unique_ptr<OrvDrawPalette>> ownPalettes; // made by attaches without a palette
};

#endif
