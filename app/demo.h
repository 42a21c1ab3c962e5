// The demo catalogue of the "-demo" and "-demofull" modes: a built-in set
// of elements shown in a plain scene window without any input file. One
// sample of each curved edge, triangle and quadrilateral kind of degree 1
// to 4 with hand-placed nodes, a vertex, and two columns of straight
// triangles and quadrilaterals that carry a smooth field of degree 1 to 4
// (or 1 to 10), coloured with a palette fixed at [-1, 1].
#ifndef BELUNE_APP_DEMO_H
#define BELUNE_APP_DEMO_H

#include <QSurfaceFormat>
#include <memory>
#include <vector>

class OrvDrawObject;
class OrvDrawPalette;
class OrvSceneWindow;

// Element kinds of computeDemoSolution.
#define ORV_DEMO_TRIANGLE 3
#define ORV_DEMO_QUADRILATERAL 4

// The demo field cos(pi r) at the nodes of one element, r being the distance
// in the x-y plane from the node to the element's first vertex. vertices
// holds x, y, z per vertex: 3 vertices for a triangle (kind 3), 4 corners
// P0..P3 for a quadrilateral (kind 4). The nodes are those of the element of
// that degree (1..10) in the node order of the ordering tables, triangle
// nodes at the barycentric points of their lattice coefficients and
// quadrilateral nodes at the bilinear points of theirs. Returns a new array
// (C allocator, the caller frees it) of (d + 1)(d + 2) / 2 or (d + 1)^2
// values. Another kind or degree prints one line naming it on standard
// error and ends the process with exit code 1.
double* computeDemoSolution(const double* vertices, int kind, int degree);

// The objects of a catalogue. It owns every object it makes and the range
// arrays the window points to, so it must outlive the window's use of them:
// destroy the window first.
class OrvDemoCatalogue {
public:
    // Highest field degree of "-demo" and of "-demofull".
    static const int kDemoDegree = 4;
    static const int kFullDegree = 10;

    OrvDemoCatalogue();
    OrvDemoCatalogue(const OrvDemoCatalogue&) = delete;
    OrvDemoCatalogue& operator=(const OrvDemoCatalogue&) = delete;
    ~OrvDemoCatalogue();

    // Builds the catalogue into window: its field state (one field, an
    // unknown range, iso-line width 1), the palette forced at -1..1 with its
    // bar, the geometry samples, the field triangles and quadrilaterals of
    // degree 1 to maxDegree with their solutions, and the rotation centre at
    // the vertex sample. Draws no frame. Call once per catalogue.
    void build(OrvSceneWindow& window, int maxDegree);

    OrvDrawPalette* palette() const { return m_palette; }
    // The field triangles and quadrilaterals, by degree from 1.
    const std::vector<OrvDrawObject*>& fieldTriangles() const { return m_fieldTriangles; }
    const std::vector<OrvDrawObject*>& fieldQuads() const { return m_fieldQuads; }

private:
    // A new draw object of the catalogue, reference 0, added to the window.
    OrvDrawObject* make(OrvSceneWindow& window, int type);
    // A new object of draw type `type` holding one element whose nodes are
    // all of nodes (n points) in order.
    OrvDrawObject* addElement(OrvSceneWindow& window, int type, int n, const double* nodes);
    // A straight triangle (kind 3) or quadrilateral (kind 4) with vertices
    // and the demo field of the degree on it.
    OrvDrawObject* addFieldElement(OrvSceneWindow& window, int kind, const double* vertices,
                                   int degree);

    std::vector<std::unique_ptr<OrvDrawObject>> m_objects; // everything made, owned
    OrvDrawPalette* m_palette = nullptr;                   // in m_objects
    std::vector<OrvDrawObject*> m_fieldTriangles;
    std::vector<OrvDrawObject*> m_fieldQuads;
    // Range arrays of the window's one field (entries 0 and 1).
    bool m_rangeKnown[2] = {false, false};
    float m_rangeMin[2] = {0, 0};
    float m_rangeMax[2] = {0, 0};
};

// The "-demo" (full false) or "-demofull" mode: a scene window of 800 by 600
// with the catalogue, drawn once, then the event loop of the running
// application. Returns the loop's result once the window is destroyed.
int runDemo(const QSurfaceFormat& format, bool full);

#endif
