// The palette object and the palette range computations.
#include "render/palette.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>

// ------------------------------------------------------- range rules ----

// A palette value computed in double precision, as a float; the widening of
// an end near the largest float can leave the float range, and such a value
// is kept at the largest float of its sign.
static float paletteFloat(double v)
{
    if (v > FLT_MAX)
        return FLT_MAX;
    if (v < -FLT_MAX)
        return -FLT_MAX;
    return static_cast<float>(v);
}

void orv_FinishPaletteRange(float lo, float hi, float out[5])
{
    // In double precision: ends near the largest float would overflow their
    // sum, their difference and the widening in single precision.
    double mn = lo, mx = hi;
    if (std::fabs(mn) + std::fabs(mx) < 1e-16) {
        // Both ends are (almost) zero: give the shaders a tiny symmetric range.
        mn = -1e-15;
        mx = 1e-15;
    } else {
        const double sum = std::fabs(mx + mn);
        // The quotient is infinite when the ends cancel (opposite signs).
        if (sum != 0.0 && std::fabs(mx - mn) / sum < 1e-14) {
            mn *= mn > 0.0 ? 0.9 : 1.1;
            mx *= mx > 0.0 ? 1.1 : 0.9;
        }
    }
    const double d = mx - mn;
    out[0] = paletteFloat(mn);
    out[1] = paletteFloat(mn + 0.25 * d);
    out[2] = paletteFloat(mn + 0.5 * d);
    out[3] = paletteFloat(mn + 0.75 * d);
    out[4] = paletteFloat(mx);
}

static float* finishedRange(float mn, float mx)
{
    float* out = static_cast<float*>(malloc(5 * sizeof(float)));
    if (!out)
        return nullptr;
    orv_FinishPaletteRange(mn, mx, out);
    return out;
}

float* OrvDrawObject::computePalette(int n, const float* data)
{
    if (n < 1 || !data)
        return nullptr;
    float mn = NAN, mx = NAN;
    for (int i = 0; i < n; i++) {
        const float v = data[i];
        // Values that are not a number or infinite span no range.
        if (!std::isfinite(v))
            continue;
        if (std::isnan(mn) || v < mn)
            mn = v;
        if (std::isnan(mx) || v > mx)
            mx = v;
    }
    // No finite value: no range can be made.
    if (std::isnan(mn))
        return nullptr;
    return finishedRange(mn, mx);
}

float* OrvDrawObject::computePalette(int n, const double* data)
{
    if (n < 1 || !data)
        return nullptr;
    float mn = NAN, mx = NAN;
    for (int i = 0; i < n; i++) {
        const double v = data[i];
        // The palette is single precision: values that are not a number or
        // lie beyond the largest float span no range.
        if (!(std::fabs(v) <= FLT_MAX))
            continue;
        if (std::isnan(mn) || v < static_cast<double>(mn))
            mn = static_cast<float>(v);
        if (std::isnan(mx) || v > static_cast<double>(mx))
            mx = static_cast<float>(v);
    }
    if (std::isnan(mn))
        return nullptr;
    return finishedRange(mn, mx);
}

float* OrvDrawObject::mergePalette(const float a[5], const float b[5])
{
    const float mn = a[0] < b[0] ? a[0] : b[0];
    const float mx = a[4] > b[4] ? a[4] : b[4];
    return finishedRange(mn, mx);
}

// ------------------------------------------------------------ palette ----

OrvDrawPalette::OrvDrawPalette()
    : OrvDrawObject(ORV_DRAW_PALETTE, 0)
{ }

OrvDrawPalette::OrvDrawPalette(int colmap, int nIso)
    : OrvDrawObject(ORV_DRAW_PALETTE, 0)
{
    cm = orv_ValidColorMap(colmap);
    nbrIso = nIso;
}

OrvDrawPalette::OrvDrawPalette(const float usrPal[5], int colmap, int nIso, bool force)
    : OrvDrawObject(ORV_DRAW_PALETTE, 0)
{
    cm = orv_ValidColorMap(colmap);
    nbrIso = nIso;
    if (force)
        forceValues(usrPal);
    else
        setValues(usrPal);
}

