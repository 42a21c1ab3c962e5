// View matrices, the cut-plane step and the scene-box arithmetic.
#include <gtest/gtest.h>

#include <cmath>

#include "scene/camera.h"
#include "scene/viewmath.h"

namespace {

// Normalised device coordinates of a point through projection * modelView.
QVector3D ndc(const ViewMatrices& m, const QVector3D& p)
{
    const QVector4D c = m.projection * m.modelView * QVector4D(p, 1.0f);
    return QVector3D(c.x() / c.w(), c.y() / c.w(), c.z() / c.w());
}

TEST(ViewMatrices, ThePivotLandsAtTheCentreWhateverTheRotation)
{
    const QVector3D pivot(0.2f, -0.1f, 0.3f);
    for (float angle : {0.0f, 37.0f, 140.0f}) {
        SCOPED_TRACE(angle);
        const QQuaternion rot =
            QQuaternion::fromAxisAndAngle(QVector3D(1, 2, 3).normalized(), angle);
        const ViewMatrices m = orv_ViewMatrices(Camera(), rot, QVector3D(), pivot, 15, 800, 600);
        const QVector3D c = ndc(m, pivot);
        EXPECT_NEAR(c.x(), 0.0f, 1e-6);
        EXPECT_NEAR(c.y(), 0.0f, 1e-6);
        // In front of the camera, between the near and far planes.
        EXPECT_GT(c.z(), -1.0f);
        EXPECT_LT(c.z(), 1.0f);
    }
}

TEST(ViewMatrices, PanMovesInScreenXYOnly)
{
    const ViewMatrices a =
        orv_ViewMatrices(Camera(), QQuaternion(), QVector3D(), QVector3D(), 15, 800, 600);
    const ViewMatrices b = orv_ViewMatrices(Camera(), QQuaternion(), QVector3D(0.1f, 0.05f, 7.0f),
                                            QVector3D(), 15, 800, 600);
    const QVector3D p0 = ndc(a, QVector3D()), p1 = ndc(b, QVector3D());
    EXPECT_GT(p1.x(), p0.x());
    EXPECT_GT(p1.y(), p0.y());
    EXPECT_NEAR(p1.z(), p0.z(), 1e-6); // the z of the translation is not used
    // The field of view and the aspect: a point at the edge of a 15 degree
    // view at distance 3 (eye at 2, projection moved back by 1).
    const float edge = 3.0f * std::tan(7.5f * static_cast<float>(M_PI) / 180.0f);
    EXPECT_NEAR(ndc(a, QVector3D(0, edge, 0)).y(), 1.0f, 1e-5);
    EXPECT_NEAR(ndc(a, QVector3D(edge * 800 / 600, 0, 0)).x(), 1.0f, 1e-5);
}

// The model-view matrix turns about the pivot first and pans after, in
// screen axes: lookAt (eye (0, 0, 2)) * pan * rotation * (-pivot). With a
// quarter turn about z, the pan (0.1, 0.2) and the pivot (0.3, 0, 0), the
// point p goes to R (p - pivot) + (0.1, 0.2, -2).
TEST(ViewMatrices, RotationAboutThePivotThenPan)
{
    const ViewMatrices m =
        orv_ViewMatrices(Camera(), QQuaternion::fromAxisAndAngle(0, 0, 1, 90),
                         QVector3D(0.1f, 0.2f, 5.0f), QVector3D(0.3f, 0, 0), 15, 800, 600);
    const float want[4][4] = {
        {0, -1, 0, 0.1f}, {1, 0, 0, 0.2f - 0.3f}, {0, 0, 1, -2}, {0, 0, 0, 1}};
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++)
            EXPECT_NEAR(m.modelView(r, c), want[r][c], 1e-6) << r << ", " << c;
}

