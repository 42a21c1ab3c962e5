// The OpenGL window base under a real display: one initialisation and one
// signal per window, frames on demand.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QOpenGLContext>
#include <QSurfaceFormat>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "gl_harness.h"
#include "render/openglwindow.h"

namespace {

class CountingWindow : public OpenGLWindow {
public:
    CountingWindow()
    {
        QSurfaceFormat format;
        format.setVersion(4, 5);
        format.setProfile(QSurfaceFormat::CoreProfile);
        format.setDepthBufferSize(24);
        setFormat(format);
        resize(64, 48);
        connect(this, &OpenGLWindow::openGLinitDone, [this] { signals_++; });
    }
    void initialize() override
    {
        inits++;
        major = m_context ? m_context->format().majorVersion() : 0;
    }
    // While set, expose events draw nothing, so that only explicit requests
    // are counted (a loaded X server can send exposes at any time).
    void exposeEvent(QExposeEvent* e) override
    {
        if (!ignoreExposes)
            OpenGLWindow::exposeEvent(e);
    }
    void render() override
    {
        frames++;
        glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    bool ignoreExposes = false;
    int inits = 0;
    int frames = 0;
    int signals_ = 0;
    int major = 0;
};

// Runs the event loop for at most ms milliseconds or until done() holds.
template <typename Done>
void spin(int ms, Done done)
{
    QEventLoop loop;
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (done())
            loop.quit();
    });
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    timer.start();
    loop.exec();
}

// Ignores expose events, so that the test decides which call draws first.
class SilentWindow : public CountingWindow {
protected:
    void exposeEvent(QExposeEvent*) override { }
};

class WindowTest : public testing::Test {
protected:
    void SetUp() override { ensureGuiApplication(); }
};

TEST_F(WindowTest, OneInitialisationAndOneSignalPerWindow)
{
    CountingWindow w;
    EXPECT_FALSE(w.m_glInitDone);
    w.show();
    // Guard against a display that never exposes the window.
    QTimer::singleShot(20000, &w, [&w] { emit w.openGLinitDone(); });
    w.waitForOpenGLInit();
    ASSERT_TRUE(w.m_glInitDone);
    EXPECT_EQ(w.inits, 1);
    EXPECT_EQ(w.signals_, 1);
    EXPECT_GE(w.frames, 1);
    EXPECT_GE(w.major, 4);

    const int before = w.frames;
    w.renderNow();
    w.renderNowNoSwap();
    EXPECT_EQ(w.frames, before + 2);
    EXPECT_EQ(w.inits, 1);
    EXPECT_EQ(w.signals_, 1);
    // Already initialised: returns without running a loop.
    w.waitForOpenGLInit();
    EXPECT_EQ(w.signals_, 1);
}

TEST_F(WindowTest, TwoLaterRequestsDrawOneFrame)
{
    CountingWindow w;
    w.show();
    QTimer::singleShot(20000, &w, [&w] { emit w.openGLinitDone(); });
    w.waitForOpenGLInit();
    ASSERT_TRUE(w.m_glInitDone);
    // Let pending expose events settle, then count explicit requests only.
    spin(200, [] { return false; });
    w.ignoreExposes = true;
    const int before = w.frames;
    w.renderLater();
    w.renderLater();
    EXPECT_TRUE(w.m_updatePending);
    spin(2000, [&w] { return !w.m_updatePending; });
    spin(100, [] { return false; });
    EXPECT_FALSE(w.m_updatePending);
    EXPECT_EQ(w.frames, before + 1);
}

TEST_F(WindowTest, HiddenWindowDrawsNothing)
{
    CountingWindow w;
    w.renderNow();
    w.renderNowNoSwap();
    EXPECT_EQ(w.frames, 0);
    EXPECT_EQ(w.inits, 0);
    EXPECT_EQ(w.m_context, nullptr);
    EXPECT_FALSE(w.m_glInitDone);
}

TEST_F(WindowTest, FirstFrameWithoutSwapInitialisesToo)
{
    SilentWindow w;
    w.show();
    spin(20000, [&w] { return w.isExposed(); });
    ASSERT_TRUE(w.isExposed());
    EXPECT_FALSE(w.m_glInitDone);
    w.renderNowNoSwap();
    EXPECT_TRUE(w.m_glInitDone);
    EXPECT_EQ(w.frames, 1);
    EXPECT_EQ(w.inits, 1);
    EXPECT_EQ(w.signals_, 1);
    EXPECT_NE(w.m_context, nullptr);
}

// A context that cannot be created (the X platform without its GL support,
// in a process of its own): one error line, nothing drawn, and the end of
// the initialisation is still announced so that nobody waits forever.
TEST(WindowDeathTest, FailedContextStillAnnouncesTheEnd)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("QT_XCB_GL_INTEGRATION", "none", 1);
            ensureGuiApplication();
            CountingWindow w;
            w.show();
            QTimer::singleShot(20000, &w, [&w] { emit w.openGLinitDone(); });
            w.waitForOpenGLInit();
            w.renderNow();
            const bool ok = w.m_glInitDone && w.signals_ == 1 && w.inits == 0 && w.frames == 0;
            fprintf(stderr, "init %d signals %d inits %d frames %d\n", w.m_glInitDone, w.signals_,
                    w.inits, w.frames);
            exit(ok ? 0 : 3);
        },
        testing::ExitedWithCode(0), "could not create an OpenGL context");
}

} // namespace
