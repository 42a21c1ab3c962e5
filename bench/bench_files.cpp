// Writes the benchmark meshes with plain stdio code (not the keyword-file
// library), so that the readers are measured on independent input.
#include "bench_files.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace belune_bench {

// Splits a cube into six tetrahedra that all share the diagonal from corner 0 to corner 6, with
// the corner numbering built in tetMeshFile. The other two corners of each tetrahedron are
// consecutive in the cycle 1, 2, 3, 7, 4, 5, so neighbouring cubes split their shared faces the
// same way.
const int kCubeTets[6][4] = {{0, 1, 2, 6}, {0, 2, 3, 6}, {0, 3, 7, 6},
                             {0, 7, 4, 6}, {0, 4, 5, 6}, {0, 5, 1, 6}};

namespace {

const int kVertices = 4, kEnd = 54, kDimension = 3;

// Maps the element codes this writer accepts to their ASCII keywords; any other code gives
// nullptr, and writeMesh rejects such blocks before anything is written.
const char* keywordName(int code)
{
    switch (code) {
    case 6:
        return "Triangles";
    case 8:
        return "Tetrahedra";
    case 24:
        return "TrianglesP2";
    case 30:
        return "TetrahedraP2";
    default:
        return nullptr;
    }
}

// Binary writer: positions are 4 bytes up to version 2, else 8; integers are
// 4 bytes up to version 3, else 8; reals are doubles.
struct BinaryOut {
    FILE* f;
    int version;
    // Sticky: once a write fails, the && short-circuit skips every later write.
    bool ok = true;

    void i32(int32_t v) { ok = ok && fwrite(&v, 4, 1, f) == 1; }
    // Written in native byte order: 8 bytes from version 4, otherwise truncated to 32 bits.
    void integer(int64_t v)
    {
        if (version >= 4)
            ok = ok && fwrite(&v, 8, 1, f) == 1;
        else
            i32((int32_t)v);
    }
    void position(int64_t v)
    {
        if (version >= 3)
            ok = ok && fwrite(&v, 8, 1, f) == 1;
        else
            i32((int32_t)v);
    }
    // These sizes let writeBinary compute record lengths before writing them.
    int64_t posBytes() const { return version >= 3 ? 8 : 4; }
    int64_t intBytes() const { return version >= 4 ? 8 : 4; }
};

// Writes the binary layout: two 4-byte header words, then records, each made of a code, the file
// position of the next record and a body. Each position is computed ahead of the body from the
// sizes below, so it must match what is then written. Example at version 2 with 10 vertices: the
// Dimension record starts at 8 and next(4) gives 20; the Vertices body is 4 + 10 * (24 + 4) = 284,
// so the next record starts at 20 + 4 + 4 + 284 = 312.
bool writeBinary(FILE* f, const MeshArrays& m, int version)
{
    BinaryOut o{f, version};
    const int64_t nv = (int64_t)(m.crd.size() / 3);
    // Record sizes: code, next position, then the count and the lines.
    int64_t at = 8;
    // Advances the running offset past one record (code, next position, body) and returns where
    // the next record begins.
    auto next = [&](int64_t body) { return at += 4 + o.posBytes() + body; };
    o.i32(1);
    o.i32(version);
    o.i32(kDimension);
    o.position(next(4));
    o.i32(3);
    o.i32(kVertices);
    // Body: the count, then per vertex three doubles (24 bytes) and one reference integer.
    o.position(next(o.intBytes() + nv * (24 + o.intBytes())));
    o.integer(nv);
    for (int64_t v = 0; o.ok && v < nv; v++) {
        // Assigning is enough here because the loop condition has already required ok to be true.
        o.ok = fwrite(&m.crd[3 * (size_t)v], 8, 3, f) == 3;
        o.integer(m.verRef[(size_t)v]);
    }
    for (const ElementBlock& b : m.blocks) {
        const int64_t ne = (int64_t)b.ref.size();
        o.i32(b.code);
        // Body: the count, then per element its node integers plus one reference, matching the
        // loop below.
        o.position(next(o.intBytes() + ne * (b.nodes + 1) * o.intBytes()));
        o.integer(ne);
        for (int64_t e = 0; o.ok && e < ne; e++) {
            for (int k = 0; k < b.nodes; k++)
                o.integer(b.nod[(size_t)e * b.nodes + k]);
            o.integer(b.ref[(size_t)e]);
        }
    }
    o.i32(kEnd);
    // The End record is not counted by next, and its next position is 0, which ends the chain.
    o.position(0);
    return o.ok && !ferror(f);
}

bool writeAscii(FILE* f, const MeshArrays& m, int version)
{
    const size_t nv = m.crd.size() / 3;
    // The vertex count is printed as size_t with %zu; coordinates use %.17g, which reproduces each
    // double exactly when read back.
    fprintf(f, "MeshVersionFormatted %d\n\nDimension 3\n\nVertices\n%zu\n", version, nv);
    for (size_t v = 0; v < nv; v++)
        fprintf(f, "%.17g %.17g %.17g %d \n", m.crd[3 * v], m.crd[3 * v + 1], m.crd[3 * v + 2],
                m.verRef[v]);
    for (const ElementBlock& b : m.blocks) {
        fprintf(f, "\n%s\n%zu\n", keywordName(b.code), b.ref.size());
        for (size_t e = 0; e < b.ref.size(); e++) {
            for (int k = 0; k < b.nodes; k++)
                fprintf(f, "%d ", b.nod[e * (size_t)b.nodes + k]);
            fprintf(f, "%d \n", b.ref[e]);
        }
    }
    fprintf(f, "\nEnd\n");
    // Only errors seen so far are reported here; the final flush happens in fclose within
    // writeStream.
    return !ferror(f);
}

// Writes the file path through write(f), buffered; true when all went well.
bool writeStream(const std::string& path, const std::function<bool(FILE*)>& write)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        return false;
    static char buf[1 << 20];
    // setvbuf has to come before any I/O on f. The buffer is static, so it stays valid until
    // fclose.
    setvbuf(f, buf, _IOFBF, sizeof buf);
    bool ok = write(f);
    // fclose runs even when the write failed, so the file is always closed, and a failing final
    // flush turns the result false.
    ok = (fclose(f) == 0) && ok;
    return ok;
}

} // namespace