OrvDrawPalette::OrvDrawPalette(int colmap, int nbrUsrIso, const float* usrIso)
    : OrvDrawObject(ORV_DRAW_PALETTE, 0)
{
    cm = orv_ValidColorMap(colmap);
    setUserIso(nbrUsrIso, usrIso);
}

OrvDrawPalette::OrvDrawPalette(const float usrPal[5], int nbrUsrIso, const float* usrIso,
                               int colmap, bool force)
    : OrvDrawObject(ORV_DRAW_PALETTE, 0)
{
    cm = orv_ValidColorMap(colmap);
    if (force)
        forceValues(usrPal);
    else
        setValues(usrPal);
    setUserIso(nbrUsrIso, usrIso);
}

void OrvDrawPalette::setUserIso(int nbrUsrIso, const float* usrIso)
{
    // The shaders use at most nine user iso values: keep the first nine.
    int n = nbrUsrIso < 0 ? 0 : nbrUsrIso;
    if (n > ORV_MAX_USR_ISO) {
        printf("  Warning: %d user iso values given, only the first %d are used\n", n,
               ORV_MAX_USR_ISO);
        n = ORV_MAX_USR_ISO;
    }
    if (!usrIso)
        n = 0;
    NbrUsrIso = n;
    for (int i = 0; i < n; i++)
        UsrIso[i] = usrIso[i];
}

void OrvDrawPalette::storeValues(const float v[5])
{
    values[0] = v[0];
    for (int i = 0; i < 4; i++) {
        if (v[i] > v[i + 1]) {
            fprintf(stderr, " Please provide a correct palette\n");
            exit(1);
        }
        values[i + 1] = v[i + 1];
    }
    // Only the ends are widened; the inner values stay as given.
    float ends[5];
    orv_FinishPaletteRange(values[0], values[4], ends);
    values[0] = ends[0];
    values[4] = ends[4];
}

void OrvDrawPalette::setValues(const float v[5])
{
    if (!v) {
        fprintf(stderr, " Please provide a palette\n");
        exit(1);
    }
    hasValues = true;
    storeValues(v);
}

void OrvDrawPalette::forceValues(const float v[5])
{
    setValues(v);
    forced = true;
}

void OrvDrawPalette::setValuesFromData(int n, const float* data)
{
    hasValues = true;
    float* pal = computePalette(n, data);
    setValues(pal);
    free(pal);
}

void OrvDrawPalette::setValuesFromData(int n, const double* data)
{
    hasValues = true;
    float* pal = computePalette(n, data);
    setValues(pal);
    free(pal);
}

void OrvDrawPalette::reset()
{
    if (forced)
        return;
    hasValues = false;
    for (float& v : values)
        v = 0.0f;
}

// ------------------------------------------------- colour of a value ----

float orv_PalettePosition(const float values[5], float s)
{
    int idx;
    if (!(s > values[0])) { // below the palette (or NaN): its first value
        s = values[0];
        idx = 1;
    } else if (s >= values[4]) {
        s = values[4];
        idx = 4;
    } else {
        idx = 1;
        for (int i = 1; i <= 4; i++)
            if (s >= values[i - 1])
                idx = i;
    }
    const float width = values[idx] - values[idx - 1];
    const float kc = width > 0.0f ? (s - values[idx - 1]) / width : 0.0f;
    return static_cast<float>(idx - 1) + kc;
}

void orv_ColorMapRgb(int cm, float x, float lo, float hi, float rgb[3])
{
    if (cm < 0 || cm >= ORV_NBR_COLORMAPS)
        cm = 0;
    const int n = ColorMapSizes[cm];
    const float* map = ColorMaps[cm];
    float c = x < lo ? lo : (x > hi ? hi : x);
    if (!(c == c))
        c = lo; // NaN
    int p1 = 0, p2 = 0;
    float t = 0.0f;
    if (n > 1 && hi > lo) {
        const float step = (hi - lo) / static_cast<float>(n - 1);
        const float u = (c - lo) / step;
        p1 = static_cast<int>(std::floor(u));
        if (p1 > n - 1)
            p1 = n - 1;
        if (p1 < 0)
            p1 = 0;
        p2 = p1 + 1 < n - 1 ? p1 + 1 : n - 1;
        t = u - std::floor(u);
    }
    for (int k = 0; k < 3; k++)
        rgb[k] = map[3 * p1 + k] * (1.0f - t) + map[3 * p2 + k] * t;
}
