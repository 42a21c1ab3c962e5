// The belune program: the Qt application, the "C" locale, the surface
// format of every window, and the command-line modes.
#ifndef BELUNE_APP_PROGRAM_H
#define BELUNE_APP_PROGRAM_H

#include <QSurfaceFormat>
#include <string>

class OrvMeshViewer;
struct MovieFrame;

// Runs the program on its command line; returns the process exit code.
// argc is given to the application object by reference. SIGXFSZ is ignored
// from the start, so that a write past the file-size limit fails as any
// write error does.
int beluneMain(int& argc, char** argv);

// OpenGL 4.5 core profile, 24-bit depth, 16 samples.
QSurfaceFormat beluneSurfaceFormat();

// Name of the view-state file of a mesh: the mesh file's own name cut at its
// first ".mesh", with ".data" appended, in the mesh's folder.
std::string viewStateFileName(const std::string& meshName);

// When the view-state file of meshName can be opened for reading, restores
// that view in viewer, rebuilds its cut for the restored plane, puts the
// scene centre at the restored rotation centre and draws.
void probeViewState(OrvMeshViewer& viewer, const std::string& meshName);

// The batch mode: one frame per line of "orvex.movie" in the current
// directory, each loaded into one viewer, cut (or capped) and written to a
// PNG named after its solution. Returns 0, or 1 when the list is missing or
// cannot be read, a line of it was refused, or a frame failed.
int runMovieFrames(const QSurfaceFormat& format, bool capping);

// One frame of the batch mode in viewer: load, view-state file
// "orvex.data", cut (or capping), centre, a frame, the frame again written
// to its PNG, and the scene cleared. False, with no image written, when the
// mesh file could not be opened; false when the PNG was not written.
bool renderMovieFrame(OrvMeshViewer& viewer, const MovieFrame& frame, bool capping);

#endif
