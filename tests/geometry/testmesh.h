// In-memory test meshes for the geometry tests: a builder that fills an
// OrvObject exactly as the loader would (records numbered from 1), and
// structured generators of tetrahedra, hexahedra, prisms and pyramids.
#ifndef BELUNE_TESTS_GEOMETRY_TESTMESH_H
#define BELUNE_TESTS_GEOMETRY_TESTMESH_H

#include <array>
#include <functional>
#include <map>
#include <vector>

#include "meshlib/meshlib.h"
#include "tests/support/polygon_area.h"

namespace testmesh {

struct Builder {
    std::vector<std::array<double, 3>> ver; // vertex v at ver[v - 1]
    std::map<int, std::vector<int>> nodes;  // entity code -> flat node numbers
    std::map<int, std::vector<int>> refs;   // entity code -> one reference per element

    int addVertex(double x, double y, double z);
    // Appends an element of code typ; returns its number (from 1).
    int addElement(int typ, const std::vector<int>& nod, int ref = 1);
    int count(int typ) const;
    // A new record holding copies of everything (free with orv_FreeInterface).
    OrvObject* build() const;
};

// Unique pointer-like holder that frees the record.
struct Mesh {
    OrvObject* obj = nullptr;
    explicit Mesh(OrvObject* o)
        : obj(o)
    { }
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;
    ~Mesh()
    {
        if (obj)
            orv_FreeInterface(&obj);
    }
    OrvObject* get() const { return obj; }
};

// Structured grid of n x n x n cells on [0, size]^3, vertex (i, j, k) has
// number 1 + i + (n + 1)(j + (n + 1) k). refOf(i, j, k) gives each cell's
// reference (default 1).
using RefFn = std::function<int(int, int, int)>;

// Hexahedra (code 10), one per cell, vertex order of the reference cube.
Builder hexGrid(int n, double size = 1.0, RefFn refOf = nullptr);
// Tetrahedra (code 7), six per cell around the cell's main diagonal, so that
// neighbouring cells match.
Builder tetGrid(int n, double size = 1.0, RefFn refOf = nullptr);
// Prisms (code 9), two per cell, split along the diagonal of the xy face.
Builder prismGrid(int n, double size = 1.0, RefFn refOf = nullptr);
// Pyramids (code 8), six per cell with an apex at the cell centre.
Builder pyramidGrid(int n, double size = 1.0, RefFn refOf = nullptr);

// The tetrahedron (0,0,0) (1,0,0) (0,1,0) (0,0,1) (code 7, reference 1).
Builder unitTetrahedron();

// Area vector of the polygon of nv points p (3 doubles each).
using polygon::areaVector;

// Raises every tetrahedron (code 7) of b to degree 2 (code 14): the middle
// node of each edge is shared, placed at the edge middle moved by bend(p).
Builder toP2(const Builder& b,
             std::function<std::array<double, 3>(std::array<double, 3>)> bend = nullptr);

// Adds the faces of the volume elements of code typ that belong to one
// element only as surface elements (triangles code 4, quadrilaterals code
// 6), with the face's vertices rotated by rot and reversed when flip.
void addBoundarySurface(Builder& b, int typ, int rot = 0, bool flip = false, int ref = 1);

} // namespace testmesh

#endif
