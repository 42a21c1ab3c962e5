// The view of a scene window: a fixed camera, a trackball that turns mouse
// drags into a rotation about a pivot and a pan (or, in its second mode,
// into moves of the cut plane), and the monotonic clock that times the
// drags. The scene window holds one camera and one trackball.
//
// Coordinates: the camera, the translation and the pivot live in
// scene-normalised coordinates, (world - scene centre) * scene scaling; the
// cut plane (a, b, c, d), the points with a x + b y + c z = d, is given in
// world coordinates.
#ifndef BELUNE_SCENE_CAMERA_H
#define BELUNE_SCENE_CAMERA_H

#include <QPointF>
#include <QQuaternion>
#include <QVector3D>
#include <QVector4D>
#include <Qt>
#include <cstdint>
#include <functional>

// Milliseconds on a clock that never jumps (no midnight wrap, no wall-clock
// change). The origin is arbitrary: only differences are used.
using SceneClock = std::function<int64_t()>;
int64_t orv_MonotonicMsecs();

// Fixed camera of the look-at transform.
struct Camera {
    QVector3D eye{0.0f, 0.0f, 2.0f};    // eye position
    QVector3D center{0.0f, 0.0f, 0.0f}; // point looked at
    QVector3D up{0.0f, 1.0f, 0.0f};     // up direction
    void reset() { *this = Camera(); }
};

// Lighting records that go with the camera: a light and a material as
// RGBA colours (the light's position homogeneous). The frame's lighting
// uniforms use constants of their own, not these defaults.
struct SceneLight {
    QVector4D position;
    QVector4D ambient;
    QVector4D diffuse;
    QVector4D specular;
};

struct SceneMaterial {
    QVector4D ambient;
    QVector4D diffuse;
    QVector4D specular;
    float shininess = 0;
};

// Position (0, 0, 3, 0), ambient 0.1, diffuse and specular 0.9 (alpha 1).
void defaultLight(SceneLight& light);
// Ambient 1, diffuse 0.6, specular 0.4 (alpha 1), shininess 200.
void defaultMaterial(SceneMaterial& material);
// The same with the colour of reference ref (ReferenceColors, |ref| mod 9)
// as its diffuse colour, alpha 0.
void defaultMaterial(SceneMaterial& material, int ref);

// 180 / pi: turns a length on the unit sphere into degrees.
constexpr double kTrackballDegrees = 57.29577951308232;

class Trackball {
public:
    // clock defaults to orv_MonotonicMsecs; tests give their own.
    explicit Trackball(SceneClock clock = SceneClock());

    // ---- the drag: positions are logical pixels from the top-left corner ----
    // Starts a drag of the cut plane (mode 2 with the plane shown) or of the
    // scene; freezes a running animation into the stored rotation.
    void press(const QPointF& pos, bool planeShown);
    // Scene drag: the left button turns (3-D only), the middle button pans.
    // An event 5 ms or less after the last accepted one is dropped.
    void move(const QPointF& pos, Qt::MouseButtons buttons, double fovy, int dimension);
    // Cut-plane drag: the left button turns the plane (one step, applied by
    // the next frame), the middle button moves it; same 5 ms rule.
    void moveCutPlane(const QPointF& pos, Qt::MouseButtons buttons, double fovy, int dimension);
    // Ends the drag and leaves no spin.
    void release(bool planeShown);

    // ---- rotations ----
    // The stored rotation while pressed, else the animated one.
    QQuaternion rotation() const;
    // Rotation about m_axis by m_angularVelocity x (ms since m_lastTime),
    // applied after m_rotation.
    QQuaternion animatedRotation() const;
    QQuaternion cutPlaneRotation() const;
    QQuaternion animatedCutPlaneRotation() const;

    // ---- getters and setters ----
    bool isPressed() const { return m_pressed; }
    void setWindowSize(int width, int height);
    QVector3D translation() const { return m_translation; }
    void setTranslation(const QVector3D& t) { m_translation = t; }
    void setRotation(const QQuaternion& q) { m_rotation = q; }
    QVector3D axis() const { return m_axis; }
    void setAxis(const QVector3D& a) { m_axis = a; }
    QVector3D pivot() const { return m_pivot; }
    void setPivot(const QVector3D& p) { m_pivot = p; }
    void setAngularVelocity(double v) { m_angularVelocity = v; }
    QVector4D cutPlane() const { return m_cutPlane; }
    void setCutPlane(const QVector4D& p) { m_cutPlane = p; }
    void setCutPlaneRotation(const QQuaternion& q) { m_cutRotation = q; }
    void setCutPlaneAngularVelocity(double v) { m_cutAngularVelocity = v; }
    QVector3D cutPlaneOffset() const { return m_cutOffset; }
    void setCutPlaneOffset(const QVector3D& o) { m_cutOffset = o; }
    // (2 x / width - 1, 1 - 2 y / height, 0): the window spans [-1, 1], y up.
    QVector3D normalizedPoint(const QPointF& pos) const;
    // The point of the virtual sphere under pos: on the rim (z = 0) outside
    // the ellipse inscribed in the window.
    QVector3D spherePoint(const QPointF& pos) const;
    // Current time on the trackball's clock.
    int64_t now() const { return m_clock(); }

    // ---- state ----
    int m_mode = 1;                  // 1: drags move the scene; 2: they move the cut plane
    QQuaternion m_rotation;          // scene rotation
    QVector3D m_translation;         // pan, scene-normalised (x and y are used)
    QVector3D m_axis;                // axis of the last rotation step (unit after a step)
    double m_angularVelocity = 0;    // degrees per millisecond of the last step
    QVector3D m_lastPos;             // sphere point of the last accepted scene event
    QVector3D m_pivot;               // rotation centre, scene-normalised
    QQuaternion m_cutRotation;       // rotation of the last cut-plane step
    QVector3D m_cutAxis;             // its axis
    double m_cutAngularVelocity = 0; // degrees per millisecond of that step
    QVector3D m_cutLastPos;          // sphere point of the last accepted cut-plane event
    QVector3D m_cutOffset;           // world offset of the plane's point from the rotation centre
    QVector4D m_cutPlane{1.0f, 0.0f, 0.0f, 0.0f}; // (a, b, c, d), world coordinates
    int64_t m_lastTime = 0; // clock time of the last accepted move or of the press
    bool m_pressed = false; // a drag is in progress
    double m_width = 1;     // window size in logical pixels (setWindowSize)
    double m_height = 1;

private:
    // Milliseconds since m_lastTime.
    int64_t elapsed() const { return m_clock() - m_lastTime; }
    SceneClock m_clock;
};

#endif
