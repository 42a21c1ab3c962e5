// Scene window: GL set-up, banner, view operations, uniforms, screenshots.
#include "scene/scenewindow.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions_4_0_Core>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "render/bufferobject.h"
#include "render/drawobject.h"
#include "render/palette.h"
#include "scene/screenshot.h"
#include "scene/viewmath.h"

// The trackball gets the clock as given, even when it is empty; only the window's own clock falls
// back to the monotonic one, and setupStart reads it for the banner's set-up time.
OrvSceneWindow::OrvSceneWindow(const QSurfaceFormat& format, SceneClock c)
    : OpenGLWindow(nullptr)
    , trackball(c)
    , clock(c ? c : SceneClock(orv_MonotonicMsecs))
{
    camera.reset();
    orv_EmptyBox(sceneBox);
    std::fill(programBuilt, programBuilt + ORV_NBR_PROGRAMS, false);
    setupStart = clock();
    setFormat(format);
}

// Without a function table, or a context that can be made current, nothing is released here.
OrvSceneWindow::~OrvSceneWindow()
{
    // The programs delete themselves in the context that made them; the
    // buffers are deleted by the registry after this.
    if (!gl || !makeContextCurrent())
        return;
    for (OrvBufferObject* b : buffers)
        if (b)
            b->releaseGL(gl);
}

// ------------------------------------------------------------ GL set-up ----

static void printRule(const char* end)
{
    printf(" ");
    // A space and 71 dashes, the width of the "|%71s|" lines of printEmptyBoxLine.
    for (int i = 0; i < 71; i++)
        putchar('-');
    printf("%s", end);
}

static void printEmptyBoxLine() { printf("|%71s|\n", ""); }

void OrvSceneWindow::initialize()
{
    if (!m_context)
        return;
    const QSurfaceFormat actual = m_context->format();
    // The version of the context actually obtained is checked, not the requested one. An older
    // context prints the box and then either ends the process with status 1 (exitIfNoGL4) or goes
    // on with the banner suppressed.
    if (actual.majorVersion() < 4) {
        printf(" \n \n \n");
        printRule(" \n");
        printEmptyBoxLine();
        printf("|  \033[31mYou cannot use orvex 4 on your host as openGL 4 is required, sorry "
               "!\033[0m |\n");
        printf("|  \033[31mThe openGL context is %d.%d\033[0m%44s|\n", actual.majorVersion(),
               actual.minorVersion(), "");
        printEmptyBoxLine();
        printRule("  \n");
        printf(" \n \n \n");
        printf(" \n\n");
        if (exitIfNoGL4) {
            fflush(stdout);
            exit(1);
        }
        printf("  The window won't display anything !\n\n");
        fflush(stdout);
        bannerPending = false;
    }
    initGLFunctions();
    // Draws the first frame; after a failed check above, the banner is no longer pending.
    renderNow();
}

void OrvSceneWindow::initGLFunctions()
{
    // Cleared first, so a failed fetch leaves no table of an earlier context behind.
    gl = nullptr;
    if (!m_context)
        return;
    auto* f = m_context->versionFunctions<QOpenGLFunctions_4_0_Core>();
    // An older context gives no table: nothing is drawn until one exists.
    if (!f || !f->initializeOpenGLFunctions())
        return;
    gl = f;
    // A new table means programs built with an old one must be rebuilt. Slot 12, the empty slot of
    // the program table, gets no table, while slots 0 and 1 do.
    std::fill(programBuilt, programBuilt + ORV_NBR_PROGRAMS, false);
    for (int k = 0; k < ORV_NBR_PROGRAMS; k++)
        if (k != 12)
            programs[k].setFunctions(gl);
    gl->glEnable(GL_DEPTH_TEST);
    gl->glEnable(GL_BLEND);
    gl->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl->glPixelStorei(GL_UNPACK_SWAP_BYTES, 0);
    gl->glPixelStorei(GL_UNPACK_LSB_FIRST, 0);
    gl->glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    gl->glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    gl->glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    // Unpack alignment 1 lets rows of any byte width, such as 3-byte RGB rows of odd length,
    // upload without padding.
    gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Lets the shaders set gl_PointSize, which the point programs' "PointSize" needs.
    gl->glEnable(GL_PROGRAM_POINT_SIZE);
}

