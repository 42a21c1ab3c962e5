/* Work arrays of the geometry routines. Large ones are mapped in huge pages
 * where the system allows it and left for the threads that fill them to
 * touch first: each thread then takes the page faults of its own share, and
 * a few thousand random writes do not each miss in the address translation
 * cache. */
#include <stddef.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>

#include "geometry/geom_internal.h"

enum { GEO_WORK_HEADER = 64, GEO_WORK_MAPPED = 1 << 20 };

void* geo_WorkAlloc(size_t bytes)
{
    const size_t total = bytes + GEO_WORK_HEADER;
    if (total < bytes)
        return nullptr;
    unsigned char* p = nullptr;
    if (total >= GEO_WORK_MAPPED) {
        void* m = mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        p = m == MAP_FAILED ? nullptr : (unsigned char*)m;
#ifdef MADV_HUGEPAGE
        if (p)
            madvise(p, total, MADV_HUGEPAGE);
#endif
    } else {
        p = (unsigned char*)calloc(1, total);
    }
    if (!p)
        return nullptr;
    memcpy(p, &total, sizeof total);
    return p + GEO_WORK_HEADER;
}

void geo_WorkFree(void* ptr)
{
    if (!ptr)
        return;
    unsigned char* p = (unsigned char*)ptr - GEO_WORK_HEADER;
    size_t total;
    memcpy(&total, p, sizeof total);
    if (total >= GEO_WORK_MAPPED)
        munmap(p, total);
    else
        free(p);
}
