// belune-probe: runs one library layer from the shell, for checks and
// debugging. Each subcommand lives in its own probe_<name>.cpp file.
#include <clocale>
#include <cstdio>
#include <cstring>

#include "probe_commands.h"

static void printUsage(FILE* out)
{
    fprintf(out, "usage: belune-probe COMMAND [ARGS...]\ncommands:");
    for (const ProbeCommand* c = kProbeCommands; c->name; ++c)
        fprintf(out, " %s", c->name);
    fprintf(out, "\n");
}

int main(int argc, char** argv)
{
    setlocale(LC_ALL, "C");
    if (argc < 2 || !strcmp(argv[1], "-h") || !strcmp(argv[1], "--help")) {
        printUsage(argc < 2 ? stderr : stdout);
        return argc < 2 ? 2 : 0;
    }
    for (const ProbeCommand* c = kProbeCommands; c->name; ++c)
        if (!strcmp(argv[1], c->name))
            return c->run(argc - 1, argv + 1);
    fprintf(stderr, "belune-probe: unknown command '%s'\n", argv[1]);
    printUsage(stderr);
    return 2;
}
