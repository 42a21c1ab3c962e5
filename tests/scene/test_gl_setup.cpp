// Scene windows on a real display: GL set-up, banner, the too-old context,
// screenshots.
#include <gtest/gtest.h>

#include <QOpenGLContext>
#include <QOpenGLFunctions_4_0_Core>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <unistd.h>

#include "gl_scene.h"
#include "scene/scenewindow.h"
#include "stb_reader.h"

namespace {

int count(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        n++;
    return n;
}

class GLScene : public testing::Test {
protected:
    void SetUp() override { ensureGuiApplication(); }
};

TEST_F(GLScene, FirstFramePrintsTheBannerOnceWithTheGLLines)
{
    int64_t now = 5000;
    testing::internal::CaptureStdout();
    OrvSceneWindow w(sceneFormat(), [&now] { return now; });
    w.resize(64, 48);
    now += 1234; // the set-up time printed is measured from construction
    const bool shown = showAndWait(w);
    w.renderNow();
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(shown);
    const std::string rule = " " + std::string(71, '-');
    const std::string blank = "|" + std::string(71, ' ') + "|\n";
    const std::string banner = " \n \n \n" + rule + " \n" + blank + "|         ORVEX, Release 4" +
                               std::string(46, ' ') + "|\n" + blank + rule +
                               "\n \n \n  GL   Vendor        : ";
    EXPECT_EQ(count(out, banner), 1) << out;
    EXPECT_EQ(out.find(banner), 0u);
    GLint major = 0, minor = 0;
    w.gl->glGetIntegerv(GL_MAJOR_VERSION, &major);
    w.gl->glGetIntegerv(GL_MINOR_VERSION, &minor);
    const std::string version =
        "  GL   Version       : " + std::to_string(major) + "." + std::to_string(minor) + "\n";
    EXPECT_EQ(count(out, version), 1);
    const char* renderer = reinterpret_cast<const char*>(w.gl->glGetString(GL_RENDERER));
    EXPECT_EQ(count(out, "  GL   Renderer      : " + std::string(renderer) + "\n"), 1);
    EXPECT_EQ(count(out, "  GLSL Version       : "), 1);
    const int depth = w.m_context->format().depthBufferSize();
    EXPECT_GE(depth, 24);
    EXPECT_EQ(count(out, "  Depth buffer       : " + std::to_string(depth) + " bits\n"), 1);
    EXPECT_EQ(count(out, "  Retina pixel ratio : 1.0 \n"), 1);
    EXPECT_EQ(count(out, "\n  setting up the scene  1.23 s \n\n"), 1);
    EXPECT_GE(major, 4);
    EXPECT_FALSE(w.bannerPending);
    // An empty scene builds no program.
    for (bool built : w.programBuilt)
        EXPECT_FALSE(built);
    // Fetching the table again marks every program unbuilt.
    w.programBuilt[7] = true;
    w.initGLFunctions();
    EXPECT_FALSE(w.programBuilt[7]);
}

TEST_F(GLScene, ScreenshotOfAnEmptySceneIsTheClearColour)
{
    const std::string dir = scratchFolder("ScreenshotOfAnEmptyScene");
    OrvSceneWindow w(sceneFormat());
    w.resize(800, 600);
    testing::internal::CaptureStdout();
    ASSERT_TRUE(showAndWait(w));
    w.blackBackground = true;
    const std::string path = dir + "black.png";
    w.requestScreenshot(path.c_str());
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(count(out, "\n  screen shot done in file : " + path + " \n"), 1);
    EXPECT_FALSE(w.screenshotRequested);
    const StbImage img(path);
    ASSERT_TRUE(img.ok());
    EXPECT_EQ(img.width(), 800);
    EXPECT_EQ(img.height(), 600);
    for (int y : {0, 599})
        for (int x : {0, 799}) {
            const unsigned char* p = img.at(x, y);
            EXPECT_EQ(p[0] + p[1] + p[2], 0);
            EXPECT_EQ(p[3], 255);
        }
}

TEST_F(GLScene, ScreenshotNamesAndFailures)
{
    const std::string dir = scratchFolder("ScreenshotNamesAndFailures");
    OrvSceneWindow w(sceneFormat());
    w.resize(32, 24);
    testing::internal::CaptureStdout();
    ASSERT_TRUE(showAndWait(w));
    testing::internal::GetCapturedStdout();
    // Without a name: "screenshot_<seconds since 1970>.png" in the working folder.
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    const time_t before = time(nullptr);
    testing::internal::CaptureStdout();
    w.requestScreenshot(nullptr);
    const std::string out = testing::internal::GetCapturedStdout();
    const time_t after = time(nullptr);
    bool found = false;
    for (time_t t = before; t <= after; t++) {
        const std::string name = "screenshot_" + std::to_string(static_cast<long>(t)) + ".png";
        if (out == "\n  screen shot done in file : " + name + " \n" &&
            access(name.c_str(), R_OK) == 0)
            found = true;
    }
    EXPECT_TRUE(found) << out;
    ASSERT_EQ(chdir(cwd), 0);
    // A file that cannot be written: the error line only.
    const char* bad = "/nonexistent-folder/shot.png";
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    w.requestScreenshot(bad);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              std::string("ERROR: could not write screenshot file ") + bad + "\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_FALSE(w.screenshotRequested);
}

// Runs body in a child process whose standard output goes to a file, and
// returns that output to body's check through the exit code: body returns
// true when its own checks passed. The child prints the captured output to
// standard error, for the parent's report.
// A context older than 4.0 (the driver limited to 3.3, in a process of its
// own): the boxed warning with the version found, no banner, nothing drawn,
// and a screenshot request that waits.
TEST(GLSceneDeathTest, TooOldContextWarnsAndDrawsNothing)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string dir = scratchFolder("TooOldContext");
    EXPECT_EXIT(
        {
            setenv("MESA_GL_VERSION_OVERRIDE", "3.3", 1);
            const std::string log = dir + "stdout.txt";
            if (!freopen(log.c_str(), "w", stdout))
                exit(4);
            ensureGuiApplication();
            QSurfaceFormat f;
            f.setVersion(3, 3);
            f.setProfile(QSurfaceFormat::CoreProfile);
            OrvSceneWindow w(f);
            w.resize(32, 24);
            showAndWait(w);
            const std::string shot = dir + "never.png";
            w.requestScreenshot(shot.c_str());
            fflush(stdout);
            const std::string out = readFile(log);
            const std::string box5 =
                "|  \033[31mThe openGL context is 3.3\033[0m" + std::string(44, ' ') + "|\n";
            const bool ok = w.m_glInitDone && !w.isGLReady() && !w.bannerPending &&
                            w.screenshotRequested && access(shot.c_str(), F_OK) != 0 &&
                            count(out, box5) == 1 &&
                            count(out, "  The window won't display anything !\n\n") == 1 &&
                            count(out, "openGL 4 is required") == 1 && count(out, "ORVEX") == 0;
            fprintf(stderr, "%s\nchecks %s\n", out.c_str(), ok ? "passed" : "failed");
            exit(ok ? 0 : 3);
        },
        testing::ExitedWithCode(0), "checks passed");
    // Asked to, the window ends the process instead.
    EXPECT_EXIT(
        {
            setenv("MESA_GL_VERSION_OVERRIDE", "3.3", 1);
            ensureGuiApplication();
            QSurfaceFormat f;
            f.setVersion(3, 3);
            f.setProfile(QSurfaceFormat::CoreProfile);
            OrvSceneWindow w(f);
            w.exitIfNoGL4 = true;
            w.resize(32, 24);
            showAndWait(w);
            exit(0);
        },
        testing::ExitedWithCode(1), "");
}

// At a device pixel ratio of 2 an 800 x 600 window gives a 1600 x 1200
// screenshot (in a process of its own, where the scale factor is set).
TEST(GLSceneDeathTest, ScreenshotsAreInDevicePixels)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string dir = scratchFolder("ScreenshotsAreInDevicePixels");
    EXPECT_EXIT(
        {
            setenv("QT_SCALE_FACTOR", "2", 1);
            ensureGuiApplication();
            OrvSceneWindow w(sceneFormat());
            w.resize(800, 600);
            showAndWait(w);
            w.blackBackground = true;
            const std::string shot = dir + "scaled.png";
            w.requestScreenshot(shot.c_str());
            const StbImage img(shot);
            const bool black = img.ok() && img.at(0, 0)[0] == 0 && img.at(1599, 1199)[0] == 0;
            // Line stages get half the logical size whatever the ratio.
            const QVector2D scale = w.windowScale();
            fprintf(stderr, "ratio %.1f size %dx%d black %d lines %gx%g\n", w.devicePixelRatio(),
                    img.width(), img.height(), black, scale.x(), scale.y());
            exit(0);
        },
        testing::ExitedWithCode(0), "ratio 2.0 size 1600x1200 black 1 lines 400x300");
}

} // namespace
