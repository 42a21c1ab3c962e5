// The view-state file of a scene window that is never shown: written by one
// window, read back by another.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "gl_scene.h"
#include "render/drawobject.h"
#include "scene/scenewindow.h"

namespace {

// Runs each test in a fresh folder under the system's temporary folder.
class ViewStateFile : public testing::Test {
protected:
    // Each test runs in a new folder made by mkdtemp, which fills in the XXXXXX in place. The test
    // changes into it so the relative name orvex.data lands there, and remembers the previous
    // folder for TearDown.
    void SetUp() override
    {
        ensureGuiApplication();
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        previous = cwd;
        std::string pattern = testing::TempDir() + "viewstateXXXXXX";
        ASSERT_NE(mkdtemp(&pattern[0]), nullptr);
        dir = pattern;
        ASSERT_EQ(chdir(dir.c_str()), 0);
    }
    void TearDown() override
    {
        (void)!system(("rm -rf '" + dir + "'").c_str());
        ASSERT_EQ(chdir(previous.c_str()), 0);
    }
    std::unique_ptr<OrvSceneWindow> window()
    {
        auto w = std::make_unique<OrvSceneWindow>(QSurfaceFormat());
        w->resize(800, 600);
        return w;
    }
    // Returns the whole file as a string, or an empty string when the file cannot be opened.
    static std::string slurp(const char* name)
    {
        std::ifstream in(name);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string dir, previous;
};

TEST_F(ViewStateFile, WhatOneWindowWritesAnotherRestores)
{
    // Two objects of the same kinds in each window; the first window hides
    // a triangle of reference 2 and a cut quadrilateral of reference 7.
    auto a = window();
    auto b = window();
    OrvDrawTriangle triA(2), keepA(3), triB(2), keepB(3);
    OrvDrawCutQuad cutA(7), cutB(7);
    const std::vector<OrvDrawObject*> inA = {&triA, &keepA, &cutA}, inB = {&triB, &keepB, &cutB};
    for (OrvDrawObject* o : inA)
        a->addObject(o);
    for (OrvDrawObject* o : inB)
        b->addObject(o);
    a->resize(640, 480);
    a->trackball.setPivot(QVector3D(0.125f, -0.25f, 0.5f));
    a->trackball.setRotation(QQuaternion(0.5f, 0.5f, -0.5f, 0.5f));
    a->trackball.setAxis(QVector3D(0, 0, 1));
    a->trackball.setTranslation(QVector3D(0.1f, 0.2f, 0));
    a->trackball.setCutPlane(QVector4D(0, 1, 0, 0.75f));
    a->cutPlaneShown = true;
    a->fovy = 22.5;
    RenderState& s = a->renderState;
    s.SolOn = true;
    s.IsoOn = true;
    s.PalOn = false;
    s.LineOn = false;
    s.TessOn = true;
    s.TessLevel = 17;
    s.ShaMod = 2;
    s.RenMod = 19;
    s.WireSiz = 1.25f;
    triA.visible = false;
    cutA.visible = false;
    // Hidden objects are listed by hand, alongside their visible flags. The file names each one by
    // type and reference, not by address.
    a->hiddenObjects = {&triA, &cutA};

    testing::internal::CaptureStdout();
    a->writeViewState();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "  writing orvex.data\n");
    // Each keyword sits on its own line with its values on the next; real numbers are written with
    // six decimals, and each hidden object is a type name followed by its reference.
    EXPECT_EQ(slurp("orvex.data"),
              "WindowSize\n640 480\nCenter\n0.125000 -0.250000 0.500000\n"
              "Rotation\n0.500000 0.500000 -0.500000 0.500000\nAxis\n0.000000 0.000000 1.000000\n"
              "Translation\n0.100000 0.200000 0.000000\nShowCutPlane\n1\n"
              "CutPlaneEquation\n0.000000 1.000000 0.000000 0.750000\nFovy\n22.500000\n"
              "SolOn\n1\nIsoOn\n1\nPalOn\n0\nLineOn\n0\nTessOn\n1\nTessLevel\n17\nShaMod\n2\n"
              "RenMod\n19\nWireSiz\n1.250000\nNumberOfHiddenObjects\n2\n"
              "Triangle  2\nCutQuadrilateral  7\n");

    testing::internal::CaptureStdout();
    // b matches the listed type and reference pairs against its own objects, so triB and cutB are
    // hidden while keepB, of another reference, stays visible.
    b->readViewState("orvex.data");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "  opening orvex.data \n");
    EXPECT_EQ(b->size(), QSize(640, 480));
    EXPECT_EQ(b->trackball.pivot(), a->trackball.pivot());
    EXPECT_EQ(b->trackball.rotation(), a->trackball.rotation());
    EXPECT_EQ(b->trackball.axis(), a->trackball.axis());
    EXPECT_EQ(b->trackball.translation(), a->trackball.translation());
    EXPECT_EQ(b->trackball.cutPlane(), a->trackball.cutPlane());
    EXPECT_TRUE(b->cutPlaneShown);
    EXPECT_EQ(b->fovy, 22.5);
    const RenderState& t = b->renderState;
    EXPECT_EQ(std::make_tuple(t.SolOn, t.IsoOn, t.PalOn, t.LineOn, t.TessOn),
              std::make_tuple(true, true, false, false, true));
    EXPECT_EQ(std::make_tuple(int(t.TessLevel), int(t.ShaMod), t.RenMod, t.WireSiz),
              std::make_tuple(17, 2, 19, 1.25f));
    EXPECT_EQ(b->hiddenObjects, (QVector<OrvDrawObject*>{&triB, &cutB}));
    EXPECT_FALSE(triB.visible);
    EXPECT_FALSE(cutB.visible);
    EXPECT_TRUE(keepB.visible);
    // The draw objects are declared after the windows and so are destroyed before them; taking
    // them out first keeps the windows from holding pointers to destroyed objects.
    for (OrvDrawObject* o : inA)
        a->removeObject(o);
    for (OrvDrawObject* o : inB)
        b->removeObject(o);
}

TEST_F(ViewStateFile, FilesThatCannotBeUsedSaySo)
{
    auto w = window();
    // A missing file changes nothing.
    const double fovy = w->fovy;
    testing::internal::CaptureStdout();
    w->readViewState("missing.data");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "  opening missing.data \nerror while loading missing.data \n");
    EXPECT_EQ(w->fovy, fovy);

    // A read-only file is read.
    {
        // A keyword and its value on the same line are read as well, so the reader does not depend
        // on the line breaks the writer uses.
        std::ofstream("locked.data") << "Fovy 33\nNumberOfHiddenObjects 1\nTriangle 9\n";
    }
    ASSERT_EQ(chmod("locked.data", 0444), 0);
    testing::internal::CaptureStdout();
    w->readViewState("locked.data");
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(w->fovy, 33);
    // No triangle of reference 9 is in this scene, so the hidden list stays empty.
    EXPECT_TRUE(w->hiddenObjects.isEmpty()); // no such object in the scene

    // A place where the file cannot be made: the error line, no crash.
    ASSERT_EQ(mkdir("orvex.data", 0755), 0);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    w->writeViewState();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "ERROR: could not write view-state file orvex.data: not a regular file; "
              "the view was not saved\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "  writing orvex.data\n");
}

} // namespace
