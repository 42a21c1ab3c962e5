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

// The grid's tetrahedra of degree 2 with straight edges: a node at the
// middle of each edge, numbered after the grid's vertices. Nodes per
// tetrahedron: its corners, then edges 01, 12, 20, 03, 13, 23.
struct TetGridP2 {
    std::vector<std::array<double, 3>> nodes;
    std::vector<std::array<int, 11>> tets; // 10 nodes and the reference
};
TetGridP2 quadraticTetGrid(const TetGrid& g);
std::string quadraticMeshText(const TetGridP2& g);

// A scalar field at every point (vertices and edge nodes alike), f(x, y, z).
std::string pointFieldText(const std::vector<std::array<double, 3>>& points,
                           const std::function<double(double, double, double)>& f);

// The unit cube in n^3 cells, each cut into 6 pyramids from its faces to a
// vertex at its centre (numbered after the grid's vertices), reference 1.
struct PyramidGrid {
    std::vector<std::array<double, 3>> vertices;
    std::vector<std::array<int, 6>> pyramids; // base (turning about the apex), apex, reference
};
PyramidGrid pyramidGrid(int n);
std::string pyramidMeshText(const PyramidGrid& g);
// A field of the given degree on the pyramids, given per element node:
// f(element from 1, node from 0).
std::string pyramidFieldText(const PyramidGrid& g, int degree,
                             const std::function<double(int, int)>& f);

// The grid renumbered as mesh generators number theirs: vertices and
// tetrahedra in a random order (the same for a seed), the vertices inside
// the cube moved by up to `jitter` of a cell in each direction. The
// boundary triangles follow the vertices.
void shuffleTetGrid(TetGrid& g, unsigned seed, double jitter);

// The unit square in n x n cells of two P2 triangles each (straight
// sides, a node at the middle of each side), z = 0: nodes, then per
// triangle its corners, its side nodes 01, 12, 20 and a reference (1).
// Triangles and nodes come in a random order (the same for a seed).
struct TriangleGridP2 {
    std::vector<std::array<double, 3>> nodes;
    std::vector<std::array<int, 7>> triangles;
};
TriangleGridP2 quadraticTriangleGrid(int n, unsigned seed);
// The mesh file text of a 2-D mesh of P2 triangles.
std::string quadraticTriangleMeshText(const TriangleGridP2& g);

#endif