// Checks every block and the vertex arrays before opening the file, so bad input leaves no file
// behind. The ".meshb" suffix selects binary, and the name must be longer than that suffix; any
// other name is written as ASCII.
bool writeMesh(const std::string& path, const MeshArrays& m, int version)
{
    for (const ElementBlock& b : m.blocks)
        if (!keywordName(b.code) || b.nod.size() != b.ref.size() * (size_t)b.nodes)
            return false;
    if (version < 2 || version > 4 || m.verRef.size() * 3 != m.crd.size())
        return false;
    const bool binary = path.size() > 6 && path.compare(path.size() - 6, 6, ".meshb") == 0;
    return writeStream(path, [&](FILE* f) {
        return binary ? writeBinary(f, m, version) : writeAscii(f, m, version);
    });
}

// Reuses a non-empty file already in TMPDIR (or /tmp). Otherwise it builds the file under a
// per-process temporary name and renames it into place, so a half-written file never appears at
// the final path. On failure it removes the temporary file and returns an empty string. Example:
// "belune-bench-tri-p2.meshb" in process 123 is built as "belune-bench-tri-p2.part123.meshb".
std::string cachedFile(const std::string& name, const std::function<bool(const std::string&)>& make)
{
    const char* dir = getenv("TMPDIR");
    const std::string path = std::string(dir && *dir ? dir : "/tmp") + "/" + name;
    struct stat st;
    if (stat(path.c_str(), &st) == 0 && st.st_size > 0)
        return path;
    // The temporary name keeps the extension, which tells binary from ASCII.
    const size_t dot = name.find('.');
    const std::string tmp = std::string(dir && *dir ? dir : "/tmp") + "/" + name.substr(0, dot) +
                            ".part" + std::to_string((long)getpid()) +
                            (dot == std::string::npos ? "" : name.substr(dot));
    if (!make(tmp) || rename(tmp.c_str(), path.c_str()) != 0) {
        remove(tmp.c_str());
        return std::string();
    }
    return path;
}

std::string cachedFile(const std::string& name, const std::function<bool(FILE*)>& write)
{
    return cachedFile(name, [&](const std::string& path) { return writeStream(path, write); });
}

