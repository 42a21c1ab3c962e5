// Palette range rules, palette values and the palette object.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "render/palette.h"

namespace {

struct FivePalette {
    float v[5];
};

// Allows a relative error above magnitude 1 and an absolute one below it: with tol 1e-6, a wanted
// 3e30 may be off by 3e24 but a wanted 0.5 only by 1e-6. A null result fails and returns from this
// helper only.
void expectPalette(const float* got, const FivePalette& want, float tol)
{
    ASSERT_NE(got, nullptr);
    for (int i = 0; i < 5; i++) {
        const float t = tol * std::max(1.0f, std::fabs(want.v[i]));
        EXPECT_NEAR(got[i], want.v[i], t) << "value " << i;
    }
}

struct FinishRow {
    const char* what;
    float mn, mx;
    FivePalette want;
};

TEST(PaletteRange, FinishingWidensOnlyEmptyOrAlmostEmptyRanges)
{
    // The rows spell out the rule: equal ends widen by a tenth of their size on each side (5 gives
    // 4.5..5.5, 1e10 gives 9e9..1.1e10), a range at or near zero becomes -1e-15..1e-15 even when
    // its ends differ (1e-20..3e-20), and any other range is split into quartiles. Ends one float
    // apart are not widened, so the inner quartiles round to 1.0.
    const FinishRow rows[] = {
        {"constant 5", 5, 5, {{4.5f, 4.75f, 5, 5.25f, 5.5f}}},
        {"constant -2", -2, -2, {{-2.2f, -2.1f, -2, -1.9f, -1.8f}}},
        {"all zero", 0, 0, {{-1e-15f, -5e-16f, 0, 5e-16f, 1e-15f}}},
        {"symmetric", -1, 1, {{-1, -0.5f, 0, 0.5f, 1}}},
        {"negative only", -8, -4, {{-8, -7, -6, -5, -4}}},
        {"huge", 1e30f, 3e30f, {{1e30f, 1.5e30f, 2e30f, 2.5e30f, 3e30f}}},
        {"tiny but apart", 1e-20f, 3e-20f, {{-1e-15f, -5e-16f, 0, 5e-16f, 1e-15f}}},
        {"equal and large", 1e10f, 1e10f, {{9e9f, 9.5e9f, 1e10f, 1.05e10f, 1.1e10f}}},
        {"one float apart",
         1.0f,
         std::nextafter(1.0f, 2.0f),
         {{1.0f, 1.0f, 1.0f, 1.0f, std::nextafter(1.0f, 2.0f)}}},
        {"zero and positive", 0, 4, {{0, 1, 2, 3, 4}}},
    };
    for (const FinishRow& r : rows) {
        SCOPED_TRACE(r.what);
        float out[5];
        orv_FinishPaletteRange(r.mn, r.mx, out);
        expectPalette(out, r.want, 1e-6f);
        // Besides the values, each row must come out in non-decreasing order.
        for (int i = 0; i < 4; i++)
            EXPECT_LE(out[i], out[i + 1]);
    }
}

TEST(PaletteRange, ComputeFromDataIgnoresNaNAndRefusesEmptyInput)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float f[] = {nan, 3.0f, -1.0f, nan, 1.0f};
    // The caller owns the returned five floats and releases them with free. NaNs are skipped, so
    // {NaN, 3, -1, NaN, 1} has ends -1 and 3 and a step of 1.
    float* p = OrvDrawObject::computePalette(5, f);
    expectPalette(p, {{-1, 0, 1, 2, 3}}, 1e-6f);
    free(p);

    // The double overload gives the same rule: ends -1.5 and 2.5, step (2.5 + 1.5) / 4 = 1.
    const double d[] = {2.5, std::nan(""), -1.5};
    p = OrvDrawObject::computePalette(3, d);
    expectPalette(p, {{-1.5f, -0.5f, 0.5f, 1.5f, 2.5f}}, 1e-6f);
    free(p);

    // A single value is widened like a constant field.
    const double one[] = {5.0};
    p = OrvDrawObject::computePalette(1, one);
    expectPalette(p, {{4.5f, 4.75f, 5, 5.25f, 5.5f}}, 1e-6f);
    free(p);

