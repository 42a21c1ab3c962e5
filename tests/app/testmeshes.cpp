#include "testmeshes.h"

#include <algorithm>
#include <cstdio>
#include <map>

TetGrid tetGrid(int n, const std::function<int(int, int, int)>& refOfCell)
{
    static const int corner[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                     {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    static const int split[6][4] = {{0, 1, 2, 6}, {0, 2, 3, 6}, {0, 3, 7, 6},
                                    {0, 7, 4, 6}, {0, 4, 5, 6}, {0, 5, 1, 6}};
    TetGrid g;
    g.n = n;
    auto id = [n](int i, int j, int k) { return 1 + i + (n + 1) * (j + (n + 1) * k); };
    for (int k = 0; k <= n; k++)
        for (int j = 0; j <= n; j++)
            for (int i = 0; i <= n; i++)
                g.vertices.push_back({static_cast<double>(i) / n, static_cast<double>(j) / n,
                                      static_cast<double>(k) / n});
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
    std::string s = header() + "SolAtVertices\n" + std::to_string(g.vertices.size()) + "\n1 1\n";
    char line[64];
    for (const auto& v : g.vertices) {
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
