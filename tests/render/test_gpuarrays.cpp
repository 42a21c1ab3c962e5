// Compact GPU arrays: renumbering, normalisation, subsets, outlines.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "render/gpuarrays.h"

namespace {

// Frees through freeGpuMeshArrays, so a record is released even when an ASSERT leaves the test
// early.
struct MeshDeleter {
    void operator()(GpuMeshArrays* a) const { freeGpuMeshArrays(a); }
};
using MeshPtr = std::unique_ptr<GpuMeshArrays, MeshDeleter>;
// The same for solution arrays, through freeGpuSolutionArray.
struct SolDeleter {
    void operator()(GpuSolutionArray* a) const { freeGpuSolutionArray(a); }
};
using SolPtr = std::unique_ptr<GpuSolutionArray, SolDeleter>;

// Ten vertices on a line: vertex k (from 0) at (k, 2k, 3k).
std::vector<double> tenVertices()
{
    // 30 doubles. Input vertex n, numbered from 1, sits at k = n - 1, which expectVertices relies
    // on.
    std::vector<double> xyz;
    for (int k = 0; k < 10; k++) {
        xyz.push_back(k);
        xyz.push_back(2 * k);
        xyz.push_back(3 * k);
    }
    return xyz;
}

// Centre 0 and factor 1: coordinates pass through unchanged.
const double kIdentity[4] = {0, 0, 0, 1};

// Checks that new vertex i is old vertex oldNumbers[i], numbered from 1, by its tenVertices
// coordinates; this holds only under an identity scaling.
void expectVertices(const GpuMeshArrays* m, const std::vector<int>& oldNumbers)
{
    ASSERT_EQ(m->nbrVertices, static_cast<int>(oldNumbers.size()));
    for (size_t i = 0; i < oldNumbers.size(); i++) {
        const int k = oldNumbers[i] - 1;
        EXPECT_FLOAT_EQ(m->xyz[3 * i], k);
        EXPECT_FLOAT_EQ(m->xyz[3 * i + 1], 2 * k);
        EXPECT_FLOAT_EQ(m->xyz[3 * i + 2], 3 * k);
    }
}

TEST(GpuArrays, SceneScaling)
{
    // The first three entries are the box centre and the fourth is one over the largest extent:
    // extent 2 gives 0.5 and extent 10 gives 0.1. A box with no extent gets 1, and the reversed x
    // range 2..0 scales like 0..2.
    struct Row {
        double box[6];
        double want[4];
    } rows[] = {
        {{0, 2, 0, 1, 0, 1}, {1, 0.5, 0.5, 0.5}},
        {{3, 3, 4, 4, 5, 5}, {3, 4, 5, 1}},
        {{-1, 1, -5, 5, 0, 0}, {0, 0, 0, 0.1}},
        {{2, 0, 0, 0, 0, 0}, {1, 0, 0, 0.5}},
    };
    for (const Row& r : rows) {
        double s[4];
        computeSceneScaling(r.box, s);
        for (int i = 0; i < 4; i++)
            EXPECT_DOUBLE_EQ(s[i], r.want[i]) << i;
    }
}

// Vertices are renumbered from 0 in order of first use. For {10, 1, 1, 5, 5, 10}, 10 becomes 0, 1
// becomes 1 and 5 becomes 2.
TEST(GpuArrays, RenumberingByFirstUse)
{
    const std::vector<double> xyz = tenVertices();
    struct Row {
        const char* what;
        std::vector<int> elements;
        int nodesPerElement;
        std::vector<int> oldOrder;
        std::vector<int> indices;
    } rows[] = {
        {"two triangles", {1, 2, 3, 3, 2, 4}, 3, {1, 2, 3, 4}, {0, 1, 2, 2, 1, 3}},
        {"one triangle", {7, 2, 9}, 3, {7, 2, 9}, {0, 1, 2}},
        {"edges sharing", {10, 1, 1, 5, 5, 10}, 2, {10, 1, 5}, {0, 1, 1, 2, 2, 0}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const int nElt = static_cast<int>(r.elements.size()) / r.nodesPerElement;
        MeshPtr m(
            buildGpuMesh(kIdentity, 10, xyz.data(), nElt, r.elements.data(), r.nodesPerElement));
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->nbrElements, nElt);
        EXPECT_EQ(m->nodesPerElement, r.nodesPerElement);
        // No normal input means no normal array.
        EXPECT_EQ(m->normals, nullptr);
        expectVertices(m.get(), r.oldOrder);
        ASSERT_NE(m->indices, nullptr);
        EXPECT_EQ(std::vector<int>(m->indices, m->indices + r.indices.size()), r.indices);

        // The float form gives the same record.
        std::vector<float> fxyz(xyz.begin(), xyz.end());
        MeshPtr f(
            buildGpuMesh(kIdentity, 10, fxyz.data(), nElt, r.elements.data(), r.nodesPerElement));
        ASSERT_NE(f, nullptr);
        expectVertices(f.get(), r.oldOrder);
        EXPECT_EQ(std::vector<int>(f->indices, f->indices + r.indices.size()), r.indices);
    }
}

TEST(GpuArrays, NormalisationUsesTheScaling)
{
    const double xyz[6] = {0, 0, 0, 2, 1, 1};
    const double box[6] = {0, 2, 0, 1, 0, 1};
    double s[4];
    computeSceneScaling(box, s);
    const int tri[3] = {2, 1, 2};
    // {2, 1, 2} uses two vertices, old 2 first. With centre (1, 0.5, 0.5) and factor 0.5, (2, 1,
    // 1) becomes (0.5, 0.25, 0.25) and (0, 0, 0) becomes (-0.5, -0.25, -0.25).
    MeshPtr m(buildGpuMesh(s, 2, xyz, 1, tri, 3));
    ASSERT_NE(m, nullptr);
    const float want[6] = {0.5f, 0.25f, 0.25f, -0.5f, -0.25f, -0.25f};
    for (int i = 0; i < 6; i++)
        EXPECT_FLOAT_EQ(m->xyz[i], want[i]) << i;
}

TEST(GpuArrays, NoElementsKeepsEveryVertex)
{
    const std::vector<double> xyz = tenVertices();
    // With no elements every vertex is kept in input order and indices stay null.
    MeshPtr m(buildGpuMesh(kIdentity, 10, xyz.data(), 0, nullptr, 1));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->indices, nullptr);
    EXPECT_EQ(m->nbrElements, 0);
    expectVertices(m.get(), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});

    // Zero vertices give a non-null record with a null xyz.
    MeshPtr empty(buildGpuMesh(kIdentity, 0, static_cast<const double*>(nullptr), 0, nullptr, 3));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->nbrVertices, 0);
    EXPECT_EQ(empty->xyz, nullptr);
}