bool OrvSceneWindow::makeContextCurrent()
{
    if (!m_context)
        return false;
    // During a frame the context is already current, so no switch is made.
    if (inFrame)
        return true;
    return m_context->makeCurrent(this);
}

void OrvSceneWindow::releaseBufferNames(OrvBufferObject* buffer)
{
    if (!gl || !makeContextCurrent())
        return;
    buffer->releaseGL(gl);
}

void OrvSceneWindow::insertObject(OrvDrawObject* obj)
{
    if (!obj)
        return;
    insertEntry(obj);
    // The table is handed over even while gl is still null.
    obj->setGLfunc(gl);
}

void OrvSceneWindow::setDimension(int d)
{
    // setDimension(2) then setDimension(3) gives 3, and a later 2 keeps 3; after resetDimension
    // the next call stores its value as it is.
    if (!dimensionSet) {
        dimension = d;
        dimensionSet = true;
    } else {
        dimension = std::max(dimension, d);
    }
}

void OrvSceneWindow::setClearColor()
{
    if (!gl)
        return;
    const float c = blackBackground ? 0.0f : 1.0f;
    gl->glClearColor(c, c, c, 1.0f);
}

void OrvSceneWindow::printBanner()
{
    printf(" \n \n \n");
    printRule(" \n");
    printEmptyBoxLine();
    printf("|         ORVEX, Release 4%46s|\n", "");
    printEmptyBoxLine();
    printRule("\n");
    printf(" \n \n");
    printGLInfo(false);
    // Milliseconds since construction shown as seconds: 2350 ms prints " 2.35 s".
    printf("\n  setting up the scene %5.2f s \n\n",
           static_cast<double>(clock() - setupStart) / 1000.0);
    fflush(stdout);
}

static const char* glText(QOpenGLFunctions_4_0_Core* gl, GLenum name)
{
    const GLubyte* s = gl->glGetString(name);
    // glGetString may return null; an empty string keeps the printf calls well defined.
    return s ? reinterpret_cast<const char*>(s) : "";
}

void OrvSceneWindow::printGLInfo(bool listExtensions)
{
    if (!gl)
        return;
    const char* renderer = glText(gl, GL_RENDERER);
    const char* vendor = glText(gl, GL_VENDOR);
    const char* version = glText(gl, GL_VERSION);
    const char* glsl = glText(gl, GL_SHADING_LANGUAGE_VERSION);
    GLint major = 0, minor = 0;
    gl->glGetIntegerv(GL_MAJOR_VERSION, &major);
    gl->glGetIntegerv(GL_MINOR_VERSION, &minor);
    // Without a context nothing is printed.
    if (!m_context)
        return;
    printf("  GL   Vendor        : %s\n", vendor);
    printf("  GL   Renderer      : %s\n", renderer);
    printf("  GL   Version       : %s\n", version);
    printf("  GL   Version       : %d.%d\n", major, minor);
    printf("  GLSL Version       : %s\n", glsl);
    printf("  Depth buffer       : %d bits\n", m_context->format().depthBufferSize());
    printf("  Retina pixel ratio : %3.1f \n", devicePixelRatio());
    if (listExtensions) {
        GLint n = 0;
        gl->glGetIntegerv(GL_NUM_EXTENSIONS, &n);
        for (GLint i = 0; i < n; i++) {
            const GLubyte* e = gl->glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i));
            printf("%s\n", e ? reinterpret_cast<const char*>(e) : "");
        }
    }
}

