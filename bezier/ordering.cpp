// High-order node orderings: the node-to-lattice tables of every shape and
// degree 1 to 10, built from the ordering rule, their inverses, and the
// position routines that rank a lattice point in the shape's lexicographic
// enumeration.
//
// The rule: vertices first, then the inner nodes of each edge (from its
// first vertex), then the inner nodes of each face (a smaller triangle or
// quadrilateral laid onto the face through its listed corners), then the
// interior as a smaller element of the same shape shifted inwards (the
// prism's interior in layers taken alternately from the bottom and the top).
#include "bezier/bezier.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

typedef std::vector<int> Point;       // lattice coefficients of one node
typedef std::vector<Point> PointList; // nodes in node order

const int kCoefficients[ORV_SHAPE_COUNT] = {1, 3, 2, 4, 3, 4, 3};
const int kVertices[ORV_SHAPE_COUNT] = {2, 3, 4, 4, 5, 6, 8};

// Triangle of degree d in node order, every point shifted by `off`.
void triangleOrder(int d, int off, PointList& out)
{
    if (d < 0)
        return;
    if (d == 0) {
        out.push_back({off, off, off});
        return;
    }
    out.push_back({d + off, off, off});
    out.push_back({off, d + off, off});
    out.push_back({off, off, d + off});
    for (int k = 1; k < d; ++k)
        out.push_back({d - k + off, k + off, off});
    for (int k = 1; k < d; ++k)
        out.push_back({off, d - k + off, k + off});
    for (int k = 1; k < d; ++k)
        out.push_back({k + off, off, d - k + off});
    triangleOrder(d - 3, off + 1, out);
}

// Quadrilateral of degree d in node order, shifted by (off, off).
void quadOrder(int d, int off, PointList& out)
{
    if (d < 0)
        return;
    if (d == 0) {
        out.push_back({off, off});
        return;
    }
    out.push_back({off, off});
    out.push_back({d + off, off});
    out.push_back({d + off, d + off});
    out.push_back({off, d + off});
    for (int k = 1; k < d; ++k)
        out.push_back({k + off, off});
    for (int k = 1; k < d; ++k)
        out.push_back({d + off, k + off});
    for (int k = 1; k < d; ++k)
        out.push_back({d - k + off, d + off});
    for (int k = 1; k < d; ++k)
        out.push_back({off, d - k + off});
    quadOrder(d - 2, off + 1, out);
}

// Description of a volume shape for the generic rule.
struct VolumeShape {
    std::vector<Point> vertices; // at degree 1 (scaled by d)
    std::vector<std::pair<int, int>> edges;
    std::vector<std::vector<int>> faces; // 3 or 4 corners each
};