TEST(GpuArrays, NormalsFollowTheirVertex)
{
    const float xyz[12] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
    const float nrm[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0.5f, 0.5f, 0};
    const int tri[3] = {4, 2, 3};
    // Old vertex 4 comes first, so the first normal is its own (0.5, 0.5, 0); old vertex 1 and its
    // normal drop out.
    MeshPtr m(buildGpuMeshWithNormals(kIdentity, 4, xyz, nrm, 1, tri, 3));
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->nbrVertices, 3);
    ASSERT_NE(m->normals, nullptr);
    const float want[9] = {0.5f, 0.5f, 0, 0, 1, 0, 0, 0, 1};
    for (int i = 0; i < 9; i++)
        EXPECT_FLOAT_EQ(m->normals[i], want[i]) << i;

    MeshPtr all(buildGpuMeshWithNormals(kIdentity, 4, xyz, nrm, 0, nullptr, 3));
    ASSERT_NE(all, nullptr);
    ASSERT_EQ(all->nbrVertices, 4);
    for (int i = 0; i < 12; i++)
        EXPECT_FLOAT_EQ(all->normals[i], nrm[i]) << i;
}

TEST(GpuArrays, SubsetTakesTheSelectedElements)
{
    const std::vector<double> xyz = tenVertices();
    const int tris[9] = {1, 2, 3, 4, 5, 6, 6, 5, 7};
    const int sel[2] = {3, 1};
    // Selection {3, 1} takes element 3 (6, 5, 7) and then element 1 (1, 2, 3), renumbered in that
    // order.
    MeshPtr m(buildGpuMeshSubset(kIdentity, 10, xyz.data(), 3, 2, tris, 3, sel));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->nbrElements, 2);
    expectVertices(m.get(), {6, 5, 7, 1, 2, 3});
    EXPECT_EQ(std::vector<int>(m->indices, m->indices + 6), (std::vector<int>{0, 1, 2, 3, 4, 5}));

    // nbrSel 0: the first nbrElt entries of the selection list.
    const int selAll[3] = {2, 2, 1};
    MeshPtr f(buildGpuMeshSubset(kIdentity, 10, std::vector<float>(xyz.begin(), xyz.end()).data(),
                                 3, 0, tris, 3, selAll));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->nbrElements, 3);
    expectVertices(f.get(), {4, 5, 6, 1, 2, 3});
}

