// Helpers of the scene tests that make windows: the application, the
// surface format of the viewer, and showing a window until its GL set-up
// has run.
#ifndef BELUNE_TESTS_SCENE_GL_SCENE_H
#define BELUNE_TESTS_SCENE_GL_SCENE_H

#include <QSurfaceFormat>
#include <string>
#include <vector>

#include "scene/scenewindow.h"

// A scene window that counts the frames it draws. Once countOnlyRequests
// is set, expose events draw nothing, so that only the frames that the
// window's own handlers ask for are counted (a loaded X server can send
// exposes at any time).
class FrameCountingWindow : public OrvSceneWindow {
public:
    using OrvSceneWindow::OrvSceneWindow;
    void render() override
    {
        frames++;
        OrvSceneWindow::render();
    }
    int frames = 0;
    bool countOnlyRequests = false;

protected:
    void exposeEvent(QExposeEvent* e) override
    {
        if (!countOnlyRequests)
            OrvSceneWindow::exposeEvent(e);
    }
};

// Creates the application once (it lives as long as the process).
void ensureGuiApplication();

// OpenGL 4.5 core profile with a 24-bit depth buffer, single-sampled so
// that pixel checks are exact.
QSurfaceFormat sceneFormat();

// Shows w and returns once its GL set-up has run (false when it did not
// within a long guard time).
bool showAndWait(OrvSceneWindow& w);

// Runs the event loop for ms milliseconds.
void spinEvents(int ms);

// The whole content of a file ("" when it cannot be read).
std::string readFile(const std::string& path);

// A fresh folder for the files of one test, ending with '/'.
std::string scratchFolder(const std::string& name);

// Names of the entries of folder that begin with prefix, in no set order.
std::vector<std::string> filesStartingWith(const std::string& folder, const std::string& prefix);

#endif