    const float onlyNaN[] = {nan, nan};
    // No usable value, a zero or negative count, or a null array each give nullptr rather than a
    // palette.
    EXPECT_EQ(OrvDrawObject::computePalette(2, onlyNaN), nullptr);
    EXPECT_EQ(OrvDrawObject::computePalette(0, f), nullptr);
    EXPECT_EQ(OrvDrawObject::computePalette(3, static_cast<const float*>(nullptr)), nullptr);
    EXPECT_EQ(OrvDrawObject::computePalette(-2, d), nullptr);
}

// Values beyond single precision, infinite or not a number span no range:
// the palette is that of the others.
TEST(PaletteRange, ComputeFromDataIgnoresValuesBeyondSinglePrecision)
{
    const double inf = std::numeric_limits<double>::infinity();
    // 1e300 and -1e39 exceed the largest float, so they are dropped like the infinities, leaving
    // ends -1.5 and 2.5.
    const double d[] = {1e300, -1.5, -1e39, 2.5, inf, -inf};
    float* p = OrvDrawObject::computePalette(6, d);
    expectPalette(p, {{-1.5f, -0.5f, 0.5f, 1.5f, 2.5f}}, 1e-6f);
    free(p);
    const float f[] = {std::numeric_limits<float>::infinity(), -1.0f, 3.0f};
    p = OrvDrawObject::computePalette(3, f);
    expectPalette(p, {{-1, 0, 1, 2, 3}}, 1e-6f);
    free(p);
    // With every value dropped there is no range, so the result is nullptr.
    const double none[] = {1e300, -inf};
    EXPECT_EQ(OrvDrawObject::computePalette(2, none), nullptr);
}

TEST(PaletteRange, MergeTakesTheUnion)
{
    const float a[5] = {-1, 0, 1, 2, 3};
    const float b[5] = {0, 2, 4, 6, 8};
    // Only the ends of each input count: [-1, 3] and [0, 8] give [-1, 8], split in steps of 9 / 4
    // = 2.25.
    float* m = OrvDrawObject::mergePalette(a, b);
    expectPalette(m, {{-1, 1.25f, 3.5f, 5.75f, 8}}, 1e-6f);
    free(m);
    const float c[5] = {7, 7, 7, 7, 7};
    // A merged range of zero width is widened like a constant field: 7 gives 6.3..7.7.
    m = OrvDrawObject::mergePalette(c, c);
    expectPalette(m, {{6.3f, 6.65f, 7, 7.35f, 7.7f}}, 1e-6f);
    free(m);
}

TEST(PaletteValues, StoreWidensOnlyTheEnds)
{
    OrvDrawPalette pal;
    const float ones[5] = {1, 1, 1, 1, 1};
    // When all five values are equal only the two ends move, by a tenth of the value; inner equal
    // steps such as {0, 0, 2, 2, 4} are kept exactly, as the zero tolerance shows.
    pal.storeValues(ones);
    expectPalette(pal.values, {{0.9f, 1, 1, 1, 1.1f}}, 1e-6f);
    const float steps[5] = {0, 0, 2, 2, 4};
    pal.storeValues(steps);
    expectPalette(pal.values, {{0, 0, 2, 2, 4}}, 0);
}

TEST(PaletteValuesDeathTest, DescendingValuesEndTheProcess)
{
    OrvDrawPalette pal;
    const float bad[5] = {0, 2, 1, 3, 4};
    // A decreasing pair anywhere ends the process with code 1 and this message on stderr; badLast
    // checks that the last pair is tested too.
    EXPECT_EXIT(pal.storeValues(bad), testing::ExitedWithCode(1),
                "^ Please provide a correct palette\n$");
    const float badLast[5] = {0, 1, 2, 4, 3};
    EXPECT_EXIT(pal.setValues(badLast), testing::ExitedWithCode(1), "correct palette");
    // A null array ends the process with a different message from a badly ordered one.
    EXPECT_EXIT(pal.setValues(nullptr), testing::ExitedWithCode(1),
                "^ Please provide a palette\n$");
    EXPECT_EXIT(pal.setValuesFromData(0, static_cast<const double*>(nullptr)),
                testing::ExitedWithCode(1), "Please provide a palette");
}

