#include "testmeshes.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <numeric>
#include <random>
#include <utility>

namespace {

// Corners of a cell of the cube's grid, as offsets of its lowest corner.
const int kCellCorner[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                               {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};

// The (n + 1)^3 vertices of the unit cube's grid, vertex (i, j, k) numbered
// 1 + i + (n + 1) (j + (n + 1) k).
std::vector<std::array<double, 3>> gridVertices(int n)
{
    std::vector<std::array<double, 3>> v;
    for (int k = 0; k <= n; k++)
        for (int j = 0; j <= n; j++)
            for (int i = 0; i <= n; i++)
                v.push_back({static_cast<double>(i) / n, static_cast<double>(j) / n,
                             static_cast<double>(k) / n});
    return v;
}

} // namespace

TetGrid tetGrid(int n, const std::function<int(int, int, int)>& refOfCell)
{
    const auto& corner = kCellCorner;
    static const int split[6][4] = {{0, 1, 2, 6}, {0, 2, 3, 6}, {0, 3, 7, 6},
                                    {0, 7, 4, 6}, {0, 4, 5, 6}, {0, 5, 1, 6}};
    TetGrid g;
    g.n = n;
    auto id = [n](int i, int j, int k) { return 1 + i + (n + 1) * (j + (n + 1) * k); };
    g.vertices = gridVertices(n);
    // Faces met once are on the boundary; key: the sorted vertices.
    std::map<std::array<int, 3>, std::array<int, 4>> faces;
    for (int k = 0; k < n; k++)
        for (int j = 0; j < n; j++)
            for (int i = 0; i < n; i++) {
                int v[8];
                for (int c = 0; c < 8; c++)
                    v[c] = id(i + corner[c][0], j + corner[c][1], k + corner[c][2]);
                const int ref = refOfCell(i, j, k);
                for (const auto& t : split) {
                    g.tets.push_back({v[t[0]], v[t[1]], v[t[2]], v[t[3]], ref});
                    static const int local[4][3] = {{1, 2, 3}, {0, 3, 2}, {0, 1, 3}, {0, 2, 1}};
                    for (const auto& f : local) {
                        std::array<int, 3> key = {v[t[f[0]]], v[t[f[1]]], v[t[f[2]]]};
                        std::array<int, 4> face = {key[0], key[1], key[2], ref};
                        std::sort(key.begin(), key.end());
                        auto it = faces.find(key);
                        if (it == faces.end())
                            faces.emplace(key, face);
                        else
                            faces.erase(it);
                    }
                }
            }
    for (const auto& f : faces)
        g.triangles.push_back(f.second);
    return g;
}

namespace {

std::string header() { return "MeshVersionFormatted 2\n\nDimension 3\n\n"; }

} // namespace

std::string meshText(const TetGrid& g, bool withTriangles)
{
    std::string s = header();
    char line[256];
    s += "Vertices\n" + std::to_string(g.vertices.size()) + "\n";
    for (const auto& v : g.vertices) {
        snprintf(line, sizeof line, "%.17g %.17g %.17g 0\n", v[0], v[1], v[2]);
        s += line;
    }
    s += "\nTetrahedra\n" + std::to_string(g.tets.size()) + "\n";
    for (const auto& t : g.tets) {
        snprintf(line, sizeof line, "%d %d %d %d %d\n", t[0], t[1], t[2], t[3], t[4]);
        s += line;
    }
    if (withTriangles) {
        s += "\nTriangles\n" + std::to_string(g.triangles.size()) + "\n";
        for (const auto& t : g.triangles) {
            snprintf(line, sizeof line, "%d %d %d %d\n", t[0], t[1], t[2], t[3]);
            s += line;
        }
    }
    return s + "\nEnd\n";
}

std::string vertexFieldText(const TetGrid& g,
                            const std::function<double(double, double, double)>& f)
{
    return pointFieldText(g.vertices, f);
}

std::string pointFieldText(const std::vector<std::array<double, 3>>& points,
                           const std::function<double(double, double, double)>& f)
{
    std::string s = header() + "SolAtVertices\n" + std::to_string(points.size()) + "\n1 1\n";
    char line[64];
    for (const auto& v : points) {
        snprintf(line, sizeof line, "%.17g\n", f(v[0], v[1], v[2]));
        s += line;
    }
    return s + "\nEnd\n";
}

std::string tetFieldText(const TetGrid& g, const std::function<double(int, int)>& f)
{
    std::string s = header() + "SolAtTetrahedra\n" + std::to_string(g.tets.size()) + "\n1 1\n";
    char line[64];
    for (size_t e = 0; e < g.tets.size(); e++) {
        snprintf(line, sizeof line, "%.17g\n", f(static_cast<int>(e) + 1, g.tets[e][4]));
        s += line;
    }
    return s + "\nEnd\n";
}

TetGridP2 quadraticTetGrid(const TetGrid& g)
{
    static const int edges[6][2] = {{0, 1}, {1, 2}, {2, 0}, {0, 3}, {1, 3}, {2, 3}};
    TetGridP2 q;
    q.nodes = g.vertices;
    // One node per edge, shared by the tetrahedra around it; key: the sorted ends.
    std::map<std::pair<int, int>, int> middle;
    for (const auto& t : g.tets) {
        std::array<int, 11> p{};
        for (int c = 0; c < 4; c++)
            p[c] = t[c];
        for (int e = 0; e < 6; e++) {
            const int a = t[edges[e][0]], b = t[edges[e][1]];
            const auto key = std::make_pair(std::min(a, b), std::max(a, b));
            auto it = middle.find(key);
            if (it == middle.end()) {
                const auto& u = g.vertices[a - 1];
                const auto& v = g.vertices[b - 1];
                q.nodes.push_back({(u[0] + v[0]) / 2, (u[1] + v[1]) / 2, (u[2] + v[2]) / 2});
                it = middle.emplace(key, static_cast<int>(q.nodes.size())).first;
            }
            p[4 + e] = it->second;
        }
        p[10] = t[4];
        q.tets.push_back(p);
    }
    return q;
}

namespace {

std::string verticesText(const std::vector<std::array<double, 3>>& points)
{
    std::string s = "Vertices\n" + std::to_string(points.size()) + "\n";
    char line[96];
    for (const auto& v : points) {
        snprintf(line, sizeof line, "%.17g %.17g %.17g 0\n", v[0], v[1], v[2]);
        s += line;
    }
    return s;
}

template <size_t N>
std::string elementsText(const char* keyword, const std::vector<std::array<int, N>>& elements)
{
    std::string s = "\n" + std::string(keyword) + "\n" + std::to_string(elements.size()) + "\n";
    for (const auto& e : elements) {
        for (size_t k = 0; k < N; k++)
            s += std::to_string(e[k]) + (k + 1 < N ? " " : "\n");
    }
    return s;
}

} // namespace

std::string quadraticMeshText(const TetGridP2& g)
{
    return header() + verticesText(g.nodes) + elementsText("TetrahedraP2", g.tets) + "\nEnd\n";
}

PyramidGrid pyramidGrid(int n)
{
    const auto& corner = kCellCorner;
    static const int faces[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 5, 4},
                                    {3, 2, 6, 7}, {0, 3, 7, 4}, {1, 2, 6, 5}};
    PyramidGrid g;
    auto id = [n](int i, int j, int k) { return 1 + i + (n + 1) * (j + (n + 1) * k); };
    g.vertices = gridVertices(n);
    for (int k = 0; k < n; k++)
        for (int j = 0; j < n; j++)
            for (int i = 0; i < n; i++) {
                g.vertices.push_back({(i + 0.5) / n, (j + 0.5) / n, (k + 0.5) / n});
                const int apex = static_cast<int>(g.vertices.size());
                const auto& c = g.vertices.back();
                for (const auto& f : faces) {
                    std::array<int, 6> p{};
                    for (int m = 0; m < 4; m++)
                        p[m] = id(i + corner[f[m]][0], j + corner[f[m]][1], k + corner[f[m]][2]);
                    // The base turns counter-clockwise seen from the apex.
                    const auto& a = g.vertices[p[0] - 1];
                    const auto& b = g.vertices[p[1] - 1];
                    const auto& d = g.vertices[p[3] - 1];
                    const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
                    const double v[3] = {d[0] - a[0], d[1] - a[1], d[2] - a[2]};
                    const double nrm[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                                           u[0] * v[1] - u[1] * v[0]};
                    if (nrm[0] * (c[0] - a[0]) + nrm[1] * (c[1] - a[1]) + nrm[2] * (c[2] - a[2]) <
                        0)
                        std::swap(p[1], p[3]);
                    p[4] = apex;
                    p[5] = 1;
                    g.pyramids.push_back(p);
                }
            }
    return g;
}

