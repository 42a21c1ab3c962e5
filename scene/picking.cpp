// Picking: the off-screen frame in which every primitive is coloured by its
// picking number, the lookup of a number in the picking table, the world
// point under the mouse on a picked element, and multi-picking.
#include <QDebug>
#include <QEventLoop>
#include <QOpenGLContext>
#include <QOpenGLFunctions_4_0_Core>
#include <QRect>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "render/bufferobject.h"
#include "render/drawobject.h"
#include "scene/scenewindow.h"
#include "scene/viewmath.h"

namespace {

const char* framebufferStatusName(GLenum status)
{
    switch (status) {
    case GL_FRAMEBUFFER_UNDEFINED:
        return "GL_FRAMEBUFFER_UNDEFINED";
    case GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT:
        return "GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT";
    case GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT:
        return "GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT";
    case GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER:
        return "GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER";
    case GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER:
        return "GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER";
    case GL_FRAMEBUFFER_UNSUPPORTED:
        return "GL_FRAMEBUFFER_UNSUPPORTED";
    case GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE:
        return "GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE";
    case GL_FRAMEBUFFER_INCOMPLETE_LAYER_TARGETS:
        return "GL_FRAMEBUFFER_INCOMPLETE_LAYER_TARGETS";
    default:
        return "unspecified error";
    }
}

// Twice the signed area of the window triangle (p, q, r), in x and y.
double area2(const QVector3D& p, const QVector3D& q, const QVector3D& r)
{
    return double(q.x() - p.x()) * double(r.y() - p.y()) -
           double(q.y() - p.y()) * double(r.x() - p.x());
}

QVector3D toVector(const float p[3]) { return QVector3D(p[0], p[1], p[2]); }

// The window point of world point p with the matrices of the last frame:
// x and y in logical pixels with y upward, z the window depth.
QVector3D projected(const OrvSceneWindow& w, const float p[3])
{
    const double world[3] = {p[0], p[1], p[2]};
    return orv_SceneNormalised(world, w.sceneCenter, w.sceneScaling)
        .project(w.modelViewMatrix, w.projectionMatrix, QRect(0, 0, w.width(), w.height()));
}

bool isFinite(const QVector3D& v)
{
    return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
}

// The point of triangle (A, B, C) under the window point q, from the window
// points a, b, c of its vertices: the barycentric weights of q in (a, b, c)
// applied to A, B, C. The centroid when the window triangle is flat.
QVector3D barycentricPoint(const QVector3D& a, const QVector3D& b, const QVector3D& c,
                           const QVector3D& q, const float A[3], const float B[3], const float C[3])
{
    const double whole = area2(a, b, c);
    const QVector3D centroid = (toVector(A) + toVector(B) + toVector(C)) / 3.0f;
    // A triangle seen edge-on has no weights: its centroid stands for it. In
    // single precision the projection of three points of one line keeps an
    // area of the order of the rounding: below a millionth of the square of
    // its longest side, a window triangle counts as flat.
    const double side = std::max({(b - a).toVector2D().length(), (c - b).toVector2D().length(),
                                  (a - c).toVector2D().length()});
    if (!(std::fabs(whole) > 1e-6 * side * side))
        return centroid;
    const float la = static_cast<float>(area2(q, b, c) / whole);
    const float lb = static_cast<float>(area2(a, q, c) / whole);
    const float lc = static_cast<float>(area2(a, b, q) / whole);
    const QVector3D p = la * toVector(A) + lb * toVector(B) + lc * toVector(C);
    return isFinite(p) ? p : centroid;
}

} // namespace

