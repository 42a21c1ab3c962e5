// The demo field and the catalogue built into a scene window that is never
// shown (offscreen platform): the objects, their solutions and the palette.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "app/demo.h"
#include "bezier/bezier.h"
#include "gl_scene.h"
#include "render/bufferobject.h"
#include "render/drawobject.h"
#include "render/palette.h"
#include "scene/scenewindow.h"

namespace {

// ---- the field ----

struct Values {
    explicit Values(double* values)
        : v(values)
    { }
    ~Values() { free(v); }
    double* v;
};

TEST(DemoSolution, DegreeTwoTriangleInNodeOrder)
{
    const double tri[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    Values s(computeDemoSolution(tri, ORV_DEMO_TRIANGLE, 2));
    const double expected[6] = {1, -1, -1, 0, cos(M_PI * sqrt(0.5)), 0};
    for (int k = 0; k < 6; k++)
        EXPECT_NEAR(s.v[k], expected[k], 1e-15) << "node " << k;
}

// At every degree: 1 at the first vertex, -1 at distance 1 from it (the
// triangle's other vertices, the quadrilateral's second and fourth
// corners), cos(pi sqrt 2) at the quadrilateral's third corner.
TEST(DemoSolution, VertexValuesAtEveryDegree)
{
    const double tri[9] = {2, 5, 7, 3, 5, -1, 2, 6, 0};
    const double quad[12] = {2, 5, 7, 3, 5, 7, 3, 6, 7, 2, 6, 7};
    for (int d = 1; d <= ORV_MAX_DEGREE; d++) {
        Values t(computeDemoSolution(tri, ORV_DEMO_TRIANGLE, d));
        EXPECT_DOUBLE_EQ(t.v[0], 1) << d;
        EXPECT_NEAR(t.v[1], -1, 1e-15) << d;
        EXPECT_NEAR(t.v[2], -1, 1e-15) << d;
        Values q(computeDemoSolution(quad, ORV_DEMO_QUADRILATERAL, d));
        const double corners[4] = {1, -1, cos(M_PI * sqrt(2.0)), -1};
        for (int k = 0; k < 4; k++)
            EXPECT_NEAR(q.v[k], corners[k], 1e-15) << d << " corner " << k;
    }
}

// Every lattice point of every degree, found in the values through the
// inverse ordering table: the value there is cos(pi r) of the point placed
// on a skewed element. Reads every one of the element's nodes, so a short
// array is caught by the address checker.
TEST(DemoSolution, FollowsTheOrderingTablesAtEveryDegree)
{
    const double p[4][3] = {{0.3, -0.2, 5}, {1.7, 0.1, 0}, {0.5, 1.4, 2}, {-0.1, 1.2, 1}};
    const double tri[9] = {p[0][0], p[0][1], p[0][2], p[1][0], p[1][1],
                           p[1][2], p[2][0], p[2][1], p[2][2]};
    const double quad[12] = {p[0][0], p[0][1], p[0][2], p[1][0], p[1][1], p[1][2],
                             p[2][0], p[2][1], p[2][2], p[3][0], p[3][1], p[3][2]};
    auto field = [&p](double x, double y) { return cos(M_PI * hypot(x - p[0][0], y - p[0][1])); };
    for (int d = 1; d <= ORV_MAX_DEGREE; d++) {
        Values t(computeDemoSolution(tri, ORV_DEMO_TRIANGLE, d));
        const int* triNode = LatticeToNode(OrvShapeTriangle, d);
        int count = 0;
        for (int a = 0; a <= d; a++)
            for (int b = 0; a + b <= d; b++, count++) {
                const int c = d - a - b;
                const double x = (a * p[0][0] + b * p[1][0] + c * p[2][0]) / d;
                const double y = (a * p[0][1] + b * p[1][1] + c * p[2][1]) / d;
                EXPECT_NEAR(t.v[triNode[posTri(a, b, c, d)]], field(x, y), 1e-12)
                    << "triangle degree " << d << " point " << a << " " << b << " " << c;
            }
        EXPECT_EQ(count, (d + 1) * (d + 2) / 2);

        Values q(computeDemoSolution(quad, ORV_DEMO_QUADRILATERAL, d));
        const int* quadNode = LatticeToNode(OrvShapeQuadrilateral, d);
        for (int i = 0; i <= d; i++)
            for (int j = 0; j <= d; j++) {
                const double u = double(i) / d, v = double(j) / d;
                double xy[2];
                for (int c = 0; c < 2; c++)
                    xy[c] = (1 - u) * (1 - v) * p[0][c] + u * (1 - v) * p[1][c] + u * v * p[2][c] +
                            (1 - u) * v * p[3][c];
                EXPECT_NEAR(q.v[quadNode[posQua(i, j, d)]], field(xy[0], xy[1]), 1e-12)
                    << "quadrilateral degree " << d << " point " << i << " " << j;
            }
    }
}

TEST(DemoSolutionDeathTest, WrongKindOrDegreeEndsWithOneLine)
{
    const double quad[12] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    EXPECT_EXIT(computeDemoSolution(quad, 5, 2), testing::ExitedWithCode(1),
                "^ computeDemoSolution: element kind 5 is neither 3 \\(triangle\\) nor 4 "
                "\\(quadrilateral\\)\n$");
    EXPECT_EXIT(computeDemoSolution(quad, 2, 2), testing::ExitedWithCode(1), "element kind 2 ");
    EXPECT_EXIT(computeDemoSolution(quad, ORV_DEMO_TRIANGLE, 11), testing::ExitedWithCode(1),
                "^ computeDemoSolution: degree 11 is outside 1..10\n$");
    EXPECT_EXIT(computeDemoSolution(quad, ORV_DEMO_QUADRILATERAL, 0), testing::ExitedWithCode(1),
                "degree 0 ");
}

// ---- the catalogue ----

int count(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        n++;
    return n;
}

int objectsOfType(const OrvSceneWindow& w, int type)
{
    return w.objects.contains(type) ? w.objects[type].size() : 0;
}

struct CatalogueCase {
    int maxDegree;
    int objects; // registered objects, palette bar included
};

void PrintTo(const CatalogueCase& c, std::ostream* os)
{
    *os << "degrees 1 to " << c.maxDegree << ", " << c.objects << " objects";
}

class Catalogue : public testing::TestWithParam<CatalogueCase> {
protected:
    void SetUp() override { ensureGuiApplication(); }
};

TEST_P(Catalogue, HoldsTheSamplesAndOneFieldElementPerKindAndDegree)
{
    const int D = GetParam().maxDegree;
    OrvDemoCatalogue catalogue; // outlives the window
    OrvSceneWindow w{QSurfaceFormat()};
    testing::internal::CaptureStdout();
    catalogue.build(w, D);
    const std::string out = testing::internal::GetCapturedStdout();

    EXPECT_EQ(w.buffers.size(), GetParam().objects);
    // One sample of each kind; the plain triangle and quadrilateral kinds
    // also hold the field elements, each with its solution object.
    const int one[] = {ORV_DRAW_VERTEX,     ORV_DRAW_EDGE,       ORV_DRAW_EDGEP2,
                       ORV_DRAW_EDGEP3,     ORV_DRAW_EDGEP4,     ORV_DRAW_TRIANGLEP2,
                       ORV_DRAW_TRIANGLEP3, ORV_DRAW_TRIANGLEP4, ORV_DRAW_QUADQ2,
                       ORV_DRAW_QUADQ3,     ORV_DRAW_QUADQ4,     ORV_DRAW_PALETTE};
    for (int type : one)
        EXPECT_EQ(objectsOfType(w, type), 1) << drawTypeName(type);
    EXPECT_EQ(objectsOfType(w, ORV_DRAW_TRIANGLE), D + 1);
    EXPECT_EQ(objectsOfType(w, ORV_DRAW_QUAD), D + 1);
    EXPECT_EQ(objectsOfType(w, ORV_DRAW_SOLUTION), 2 * D);

    // The palette is forced at -1..1 and stays so after every attach.
    ASSERT_EQ(w.palette, catalogue.palette());
    EXPECT_TRUE(w.palette->forced);
    const float forced[5] = {-1, -0.5f, 0, 0.5f, 1};
    for (int k = 0; k < 5; k++)
        EXPECT_EQ(w.palette->values[k], forced[k]);
    EXPECT_EQ(w.palette->cm, ORV_CM_RAINBOW);
    EXPECT_EQ(w.palette->nbrIso, 9);
    EXPECT_EQ(count(out, "  Palette forced to [-1 -0.5 0 0.5 1]\n"), 2 * D) << out;
    EXPECT_EQ(count(out, "Palette set"), 0) << out;
    EXPECT_EQ(w.bufferOf(w.palette)->palette, w.palette);
    EXPECT_TRUE(w.hasSolution);
    EXPECT_EQ(w.nbrFields, 1);
    EXPECT_EQ(w.displayField, 1);
    ASSERT_NE(w.fieldRangeKnown, nullptr);
    EXPECT_FALSE(w.fieldRangeKnown[0]);
    EXPECT_FALSE(w.fieldRangeKnown[1]);
    EXPECT_EQ(w.isoWidth, 1.0);

    // Field element of degree d: one straight element in its row, the
    // solution of degree d on it, drawn with the scene palette.
    ASSERT_EQ(catalogue.fieldTriangles().size(), size_t(D));
    ASSERT_EQ(catalogue.fieldQuads().size(), size_t(D));
    EXPECT_EQ(w.solutionOf.size(), 2 * D);
    for (int d = 1; d <= D; d++) {
        const double z = 1 - 0.5 * (d - 1);
        for (OrvDrawObject* e :
             {catalogue.fieldTriangles()[d - 1], catalogue.fieldQuads()[d - 1]}) {
            const bool tri = e->type == ORV_DRAW_TRIANGLE;
            SCOPED_TRACE((tri ? "triangle of degree " : "quadrilateral of degree ") +
                         std::to_string(d));
            EXPECT_EQ(e->type, tri ? ORV_DRAW_TRIANGLE : ORV_DRAW_QUAD);
            EXPECT_EQ(e->nbrEntities, 1);
            OrvBufferObject* b = w.bufferOf(e);
            ASSERT_NE(b, nullptr);
            const double box[6] = {tri ? 3.0 : 4.0, tri ? 4.0 : 5.0, d - 1.0, double(d), z, z};
            for (int k = 0; k < 6; k++)
                EXPECT_EQ(b->box[k], box[k]) << k;
            EXPECT_EQ(b->solDeg, d);
            EXPECT_EQ(b->palette, w.palette);
            EXPECT_EQ(e->getPalette(), w.palette);
            ASSERT_TRUE(w.solutionOf.contains(e));
            OrvDrawSolution* s = w.solutionOf[e];
            EXPECT_EQ(s->type, ORV_DRAW_SOLUTION);
            EXPECT_NE(w.bufferOf(s), nullptr);
        }
    }

    // The view turns about the vertex sample.
    EXPECT_EQ(w.rotationCenter[0], 0.25);
    EXPECT_EQ(w.rotationCenter[1], 0.25);
    EXPECT_EQ(w.rotationCenter[2], -0.1);
}

INSTANTIATE_TEST_SUITE_P(Modes, Catalogue,
                         testing::Values(CatalogueCase{OrvDemoCatalogue::kDemoDegree, 30},
                                         CatalogueCase{OrvDemoCatalogue::kFullDegree, 54}),
                         [](const testing::TestParamInfo<CatalogueCase>& p) {
                             return "UpToDegree" + std::to_string(p.param.maxDegree);
                         });

} // namespace