void OrvSceneWindow::checkGLError(const char* file, int line)
{
    if (!gl)
        return;
    // Drains every queued error until GL_NO_ERROR; a code outside the switch prints as "GL_ -
    // file:line".
    for (GLenum e = gl->glGetError(); e != GL_NO_ERROR; e = gl->glGetError()) {
        const char* name = "";
        switch (e) {
        case GL_INVALID_ENUM:
            name = "INVALID_ENUM";
            break;
        case GL_INVALID_VALUE:
            name = "INVALID_VALUE";
            break;
        case GL_INVALID_OPERATION:
            name = "INVALID_OPERATION";
            break;
        case GL_OUT_OF_MEMORY:
            name = "OUT_OF_MEMORY";
            break;
        case GL_INVALID_FRAMEBUFFER_OPERATION:
            name = "INVALID_FRAMEBUFFER_OPERATION";
            break;
        default:
            break;
        }
        fprintf(stderr, "GL_%s - %s:%d\n", name, file, line);
        fflush(stderr);
    }
}

void OrvSceneWindow::setHighLightUniform(GLSLProgram* program, OrvDrawObject* object)
{
    if (program && object)
        program->setUniform("HighLightAll", object->HighLightAll);
}

int OrvSceneWindow::devicePixels(int logical) const
{
    // Truncates: 101 logical pixels at ratio 1.5 give 151.5, so 151.
    return static_cast<int>(logical * devicePixelRatio());
}

// ------------------------------------------------------------- uniforms ----

void OrvSceneWindow::setCommonUniforms(const RenderState& state, GLSLProgram* program)
{
    // The values come from frameInputs as updateMatrices last set them; a null program is ignored
    // here and in the setters below.
    if (program)
        writeCommonUniforms(*program, frameInputs, state);
}

void OrvSceneWindow::setPatchUniforms(const RenderState& state, GLSLProgram* program)
{
    if (program)
        writePatchUniforms(*program, frameInputs, state);
}

void OrvSceneWindow::setRenderModeUniforms(const RenderState& state, GLSLProgram* program, int ref)
{
    if (program)
        writeRenderModeUniforms(*program, frameInputs, state, ref);
}

void OrvSceneWindow::setScalingUniforms(GLSLProgram* program, const double box[6])
{
    if (program && box)
        writeScalingUniforms(*program, frameInputs, box);
}

QVector2D OrvSceneWindow::windowScale() const
{
    // The same integer halves as the viewport matrix, so that the line
    // stages map viewport positions back exactly, at any pixel ratio.
    return QVector2D(static_cast<float>(width() / 2), static_cast<float>(height() / 2));
}

// ----------------------------------------------------------------- view ----

void OrvSceneWindow::updateMatrices()
{
    const int w = width(), h = height();
    const ViewMatrices m = orv_ViewMatrices(camera, trackball.rotation(), trackball.translation(),
                                            trackball.pivot(), fovy, w, h);
    projectionMatrix = m.projection;
    modelViewMatrix = m.modelView;
    viewportMatrix = m.viewport;
    // Only in trackball mode 2 with the plane shown: the pending plane rotation is applied about
    // rotationCenter, and cutPlaneMatrix is filled in.
    if (trackball.m_mode == 2 && cutPlaneShown) {
        trackball.setCutPlane(
            orv_RotatedCutPlane(trackball.cutPlane(), trackball.cutPlaneRotation(),
                                trackball.cutPlaneOffset(), rotationCenter, &cutPlaneMatrix));
        // Each rotation step turns the plane once, in the frame after its move.
        trackball.setCutPlaneRotation(QQuaternion());
    }
    FrameUniformInputs& in = frameInputs;
    in.modelView = modelViewMatrix;
    in.projection = projectionMatrix;
    in.viewport = viewportMatrix;
    // The derived matrices come from the three just stored, so this call must follow them.
    in.deriveMatrices();
    in.width = w;
    in.height = h;
    in.pixelRatio = devicePixelRatio();
    in.picking = pickingPass;
    in.isoWidth = isoWidth;
    in.blackBackground = blackBackground;
    std::copy(sceneCenter, sceneCenter + 3, in.sceneCenter);
    in.sceneScaling = sceneScaling;
}

void OrvSceneWindow::setRotationCenter(const double c[3])
{
    // Copied to a local first because c may be rotationCenter itself, as setBoundingBox passes it.
    const double p[3] = {c[0], c[1], c[2]};
    std::copy(p, p + 3, rotationCenter);
    // The pivot is kept in normalised scene coordinates, so it depends on sceneCenter and
    // sceneScaling; setBoundingBox reapplies it after they change.
    trackball.setPivot(orv_SceneNormalised(p, sceneCenter, sceneScaling));
}

