// OpenGL window base.
#include "render/openglwindow.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QOpenGLContext>
#include <QOpenGLPaintDevice>
#include <QPainter>
#include <cstdio>

#include "render/resources.h"

OpenGLWindow::OpenGLWindow(QWindow* parent)
    : QWindow(parent)
{
    // Qt needs the surface type set before the platform window is created, or no OpenGL context
    // can be made current on it.
    setSurfaceType(QWindow::OpenGLSurface);
    orv_InitShaderResources();
}

OpenGLWindow::~OpenGLWindow() { delete m_device; }

void OpenGLWindow::render(QPainter*) { }

void OpenGLWindow::initialize()
{
    if (!m_device)
        m_device = new QOpenGLPaintDevice;
}

void OpenGLWindow::render()
{
    // render creates the device as well, so painting still works when initialize has not made it.
    if (!m_device)
        m_device = new QOpenGLPaintDevice;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    // The paint device takes the window size on each frame, so painting covers the whole area
    // after a resize.
    m_device->setSize(size());
    QPainter painter(m_device);
    render(&painter);
}

void OpenGLWindow::renderLater()
{
    // At most one update request is queued at a time; further calls do nothing until it is
    // handled.
    if (m_updatePending)
        return;
    m_updatePending = true;
    QCoreApplication::postEvent(this, new QEvent(QEvent::UpdateRequest));
}

bool OpenGLWindow::event(QEvent* e)
{
    if (e->type() == QEvent::UpdateRequest) {
        // The flag is cleared before drawing so that renderLater, called from an animating frame,
        // can queue the next request.
        m_updatePending = false;
        renderNow();
        return true;
    }
    return QWindow::event(e);
}

void OpenGLWindow::exposeEvent(QExposeEvent*)
{
    if (isExposed())
        renderNow();
}

bool OpenGLWindow::createContext()
{
    // The window is the context's parent, so Qt deletes the context with the window.
    m_context = new QOpenGLContext(this);
    m_context->setFormat(requestedFormat());
    if (!m_context->create()) {
        fprintf(stderr, "  ## ERROR: could not create an OpenGL context\n");
        return false;
    }
    if (!m_context->makeCurrent(this)) {
        fprintf(stderr, "  ## ERROR: could not make the OpenGL context current\n");
        return false;
    }
    return true;
}

void OpenGLWindow::drawFrame(bool swap)
{
    if (!isExposed())
        return;
    // After a failed context creation the window never tries again.
    if (m_contextFailed)
        return;
    if (!m_context) {
        if (!createContext()) {
            // Nothing can be drawn in this window; still announce the end of the
            // initialisation so that nobody waits for it forever.
            m_contextFailed = true;
            m_glInitDone = true;
            emit openGLinitDone();
            return;
        }
        // The function table can be resolved only once the new context is current.
        initializeOpenGLFunctions();
        initialize();
        emit openGLinitDone();
        m_glInitDone = true;
    } else if (!m_context->makeCurrent(this)) {
        fprintf(stderr, "  ## ERROR: could not make the OpenGL context current\n");
        return;
    }
    render();
    if (swap && m_swapAfterRender)
        m_context->swapBuffers(this);
    if (m_animating)
        renderLater();
}

void OpenGLWindow::renderNow() { drawFrame(true); }

void OpenGLWindow::renderNowNoSwap() { drawFrame(false); }

void OpenGLWindow::setAnimating(bool animating)
{
    m_animating = animating;
    if (animating)
        renderLater();
}

void OpenGLWindow::waitForOpenGLInit()
{
    if (m_glInitDone)
        return;
    QEventLoop loop;
    connect(this, SIGNAL(openGLinitDone()), &loop, SLOT(quit()));
    // The signal may have come while the connection was being made.
    if (m_glInitDone)
        return;
    loop.exec();
}
