// The mesh viewer on meshes of many elements in the random order mesh
// generators write, in a real window under an X display: each curved
// element shows its own field and a shift-click on it names it; a capped
// section with a field shown has no hole at any height.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QOpenGLFunctions_4_0_Core>
#include <QQuaternion>
#include <QVector3D>
#include <QVector4D>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "app/meshviewer.h"
#include "stb_reader.h"
#include "viewer_fixture.h"

namespace {

class ManyElements : public ViewerFixture {
protected:
    // Window pixel (logical, y down) of a world point.
    QPoint window(double x, double y, double z) const
    {
        const QVector3D s(static_cast<float>((x - viewer->sceneCenter[0]) * viewer->sceneScaling),
                          static_cast<float>((y - viewer->sceneCenter[1]) * viewer->sceneScaling),
                          static_cast<float>((z - viewer->sceneCenter[2]) * viewer->sceneScaling));
        const QVector3D w = s.project(viewer->modelViewMatrix, viewer->projectionMatrix,
                                      QRect(0, 0, viewer->width(), viewer->height()));
        return QPoint(qRound(w.x()), viewer->height() - qRound(w.y()));
    }
    // Widens the view until the box of the given corners lies inside the
    // window with a margin. One frame sets the scene up; each wider view
    // only needs its matrices, and the next frame draws it.
    void fit(const std::vector<std::array<double, 3>>& corners)
    {
        const QRect room(8, 8, viewer->width() - 16, viewer->height() - 16);
        viewer->renderNow();
        for (int tries = 0; tries < 40; tries++) {
            bool inside = true;
            for (const auto& c : corners)
                inside = inside && room.contains(window(c[0], c[1], c[2]));
            if (inside)
                return;
            viewer->fovy *= 1.1;
            viewer->updateMatrices();
        }
        ADD_FAILURE() << "the mesh does not fit in the window";
    }
    // Flat colours, no wire, no palette bar, the field shown.
    void flatField()
    {
        viewer->renderState.SolOn = true;
        viewer->renderState.ShaMod = 3;
        viewer->renderState.LineOn = false;
        viewer->renderState.PalOn = false;
    }
    // What a shift-click at p prints.
    std::string shiftClick(QPoint p)
    {
        return printed([&] {
            for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                QMouseEvent e(t, QPointF(p), Qt::LeftButton,
                              t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                              Qt::ShiftModifier);
                QCoreApplication::sendEvent(viewer.get(), &e);
            }
        });
    }
    // Pixels of the window rectangle r (logical pixels, y down), RGBA, read
    // back from the frame drawn last by renderNowNoSwap, before any swap.
    std::vector<unsigned char> readBack(const QRect& r)
    {
        if (!viewer->gl || !QRect(0, 0, viewer->width(), viewer->height()).contains(r)) {
            ADD_FAILURE() << "nothing to read back";
            return {};
        }
        std::vector<unsigned char> pixels(4 * static_cast<size_t>(r.width()) * r.height());
        viewer->gl->glPixelStorei(GL_PACK_ALIGNMENT, 1);
        viewer->gl->glReadPixels(r.left(), viewer->height() - 1 - r.bottom(), r.width(),
                                 r.height(), GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }
    // Grey of the field value s on the palette 0, 3/4, 3/2, 9/4, 3 with the
    // grey map (white to black).
    static double grey(double s) { return 255.0 * (1.0 - s / 3.0); }
};

// The field f = x + 2 y (+ 3 z) at every node: linear, so every element's
// centre has a colour of its own, and a neighbour's field shows as the
// wrong grey.
std::string planarField(const std::vector<std::array<double, 3>>& nodes, int dimension)
{
    std::string s = "MeshVersionFormatted 2\n\nDimension " + std::to_string(dimension) +
                    "\n\nSolAtVertices\n" + std::to_string(nodes.size()) + "\n1 1\n";
    char line[64];
    for (const auto& v : nodes) {
        snprintf(line, sizeof line, "%.17g\n", v[0] + 2 * v[1] + (dimension == 3 ? 3 * v[2] : 0));
        s += line;
    }
    return s + "\nEnd\n";
}

const char* kGreyPalette = "palette\n0 0.75 1.5 2.25 3\ncolormap grayscale\n";

// 800 curved triangles: the grey at the centre of each is its own field's,
// and a shift-click at a dozen far-apart centres names the element there
// by its number in the file.
TEST_F(ManyElements, CurvedTrianglesShowTheirFieldAndPickTheirNumber)
{
    const TriangleGridP2 g = quadraticTriangleGrid(20, 5);
    ASSERT_EQ(g.triangles.size(), 800u);
    writeFile("grid.mesh", quadraticTriangleMeshText(g));
    // f = (x + 2 y) on the unit square spans 0..3.
    writeFile("grid.sol", planarField(g.nodes, 2));
    writeFile("grid.orvex", kGreyPalette);
    load("grid.mesh", "grid.sol");
    ASSERT_TRUE(viewer->hasSolution);
    flatField();
    fit({{0, 0, 0}, {1, 1, 0}});

    auto centre = [&](size_t e) {
        std::array<double, 2> c = {0, 0};
        for (int k = 0; k < 3; k++)
            for (int d = 0; d < 2; d++)
                c[d] += g.nodes[g.triangles[e][k] - 1][d] / 3;
        return c;
    };
    viewer->requestScreenshot("grid.png");
    StbImage image("grid.png");
    ASSERT_TRUE(image.ok());
    ASSERT_EQ(image.width(), viewer->width()); // one device pixel per pixel
    int wrong = 0;
    for (size_t e = 0; e < g.triangles.size(); e++) {
        const auto c = centre(e);
        const QPoint p = window(c[0], c[1], 0);
        ASSERT_TRUE(QRect(0, 0, image.width(), image.height()).contains(p)) << e;
        const unsigned char* px = image.at(p.x(), p.y());
        const double want = grey(c[0] + 2 * c[1]);
        // The pixel's centre lies within a pixel of the element's: a grey
        // level of slack for that, two for the rounding.
        if ((std::abs(px[0] - want) > 3 || px[0] != px[2]) && wrong++ < 5)
            ADD_FAILURE() << "element " << e + 1 << " shows " << int(px[0]) << " " << int(px[1])
                          << " " << int(px[2]) << ", wants grey " << want;
    }
    EXPECT_EQ(wrong, 0);

    for (size_t e = 0; e < g.triangles.size(); e += 67) {
        const auto c = centre(e);
        const std::string out = shiftClick(window(c[0], c[1], 0));
        EXPECT_NE(out.find("TriangleP2 number " + std::to_string(e + 1) + " picked\n"),
                  std::string::npos)
            << out;
        shiftClick(window(c[0], c[1], 0)); // a second click clears the pick
    }
}

// The boundary of 3072 P2 tetrahedra seen from above: the top face's
// triangles show their field, and a shift-click names the tetrahedron
// under the cursor.
TEST_F(ManyElements, BoundaryOfCurvedTetrahedraShowsItsFieldAndPicksItsElements)
{
    TetGrid grid = tetGrid(8, [](int, int, int) { return 1; });
    shuffleTetGrid(grid, 3, 0);
    const TetGridP2 g = quadraticTetGrid(grid);
    writeFile("cube.mesh", quadraticMeshText(g));
    // f = x + 2 y + 3 z: on the top face, z = 1, it is 3 + x + 2 y; the
    // palette of 3..6 keeps the top face's greys apart.
    writeFile("cube.sol", planarField(g.nodes, 3));
    writeFile("cube.orvex", "palette\n3 3.75 4.5 5.25 6\ncolormap grayscale\n");
    load("cube.mesh", "cube.sol");
    ASSERT_TRUE(viewer->hasSolution);
    flatField();
    fit({{0, 0, 1}, {1, 1, 1}}); // looking down the z axis at the top face

    viewer->requestScreenshot("top.png");
    StbImage image("top.png");
    ASSERT_TRUE(image.ok());
    ASSERT_EQ(image.width(), viewer->width());
    // The top face in its 8 x 8 cells of two triangles: a point well inside
    // each triangle, a third of a cell from its right angle.
    int wrong = 0, checked = 0;
    std::vector<std::array<double, 2>> points;
    for (int j = 0; j < 8; j++)
        for (int i = 0; i < 8; i++)
            for (int half = 0; half < 2; half++) {
                const double x = (i + (half ? 2.0 / 3 : 1.0 / 3)) / 8;
                const double y = (j + (half ? 1.0 / 3 : 2.0 / 3)) / 8;
                points.push_back({x, y});
                const QPoint p = window(x, y, 1);
                if (!QRect(0, 0, image.width(), image.height()).contains(p))
                    continue;
                checked++;
                const unsigned char* px = image.at(p.x(), p.y());
                const double want = grey(x + 2 * y); // (3 + x + 2 y) - 3 on 0..3
                if ((std::abs(px[0] - want) > 3 || px[0] != px[2]) && wrong++ < 5)
                    ADD_FAILURE() << "at " << x << ", " << y << ": " << int(px[0]) << " "
                                  << int(px[1]) << " " << int(px[2]) << ", wants grey " << want;
            }
    EXPECT_EQ(checked, 128);
    EXPECT_EQ(wrong, 0);

    // The picked tetrahedron holds the point under the cursor: its corners'
    // barycentric coordinates of (x, y, 1) are all (almost) non-negative.
    auto holds = [&](int tet, double x, double y) {
        const auto& t = g.tets[tet - 1];
        const auto& a = g.nodes[t[0] - 1];
        double m[3][3], r[3] = {x - a[0], y - a[1], 1 - a[2]};
        for (int c = 0; c < 3; c++)
            for (int d = 0; d < 3; d++)
                m[d][c] = g.nodes[t[c + 1] - 1][d] - a[d];
        auto det = [](double q[3][3]) {
            return q[0][0] * (q[1][1] * q[2][2] - q[1][2] * q[2][1]) -
                   q[0][1] * (q[1][0] * q[2][2] - q[1][2] * q[2][0]) +
                   q[0][2] * (q[1][0] * q[2][1] - q[1][1] * q[2][0]);
        };
        const double d = det(m);
        double sum = 0;
        for (int c = 0; c < 3; c++) {
            double q[3][3];
            for (int i = 0; i < 3; i++)
                for (int k = 0; k < 3; k++)
                    q[i][k] = k == c ? r[i] : m[i][k];
            const double l = det(q) / d;
            if (l < -1e-3)
                return false;
            sum += l;
        }
        return sum <= 1 + 1e-3;
    };
    int picks = 0;
    for (size_t k = 0; k < points.size(); k += 11) {
        const auto& pt = points[k];
        const QPoint p = window(pt[0], pt[1], 1);
        picks++;
        const std::string out = shiftClick(p);
        const std::string key = "TetrahedronP2 number ";
        const size_t at = out.find(key);
        ASSERT_NE(at, std::string::npos) << out;
        const int tet = std::atoi(out.c_str() + at + key.size());
        ASSERT_TRUE(tet >= 1 && tet <= static_cast<int>(g.tets.size())) << out;
        EXPECT_TRUE(holds(tet, pt[0], pt[1])) << "at " << pt[0] << ", " << pt[1] << ": " << out;
        shiftClick(p);
    }
    EXPECT_EQ(picks, 12);
}

// The capped section of a box of tetrahedra with a vertex field, seen
// along the plane's normal, at a dozen heights, vertex layers among them:
// triangles and quadrilaterals of the caps share their sides however the
// field subdivides them, so no background shows inside the section. The
// box comes as a generator writes it: moved inner vertices, random order.
TEST_F(ManyElements, CappedSectionWithAFieldHasNoHole)
{
    struct Box {
        const char* what;
        double jitter;
    } boxes[] = {{"regular box", 0}, {"box with moved inner vertices", 0.3}};
    for (const Box& b : boxes) {
        SCOPED_TRACE(b.what);
        TetGrid g = tetGrid(6, [](int, int, int) { return 1; });
        shuffleTetGrid(g, 17, b.jitter);
        viewer->clearScene();
        viewer->resetDimension();
        writeFile("box.mesh", meshText(g, false));
        writeFile("box.sol", vertexFieldText(g, [](double x, double, double) { return x; }));
        load("box.mesh", "box.sol");
        ASSERT_TRUE(viewer->hasSolution);
        viewer->renderState.SolOn = true;
        viewer->renderState.PalOn = false;
        viewer->renderState.TessLevel = 25;
        viewer->renderState.LineOn = false;
        viewer->trackball.setRotation(QQuaternion()); // looking down the z axis
        viewer->cutPlaneShown = true;
        viewer->trackball.m_mode = 1;
        fit({{0, 0, 0},
             {1, 0, 0},
             {0, 1, 0},
             {1, 1, 0},
             {0, 0, 1},
             {1, 0, 1},
             {0, 1, 1},
             {1, 1, 1}});
        for (double z :
             {0.5, 1.0 / 6, 2.0 / 6, 4.0 / 6, 0.07, 0.21, 0.29, 0.43, 0.58, 0.71, 0.79, 0.93}) {
            SCOPED_TRACE("z = " + std::to_string(z));
            viewer->trackball.setCutPlane(QVector4D(0, 0, 1, static_cast<float>(z)));
            printed([&] { viewer->updateCapping(); });
            // Only the caps: no boundary surface, no vertex.
            for (const auto* reg : {&viewer->srfTriangleObjects, &viewer->srfQuadObjects})
                for (OrvDrawObject* o : *reg)
                    o->visible = false;
            for (OrvDrawObject* o : viewer->objects.value(ORV_DRAW_VERTEX))
                o->visible = false;
            // One frame, not swapped, of which only the section's inside is
            // read back, with a corner of the window for the background.
            viewer->renderNowNoSwap();
            // The section, less 2% at each side, in window pixels.
            const QRect inner = QRect(window(0.02, 0.02, z), window(0.98, 0.98, z)).normalized();
            ASSERT_TRUE(QRect(0, 0, viewer->width(), viewer->height()).contains(inner));
            ASSERT_GT(inner.width(), 100);
            ASSERT_EQ(viewer->devicePixelRatio(), 1.0); // one device pixel per pixel
            const std::vector<unsigned char> px = readBack(inner);
            ASSERT_EQ(px.size(), 4u * inner.width() * inner.height());
            const std::vector<unsigned char> bg = readBack(QRect(0, 0, 1, 1));
            ASSERT_EQ(bg.size(), 4u);
            int holes = 0;
            for (size_t i = 0; i < px.size(); i += 4)
                holes += px[i] == bg[0] && px[i + 1] == bg[1] && px[i + 2] == bg[2];
            EXPECT_EQ(holes, 0);
        }
    }
}

} // namespace
