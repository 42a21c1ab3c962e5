// Bounds of the values of a scalar Bezier edge, triangle or quadrilateral,
// by recursive subdivision with a convex-hull test, in single precision.
//
// The range is only ever widened, and only to values the polynomial takes
// at corners of pieces; a piece whose control values all lie inside the
// current range is dropped with everything below it.
#include "bezier/bezier.h"

#include <cstdlib>

namespace {

struct RangeJob {
    int shape;  // OrvShapeEdge, OrvShapeTriangle or OrvShapeQuadrilateral
    int pieces; // pieces per split
    int d;
    float w[3]; // split weights: (a, b), (u, v, w) or (s, t)
};

} // namespace

// Splits the element once; null when the split yields nothing.
static float* splitOnce(const RangeJob& job, const float* c)
{
    float* pieces = nullptr;
    switch (job.shape) {
    case OrvShapeEdge:
        orv_SubdivideBezierEdge(c, &pieces, job.d, job.w[0], job.w[1]);
        break;
    case OrvShapeTriangle:
        orv_SubdivideBezierTriangle(job.pieces, c, &pieces, job.d, job.w[0], job.w[1], job.w[2]);
        break;
    case OrvShapeQuadrilateral:
        orv_SubdivideBezierQuadrilateral(c, &pieces, job.d, job.w[0], job.w[1]);
        break;
    }
    return pieces;
}

// Widens range by the corner values of one piece: the polynomial takes them
// exactly.
static void widenByCorners(const RangeJob& job, const float* p, float range[2])
{
    const int d = job.d;
    int corners[4];
    int nc = 0;
    switch (job.shape) {
    case OrvShapeEdge:
        corners[nc++] = 0;
        corners[nc++] = d;
        break;
    case OrvShapeTriangle:
        corners[nc++] = 0;
        corners[nc++] = d;
        corners[nc++] = (d + 1) * (d + 2) / 2 - 1;
        break;
    case OrvShapeQuadrilateral:
        corners[nc++] = 0;
        corners[nc++] = d;
        corners[nc++] = d * (d + 1);
        corners[nc++] = (d + 1) * (d + 1) - 1;
        break;
    }
    for (int q = 0; q < nc; ++q) {
        const float val = p[corners[q]];
        if (val < range[0])
            range[0] = val;
        if (val > range[1])
            range[1] = val;
    }
}

static void boundRange(const RangeJob& job, const float* c, float range[2], int depth)
{
    float* pieces = splitOnce(job, c);
    if (!pieces)
        return;
    const int n = orv_NodesPerElement(job.shape, job.d);
    for (int q = 0; q < job.pieces; ++q) {
        const float* p = pieces + (size_t)q * n;
        float lo = p[0], hi = p[0];
        for (int k = 1; k < n; ++k) {
            if (p[k] < lo)
                lo = p[k];
            if (p[k] > hi)
                hi = p[k];
        }
        // Convex hull: a piece whose values lie inside the range cannot
        // take a value outside it.
        if (hi > range[1] || lo < range[0]) {
            widenByCorners(job, p, range);
            if (depth > 0)
                boundRange(job, p, range, depth - 1);
        }
    }
    free(pieces);
}

void orv_BezierEdgeRange(const float* c, int d, float a, float b, float range[2], int depth)
{
    const RangeJob job = {OrvShapeEdge, 2, d, {a, b, 0.0f}};
    boundRange(job, c, range, depth);
}

void orv_BezierTriangleRange(int nbrPieces, const float* c, int d, float u, float v, float w,
                             float range[2], int depth)
{
    const RangeJob job = {OrvShapeTriangle, nbrPieces, d, {u, v, w}};
    boundRange(job, c, range, depth);
}

void orv_BezierQuadrilateralRange(const float* c, int d, float s, float t, float range[2],
                                  int depth)
{
    const RangeJob job = {OrvShapeQuadrilateral, 4, d, {s, t, 0.0f}};
    boundRange(job, c, range, depth);
}