std::string pyramidMeshText(const PyramidGrid& g)
{
    return header() + verticesText(g.vertices) + elementsText("Pyramids", g.pyramids) + "\nEnd\n";
}

std::string pyramidFieldText(const PyramidGrid& g, int degree,
                             const std::function<double(int, int)>& f)
{
    const int nodes = (degree + 1) * (degree + 2) * (2 * degree + 3) / 6;
    std::string s = header() + "HOSolAtPyramidsP1\n" + std::to_string(g.pyramids.size()) +
                    "\n1 1\n" + std::to_string(degree) + " " + std::to_string(nodes) + "\n";
    char value[32];
    for (size_t e = 1; e <= g.pyramids.size(); e++) {
        for (int k = 0; k < nodes; k++) {
            snprintf(value, sizeof value, "%.17g%c", f(static_cast<int>(e), k),
                     k + 1 < nodes ? ' ' : '\n');
            s += value;
        }
    }
    return s + "\nEnd\n";
}

namespace {

// Puts the points in a random order; returns, for each point's old number
// from 1, its new number (at index old - 1).
std::vector<int> shufflePoints(std::vector<std::array<double, 3>>& points, std::mt19937& random)
{
    std::vector<int> newNumber(points.size());
    std::iota(newNumber.begin(), newNumber.end(), 1);
    std::shuffle(newNumber.begin(), newNumber.end(), random);
    std::vector<std::array<double, 3>> moved(points.size());
    for (size_t v = 0; v < moved.size(); v++)
        moved[newNumber[v] - 1] = points[v];
    points = moved;
    return newNumber;
}

// The first `nodes` point numbers of each element, renumbered.
template <size_t N>
void renumber(std::vector<std::array<int, N>>& elements, int nodes,
              const std::vector<int>& newNumber)
{
    for (auto& e : elements)
        for (int c = 0; c < nodes; c++)
            e[c] = newNumber[e[c] - 1];
}

} // namespace

