// The demo catalogue: its field, its objects and the demo modes.
#include "app/demo.h"

#include <QCoreApplication>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "bezier/bezier.h"
#include "render/drawobject.h"
#include "render/palette.h"
#include "scene/scenewindow.h"

// ---------------------------------------------------------------- field ----

double* computeDemoSolution(const double* vertices, int kind, int degree)
{
    // Only kinds 3 and 4 are accepted. Any other kind prints one line on standard error and ends
    // the process with exit code 1, so no caller ever receives a null array.
    if (kind != ORV_DEMO_TRIANGLE && kind != ORV_DEMO_QUADRILATERAL) {
        fprintf(stderr,
                " computeDemoSolution: element kind %d is neither 3 (triangle) nor 4 "
                "(quadrilateral)\n",
                kind);
        exit(1);
    }
    const int shape = kind == ORV_DEMO_TRIANGLE ? OrvShapeTriangle : OrvShapeQuadrilateral;
    // NodeToLattice gives null for a degree it has no table for. That case exits here, before
    // anything is allocated.
    const int* lattice = NodeToLattice(shape, degree);
    if (!lattice) {
        fprintf(stderr, " computeDemoSolution: degree %d is outside 1..%d\n", degree,
                ORV_MAX_DEGREE);
        exit(1);
    }
    // n is the element's node count and c the number of lattice coefficients per node. The
    // coefficients of node k are the c integers that start at lattice + c * k.
    const int n = orv_NodesPerElement(shape, degree);
    const int c = orv_LatticeCoefficients(shape);
    // The array comes from the C allocator, so the caller releases it with free(), as
    // addFieldElement does.
    double* values = static_cast<double*>(malloc(sizeof(double) * n));
    if (!values) {
        fprintf(stderr, " computeDemoSolution: out of memory\n");
        exit(1);
    }
    const double* p0 = vertices;
    const double* p1 = vertices + 3;
    const double* p2 = vertices + 6;
    // p3 is read only in the quadrilateral branch. A triangle's vertices therefore need to hold
    // only 9 doubles.
    const double* p3 = vertices + 9; // quadrilaterals only
    // Holding the degree as a double makes coef / d a floating division. For degree 2, the
    // coefficient 1 gives 0.5 and not 0.
    const double d = degree;
    for (int k = 0; k < n; k++) {
        const int* coef = lattice + c * k;
        double x, y;
        if (shape == OrvShapeTriangle) {
            // Barycentric point of the lattice coefficients (a, b, c), a + b + c = d.
            const double a = coef[0] / d, b = coef[1] / d, e = coef[2] / d;
            x = a * p0[0] + b * p1[0] + e * p2[0];
            y = a * p0[1] + b * p1[1] + e * p2[1];
        } else {
            // Bilinear point of (u, v) = (i, j) / d.
            const double u = coef[0] / d, v = coef[1] / d;
            // These are the bilinear weights of the four corners, and they sum to 1. For u = 0.5
            // and v = 0.25 they are w0 = 0.375, w1 = 0.375, w2 = 0.125 and w3 = 0.125.
            const double w0 = (1 - u) * (1 - v), w1 = u * (1 - v), w2 = u * v, w3 = (1 - u) * v;
            x = w0 * p0[0] + w1 * p1[0] + w2 * p2[0] + w3 * p3[0];
            y = w0 * p0[1] + w1 * p1[1] + w2 * p2[1] + w3 * p3[1];
        }
        // r is measured in the x-y plane only, and z is ignored. The node at P0 gets cos 0 = 1 and
        // a node at distance 1 gets cos pi = -1. Every value therefore lies in [-1, 1], the span
        // of kDemoPalette.
        values[k] = cos(M_PI * hypot(x - p0[0], y - p0[1]));
    }
    return values;
}

// ------------------------------------------------------------ catalogue ----

