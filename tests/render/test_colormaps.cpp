// Colour-map sizes, the published sample entries and the generating rules.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "render/colormaps.h"
#include "render/renderstate.h"

namespace {

// One expected colour: map number, entry, and its red, green and blue.
struct Sample {
    int map;
    int entry; // -1: the last entry
    float rgb[3];
};

TEST(ColorMaps, SizesAndNames)
{
    // Sizes and names are listed in map-number order, the same order as ColorMaps.
    const int sizes[ORV_NBR_COLORMAPS] = {5, 2, 257, 256, 256, 256, 256, 9, 101, 101, 8};
    const char* names[ORV_NBR_COLORMAPS] = {
        "rainbow",       "grayscale",        "coolwarm",          "magma",
        "inferno",       "plasma",           "viridis",           "jet",
        "cubehelixblue", "cubehelixbluerev", "rainbowdesaturated"};
    for (int m = 0; m < ORV_NBR_COLORMAPS; m++) {
        SCOPED_TRACE(names[m]);
        EXPECT_EQ(ColorMapSizes[m], sizes[m]);
        EXPECT_STREQ(ColorMapNames[m], names[m]);
        ASSERT_NE(ColorMaps[m], nullptr);
        // Each map holds 3 floats per entry, and every component must lie in [0, 1].
        for (int i = 0; i < 3 * ColorMapSizes[m]; i++) {
            EXPECT_GE(ColorMaps[m][i], 0.0f);
            EXPECT_LE(ColorMaps[m][i], 1.0f);
        }
    }
}

TEST(ColorMaps, SampleEntries)
{
    const Sample samples[] = {
        {0, 0, {0, 0, 1}},
        {0, 2, {0, 1, 0}},
        {0, -1, {1, 0, 0}},
        {1, 0, {1, 1, 1}},
        {1, -1, {0, 0, 0}},
        {2, 0, {0.229806f, 0.298718f, 0.753683f}},
        {2, 128, {0.865395f, 0.865410f, 0.865396f}},
        {2, -1, {0.705673f, 0.015556f, 0.150233f}},
        {3, 0, {0.001462f, 0.000466f, 0.013866f}},
        {3, 128, {0.716387f, 0.214982f, 0.475290f}},
        {3, -1, {0.987053f, 0.991438f, 0.749504f}},
        {4, 0, {0.001462f, 0.000466f, 0.013866f}},
        {4, 128, {0.735683f, 0.215906f, 0.330245f}},
        {4, -1, {0.988362f, 0.998364f, 0.644924f}},
        {5, 0, {0.050383f, 0.029803f, 0.527975f}},
        {5, 128, {0.798216f, 0.280197f, 0.469538f}},
        {5, -1, {0.940015f, 0.975158f, 0.131326f}},
        {6, 0, {0.267004f, 0.004874f, 0.329415f}},
        {6, 128, {0.127568f, 0.566949f, 0.550556f}},
        {6, -1, {0.993248f, 0.906157f, 0.143936f}},
        {7, 0, {0, 0, 0.5f}},
        {7, 4, {0.5f, 1, 0.5f}},
        {7, -1, {0.5f, 0, 0}},
        {8, 0, {0, 0, 0}},
        {8, 50, {0.322f, 0.560f, 0.665f}},
        {8, -1, {1, 1, 1}},
        {9, 0, {1, 1, 1}},
        {9, 50, {0.322f, 0.560f, 0.665f}},
        {9, -1, {0, 0, 0}},
        {10, 0, {71 / 255.f, 71 / 255.f, 219 / 255.f}},
        {10, 5, {1, 97 / 255.f, 0}},
        {10, -1, {224 / 255.f, 77 / 255.f, 77 / 255.f}},
    };
    for (const Sample& s : samples) {
        // Entry -1 resolves to the map's last index, for example 256 for the 257-entry diverging
        // map.
        const int entry = s.entry < 0 ? ColorMapSizes[s.map] - 1 : s.entry;
        SCOPED_TRACE("map " + std::to_string(s.map) + " entry " + std::to_string(entry));
        for (int c = 0; c < 3; c++)
            EXPECT_NEAR(ColorMaps[s.map][3 * entry + c], s.rgb[c], 1e-6);
    }
}

// The helix rule with the map's parameters (start 2.6, no rotation, hue 1,
// gamma 1), rounded to three decimals, gives every entry of maps 8 and 9.
TEST(ColorMaps, HelixMapsFollowTheirRule)
{
    const int n = ColorMapSizes[ORV_CM_CUBEHELIXBLUE];
    for (int k = 0; k < n; k++) {
        // Entry k of the 101 entries maps to lam = k/100, running from 0 to 1 in steps of 0.01.
        const double lam = k / 100.0;
        // Without rotation the angle does not depend on lam, so phi is the same for every entry.
        const double phi = 2 * M_PI * (2.6 / 3 + 1);
        // With hue 1 the amplitude is lam(1 - lam)/2: 0 at both ends and 0.125 at entry 50. Gamma
        // 1 leaves lam unchanged.
        const double amp = lam * (1 - lam) / 2;
        const double c = std::cos(phi), s = std::sin(phi);
        const double rgb[3] = {lam + amp * (-0.14861 * c + 1.78277 * s),
                               lam + amp * (-0.29227 * c - 0.90649 * s), lam + amp * (1.97294 * c)};
        for (int i = 0; i < 3; i++) {
            SCOPED_TRACE("entry " + std::to_string(k) + " component " + std::to_string(i));
            // Each component is clamped to [0, 1] and then rounded to three decimals. Entries 0
            // and 100 have zero amplitude, which gives black and white as in the samples.
            const double want = std::round(std::fmin(1.0, std::fmax(0.0, rgb[i])) * 1000) / 1000;
            EXPECT_NEAR(ColorMaps[ORV_CM_CUBEHELIXBLUE][3 * k + i], want, 1e-6);
            // The reversed map is the exact mirror: its entry n - 1 - k equals entry k, compared
            // without tolerance.
            EXPECT_EQ(ColorMaps[ORV_CM_CUBEHELIXBLUEREV][3 * (n - 1 - k) + i],
                      ColorMaps[ORV_CM_CUBEHELIXBLUE][3 * k + i]);
        }
    }
}

// The diverging map runs from blue through a neutral grey-white to red,
// symmetric in lightness: the middle entry is almost grey.
TEST(ColorMaps, DivergingMapIsNeutralInTheMiddle)
{
    // Entry 128 is the middle of the 257 entries; 3 * 256 below is the start of the last entry.
    const float* mid = ColorMaps[ORV_CM_COOLWARM] + 3 * 128;
    EXPECT_NEAR(mid[0], mid[1], 1e-4);
    EXPECT_NEAR(mid[1], mid[2], 1e-4);
    const float* first = ColorMaps[ORV_CM_COOLWARM];
    const float* last = ColorMaps[ORV_CM_COOLWARM] + 3 * 256;
    EXPECT_GT(first[2], first[0]);
    EXPECT_GT(last[0], last[2]);
}

TEST(ColorMaps, InvalidNumberFallsBackToMapZero)
{
    for (int m = 0; m < ORV_NBR_COLORMAPS; m++)
        EXPECT_EQ(orv_ValidColorMap(m), m);
    // 11 is one past the last map. Each bad number gives map 0 and some text on stderr.
    for (int m : {-1, 11, 1 << 30}) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(orv_ValidColorMap(m), 0);
        EXPECT_NE(testing::internal::GetCapturedStderr(), "");
    }
}

