// Colour maps of the viewer: eleven tables of RGB triples in 0..1, numbered
// 0 to 10 as the parameter-file keyword "colormap" names them. A map of n
// entries spans the palette evenly (entry k at fraction k / (n - 1)); the
// shaders interpolate linearly between neighbouring entries.
#ifndef BELUNE_RENDER_COLORMAPS_H
#define BELUNE_RENDER_COLORMAPS_H

#define ORV_NBR_COLORMAPS 11

// Colour-map numbers (the type of OrvDrawPalette::cm).
enum colormap {
    ORV_CM_RAINBOW = 0,            // five hues, blue to red
    ORV_CM_GRAYSCALE = 1,          // white to black
    ORV_CM_COOLWARM = 2,           // diverging blue - white - red, 257 entries
    ORV_CM_MAGMA = 3,              // sequential, black - purple - light yellow
    ORV_CM_INFERNO = 4,            // sequential, black - red - yellow
    ORV_CM_PLASMA = 5,             // sequential, blue - magenta - yellow
    ORV_CM_VIRIDIS = 6,            // sequential, purple - green - yellow
    ORV_CM_JET = 7,                // nine hues, dark blue to dark red
    ORV_CM_CUBEHELIXBLUE = 8,      // helix of hues, black to white
    ORV_CM_CUBEHELIXBLUEREV = 9,   // map 8 reversed, white to black
    ORV_CM_RAINBOWDESATURATED = 10 // eight muted hues
};

// ColorMaps[m] holds 3 * ColorMapSizes[m] floats, entry k at 3k .. 3k + 2.
extern const float* const ColorMaps[ORV_NBR_COLORMAPS];
// Entries per map: 5, 2, 257, 256, 256, 256, 256, 9, 101, 101, 8.
extern const int ColorMapSizes[ORV_NBR_COLORMAPS];
// Keywords of the maps ("rainbow", "grayscale", ...), by number.
extern const char* const ColorMapNames[ORV_NBR_COLORMAPS];

// Returns cm when it is a map number 0..10; otherwise prints a one-line
// warning on standard error and returns 0 (the rainbow map).
int orv_ValidColorMap(int cm);

#endif