void OrvSceneWindow::resetView()
{
    // Three-dimensional scenes start tilted, and two-dimensional ones face the camera unrotated.
    // The cut plane returns to x = 0.
    trackball.m_rotation = dimension == 3 ? QQuaternion::fromEulerAngles(-60.0f, 0.0f, -120.0f)
                                          : QQuaternion::fromEulerAngles(0.0f, 0.0f, 0.0f);
    trackball.m_translation = QVector3D();
    trackball.m_pivot = QVector3D();
    trackball.m_cutPlane = QVector4D(1.0f, 0.0f, 0.0f, 0.0f);
    camera.reset();
    fovy = 15;
    renderNow();
}

static QVector4D planeAtMiddleOfX(const double box[6])
{
    // The plane (n, d) with n·p = d through the middle of the x range: a box with x from 0 to 10
    // gives (1, 0, 0, 5).
    return QVector4D(1.0f, 0.0f, 0.0f, static_cast<float>((box[0] + box[1]) / 2));
}

void OrvSceneWindow::setBoundingBox(const double box[6])
{
    std::copy(box, box + 6, sceneBox);
    orv_BoxNormalisation(sceneBox, sceneCenter, &sceneSize, &sceneScaling);
    // Reapplied with its own world point, so the pivot follows the new normalisation.
    setRotationCenter(rotationCenter);
}

void OrvSceneWindow::setBoundingBoxAndCutPlane(const double box[6])
{
    // Unlike setBoundingBox, this leaves the centre and scaling as they were; only the cut plane
    // moves.
    std::copy(box, box + 6, sceneBox);
    trackball.setCutPlane(planeAtMiddleOfX(sceneBox));
}

void OrvSceneWindow::mergeBoundingBox(const double box[6])
{
    orv_MergeBox(sceneBox, box);
    // The plane moves to the middle of the merged box, not of the given one.
    trackball.setCutPlane(planeAtMiddleOfX(sceneBox));
}

void OrvSceneWindow::getBoundingBox(double box[6]) const { std::copy(sceneBox, sceneBox + 6, box); }

void OrvSceneWindow::setCutPlaneFromPointNormal(const double p[3], const double n[3])
{
    // d = p·n: p (1, 2, 3) with n (0, 0, 1) gives the plane (0, 0, 1, 3); n is used unnormalised.
    const double d = p[0] * n[0] + p[1] * n[1] + p[2] * n[2];
    trackball.setCutPlane(QVector4D(static_cast<float>(n[0]), static_cast<float>(n[1]),
                                    static_cast<float>(n[2]), static_cast<float>(d)));
}

// ---------------------------------------------------------- screenshots ----

void OrvSceneWindow::requestScreenshot(const char* name)
{
    // A null name keeps the earlier name and screenshotNamed.
    if (name) {
        screenshotName = name;
        screenshotNamed = true;
    }
    screenshotRequested = true;
    // A frame that draws nothing leaves the request pending and this false.
    lastScreenshotWritten = false;
    renderNow();
}

bool OrvSceneWindow::takeScreenshot(const char* name)
{
    const int w = devicePixels(width()), h = devicePixels(height());
    const std::string file = orv_ScreenshotName(name, time(nullptr));
    unsigned char* pixels = nullptr;
    // An image the PNG writer cannot encode is not read back at all.
    if (orv_ScreenshotFits(w, h) && gl) {
        // Four bytes per RGBA pixel, multiplied as size_t so that large windows do not overflow
        // int: 1920 x 1080 gives 8 294 400 bytes.
        pixels = static_cast<unsigned char*>(malloc(static_cast<size_t>(w) * h * 4));
        if (pixels) {
            // RGBA rows are always a multiple of 4 bytes, so alignment 4 adds no padding and the
            // buffer size above holds.
            gl->glPixelStorei(GL_PACK_ALIGNMENT, 4);
            gl->glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        }
    }
    const bool ok = orv_WriteScreenshot(file, w, h, pixels);
    free(pixels);
    return ok;
}
