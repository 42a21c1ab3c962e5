// Small mesh and solution files for the viewer's tests, written as ASCII
// keyword files by the test itself.
#ifndef BELUNE_TESTS_APP_TESTMESHES_H
#define BELUNE_TESTS_APP_TESTMESHES_H

#include <array>
#include <functional>
#include <string>
#include <vector>

// The unit cube cut into n^3 cells of 6 tetrahedra each (around the cell
// diagonal from its lowest to its highest corner), vertices numbered from 1.
struct TetGrid {
    int n = 0;
    std::vector<std::array<double, 3>> vertices;
    std::vector<std::array<int, 5>> tets;      // 4 vertices and the reference
    std::vector<std::array<int, 4>> triangles; // boundary triangles: 3 vertices and a reference
};

// refOfCell gives the reference of the tetrahedra of cell (i, j, k).
TetGrid tetGrid(int n, const std::function<int(int, int, int)>& refOfCell);

// The mesh file text; with the boundary triangles as surface elements when
// withTriangles is set.
std::string meshText(const TetGrid& g, bool withTriangles);

// A scalar field at the vertices, f(x, y, z).
std::string vertexFieldText(const TetGrid& g,
                            const std::function<double(double, double, double)>& f);

// A scalar field of one value per tetrahedron, f(index from 1, reference).
std::string tetFieldText(const TetGrid& g, const std::function<double(int, int)>& f);

#endif