TEST(PaletteObject, ConstructorsSetTheirFields)
{
    struct Row {
        const char* what;
        // A unique_ptr member makes Row non-copyable, so the rows are walked by reference.
        std::unique_ptr<OrvDrawPalette> pal;
        bool hasValues, forced;
        int cm, nbrIso, nbrUsrIso;
    };
    const float usr[5] = {0, 1, 2, 3, 4};
    const float iso[3] = {0.5f, 1.5f, 2.5f};
    // The expectations show the argument order: the default gives map 2 and 9 isolines, and a user
    // iso list leaves nbrIso at 9. In (usr, 3, iso, 10, true) the 3 counts the iso values and the
    // 10 is the map, unlike (usr, 3, 5, ...) where 3 is the map.
    Row rows[] = {
        {"default", std::make_unique<OrvDrawPalette>(), false, false, 2, 9, 0},
        {"map and iso", std::make_unique<OrvDrawPalette>(6, 4), false, false, 6, 4, 0},
        {"values", std::make_unique<OrvDrawPalette>(usr, 3, 5, false), true, false, 3, 5, 0},
        {"forced values", std::make_unique<OrvDrawPalette>(usr, 3, 5, true), true, true, 3, 5, 0},
        {"user iso", std::make_unique<OrvDrawPalette>(7, 3, iso), false, false, 7, 9, 3},
        {"values and iso", std::make_unique<OrvDrawPalette>(usr, 3, iso, 10, true), true, true, 10,
         9, 3},
    };
    for (Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(r.pal->type, ORV_DRAW_PALETTE);
        EXPECT_EQ(r.pal->ref, 0);
        EXPECT_EQ(r.pal->hasValues, r.hasValues);
        EXPECT_EQ(r.pal->forced, r.forced);
        EXPECT_EQ(r.pal->cm, r.cm);
        EXPECT_EQ(r.pal->nbrIso, r.nbrIso);
        EXPECT_EQ(r.pal->NbrUsrIso, r.nbrUsrIso);
        for (int i = 0; i < r.nbrUsrIso; i++)
            EXPECT_EQ(r.pal->UsrIso[i], iso[i]);
        // A palette built without values holds zeros in all five slots.
        for (int i = 0; i < 5; i++)
            EXPECT_EQ(r.pal->values[i], r.hasValues ? usr[i] : 0.0f);
    }
}