// Numbers outside 1..10 for vertices, or outside 1..nElt for the selection, make the builder
// return null and print exactly one line.
TEST(GpuArrays, BadNumbersRefuseTheWholeRecord)
{
    const std::vector<double> xyz = tenVertices();
    const int good[3] = {1, 2, 3};
    struct Row {
        const char* what;
        std::vector<int> elements;
        std::vector<int> selection; // empty: no subset
        int nbrSel;
    } rows[] = {
        {"vertex 0", {1, 0, 3}, {}, 0},
        {"vertex beyond the mesh", {1, 2, 11}, {}, 0},
        {"negative vertex", {-4, 2, 3}, {}, 0},
        {"selection 0", {1, 2, 3}, {0}, 1},
        {"selection beyond", {1, 2, 3}, {2}, 1},
        {"selected element with a bad vertex", {1, 2, 3, 4, 5, 99}, {2}, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        testing::internal::CaptureStderr();
        GpuMeshArrays* m;
        const int nElt = static_cast<int>(r.elements.size()) / 3;
        if (r.selection.empty())
            m = buildGpuMesh(kIdentity, 10, xyz.data(), nElt, r.elements.data(), 3);
        else
            m = buildGpuMeshSubset(kIdentity, 10, xyz.data(), nElt, r.nbrSel, r.elements.data(), 3,
                                   r.selection.data());
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(m, nullptr);
        freeGpuMeshArrays(m);
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
    // Elements announced without their arrays.
    testing::internal::CaptureStderr();
    EXPECT_EQ(buildGpuMesh(kIdentity, 10, xyz.data(), 2, nullptr, 3), nullptr);
    EXPECT_EQ(buildGpuMeshSubset(kIdentity, 10, xyz.data(), 1, 1, good, 3, nullptr), nullptr);
    EXPECT_EQ(buildGpuMesh(kIdentity, 10, static_cast<const double*>(nullptr), 1, good, 3),
              nullptr);
    testing::internal::GetCapturedStderr();
}

TEST(GpuArrays, SolutionArrayCopiesInOrder)
{
    const double values[8] = {10, 11, 12, 13, 14, 15, 16, 17};
    // Two entities of three nodes take the first 6 values in order, with indices 0 to 5.
    SolPtr plain(buildSolutionArray(values, 2, nullptr, 3));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->count, 6);
    EXPECT_EQ(plain->nbrEntities, 2);
    EXPECT_EQ(plain->nodesPerEntity, 3);
    for (int i = 0; i < 6; i++) {
        EXPECT_EQ(plain->indices[i], i);
        EXPECT_FLOAT_EQ(plain->values[i], 10 + i);
    }
    const int order[4] = {7, 0, 3, 3};
    // values[order[i]] for 2 x 2 entries; repeated or unordered indices are copied as given.
    SolPtr ordered(buildSolutionArray(values, 2, order, 2));
    ASSERT_NE(ordered, nullptr);
    const float want[4] = {17, 10, 13, 13};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(ordered->indices[i], order[i]);
        EXPECT_FLOAT_EQ(ordered->values[i], want[i]);
    }
    // Zero entities or zero nodes per entity give null.
    EXPECT_EQ(buildSolutionArray(values, 0, nullptr, 3), nullptr);
    EXPECT_EQ(buildSolutionArray(values, 2, nullptr, 0), nullptr);
}

