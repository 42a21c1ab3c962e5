// Fixture of the viewer tests that run in process: a fresh OrvMeshViewer in
// a scratch folder, loads and calls whose printed lines are captured, and
// the two-region cube most of them load.
#ifndef BELUNE_TESTS_APP_VIEWER_FIXTURE_H
#define BELUNE_TESTS_APP_VIEWER_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "app/meshviewer.h"
#include "app/program.h"
#include "gl_scene.h"
#include "scratchdir.h"
#include "testmeshes.h"

class ViewerFixture : public ScratchDir {
protected:
    void SetUp() override
    {
        ScratchDir::SetUp();
        ensureGuiApplication();
        viewer = std::make_unique<OrvMeshViewer>(beluneSurfaceFormat());
    }
    void TearDown() override
    {
        viewer.reset();
        ScratchDir::TearDown();
    }
    // Runs f and returns what it printed.
    template <typename F>
    std::string printed(F f)
    {
        testing::internal::CaptureStdout();
        f();
        fflush(stdout);
        return testing::internal::GetCapturedStdout();
    }
    // Loads name (and solution) into the viewer; returns what it printed.
    std::string load(const std::string& name, const std::string& solution)
    {
        return printed([&] { viewer->loadMesh(name.c_str(), solution.c_str()); });
    }
    std::unique_ptr<OrvMeshViewer> viewer;
};

// The cube in 3 x 3 x 3 cells, reference 1 below y = 1/3, 2 above; the
// default cut plane x = 1/2 crosses the middle column of cells, which holds
// elements of both.
inline TetGrid twoReferenceCube()
{
    return tetGrid(3, [](int, int j, int) { return j < 1 ? 1 : 2; });
}

#endif
