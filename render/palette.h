// The palette object: five ascending values that cut the displayed range of
// a solution field into four intervals, the colour-map number and the
// iso-line settings. One palette is shared by all solutions of a scene.
#ifndef BELUNE_RENDER_PALETTE_H
#define BELUNE_RENDER_PALETTE_H

#include "render/colormaps.h"
#include "render/drawobject.h"

// The most user iso values a palette holds (and the shaders use).
#define ORV_MAX_USR_ISO 9

class OrvDrawPalette : public OrvDrawObject {
public:
    OrvDrawPalette();
    OrvDrawPalette(int colmap, int nbrIso);
    OrvDrawPalette(const float usrPal[5], int colmap, int nbrIso, bool forced);
    OrvDrawPalette(int colmap, int nbrUsrIso, const float* usrIso);
    OrvDrawPalette(const float usrPal[5], int nbrUsrIso, const float* usrIso, int colmap,
                   bool forced);

    bool hasValues = false;            // the five values are set
    bool forced = false;               // given by the user; reset and attaching leave them
    float values[5] = {0, 0, 0, 0, 0}; // min, quartile, middle, quartile, max ("Palette")
    int cm = ORV_CM_COOLWARM;          // colour-map number 0..10
    int nbrIso = 9;                    // iso-lines per palette interval ("nbrIso")
    int NbrUsrIso = 0;                 // user iso values in use, 0..9 ("NbrUsrIso")
    float UsrIso[ORV_MAX_USR_ISO] = {0, 0, 0, 0, 0, 0, 0, 0, 0}; // ("UsrIso")

    // Checks that v ascends (else " Please provide a correct palette\n" on
    // standard error and exit code 1) and stores it, widening an empty or
    // almost empty range of v[0], v[4].
    void storeValues(const float v[5]);
    // Sets hasValues and stores v; a null v ends the process with
    // " Please provide a palette\n" (exit code 1).
    void setValues(const float v[5]);
    // As setValues, and marks the palette as forced.
    void forceValues(const float v[5]);
    // Palette from the range of n values, through setValues.
    void setValuesFromData(int n, const float* data);
    void setValuesFromData(int n, const double* data);
    // Unless forced: clears hasValues and the five values.
    void reset();

private:
    void setUserIso(int nbrUsrIso, const float* usrIso);
};

// Finishes a range (mn, mx) into five palette values out[0..4]. A range
// whose ends are both almost 0 becomes (-1e-15, 1e-15); a range whose ends
// share a sign and almost coincide moves each end outwards by a tenth of its
// magnitude, so that the palette never has zero width where that can be
// helped (the shaders divide by its width in single precision). Computed in
// double precision and stored as floats (beyond the float range, as the
// largest float of that sign).
void orv_FinishPaletteRange(float mn, float mx, float out[5]);

// Position of a field value s in the palette, from 0 (values[0]) to 4
// (values[4]): (interval - 1) + fraction within the interval, s clamped to
// the palette. An interval of zero width (equal neighbouring values, which
// storeValues accepts) gives fraction 0 rather than a division by zero. The
// face fragment stages follow the same rule.
float orv_PalettePosition(const float values[5], float s);

// Colour of x on [lo, hi] in colour map cm (0..10; another number uses map
// 0): x is clamped, the map's entries spread evenly over the range and
// neighbouring entries are mixed linearly. Writes rgb[0..2].
void orv_ColorMapRgb(int cm, float x, float lo, float hi, float rgb[3]);

#endif
