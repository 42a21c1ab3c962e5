// Argument and standard-input parsing shared by the probe subcommands.
#ifndef BELUNE_TOOLS_PROBE_PROBE_UTIL_H
#define BELUNE_TOOLS_PROBE_PROBE_UTIL_H

#include <cerrno>
#include <cstdio>
#include <cstdlib>

// Parses a whole argument as a decimal integer in lo..hi.
// Returns false (leaving *out alone) for anything else.
static inline bool probeParseInt(const char* s, long lo, long hi, int* out)
{
    char* end = nullptr;
    errno = 0;
    const long v = strtol(s, &end, 10);
    if (errno || end == s || *end || v < lo || v > hi)
        return false;
    *out = (int)v;
    return true;
}

// Parses a whole argument as a float. Returns false when it is not one.
static inline bool probeParseFloat(const char* s, float* out)
{
    char* end = nullptr;
    errno = 0;
    *out = strtof(s, &end);
    return !errno && end != s && !*end;
}

// Parses a whole argument as a double. Returns false when it is not one.
static inline bool probeParseDouble(const char* s, double* out)
{
    char* end = nullptr;
    errno = 0;
    *out = strtod(s, &end);
    return !errno && end != s && !*end;
}

// Reads up to n numbers from standard input into out.
// Returns how many were read (n on success).
static inline int probeReadFloats(float* out, int n)
{
    int k = 0;
    while (k < n && scanf("%f", &out[k]) == 1)
        ++k;
    return k;
}

// As probeReadFloats, for doubles.
static inline int probeReadDoubles(double* out, int n)
{
    int k = 0;
    while (k < n && scanf("%lf", &out[k]) == 1)
        ++k;
    return k;
}

#endif
