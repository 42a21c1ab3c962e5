// Writes the benchmark meshes with plain stdio code (not the keyword-file
// library), so that the readers are measured on independent input.
#include "bench_files.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <numeric>
#include <random>
#include <vector>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace belune_bench {

namespace {

const int kN = kTetGridVertices;

int vertexIndex(int i, int j, int k) { return 1 + i + kN * (j + kN * k); }

// The 6 tetrahedra of a cube around its diagonal from corner 0 to corner 6.
const int kCubeTets[6][4] = {{0, 1, 2, 6}, {0, 2, 3, 6}, {0, 3, 7, 6},
                             {0, 7, 4, 6}, {0, 4, 5, 6}, {0, 5, 1, 6}};

void cubeCorners(int i, int j, int k, int c[8])
{
    c[0] = vertexIndex(i, j, k);
    c[1] = vertexIndex(i + 1, j, k);
    c[2] = vertexIndex(i + 1, j + 1, k);
    c[3] = vertexIndex(i, j + 1, k);
    c[4] = vertexIndex(i, j, k + 1);
    c[5] = vertexIndex(i + 1, j, k + 1);
    c[6] = vertexIndex(i + 1, j + 1, k + 1);
    c[7] = vertexIndex(i, j + 1, k + 1);
}

double coord(int i) { return (double)i / (kN - 1); }

bool put32(FILE* f, int32_t v) { return fwrite(&v, 4, 1, f) == 1; }

bool writeBinary(FILE* f)
{
    const int32_t nv = (int32_t)kTetMeshVertices, nt = (int32_t)kTetMeshTetrahedra;
    const int64_t verPos = 8 + 12;                       // after code word, version, Dimension
    const int64_t tetPos = verPos + 12 + (int64_t)nv * 28;
    const int64_t endPos = tetPos + 12 + (int64_t)nt * 20;
    bool ok = put32(f, 1) && put32(f, 2);
    ok = ok && put32(f, 3) && put32(f, (int32_t)verPos) && put32(f, 3);
    ok = ok && put32(f, 4) && put32(f, (int32_t)tetPos) && put32(f, nv);
    for (int k = 0; ok && k < kN; k++)
        for (int j = 0; j < kN; j++)
            for (int i = 0; i < kN; i++) {
                double xyz[3] = {coord(i), coord(j), coord(k)};
                int32_t ref = 1 + (i + j + k) % 3;
                fwrite(xyz, 8, 3, f);
                fwrite(&ref, 4, 1, f);
            }
    ok = ok && put32(f, 8) && put32(f, (int32_t)endPos) && put32(f, nt);
    int c[8];
    for (int k = 0; ok && k < kN - 1; k++)
        for (int j = 0; j < kN - 1; j++)
            for (int i = 0; i < kN - 1; i++) {
                cubeCorners(i, j, k, c);
                for (int t = 0; t < 6; t++) {
                    int32_t rec[5] = {c[kCubeTets[t][0]], c[kCubeTets[t][1]], c[kCubeTets[t][2]],
                                      c[kCubeTets[t][3]], 1 + t};
                    fwrite(rec, 4, 5, f);
                }
            }
    ok = ok && put32(f, 54) && put32(f, 0);
    return ok && !ferror(f);
}

bool writeAscii(FILE* f)
{
    fprintf(f, "MeshVersionFormatted 2\n\nDimension 3\n\nVertices\n%ld\n", kTetMeshVertices);
    for (int k = 0; k < kN; k++)
        for (int j = 0; j < kN; j++)
            for (int i = 0; i < kN; i++)
                fprintf(f, "%.15g %.15g %.15g %d \n", coord(i), coord(j), coord(k), 1 + (i + j + k) % 3);
    fprintf(f, "\nTetrahedra\n%ld\n", kTetMeshTetrahedra);
    int c[8];
    for (int k = 0; k < kN - 1; k++)
        for (int j = 0; j < kN - 1; j++)
            for (int i = 0; i < kN - 1; i++) {
                cubeCorners(i, j, k, c);
                for (int t = 0; t < 6; t++)
                    fprintf(f, "%d %d %d %d %d \n", c[kCubeTets[t][0]], c[kCubeTets[t][1]],
                            c[kCubeTets[t][2]], c[kCubeTets[t][3]], 1 + t);
            }
    fprintf(f, "\nEnd\n");
    return !ferror(f);
}

// A square grid of triangles of degree 1 or 2, vertices and triangles
// shuffled, as version 4 binary: 64-bit integers and record positions.
bool writeTriangles(FILE* f, int degree)
{
    const int cells = degree == 1 ? 707 : 224;    // grid cells per side
    const int side = degree * cells + 1;          // lattice nodes per side
    const int64_t nv = (int64_t)side * side;
    const int npe = degree == 1 ? 3 : 6;
    const int64_t nt = 2L * cells * cells;
    std::mt19937 rng(12345);
    std::vector<int64_t> label((size_t)nv);        // file number of lattice node i
    std::iota(label.begin(), label.end(), 1);
    std::shuffle(label.begin(), label.end(), rng);
    std::vector<int64_t> order((size_t)nt);
    std::iota(order.begin(), order.end(), 0);
    std::shuffle(order.begin(), order.end(), rng);

    auto put64 = [f](int64_t v) { return fwrite(&v, 8, 1, f) == 1; };
    const int64_t verPos = 8 + 16;                  // code word, version, Dimension record
    const int64_t triPos = verPos + 20 + nv * 32;
    const int64_t endPos = triPos + 20 + nt * 8 * (npe + 1);
    bool ok = put32(f, 1) && put32(f, 4);
    ok = ok && put32(f, 3) && put64(verPos) && put32(f, 3);
    ok = ok && put32(f, 4) && put64(triPos) && put64(nv);
    std::vector<double> crd((size_t)nv * 3);
    for (int64_t i = 0; i < nv; i++) {
        const int64_t at = 3 * (label[(size_t)i] - 1);
        crd[(size_t)at] = (double)(i % side) / (side - 1);
        crd[(size_t)at + 1] = (double)(i / side) / (side - 1);
        crd[(size_t)at + 2] = 0.05 * (double)((i * 7) % 11);
    }
    for (int64_t v = 0; ok && v < nv; v++) {
        fwrite(&crd[(size_t)(3 * v)], 8, 3, f);
        ok = put64(1);
    }
    ok = ok && put32(f, degree == 1 ? 6 : 24) && put64(endPos) && put64(nt);
    auto node = [&](int64_t x, int64_t y) { return label[(size_t)(y * side + x)]; };
    for (int64_t k = 0; ok && k < nt; k++) {
        const int64_t t = order[(size_t)k], cell = t / 2;
        const int64_t x = degree * (cell % cells), y = degree * (cell / cells);
        // Corners of the triangle, then (P2) the middles of its edges 01, 12, 20.
        int64_t c[3][2];
        if (t % 2 == 0) {
            const int64_t a[3][2] = {{x, y}, {x + degree, y}, {x + degree, y + degree}};
            memcpy(c, a, sizeof c);
        } else {
            const int64_t a[3][2] = {{x, y}, {x + degree, y + degree}, {x, y + degree}};
            memcpy(c, a, sizeof c);
        }
        int64_t rec[7];
        for (int j = 0; j < 3; j++) rec[j] = node(c[j][0], c[j][1]);
        if (degree == 2)
            for (int j = 0; j < 3; j++)
                rec[3 + j] = node((c[j][0] + c[(j + 1) % 3][0]) / 2, (c[j][1] + c[(j + 1) % 3][1]) / 2);
        rec[npe] = 1 + (int64_t)(cell % 4);
        ok = fwrite(rec, 8, (size_t)npe + 1, f) == (size_t)npe + 1;
    }
    ok = ok && put32(f, 54) && put64(0);
    return ok && !ferror(f);
}

// Writes a file once under path through write, under a temporary name that
// is renamed at the end, so an interrupted run never leaves a partial file
// behind under the final name.
template <typename Write>
std::string writeOnce(const std::string& path, Write write)
{
    struct stat st;
    if (stat(path.c_str(), &st) == 0 && st.st_size > 0)
        return path;
    std::string tmp = path + ".part" + std::to_string((long)getpid());
    FILE* f = fopen(tmp.c_str(), "wb");
    if (!f)
        return std::string();
    static char buf[1 << 20];
    setvbuf(f, buf, _IOFBF, sizeof buf);
    bool ok = write(f);
    ok = (fclose(f) == 0) && ok;
    if (!ok || rename(tmp.c_str(), path.c_str()) != 0) {
        remove(tmp.c_str());
        return std::string();
    }
    return path;
}

std::string tmpPath(const std::string& name)
{
    const char* dir = getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/" + name;
}

} // namespace

std::string cachedFile(const std::string& name, const std::function<bool(FILE*)>& write)
{
    return writeOnce(tmpPath(name), write);
}

std::string tetMeshFile(bool ascii)
{
    return writeOnce(tmpPath(std::string("belune-bench-tet6m") + (ascii ? ".mesh" : ".meshb")),
                     [ascii](FILE* f) { return ascii ? writeAscii(f) : writeBinary(f); });
}

std::string triMeshFile(int degree)
{
    const int d = degree == 1 ? 1 : 2;
    return writeOnce(tmpPath("belune-bench-tri-p" + std::to_string(d) + ".meshb"),
                     [d](FILE* f) { return writeTriangles(f, d); });
}

} // namespace belune_bench
