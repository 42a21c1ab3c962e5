/*
 * Builds a name from a path: it keeps the folder, cuts the path's own name at the earliest marker
 * found there, and appends the suffix.
 */
#include "app/filenames.h"

std::string derivedFileName(const std::string& path, std::initializer_list<const char*> markers,
                            const char* suffix)
{
    const size_t slash = path.rfind('/');
    const size_t own = slash == std::string::npos ? 0 : slash + 1;
    size_t cut = path.size();
    for (const char* marker : markers) {
        const size_t at = path.find(marker, own);
        if (at < cut)
            cut = at;
    }
    return path.substr(0, cut) + suffix;
}