std::string tetMeshFile(bool ascii)
{
    return cachedFile(
        std::string("belune-bench-tet6m-v2") + (ascii ? ".mesh" : ".meshb"),
        [](const std::string& path) {
            const int n = kTetGridVertices;
            // File vertex numbers are 1-based with i varying fastest, matching the order in which
            // the loops below push coordinates.
            auto vertex = [n](int i, int j, int k) { return 1 + i + n * (j + n * k); };
            MeshArrays m;
            m.crd.reserve(3 * (size_t)kTetMeshVertices);
            m.verRef.reserve((size_t)kTetMeshVertices);
            for (int k = 0; k < n; k++)
                for (int j = 0; j < n; j++)
                    for (int i = 0; i < n; i++) {
                        m.crd.insert(m.crd.end(), {(double)i / (n - 1), (double)j / (n - 1),
                                                   (double)k / (n - 1)});
                        // Vertex references cycle through 1, 2, 3.
                        m.verRef.push_back(1 + (i + j + k) % 3);
                    }
            ElementBlock tets;
            tets.code = 8;
            tets.nodes = 4;
            tets.nod.reserve(4 * (size_t)kTetMeshTetrahedra);
            tets.ref.reserve((size_t)kTetMeshTetrahedra);
            for (int k = 0; k < n - 1; k++)
                for (int j = 0; j < n - 1; j++)
                    for (int i = 0; i < n - 1; i++) {
                        // Corners 0 to 3 form the bottom face counterclockwise and 4 to 7 the top
                        // face above them, the numbering kCubeTets assumes.
                        const int c[8] = {vertex(i, j, k),
                                          vertex(i + 1, j, k),
                                          vertex(i + 1, j + 1, k),
                                          vertex(i, j + 1, k),
                                          vertex(i, j, k + 1),
                                          vertex(i + 1, j, k + 1),
                                          vertex(i + 1, j + 1, k + 1),
                                          vertex(i, j + 1, k + 1)};
                        for (int t = 0; t < 6; t++) {
                            for (int q = 0; q < 4; q++)
                                tets.nod.push_back(c[kCubeTets[t][q]]);
                            tets.ref.push_back(1 + t);
                        }
                    }
            m.blocks.push_back(std::move(tets));
            // Version 2 gives 4-byte positions and integers.
            return writeMesh(path, m, 2);
        });
}

std::string triMeshFile(int degree)
{
    // Degree 1 gives P1 triangles; any other degree gives P2. Example: P1 has 707 cells per side,
    // so 708^2 = 501,264 vertices and 999,698 triangles; P2 has 224 cells, so 449^2 = 201,601
    // nodes and 100,352 triangles.
    const int d = degree == 1 ? 1 : 2;
    return cachedFile("belune-bench-tri-p" + std::to_string(d) + ".meshb",
                      [d](const std::string& path) {
                          // A square grid of cells, each split into two triangles, their
                          // lattice nodes and the triangles shuffled.
                          const int cells = d == 1 ? 707 : 224;
                          const int side = d * cells + 1;
                          const size_t nv = (size_t)side * side, nt = 2 * (size_t)cells * cells;
                          std::mt19937 rng(12345);
                          std::vector<int> label(nv); // file number of lattice node i
                          std::iota(label.begin(), label.end(), 1);
                          // label is a shuffled permutation of 1..nv, so file numbering is
                          // unrelated to lattice position; lattice node i is stored at file vertex
                          // label[i].
                          std::shuffle(label.begin(), label.end(), rng);
                          std::vector<size_t> order(nt);
                          std::iota(order.begin(), order.end(), 0);
                          // The element order is shuffled as well, so consecutive triangles rarely
                          // touch consecutive nodes.
                          std::shuffle(order.begin(), order.end(), rng);
                          MeshArrays m;
                          m.crd.resize(3 * nv);
                          m.verRef.assign(nv, 1);
                          for (size_t i = 0; i < nv; i++) {
                              double* p = &m.crd[3 * (size_t)(label[i] - 1)];
                              p[0] = (double)(i % side) / (side - 1);
                              p[1] = (double)(i / side) / (side - 1);
                              // z takes one of 11 values, multiples of 0.05, so the surface is not
                              // flat.
                              p[2] = 0.05 * (double)((i * 7) % 11);
                          }
                          ElementBlock tri;
                          tri.code = d == 1 ? 6 : 24;
                          tri.nodes = d == 1 ? 3 : 6;
                          auto node = [&](int x, int y) { return label[(size_t)y * side + x]; };
                          for (size_t k = 0; k < nt; k++) {
                              // Each cell holds triangles 2*cell and 2*cell+1; the parity of t
                              // picks which one.
                              const size_t t = order[k], cell = t / 2;
                              // Cell corners sit d lattice steps apart, so for P2 the edge middles
                              // fall on the lattice nodes in between.
                              const int x = d * (int)(cell % cells), y = d * (int)(cell / cells);
                              // Corners, then (P2) the middles of the edges 01, 12, 20.
                              const int c[2][3][2] = {{{x, y}, {x + d, y}, {x + d, y + d}},
                                                      {{x, y}, {x + d, y + d}, {x, y + d}}};
                              // Both triangles are counterclockwise in the xy-plane and share the
                              // diagonal from (x, y) to (x + d, y + d).
                              const int(*v)[2] = c[t % 2];
                              for (int j = 0; j < 3; j++)
                                  tri.nod.push_back(node(v[j][0], v[j][1]));
                              if (d == 2)
                                  for (int j = 0; j < 3; j++)
                                      tri.nod.push_back(node((v[j][0] + v[(j + 1) % 3][0]) / 2,
                                                             (v[j][1] + v[(j + 1) % 3][1]) / 2));
                              tri.ref.push_back(1 + (int)(cell % 4));
                          }
                          m.blocks.push_back(std::move(tri));
                          // Version 4 gives 8-byte positions and integers.
                          return writeMesh(path, m, 4);
                      });
}

} // namespace belune_bench