namespace {

// These fractions place the nodes of the degree-3 samples at exact third points of their unit
// cells, for example 7/3 between y = 2 and y = 3.
const double kThird = 1.0 / 3, kTwoThirds = 2.0 / 3, kFourThirds = 4.0 / 3, kFiveThirds = 5.0 / 3,
             kSevenThirds = 7.0 / 3, kEightThirds = 8.0 / 3;

// One geometry sample: a draw type and its nodes (x, y, z) in node order.
struct DemoSample {
    int type;
    int nbrNodes;
    // 25 rows is the node count of the largest sample, the degree-4 quadrilateral. Smaller samples
    // leave their remaining rows at zero, and only the first nbrNodes rows are ever passed on.
    double nodes[25][3];
};

// Curved samples of every edge, triangle and quadrilateral kind, the
// degree growing with y and the rows stepping down in z.
const DemoSample kSamples[] = {
    {ORV_DRAW_TRIANGLE, 3, {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}}},
    {ORV_DRAW_QUAD, 4, {{2, 0, 1}, {1, 0, 1}, {1, 1, 1}, {2, 1, 1}}},
    {ORV_DRAW_QUADQ2,
     9,
     {{2, 1, 0.1},
      {1, 1, 0.1},
      {1, 2, 0.1},
      {2, 2, 0.1},
      {1.5, 1, 0.7},
      {1, 1.5, 0.3},
      {1.5, 2, 0.7},
      {2, 1.5, 0.3},
      {1.5, 1.5, 0.5}}},
    {ORV_DRAW_QUADQ3,
     16,
     {{1, 2, -0.4},
      {1, 3, -0.4},
      {2, 3, -0.4},
      {2, 2, -0.4},
      {1, kSevenThirds, -0.6},
      {1, kEightThirds, -0.2},
      {kFourThirds, 3, -0.4},
      {kFiveThirds, 3, -0.4},
      {2, kEightThirds, -0.4},
      {2, kSevenThirds, -0.2},
      {kFiveThirds, 2, -0.4},
      {kFourThirds, 2, -0.3},
      {kFourThirds, kSevenThirds, -0.4},
      {kFourThirds, kEightThirds, -0.4},
      {kFiveThirds, kEightThirds, -0.9},
      {kFiveThirds, kSevenThirds, -0.4}}},
    {ORV_DRAW_QUADQ4,
     25,
     {{1, 3, -1.4},       {1, 4, -1.4},       {2, 4, -1.4},       {2, 3, -1.4},
      {1, 3.25, -1.4},    {1, 3.5, -1.2},     {1, 3.75, -1.5},    {1.25, 4, -1.4},
      {1.5, 4, -1.2},     {1.75, 4, -1.5},    {2, 3.75, -1.4},    {2, 3.5, -1.5},
      {2, 3.25, -1.3},    {1.75, 3, -1.4},    {1.5, 3, -1.2},     {1.25, 3, -1.3},
      {1.25, 3.25, -1.4}, {1.25, 3.75, -1.7}, {1.75, 3.75, -1.9}, {1.75, 3.25, -1.4},
      {1.25, 3.5, -1.8},  {1.5, 3.75, -1.2},  {1.75, 3.5, -1.4},  {1.5, 3.25, -1.4},
      {1.5, 3.5, -1.5}}},
    {ORV_DRAW_TRIANGLEP2,
     6,
     {{0, 1, 0.1}, {1, 1, 0.1}, {0, 2, 0.1}, {0.3, 1, 0.3}, {0.3, 1.7, 0.2}, {0, 1.5, 0.4}}},
    {ORV_DRAW_TRIANGLEP3,
     10,
     {{0, 2, -0.4},
      {1, 2, -0.4},
      {0, 3, -0.4},
      {kThird, 2, -0.4},
      {kTwoThirds, 2, 0.1},
      {kTwoThirds, kSevenThirds, -0.2},
      {kThird, kEightThirds, -0.8},
      {0, kEightThirds, -0.3},
      {0, kSevenThirds, -0.4},
      {kThird, kSevenThirds, -0.5}}},
    {ORV_DRAW_TRIANGLEP4,
     15,
     {{0, 3, -1.4},
      {1, 3, -1.4},
      {0, 4, -1.4},
      {0.25, 3, -1.4},
      {0.5, 3, -0.9},
      {0.75, 3, -1.2},
      {1, 3.25, -1.2},
      {0.5, 3.5, -1.5},
      {0.25, 3.75, -1.2},
      {0, 3.75, -1.3},
      {0, 3.5, -1.6},
      {0, 3.25, -1.3},
      {0.25, 3.25, -1.5},
      {0.5, 3.25, -1.7},
      {0.25, 3.5, -1.4}}},
    {ORV_DRAW_EDGE, 2, {{-1, 0.5, 1}, {-0.5, 0.5, 1}}},
    {ORV_DRAW_EDGEP2, 3, {{-1, 1.5, 0.1}, {-0.5, 1.5, 0.1}, {-0.75, 1.5, 0.5}}},
    {ORV_DRAW_EDGEP3,
     4,
     {{-1, 2.5, -0.4}, {-0.5, 2.5, -0.4}, {-5.0 / 6, 2.5, 0}, {-kTwoThirds, 2.5, -0.8}}},
    {ORV_DRAW_EDGEP4,
     5,
     {{-1, 3.5, -1.8},
      {-0.5, 3.5, -1.8},
      {-0.875, 3.5, -1},
      {-0.75, 3.5, -1.8},
      {-0.625, 3.5, -1.2}}},
};

