// The volume kinds of each degree and the arrays of a plane cut, shared by
// the viewer's loading and its answers to the moving cut plane.
#ifndef BELUNE_APP_VOLUMEKINDS_H
#define BELUNE_APP_VOLUMEKINDS_H

#include <cstdlib>
#include <vector>

#include "geometry/geometry.h"
#include "meshlib/meshlib.h"

// The volume kinds of one geometric degree, in the order tetrahedra,
// pyramids, prisms, hexahedra (the shape of the cut key), with the entity
// codes the viewer gives the faces made from them (triangle, quadrilateral).
struct VolumeDegree {
    int types[4];
    int solutionTypes[4];
    int cutCodes[2];
    int userCutCodes[2];
    int surfaceCodes[2];
};

inline constexpr VolumeDegree kVolumeDegrees[4] = {
    {{7, 8, 9, 10}, {103, 104, 105, 106}, {75, 76}, {83, 84}, {91, 92}},
    {{14, 16, 17, 15}, {110, 111, 112, 113}, {77, 78}, {85, 86}, {93, 94}},
    {{21, 23, 24, 22}, {117, 118, 119, 120}, {79, 80}, {87, 88}, {95, 96}},
    {{28, 30, 31, 29}, {124, 125, 126, 127}, {81, 82}, {89, 90}, {97, 98}},
};

// Names of the volume kinds in the lines of the load, in the order of
// kVolumeDegrees, written as the draw types of the faces are.
inline constexpr const char* kVolumeNames[4][4] = {
    {"Tetrahedron", "Pyramid", "Prism", "Hexahedron"},
    {"TetrahedronP2", "PyramidP2", "PrismP2", "HexahedronQ2"},
    {"TetrahedronP3", "PyramidP3", "PrismP3", "HexahedronQ3"},
    {"TetrahedronP4", "PyramidP4", "PrismP4", "HexahedronQ4"},
};

// The mesh's own edges, triangles and quadrilaterals of degree 1 to 4.
inline constexpr int kEdgeTypes[4] = {3, 11, 18, 25};
inline constexpr int kTriangleTypes[4] = {4, 12, 19, 26};
inline constexpr int kQuadTypes[4] = {6, 13, 20, 27};

// The volume elements of each degree, and the zeroed face-link arrays of
// the surface triangles and quadrilaterals of each degree (element count
// + 1 records) that the boundary surfaces fill: what the face objects of a
// mesh are built from.
struct VolumeCensus {
    int counts[4][4] = {};   // kind s of degree d + 1
    bool hasVolumes[4] = {}; // any volume element of degree d + 1
    std::vector<SurfaceFaceLink> triangleLinks[4], quadLinks[4];
    VolumeCensus(OrvObject* mesh, char* status)
    {
        auto count = [&](int type) {
            int c = 0;
            orv_GetNumberOfEntities(mesh, type, &c, status);
            return c;
        };
        for (int d = 0; d < 4; d++) {
            int sum = 0;
            for (int s = 0; s < 4; s++)
                sum += counts[d][s] = count(kVolumeDegrees[d].types[s]);
            hasVolumes[d] = sum > 0;
            triangleLinks[d].assign(static_cast<size_t>(count(kTriangleTypes[d])) + 1,
                                    SurfaceFaceLink());
            quadLinks[d].assign(static_cast<size_t>(count(kQuadTypes[d])) + 1, SurfaceFaceLink());
        }
    }
};

// Elements of one volume kind cut by a plane, per reference.
struct CutElements {
    int nbrRef = 0;
    int* refs = nullptr;
    int* nbrCut = nullptr;
    int** lstCut = nullptr;
    CutElements() = default;
    CutElements(const CutElements&) = delete;
    CutElements& operator=(const CutElements&) = delete;
    ~CutElements()
    {
        for (int k = 0; lstCut && k < nbrRef; k++)
            free(lstCut[k]);
        free(refs), free(nbrCut), free(lstCut);
    }
};

// Outer faces of a list of elements.
struct BoundaryFaces {
    int nbrTri = 0, nbrQua = 0, nodPerTri = 0, nodPerQua = 0;
    int* triNod = nullptr;
    int* quaNod = nullptr;
    FaceLink* triLnk = nullptr;
    FaceLink* quaLnk = nullptr;
    BoundaryFaces() = default;
    BoundaryFaces(const BoundaryFaces&) = delete;
    BoundaryFaces& operator=(const BoundaryFaces&) = delete;
    ~BoundaryFaces() { free(triNod), free(quaNod), free(triLnk), free(quaLnk); }
};

#endif
