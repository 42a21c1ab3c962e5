// Helpers shared by the conversion tests: the Bernstein basis of every shape
// in long double, the collocation matrix of a shape and degree, an inverse,
// and small value generators. Independent of the generator and the kernels.
#ifndef BELUNE_TESTS_BEZIER_TEST_KERNELS_SUPPORT_H
#define BELUNE_TESTS_BEZIER_TEST_KERNELS_SUPPORT_H

#include "bezier/bezier.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

namespace testsupport {

typedef long double Real;
typedef std::vector<std::vector<Real>> Matrix;

inline Real binom(int n, int k)
{
    if (k < 0 || k > n)
        return 0;
    Real r = 1;
    for (int i = 1; i <= k; ++i)
        r = r * (n - k + i) / i;
    return r;
}

inline Real ipow(Real x, int e)
{
    Real r = 1;
    for (int i = 0; i < e; ++i)
        r *= x;
    return r;
}

inline Real edgeBernstein(int p, int a, Real t)
{
    return binom(p, a) * ipow(t, a) * ipow(1 - t, p - a);
}

// Multinomial Bernstein function of control point l (k weights summing to
// p) at barycentric weights lam.
inline Real simplexBernstein(int p, const int* l, const Real* lam, int k)
{
    Real r = 1;
    int rest = p;
    for (int i = 0; i < k; ++i) {
        r *= binom(rest, l[i]) * ipow(lam[i], l[i]);
        rest -= l[i];
    }
    return r;
}

// Bernstein function of degree p of the control point `ctrl` at the point
// whose lattice coefficients are `pt` (so the reference position is pt/p),
// both given as lattice coefficients of the shape.
inline Real bernstein(int shape, int p, const int* ctrl, const Real* x)
{
    switch (shape) {
    case OrvShapeEdge:
        return edgeBernstein(p, ctrl[0], x[0]);
    case OrvShapeQuadrilateral:
        return edgeBernstein(p, ctrl[0], x[0]) * edgeBernstein(p, ctrl[1], x[1]);
    case OrvShapeHexahedron:
        return edgeBernstein(p, ctrl[0], x[0]) * edgeBernstein(p, ctrl[1], x[1]) *
               edgeBernstein(p, ctrl[2], x[2]);
    case OrvShapeTriangle:
        return simplexBernstein(p, ctrl, x, 3);
    case OrvShapeTetrahedron:
        return simplexBernstein(p, ctrl, x, 4);
    case OrvShapePrism:
        return simplexBernstein(p, ctrl, x, 3) * edgeBernstein(p, ctrl[3], x[3]);
    case OrvShapePyramid: {
        const Real u = x[0], v = x[1], w = x[2];
        const int m = ctrl[2], q = p - m;
        if (w >= 1)
            return (ctrl[0] == 0 && ctrl[1] == 0 && m == p) ? 1 : 0;
        return binom(p, m) * ipow(w, m) * ipow(1 - w, q) * edgeBernstein(q, ctrl[0], u / (1 - w)) *
               edgeBernstein(q, ctrl[1], v / (1 - w));
    }
    }
    return 0;
}

// Reference position of lattice point `pt` of degree p.
inline std::vector<Real> position(int shape, int p, const int* pt)
{
    const int nc = orv_LatticeCoefficients(shape);
    std::vector<Real> x(nc);
    for (int c = 0; c < nc; ++c)
        x[c] = (Real)pt[c] / p;
    return x;
}

// Collocation matrix M[i][j] = B_j(x_i) of a shape and degree in node order,
// from the given lattice table (nodes x coefficients).
inline Matrix collocation(int shape, int p, const int* lattice)
{
    const int n = orv_NodesPerElement(shape, p);
    const int nc = orv_LatticeCoefficients(shape);
    Matrix m(n, std::vector<Real>(n));
    for (int i = 0; i < n; ++i) {
        const std::vector<Real> x = position(shape, p, lattice + i * nc);
        for (int j = 0; j < n; ++j)
            m[i][j] = bernstein(shape, p, lattice + j * nc, x.data());
    }
    return m;
}

// Inverse by Gauss-Jordan elimination with partial pivoting.
inline Matrix inverse(Matrix a)
{
    const size_t n = a.size();
    Matrix inv(n, std::vector<Real>(n, 0));
    for (size_t i = 0; i < n; ++i)
        inv[i][i] = 1;
    for (size_t col = 0; col < n; ++col) {
        size_t piv = col;
        for (size_t r = col + 1; r < n; ++r)
            if (std::fabs(a[r][col]) > std::fabs(a[piv][col]))
                piv = r;
        std::swap(a[col], a[piv]);
        std::swap(inv[col], inv[piv]);
        const Real d = a[col][col];
        for (size_t c = 0; c < n; ++c) {
            a[col][c] /= d;
            inv[col][c] /= d;
        }
        for (size_t r = 0; r < n; ++r) {
            if (r == col || a[r][col] == 0)
                continue;
            const Real f = a[r][col];
            for (size_t c = 0; c < n; ++c) {
                a[r][c] -= f * a[col][c];
                inv[r][c] -= f * inv[col][c];
            }
        }
    }
    return inv;
}

inline std::vector<Real> rowSums(const Matrix& k)
{
    std::vector<Real> s(k.size(), 0);
    for (size_t i = 0; i < k.size(); ++i)
        for (Real v : k[i])
            s[i] += std::fabs(v);
    return s;
}

inline std::vector<float> uniformValues(size_t count, unsigned seed, float lo = -1, float hi = 1)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> dist(lo, hi);
    std::vector<float> v(count);
    for (float& x : v)
        x = dist(rng);
    return v;
}

inline uint32_t bitsOf(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

inline const char* shapeName(int shape)
{
    static const char* const names[] = {"edge", "tri", "quad", "tet", "pyr", "pri", "hex"};
    return shape >= 0 && shape < 7 ? names[shape] : "?";
}

} // namespace testsupport

#endif
