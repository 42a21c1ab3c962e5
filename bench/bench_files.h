// Benchmark input files shared by the benchmarks of several layers.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

namespace belune_bench {

// Path of the benchmark tetrahedral mesh: a structured grid of 100^3
// vertices whose 99^3 cubes are split into 6 tetrahedra each (1,000,000
// vertices, 5,821,794 tetrahedra), in format version 2, binary ".meshb"
// (about 140 MB) or its ASCII ".mesh" twin. The file is written once, by
// plain stdio code, into $TMPDIR (else /tmp) and reused while it exists.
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
// triangles in random order, as users' files come. Written once into
// $TMPDIR (else /tmp) and reused; an empty string when it cannot be written.
std::string triMeshFile(int degree);

// Triangles of those meshes.
constexpr long kTriMeshP1Triangles = 2L * 707 * 707;
constexpr long kTriMeshP2Triangles = 2L * 224 * 224;

// Paths of the batch-frame benchmark's mesh: about 1,000,000 P1 tetrahedra
// (6 x 55^3 on 56^3 vertices) in four references, vertices and elements in
// random order, binary version 4, and its scalar field at the vertices.
// Written once into $TMPDIR (else /tmp); false when they cannot be written.
bool movieTetFiles(std::string& mesh, std::string& sol);

} // namespace belune_bench
