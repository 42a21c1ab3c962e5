// The picking lookup and the points under the mouse, on scene windows that
// are never shown (no GL: the picking table is filled by the test).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "gl_scene.h"
#include "render/drawobject.h"
#include "scene/scenewindow.h"
#include "scene/viewmath.h"

namespace {

class Picking : public testing::Test {
protected:
    void SetUp() override
    {
        ensureGuiApplication();
        w = std::make_unique<OrvSceneWindow>(QSurfaceFormat());
        w->resize(800, 600);
        // Two objects drawn with 100 and 50 primitives, a third with 10.
        a.nbrEntities = 100;
        b.nbrEntities = 50;
        c.nbrEntities = 10;
        w->pickList = {{1, &a}, {101, &b}, {151, &c}};
    }
    std::unique_ptr<OrvSceneWindow> w;
    OrvDrawTriangle a{1}, b{2};
    OrvDrawQuad c{3};
};

TEST_F(Picking, ANumberNamesItsObjectAndElement)
{
    c.highlightIds = {4};
    OrvDrawObject* hit = w->pickObject(10, 20, 120);
    EXPECT_EQ(hit, &b);
    EXPECT_EQ(b.pickedIndex, 19);
    EXPECT_EQ(b.highlightIds, std::vector<int>{19});
    EXPECT_EQ(std::make_pair(b.pickX, b.pickY), std::make_pair(10, 20));
    EXPECT_EQ(w->pickedObjects, QVector<OrvDrawObject*>{&b});
    // Objects before the hit lose their highlight; those after it keep it.
    EXPECT_TRUE(a.highlightIds.empty());
    EXPECT_EQ(c.highlightIds, std::vector<int>{4});
    // Range ends.
    EXPECT_EQ(w->pickObject(0, 0, 100), &a);
    EXPECT_EQ(a.pickedIndex, 99);
    EXPECT_EQ(w->pickObject(0, 0, 151), &c);
    EXPECT_EQ(c.pickedIndex, 0);
    EXPECT_FALSE(a.HighLightAll || b.HighLightAll || c.HighLightAll);
}

TEST_F(Picking, TheSameElementAgainIsUnpickedAndOnlyThatObjectLeavesTheList)
{
    ASSERT_EQ(w->pickObject(1, 1, 105), &b);      // b, element 4
    EXPECT_EQ(w->pickObject(1, 1, 105), nullptr); // again: unpicked
    EXPECT_TRUE(b.highlightIds.empty());
    EXPECT_TRUE(w->pickedObjects.isEmpty());
    // b, then an element of a (before b in the table, so b keeps its
    // highlight), then b's element again: b leaves the list, a stays.
    ASSERT_EQ(w->pickObject(2, 2, 105), &b);
    ASSERT_EQ(w->pickObject(3, 3, 5), &a);
    EXPECT_EQ(b.highlightIds, std::vector<int>{4});
    EXPECT_EQ(w->pickObject(4, 4, 105), nullptr);
    EXPECT_EQ(w->pickedObjects, QVector<OrvDrawObject*>{&a});
    // Another element of a moves its highlight and lists a once more.
    EXPECT_EQ(w->pickObject(5, 5, 7), &a);
    EXPECT_EQ(a.highlightIds, std::vector<int>{6});
    EXPECT_EQ(w->pickedObjects, (QVector<OrvDrawObject*>{&a, &a}));
}

TEST_F(Picking, TheBackgroundAndUnknownNumbersClearEveryHighlight)
{
    for (int id : {0, 161, 16777216}) {
        SCOPED_TRACE(id);
        a.highlightIds = {1};
        c.highlightIds = {2};
        EXPECT_EQ(w->pickObject(0, 0, id), nullptr);
        EXPECT_TRUE(a.highlightIds.empty());
        EXPECT_TRUE(c.highlightIds.empty());
        EXPECT_TRUE(w->pickedObjects.isEmpty());
    }
    // Numbers beyond 2^24 come through the alpha byte.
    EXPECT_EQ(w->colorToId(0, 0, 0, 1), 16777216);
    EXPECT_EQ(w->colorToId(1, 2, 3, 0), 65536 + 512 + 3);
}

TEST_F(Picking, AWindowThatIsNotExposedPicksNothing)
{
    int id = 77;
    w->performPicking(10, 10, &id, 1);
    EXPECT_EQ(id, 0);
}

// The world point under a pixel, with the view matrices of a frame.
TEST_F(Picking, PointsUnderTheMouse)
{
    const double box[6] = {0, 1, 0, 1, 0, 1};
    w->setBoundingBox(box);
    w->trackball.setRotation(QQuaternion::fromEulerAngles(20, 30, 0));
    w->updateMatrices();
    auto pixel = [&](const QVector3D& p) {
        const double world[3] = {p.x(), p.y(), p.z()};
        const QVector3D s =
            orv_SceneNormalised(world, w->sceneCenter, w->sceneScaling)
                .project(w->modelViewMatrix, w->projectionMatrix, QRect(0, 0, 800, 600));
        return QPoint(qRound(s.x()), 600 - qRound(s.y()));
    };
    const float A[3] = {0, 0, 0}, B[3] = {1, 0, 0.2f}, C[3] = {0.2f, 1, 0.5f};
    const QVector3D inside = (QVector3D(A[0], A[1], A[2]) * 2 + QVector3D(B[0], B[1], B[2]) +
                              QVector3D(C[0], C[1], C[2])) /
                             4;
    // The weights are those of the window triangle: exact at the vertices,
    // close (perspective aside) inside.
    const QPoint atB = pixel(QVector3D(B[0], B[1], B[2]));
    EXPECT_LT(
        (w->pickTriangleCoordinates(atB.x(), atB.y(), A, B, C) - QVector3D(1, 0, 0.2f)).length(),
        0.005f);
    const QPoint at = pixel(inside);
    const QVector3D got = w->pickTriangleCoordinates(at.x(), at.y(), A, B, C);
    EXPECT_LT((got - inside).length(), 0.1f);
    const QVector3D n = QVector3D::crossProduct(QVector3D(1, 0, 0.2f), QVector3D(0.2f, 1, 0.5f));
    EXPECT_NEAR(QVector3D::dotProduct(got, n), 0, 1e-5); // on the triangle's plane

    const QPoint onEdge = pixel(QVector3D(0.25f, 0, 0.05f));
    const QVector3D e = w->pickEdgeCoordinates(onEdge.x(), onEdge.y(), A, B);
    EXPECT_NEAR(e.x(), 0.25, 0.05);
    EXPECT_NEAR(e.z() / e.x(), 0.2, 1e-4); // on the segment's line

    // Elements that project to no area or length stand for their centre.
    const float D[3] = {2, 0, 0.4f}; // on the line of A and B
    EXPECT_EQ(w->pickTriangleCoordinates(at.x(), at.y(), A, B, D), QVector3D(1, 0, 0.2f));
    EXPECT_EQ(w->pickTriangleCoordinates(at.x(), at.y(), A, A, A), QVector3D(0, 0, 0));
    EXPECT_EQ(w->pickEdgeCoordinates(at.x(), at.y(), B, B), QVector3D(1, 0, 0.2f));
}

} // namespace
