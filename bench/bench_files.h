// Benchmark input files shared by the benchmarks of several layers.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace belune_bench {

// Path of the benchmark tetrahedral mesh: a structured grid of 100^3
// vertices whose 99^3 cubes are split into 6 tetrahedra each (1,000,000
// vertices, 5,821,794 tetrahedra), in format version 2, binary ".meshb"
// (about 140 MB) or its ASCII ".mesh" twin. Made once (cachedFile).
// Returns an empty string when it cannot be written.
std::string tetMeshFile(bool ascii);

// Path of the file name in $TMPDIR (else /tmp), written once by write and
// reused while it exists. Returns an empty string when it cannot be written.
std::string cachedFile(const std::string& name, const std::function<bool(FILE*)>& write);

// Grid size and entity counts of that mesh.
constexpr int kTetGridVertices = 100;
constexpr long kTetMeshVertices = 1000000L;
constexpr long kTetMeshTetrahedra = 6L * 99 * 99 * 99;

// Path of a benchmark triangle mesh in format version 4 (64-bit integers
// and positions), binary ".meshb": a square grid split into triangles of
// degree 1 (about 1,000,000 triangles on 500,000 vertices) or degree 2
// (about 100,000 P2 triangles on 200,000 nodes), with vertices and
// triangles in random order, as users' files come. Made once (cachedFile);
// an empty string when it cannot be written.
std::string triMeshFile(int degree);

// Triangles of those meshes.
constexpr long kTriMeshP1Triangles = 2L * 707 * 707;
constexpr long kTriMeshP2Triangles = 2L * 224 * 224;

// Paths of the batch-frame benchmark's mesh: about 1,000,000 P1 tetrahedra
// (6 x 55^3 on 56^3 vertices) in four references, vertices and elements in
// random order, binary version 4, and its scalar field at the vertices.
// Written once into $TMPDIR (else /tmp); false when they cannot be written.
bool movieTetFiles(std::string& mesh, std::string& sol);

// The 6 tetrahedra of a cube around its diagonal from corner 0 to corner 6,
// the corners numbered as those of the reference hexahedron: (0,0,0),
// (1,0,0), (1,1,0), (0,1,0), then the same at z = 1. Neighbouring cubes
// split their shared faces alike.
extern const int kCubeTets[6][4];

// One element keyword of a mesh to write.
struct ElementBlock {
    int code =
        0; // keyword code: 6 "Triangles", 8 "Tetrahedra", 24 "TrianglesP2", 30 "TetrahedraP2"
    int nodes = 0;        // nodes per element
    std::vector<int> nod; // nodes per element x elements, vertex numbers from 1
    std::vector<int> ref; // one reference per element
};

// A mesh to write: vertex v (from 1) at crd[3(v - 1)], then the element
// keywords in file order.
struct MeshArrays {
    std::vector<double> crd;
    std::vector<int> verRef; // one per vertex
    std::vector<ElementBlock> blocks;
};

// Writes m as a 3-D keyword file of format version 2, 3 or 4 with plain
// stdio code (not the keyword-file library, so that the readers are measured
// on independent input): binary when the name ends in ".meshb", else ASCII.
// Returns true on success.
bool writeMesh(const std::string& path, const MeshArrays& m, int version);

// Path of the file name in $TMPDIR (else /tmp). A missing file is made by
// make(path) under a temporary name and renamed, so that later runs reuse it
// and an interrupted run leaves no partial file; the name should tell its
// content. Empty when it cannot be made.
std::string cachedFile(const std::string& name,
                       const std::function<bool(const std::string&)>& make);

// The same, the file written by write into an open stream.
std::string cachedFile(const std::string& name, const std::function<bool(FILE*)>& write);

} // namespace belune_bench
