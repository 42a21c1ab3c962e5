// The demo modes under an X display: in process, the window the demo opens,
// a screenshot once the field is shown, and the end of its event loop; the
// belune program's "-demo" and "-demofull" run as child processes that the
// key "q" ends.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QKeyEvent>
#include <QThread>
#include <QTimer>
#include <QVector4D>
#include <algorithm>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/demo.h"
#include "childprocess.h"
#include "gl_scene.h"
#include "render/renderstate.h"
#include "scene/scenewindow.h"
#include "scratchdir.h"
#include "stb_reader.h"
#include "xkeys.h"

namespace {

// The scene window of the running demo, once its catalogue is built and the
// demo's own event loop runs (not the wait for the GL set-up).
OrvSceneWindow* demoWindow()
{
    if (QThread::currentThread()->loopLevel() != 1)
        return nullptr;
    for (QWindow* w : QGuiApplication::topLevelWindows())
        if (auto* s = dynamic_cast<OrvSceneWindow*>(w))
            if (s->isVisible() && s->palette)
                return s;
    return nullptr;
}

// Window pixel (x from the left, y from the top) of a point of the catalogue
// through the matrices of the last frame drawn; false when it falls outside
// the window.
struct Projector {
    explicit Projector(const OrvSceneWindow& w)
        : mvp(w.projectionMatrix * w.modelViewMatrix)
        , width(w.width())
        , height(w.height())
        , scaling(w.sceneScaling)
    {
        std::copy(w.sceneCenter, w.sceneCenter + 3, centre);
    }
    bool operator()(double x, double y, double z, int& px, int& py) const
    {
        const QVector4D c = mvp * QVector4D(static_cast<float>((x - centre[0]) * scaling),
                                            static_cast<float>((y - centre[1]) * scaling),
                                            static_cast<float>((z - centre[2]) * scaling), 1.0f);
        px = static_cast<int>((c.x() / c.w() + 1) / 2 * width);
        py = height - 1 - static_cast<int>((c.y() / c.w() + 1) / 2 * height);
        return px >= 0 && px < width && py >= 0 && py < height;
    }
    QMatrix4x4 mvp;
    int width, height;
    double centre[3];
    double scaling;
};

bool isBackground(const unsigned char* p) { return p[0] == 255 && p[1] == 255 && p[2] == 255; }

// The largest of the three channels: 0 red, 1 green, 2 blue.
int dominant(const unsigned char* p)
{
    return p[0] >= p[1] && p[0] >= p[2] ? 0 : (p[1] >= p[2] ? 1 : 2);
}

// Sends one key press and release, with the key's text, to w.
void pressKey(QWindow* w, int key, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QGuiApplication::sendEvent(w, &press);
    QGuiApplication::sendEvent(w, &release);
}

TEST(DemoMode, FullCatalogueScreenshotShowsTheField)
{
    ensureGuiApplication();
    const std::string png = scratchFolder("DemoMode") + "demofull.png";
    remove(png.c_str());

    // Once the demo runs its loop: check that its first frame turns about
    // the vertex sample, show the field ("m"), bring the row of degree 10 to
    // the middle of the view, take a screenshot, keep the projection of that
    // frame, and quit ("q").
    bool seen = false, solOn = false;
    int pivotX = -1, pivotY = -1, width = 0, height = 0;
    std::unique_ptr<Projector> project;
    QTimer step;
    step.setInterval(20);
    QObject::connect(&step, &QTimer::timeout, [&] {
        OrvSceneWindow* w = demoWindow();
        if (!w || seen)
            return;
        seen = true;
        step.stop();
        const Projector first(*w);
        first(0.25, 0.25, -0.1, pivotX, pivotY);
        pressKey(w, Qt::Key_M, "m");
        solOn = w->renderState.SolOn;
        const double row10[3] = {4, 9.5, -3.5};
        w->setRotationCenter(row10);
        w->requestScreenshot(png.c_str());
        width = w->width();
        height = w->height();
        project = std::make_unique<Projector>(*w);
        pressKey(w, Qt::Key_Q, "q");
    });
    step.start();
    // A guard: a demo that never quits fails instead of hanging.
    bool timedOut = false;
    QTimer::singleShot(60000, [&timedOut] {
        timedOut = true;
        QCoreApplication::exit(3);
    });

    testing::internal::CaptureStdout();
    const int result = runDemo(sceneFormat(), true);
    const std::string out = testing::internal::GetCapturedStdout();

    ASSERT_FALSE(timedOut);
    EXPECT_EQ(result, 0);
    ASSERT_TRUE(seen);
    EXPECT_TRUE(solOn) << "\"m\" shows the field";
    EXPECT_NEAR(pivotX, 400, 1);
    EXPECT_NEAR(pivotY, 300, 1);
    EXPECT_NE(out.find("  Launching demo full version !\n"), std::string::npos) << out;
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 600);

