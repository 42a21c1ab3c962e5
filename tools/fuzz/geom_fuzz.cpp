// libFuzzer target: arbitrary bytes as a mesh file and its solution file
// (the layout of tests/support/geom_run_all.h), loaded and run through the
// grouping, the fields, the boundary surfaces, the cuts, the caps and the
// solutions on faces and caps, as the viewer does when it loads a mesh.
#include "tests/support/geom_run_all.h"

#include <cstdint>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string base = "/tmp/belune-geom-fuzz-" + std::to_string((long)getpid());
    geom_fuzz::runInput(data, size, base);
    return 0;
}
