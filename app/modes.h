// The command-line modes of the belune program.
#ifndef BELUNE_APP_MODES_H
#define BELUNE_APP_MODES_H

enum class BeluneMode {
    EmptyWindow,      // no argument, "-in" alone, or an unknown first argument
    MeshWithSolution, // "-in" mesh "-sol" solution
    Meshes,           // "-in" name ... : one window per mesh
    Help,             // "-help" or "-h"
    Movie,            // "-movie": batch frames with the cut plane
    MovieCapping,     // "-moviecapping": batch frames with the capping
    Demo,             // "-demo": catalogue of degrees 1 to 4
    DemoFull,         // "-demofull": catalogue of degrees 1 to 10
};

// The mode of a command line, from argv[1] compared exactly and, for "-in",
// the number of arguments and argv[3].
BeluneMode beluneMode(int argc, const char* const* argv);

#endif