VolumeShape volumeShape(int shape)
{
    VolumeShape s;
    switch (shape) {
    case OrvShapeTetrahedron:
        s.vertices = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
        s.edges = {{0, 1}, {1, 2}, {2, 0}, {0, 3}, {1, 3}, {2, 3}};
        s.faces = {{0, 1, 2}, {0, 1, 3}, {1, 2, 3}, {2, 0, 3}};
        break;
    case OrvShapePyramid:
        s.vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}};
        s.edges = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {0, 4}, {1, 4}, {2, 4}, {3, 4}};
        s.faces = {{0, 1, 2, 3}, {0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 0, 4}};
        break;
    case OrvShapePrism:
        s.vertices = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0},
                      {1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
        s.edges = {{0, 1}, {1, 2}, {2, 0}, {3, 4}, {4, 5}, {5, 3}, {0, 3}, {1, 4}, {2, 5}};
        s.faces = {{0, 1, 2}, {3, 4, 5}, {0, 1, 4, 3}, {1, 2, 5, 4}, {2, 0, 3, 5}};
        break;
    case OrvShapeHexahedron:
        s.vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                      {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
        s.edges = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                   {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
        s.faces = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 5, 4},
                   {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
        break;
    default:
        assert(false);
    }
    return s;
}

void volumeOrder(int shape, int d, int off, PointList& out);

// Interior of a volume shape of degree d (every point shifted by `off`).
void volumeInterior(int shape, int d, int off, PointList& out)
{
    switch (shape) {
    case OrvShapeTetrahedron:
        volumeOrder(shape, d - 4, off + 1, out);
        break;
    case OrvShapePyramid:
    case OrvShapeHexahedron:
        volumeOrder(shape, d - (shape == OrvShapePyramid ? 3 : 2), off + 1, out);
        break;
    case OrvShapePrism: {
        // Layers h = 1, d-1, 2, d-2, ... ending in the middle, each holding a
        // triangle of degree d - 3 shifted by one in every coefficient.
        PointList layer;
        triangleOrder(d - 3, 1, layer);
        for (int lo = 1, hi = d - 1; lo <= hi; ++lo, --hi) {
            for (const Point& p : layer)
                out.push_back({p[0] + off, p[1] + off, p[2] + off, lo + off});
            if (hi != lo)
                for (const Point& p : layer)
                    out.push_back({p[0] + off, p[1] + off, p[2] + off, hi + off});
        }
        break;
    }
    default:
        assert(false);
    }
}

// Volume shape of degree d in node order, every coefficient shifted by off
// (a shifted prism is never needed, its interior being layered).
void volumeOrder(int shape, int d, int off, PointList& out)
{
    if (d < 0)
        return;
    const int nc = kCoefficients[shape];
    if (d == 0) {
        out.push_back(Point(nc, off));
        return;
    }
    const VolumeShape s = volumeShape(shape);
    std::vector<Point> v(s.vertices.size(), Point(nc));
    for (size_t i = 0; i < v.size(); ++i)
        for (int c = 0; c < nc; ++c)
            v[i][c] = s.vertices[i][c] * d;
    auto shifted = [&](Point p) {
        for (int& x : p)
            x += off;
        return p;
    };
    // 1. vertices
    for (const Point& p : v)
        out.push_back(shifted(p));
    // 2. edges, each from its first vertex: A + s(B - A)/d
    for (const auto& e : s.edges)
        for (int t = 1; t < d; ++t) {
            Point p(nc);
            for (int c = 0; c < nc; ++c)
                p[c] = v[e.first][c] + t * (v[e.second][c] - v[e.first][c]) / d;
            out.push_back(shifted(p));
        }
    // 3. faces, a smaller triangle or quadrilateral laid through the corners
    for (const auto& f : s.faces) {
        PointList small;
        if (f.size() == 3) {
            triangleOrder(d - 3, 0, small);
            for (const Point& q : small) {
                Point p(nc);
                for (int c = 0; c < nc; ++c)
                    p[c] = ((q[0] + 1) * v[f[0]][c] + (q[1] + 1) * v[f[1]][c] +
                            (q[2] + 1) * v[f[2]][c]) /
                           d;
                out.push_back(shifted(p));
            }
        } else {
            quadOrder(d - 2, 0, small);
            for (const Point& q : small) {
                Point p(nc);
                for (int c = 0; c < nc; ++c)
                    p[c] = v[f[0]][c] + ((q[0] + 1) * (v[f[1]][c] - v[f[0]][c]) +
                                         (q[1] + 1) * (v[f[3]][c] - v[f[0]][c])) /
                                            d;
                out.push_back(shifted(p));
            }
        }
    }
    // 4. interior
    volumeInterior(shape, d, off, out);
}

PointList shapeOrder(int shape, int d)
{
    PointList out;
    switch (shape) {
    case OrvShapeEdge:
        out.push_back({0});
        out.push_back({d});
        for (int a = 1; a < d; ++a)
            out.push_back({a});
        break;
    case OrvShapeTriangle:
        triangleOrder(d, 0, out);
        break;
    case OrvShapeQuadrilateral:
        quadOrder(d, 0, out);
        break;
    default:
        volumeOrder(shape, d, 0, out);
        break;
    }
    return out;
}

// All 70 tables of each family, built once on first use.
struct OrderingTables {
    std::vector<int> nodeToLattice[ORV_SHAPE_COUNT][ORV_MAX_DEGREE + 1];
    std::vector<int> latticeToNode[ORV_SHAPE_COUNT][ORV_MAX_DEGREE + 1];

    OrderingTables()
    {
        for (int shape = 0; shape < ORV_SHAPE_COUNT; ++shape)
            for (int d = ORV_MIN_DEGREE; d <= ORV_MAX_DEGREE; ++d) {
                const PointList pts = shapeOrder(shape, d);
                const int n = orv_NodesPerElement(shape, d);
                assert((int)pts.size() == n);
                std::vector<int>& n2l = nodeToLattice[shape][d];
                std::vector<int>& l2n = latticeToNode[shape][d];
                n2l.reserve(pts.size() * kCoefficients[shape]);
                l2n.assign(n, -1);
                for (int node = 0; node < n; ++node) {
                    n2l.insert(n2l.end(), pts[node].begin(), pts[node].end());
                    const int pos = orv_LatticePosition(shape, pts[node].data(), d);
                    assert(pos >= 0 && pos < n && l2n[pos] == -1);
                    l2n[pos] = node;
                }
            }
    }
};

const OrderingTables& tables()
{
    static const OrderingTables t; // thread-safe one-time construction
    return t;
}

bool validShapeDegree(int shape, int degree)
{
    return shape >= 0 && shape < ORV_SHAPE_COUNT && degree >= ORV_MIN_DEGREE &&
           degree <= ORV_MAX_DEGREE;
}

[[noreturn]] void wrongCoefficients(const char* routine)
{
    fprintf(stderr, " #ERROR :%s wrong coefficients in input\n", routine);
    exit(1);
}

bool inRange(int v, int d) { return v >= 0 && v <= d; }

} // namespace

