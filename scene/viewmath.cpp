// View matrices, cut-plane step and box arithmetic.
#include "scene/viewmath.h"

#include <cmath>

#include "render/gpuarrays.h"
#include "scene/camera.h"

// The modelView acts on a point in reverse call order: the pivot is moved to the origin, rotated,
// shifted in x and y, then seen by the camera, so the model turns about the pivot. The
// projection's extra -1 along z moves everything one unit further from the eye, within the 0.1 to
// 40 depth range.
ViewMatrices orv_ViewMatrices(const Camera& camera, const QQuaternion& rotation,
                              const QVector3D& translation, const QVector3D& pivot, double fovy,
                              int width, int height)
{
    ViewMatrices m;
    m.projection.perspective(static_cast<float>(fovy),
                             static_cast<float>(width) / static_cast<float>(height), 0.1f, 40.0f);
    m.projection.translate(0.0f, 0.0f, -1.0f);
    m.modelView.lookAt(camera.eye, camera.center, camera.up);
    m.modelView.translate(translation.x(), translation.y(), 0.0f);
    m.modelView.rotate(rotation);
    m.modelView.translate(-pivot);
    // Integer halves: a width of 801 gives a scale of 400.
    m.viewport.scale(static_cast<float>(width / 2), static_cast<float>(height / 2), 1.0f);
    return m;
}

QVector4D orv_RotatedCutPlane(const QVector4D& plane, const QQuaternion& step,
                              const QVector3D& offset, const double rotationCenter[3],
                              QMatrix4x4* rotationMatrix)
{
    QMatrix4x4 r;
    r.rotate(step);
    if (rotationMatrix)
        *rotationMatrix = r;
    // n' = R^T n: the inverse rotation of the normal.
    const double n[3] = {plane.x(), plane.y(), plane.z()};
    double np[3];
    for (int j = 0; j < 3; j++)
        np[j] = r(0, j) * n[0] + r(1, j) * n[1] + r(2, j) * n[2];
    // The point offset plus rotation centre stays on the plane: d is the rotated normal dotted
    // with it, giving the plane n'·x = d.
    const double p[3] = {offset.x() + rotationCenter[0], offset.y() + rotationCenter[1],
                         offset.z() + rotationCenter[2]};
    const double d = np[0] * p[0] + np[1] * p[1] + np[2] * p[2];
    return QVector4D(static_cast<float>(np[0]), static_cast<float>(np[1]),
                     static_cast<float>(np[2]), static_cast<float>(d));
}

// Boxes are laid out as min and max for x, then y, then z. Minimums start at +infinity and
// maximums at -infinity, so the first orv_MergeBox takes the other box's bounds whole.
void orv_EmptyBox(double box[6])
{
    for (int a = 0; a < 3; a++) {
        box[2 * a] = HUGE_VAL;
        box[2 * a + 1] = -HUGE_VAL;
    }
}

void orv_MergeBox(double box[6], const double other[6])
{
    for (int a = 0; a < 3; a++) {
        if (other[2 * a] < box[2 * a])
            box[2 * a] = other[2 * a];
        if (other[2 * a + 1] > box[2 * a + 1])
            box[2 * a + 1] = other[2 * a + 1];
    }
}

// A box from (0,0,0) to (4,2,1) gives centre (2,1,0.5), size 4 and scaling 0.25. A box of zero
// extent keeps size and scaling at 1, so nothing divides by zero.
void orv_BoxNormalisation(const double box[6], double center[3], double* size, double* scaling)
{
    double e = 0;
    for (int a = 0; a < 3; a++) {
        center[a] = (box[2 * a] + box[2 * a + 1]) / 2;
        e = std::fmax(e, std::fabs(box[2 * a + 1] - box[2 * a]));
    }
    if (e > 0) {
        *size = e;
        *scaling = 1 / e;
    } else {
        *size = 1;
        *scaling = 1;
    }
}

// With the box above, the corner (4,2,1) becomes (0.5,0.5,0.125).
QVector3D orv_SceneNormalised(const double p[3], const double center[3], double scaling)
{
    return QVector3D(static_cast<float>((p[0] - center[0]) * scaling),
                     static_cast<float>((p[1] - center[1]) * scaling),
                     static_cast<float>((p[2] - center[2]) * scaling));
}

// For a vertex stored as (x - obj[0..2]) * obj[3], scaling times it plus trans equals (x - C) * S.
// One multiply-add undoes the buffer's own normalisation and applies the scene's.
BufferPlacement orv_BufferPlacement(const double box[6], const double sceneCenter[3],
                                    double sceneScaling)
{
    double obj[4];
    computeSceneScaling(box, obj);
    const double S = sceneScaling;
    const double* C = sceneCenter;
    BufferPlacement b;
    b.scaling = static_cast<float>(S / obj[3]);
    b.trans =
        QVector3D(static_cast<float>((obj[0] - C[0]) * S), static_cast<float>((obj[1] - C[1]) * S),
                  static_cast<float>((obj[2] - C[2]) * S));
    return b;
}