void shuffleTetGrid(TetGrid& g, unsigned seed, double jitter)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> move(-jitter / g.n, jitter / g.n);
    for (auto& v : g.vertices)
        for (double& c : v)
            if (c > 0 && c < 1)
                c += move(random);
    const std::vector<int> newNumber = shufflePoints(g.vertices, random);
    renumber(g.tets, 4, newNumber);
    renumber(g.triangles, 3, newNumber);
    std::shuffle(g.tets.begin(), g.tets.end(), random);
}

TriangleGridP2 quadraticTriangleGrid(int n, unsigned seed)
{
    // Nodes on the grid of half cells, numbered from 1 before shuffling.
    const int m = 2 * n + 1;
    auto id = [m](int i, int j) { return 1 + i + m * j; };
    TriangleGridP2 g;
    for (int j = 0; j < m; j++)
        for (int i = 0; i < m; i++)
            g.nodes.push_back(
                {static_cast<double>(i) / (2 * n), static_cast<double>(j) / (2 * n), 0});
    auto triangle = [&](std::array<int, 2> a, std::array<int, 2> b, std::array<int, 2> c) {
        auto mid = [&](std::array<int, 2> p, std::array<int, 2> q) {
            return id((p[0] + q[0]) / 2, (p[1] + q[1]) / 2);
        };
        g.triangles.push_back(
            {id(a[0], a[1]), id(b[0], b[1]), id(c[0], c[1]), mid(a, b), mid(b, c), mid(c, a), 1});
    };
    for (int j = 0; j < n; j++)
        for (int i = 0; i < n; i++) {
            const int x0 = 2 * i, y0 = 2 * j, x1 = x0 + 2, y1 = y0 + 2;
            triangle({x0, y0}, {x1, y0}, {x0, y1});
            triangle({x1, y1}, {x0, y1}, {x1, y0});
        }
    std::mt19937 random(seed);
    renumber(g.triangles, 6, shufflePoints(g.nodes, random));
    std::shuffle(g.triangles.begin(), g.triangles.end(), random);
    return g;
}

std::string quadraticTriangleMeshText(const TriangleGridP2& g)
{
    std::string s = "MeshVersionFormatted 2\n\nDimension 2\n\nVertices\n" +
                    std::to_string(g.nodes.size()) + "\n";
    char line[96];
    for (const auto& v : g.nodes) {
        snprintf(line, sizeof line, "%.17g %.17g 0\n", v[0], v[1]);
        s += line;
    }
    return s + elementsText("TrianglesP2", g.triangles) + "\nEnd\n";
}
