// Render state, reference colours and picking numbers shared by the scene
// window, the draw objects and the buffer objects.
#ifndef BELUNE_RENDER_RENDERSTATE_H
#define BELUNE_RENDER_RENDERSTATE_H

#include <cstdint>

class OrvDrawObject;

// Display switches and sizes of a scene window. The window owns one; each
// draw object holds a copy refreshed before every frame. Plain values only.
struct RenderState {
    int RenMod = 23;              // render flags; (RenMod >> 1) & 7 is the render mode
    bool LineOn = true;           // draw element edges ("LineOn")
    bool TessOn = false;          // draw tessellation lines ("TessOn")
    bool SolOn = false;           // colour by the solution field ("SolOn")
    bool IsoOn = false;           // draw iso-lines ("IsoOn")
    bool PalOn = true;            // show the palette bar (with SolOn or IsoOn)
    bool CheckInOut = false;      // uniform "CheckInOut"
    bool DiscardUnPicked = false; // uniform "DiscardUnPicked"
    int8_t ShaMod = 0;            // shading mode 0..3 ("UsePhong")
    float shrink = 1.0f;          // element shrink factor, 1 for none ("shrink")
    float WireSiz = 0.8f;         // line width, logical pixels
    float PointSize = 8.0f;       // point size, logical pixels
    int8_t TessLevel = 4;         // tessellation level 1..125 ("tess_level")
};

// Nine RGB colours in 0..1, indexed by |reference| mod 9.
extern const float ReferenceColors[9][3];

// Index into ReferenceColors of a reference number (any sign, INT_MIN too).
int orv_ReferenceColorIndex(int ref);

// One entry of the per-frame picking table: the first picking number that
// an object received in the frame, and the object (not owned).
struct PickingEntry {
    int base;
    OrvDrawObject* object;
};

// Picking numbers travel through the picking frame as RGBA bytes:
//   red = bits 16..23, green = bits 8..15, blue = bits 0..7, alpha = bits 24..31.
// 0 means "nothing". The fragment stages write byte / 255 per channel.

// Splits id into its four colour bytes rgba[0..3] (red, green, blue, alpha).
void idToColor(uint32_t id, unsigned char rgba[4]);

// Rebuilds the picking number from the four bytes read back (unsigned
// arithmetic, so an alpha byte of 128 or more does not overflow).
uint32_t colorToId(const unsigned char rgba[4]);

#endif