TEST(PaletteObject, UserIsoValuesAreCappedAtNine)
{
    float iso[12];
    for (int i = 0; i < 12; i++)
        iso[i] = static_cast<float>(i);
    testing::internal::CaptureStdout();
    // Twelve user isolines are cut to the first nine, with a message on stdout; a negative count
    // keeps none.
    OrvDrawPalette pal(0, 12, iso);
    EXPECT_NE(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(pal.NbrUsrIso, 9);
    for (int i = 0; i < 9; i++)
        EXPECT_EQ(pal.UsrIso[i], static_cast<float>(i));
    OrvDrawPalette negative(0, -3, iso);
    EXPECT_EQ(negative.NbrUsrIso, 0);
}

TEST(PaletteObject, ColourMapOutOfRangeFallsBackToTheFirst)
{
    // Maps -1, 11 and 1000 fall back to map 0 with a message on stderr, while 10 is accepted.
    for (int cm : {-1, 11, 1000}) {
        SCOPED_TRACE(cm);
        testing::internal::CaptureStderr();
        OrvDrawPalette pal(cm, 9);
        EXPECT_NE(testing::internal::GetCapturedStderr().find("colour map"), std::string::npos);
        EXPECT_EQ(pal.cm, 0);
    }
    OrvDrawPalette ok(10, 9);
    EXPECT_EQ(ok.cm, 10);
}

TEST(PaletteObject, ResetClearsUnlessForced)
{
    const float usr[5] = {1, 2, 3, 4, 5};
    OrvDrawPalette free_(usr, 0, 9, false);
    // reset clears the values and hasValues unless the palette is forced, in which case both stay.
    free_.reset();
    EXPECT_FALSE(free_.hasValues);
    for (float v : free_.values)
        EXPECT_EQ(v, 0.0f);

    OrvDrawPalette forced(usr, 0, 9, true);
    forced.reset();
    EXPECT_TRUE(forced.hasValues);
    EXPECT_TRUE(forced.forced);
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(forced.values[i], usr[i]);

    OrvDrawPalette fromData;
    const double data[] = {-2.0, 6.0};
    // Data -2 and 6 give a step of 2.
    fromData.setValuesFromData(2, data);
    EXPECT_TRUE(fromData.hasValues);
    expectPalette(fromData.values, {{-2, 0, 2, 4, 6}}, 1e-6f);
}

TEST(PaletteColour, PositionInThePalette)
{
    struct Row {
        const char* what;
        float pal[5];
        float s;
        float want;
    } rows[] = {
        {"minimum", {0, 1, 2, 3, 4}, 0, 0},
        {"inside the second interval", {0, 1, 2, 3, 4}, 1.5f, 1.5f},
        {"uneven intervals", {0, 10, 11, 12, 20}, 5, 0.5f},
        {"last interval", {0, 10, 11, 12, 20}, 16, 3.5f},
        {"below", {-1, 0, 1, 2, 3}, -50, 0},
        {"above", {-1, 0, 1, 2, 3}, 50, 4},
        {"maximum", {-1, 0, 1, 2, 3}, 3, 4},
        {"zero-width first interval", {0, 0, 2, 2, 4}, 0, 0},
        {"on a zero-width interval: the last interval it starts", {0, 0, 2, 2, 4}, 2, 3},
        {"after a zero-width interval", {0, 0, 2, 2, 4}, 3, 3.5f},
        {"all equal", {5, 5, 5, 5, 5}, 5, 0},
        {"NaN", {0, 1, 2, 3, 4}, std::nanf(""), 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const float got = orv_PalettePosition(r.pal, r.s);
        // Every case, NaN and zero widths included, must give a finite position.
        EXPECT_TRUE(std::isfinite(got));
        EXPECT_NEAR(got, r.want, 1e-6f);
    }
}

TEST(PaletteColour, ColourMapLookupMixesNeighbours)
{
    float rgb[3];
    // Rainbow: 5 entries over 0..4, one per palette value.
    orv_ColorMapRgb(ORV_CM_RAINBOW, 0.5f, 0, 4, rgb);
    EXPECT_NEAR(rgb[0], 0, 1e-6);
    EXPECT_NEAR(rgb[1], 0.5f, 1e-6);
    EXPECT_NEAR(rgb[2], 1, 1e-6);
    orv_ColorMapRgb(ORV_CM_RAINBOW, 4, 0, 4, rgb);
    EXPECT_NEAR(rgb[0], 1, 1e-6);
    EXPECT_NEAR(rgb[1], 0, 1e-6);
    // -3 clamps to position 0; the grayscale map starts at white, and position 1 of 0..4 gives
    // 0.75.
    orv_ColorMapRgb(ORV_CM_GRAYSCALE, -3, 0, 4, rgb); // clamped to white
    EXPECT_NEAR(rgb[0], 1, 1e-6);
    orv_ColorMapRgb(ORV_CM_GRAYSCALE, 1, 0, 4, rgb);
    EXPECT_NEAR(rgb[2], 0.75f, 1e-6);
    // Every entry of a long map is reached at its own fraction.
    for (int k : {0, 1, 128, 255, 256}) {
        orv_ColorMapRgb(ORV_CM_COOLWARM, 4.0f * k / 256, 0, 4, rgb);
        for (int c = 0; c < 3; c++)
            EXPECT_NEAR(rgb[c], ColorMaps[ORV_CM_COOLWARM][3 * k + c], 1e-5) << k;
    }
    orv_ColorMapRgb(99, 0, 0, 4, rgb); // unknown map: map 0
    EXPECT_NEAR(rgb[2], 1, 1e-6);
}

TEST(HighOrderPalette, DegreeOneKeepsTheRange)
{
    const float range[5] = {-1, 0, 0, 0, 3};
    // Degree 1 needs no control values or node order: only the ends -1 and 3 of the given range
    // are used.
    float* p = OrvDrawObject::computeHighOrderPalette(range, 0, 1, nullptr, 0, nullptr, 0);
    expectPalette(p, {{-1, 0, 1, 2, 3}}, 1e-6f);
    free(p);
}

TEST(HighOrderPalette, P2EdgeBoundsTheTrueMaximum)
{
    // Control values 0, 1, 0 in node order (ends, then the middle): the
    // polynomial peaks at 0.5, not at the control value 1.
    const float range[5] = {0, 0, 0, 0, 0};
    const float values[3] = {0, 0, 1};
    const int nodes[3] = {0, 1, 2};
    // The calls pass the number of values, the degree, the values, the number of elements, the
    // node order and the nodes per element. As a Bezier curve, 2 t (1 - t) * 1 peaks at t = 0.5
    // with 0.5; merged with the zero range, that gives 0..0.5 in steps of 0.125.
    float* p = OrvDrawObject::computeHighOrderPalette(range, 3, 2, values, 1, nodes, 3);
    expectPalette(p, {{0, 0.125f, 0.25f, 0.375f, 0.5f}}, 1e-5f);
    free(p);
}

// One control value 1 among zeros, per shape: the widened maximum lies
// between the polynomial's value at a known point and its true maximum,
// and well below the control value.
TEST(HighOrderPalette, EveryShapeIsBoundedBelowItsControlValues)
{
    struct Row {
        const char* what;
        int nodesPerEntity;
        int hot;       // node holding the control value 1
        float lowest;  // the polynomial reaches at least this
        float highest; // and never more than this
    } rows[] = {
        {"P2 edge", 3, 2, 0.5f, 0.5f},
        {"Q2 quadrilateral, centre node", 9, 8, 0.25f, 0.25f},
        {"P2 triangle, edge node", 6, 3, 2.0f / 9, 0.5f},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        std::vector<float> values(static_cast<size_t>(r.nodesPerEntity), 0.0f);
        values[static_cast<size_t>(r.hot)] = 1.0f;
        std::vector<int> nodes(static_cast<size_t>(r.nodesPerEntity));
        for (int k = 0; k < r.nodesPerEntity; k++)
            nodes[static_cast<size_t>(k)] = k;
        const float range[5] = {0, 0, 0, 0, 0};
        float* p = OrvDrawObject::computeHighOrderPalette(range, r.nodesPerEntity, 2, values.data(),
                                                          1, nodes.data(), r.nodesPerEntity);
        ASSERT_NE(p, nullptr);
        // All values are at least 0 and the given range starts at 0, so the minimum stays exactly
        // 0.
        EXPECT_EQ(p[0], 0.0f);
        EXPECT_GE(p[4], r.lowest - 1e-6f);
        EXPECT_LE(p[4], r.highest + 1e-6f);
        free(p);
    }
}

// An element with a control value that is not finite adds nothing: the
// range is that of the other elements.
TEST(HighOrderPalette, ElementsWithoutFiniteControlValuesAreLeftOut)
{
    const float range[5] = {0, 0, 0, 0, 0};
    // Two P2 edges: 0, 0, 1 (peak 0.5) and one whose middle value is infinite
    // or not a number.
    for (float bad :
         {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
          std::numeric_limits<float>::quiet_NaN()}) {
        SCOPED_TRACE(bad);
        // The second edge is dropped as a whole, its finite nodes included, so only the first
        // edge's peak of 0.5 counts.
        const float values[6] = {0, 0, 1, 0, 0, bad};
        const int nodes[6] = {0, 1, 2, 3, 4, 5};
        float* p = OrvDrawObject::computeHighOrderPalette(range, 6, 2, values, 2, nodes, 3);
        expectPalette(p, {{0, 0.125f, 0.25f, 0.375f, 0.5f}}, 1e-5f);
        free(p);
    }
}

TEST(HighOrderPalette, BadDegreeOrNodeIsRefused)
{
    const float range[5] = {0, 0, 0, 0, 1};
    const float values[3] = {0, 0, 1};
    const int nodes[3] = {0, 1, 2};
    // Degrees 0, 11 and -2 are refused with nullptr and this exact line on stdout.
    for (int degree : {0, 11, -2}) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(OrvDrawObject::computeHighOrderPalette(range, 3, degree, values, 1, nodes, 3),
                  nullptr);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), " wrong prescribed degree\n");
    }
    // Node number 3 points past the three values, so the call gives nullptr with a message on
    // stderr.
    const int badNodes[3] = {0, 1, 3};
    testing::internal::CaptureStderr();
    EXPECT_EQ(OrvDrawObject::computeHighOrderPalette(range, 3, 2, values, 1, badNodes, 3), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr(), "");
}

TEST(HighOrderPaletteDeathTest, NodeCountOfNoShapeEndsTheProcess)
{
    const float range[5] = {0, 0, 0, 0, 1};
    const float values[5] = {0, 0, 1, 0, 0};
    const int nodes[5] = {0, 1, 2, 3, 4};
    // Five nodes per element at degree 2 match none of the shapes used above (3, 6 or 9 nodes),
    // and the process ends with code 1.
    EXPECT_EXIT(OrvDrawObject::computeHighOrderPalette(range, 5, 2, values, 1, nodes, 5),
                testing::ExitedWithCode(1), "");
}

} // namespace