TEST(ViewMatrices, ViewportScalesByIntegerHalves)
{
    struct Case {
        int w, h;
        float sx, sy;
    } cases[] = {{800, 600, 400, 300}, {801, 601, 400, 300}, {1, 1, 0, 0}};
    for (const Case& c : cases) {
        const ViewMatrices m =
            orv_ViewMatrices(Camera(), QQuaternion(), QVector3D(), QVector3D(), 15, c.w, c.h);
        EXPECT_EQ(m.viewport(0, 0), c.sx);
        EXPECT_EQ(m.viewport(1, 1), c.sy);
        EXPECT_EQ(m.viewport(2, 2), 1.0f);
    }
}

TEST(CutPlaneStep, TurnsTheNormalBackAndPassesThroughOffsetPlusCentre)
{
    const double centre[3] = {0, 2, 0};
    QMatrix4x4 r;
    // A quarter turn about z sends the normal x to -y (the inverse rotation).
    const QVector4D p =
        orv_RotatedCutPlane(QVector4D(1, 0, 0, 5), QQuaternion::fromAxisAndAngle(0, 0, 1, 90),
                            QVector3D(0, 0, 0), centre, &r);
    EXPECT_NEAR(p.x(), 0.0f, 1e-6);
    EXPECT_NEAR(p.y(), -1.0f, 1e-6);
    EXPECT_NEAR(p.w(), -2.0f, 1e-6); // -y = d through (0, 2, 0)
    EXPECT_NEAR(r(1, 0), 1.0f, 1e-6);
    // No turn: the normal stays, d follows the offset.
    const QVector4D q = orv_RotatedCutPlane(QVector4D(0, 0, 1, 0), QQuaternion(),
                                            QVector3D(1, 1, 0.5f), centre, nullptr);
    EXPECT_EQ(q, QVector4D(0, 0, 1, 0.5f));
}

TEST(SceneBox, NormalisationOfBoxesAndPoints)
{
    struct Case {
        double box[6];
        double centre[3], size, scaling;
    } cases[] = {
        {{0, 2, 0, 1, 0, 1}, {1, 0.5, 0.5}, 2, 0.5},
        {{3, 3, -1, -1, 4, 4}, {3, -1, 4}, 1, 1}, // one point
        {{-1, 1, -4, 4, 0, 0}, {0, 0, 0}, 8, 0.125},
    };
    for (const Case& c : cases) {
        double centre[3], size = 0, scaling = 0;
        orv_BoxNormalisation(c.box, centre, &size, &scaling);
        for (int a = 0; a < 3; a++)
            EXPECT_EQ(centre[a], c.centre[a]);
        EXPECT_EQ(size, c.size);
        EXPECT_EQ(scaling, c.scaling);
    }
    // The scene centre maps to the origin; the box fits in a unit cube.
    const double centre[3] = {1, 0.5, 0.5}, corner[3] = {2, 1, 1};
    EXPECT_EQ(orv_SceneNormalised(centre, centre, 0.5), QVector3D());
    EXPECT_EQ(orv_SceneNormalised(corner, centre, 0.5), QVector3D(0.5f, 0.25f, 0.25f));
}

TEST(SceneBox, MergeWidensAndTheEmptyBoxIsNeutral)
{
    double box[6];
    orv_EmptyBox(box);
    const double a[6] = {0, 1, 0, 1, 0, 1}, b[6] = {-1, 0.5, 0.2, 3, 0, 0};
    orv_MergeBox(box, a);
    for (int i = 0; i < 6; i++)
        EXPECT_EQ(box[i], a[i]);
    orv_MergeBox(box, b);
    const double want[6] = {-1, 1, 0, 3, 0, 1};
    for (int i = 0; i < 6; i++)
        EXPECT_EQ(box[i], want[i]);
    double empty[6];
    orv_EmptyBox(empty);
    orv_MergeBox(box, empty);
    for (int i = 0; i < 6; i++)
        EXPECT_EQ(box[i], want[i]);
}

} // namespace
