// The mesh viewer's answers to the cut plane, the capping and the field
// keys, in a real window under an X display: which cut objects a moving
// plane fills, empties or leaves, the caps and their field, a capped frame
// without holes, and each field keeping its palette range.
#include <gtest/gtest.h>

#include <QVector3D>
#include <QVector4D>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "app/meshviewer.h"
#include "app/program.h"
#include "gl_scene.h"
#include "render/palette.h"
#include "stb_reader.h"
#include "viewer_fixture.h"

namespace {

class Interaction : public ViewerFixture {
protected:
    OrvDrawObject* cutTriangles(int slot)
    {
        return viewer->cutTriangleObjects.value(orv_CutKey(1, 0, slot), nullptr);
    }
};

TEST_F(Interaction, MovingPlaneFillsEmptiesAndKeepsCutObjects)
{
    const TetGrid g = twoReferenceCube();
    writeFile("cube.mesh", meshText(g, false));
    writeFile("cube.sol", vertexFieldText(g, [](double x, double, double) { return x; }));
    load("cube.mesh", "cube.sol");
    OrvDrawObject* low = cutTriangles(0);
    OrvDrawObject* high = cutTriangles(1);
    ASSERT_TRUE(low && high);
    const int objectsBefore = viewer->objects.value(ORV_DRAW_CUTTRIANGLE).size();
    const int solutionsBefore = viewer->objects.value(ORV_DRAW_SOLUTION).size();

    // y = 0.8 meets only the top layer of cells of reference 2: its skin is
    // 4 x (3 + 3 + 9) triangles. Reference 1 keeps its position, so its
    // object is emptied and hidden.
    viewer->trackball.setCutPlane(QVector4D(0, 1, 0, 0.8f));
    EXPECT_EQ(printed([&] {
                  viewer->updateCutPlane();
              }).rfind("CutPlane Equation 0.000000 1.000000 0.000000 0.800000 \n", 0),
              0u);
    EXPECT_EQ(cutTriangles(0), low);
    EXPECT_EQ(low->nbrEntities, 0);
    EXPECT_FALSE(low->visible);
    EXPECT_EQ(cutTriangles(1), high);
    EXPECT_EQ(high->nbrEntities, 60);
    EXPECT_TRUE(high->visible);
    EXPECT_TRUE(viewer->solutionOf.contains(high));

    // Back across both regions: the same objects again, shown, no new ones.
    viewer->trackball.setCutPlane(QVector4D(1, 0, 0, 0.5f));
    printed([&] { viewer->updateCutPlane(); });
    EXPECT_EQ(low->nbrEntities, 28);
    EXPECT_TRUE(low->visible);
    EXPECT_EQ(high->nbrEntities, 44);
    EXPECT_EQ(viewer->objects.value(ORV_DRAW_CUTTRIANGLE).size(), objectsBefore);
    // Each refill takes the object's solution object again.
    EXPECT_EQ(viewer->objects.value(ORV_DRAW_SOLUTION).size(), solutionsBefore);

    // A plane outside the mesh cuts nothing: every object is emptied.
    viewer->trackball.setCutPlane(QVector4D(1, 0, 0, 5));
    printed([&] { viewer->updateCutPlane(); });
    EXPECT_EQ(low->nbrEntities + high->nbrEntities, 0);
}

TEST_F(Interaction, CappingFillsTheFirstPositionAndLeavesTheOthers)
{
    const TetGrid g = twoReferenceCube();
    writeFile("cube.mesh", meshText(g, false));
    // A field of degree 0 per tetrahedron: every cap takes its parent's value.
    writeFile("cube.sol", tetFieldText(g, [](int, int ref) { return 10.0 * ref; }));
    load("cube.mesh", "cube.sol");
    OrvDrawObject* high = cutTriangles(1);
    ASSERT_NE(high, nullptr);
    const int highFaces = high->nbrEntities;

    // z = 0.5 through the middle layer of cells: 9 cells of 6 tetrahedra.
    viewer->trackball.setCutPlane(QVector4D(0, 0, 1, 0.5f));
    const std::string out = printed([&] { viewer->updateCapping(); });
    EXPECT_EQ(out.rfind("CutPlane Equation 0.000000 0.000000 1.000000 0.500000 \n", 0), 0u);
    OrvDrawObject* caps = cutTriangles(0);
    ASSERT_NE(caps, nullptr);
    OrvDrawObject* capQuads = viewer->cutQuadObjects.value(orv_CutKey(1, 0, 0), nullptr);
    const int nbrCaps = caps->nbrEntities + (capQuads ? capQuads->nbrEntities : 0);
    EXPECT_EQ(nbrCaps, 54);
    EXPECT_TRUE(caps->visible);
    // Every cap names its parent tetrahedron and the cap face number.
    for (int i = 0; i < caps->nbrEntities; i++) {
        int a = -1, b = -1, c = -1;
        caps->getParent(i, a, b, c);
        EXPECT_EQ(a, ORV_TYP_TETRAHEDRON);
        EXPECT_GE(b, 1);
        EXPECT_LE(b, static_cast<int>(g.tets.size()));
        EXPECT_EQ(c, 1000);
    }
    EXPECT_TRUE(viewer->solutionOf.contains(caps));
    // The second reference's object keeps the faces of the last cut.
    EXPECT_EQ(high->nbrEntities, highFaces);
    EXPECT_TRUE(high->visible);
}

TEST_F(Interaction, CappedFrameHasNoHole)
{
    const TetGrid g = tetGrid(3, [](int, int, int) { return 1; });
    writeFile("cube.mesh", meshText(g, false));
    writeFile("cube.sol", vertexFieldText(g, [](double x, double y, double) { return x + y; }));
    // Looking down the z axis at the shown plane z = 0.5.
    writeFile("orvex.data", "Rotation\n1 0 0 0\nShowCutPlane\n1\nCutPlaneEquation\n0 0 1 0.5\n");
    load("cube.mesh", "cube.sol");
    printed([&] {
        viewer->readViewState("orvex.data");
        viewer->updateCapping();
        viewer->centerOnRotationCenter();
    });
    // Only the caps are drawn: a missing cap shows the background.
    for (OrvDrawObject* o : viewer->srfTriangleObjects)
        o->visible = false;
    for (OrvDrawObject* o : viewer->objects.value(ORV_DRAW_VERTEX))
        o->visible = false;
    viewer->renderNow();

    // The section square, shrunk by a tenth, in window pixels (y down).
    auto window = [&](float x, float y) {
        const double p[3] = {x, y, 0.5};
        QVector3D s((p[0] - viewer->sceneCenter[0]) * viewer->sceneScaling,
                    (p[1] - viewer->sceneCenter[1]) * viewer->sceneScaling,
                    (p[2] - viewer->sceneCenter[2]) * viewer->sceneScaling);
        const QVector3D w = s.project(viewer->modelViewMatrix, viewer->projectionMatrix,
                                      QRect(0, 0, viewer->width(), viewer->height()));
        return QPoint(qRound(w.x()), viewer->height() - qRound(w.y()));
    };
    // (within the window: the section may fill more than the window's height)
    const QRect inner = QRect(window(0.1f, 0.1f), window(0.9f, 0.9f))
                            .normalized()
                            .intersected(QRect(2, 2, viewer->width() - 4, viewer->height() - 4));
    ASSERT_GT(inner.width(), 20);

    auto backgroundPixels = [&](const char* name) {
        viewer->requestScreenshot(name);
        StbImage image(name);
        EXPECT_TRUE(image.ok());
        if (!image.ok())
            return -1;
        const double r = static_cast<double>(image.width()) / viewer->width();
        const QRect pixels = QRect(inner.topLeft() * r, inner.bottomRight() * r);
        EXPECT_TRUE(QRect(0, 0, image.width(), image.height()).contains(pixels))
            << pixels.left() << " " << pixels.top() << " " << pixels.right() << " "
            << pixels.bottom() << " in " << image.width() << " x " << image.height();
        if (!QRect(0, 0, image.width(), image.height()).contains(pixels))
            return -1;
        const unsigned char* bg = image.at(0, 0);
        int n = 0;
        for (int y = inner.top(); y <= inner.bottom(); y++)
            for (int x = inner.left(); x <= inner.right(); x++) {
                const unsigned char* p = image.at(static_cast<int>(x * r), static_cast<int>(y * r));
                n += p[0] == bg[0] && p[1] == bg[1] && p[2] == bg[2];
            }
        return n;
    };
    EXPECT_EQ(backgroundPixels("capped.png"), 0);
    // The check sees a missing cap.
    for (OrvDrawObject* o : viewer->cutTriangleObjects)
        o->visible = false;
    for (OrvDrawObject* o : viewer->cutQuadObjects)
        o->visible = false;
    EXPECT_GT(backgroundPixels("uncapped.png"), inner.width() * inner.height() / 2);
}

// Caps that carry no field: the curved caps of P2 tetrahedra, and the caps
// of P1 pyramids whose field of degree 4 is not evaluated on caps. The cut
// objects that they fill held the field of the cut faces before; the caps
// must not show it. Each mesh is cut by the plane x = c (which gives the
// cut objects their field), then capped, and looked at along the x axis
// with the field switched on and flat reference colours: inside the section
// every pixel is the colour of the caps' reference or, where no cap lies,
// the background.
TEST_F(Interaction, CapsWithoutAFieldShowNone)
{
    const TetGrid tets = tetGrid(5, [](int, int, int) { return 1; });
    const TetGridP2 p2 = quadraticTetGrid(tets);
    const PyramidGrid pyramids = pyramidGrid(4);
    writeFile("p2.mesh", quadraticMeshText(p2));
    writeFile("p2.sol", pointFieldText(p2.nodes, [](double x, double y, double z) {
                  return std::sin(7 * x) + std::cos(5 * y) * z;
              }));
    writeFile("pyr.mesh", pyramidMeshText(pyramids));
    writeFile("pyr.sol",
              pyramidFieldText(pyramids, 4, [](int e, int k) { return (e * 7 + k * 3) % 11; }));
    struct Case {
        const char* name;
        const char *mesh, *solution;
        size_t elements;
        double x; // the plane x = x
    } cases[] = {
        {"P2 tetrahedra, between vertex layers", "p2.mesh", "p2.sol", p2.tets.size(), 0.5},
        {"P2 tetrahedra, on a vertex layer", "p2.mesh", "p2.sol", p2.tets.size(), 0.4},
        {"P1 pyramids, through cell centres", "pyr.mesh", "pyr.sol", pyramids.pyramids.size(),
         0.375},
        {"P1 pyramids, elsewhere", "pyr.mesh", "pyr.sol", pyramids.pyramids.size(), 0.3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_GE(c.elements, 300u);
        viewer->clearScene();
        viewer->resetDimension();
        load(c.mesh, c.solution);
        ASSERT_TRUE(viewer->hasSolution);
        viewer->renderState.SolOn = true;
        viewer->renderState.RenMod = (2 << 1) | 17; // colour by reference
        viewer->renderState.ShaMod = 3;             // no shading
        viewer->renderState.LineOn = false;
        viewer->cutPlaneShown = true;
        viewer->trackball.m_mode = 1;
        viewer->trackball.setRotation(QQuaternion::fromAxisAndAngle(0, 1, 0, -90));
        viewer->fovy = 25;
        viewer->trackball.setCutPlane(QVector4D(1, 0, 0, static_cast<float>(c.x)));
        printed([&] { viewer->updateCutPlane(); });
        const std::string out = printed([&] { viewer->updateCapping(); });
        // Only the cut objects: no boundary surface, no vertex.
        for (const auto* reg : {&viewer->srfTriangleObjects, &viewer->srfQuadObjects})
            for (OrvDrawObject* o : *reg)
                o->visible = false;
        for (OrvDrawObject* o : viewer->objects.value(ORV_DRAW_VERTEX))
            o->visible = false;
        // The caps fill the cut objects of position 0, the cut's (reference
        // 1) or, for a shape that the cut did not make, new ones (reference 0).
        int caps = 0;
        std::vector<const float*> own;
        for (const auto* reg : {&viewer->cutTriangleObjects, &viewer->cutQuadObjects})
            for (OrvDrawObject* o : *reg) {
                if (!o->visible)
                    continue;
                EXPECT_FALSE(viewer->solutionOf.contains(o));
                caps += o->nbrEntities;
                own.push_back(ReferenceColors[orv_ReferenceColorIndex(o->ref)]);
            }
        EXPECT_GT(caps, 40) << out;
        viewer->renderNow();

        // The section, less a tenth at each side, in window pixels (y down).
        auto window = [&](double y, double z) {
            const QVector3D s(
                static_cast<float>((c.x - viewer->sceneCenter[0]) * viewer->sceneScaling),
                static_cast<float>((y - viewer->sceneCenter[1]) * viewer->sceneScaling),
                static_cast<float>((z - viewer->sceneCenter[2]) * viewer->sceneScaling));
            const QVector3D w = s.project(viewer->modelViewMatrix, viewer->projectionMatrix,
                                          QRect(0, 0, viewer->width(), viewer->height()));
            return QPoint(qRound(w.x()), viewer->height() - qRound(w.y()));
        };
        const QRect inner = QRect(window(0.1, 0.1), window(0.9, 0.9)).normalized();
        ASSERT_TRUE(QRect(0, 0, viewer->width(), viewer->height()).contains(inner));
        ASSERT_GT(inner.width(), 100);
        const std::string name = "caps" + std::to_string(&c - cases) + ".png";
        viewer->requestScreenshot(name.c_str());
        StbImage image(name);
        ASSERT_TRUE(image.ok());
        ASSERT_EQ(image.width(), viewer->width()); // one device pixel per pixel
        int ownColour = 0, background = 0, other = 0;
        for (int y = inner.top(); y <= inner.bottom(); y++)
            for (int x = inner.left(); x <= inner.right(); x++) {
                const unsigned char* p = image.at(x, y);
                bool same = false;
                for (const float* rgb : own) {
                    bool near = true;
                    for (int k = 0; k < 3; k++)
                        near = near && std::abs(p[k] - std::lround(rgb[k] * 255)) <= 1;
                    same = same || near;
                }
                if (same)
                    ownColour++;
                else if (p[0] == 255 && p[1] == 255 && p[2] == 255)
                    background++;
                else
                    other++;
            }
        EXPECT_EQ(other, 0) << ownColour << " caps' pixels, " << background << " background";
        // The caps cover the section.
        EXPECT_GT(ownColour, 9 * inner.width() * inner.height() / 10);
    }
}

TEST_F(Interaction, CentringOnAPickedVertexAndTheMarker)
{
    const TetGrid g = twoReferenceCube();
    writeFile("cube.mesh", meshText(g, false));
    load("cube.mesh", "none.sol");
    OrvDrawObject* vertices = viewer->objects.value(ORV_DRAW_VERTEX).value(0, nullptr);
    ASSERT_NE(vertices, nullptr);
    // The last vertex of the grid is the corner (1, 1, 1).
    const int last = static_cast<int>(g.vertices.size());
    ASSERT_EQ(g.vertices.back(), (std::array<double, 3>{1, 1, 1}));
    vertices->pickedIndex = last - 1;
    const std::string out = printed([&] { viewer->reportPicking(vertices); });
    EXPECT_EQ(out.rfind("Vertex number " + std::to_string(last) + " picked\n", 0), 0u) << out;

    viewer->trackball.setTranslation(QVector3D(0.1f, 0.2f, 0));
    printed([&] { viewer->centerScene(vertices); });
    for (int i = 0; i < 3; i++)
        EXPECT_DOUBLE_EQ(viewer->rotationCenter[i], 1.0);
    EXPECT_EQ(viewer->trackball.translation(), QVector3D(0, 0, 0));
    // "V" again without a new pick does nothing.
    const double elsewhere[3] = {0.5, 0.5, 0.5};
    viewer->setRotationCenter(elsewhere);
    printed([&] { viewer->centerScene(vertices); });
    EXPECT_DOUBLE_EQ(viewer->rotationCenter[0], 0.5);

    // "C" shows and hides the marker.
    ASSERT_NE(viewer->sceneCenterMarker, nullptr);
    EXPECT_FALSE(viewer->sceneCenterMarker->visible);
    viewer->performShowCenter();
    EXPECT_TRUE(viewer->sceneCenterMarker->visible);
    viewer->performShowCenter();
    EXPECT_FALSE(viewer->sceneCenterMarker->visible);
}

// Two fields at the vertices of the cube: x and 10 y.
std::string twoFieldText(const TetGrid& g)
{
    std::string s = "MeshVersionFormatted 2\nDimension 3\nSolAtVertices\n" +
                    std::to_string(g.vertices.size()) + "\n2 1 1\n";
    char line[80];
    for (const auto& v : g.vertices) {
        snprintf(line, sizeof line, "%.17g %.17g\n", v[0], 10 * v[1]);
        s += line;
    }
    return s + "\nEnd\n";
}

TEST_F(Interaction, EachFieldKeepsItsPaletteRange)
{
    const TetGrid g = twoReferenceCube();
    writeFile("cube.mesh", meshText(g, false));
    writeFile("cube.sol", twoFieldText(g));
    load("cube.mesh", "cube.sol");
    ASSERT_EQ(viewer->nbrFields, 2);
    ASSERT_NE(viewer->palette, nullptr);
    auto range = [&] {
        return std::make_pair(viewer->palette->values[0], viewer->palette->values[4]);
    };
    // "<" at field 1 does nothing and prints nothing.
    EXPECT_EQ(printed([&] { viewer->displaySolutionField(-1); }), "");
    EXPECT_EQ(viewer->displayField, 1);

    const std::string out = printed([&] { viewer->displaySolutionField(+1); });
    EXPECT_EQ(out.rfind("  Display Solution Field 2 \n", 0), 0u);
    EXPECT_NE(out.find("CutPlane Equation"), std::string::npos);
    const auto field2 = range();
    EXPECT_FLOAT_EQ(field2.first, 0);
    EXPECT_FLOAT_EQ(field2.second, 10);
    // ">" at the last field does nothing.
    EXPECT_EQ(printed([&] { viewer->displaySolutionField(+1); }), "");

    // Field 1 with the plane moved into reference 2 only, then field 2 again:
    // its range is the stored one, not that of the new cut.
    printed([&] { viewer->displaySolutionField(-1); });
    EXPECT_FLOAT_EQ(range().second, 1);
    viewer->trackball.setCutPlane(QVector4D(0, 1, 0, 0.8f));
    printed([&] { viewer->updateCutPlane(); });
    printed([&] { viewer->displaySolutionField(+1); });
    EXPECT_EQ(range(), field2);
    EXPECT_TRUE(viewer->fieldRangeKnown[1] && viewer->fieldRangeKnown[2]);
}

} // namespace
