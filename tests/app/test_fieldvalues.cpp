// Which solution of a mesh colours the viewer's face objects, and how it is
// reduced to one number per node.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/fieldvalues.h"
#include "scratchdir.h"

namespace {

class FieldValues : public ScratchDir {
protected:
    void TearDown() override
    {
        if (mesh)
            orv_FreeInterface(&mesh);
        ScratchDir::TearDown();
    }
    // Opens the mesh text (and the solution text when not empty).
    void open(const std::string& meshText, const std::string& solText)
    {
        writeFile("m.mesh", meshText);
        ASSERT_EQ(orv_NewInterface(&mesh), 0);
        ASSERT_EQ(orv_OpenMesh(mesh, "m.mesh", status), 0) << status;
        if (!solText.empty()) {
            writeFile("m.sol", solText);
            ASSERT_EQ(orv_OpenSolution(mesh, "m.sol", status), 0) << status;
        }
    }
    // Fills the surface records of the triangles from the volume kinds.
    std::vector<SurfaceFaceLink> triangleLinks(std::initializer_list<int> kinds)
    {
        int nbrTri = 0;
        orv_GetNumberOfEntities(mesh, ORV_TYP_TRIANGLE, &nbrTri, status);
        std::vector<SurfaceFaceLink> links(static_cast<size_t>(nbrTri) + 1, SurfaceFaceLink());
        for (int typ : kinds) {
            int nbrRef = 0, zero = 0, perTri = 0, perQua = 0;
            int *refs = nullptr, *nT = nullptr, *nQ = nullptr, **tN = nullptr, **qN = nullptr;
            FaceLink **tL = nullptr, **qL = nullptr;
            orv_ExtractSurfaceFromVolumeByReference(mesh, typ, &nbrRef, &zero, &refs, &nT, &tN, &tL,
                                                    links.data(), &perTri, &nQ, &qN, &qL, nullptr,
                                                    &perQua, status);
            for (int k = 0; k < nbrRef; k++)
                free(tN[k]), free(qN[k]), free(tL[k]), free(qL[k]);
            free(refs), free(nT), free(nQ), free(tN), free(qN), free(tL), free(qL);
        }
        return links;
    }
    // Puts a scalar field of nbrEnt entities (values not owned) in front of
    // *list, past the library's size checks, as a hand-made record would be.
    void pushField(OrvSolution** list, int nbrEnt, int degree, int nodes, double* values)
    {
        OrvSolution* sol = orv_PushNewSolution(*list);
        ASSERT_NE(sol, nullptr);
        sol->nbrEnt = nbrEnt;
        sol->typ = ORV_SOL_SCALAR;
        sol->degree = degree;
        sol->nbrNodes = nodes;
        sol->values = values;
        *list = sol;
    }
    std::vector<double> row(const EntityValues& v, int e)
    {
        return std::vector<double>(v.values.get() + e * v.nodes,
                                   v.values.get() + (e + 1) * v.nodes);
    }
    OrvObject* mesh = nullptr;
    OrvStatus status;
};

const int kNoCounts[4] = {0, 0, 0, 0};
const int kTypes1[4] = {7, 8, 9, 10};
const int kSolTypes1[4] = {103, 104, 105, 106};
const int kTypes2[4] = {14, 16, 17, 15};
const int kSolTypes2[4] = {110, 111, 112, 113};

TEST_F(FieldValues, PlanarVectorFieldAtVerticesIsShownByItsNormOnP2Nodes)
{
    open("MeshVersionFormatted 2\nDimension 2\nVertices\n6\n0 0 0\n1 0 0\n0 1 0\n0.5 0 0\n"
         "0.5 0.5 0\n0 0.5 0\nTrianglesP2\n1\n1 2 3 4 5 6 1\nEnd\n",
         "MeshVersionFormatted 2\nDimension 2\nSolAtVertices\n6\n1 2\n0 0\n1 0\n0 1\n0.5 0\n"
         "0.5 0.5\n0 0.5\nEnd\n");
    const EntityValues v = surfaceKindValues(mesh, 1, ORV_TYP_TRIANGLE_P2, 6, 1, nullptr, kNoCounts,
                                             kTypes2, kSolTypes2, status);
    ASSERT_TRUE(v.values);
    EXPECT_EQ(v.nodes, 6);
    EXPECT_EQ(v.degree, 2);
    const std::vector<double> r = row(v, 1);
    const double expected[6] = {0, 1, 1, 0.5, std::sqrt(0.5), 0.5};
    for (int k = 0; k < 6; k++)
        EXPECT_NEAR(r[k], expected[k], 1e-12) << k;
}

TEST_F(FieldValues, ASourceOfTheWrongSizeGivesNoValuesAndOneError)
{
    open("MeshVersionFormatted 2\nDimension 3\nVertices\n3\n0 0 0 0\n1 0 0 0\n0 1 0 0\n"
         "Triangles\n1\n1 2 3 1\nEnd\n",
         "MeshVersionFormatted 2\nDimension 3\nSolAtVertices\n3\n1 1\n1\n2\n3\nEnd\n");
    // A triangle field for two triangles on a mesh of one: the vertex field
    // behind it is not used either.
    double values[3] = {0, 5, 6};
    pushField(&mesh->triSol, 2, 0, 1, values);
    const EntityValues v = surfaceKindValues(mesh, 1, ORV_TYP_TRIANGLE, 3, 1, nullptr, kNoCounts,
                                             kTypes1, kSolTypes1, status);
    EXPECT_FALSE(v.values);
    EXPECT_EQ(v.errors, 1);
}

// One tetrahedron (vertices 1 to 4) and one prism (5 to 10) apart, a face of
// each given as a surface triangle.
const char* const kTetAndPrism = "MeshVersionFormatted 2\nDimension 3\nVertices\n10\n"
                                 "0 0 0 0\n1 0 0 0\n0 1 0 0\n0 0 1 0\n"
                                 "5 0 0 0\n6 0 0 0\n5 1 0 0\n5 0 1 0\n6 0 1 0\n5 1 1 0\n"
                                 "Tetrahedra\n1\n1 2 3 4 1\nPrisms\n1\n5 6 7 8 9 10 1\n"
                                 "Triangles\n2\n1 3 2 1\n5 7 6 1\nEnd\n";

TEST_F(FieldValues, SurfacesTakeTheVolumeFieldsOfTheHighestDegreeOnly)
{
    // Degree 1 on the tetrahedron (its vertex values 1 to 4), degree 0 on the
    // prism: the prism's triangle is left at 0 rather than mixing degrees.
    open(kTetAndPrism,
         "MeshVersionFormatted 2\nDimension 3\nHOSolAtTetrahedraP1\n1\n1 1\n1 4\n1 2 3 4\n"
         "SolAtPrisms\n1\n1 1\n7\nEnd\n");
    const std::vector<SurfaceFaceLink> links = triangleLinks({7, 9});
    const int counts[4] = {1, 0, 1, 0};
    const EntityValues v = surfaceKindValues(mesh, 1, ORV_TYP_TRIANGLE, 10, 2, links.data(), counts,
                                             kTypes1, kSolTypes1, status);
    ASSERT_TRUE(v.values);
    EXPECT_EQ(v.degree, 1);
    EXPECT_EQ(v.nodes, 3);
    // Each node takes the value of the tetrahedron's vertex it lies on.
    EXPECT_EQ(row(v, 1), (std::vector<double>{1, 3, 2}));
    EXPECT_EQ(row(v, 2), (std::vector<double>{0, 0, 0}));
}

TEST_F(FieldValues, AVolumeFieldOfTheWrongSizeDoesNotChooseTheDegree)
{
    open(kTetAndPrism,
         "MeshVersionFormatted 2\nDimension 3\nHOSolAtTetrahedraP1\n1\n1 1\n1 4\n1 2 3 4\nEnd\n");
    // A prism field of degree 2 for three prisms on a mesh of one.
    std::vector<double> prism(4 * 18, 9.0);
    pushField(&mesh->priSol, 3, 2, 18, prism.data());
    const std::vector<SurfaceFaceLink> links = triangleLinks({7, 9});
    const int counts[4] = {1, 0, 1, 0};
    const EntityValues v = surfaceKindValues(mesh, 1, ORV_TYP_TRIANGLE, 10, 2, links.data(), counts,
                                             kTypes1, kSolTypes1, status);
    EXPECT_EQ(v.errors, 1);
    ASSERT_TRUE(v.values);
    EXPECT_EQ(v.degree, 1);
    EXPECT_EQ(row(v, 1), (std::vector<double>{1, 3, 2}));
}

TEST_F(FieldValues, FacesOfAVolumeKindWithoutFieldTakeTheVertexMatricesByDeterminant)
{
    // Symmetric matrices diag(v, 2, 3) at vertex v (upper triangle, row by row).
    open("MeshVersionFormatted 2\nDimension 3\nVertices\n4\n0 0 0 0\n1 0 0 0\n0 1 0 0\n0 0 1 0\n"
         "Tetrahedra\n1\n1 2 3 4 1\nEnd\n",
         "MeshVersionFormatted 2\nDimension 3\nSolAtVertices\n4\n1 3\n"
         "1 0 0 2 0 3\n2 0 0 2 0 3\n3 0 0 2 0 3\n4 0 0 2 0 3\nEnd\n");
    const VolumeField none = volumeKindField(mesh, 1, ORV_SOL_TETRAHEDRON, 1, status);
    EXPECT_FALSE(none.found);
    const int faceNodes[6] = {2, 3, 4, 1, 3, 2};
    const FaceLink links[2] = {{7, 1, 0}, {7, 1, 3}};
    const EntityValues v =
        faceSetValues(mesh, 1, none, 4, ORV_TYP_TRIANGLE, 2, faceNodes, 3, links, status);
    ASSERT_TRUE(v.values);
    EXPECT_EQ(v.degree, 1);
    EXPECT_EQ(row(v, 1), (std::vector<double>{12, 18, 24}));
    EXPECT_EQ(row(v, 2), (std::vector<double>{6, 18, 12}));
}

} // namespace
