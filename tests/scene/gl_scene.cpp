// Helpers of the real-GL scene tests.
#include "gl_scene.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

#include "scene/scenewindow.h"

void ensureGuiApplication()
{
    // Later calls find the first application and return, so one instance serves every test; it is
    // never deleted.
    if (QGuiApplication::instance())
        return;
    // The software rasteriser draws in the calling thread: no driver threads
    // are left running when the leak checker stops the process at exit.
    setenv("LP_NUM_THREADS", "0", 0);
    // argc and argv are static because QGuiApplication keeps references to them for as long as it
    // lives.
    static int argc = 1;
    static char name[] = "scene_gl_tests";
    static char* argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);
}

QSurfaceFormat sceneFormat()
{
    QSurfaceFormat f;
    f.setVersion(4, 5);
    f.setProfile(QSurfaceFormat::CoreProfile);
    f.setDepthBufferSize(24);
    return f;
}

void spinEvents(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool showAndWait(OrvSceneWindow& w)
{
    w.show();
    // Guard against a display that never exposes the window.
    QTimer guard;
    guard.setSingleShot(true);
    // After 20 s the timer emits the signal that waitForOpenGLInit waits for, so the wait always
    // ends. The return value then looks at m_glInitDone and exposure rather than at the signal.
    QObject::connect(&guard, &QTimer::timeout, &w, [&w] { emit w.openGLinitDone(); });
    guard.start(20000);
    w.waitForOpenGLInit();
    return w.m_glInitDone && w.isExposed();
}

std::string scratchFolder(const std::string& name)
{
    const std::string dir = std::string(BELUNE_TEST_WORK_DIR) + "/" + name + "/";
    // The parent is made first because mkdir makes one level; errors, such as an existing folder,
    // are ignored.
    mkdir(BELUNE_TEST_WORK_DIR, 0755);
    mkdir(dir.c_str(), 0755);
    return dir;
}

std::string readFile(const std::string& path)
{
    std::string text;
    // An unreadable file gives an empty string; binary mode keeps the bytes unchanged.
    if (FILE* f = fopen(path.c_str(), "rb")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, f)) > 0)
            text.append(buf, n);
        fclose(f);
    }
    return text;
}

std::vector<std::string> filesStartingWith(const std::string& folder, const std::string& prefix)
{
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        // rfind from position 0 can only match at the start, so this is a prefix test.
        if (name.rfind(prefix, 0) == 0)
            names.push_back(name);
    }
    return names;
}
