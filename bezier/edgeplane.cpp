// Crossing of a curved edge (a Bezier curve in space) with a plane, by
// halving the curve and following the half whose control polygon crosses
// the plane.
#include "bezier/bezier.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kDim = ORV_MAX_DEGREE + 1;

// Halvings beyond this depth stop the search: the half is then narrower
// than 2^-64 of the edge, and huge or non-finite coordinates can no longer
// keep the search going.
constexpr int kMaxLevels = 64;

struct Curve {
    double p[kDim][3];
};

} // namespace

static double planeValue(const double* plane, const double* x)
{
    return plane[0] * x[0] + plane[1] * x[1] + plane[2] * x[2] - plane[3];
}

static int planeSign(double value) { return value >= 0.0 ? 1 : -1; }

// Splits the curve at its parameter midpoint by de Casteljau's scheme.
static void halve(const Curve& in, int d, Curve& left, Curve& right)
{
    double level[kDim][3];
    memcpy(level, in.p, sizeof(double) * 3 * (size_t)(d + 1));
    memcpy(left.p[0], level[0], sizeof(double) * 3);
    memcpy(right.p[d], level[d], sizeof(double) * 3);
    for (int r = 1; r <= d; ++r) {
        for (int j = 0; j <= d - r; ++j)
            for (int x = 0; x < 3; ++x)
                level[j][x] = 0.5 * level[j][x] + 0.5 * level[j + 1][x];
        memcpy(left.p[r], level[0], sizeof(double) * 3);
        memcpy(right.p[d - r], level[d - r], sizeof(double) * 3);
    }
}

// Sign changes along the control polygon of a half; values gets the plane
// value of each control point.
static int signChanges(const Curve& c, int d, const double* plane, double* values)
{
    for (int i = 0; i <= d; ++i)
        values[i] = planeValue(plane, c.p[i]);
    int changes = 0;
    for (int i = 0; i < d; ++i)
        if (planeSign(values[i]) != planeSign(values[i + 1]))
            ++changes;
    return changes;
}

int orv_EvaluateInterEdge(const double* ctrl, int degree, const double* plane, int* nbr,
                          double** point, double* param)
{
    if (degree < ORV_MIN_DEGREE || degree > ORV_MAX_DEGREE) {
        *nbr = 0;
        return 0;
    }
    const int d = degree;
    Curve cur;
    memcpy(cur.p, ctrl, sizeof(double) * 3 * (size_t)(d + 1));

    double* pt = nullptr;
    for (int level = 0; level < kMaxLevels; ++level) {
        Curve left, right;
        halve(cur, d, left, right);
        double dl[kDim], dr[kDim];
        const int nl = signChanges(left, d, plane, dl);
        const int nr = signChanges(right, d, plane, dr);

        if (nl > 0 && nr > 0)
            return level == 0 ? 2 : 0;
        if (nl == 0 && nr == 0) {
            if (level == 0)
                *nbr = 0;
            return 0;
        }
        const bool useLeft = nl > 0;
        const Curve& half = useLeft ? left : right;
        const double* dv = useLeft ? dl : dr;
        if (level == 0) {
            pt = (double*)malloc(sizeof(double) * 3);
            if (!pt) {
                // Without storage for the point no crossing can be reported.
                *nbr = 0;
                return 0;
            }
            *point = pt;
            *nbr = useLeft ? nl : nr;
        }
        for (int i = 0; i < d; ++i) {
            if (planeSign(dv[i]) == planeSign(dv[i + 1]))
                continue;
            const double den = dv[i + 1] - dv[i];
            double s;
            if (fabs(den) > 1e-10) {
                s = fabs(dv[i] / den);
            } else {
                printf(
                    useLeft
                        ? "orv_EvaluateInterEdge : fabs(dl[i] / (dl[i + 1] - dl[i])) almost equal to zero"
                        : "orv_EvaluateInterEdge : fabs(dr[i] / (dr[i + 1] - dr[i])) almost equal to zero");
                s = 1.0;
            }
            for (int x = 0; x < 3; ++x)
                pt[x] = half.p[i][x] + s * (half.p[i + 1][x] - half.p[i][x]);
            param[2] = ((double)i + s) / (double)d;
        }
        const double mid = 0.5 * (param[0] + param[1]);
        if (useLeft)
            param[1] = mid;
        else
            param[0] = mid;
        // The split point of this level is the last point of the left half.
        const double* m = left.p[d];
        double dist2 = 0.0;
        for (int x = 0; x < 3; ++x)
            dist2 += (pt[x] - m[x]) * (pt[x] - m[x]);
        if (!(dist2 > 0.001))
            return 0;
        cur = half;
    }
    return 0;
}
