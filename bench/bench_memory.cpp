/*
 * Reads the resident-set figures of /proc/self/status and resets their high-water mark for the
 * peak-memory measurements.
 */
#include "bench_memory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>

namespace belune_bench {

double procStatus(const char* key)
{
    FILE* f = fopen("/proc/self/status", "r");
    if (!f)
        return 0;
    char line[256];
    double kb = 0;
    size_t n = strlen(key);
    while (fgets(line, sizeof(line), f))
        if (!strncmp(line, key, n) && line[n] == ':')
            kb = atof(line + n + 1);
    fclose(f);
    return kb * 1024.0;
}

bool resetPeak()
{
    malloc_trim(0);
    FILE* f = fopen("/proc/self/clear_refs", "w");
    if (!f)
        return false;
    bool ok = fputs("5", f) >= 0;
    return fclose(f) == 0 && ok;
}

} // namespace belune_bench
