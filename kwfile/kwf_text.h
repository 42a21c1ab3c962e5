// Internal to the keyword-file library: the conversion of ASCII numbers,
// shared by the one-thread reader (kwf_read.cpp) and the parser that splits
// large keywords over the cores (kwf_parallel.cpp).
// Both convert every value with the functions below, so that the results do
// not depend on which of them read a line.
#pragma once

#include "kwfile/kwf_fields.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

namespace kwfio {

// Longest word (characters between white space) that can hold a value. A
// word is converted whole, whatever its length up to this; a longer one is
// refused (no number needs more, and the reader's buffer must hold it).
constexpr size_t kMaxValueWord = 65536;

inline bool isSpace(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Decimal integer as formatted input reads it: one optional sign, digits.
// Returns the end of the number, or null when there is no digit or the value
// does not fit in 64 bits (more than 19 significant digits included).
inline const char* parseInt64(const char* p, const char* e, int64_t* v)
{
    bool neg = false;
    if (p < e && *p == '+') {
        p++;
    } else if (p < e && *p == '-') {
        neg = true;
        p++;
    }
    const char* first = p;
    while (p < e && *p == '0')
        p++;
    const char* digits = p;
    uint64_t x = 0;
    for (unsigned d; p < e && (d = (unsigned)(*p - '0')) < 10u; p++)
        x = x * 10 + d; // wraps beyond 19 digits, which are refused below
    if (p == first)
        return nullptr;
    if (p - digits > 19)
        return nullptr; // more than 19 significant digits
    if (x > (uint64_t)INT64_MAX + (neg ? 1u : 0u))
        return nullptr;
    *v = neg ? (int64_t)(0 - x) : (int64_t)x;
    return p;
}

// As parseInt64, for a 32-bit slot: a value that does not fit is no value
// (it is never wrapped to its low bits).
inline const char* parseInt32(const char* p, const char* e, int32_t* v)
{
    int64_t x;
    const char* end = parseInt64(p, e, &x);
    if (!end || x < INT32_MIN || x > INT32_MAX)
        return nullptr;
    *v = (int32_t)x;
    return end;
}

// The value the C library gives a real that overflows or underflows: the
// whole number, p to end, goes through strtod (infinity, or 0 and
// subnormals, as the library rounds them).
template <class T>
const char* realOutOfRange(const char* p, const char* end, T* v)
{
    const std::string text(p, (size_t)(end - p));
    const double d = strtod(text.c_str(), nullptr);
    *v = sizeof(T) == 4 ? (T)toFloat(d) : (T)d;
    return end;
}

inline bool isHexDigit(char c)
{
    return (unsigned)(c - '0') < 10u || (unsigned)((c | 32) - 'a') < 6u;
}

// A real in any notation of the C library: decimal or hexadecimal ("0x1p1"),
// "inf", "nan". One leading "+" is passed over. Returns the end of the number,
// or null when there is none.
template <class T>
const char* parseReal(const char* p, const char* e, T* v)
{
    if (p < e && *p == '+')
        p++;
    const char* q = p + (p < e && *p == '-');
    if (e - q > 2 && q[0] == '0' && (q[1] | 32) == 'x' &&
        (isHexDigit(q[2]) || (q[2] == '.' && e - q > 3 && isHexDigit(q[3])))) {
        std::from_chars_result res = std::from_chars(q + 2, e, *v, std::chars_format::hex);
        if (res.ec == std::errc()) {
            if (q != p)
                *v = -*v;
            return res.ptr;
        }
        if (res.ec == std::errc::result_out_of_range)
            return realOutOfRange(p, res.ptr, v);
    }
    std::from_chars_result res = std::from_chars(p, e, *v, std::chars_format::general);
    if (res.ec == std::errc::result_out_of_range)
        return realOutOfRange(p, res.ptr, v);
    if (res.ec != std::errc())
        return nullptr;
    return res.ptr;
}

// Reads up to n bytes at offset off of the file fd with positioned reads,
// which leave the file's own position alone; returns the bytes read (fewer
// only at the end of the file), or -1 when reading fails.
int64_t readAt(int fd, char* dst, int64_t n, int64_t off);

// Lines of an ASCII keyword to be parsed by several threads.
struct AsciiJob {
    int fd;                    // the file, read with pread
    int64_t pos;               // offset where the first line begins
    const int32_t* wordTarget; // per value word of a line: index into targets
    int wordsPerLine;          // at least 1
    const Target* targets;
    int64_t lines; // lines wanted
};

// Parses the lines of job with up to `threads` threads, which take the text
// in pieces of pieceBytes, and stores their values in the targets.
// Returns how many leading lines were stored and sets *endPos to the offset
// right after the last value read. Whatever it cannot settle alone (a word
// that is not exactly one value, a word too long, a line longer than the
// text taken at a time, the end of the file, a failed read) ends it early:
// the caller goes on from there with the one-thread reader, which takes the
// same decisions as before and reports the same errors.
int64_t parseLinesInParallel(const AsciiJob& job, int threads, int64_t pieceBytes, int64_t* endPos);

// Offsets, in increasing order, of the words of the file's bytes from..to
// that begin with a letter or "#" (a word begins after white space; the byte
// before `from` counts as white space): the only places where the index of
// an ASCII file finds keywords and comments. Read in pieces of pieceBytes by
// up to `threads` threads. False when reading fails or memory runs out.
bool findWordsOfLetters(int fd, int64_t from, int64_t to, int threads, int64_t pieceBytes,
                        std::vector<int64_t>& out);

} // namespace kwfio
