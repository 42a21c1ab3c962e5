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

} // namespace belune_bench