int orv_LatticeCoefficients(int shape)
{
    return shape >= 0 && shape < ORV_SHAPE_COUNT ? kCoefficients[shape] : 0;
}

int orv_VerticesPerElement(int shape)
{
    return shape >= 0 && shape < ORV_SHAPE_COUNT ? kVertices[shape] : 0;
}

int orv_NodesPerElement(int shape, int d)
{
    if (d < 0)
        return 0;
    switch (shape) {
    case OrvShapeEdge:
        return d + 1;
    case OrvShapeTriangle:
        return (d + 1) * (d + 2) / 2;
    case OrvShapeQuadrilateral:
        return (d + 1) * (d + 1);
    case OrvShapeTetrahedron:
        return (d + 1) * (d + 2) * (d + 3) / 6;
    case OrvShapePyramid:
        return (d + 1) * (d + 2) * (2 * d + 3) / 6;
    case OrvShapePrism:
        return (d + 1) * (d + 1) * (d + 2) / 2;
    case OrvShapeHexahedron:
        return (d + 1) * (d + 1) * (d + 1);
    default:
        return 0;
    }
}

const int* NodeToLattice(int shape, int degree)
{
    if (!validShapeDegree(shape, degree))
        return nullptr;
    return tables().nodeToLattice[shape][degree].data();
}

const int* LatticeToNode(int shape, int degree)
{
    if (!validShapeDegree(shape, degree))
        return nullptr;
    return tables().latticeToNode[shape][degree].data();
}

int posEdg(int a, int d)
{
    if (!inRange(a, d))
        wrongCoefficients("posEdg");
    return a;
}

int posTri(int i, int j, int k, int d)
{
    if (!inRange(i, d) || !inRange(j, d) || !inRange(k, d) || i + j + k != d)
        wrongCoefficients("posTri");
    return i * d - i * (i - 1) / 2 + (d - j);
}

int posQua(int x, int y, int d)
{
    if (!inRange(x, d) || !inRange(y, d))
        wrongCoefficients("posQua");
    return x * (d + 1) + y;
}

int posTet(int i, int j, int k, int l, int d)
{
    if (!inRange(i, d) || !inRange(j, d) || !inRange(k, d) || !inRange(l, d) || i + j + k + l != d)
        wrongCoefficients("posTet");
    auto q = [](int n) { return (n + 1) * (n + 2) * (n + 3) / 6; };
    const int r = d - i - j;
    return q(d) - q(d - i) + r * (r + 1) / 2 + k;
}

int posPri(int i, int j, int k, int h, int d)
{
    if (!inRange(i, d) || !inRange(j, d) || !inRange(k, d) || !inRange(h, d) || i + j + k != d)
        wrongCoefficients("posPri");
    return h * ((d + 1) * (d + 2) / 2) + (i * d - i * (i - 1) / 2 + (d - j));
}

int posHex(int x, int y, int z, int d) { return (x * (d + 1) + y) * (d + 1) + z; }

int posPyr(int x, int y, int z, int d)
{
    auto s = [](int n) { return n * (n + 1) * (2 * n + 1) / 6; };
    return s(d + 1) - s(d - z + 1) + (d - z - x) * (d - z + 1) + (d - z - y);
}

int orv_LatticePosition(int shape, const int* c, int d)
{
    switch (shape) {
    case OrvShapeEdge:
        return posEdg(c[0], d);
    case OrvShapeTriangle:
        return posTri(c[0], c[1], c[2], d);
    case OrvShapeQuadrilateral:
        return posQua(c[0], c[1], d);
    case OrvShapeTetrahedron:
        return posTet(c[0], c[1], c[2], c[3], d);
    case OrvShapePyramid:
        return posPyr(c[0], c[1], c[2], d);
    case OrvShapePrism:
        return posPri(c[0], c[1], c[2], c[3], d);
    case OrvShapeHexahedron:
        return posHex(c[0], c[1], c[2], d);
    default:
        return -1;
    }
}
