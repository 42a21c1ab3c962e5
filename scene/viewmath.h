// View matrices, the cut-plane step and the scene-box arithmetic of a
// scene window, as plain functions of their inputs.
#ifndef BELUNE_SCENE_VIEWMATH_H
#define BELUNE_SCENE_VIEWMATH_H

#include <QMatrix4x4>
#include <QQuaternion>
#include <QVector3D>
#include <QVector4D>

struct Camera;

// Matrices of one frame for a window of width x height logical pixels.
struct ViewMatrices {
    QMatrix4x4 projection; // perspective(fovy, w / h, 0.1, 40), then translate(0, 0, -1)
    QMatrix4x4 modelView;  // lookAt, pan (x, y), rotation, then -pivot
    QMatrix4x4 viewport;   // scales x by w div 2 and y by h div 2
};

// rotation, translation and pivot are the trackball's.
ViewMatrices orv_ViewMatrices(const Camera& camera, const QQuaternion& rotation,
                              const QVector3D& translation, const QVector3D& pivot, double fovy,
                              int width, int height);

// The cut plane turned by one rotation step: the normal n of plane becomes
// the inverse rotation of n, and d is recomputed so that the plane passes
// through offset + rotationCenter (double precision). Writes the rotation
// matrix into *rotationMatrix when given.
QVector4D orv_RotatedCutPlane(const QVector4D& plane, const QQuaternion& step,
                              const QVector3D& offset, const double rotationCenter[3],
                              QMatrix4x4* rotationMatrix);

// ---- boxes: xmin, xmax, ymin, ymax, zmin, zmax ----
// The empty box (+inf, -inf on each axis), which widens to anything.
void orv_EmptyBox(double box[6]);
// box becomes its union with other (smaller minima, larger maxima).
void orv_MergeBox(double box[6], const double other[6]);
// Centre of the box, its largest absolute extent e, and the scaling 1 / e;
// size and scaling are both 1 when e is not positive.
void orv_BoxNormalisation(const double box[6], double center[3], double* size, double* scaling);
// Scene-normalised position of the world point p: (p - center) * scaling.
QVector3D orv_SceneNormalised(const double p[3], const double center[3], double scaling);

// Where the frame puts an object's buffer coordinates: a point p of a
// buffer whose box is box (stored as (x - c) * s, c and s the box's scaling)
// reaches scene-normalised coordinates as scaling * p + trans = (x - C) * S,
// C and S the scene centre and scaling. The "scaling" and "trans" uniforms.
struct BufferPlacement {
    float scaling = 1;
    QVector3D trans;
    QVector3D place(const QVector3D& p) const { return scaling * p + trans; }
};
BufferPlacement orv_BufferPlacement(const double box[6], const double sceneCenter[3],
                                    double sceneScaling);

#endif
