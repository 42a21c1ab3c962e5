// Face colouring under real GL: the field of every degree 0 to 10 read back
// per pixel on triangles and quadrilaterals, iso-lines, narrow palettes,
// shrink, the front/back tint and the discarding of unpicked elements.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "bezier/bezier.h"
#include "gl_harness.h"
#include "render/colormaps.h"
#include "render/palette.h"
#include "stage_fixture.h"
#include "stage_programs.h"

namespace {

const int kSize = 64; // frame width and height

// ---- a known polynomial in Bezier form, raised to any degree ----

// Control values of a polynomial on the lattice of one shape (triangle:
// index posTri(i, j, k); quadrilateral: posQua(i, j)), degree m.
struct Bezier {
    int shape;
    int degree;
    std::vector<double> c;

    double at(int i, int j) const
    {
        return shape == OrvShapeTriangle ? c[posTri(i, j, degree - i - j, degree)]
                                         : c[posQua(i, j, degree)];
    }
    // Value at the parameters (u, v) (triangle: w = 1 - u - v).
    double value(double u, double v) const
    {
        auto binom = [](int n, int k) {
            double b = 1;
            for (int t = 1; t <= k; t++)
                b = b * (n - k + t) / t;
            return b;
        };
        double s = 0;
        const int d = degree;
        for (int i = 0; i <= d; i++)
            for (int j = 0; j <= (shape == OrvShapeTriangle ? d - i : d); j++) {
                if (shape == OrvShapeTriangle) {
                    const int k = d - i - j;
                    s += binom(d, i) * binom(d - i, j) * std::pow(u, i) * std::pow(v, j) *
                         std::pow(1 - u - v, k) * at(i, j);
                } else {
                    s += binom(d, i) * std::pow(u, i) * std::pow(1 - u, d - i) * binom(d, j) *
                         std::pow(v, j) * std::pow(1 - v, d - j) * at(i, j);
                }
            }
        return s;
    }
    // The same polynomial one degree higher.
    Bezier elevated() const
    {
        const int m = degree + 1;
        Bezier e{shape, m, std::vector<double>(static_cast<size_t>(orv_NodesPerElement(shape, m)))};
        for (int i = 0; i <= m; i++)
            for (int j = 0; j <= (shape == OrvShapeTriangle ? m - i : m); j++) {
                double v = 0;
                if (shape == OrvShapeTriangle) {
                    const int k = m - i - j;
                    if (i > 0)
                        v += i * at(i - 1, j);
                    if (j > 0)
                        v += j * at(i, j - 1);
                    if (k > 0)
                        v += k * at(i, j);
                    v /= m;
                    e.c[posTri(i, j, k, m)] = v;
                } else {
                    // In u, then in v: c'(i, j) = sum of the four neighbours' shares.
                    for (int a = 0; a <= 1; a++)
                        for (int b = 0; b <= 1; b++) {
                            const int ii = i - a, jj = j - b;
                            if (ii < 0 || jj < 0 || ii > degree || jj > degree)
                                continue;
                            const double wu = a ? double(i) / m : 1.0 - double(i) / m;
                            const double wv = b ? double(j) / m : 1.0 - double(j) / m;
                            v += wu * wv * at(ii, jj);
                        }
                    e.c[posQua(i, j, m)] = v;
                }
            }
        return e;
    }
    // Control values in the element's node order, as the buffers hold them.
    std::vector<float> nodeValues() const
    {
        const int n = orv_NodesPerElement(shape, degree);
        std::vector<float> out(static_cast<size_t>(n));
        const int* lat = NodeToLattice(shape, degree);
        for (int k = 0; k < n; k++) {
            const int* l = lat + orv_LatticeCoefficients(shape) * k;
            out[k] = static_cast<float>(at(l[0], l[1]));
        }
        return out;
    }
};

// A polynomial of degree d >= 1 whose control values in [0.1, 0.9] jump
// between neighbours, so that a term read from the wrong node, or with the
// wrong weight, shows in the picture.
Bezier unevenPolynomial(int shape, int d)
{
    Bezier b{shape, d, std::vector<double>(static_cast<size_t>(orv_NodesPerElement(shape, d)))};
    for (int i = 0; i <= d; i++)
        for (int j = 0; j <= (shape == OrvShapeTriangle ? d - i : d); j++) {
            const int k = shape == OrvShapeTriangle ? d - i - j : 0;
            const double c = 0.1 + 0.8 * ((7 * i + 3 * j * j + 5 * k + 2 * i * j + 2) % 10) / 9.0;
            if (shape == OrvShapeTriangle)
                b.c[posTri(i, j, k, d)] = c;
            else
                b.c[posQua(i, j, d)] = c;
        }
    return b;
}

// ---- elements in normalised device coordinates ----

struct Point {
    double x, y;
};

// Affine map of the element's parameters to the frame (u weighs the
// second vertex's direction from the first for quadrilaterals; for
// triangles position = u V1 + v V2 + w V3).
struct Placement {
    bool triangle;
    Point a, b, c; // triangle: V1, V2, V3; quadrilateral: V1, V2, V4
    Point at(double u, double v) const
    {
        if (triangle)
            return {u * a.x + v * b.x + (1 - u - v) * c.x, u * a.y + v * b.y + (1 - u - v) * c.y};
        return {a.x + u * (b.x - a.x) + v * (c.x - a.x), a.y + u * (b.y - a.y) + v * (c.y - a.y)};
    }
    // Parameters of a point.
    void params(Point p, double& u, double& v) const
    {
        const Point o = triangle ? c : a;
        const double e1x = (triangle ? a.x : b.x) - o.x, e1y = (triangle ? a.y : b.y) - o.y;
        const double e2x = (triangle ? b.x : c.x) - o.x, e2y = (triangle ? b.y : c.y) - o.y;
        const double det = e1x * e2y - e1y * e2x;
        u = ((p.x - o.x) * e2y - (p.y - o.y) * e2x) / det;
        v = (e1x * (p.y - o.y) - e1y * (p.x - o.x)) / det;
    }
};

const Placement kTriangle{true, {-0.8, -0.9}, {0.9, -0.6}, {-0.5, 0.9}};
const Placement kQuad{false, {-0.8, -0.8}, {0.7, -0.9}, {-0.7, 0.9}};

// Node coordinates of the element of the draw type on its placement; the
// edge and interior nodes of curved kinds sit at their evenly spaced places,
// so parameters map to the frame affinely.
std::vector<float> placedNodes(int type, const Placement& pl)
{
    const bool tri = pl.triangle;
    const int shape = tri ? OrvShapeTriangle : OrvShapeQuadrilateral;
    const int d = DrawTypeDegree[type - 2];
    std::vector<float> xyz;
    const int n = orv_NodesPerElement(shape, d);
    const int* lat = NodeToLattice(shape, d);
    for (int k = 0; k < n; k++) {
        const int* l = lat + orv_LatticeCoefficients(shape) * k;
        const Point p = pl.at(double(l[0]) / d, double(l[1]) / d);
        xyz.insert(xyz.end(), {static_cast<float>(p.x), static_cast<float>(p.y), 0.0f});
    }
    return xyz;
}

// Pixel (x, y) of the frame holding the point, and its centre.
void pixelOf(Point p, int& x, int& y)
{
    x = static_cast<int>((p.x + 1) / 2 * kSize);
    y = static_cast<int>((p.y + 1) / 2 * kSize);
}
Point centreOf(int x, int y) { return {(x + 0.5) / kSize * 2 - 1, (y + 0.5) / kSize * 2 - 1}; }

class FieldTest : public StageFixture {
protected:
    void SetUp() override
    {
        StageFixture::SetUp();
        framed = true;
    }
    std::vector<uint8_t> px(int x, int y)
    {
        uint8_t rgba[4];
        harness->pixel(x, y, rgba);
        return std::vector<uint8_t>(rgba, rgba + 4);
    }
    const float background[4] = {1, 0, 1, 1}; // magenta: no element
};

// Grey level of a field s on the palette 0, 1/4, 1/2, 3/4, 1 with the
// grayscale map (white to black): 1 - s.
TEST_F(FieldTest, FieldOfEveryDegreeReadsBackAtThePixel)
{
    struct Kind {
        const char* what;
        const char* program;
        int type;
        const Placement* placement;
    } kinds[] = {{"straight triangle", "TriSha", ORV_DRAW_TRIANGLE, &kTriangle},
                 {"P2 triangle", "P2TriSha", ORV_DRAW_TRIANGLEP2, &kTriangle},
                 {"Q1 quadrilateral", "QuaSha", ORV_DRAW_QUAD, &kQuad},
                 {"Q2 quadrilateral", "Q2QuaSha", ORV_DRAW_QUADQ2, &kQuad}};
    // Parameters of the sampled pixels, inside the element.
    const double samples[][2] = {{0.6, 0.2},  {0.2, 0.6},  {0.2, 0.2},   {0.34, 0.33},
                                 {0.5, 0.3},  {0.3, 0.5},  {0.1, 0.45},  {0.45, 0.1},
                                 {0.7, 0.15}, {0.15, 0.7}, {0.15, 0.15}, {0.4, 0.4}};
    const float pal[5] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f};
    OrvDrawPalette palette(pal, ORV_CM_GRAYSCALE, 9, true);
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.what);
        const int shape = k.placement->triangle ? OrvShapeTriangle : OrvShapeQuadrilateral;
        TestElement e = element(k.type, placedNodes(k.type, *k.placement));
        // Degree d with its own control values, then (elevated) the same
        // polynomial given at degree d + 1.
        for (int run = 0; run < 20; run++) {
            const int d = run < 11 ? run : run - 9; // 0..10, then 2..10 elevated
            const bool elevated = run >= 11;
            SCOPED_TRACE("degree " + std::to_string(d) + (elevated ? ", elevated" : ""));
            Bezier poly{shape, 0, {0.37}};
            std::vector<float> values = {0.37f};
            if (d > 0) {
                poly = elevated ? unevenPolynomial(shape, d - 1).elevated()
                                : unevenPolynomial(shape, d);
                values = poly.nodeValues();
            }
            attachField(e, &palette, d, values);
            harness->beginFrame(kSize, kSize, background);
            GLSLProgram& p = program(k.program, kSize, kSize);
            p.setUniform("SolOn", true);
            ASSERT_EQ(draw(e, p), 1);
            for (const auto& s : samples) {
                int x, y;
                pixelOf(k.placement->at(s[0], s[1]), x, y);
                double u, v;
                k.placement->params(centreOf(x, y), u, v);
                const double want = 255.0 * (1.0 - (d > 0 ? poly.value(u, v) : 0.37));
                const std::vector<uint8_t> got = px(x, y);
                EXPECT_NEAR(got[0], want, 2.0)
                    << "pixel " << x << ", " << y << " at " << u << ", " << v;
                EXPECT_EQ(got[0], got[2]);
            }
        }
    }
}

