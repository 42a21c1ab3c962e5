// Camera, trackball and the monotonic clock.
#include "scene/camera.h"

#include <chrono>
#include <cmath>

#include "render/renderstate.h"

// steady_clock never goes backwards, so differences between these values are never negative.
int64_t orv_MonotonicMsecs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void defaultLight(SceneLight& light)
{
    light.position = QVector4D(0.0f, 0.0f, 3.0f, 0.0f);
    light.ambient = QVector4D(0.1f, 0.1f, 0.1f, 1.0f);
    light.diffuse = QVector4D(0.9f, 0.9f, 0.9f, 1.0f);
    light.specular = QVector4D(0.9f, 0.9f, 0.9f, 1.0f);
}

void defaultMaterial(SceneMaterial& material)
{
    material.ambient = QVector4D(1.0f, 1.0f, 1.0f, 1.0f);
    material.diffuse = QVector4D(0.6f, 0.6f, 0.6f, 1.0f);
    material.specular = QVector4D(0.4f, 0.4f, 0.4f, 1.0f);
    material.shininess = 200.0f;
}

void defaultMaterial(SceneMaterial& material, int ref)
{
    defaultMaterial(material);
    // The diffuse colour comes from the reference colour table with alpha 0; everything else keeps
    // the defaults above.
    const float* c = ReferenceColors[orv_ReferenceColorIndex(ref)];
    material.diffuse = QVector4D(c[0], c[1], c[2], 0.0f);
}

// Moves closer than this to the last accepted one are dropped, which also
// keeps the step duration positive.
static const int64_t kMinMoveMsecs = 5;

// The pan factor grows with the field of view. For fovy = 45, tan(40.5 degrees) is about 0.854, so
// a scene pan (factor 2) scales a sphere-point move by about 1.71.
static double panScale(double factor, double fovy)
{
    return factor * std::tan(M_PI * (0.9 * fovy) / 180.0);
}

// An empty clock falls back to the monotonic one. The start time is read at once, so elapsed() has
// an origin before the first press.
Trackball::Trackball(SceneClock clock)
    : m_clock(clock ? std::move(clock) : orv_MonotonicMsecs)
{
    m_lastTime = m_clock();
}

void Trackball::setWindowSize(int width, int height)
{
    m_width = width;
    m_height = height;
}

// In an 800 x 400 window, the position (600, 100) maps to (0.5, 0.5, 0).
QVector3D Trackball::normalizedPoint(const QPointF& pos) const
{
    return QVector3D(static_cast<float>(2.0 * pos.x() / m_width - 1.0),
                     static_cast<float>(1.0 - 2.0 * pos.y() / m_height), 0.0f);
}

// Inside the unit disc the point is lifted onto the sphere, so (0.6, 0) gives z = 0.8. On or
// outside the disc it is pulled back to the rim with z = 0.
QVector3D Trackball::spherePoint(const QPointF& pos) const
{
    QVector3D p = normalizedPoint(pos);
    const float r2 = p.lengthSquared();
    if (r2 >= 1.0f)
        p.normalize();
    else
        p.setZ(std::sqrt(1.0f - r2));
    return p;
}

QQuaternion Trackball::rotation() const { return m_pressed ? m_rotation : animatedRotation(); }

// The angle in degrees is the last step's velocity times the milliseconds since the last accepted
// event. After release the velocity is 0, so this equals the stored rotation.
QQuaternion Trackball::animatedRotation() const
{
    const double angle = m_angularVelocity * static_cast<double>(elapsed());
    return QQuaternion::fromAxisAndAngle(m_axis, static_cast<float>(angle)) * m_rotation;
}

QQuaternion Trackball::cutPlaneRotation() const
{
    return m_pressed ? m_cutRotation : animatedCutPlaneRotation();
}

QQuaternion Trackball::animatedCutPlaneRotation() const
{
    const double angle = m_cutAngularVelocity * static_cast<double>(elapsed());
    return QQuaternion::fromAxisAndAngle(m_cutAxis, static_cast<float>(angle)) * m_cutRotation;
}

