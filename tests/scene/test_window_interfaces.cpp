// The scene window's smaller interfaces, on windows that are never shown:
// an object inserted without a buffer, the scene box on demand, and the
// point under the mouse on a triangle given in its buffer's coordinates.
#include <gtest/gtest.h>

#include <QRect>
#include <cmath>
#include <memory>
#include <string>

#include "gl_scene.h"
#include "render/bufferobject.h"
#include "render/drawobject.h"
#include "scene/scenewindow.h"
#include "scene/viewmath.h"

namespace {

class Interfaces : public testing::Test {
protected:
    void SetUp() override
    {
        ensureGuiApplication();
        w = std::make_unique<OrvSceneWindow>(QSurfaceFormat());
        w->resize(800, 600);
    }
    std::unique_ptr<OrvSceneWindow> w;
};

TEST_F(Interfaces, InsertedObjectsAreListedWithoutABuffer)
{
    OrvDrawTriangle added(4), inserted(4);
    w->addObject(&added);
    testing::internal::CaptureStdout();
    w->insertObject(&inserted);
    w->insertObject(nullptr);
    // No context yet: the table handed over is null, and setGLfunc says so.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "  ## warning : openGL context is not active (recall setGLfunc after "
              "initialization of the graphics window) \n");
    EXPECT_EQ(inserted.gl, nullptr);
    EXPECT_EQ(w->findObject(ORV_DRAW_TRIANGLE, 4), &inserted); // in front of the earlier one
    EXPECT_EQ(w->objects.value(ORV_DRAW_TRIANGLE).values(4).size(), 2);
    EXPECT_FALSE(w->buffers.contains(&inserted));
    EXPECT_EQ(w->buffers.size(), 1);
}

TEST_F(Interfaces, SceneBoxOnDemand)
{
    OrvDrawTriangle tri(1);
    w->addObject(&tri);
    const double xyz[9] = {0, 0, 0, 4, 0, 0, 0, 2, 1};
    const int nodes[3] = {1, 2, 3};
    w->attachData(&tri, 3, xyz, 1, nodes, nullptr);
    const double start[6] = {-1, 1, -1, 1, -1, 1};
    w->setBoundingBox(start);
    w->computeSceneBoundingBox(false);
    for (int i = 0; i < 6; i++)
        EXPECT_EQ(w->sceneBox[i], start[i]);
    EXPECT_EQ(w->sceneScaling, 0.5);
    w->computeSceneBoundingBox(true);
    const double want[6] = {0, 4, 0, 2, 0, 1};
    for (int i = 0; i < 6; i++)
        EXPECT_EQ(w->sceneBox[i], want[i]);
    EXPECT_EQ(w->sceneScaling, 0.25);
    EXPECT_EQ(w->trackball.pivot(), QVector3D(-0.5f, -0.25f, -0.125f)); // rotation centre 0
}

// Two objects with boxes unlike the scene's: a triangle given in the buffer
// coordinates of one of them is found where the frame draws it.
TEST_F(Interfaces, PointUnderTheMouseInBufferCoordinates)
{
    OrvDrawTriangle a(1), b(2), absent(3);
    w->addObject(&a);
    w->addObject(&b);
    const double xyzA[9] = {0, 0, 0, 1, 0, 0.2, 0.2, 1, 0.5};
    const double xyzB[9] = {3, -2, 1, 6, -2, 1, 3, 4, 2};
    const int nodes[3] = {1, 2, 3};
    w->attachData(&a, 3, xyzA, 1, nodes, nullptr);
    w->attachData(&b, 3, xyzB, 1, nodes, nullptr);
    w->computeSceneBoundingBox();
    w->trackball.setRotation(QQuaternion::fromEulerAngles(20, 30, 0));
    w->updateMatrices();
    // The buffer coordinates of a's vertices: (x - c) * s of a's own box.
    double s[4];
    computeSceneScaling(w->bufferOf(&a)->box, s);
    float A[3], B[3], C[3];
    float* v[3] = {A, B, C};
    for (int k = 0; k < 3; k++)
        for (int c = 0; c < 3; c++)
            v[k][c] = static_cast<float>((xyzA[3 * k + c] - s[c]) * s[3]);
    auto world = [&](const QVector3D& p) {
        return QVector3D(static_cast<float>(p.x() / s[3] + s[0]),
                         static_cast<float>(p.y() / s[3] + s[1]),
                         static_cast<float>(p.z() / s[3] + s[2]));
    };
    // The pixel (x, y from the top) of a world point; the operation reads
    // its vertical window coordinate as height + 1 - y.
    auto pixel = [&](const QVector3D& p) {
        const double pw[3] = {p.x(), p.y(), p.z()};
        const QVector3D q =
            orv_SceneNormalised(pw, w->sceneCenter, w->sceneScaling)
                .project(w->modelViewMatrix, w->projectionMatrix, QRect(0, 0, 800, 600));
        return QPoint(qRound(q.x()), 601 - qRound(q.y()));
    };
    const QVector3D vA(A[0], A[1], A[2]), vB(B[0], B[1], B[2]), vC(C[0], C[1], C[2]);
    const QPoint atB = pixel(world(vB));
    EXPECT_LT((w->pickBufferTriangleCoordinates(&a, atB.x(), atB.y(), A, B, C) - vB).length(),
              0.01f);
    const QVector3D inside = (2 * vA + vB + vC) / 4;
    const QPoint at = pixel(world(inside));
    const QVector3D got = w->pickBufferTriangleCoordinates(&a, at.x(), at.y(), A, B, C);
    EXPECT_LT((got - inside).length(), 0.05f);
    // The same pixel read against the world-coordinate form agrees once
    // both points are in the world.
    const float wA[3] = {0, 0, 0}, wB[3] = {1, 0, 0.2f}, wC[3] = {0.2f, 1, 0.5f};
    const QVector3D inWorld = w->pickTriangleCoordinates(at.x(), at.y() - 1, wA, wB, wC);
    EXPECT_LT((world(got) - inWorld).length(), 1e-3f);
    // An object that is not in the scene, or a flat triangle: the centroid.
    const QVector3D centroid = (vA + vB + vC) / 3;
    EXPECT_LT(
        (w->pickBufferTriangleCoordinates(&absent, at.x(), at.y(), A, B, C) - centroid).length(),
        1e-6f);
    EXPECT_EQ(w->pickBufferTriangleCoordinates(&a, at.x(), at.y(), A, A, A), vA);
}

} // namespace