bool OrvSceneWindow::setupPickingFbo()
{
    pickWidth = devicePixels(width());
    pickHeight = devicePixels(height());
    if (!gl || !makeContextCurrent())
        return false;
    if (gl->glIsFramebuffer(pickFbo))
        gl->glDeleteFramebuffers(1, &pickFbo);
    if (gl->glIsTexture(pickColorTexture))
        gl->glDeleteTextures(1, &pickColorTexture);
    if (gl->glIsRenderbuffer(pickDepthBuffer))
        gl->glDeleteRenderbuffers(1, &pickDepthBuffer);
    gl->glGenFramebuffers(1, &pickFbo);
    gl->glGenTextures(1, &pickColorTexture);
    gl->glBindTexture(GL_TEXTURE_2D, pickColorTexture);
    gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, pickWidth, pickHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     nullptr);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl->glBindFramebuffer(GL_FRAMEBUFFER, pickFbo);
    gl->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                               pickColorTexture, 0);
    gl->glGenRenderbuffers(1, &pickDepthBuffer);
    gl->glBindRenderbuffer(GL_RENDERBUFFER, pickDepthBuffer);
    gl->glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT, pickWidth, pickHeight);
    gl->glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                  pickDepthBuffer);
    const GLenum drawBuffer = GL_COLOR_ATTACHMENT0;
    gl->glDrawBuffers(1, &drawBuffer);
    const GLenum status = gl->glCheckFramebufferStatus(GL_FRAMEBUFFER);
    gl->glBindFramebuffer(GL_FRAMEBUFFER, m_context->defaultFramebufferObject());
    if (status == GL_FRAMEBUFFER_COMPLETE)
        return true;
    fprintf(stderr, "ERROR: incomplete framebuffer\n%s\n", framebufferStatusName(status));
    fflush(stderr);
    return false;
}

