// Camera and trackball on a hand-driven clock: no window, no sleeping.
#include <gtest/gtest.h>

#include <cmath>

#include "scene/camera.h"

namespace {

constexpr double kDeg = 57.29577951308232; // 180 / pi

// A trackball on a clock that the test advances, over an 800 x 600 window.
struct Drag : testing::Test {
    int64_t now = 1000;
    Trackball tb{[this] { return now; }};
    void SetUp() override { tb.setWindowSize(800, 600); }
    // Axis and angle (degrees) of a rotation.
    static void axisAngle(const QQuaternion& q, QVector3D* axis, float* angle)
    {
        q.getAxisAndAngle(axis, angle);
    }
};

TEST_F(Drag, LeftQuarterWidthTurnsAboutYByTheChordNotTheArc)
{
    tb.press(QPointF(400, 300), false);
    now += 10;
    tb.move(QPointF(600, 300), Qt::LeftButton, 15, 3);
    QVector3D axis;
    float angle = 0;
    axisAngle(tb.rotation(), &axis, &angle);
    EXPECT_NEAR(angle, 0.5 * kDeg, 1e-3); // 28.65, not the 30 degrees of the arc
    EXPECT_NEAR(axis.y(), 1.0f, 1e-6);
    EXPECT_NEAR(tb.m_angularVelocity, 0.5 * kDeg / 10, 1e-6);
    EXPECT_NEAR(tb.m_lastPos.z(), std::sqrt(0.75f), 1e-6);
}

TEST_F(Drag, MovesWithin5msAreDroppedAndTheClockIsKept)
{
    struct Case {
        int64_t dt;
        bool accepted;
    } cases[] = {{0, false}, {5, false}, {6, true}, {40, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dt);
        tb = Trackball([this] { return now; });
        tb.setWindowSize(800, 600);
        tb.press(QPointF(400, 300), false);
        const int64_t pressed = tb.m_lastTime;
        now += c.dt;
        tb.move(QPointF(600, 300), Qt::LeftButton, 15, 3);
        EXPECT_EQ(tb.m_lastTime, c.accepted ? now : pressed);
        EXPECT_EQ(tb.rotation() == QQuaternion(), !c.accepted);
    }
}

TEST_F(Drag, TwoDimensionalScenesPanButDoNotTurn)
{
    tb.press(QPointF(400, 300), false);
    now += 10;
    tb.move(QPointF(600, 300), Qt::LeftButton, 15, 2);
    EXPECT_EQ(tb.rotation(), QQuaternion());
    EXPECT_EQ(tb.m_lastTime, now); // the event was accepted, only nothing turned
    // Middle button across the whole width: the rim points (-1, 0, 0) and (1, 0, 0).
    tb.press(QPointF(0, 300), false);
    now += 10;
    tb.move(QPointF(800, 300), Qt::MiddleButton, 15, 2);
    EXPECT_NEAR(tb.translation().x(), 2 * 2 * std::tan(M_PI * 13.5 / 180), 1e-5); // 0.960
    EXPECT_NEAR(tb.translation().y(), 0.0f, 1e-6);
    EXPECT_EQ(tb.m_angularVelocity, 0.0);
}

TEST_F(Drag, ReleaseLeavesNoSpinAndTheAnimationFollowsTheClock)
{
    tb.press(QPointF(400, 300), false);
    tb.release(false);
    now += 500;
    EXPECT_EQ(tb.rotation(), QQuaternion());
    EXPECT_EQ(tb.m_angularVelocity, 0.0);

    // A spin set by hand turns by velocity x the milliseconds since the last
    // press or accepted move (here the press, 800 ms ago).
    tb.setAxis(QVector3D(0, 0, 1));
    tb.setAngularVelocity(0.1);
    now += 300;
    QVector3D axis;
    float angle = 0;
    axisAngle(tb.rotation(), &axis, &angle);
    EXPECT_NEAR(angle, 80.0f, 1e-3);
    EXPECT_NEAR(axis.z(), 1.0f, 1e-6);
    // A press freezes the spin into the stored rotation, which is returned
    // while pressed.
    tb.press(QPointF(400, 300), false);
    now += 300;
    axisAngle(tb.rotation(), &axis, &angle);
    EXPECT_NEAR(angle, 80.0f, 1e-3);
}

TEST_F(Drag, SpherePointsOutsideTheInscribedEllipseLieOnTheRim)
{
    const QVector3D corner = tb.spherePoint(QPointF(0, 0));
    EXPECT_EQ(corner.z(), 0.0f);
    EXPECT_NEAR(corner.length(), 1.0f, 1e-6);
    EXPECT_NEAR(corner.x(), -corner.y(), 1e-6);
    const QVector3D centre = tb.spherePoint(QPointF(400, 300));
    EXPECT_EQ(centre, QVector3D(0, 0, 1));
}

TEST_F(Drag, CutPlaneStepsTurnInTheScenesFrame)
{
    tb.m_mode = 2;
    // The scene is turned by 90 degrees about x: a screen axis -y is +z in it.
    tb.setRotation(QQuaternion::fromAxisAndAngle(1, 0, 0, 90));
    tb.press(QPointF(400, 300), true);
    now += 10;
    tb.moveCutPlane(QPointF(600, 300), Qt::LeftButton, 15, 3);
    QVector3D axis;
    float angle = 0;
    axisAngle(tb.cutPlaneRotation(), &axis, &angle);
    const double chord = (QVector3D(0.5f, 0, std::sqrt(0.75f)) - QVector3D(0, 0, 1)).length();
    EXPECT_NEAR(angle, chord * kDeg, 1e-3);
    EXPECT_NEAR(axis.z(), 1.0f, 1e-5);
    // The scene rotation is untouched by plane drags.
    axisAngle(tb.rotation(), &axis, &angle);
    EXPECT_NEAR(angle, 90.0f, 1e-3);
}

TEST_F(Drag, CutPlaneMiddleDragMovesTheOffsetBySquaredScale)
{
    tb.m_mode = 2;
    tb.press(QPointF(0, 300), true);
    now += 10;
    tb.moveCutPlane(QPointF(800, 300), Qt::MiddleButton, 15, 3);
    const double s = 10 * std::tan(M_PI * 13.5 / 180);
    EXPECT_NEAR(tb.cutPlaneOffset().x(), 2 * s * s, 1e-3);
    EXPECT_EQ(tb.m_cutRotation, QQuaternion());
    // With the plane hidden the same drag moves the scene instead.
    Trackball scene([this] { return now; });
    scene.setWindowSize(800, 600);
    scene.m_mode = 2;
    scene.press(QPointF(0, 300), false);
    now += 10;
    scene.move(QPointF(800, 300), Qt::MiddleButton, 15, 3);
    EXPECT_GT(scene.translation().x(), 0.9f);
    EXPECT_EQ(scene.cutPlaneOffset(), QVector3D());
}

TEST(Camera, ResetRestoresTheLookAtDefaults)
{
    Camera c;
    c.eye = QVector3D(5, 5, 5);
    c.up = QVector3D(1, 0, 0);
    c.reset();
    EXPECT_EQ(c.eye, QVector3D(0, 0, 2));
    EXPECT_EQ(c.center, QVector3D(0, 0, 0));
    EXPECT_EQ(c.up, QVector3D(0, 1, 0));
}

TEST(MonotonicClock, NeverGoesBack)
{
    int64_t last = orv_MonotonicMsecs();
    for (int i = 0; i < 1000; i++) {
        const int64_t t = orv_MonotonicMsecs();
        ASSERT_GE(t, last);
        last = t;
    }
}

} // namespace
