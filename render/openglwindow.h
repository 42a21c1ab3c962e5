// Window base with an OpenGL surface: creates its own context on the first
// exposed frame, lets the derived class initialise its GL state once,
// announces that with openGLinitDone and draws frames on demand.
#ifndef BELUNE_RENDER_OPENGLWINDOW_H
#define BELUNE_RENDER_OPENGLWINDOW_H

#include <QOpenGLFunctions>
#include <QWindow>

class QOpenGLContext;
class QOpenGLPaintDevice;
class QPainter;

class OpenGLWindow : public QWindow, public QOpenGLFunctions {
    Q_OBJECT
public:
    explicit OpenGLWindow(QWindow* parent = nullptr);
    ~OpenGLWindow() override;

    virtual void render(QPainter* painter);
    virtual void render();
    virtual void initialize();

    void setAnimating(bool animating);
    // Returns once initialize has run (at once when it already has); runs a
    // local event loop until openGLinitDone otherwise.
    void waitForOpenGLInit();

    // ---- state ----
    bool m_glInitDone = false;              // the context exists and initialize has run
    bool m_updatePending = false;           // an update request is queued
    bool m_animating = false;               // post an update request after each frame
    bool m_swapAfterRender = true;          // renderNow swaps buffers after drawing
    QOpenGLPaintDevice* m_device = nullptr; // default drawing's device, owned
    QOpenGLContext* m_context = nullptr;    // created on the first frame, child of the window

signals:
    void multiPickingDone();
    void openGLinitDone();

public slots:
    void renderLater();
    void renderNow();
    void renderNowNoSwap();

protected:
    bool event(QEvent* event) override;
    void exposeEvent(QExposeEvent* event) override;

private:
    // Shared body of renderNow and renderNowNoSwap.
    void drawFrame(bool swap);
    // Creates and makes current the context; false (one line on standard
    // error) when that fails.
    bool createContext();
    bool m_contextFailed = false; // creation failed once: draw nothing
};

#endif
