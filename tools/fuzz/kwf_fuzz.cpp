// libFuzzer target: arbitrary bytes as a keyword file, opened and read in
// full (every keyword the index finds). The bytes go through a temporary
// file because the reader works on files; a binary code word at the start
// selects a binary name, anything else an ASCII name. A file read without
// failure is then copied through the write side into a binary file, which
// must open and read back whole.
#include "tests/support/kwf_copy.h"
#include "tests/support/kwf_read_all.h"

#include <cstdlib>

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
    kwf_fuzz::ReadAllResult read = kwf_fuzz::readAll(path.c_str());
    if (read.opened && read.failed == 0) {
        const std::string copy = base + "-copy.meshb";
        kwf_fuzz::CopyResult c = kwf_fuzz::copyFile(path.c_str(), copy.c_str(), 0);
        if (c.closed && c.skipped == 0) {
            // The copy ends with "End", which the index lists too.
            kwf_fuzz::ReadAllResult again = kwf_fuzz::readAll(copy.c_str());
            if (!again.opened || again.failed || again.keywords != c.copied + 1)
                abort();
        }
        remove(copy.c_str());
    }
    remove(path.c_str());
    return 0;
}
