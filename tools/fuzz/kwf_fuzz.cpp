// libFuzzer target: arbitrary bytes as a keyword file, opened and read in
// full (every keyword the index finds). The bytes go through a temporary
// file because the reader works on files; a binary code word at the start
// selects a binary name, anything else an ASCII name.
#include "tests/support/kwf_read_all.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string base = "/tmp/belune-kwf-fuzz-" + std::to_string((long)getpid());
    const bool binary = size >= 4 && ((data[0] == 1 && data[1] == 0 && data[2] == 0 && data[3] == 0) ||
                                      (data[0] == 0 && data[1] == 0 && data[2] == 0 && data[3] == 1));
    const std::string path = base + (binary ? ".meshb" : ".mesh");
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    fwrite(data, 1, size, f);
    fclose(f);
    kwf_fuzz::readAll(path.c_str());
    remove(path.c_str());
    return 0;
}
