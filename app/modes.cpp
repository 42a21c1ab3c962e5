/*
 * Maps a command line to a belune mode by comparing argv[1] exactly; for "-in", the argument count
 * and argv[3] choose among meshes, a mesh with its solution, or an empty window.
 */
#include "app/modes.h"

#include <cstring>

BeluneMode beluneMode(int argc, const char* const* argv)
{
    if (argc < 2)
        return BeluneMode::EmptyWindow;
    const char* a = argv[1];
    if (!strcmp(a, "-in")) {
        if (argc == 2)
            return BeluneMode::EmptyWindow;
        // argc above 4 makes sure argv[4], the solution name, exists; e.g. "belune -in a.mesh -sol
        // a.sol" has argc 5.
        if (argc > 4 && !strcmp(argv[3], "-sol"))
            return BeluneMode::MeshWithSolution;
        return BeluneMode::Meshes;
    }
    if (!strcmp(a, "-help") || !strcmp(a, "-h"))
        return BeluneMode::Help;
    if (!strcmp(a, "-movie"))
        return BeluneMode::Movie;
    if (!strcmp(a, "-moviecapping"))
        return BeluneMode::MovieCapping;
    if (!strcmp(a, "-demo"))
        return BeluneMode::Demo;
    if (!strcmp(a, "-demofull"))
        return BeluneMode::DemoFull;
    return BeluneMode::EmptyWindow;
}
