// A planar ASCII mesh of an m x m grid of vertices, its 2 (m-1)^2 triangles,
// its (m-1)^2 / 4 quadrilaterals and the 4 (m-1) boundary edges, written the
// way a test asks: the triangles correctly, or as a generator that writes
// every node of a P3 triangle under "Triangles" does (10 node numbers per
// line), or with their values wrapped over two text lines, or followed by
// text of its own. Shared by the keyword-file and mesh-library tests.
// Header-only.
#pragma once

#include <string>

namespace gridmesh {

struct Layout {
    int m = 23;                 // vertices per side
    bool p3Nodes = false;       // 10 node numbers per triangle line
    bool wrapped = false;       // each triangle line over two text lines
    std::string afterTriangles; // text between the triangle lines and the next keyword
    bool trianglesLast = false; // "Triangles" ends the file (no "End")
};

inline int vertex(int m, int i, int j) { return 1 + i + m * j; }

inline int triangleCount(int m) { return 2 * (m - 1) * (m - 1); }

// Nodes of triangle t (0-based) and its reference.
inline void triangle(int m, int t, int nod[3], int* ref)
{
    const int c = t / 2, i = c % (m - 1), j = c / (m - 1);
    if (t % 2 == 0) {
        nod[0] = vertex(m, i, j);
        nod[1] = vertex(m, i + 1, j);
        nod[2] = vertex(m, i + 1, j + 1);
    } else {
        nod[0] = vertex(m, i, j);
        nod[1] = vertex(m, i + 1, j + 1);
        nod[2] = vertex(m, i, j + 1);
    }
    *ref = 1 + t % 5;
}

inline std::string text(const Layout& l)
{
    const int m = l.m;
    std::string s =
        "MeshVersionFormatted 2\nDimension 2\n\nVertices\n" + std::to_string(m * m) + "\n";
    for (int j = 0; j < m; j++)
        for (int i = 0; i < m; i++)
            s += std::to_string(i) + " " + std::to_string(j) + " " +
                 std::to_string(1 + (i + j) % 3) + "\n";
    std::string tris = "\nTriangles\n" + std::to_string(triangleCount(m)) + "\n";
    for (int t = 0; t < triangleCount(m); t++) {
        int nod[3], ref;
        triangle(m, t, nod, &ref);
        std::string line = std::to_string(nod[0]) + " " + std::to_string(nod[1]);
        line += l.wrapped ? "\n  " : " ";
        line += std::to_string(nod[2]);
        // The 7 further nodes of a P3 triangle (any vertex numbers will do).
        if (l.p3Nodes)
            for (int k = 0; k < 7; k++)
                line += " " + std::to_string(1 + (nod[k % 3] + k) % (m * m));
        tris += line + " " + std::to_string(ref) + "\n";
    }
    tris += l.afterTriangles;
    std::string rest = "\nQuadrilaterals\n" + std::to_string((m - 1) / 2 * ((m - 1) / 2)) + "\n";
    for (int j = 0; j + 1 < m; j += 2)
        for (int i = 0; i + 1 < m; i += 2)
            rest += std::to_string(vertex(m, i, j)) + " " + std::to_string(vertex(m, i + 1, j)) +
                    " " + std::to_string(vertex(m, i + 1, j + 1)) + " " +
                    std::to_string(vertex(m, i, j + 1)) + " 9\n";
    rest += "\nEdges\n" + std::to_string(4 * (m - 1)) + "\n";
    for (int k = 0; k + 1 < m; k++) {
        rest +=
            std::to_string(vertex(m, k, 0)) + " " + std::to_string(vertex(m, k + 1, 0)) + " 1\n";
        rest += std::to_string(vertex(m, m - 1, k)) + " " +
                std::to_string(vertex(m, m - 1, k + 1)) + " 2\n";
        rest += std::to_string(vertex(m, k + 1, m - 1)) + " " +
                std::to_string(vertex(m, k, m - 1)) + " 3\n";
        rest +=
            std::to_string(vertex(m, 0, k + 1)) + " " + std::to_string(vertex(m, 0, k)) + " 4\n";
    }
    return l.trianglesLast ? s + rest + tris : s + tris + rest + "\nEnd\n";
}

} // namespace gridmesh
