// Writes the benchmark meshes with plain stdio code (not the keyword-file
// library), so that the readers are measured on independent input.
#include "bench_files.h"

#include <cstdint>
#include <cstdio>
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

} // namespace

std::string cachedFile(const std::string& name, const std::function<bool(FILE*)>& write)
{
    const char* dir = getenv("TMPDIR");
    std::string path = std::string(dir && *dir ? dir : "/tmp") + "/" + name;
    struct stat st;
    if (stat(path.c_str(), &st) == 0 && st.st_size > 0)
        return path;
    // Written under a temporary name and renamed, so an interrupted run never
    // leaves a partial file behind under the final name.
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

std::string tetMeshFile(bool ascii)
{
    return cachedFile(std::string("belune-bench-tet6m") + (ascii ? ".mesh" : ".meshb"),
                      ascii ? writeAscii : writeBinary);
}

} // namespace belune_bench