// A field s = u across the whole frame on a square quadrilateral.
class LinearFieldTest : public FieldTest {
protected:
    void SetUp() override
    {
        FieldTest::SetUp();
        if (HasFatalFailure())
            return;
        square = element(ORV_DRAW_QUAD, {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0});
    }
    // Draws with the palette and the given switches; the program stays current.
    GLSLProgram& drawLinear(OrvDrawPalette& palette, bool solOn, bool isoOn)
    {
        attachField(square, &palette, 1, {0, 1, 1, 0});
        harness->beginFrame(kSize, kSize, background);
        GLSLProgram& p = program("QuaSha", kSize, kSize);
        p.setUniform("SolOn", solOn);
        p.setUniform("IsoOn", isoOn);
        p.setUniform("IsoWidth", 2.0f);
        draw(square, p);
        return p;
    }
    // The columns of row 32 whose pixels are black.
    std::vector<int> blackColumns()
    {
        std::vector<int> out;
        for (int x = 2; x < kSize - 2; x++) {
            const std::vector<uint8_t> c = px(x, 32);
            if (c[0] == 0 && c[1] == 0 && c[2] == 0)
                out.push_back(x);
        }
        return out;
    }
    TestElement square;
};

TEST_F(LinearFieldTest, IsoLinesLieOnTheirLevels)
{
    // Levels s = L: the pixel columns whose centres lie within one pixel.
    auto columnsOf = [](std::vector<double> levels) {
        std::vector<int> out;
        for (int x = 2; x < kSize - 2; x++)
            for (double l : levels)
                if (std::fabs((x + 0.5) / kSize - l) < 1.0 / kSize)
                    out.push_back(x);
        return out;
    };
    const float pal[5] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f};
    struct Row {
        const char* what;
        int nbrIso;
        std::vector<float> user;
        std::vector<double> levels;
    } rows[] = {
        {"palette values", 1, {}, {0.25, 0.5, 0.75}},
        {"two per interval", 2, {}, {0.125, 0.25, 0.375, 0.5, 0.625, 0.75, 0.875}},
        {"user values", 9, {0.6f, 0.3f}, {0.3, 0.6}},
        // No count to divide by: the palette values alone, no stray lines.
        {"no iso-lines per interval", 0, {}, {0.25, 0.5, 0.75}},
        {"negative count", -3, {}, {0.25, 0.5, 0.75}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        OrvDrawPalette palette(pal, static_cast<int>(r.user.size()), r.user.data(), ORV_CM_RAINBOW,
                               true);
        palette.nbrIso = r.nbrIso;
        drawLinear(palette, true, true);
        EXPECT_EQ(blackColumns(), columnsOf(r.levels));
    }
}