TEST(GpuArrays, CutPlaneOutline)
{
    const double box[6] = {0, 2, 0, 1, 0, 1};
    const double ident[4] = {0, 0, 0, 1};

    // With no plane and true, the whole box outline: 8 corners joined by 12 segments. xyz[21] is
    // the x of corner 7, and the last segment joins 4 and 7.
    MeshPtr all(buildCutPlaneOutline(ident, box, nullptr, true));
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(all->nbrVertices, 8);
    EXPECT_EQ(all->nbrElements, 12);
    EXPECT_EQ(all->nodesPerElement, 0);
    // Corner 0 is (xmax, ymax, zmax), corner 7 (xmin, ymin, zmin).
    EXPECT_FLOAT_EQ(all->xyz[0], 2);
    EXPECT_FLOAT_EQ(all->xyz[1], 1);
    EXPECT_FLOAT_EQ(all->xyz[2], 1);
    EXPECT_FLOAT_EQ(all->xyz[21], 0);
    EXPECT_EQ(all->indices[0], 0);
    EXPECT_EQ(all->indices[1], 1);
    EXPECT_EQ(all->indices[22], 4);
    EXPECT_EQ(all->indices[23], 7);

    // x = 1 cuts the four edges along x in their middle.
    const float plane[4] = {1, 0, 0, 1};
    MeshPtr cut(buildCutPlaneOutline(ident, box, plane, false));
    ASSERT_NE(cut, nullptr);
    ASSERT_EQ(cut->nbrVertices, 4);
    EXPECT_EQ(cut->nbrElements, 4);
    for (int p = 0; p < 4; p++)
        EXPECT_FLOAT_EQ(cut->xyz[3 * p], 1.0f) << p;
    // Each segment joins two distinct points on one face, and every point
    // closes the polygon (it appears in exactly two segments).
    int uses[4] = {0, 0, 0, 0};
    for (int s = 0; s < 4; s++) {
        const int a = cut->indices[2 * s], b = cut->indices[2 * s + 1];
        EXPECT_NE(a, b);
        uses[a]++;
        uses[b]++;
    }
    for (int u : uses)
        EXPECT_EQ(u, 2);

    // The plane x = 5 misses a box that ends at x = 2. The record is still non-null, but empty.
    const float outside[4] = {1, 0, 0, 5};
    MeshPtr none(buildCutPlaneOutline(ident, box, outside, false));
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->nbrVertices, 0);
    EXPECT_EQ(none->nbrElements, 0);
    EXPECT_EQ(none->indices, nullptr);
}

TEST(GpuArrays, ZeroBasedRowsAndPointNormalisation)
{
    const int tri[2][3] = {{1, 2, 3}, {4, 5, 6}};
    // Subtracts 1 from the first m entries of each of n rows. The quad keeps 9, 8 as 8, 7, and
    // each result is released with free().
    int* t = toZeroBasedIndices(3, 2, tri);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(std::vector<int>(t, t + 6), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    free(t);
    const int quad[1][4] = {{9, 8, 7, 6}};
    int* q = toZeroBasedIndices(2, 1, quad);
    EXPECT_EQ(std::vector<int>(q, q + 2), (std::vector<int>{8, 7}));
    free(q);
    const int edge[1][2] = {{3, 1}};
    int* e = toZeroBasedIndices(5, 1, edge); // m capped at the row width
    EXPECT_EQ(std::vector<int>(e, e + 2), (std::vector<int>{2, 0}));
    free(e);

    // Centre (1, 1, 1) and factor 0.5 map (3, 1, -1) to (1, 0, -1).
    const double s[4] = {1, 1, 1, 0.5};
    const double p[3] = {3, 1, -1};
    float* n = normalizePoints(s, 1, p);
    ASSERT_NE(n, nullptr);
    EXPECT_FLOAT_EQ(n[0], 1);
    EXPECT_FLOAT_EQ(n[1], 0);
    EXPECT_FLOAT_EQ(n[2], -1);
    free(n);
    const double xy[2] = {3, 3};
    // Each 2D point becomes three floats with z set to 0: (3, 3) gives (1, 1, 0).
    float* n2 = normalizeCoordinates2D(s, 1, xy);
    EXPECT_FLOAT_EQ(n2[1], 1);
    EXPECT_FLOAT_EQ(n2[2], 0);
    free(n2);
    // A count of 0 gives null.
    EXPECT_EQ(normalizeCoordinates(s, 0, p), nullptr);
    EXPECT_FLOAT_EQ(orv_TestField1(1, 2), 17);
    EXPECT_FLOAT_EQ(orv_TestField2(1, 2), 1 + (2 + (8 + 1) - 5) - 2);
}

} // namespace