void OrvSceneWindow::performPicking(int x, int y, int* id, int kind)
{
    *id = 0;
    // A window that is not exposed draws no frame: there is nothing to read.
    if (!isExposed() || !setupPickingFbo())
        return;
    if (kind == 2) {
        printf("performpicking isoline\n");
        fflush(stdout);
        return;
    }
    if (kind != 1)
        return;
    gl->glBindFramebuffer(GL_FRAMEBUFFER, pickFbo);
    gl->glDisable(GL_BLEND);
    pickingPass = true;
    renderNowNoSwap();
    pickingPass = false;
    const double ratio = devicePixelRatio();
    const int column = static_cast<int>(x * ratio);
    const int row = pickHeight - 1 - static_cast<int>(y * ratio);
    unsigned char rgba[4] = {0, 0, 0, 0};
    // A position outside the framebuffer reads nothing and stays 0.
    if (column >= 0 && column < pickWidth && row >= 0 && row < pickHeight) {
        gl->glPixelStorei(GL_PACK_ALIGNMENT, 1);
        gl->glReadPixels(column, row, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    }
    gl->glBindFramebuffer(GL_FRAMEBUFFER, m_context->defaultFramebufferObject());
    gl->glEnable(GL_BLEND);
    gl->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    renderNow();
    *id = static_cast<int>(::colorToId(rgba));
}

OrvDrawObject* OrvSceneWindow::pickObject(int x, int y, int id)
{
    for (const PickingEntry& e : pickList) {
        OrvDrawObject* o = e.object;
        const int n = o->nbrEntities;
        if (id < e.base || id > e.base + n - 1) {
            o->highlightIds.clear();
            continue;
        }
        const int local = id - e.base;
        if (!o->highlightIds.empty() && o->highlightIds.front() == local) {
            // The same element picked again: it is no longer picked.
            o->highlightIds.clear();
            const int at = pickedObjects.lastIndexOf(o);
            if (at >= 0)
                pickedObjects.remove(at);
            continue;
        }
        if (o->highlightIds.empty())
            o->highlightIds.push_back(local);
        else
            o->highlightIds.front() = local;
        pickedObjects.append(o);
        o->pickX = x;
        o->pickY = y;
        o->pickedIndex = local;
        return o;
    }
    return nullptr;
}

int OrvSceneWindow::colorToId(int r, int g, int b, int a) const
{
    const unsigned char rgba[4] = {static_cast<unsigned char>(r), static_cast<unsigned char>(g),
                                   static_cast<unsigned char>(b), static_cast<unsigned char>(a)};
    return static_cast<int>(::colorToId(rgba));
}

// ------------------------------------------------- points under the mouse ----

QVector3D OrvSceneWindow::pickTriangleCoordinates(int x, int y, const float A[3], const float B[3],
                                                  const float C[3]) const
{
    const QVector3D a = projected(*this, A), b = projected(*this, B), c = projected(*this, C);
    const QVector3D q(static_cast<float>(x), static_cast<float>(height() - y), 0.0f);
    return barycentricPoint(a, b, c, q, A, B, C);
}

QVector3D OrvSceneWindow::pickBufferTriangleCoordinates(OrvDrawObject* obj, int x, int y,
                                                        const float A[3], const float B[3],
                                                        const float C[3]) const
{
    const OrvBufferObject* buffer = buffers.value(obj, nullptr);
    if (!buffer)
        return (toVector(A) + toVector(B) + toVector(C)) / 3.0f;
    const BufferPlacement place = orv_BufferPlacement(buffer->box, sceneCenter, sceneScaling);
    const QRect viewport(0, 0, width(), height());
    auto window = [&](const float p[3]) {
        return place.place(toVector(p)).project(modelViewMatrix, projectionMatrix, viewport);
    };
    const QVector3D q(static_cast<float>(x), static_cast<float>(height() + 1 - y), 0.0f);
    return barycentricPoint(window(A), window(B), window(C), q, A, B, C);
}

QVector3D OrvSceneWindow::pickEdgeCoordinates(int x, int y, const float A[3],
                                              const float B[3]) const
{
    const QVector3D a = projected(*this, A), b = projected(*this, B);
    const QVector3D q(static_cast<float>(x), static_cast<float>(height() - y), 0.0f);
    const float length = (b - a).length();
    const QVector3D middle = (toVector(A) + toVector(B)) / 2.0f;
    // Both ends under one pixel: the midpoint stands for the edge.
    if (!(length > 0))
        return middle;
    const float wa = (b - q).length() / length;
    const float wb = (q - a).length() / length;
    const QVector3D p = wa * toVector(A) + wb * toVector(B);
    return isFinite(p) ? p : middle;
}

// ------------------------------------------------------- multi-picking ----

void OrvSceneWindow::startMultiPicking(const QMap<int, bool>& request)
{
    multiPickingRequest = request;
    multiPickedObjects.clear();
    multiPickingOn = true;
}

QList<OrvDrawObject*> OrvSceneWindow::multiPicking(const QMap<int, bool>& request)
{
    startMultiPicking(request);
    QEventLoop loop;
    connect(this, &OpenGLWindow::multiPickingDone, &loop, &QEventLoop::quit);
    loop.exec();
    printf("  End of picking demand \n");
    fflush(stdout);
    return multiPickedObjects;
}

void OrvSceneWindow::endMultiPicking()
{
    multiPickingOn = false;
    for (OrvDrawObject* o : multiPickedObjects)
        o->HighLightAll = false;
}

void OrvSceneWindow::printMultiPickingList()
{
    QList<int> refs;
    for (OrvDrawObject* o : multiPickedObjects) {
        refs.append(o->ref);
        o->HighLightAll = false;
    }
    qDebug() << " multi-picking return list " << refs;
}

void OrvSceneWindow::collectMultiPicked(int id, int x, int y)
{
    for (const PickingEntry& e : pickList) {
        OrvDrawObject* o = e.object;
        if (!multiPickingRequest.contains(o->type))
            multiPickingRequest.insert(o->type, false);
        if (!multiPickingRequest.value(o->type))
            continue;
        if (id < e.base || id > e.base + o->nbrEntities - 1)
            continue;
        o->HighLightAll = !o->HighLightAll;
        if (o->HighLightAll) {
            multiPickedObjects.append(o);
            o->pickX = x;
            o->pickY = y;
            o->pickedIndex = id - e.base;
        } else {
            multiPickedObjects.removeAll(o);
            o->pickX = o->pickY = o->pickedIndex = -1;
        }
    }
}
