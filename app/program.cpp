// The belune program and its command-line modes.
#include "app/program.h"

#include <unistd.h>

#include <QApplication>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/demo.h"
#include "app/filenames.h"
#include "app/framelist.h"
#include "app/meshviewer.h"
#include "app/modes.h"
#include "scene/textwords.h"

namespace {

const char* const kHint =
    "  To use belune, please specify a mesh after \" belune -in \" in command line";

// A line on standard output through the standard stream, flushed.
void say(const char* line) { std::cout << line << std::endl; }

int runMeshes(QApplication& app, const QSurfaceFormat& format, int argc, char** argv)
{
    std::vector<std::unique_ptr<OrvMeshViewer>> viewers;
    for (int i = 2; i < argc; i++) {
        viewers.push_back(std::make_unique<OrvMeshViewer>(format));
        viewers.back()->loadMesh(argv[i], argv[i]);
        probeViewState(*viewers.back(), argv[i]);
    }
    return app.exec();
}

int runMeshWithSolution(QApplication& app, const QSurfaceFormat& format, char** argv)
{
    OrvMeshViewer viewer(format);
    viewer.loadMesh(argv[2], argv[4]);
    probeViewState(viewer, argv[2]);
    return app.exec();
}

int runHelp(const QSurfaceFormat& format)
{
    OrvMeshViewer viewer(format);
    say("  Launching help ");
    say("  ");
    say(kHint);
    printf(" \n");
    say("  For more information, see the README of belune.");
    printf(" \n");
    fflush(stdout);
    return 0;
}

int runEmptyWindow(QApplication& app, const QSurfaceFormat& format)
{
    OrvMeshViewer viewer(format);
    viewer.resize(800, 600);
    viewer.show();
    viewer.waitForOpenGLInit();
    say("  Nothing to display !");
    say(kHint);
    return app.exec();
}

} // namespace

QSurfaceFormat beluneSurfaceFormat()
{
    QSurfaceFormat format;
    format.setVersion(4, 5);
    format.setProfile(QSurfaceFormat::CoreProfile);
    format.setDepthBufferSize(24);
    format.setSamples(16);
    return format;
}

std::string viewStateFileName(const std::string& meshName)
{
    return derivedFileName(meshName, {".mesh"}, ".data");
}

void probeViewState(OrvMeshViewer& viewer, const std::string& meshName)
{
    const std::string name = viewStateFileName(meshName);
    // Looked up without opening it: a fifo of that name would block the
    // open. The reader refuses anything but a regular file.
    if (access(name.c_str(), R_OK) != 0)
        return;
    printf("  DATA FILE FOUND \n");
    fflush(stdout);
    viewer.readViewState(name.c_str());
    viewer.updateCutPlane();
    viewer.centerOnRotationCenter();
    viewer.renderNow();
}

int runMovieFrames(const QSurfaceFormat& format, bool capping)
{
    OrvMeshViewer viewer(format);
    say(capping ? "  Launching movie capping frames generator\n"
                : "  Launching movie frames generator\n");
    bool notRegular = false;
    FILE* list = orv_OpenRegularFile("orvex.movie", &notRegular);
    if (!list && notRegular) {
        say("  ## ERROR: orvex.movie: NOT A REGULAR FILE ");
        return 1;
    }
    if (!list) {
        say("  no file orvex.movie found ");
        say("  Please specify your sequence of meshes and solution in a file named \"orvex.movie\" ");
        return 1;
    }
    int result = 0;
    FrameListReader frames(list);
    MovieFrame frame;
    while (frames.next(frame))
        if (!renderMovieFrame(viewer, frame, capping))
            result = 1;
    // A refused line is a frame not made; a list that cannot be read, or
    // not read whole, made none or not all.
    if (frames.refusedLines() > 0 || frames.failed())
        result = 1;
    if (frames.readError() != 0) {
        printf("  orvex.movie could not be read: %s \n", strerror(frames.readError()));
        fflush(stdout);
        result = 1;
    }
    fclose(list);
    return result;
}

bool renderMovieFrame(OrvMeshViewer& viewer, const MovieFrame& frame, bool capping)
{
    viewer.setQuietFrames(true);
    viewer.resetDimension();
    viewer.loadMesh(frame.mesh.c_str(), frame.solution.c_str());
    const std::string image = frameImageName(frame.solution);
    if (!viewer.meshOpened) {
        // The reader has said why; an image of nothing, or of a mesh missing
        // the elements of a refused keyword, would replace any earlier image
        // of that name.
        const std::vector<int>& refused = viewer.refusedKeywords;
        if (refused.empty()) {
            fprintf(stderr, "ERROR: mesh %s could not be opened: no image written to %s\n",
                    frame.mesh.c_str(), image.c_str());
        } else {
            std::string names;
            for (int code : refused)
                names += (names.empty() ? "" : ", ") + std::string(kwf_KeywordTable[code][0]);
            fprintf(stderr,
                    "ERROR: mesh %s was read in part (keyword%s %s refused): no image written "
                    "to %s\n",
                    frame.mesh.c_str(), refused.size() > 1 ? "s" : "", names.c_str(),
                    image.c_str());
        }
        viewer.setQuietFrames(false);
        viewer.clearScene();
        return false;
    }
    viewer.readViewState("orvex.data");
    if (capping)
        viewer.updateCapping();
    else
        viewer.updateCutPlane();
    {
        StageTimer t(viewer.stage(&LoadTimings::frame));
        viewer.centerOnRotationCenter();
        viewer.renderNow();
    }
    viewer.setQuietFrames(false);
    bool written = false;
    {
        StageTimer t(viewer.stage(&LoadTimings::image));
        viewer.requestScreenshot(image.c_str());
        written = viewer.lastScreenshotWritten;
    }
    viewer.clearScene();
    return written;
}

int beluneMain(int& argc, char** argv)
{
    // A write past the file-size limit is then an ordinary write error
    // (EFBIG) that the writers report, instead of a signal that ends the
    // process half-way through a file and before the next batch frames.
    signal(SIGXFSZ, SIG_IGN);
    auto app = std::make_unique<QApplication>(argc, argv);
    setlocale(LC_ALL, "C");
    const QSurfaceFormat format = beluneSurfaceFormat();
    int result = 0;
    switch (beluneMode(argc, argv)) {
    case BeluneMode::Meshes:
        result = runMeshes(*app, format, argc, argv);
        break;
    case BeluneMode::MeshWithSolution:
        result = runMeshWithSolution(*app, format, argv);
        break;
    case BeluneMode::Help:
        result = runHelp(format);
        break;
    case BeluneMode::Movie:
        result = runMovieFrames(format, false);
        break;
    case BeluneMode::MovieCapping:
        result = runMovieFrames(format, true);
        break;
    case BeluneMode::Demo:
        result = runDemo(format, false);
        break;
    case BeluneMode::DemoFull:
        result = runDemo(format, true);
        break;
    case BeluneMode::EmptyWindow:
        result = runEmptyWindow(*app, format);
        break;
    }
    // Every window is gone by now: the application object goes last.
    app.reset();
    return result;
}