// The vertex sample, also the centre the view turns about.
const double kVertexSample[3] = {0.25, 0.25, -0.1};

// The palette bar in normalised device coordinates: one quadrilateral
// across the top of the window.
const float kPaletteBar[12] = {-0.9f, 0.95f, 0, -0.9f, 0.85f, 0, 0.9f, 0.85f, 0, 0.9f, 0.95f, 0};

// Five palette values spread evenly over [-1, 1], the range of the cos field of
// computeDemoSolution.
const float kDemoPalette[5] = {-1.0f, -0.5f, 0.0f, 0.5f, 1.0f};

} // namespace

OrvDemoCatalogue::OrvDemoCatalogue() = default;
OrvDemoCatalogue::~OrvDemoCatalogue() = default;

OrvDrawObject* OrvDemoCatalogue::make(OrvSceneWindow& window, int type)
{
    // The catalogue keeps ownership in m_objects, and the window receives only the raw pointer.
    // This is why the catalogue must outlive the window's use of its objects.
    m_objects.push_back(createDrawObject(type, 0));
    OrvDrawObject* obj = m_objects.back().get();
    window.addObject(obj);
    return obj;
}

OrvDrawObject* OrvDemoCatalogue::addElement(OrvSceneWindow& window, int type, int n,
                                            const double* nodes)
{
    OrvDrawObject* obj = make(window, type);
    // The fixed room of 25 entries bounds n. Every caller passes either a sample's node count (at
    // most 25) or 3 or 4.
    int elementNodes[25];
    for (int k = 0; k < n; k++)
        elementNodes[k] = k + 1;
    // The call attaches n points and one element built from them, with no reference array.
    window.attachData(obj, n, nodes, 1, elementNodes, static_cast<const int*>(nullptr));
    return obj;
}

OrvDrawObject* OrvDemoCatalogue::addFieldElement(OrvSceneWindow& window, int kind,
                                                 const double* vertices, int degree)
{
    const bool triangle = kind == ORV_DEMO_TRIANGLE;
    OrvDrawObject* element = addElement(window, triangle ? ORV_DRAW_TRIANGLE : ORV_DRAW_QUAD,
                                        triangle ? 3 : 4, vertices);
    auto* solution = static_cast<OrvDrawSolution*>(make(window, ORV_DRAW_SOLUTION));
    double* values = computeDemoSolution(vertices, kind, degree);
    // This count must match n inside computeDemoSolution. For degree 3 it is 4 * 5 / 2 = 10 for a
    // triangle and 4 * 4 = 16 for a quadrilateral.
    const int nodes = triangle ? (degree + 1) * (degree + 2) / 2 : (degree + 1) * (degree + 1);
    window.attachData(solution, element, m_palette, values, 1, nodes);
    // values came from malloc in computeDemoSolution, so it is released with free() once it has
    // been attached.
    free(values);
    return element;
}

