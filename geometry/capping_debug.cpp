/* Debug writers of the capping: segments, cap triangles and quadrilaterals,
 * tetrahedra written as small ASCII mesh files, one vertex per element
 * corner, to be looked at in a mesh viewer. They write with the C streams
 * directly. */
#include <stdio.h>

#include <vector>

#include "geometry/geometry.h"

namespace {

/* Corner points of one group of elements: n elements of nbrNod corners,
 * 3 doubles per corner from position 0, all with reference ref. */
struct Group {
    const double* pts;
    long long n;
    int nbrNod;
    int ref;
};

/* One element keyword: its groups, numbered from the first vertex after
 * those of the keywords before it. */
struct Section {
    const char* keyword; /* "Edges \n", "Triangles \n", ... */
    std::vector<Group> groups;
};

long long cornerCount(const std::vector<Section>& sections)
{
    long long n = 0;
    for (const Section& s : sections)
        for (const Group& g : s.groups)
            n += g.n * g.nbrNod;
    return n;
}

/* Writes the file; vertexTail follows each vertex line's reference
 * (" \n", or "  \n" for the quadrilateral writer). Returns 0, or 2 after
 * "Error opening file!" or "Error writing file!". */
int writeSections(const char* path, const std::vector<Section>& sections, const char* vertexTail)
{
    for (const Section& s : sections)
        for (const Group& g : s.groups)
            if (g.n < 0 || (g.n > 0 && !g.pts)) {
                printf("Error: no capping points to write\n");
                return 2;
            }
    FILE* f = fopen(path, "w");
    if (!f) {
        printf("Error opening file!\n");
        return 2;
    }
    fprintf(f, "MeshVersionFormatted 3\n  \nDimension\n3\n\n");
    fprintf(f, "Vertices \n%lld \n", cornerCount(sections));
    for (const Section& s : sections)
        for (const Group& g : s.groups)
            for (long long i = 0; i < g.n * g.nbrNod; i++)
                fprintf(f, "%f %f %f %d%s", g.pts[3 * i], g.pts[3 * i + 1], g.pts[3 * i + 2], g.ref,
                        vertexTail);
    fprintf(f, "\n");
    long long vertex = 1;
    for (const Section& s : sections) {
        long long n = 0;
        for (const Group& g : s.groups)
            n += g.n;
        fprintf(f, "%s%lld \n", s.keyword, n);
        for (const Group& g : s.groups) {
            for (long long i = 0; i < g.n; i++) {
                for (int k = 0; k < g.nbrNod; k++)
                    fprintf(f, "%lld ", vertex++);
                fprintf(f, "%d  \n", g.ref);
            }
        }
        fprintf(f, "\n");
    }
    fprintf(f, "End \n\n");
    const bool failed = ferror(f) != 0;
    if (fclose(f) != 0 || failed) {
        printf("Error writing file!\n");
        return 2;
    }
    return 0;
}

long long countOf(const int* n) { return n ? *n : -1; }

const double* pointsOf(double* const* pts) { return pts ? *pts : nullptr; }

} // namespace

int orv_WriteCappingEdges(OrvObject* obj, int* n, double** pts)
{
    (void)obj;
    printf("ecriture du maillage des edges.... \n");
    return writeSections("test_edges_capping.mesh",
                         {{"Edges \n", {{pointsOf(pts), countOf(n), 2, 1}}}}, " \n");
}

int orv_WriteCappingTriangles(OrvObject* obj, int* nbrVer, int* n, double** pts)
{
    (void)obj;
    (void)nbrVer; /* the triangles use 3 n corners, whatever the count given */
    printf("ecriture du maillage des triangles.... \n");
    return writeSections("test_triangle_capping.mesh",
                         {{"Triangles \n", {{pointsOf(pts), countOf(n), 3, 1}}}}, " \n");
}

int orv_WriteCappingQuads(OrvObject* obj, int* n, double** pts)
{
    (void)obj;
    printf("ecriture du maillage des quad.... \n");
    return writeSections("test_quad_capping.mesh",
                         {{"Quadrilaterals \n", {{pointsOf(pts), countOf(n), 4, 1}}}}, "  \n");
}

int orv_WriteCappingMesh(const char* path, int* nbrTri, double** triPts, int* nbrQua,
                         double** quaPts)
{
    if (!path)
        return 2;
    printf("ecriture du maillage : %s\n", path);
    return writeSections(path,
                         {{"Triangles \n", {{pointsOf(triPts), countOf(nbrTri), 3, 1}}},
                          {"Quadrilaterals \n", {{pointsOf(quaPts), countOf(nbrQua), 4, 1}}}},
                         " \n");
}

int orv_WriteCappingMeshSets(const char* path, const int* nbrTri, double* const* triPts,
                             const int* nbrQua, double* const* quaPts)
{
    if (!path || !nbrTri || !triPts || !nbrQua || !quaPts)
        return 2;
    printf("Write the mesh: %s\n", path);
    Section tri{"Triangles \n", {}}, qua{"Quadrilaterals \n", {}};
    long long nt = 0, nq = 0;
    for (int k = 4; k <= 7; k++) {
        tri.groups.push_back({triPts[k], nbrTri[k], 3, 1});
        qua.groups.push_back({quaPts[k], nbrQua[k], 4, 2});
        nt += nbrTri[k];
        nq += nbrQua[k];
    }
    printf("Number of vertices : %lld \n", 3 * nt + 4 * nq);
    printf("Number of triangles : %lld \n", nt);
    printf("Number of quadrilaterals : %lld \n", nq);
    return writeSections(path, {tri, qua}, " \n");
}

int orv_WriteTetrahedraMesh(const char* path, int* n, double** pts)
{
    if (!path)
        return 2;
    printf("write mesh: %s\n", path);
    return writeSections(path, {{"Tetrahedra \n", {{pointsOf(pts), countOf(n), 4, 1}}}}, " \n");
}
