// The area vector of a planar polygon given by its corners (x, y, z per
// corner, in order): half the sum of the cross products of a fan from the
// first corner. Its length is the polygon's area, its direction the normal
// of the corners' turning sense. Header-only.
#pragma once

#include <array>

namespace polygon {

inline std::array<double, 3> areaVector(const double* p, int nv)
{
    std::array<double, 3> s = {0, 0, 0};
    for (int k = 1; k + 1 < nv; k++) {
        const double u[3] = {p[3 * k] - p[0], p[3 * k + 1] - p[1], p[3 * k + 2] - p[2]};
        const double w[3] = {p[3 * k + 3] - p[0], p[3 * k + 4] - p[1], p[3 * k + 5] - p[2]};
        s[0] += 0.5 * (u[1] * w[2] - u[2] * w[1]);
        s[1] += 0.5 * (u[2] * w[0] - u[0] * w[2]);
        s[2] += 0.5 * (u[0] * w[1] - u[1] * w[0]);
    }
    return s;
}

} // namespace polygon
