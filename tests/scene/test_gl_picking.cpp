// Picking in a shown window: a shift-click at the projected centroid of a
// known triangle reports that triangle, the same click again unpicks it, a
// click on the background finds nothing. ctest runs this file once more
// under QT_SCALE_FACTOR=2 (scene_gl_picking_scaled), where the picking
// framebuffer is twice the window's logical size.
#include <gtest/gtest.h>

#include <QOpenGLFunctions_4_0_Core>
#include <cstdlib>
#include <vector>

#include "gl_scene.h"
#include "render/drawobject.h"
#include "scene/scenewindow.h"
#include "scene/viewmath.h"
// The scene tests run a QGuiApplication: QTest's widget variants (which
// take qApp for a QApplication) are left out.
#undef QT_WIDGETS_LIB
#include <QtTest/QTest>

namespace {

// Triangles of one object: a row of n right triangles of side 1 from x0.
struct Row {
    std::vector<double> xyz;
    std::vector<int> tri;
    Row(double x0, double y0, int n)
    {
        for (int k = 0; k < n; k++) {
            const double x = x0 + 1.2 * k;
            const double p[9] = {x, y0, 0, x + 1, y0, 0, x, y0 + 1, 0};
            xyz.insert(xyz.end(), p, p + 9);
            for (int j = 1; j <= 3; j++)
                tri.push_back(3 * k + j);
        }
    }
    // The window pixel (from the top-left) of triangle k's centroid.
    QPoint centroid(const OrvSceneWindow& w, int k) const
    {
        const double* p = &xyz[9 * static_cast<size_t>(k)];
        const double c[3] = {(p[0] + p[3] + p[6]) / 3, (p[1] + p[4] + p[7]) / 3, 0};
        const QVector3D s =
            orv_SceneNormalised(c, w.sceneCenter, w.sceneScaling)
                .project(w.modelViewMatrix, w.projectionMatrix, QRect(0, 0, w.width(), w.height()));
        return QPoint(qRound(s.x()), w.height() - qRound(s.y()));
    }
};

TEST(GLPicking, AShiftClickReportsTheTriangleUnderTheCursor)
{
    ensureGuiApplication();
    const char* scale = getenv("QT_SCALE_FACTOR");
    const double ratio = scale ? atof(scale) : 1.0;
    FrameCountingWindow w(sceneFormat());
    w.resize(240, 160);
    ASSERT_TRUE(showAndWait(w));
    w.countOnlyRequests = true;
    ASSERT_EQ(w.devicePixelRatio(), ratio);
    w.renderState.LineOn = false;
    OrvDrawTriangle left(1), right(2);
    const Row a(0, 0, 2), b(0, 1.5, 3);
    for (auto [o, r] : {std::pair<OrvDrawObject*, const Row*>{&left, &a}, {&right, &b}}) {
        w.addObject(o);
        w.attachData(o, static_cast<int>(r->xyz.size() / 3), r->xyz.data(),
                     static_cast<int>(r->tri.size() / 3), r->tri.data(),
                     static_cast<const int*>(nullptr));
    }
    const double box[6] = {0, 3.4, 0, 2.5, 0, 0};
    w.setBoundingBox(box);
    const double centre[3] = {1.7, 1.25, 0};
    w.setRotationCenter(centre);
    w.renderNow();

    std::vector<OrvDrawObject*> reported;
    QObject::connect(&w, &OrvSceneWindow::pickingDone,
                     [&](OrvDrawObject* o) { reported.push_back(o); });
    const QPoint at = b.centroid(w, 1);

    // A click: the press picks (the picking frame and a normal one), the
    // release draws the highlight.
    int frames = w.frames;
    QTest::mousePress(&w, Qt::LeftButton, Qt::ShiftModifier, at);
    EXPECT_EQ(w.frames - frames, 2);
    QTest::mouseRelease(&w, Qt::LeftButton, Qt::ShiftModifier, at);
    EXPECT_EQ(w.frames - frames, 3);
    EXPECT_EQ(w.pickWidth, static_cast<int>(240 * ratio));
    EXPECT_EQ(w.pickHeight, static_cast<int>(160 * ratio));
    ASSERT_EQ(reported, std::vector<OrvDrawObject*>{&right});
    EXPECT_EQ(right.pickedIndex, 1);
    EXPECT_EQ(right.highlightIds, std::vector<int>{1});
    EXPECT_EQ(std::make_pair(right.pickX, right.pickY), std::make_pair(at.x(), at.y()));
    EXPECT_EQ(w.pickedObjects, QVector<OrvDrawObject*>{&right});

    // The first object's triangle 0, then the same click again.
    QTest::mouseClick(&w, Qt::LeftButton, Qt::ShiftModifier, a.centroid(w, 0));
    ASSERT_EQ(reported.size(), 2u);
    EXPECT_EQ(reported[1], &left);
    EXPECT_EQ(left.pickedIndex, 0);
    QTest::mouseClick(&w, Qt::LeftButton, Qt::ShiftModifier, a.centroid(w, 0));
    EXPECT_EQ(reported.size(), 2u); // unpicked: no report
    EXPECT_TRUE(left.highlightIds.empty());
    EXPECT_EQ(w.pickedObjects, QVector<OrvDrawObject*>{&right});

    // The background: nothing found, every highlight cleared.
    QTest::mouseClick(&w, Qt::LeftButton, Qt::ShiftModifier, QPoint(2, 2));
    EXPECT_EQ(reported.size(), 2u);
    EXPECT_TRUE(right.highlightIds.empty());

    // A double click picks whatever the modifiers.
    QTest::mouseDClick(&w, Qt::LeftButton, Qt::NoModifier, b.centroid(w, 2));
    ASSERT_EQ(reported.size(), 3u);
    EXPECT_EQ(right.pickedIndex, 2);
    EXPECT_EQ(w.pickingPass, false);
    w.removeObject(&left);
    w.removeObject(&right);
}

} // namespace