// The current rotation is read before m_lastTime is reset, because the animated rotation depends
// on the elapsed time. Swapping the two steps would drop the spin made since the last event.
void Trackball::press(const QPointF& pos, bool planeShown)
{
    if (m_mode == 2 && planeShown) {
        m_cutRotation = cutPlaneRotation();
        m_lastTime = m_clock();
        m_cutLastPos = spherePoint(pos);
        m_cutAngularVelocity = 0;
    } else {
        m_rotation = rotation();
        m_lastTime = m_clock();
        m_lastPos = spherePoint(pos);
        m_angularVelocity = 0;
    }
    m_pressed = true;
}

// A dropped event leaves m_lastTime and m_lastPos unchanged, so the next event is measured from
// the last accepted one.
void Trackball::move(const QPointF& pos, Qt::MouseButtons buttons, double fovy, int dimension)
{
    if (!m_pressed)
        return;
    const int64_t now = m_clock();
    const int64_t dt = now - m_lastTime;
    if (dt <= kMinMoveMsecs)
        return;
    const QVector3D p = spherePoint(pos);
    if (dimension == 3 && (buttons & Qt::LeftButton)) {
        // The cross product's length is the sine of the angle between the two sphere points, and
        // it is used as the angle. From (0, 0, 1) to (0.6, 0, 0.8) it is 0.6, about 34.4 degrees;
        // over 20 ms that gives a velocity of about 1.72 degrees per ms.
        const QVector3D axis = QVector3D::crossProduct(m_lastPos, p);
        const double angle = axis.length() * kTrackballDegrees;
        m_angularVelocity = angle / static_cast<double>(dt);
        m_axis = axis.normalized();
        m_rotation = QQuaternion::fromAxisAndAngle(m_axis, static_cast<float>(angle)) * m_rotation;
        m_lastPos = p;
    } else if (buttons & Qt::MiddleButton) {
        const float s = static_cast<float>(panScale(2.0, fovy));
        m_angularVelocity = 0;
        m_translation += (p - m_lastPos) * s;
        m_lastPos = p;
    }
    // Other buttons still advance the time, so a later turn measures dt from this event.
    m_lastTime = now;
}

void Trackball::moveCutPlane(const QPointF& pos, Qt::MouseButtons buttons, double fovy,
                             int dimension)
{
    if (!m_pressed)
        return;
    const int64_t now = m_clock();
    const int64_t dt = now - m_lastTime;
    if (dt <= kMinMoveMsecs)
        return;
    const QVector3D p = spherePoint(pos);
    if (dimension == 3 && (buttons & Qt::LeftButton)) {
        const QVector3D axis = QVector3D::crossProduct(p, m_cutLastPos);
        // The angle uses the chord between the two points rather than the cross product.
        // m_cutRotation is replaced rather than composed, so each event is one step.
        const double angle = (p - m_cutLastPos).length() * kTrackballDegrees;
        m_cutAngularVelocity = angle / static_cast<double>(dt);
        // The step is taken in screen space; the plane lives in the scene's frame.
        m_cutAxis = m_rotation.inverted().rotatedVector(axis.normalized());
        m_cutRotation = QQuaternion::fromAxisAndAngle(m_cutAxis, static_cast<float>(angle));
        m_cutLastPos = p;
    } else if (buttons & Qt::MiddleButton) {
        // At fovy 45, s is about 8.54, so the screen move is rotated into the scene frame and
        // scaled by about 72.9.
        const float s = static_cast<float>(panScale(10.0, fovy));
        const QVector3D v = p - m_cutLastPos;
        // A quaternion scaled by s rotates and scales by s^2.
        const QQuaternion inv = m_rotation.inverted();
        const QQuaternion scaled(inv.scalar() * s, inv.x() * s, inv.y() * s, inv.z() * s);
        m_cutOffset += scaled.rotatedVector(v);
        // The turn is reset so that a move does not also turn the plane.
        m_cutRotation = QQuaternion();
        m_cutAngularVelocity = 0;
        m_cutLastPos = p;
    }
    m_lastTime = now;
}

// Only the velocity of what was dragged is cleared, chosen by the same test as in press.
void Trackball::release(bool planeShown)
{
    m_pressed = false;
    if (m_mode == 2 && planeShown)
        m_cutAngularVelocity = 0;
    else
        m_angularVelocity = 0;
}