// ------------------------------------------------- picking and colours ----

TEST(Picking, NumbersRoundTripThroughColourBytes)
{
    // The numbers sit on both sides of each byte boundary, up to the full 32 bits.
    const uint32_t ids[] = {0u,       1u,         255u,           256u,     65535u,
                            65536u,   70005u,     (1u << 24) - 1, 1u << 24, (1u << 31) - 1,
                            1u << 31, 0xFFFFFFFFu};
    for (uint32_t id : ids) {
        SCOPED_TRACE(id);
        unsigned char rgba[4];
        idToColor(id, rgba);
        EXPECT_EQ(colorToId(rgba), id);
    }
    unsigned char rgba[4];
    // 70005 = 1 * 65536 + 17 * 256 + 117, so red holds bits 16-23, green bits 8-15 and blue bits
    // 0-7.
    idToColor(70005u, rgba);
    EXPECT_EQ(rgba[0], 1);
    EXPECT_EQ(rgba[1], 17);
    EXPECT_EQ(rgba[2], 117);
    EXPECT_EQ(rgba[3], 0);
    const unsigned char cleared[4] = {0, 0, 0, 0};
    EXPECT_EQ(colorToId(cleared), 0u);
    const unsigned char high[4] = {0, 0, 1, 200};
    // Alpha carries the top byte: 200 there and 1 in blue give 200 * 2^24 + 1.
    EXPECT_EQ(colorToId(high), 200u * 16777216u + 1u);
}

TEST(ReferenceColours, IndexByMagnitudeModuloNine)
{
    const int byte[9][3] = {{40, 80, 120},   {120, 40, 40}, {80, 120, 40},
                            {120, 120, 120}, {120, 80, 40}, {120, 40, 80},
                            {120, 40, 120},  {40, 40, 120}, {40, 80, 40}};
    for (int i = 0; i < 9; i++)
        for (int c = 0; c < 3; c++)
            EXPECT_FLOAT_EQ(ReferenceColors[i][c], byte[i][c] / 255.f);
    struct Row {
        int ref, index;
    } rows[] = {{0, 0}, {4, 4}, {-4, 4}, {9, 0}, {-10, 1}, {17, 8}, {INT32_MIN, 2}};
    for (const Row& r : rows)
        EXPECT_EQ(orv_ReferenceColorIndex(r.ref), r.index) << r.ref;
}

} // namespace