void OrvDemoCatalogue::build(OrvSceneWindow& window, int maxDegree)
{
    window.nbrFields = 1;
    window.displayField = 1;
    // The window points into the catalogue's two-entry range arrays. Entry 1 belongs to
    // displayField 1. Both entries start unknown, so the range is not preset.
    window.fieldRangeKnown = m_rangeKnown;
    window.fieldRangeMin = m_rangeMin;
    window.fieldRangeMax = m_rangeMax;
    window.isoWidth = 1.0;

    // The palette is stored directly in m_objects and not made through make(). It reaches the
    // window through setPalette and not through addObject.
    m_objects.push_back(std::make_unique<OrvDrawPalette>(kDemoPalette, ORV_CM_RAINBOW, 9, true));
    // m_palette must be set before the field elements below are built, because addFieldElement
    // attaches every solution to it.
    m_palette = static_cast<OrvDrawPalette*>(m_objects.back().get());
    window.setPalette(m_palette);
    const int barNodes[4] = {1, 2, 3, 4};
    window.attachData(m_palette, 4, kPaletteBar, 1, barNodes, static_cast<const int*>(nullptr));

    // Each sample becomes one draw object holding a single element made of all its nodes.
    for (const DemoSample& s : kSamples)
        addElement(window, s.type, s.nbrNodes, &s.nodes[0][0]);
    OrvDrawObject* vertex = make(window, ORV_DRAW_VERTEX);
    // The vertex sample is attached as one point with no elements, so neither node array is
    // needed.
    window.attachData(vertex, 1, kVertexSample, 0, static_cast<const int*>(nullptr),
                      static_cast<const int*>(nullptr));

    for (int d = 1; d <= maxDegree; d++) {
        // Degree d is placed in row y = d - 1 and at height z = 1 - 0.5 (d - 1). For example, d =
        // 1 gives y = 0, z = 1, and d = 4 gives y = 3, z = -0.5.
        const double y = d - 1, z = 1 - 0.5 * (d - 1);
        // The triangles span x from 3 to 4. Their first vertex (3, y) is the point the field's
        // distance is measured from.
        const double tri[9] = {3, y, z, 4, y, z, 3, y + 1, z};
        m_fieldTriangles.push_back(addFieldElement(window, ORV_DEMO_TRIANGLE, tri, d));
    }
    for (int d = 1; d <= maxDegree; d++) {
        const double y = d - 1, z = 1 - 0.5 * (d - 1);
        // The quadrilaterals span x from 4 to 5 and share the edge x = 4 with the triangles. Their
        // first corner is (5, y), so the field's distance is measured from x = 5.
        const double quad[12] = {5, y, z, 4, y, z, 4, y + 1, z, 5, y + 1, z};
        m_fieldQuads.push_back(addFieldElement(window, ORV_DEMO_QUADRILATERAL, quad, d));
    }

    // The view turns about the vertex sample, and this is set only after every object is in place.
    window.setRotationCenter(kVertexSample);
}

// ------------------------------------------------------------------ mode ----

int runDemo(const QSurfaceFormat& format, bool full)
{
    OrvDemoCatalogue catalogue; // outlives the window, which points to its objects
    OrvSceneWindow window(format);
    window.resize(800, 600);
    window.show();
    // The catalogue is built only after the window is shown and its GL setup has been waited for.
    window.waitForOpenGLInit();
    std::cout << (full ? "  Launching demo full version !" : "  Launching demo version !")
              << std::endl;
    // The field elements go up to degree 4 in "-demo" and up to degree 10 in "-demofull".
    catalogue.build(window, full ? OrvDemoCatalogue::kFullDegree : OrvDemoCatalogue::kDemoDegree);
    window.renderNow();
    // From here on, control stays in the application's event loop until that loop returns.
    return QCoreApplication::exec();
}