TEST_F(LinearFieldTest, IsoLinesAloneTakeTheFieldColourOverTheMaterial)
{
    const float pal[5] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f};
    OrvDrawPalette palette(pal, ORV_CM_RAINBOW, 1, true);
    drawLinear(palette, false, true);
    // Off the lines: the material grey (0.7); on the line s = 1/4: rainbow
    // colour 1, (0, 1, 1).
    EXPECT_NEAR(px(24, 32)[0], 178.5, 1.0);
    EXPECT_NEAR(px(24, 32)[2], 178.5, 1.0);
    const std::vector<uint8_t> line = px(16, 32);
    EXPECT_LE(line[0], 8);
    EXPECT_GE(line[1], 247);
    EXPECT_GE(line[2], 240);
}

// Palette values that coincide leave intervals of no width: the colour
// there is the interval's first colour, as the palette code on the
// processor gives it, never a NaN.
TEST_F(LinearFieldTest, NarrowPaletteIntervalsKeepTheirColour)
{
    struct Row {
        const char* what;
        float values[5];
    } rows[] = {{"equal ends", {0.2f, 0.2f, 0.4f, 0.6f, 0.6f}},
                {"all equal", {0.5f, 0.5f, 0.5f, 0.5f, 0.5f}},
                {"even", {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        OrvDrawPalette palette(ORV_CM_RAINBOW, 9);
        for (int i = 0; i < 5; i++)
            palette.values[i] = r.values[i];
        drawLinear(palette, true, false);
        for (int x = 1; x < kSize; x += 3) {
            const float s = static_cast<float>((x + 0.5) / kSize);
            float rgb[3];
            orv_ColorMapRgb(ORV_CM_RAINBOW, orv_PalettePosition(r.values, s), 0.0f, 4.0f, rgb);
            const std::vector<uint8_t> got = px(x, 20);
            for (int c = 0; c < 3; c++)
                EXPECT_NEAR(got[c], 255.0f * rgb[c], 2.0f) << x << " " << c;
        }
    }
}

// Shrink: a straight triangle shows its whole field on the shrunk
// triangle; a tessellated element shows the inner part of its parameter
// domain in place. Clip distance 0, when enabled, cuts at the plane.
TEST_F(FieldTest, ShrinkAndCutPlane)
{
    const float pal[5] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f};
    OrvDrawPalette palette(pal, ORV_CM_GRAYSCALE, 9, true);
    struct Row {
        const char* what;
        const char* program;
        int type;
        const Placement* pl;
        float shrink;
        bool wholeField; // the shrunk figure carries the element's whole field
    } rows[] = {{"straight triangle", "TriSha", ORV_DRAW_TRIANGLE, &kTriangle, 0.5f, true},
                {"P2 triangle", "P2TriSha", ORV_DRAW_TRIANGLEP2, &kTriangle, 0.5f, false},
                {"Q1 quadrilateral", "QuaSha", ORV_DRAW_QUAD, &kQuad, 0.5f, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const int shape = r.pl->triangle ? OrvShapeTriangle : OrvShapeQuadrilateral;
        const Bezier poly = unevenPolynomial(shape, 2);
        TestElement e = element(r.type, placedNodes(r.type, *r.pl));
        attachField(e, &palette, 2, poly.nodeValues());
        harness->beginFrame(kSize, kSize, background);
        GLSLProgram& p = program(r.program, kSize, kSize);
        p.setUniform("SolOn", true);
        p.setUniform("shrink", r.shrink);
        draw(e, p);
        // Centre of the parameters: (1/3, 1/3) or (1/2, 1/2).
        const double c = r.pl->triangle ? 1.0 / 3 : 0.5;
        // A point at parameters t of the way from the centre to the first
        // vertex's corner.
        auto towardsCorner = [&](double t) {
            const double u0 = r.pl->triangle ? 1.0 : 0.0, v0 = 0.0;
            return r.pl->at(c + t * (u0 - c), c + t * (v0 - c));
        };
        int x, y;
        pixelOf(towardsCorner(0.9), x, y); // outside the shrunk figure
        EXPECT_EQ(px(x, y), std::vector<uint8_t>({255, 0, 255, 255}));
        pixelOf(towardsCorner(0.4), x, y); // inside it
        double u, v;
        r.pl->params(centreOf(x, y), u, v);
        if (r.wholeField) { // the pixel shows the parameters twice as far out
            u = c + (u - c) / r.shrink;
            v = c + (v - c) / r.shrink;
        }
        EXPECT_NEAR(px(x, y)[0], 255.0 * (1.0 - poly.value(u, v)), 2.0);
    }

    // The cut plane x = 0 (world coordinates) keeps the side x > 0.
    TestElement e = element(ORV_DRAW_QUAD, {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0});
    harness->beginFrame(kSize, kSize, background);
    GLSLProgram& p = program("QuaSha", kSize, kSize);
    p.setUniform("CutPlane", 1.0f, 0.0f, 0.0f, 0.0f);
    gl->glEnable(GL_CLIP_DISTANCE0);
    draw(e, p);
    gl->glDisable(GL_CLIP_DISTANCE0);
    EXPECT_EQ(px(16, 32), std::vector<uint8_t>({255, 0, 255, 255}));
    EXPECT_NEAR(px(48, 32)[0], 178.5, 1.0);
}

// CheckInOut tints the material 0.7 towards red on front faces and towards
// blue on back faces (counter-clockwise is the front).
TEST_F(FieldTest, FrontAndBackFacesAreTinted)
{
    struct Row {
        const char* what;
        const char* program;
        int type;
        std::vector<float> xyz;
        bool front;
    } rows[] = {
        {"triangle, front", "TriSha", ORV_DRAW_TRIANGLE, {-1, -1, 0, 3, -1, 0, -1, 3, 0}, true},
        {"triangle, back", "TriSha", ORV_DRAW_TRIANGLE, {-1, -1, 0, -1, 3, 0, 3, -1, 0}, false},
        {"P2 triangle, back",
         "P2TriSha",
         ORV_DRAW_TRIANGLEP2,
         {-1, -1, 0, -1, 3, 0, 3, -1, 0, -1, 1, 0, 1, 1, 0, 1, -1, 0},
         false},
        {"quadrilateral, front",
         "QuaSha",
         ORV_DRAW_QUAD,
         {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0},
         true},
        {"quadrilateral, back",
         "QuaSha",
         ORV_DRAW_QUAD,
         {-1, -1, 0, -1, 1, 0, 1, 1, 0, 1, -1, 0},
         false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        TestElement e = element(r.type, r.xyz);
        harness->beginFrame(kSize, kSize, background);
        GLSLProgram& p = program(r.program, kSize, kSize);
        p.setUniform("CheckInOut", true);
        draw(e, p);
        // 0.3 x 0.7 + 0.7 = 0.91 on the tint's channel, 0.21 on the others.
        const std::vector<uint8_t> got = px(20, 20);
        EXPECT_NEAR(got[0], r.front ? 232.05 : 53.55, 1.0);
        EXPECT_NEAR(got[1], 53.55, 1.0);
        EXPECT_NEAR(got[2], r.front ? 53.55 : 232.05, 1.0);
    }
}

// DiscardUnPicked leaves only the highlighted element, drawn in cyan; with
// none highlighted the object is invisible (but still picks).
TEST_F(FieldTest, UnpickedElementsAreDiscarded)
{
    struct Row {
        const char* program;
        int type;
        std::vector<float> xyz; // element 0 on the left half, 1 on the right
    } rows[] = {
        {"TriSha",
         ORV_DRAW_TRIANGLE,
         {-1, -1, 0, 0, -1, 0, -0.5f, 1, 0, 0, -1, 0, 1, -1, 0, 0.5f, 1, 0}},
        {"QuaSha", ORV_DRAW_QUAD, {-1, -1, 0, 0, -1, 0, 0, 1, 0, -1, 1, 0,
                                   0,  -1, 0, 1, -1, 0, 1, 1, 0, 0,  1, 0}},
        {"EdgSha", ORV_DRAW_EDGE, {-0.9f, 0, 0, -0.1f, 0, 0, 0.1f, 0, 0, 0.9f, 0, 0}},
    };
    const std::vector<uint8_t> none = {255, 0, 255, 255}, cyan = {0, 255, 255, 255};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.program);
        TestElement e = element(r.type, r.xyz, 2);
        for (int highlighted : {-1, 1}) {
            SCOPED_TRACE(highlighted);
            e.object->highlightIds.clear();
            if (highlighted >= 0)
                e.object->highlightIds.push_back(highlighted);
            harness->beginFrame(kSize, kSize, background);
            GLSLProgram& p = program(r.program, kSize, kSize);
            p.setUniform("DiscardUnPicked", true);
            draw(e, p);
            EXPECT_EQ(px(16, 32), none);
            EXPECT_EQ(px(48, 32), highlighted == 1 ? cyan : none);
            p.setUniform("Picking", true);
            p.setUniform("BasePicking", 1);
            draw(e, p);
            EXPECT_EQ(px(16, 32), std::vector<uint8_t>({0, 0, 1, 0}));
        }
    }
}

} // namespace