    ASSERT_TRUE(project);
    const StbImage img(png);
    ASSERT_TRUE(img.ok());
    ASSERT_EQ(img.width(), 800);
    ASSERT_EQ(img.height(), 600);

    // The palette bar across the top, blue at its left end, green in its
    // middle, red at its right end.
    const int barY = 30;
    EXPECT_EQ(dominant(img.at(45, barY)), 2);
    EXPECT_EQ(dominant(img.at(390, barY)), 1);
    EXPECT_EQ(dominant(img.at(755, barY)), 0);

    // The two elements of degree 10 (row y from 9 to 10, z = -3.5) are
    // coloured at every inner point of a lattice: no background shows
    // through them. Near its first vertex (value 1) each is red; near the
    // points at distance 1 from it (value -1), blue.
    const double z = -3.5;
    for (int i = 1; i < 10; i++)
        for (int j = 1; i + j < 10; j++) {
            int x, y;
            ASSERT_TRUE((*project)(3 + i / 10.0, 9 + j / 10.0, z, x, y));
            EXPECT_FALSE(isBackground(img.at(x, y))) << "triangle point " << i << " " << j;
        }
    for (int i = 1; i < 10; i++)
        for (int j = 1; j < 10; j++) {
            int x, y;
            ASSERT_TRUE((*project)(4 + i / 10.0, 9 + j / 10.0, z, x, y));
            EXPECT_FALSE(isBackground(img.at(x, y))) << "quadrilateral point " << i << " " << j;
        }
    struct Probe {
        double x, y;
        int channel;
        const char* what;
    } probes[] = {
        {3.05, 9.05, 0, "triangle at its first vertex"},
        {3.9, 9.05, 2, "triangle at its second vertex"},
        {4.95, 9.05, 0, "quadrilateral at its first corner"},
        {4.05, 9.05, 2, "quadrilateral at its second corner"},
    };
    for (const Probe& p : probes) {
        int x, y;
        ASSERT_TRUE((*project)(p.x, p.y, z, x, y)) << p.what;
        EXPECT_EQ(dominant(img.at(x, y)), p.channel) << p.what;
    }
}

using DemoProgram = ScratchDir;

// The program opens its window, draws its first frame (the banner), prints
// the mode's line, builds the catalogue and ends with exit code 0 on "q",
// sent once that line is out.
TEST_F(DemoProgram, OpensDrawsAndEndsOnQ)
{
    struct Case {
        const char* option;
        const char* line;
    } cases[] = {
        {"-demo", "  Launching demo version !\n"},
        {"-demofull", "  Launching demo full version !\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        int windows = 0;
        const ChildResult r =
            runChild(BELUNE_PROGRAM, {c.option}, dir, c.line, [&windows](int pid) {
                // The window is shown before the line is printed; the key waits in
                // the queue until the catalogue is built and the event loop runs.
                for (int tries = 0; tries < 200 && !windows; tries++) {
                    windows = sendKeyToProcess(pid, 'q');
                    if (!windows)
                        usleep(20000);
                }
            });
        EXPECT_EQ(windows, 1);
        EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
        const size_t banner = r.out.find("ORVEX, Release 4");
        const size_t line = r.out.find(c.line);
        EXPECT_NE(banner, std::string::npos) << r.out;
        ASSERT_NE(line, std::string::npos) << r.out;
        EXPECT_LT(banner, line);
    }
}

} // namespace
