// Reference colours, picking-number encoding and the colour-map guard.
#include "render/renderstate.h"

#include <cstdio>

#include "render/colormaps.h"

// Holds the nine reference colours and maps any reference number onto them, packs a 32-bit picking
// number into four colour bytes and back, and lets only existing colour-map numbers through.
// idToColor and colorToId are exact inverses, because each byte goes to the same bit range both
// ways.
const float ReferenceColors[9][3] = {
    {40 / 255.f, 80 / 255.f, 120 / 255.f},  {120 / 255.f, 40 / 255.f, 40 / 255.f},
    {80 / 255.f, 120 / 255.f, 40 / 255.f},  {120 / 255.f, 120 / 255.f, 120 / 255.f},
    {120 / 255.f, 80 / 255.f, 40 / 255.f},  {120 / 255.f, 40 / 255.f, 80 / 255.f},
    {120 / 255.f, 40 / 255.f, 120 / 255.f}, {40 / 255.f, 40 / 255.f, 120 / 255.f},
    {40 / 255.f, 80 / 255.f, 40 / 255.f}};

int orv_ReferenceColorIndex(int ref)
{
    // |ref| in unsigned arithmetic, so that INT_MIN has a magnitude too.
    const unsigned mag = ref < 0 ? 0u - static_cast<unsigned>(ref) : static_cast<unsigned>(ref);
    // Example: ref -10 gives magnitude 10 and index 1, and ref 9 gives index 0.
    return static_cast<int>(mag % 9u);
}

void idToColor(uint32_t id, unsigned char rgba[4])
{
    // Example: id 0x01020304 gives red 2, green 3, blue 4 and alpha 1.
    rgba[0] = static_cast<unsigned char>((id >> 16) & 0xFFu);
    rgba[1] = static_cast<unsigned char>((id >> 8) & 0xFFu);
    rgba[2] = static_cast<unsigned char>(id & 0xFFu);
    rgba[3] = static_cast<unsigned char>((id >> 24) & 0xFFu);
}

uint32_t colorToId(const unsigned char rgba[4])
{
    return (static_cast<uint32_t>(rgba[0]) << 16) | (static_cast<uint32_t>(rgba[1]) << 8) |
           static_cast<uint32_t>(rgba[2]) | (static_cast<uint32_t>(rgba[3]) << 24);
}

int orv_ValidColorMap(int cm)
{
    if (cm >= 0 && cm < ORV_NBR_COLORMAPS)
        return cm;
    // A wrong number still yields a usable map (0) instead of failing.
    fprintf(stderr, "  Warning: colour map %d does not exist, map 0 is used\n", cm);
    return 0;
}
