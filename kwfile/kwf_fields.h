// Internal to the keyword-file library: the field descriptors shared by the
// block reader and the block writer, and the value conversions both apply.
// Not part of the public interface.
#ifndef BELUNE_KWF_FIELDS_H
#define BELUNE_KWF_FIELDS_H

#include "kwfile/kwfile.h"

#include <cfloat>
#include <cmath>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace kwfio {

// A failure deep inside the library: thrown with its negative code and
// caught by the public operation that is running, which returns null or 0.
struct Failure {
    int code;
};

[[noreturn]] inline void raise(int code) { throw Failure{code}; }

// Lines per block of the block transfers; blocks of longer lines hold fewer
// lines, so that no block buffer passes this size.
constexpr int64_t kBlockLines = 10000;
constexpr int64_t kMaxBlockBytes = int64_t(64) << 20;

// One value of a line as the caller holds it: caller type (1 float,
// 2 double, 3 int32, 4 int64), its slot for the first line, the stride in
// bytes between consecutive lines.
struct Target {
    int typ;
    char* base;
    int64_t stride;
};

// Expands one field descriptor into one target per value it covers.
inline bool addField(std::vector<Target>& tgt, int32_t nmbVal, int typ, int cnt, void* beg,
                     void* end, int64_t lines)
{
    int elems = 1;
    if (typ >= KWF_FLOAT_VEC && typ <= KWF_INT64_VEC) {
        elems = cnt;
        typ -= 4;
    } else if (typ < KWF_FLOAT || typ > KWF_INT64) {
        return false;
    }
    if (elems < 1 || elems > nmbVal - (int32_t)tgt.size())
        return false;
    int64_t stride =
        lines > 1 ? ((int64_t)(intptr_t)end - (int64_t)(intptr_t)beg) / (lines - 1) : 0;
    int width = (typ == KWF_FLOAT || typ == KWF_INT32) ? 4 : 8;
    for (int e = 0; e < elems; e++)
        tgt.push_back(Target{typ, (char*)beg + (ptrdiff_t)e * width, stride});
    return true;
}

// Reads field descriptors (variadic or array form) until they cover nmbVal
// values. False for an unknown type code, a bad element count, or fields
// that run past the line.
inline bool readDescriptors(va_list ap, int32_t nmbVal, int64_t lines, std::vector<Target>& tgt)
{
    if (nmbVal == 0)
        return true;
    int typ = va_arg(ap, int);
    if (typ == KWF_ARRAY_FORM) {
        const int* types = va_arg(ap, const int*);
        const int* cnts = va_arg(ap, const int*);
        void* const* begs = va_arg(ap, void* const*);
        void* const* ends = va_arg(ap, void* const*);
        if (!types || !begs || !ends)
            return false;
        for (int f = 0; (int32_t)tgt.size() < nmbVal; f++) {
            int t = types[f];
            int c = (t >= KWF_FLOAT_VEC && t <= KWF_INT64_VEC) ? (cnts ? cnts[f] : 0) : 1;
            if (!addField(tgt, nmbVal, t, c, begs[f], ends[f], lines))
                return false;
        }
        return true;
    }
    for (;;) {
        int cnt = (typ >= KWF_FLOAT_VEC && typ <= KWF_INT64_VEC) ? va_arg(ap, int) : 1;
        void* beg = va_arg(ap, void*);
        void* end = va_arg(ap, void*);
        if (!addField(tgt, nmbVal, typ, cnt, beg, end, lines))
            return false;
        if ((int32_t)tgt.size() >= nmbVal)
            return true;
        typ = va_arg(ap, int);
    }
}

// Checks common to block reads and writes: strings go line by line, and a
// map needs its table. Sets *mapTyp to 0 when it names no map.
inline bool blockArguments(const KwfKeyword* k, int* mapTyp, const void* mapTab)
{
    if (memchr(k->Fmt, 'c', (size_t)k->NmbVal))
        return false;
    if ((*mapTyp == 3 || *mapTyp == 4) && !mapTab)
        return false;
    if (*mapTyp != 3 && *mapTyp != 4)
        *mapTyp = 0;
    return true;
}

// Slot of the t-th line (t from 1): MapTab[t] - 1 with a map, else t - 1.
inline int64_t mapSlot(int mapTyp, const void* mapTab, int64_t t)
{
    if (mapTyp == 3)
        return (int64_t)((const int32_t*)mapTab)[t] - 1;
    if (mapTyp == 4)
        return ((const int64_t*)mapTab)[t] - 1;
    return t - 1;
}

// A double narrowed to float; out-of-range values become infinities.
inline float toFloat(double d)
{
    if (d > FLT_MAX)
        return HUGE_VALF;
    if (d < -FLT_MAX)
        return -HUGE_VALF;
    return (float)d;
}

// A real turned into an integer, saturated; NaN gives 0.
template <class I>
inline I toInt(double d)
{
    if (!(d == d))
        return 0;
    if (d >= (double)std::numeric_limits<I>::max())
        return std::numeric_limits<I>::max();
    if (d <= (double)std::numeric_limits<I>::min())
        return std::numeric_limits<I>::min();
    return (I)d;
}

} // namespace kwfio

#endif
