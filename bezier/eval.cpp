// De Casteljau evaluation of one scalar Bezier form at one point of the
// reference element, for edges, quadrilaterals, hexahedra, triangles,
// tetrahedra, prisms and pyramids of degree 1 to 10.
//
// Every evaluator gathers the control values (given in node order) into a
// lattice-indexed array of doubles and then interpolates in place in that
// array: the working storage is bounded by (d + 1)^3 doubles (about 10 KB at
// degree 10), whatever the shape.
#include "bezier/bezier.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kDim = ORV_MAX_DEGREE + 1;

// Working lattice of one evaluation; only the first (d + 1)^k entries of the
// shape's layout are used.
struct Lattice3 {
    double v[kDim][kDim][kDim];
};

} // namespace

// Prints the "not considered" line of an evaluator and ends the process.
[[noreturn]] static void notConsidered(const char* routine, int degree)
{
    printf(" ERROR : in %s case %d not considered \n", routine, degree);
    fflush(stdout);
    exit(1);
}

static bool degreeSupported(int degree)
{
    return degree >= ORV_MIN_DEGREE && degree <= ORV_MAX_DEGREE;
}

// One de Casteljau run along a line of n + 1 values b[0], b[stride], ...:
// n levels of b(a) = (1 - t) b(a) + t b(a + 1); the result is left in b[0].
static void casteljauLine(double* b, int stride, int n, double t)
{
    const double s = 1.0 - t;
    for (int r = 1; r <= n; ++r)
        for (int a = 0; a <= n - r; ++a)
            b[a * stride] = s * b[a * stride] + t * b[(a + 1) * stride];
}

double orv_EvaluateValueOnEdge(const float* coef, int degree, double t)
{
    if (!degreeSupported(degree))
        notConsidered("orv_EvaluateValueOnEdge", degree);
    const int d = degree;
    const int* l2n = LatticeToNode(OrvShapeEdge, d);
    double b[kDim];
    for (int a = 0; a <= d; ++a)
        b[a] = (double)coef[l2n[posEdg(a, d)]];
    casteljauLine(b, 1, d, t);
    return b[0];
}

double orv_EvaluateValueOnQuadrilateral(const float* coef, int degree, double u, double v)
{
    if (!degreeSupported(degree))
        notConsidered("orv_EvaluateValueOnQuadrilateral", degree);
    const int d = degree;
    const int* l2n = LatticeToNode(OrvShapeQuadrilateral, d);
    double b[kDim][kDim];
    for (int x = 0; x <= d; ++x)
        for (int y = 0; y <= d; ++y)
            b[x][y] = (double)coef[l2n[posQua(x, y, d)]];
    // Along x for every y, then along y on the line x = 0.
    for (int y = 0; y <= d; ++y)
        casteljauLine(&b[0][y], kDim, d, u);
    casteljauLine(&b[0][0], 1, d, v);
    return b[0][0];
}

double orv_EvaluateValueOnHexahedra(const float* coef, int degree, double u, double v, double w)
{
    if (!degreeSupported(degree))
        notConsidered("orv_EvaluateValueOnHexahedra", degree);
    const int d = degree;
    const int* l2n = LatticeToNode(OrvShapeHexahedron, d);
    Lattice3 lat;
    double(*b)[kDim][kDim] = lat.v;
    for (int x = 0; x <= d; ++x)
        for (int y = 0; y <= d; ++y)
            for (int z = 0; z <= d; ++z)
                b[x][y][z] = (double)coef[l2n[posHex(x, y, z, d)]];
    for (int y = 0; y <= d; ++y)
        for (int z = 0; z <= d; ++z)
            casteljauLine(&b[0][y][z], kDim * kDim, d, u);
    for (int z = 0; z <= d; ++z)
        casteljauLine(&b[0][0][z], kDim, d, v);
    casteljauLine(&b[0][0][0], 1, d, w);
    return b[0][0][0];
}

double orv_EvaluateValueOnTriangle(const float* coef, int degree, double u, double v, double w)
{
    printf("Init de orv_EvaluateValueOnTriangle \n");
    printf("coord bary : u = %f, v = %f, w = %f \n", u, v, w);
    if (degree != 1)
        notConsidered("orv_EvaluateValueOnTriangle", degree);
    const int* l2n = LatticeToNode(OrvShapeTriangle, 1);
    const double c0 = (double)coef[l2n[posTri(1, 0, 0, 1)]];
    const double c1 = (double)coef[l2n[posTri(0, 1, 0, 1)]];
    const double c2 = (double)coef[l2n[posTri(0, 0, 1, 1)]];
    printf("Init de orv_EvaluateValueOnTriangle OK \n");
    return u * c0 + v * c1 + w * c2;
}

double orv_EvaluateValueOnTetrahedra(const float* coef, int degree, double u, double v, double w,
                                     double t)
{
    const double sum = u + v + w + t;
    if (fabs(sum - 1.0) > 1e-4) {
        printf("ERROR orv_EvaluateValueOnTetrahedra : u = %f, v = %f, w = %f, t = %f \n", u, v, w,
               t);
        printf("ERROR u + v + w + t = %f \n", sum);
        printf("ERROR u + v + w + t should be equal to 1 \n");
        fflush(stdout);
        exit(1);
    }
    if (!degreeSupported(degree))
        notConsidered("orv_EvaluateValueOnTetrahedra", degree);
    const int d = degree;
    const int* l2n = LatticeToNode(OrvShapeTetrahedron, d);
    // b[i][j][k] holds the point (i, j, k, l) of the current level's degree;
    // l is implied by the degree, so the point (i, j, k, l + 1) of the level
    // before sits at the same index and is read before being overwritten.
    Lattice3 lat;
    double(*b)[kDim][kDim] = lat.v;
    for (int i = 0; i <= d; ++i)
        for (int j = 0; i + j <= d; ++j)
            for (int k = 0; i + j + k <= d; ++k)
                b[i][j][k] = (double)coef[l2n[posTet(i, j, k, d - i - j - k, d)]];
    for (int r = 1; r <= d; ++r) {
        const int n = d - r;
        for (int i = 0; i <= n; ++i)
            for (int j = 0; i + j <= n; ++j)
                for (int k = 0; i + j + k <= n; ++k)
                    b[i][j][k] = u * b[i + 1][j][k] + v * b[i][j + 1][k] + w * b[i][j][k + 1] +
                                 t * b[i][j][k];
    }
    return b[0][0][0];
}

double orv_EvaluateValueOnPrism(const float* coef, int degree, double u1, double u2, double u3,
                                double t)
{
    const double sum = u1 + u2 + u3;
    if (fabs(sum - 1.0) > 1e-4) {
        printf("ERROR orv_EvaluateValueOnPrism : u1 = %f, u2 = %f, u3 = %f \n", u1, u2, u3);
        printf("ERROR u1 + u2 + u3 = %f \n", sum);
        printf("ERROR u1 + u2 + u3 should be equal to 1 \n");
        fflush(stdout);
        exit(1);
    }
    if (!degreeSupported(degree))
        notConsidered("orv_EvaluateValueOnPrism", degree);
    const int d = degree;
    const int* l2n = LatticeToNode(OrvShapePrism, d);
    // b[h][i][j] holds the triangle point (i, j, k) of layer h, k implied.
    Lattice3 lat;
    double(*b)[kDim][kDim] = lat.v;
    for (int h = 0; h <= d; ++h)
        for (int i = 0; i <= d; ++i)
            for (int j = 0; i + j <= d; ++j)
                b[h][i][j] = (double)coef[l2n[posPri(i, j, d - i - j, h, d)]];
    for (int h = 0; h <= d; ++h)
        for (int r = 1; r <= d; ++r) {
            const int n = d - r;
            for (int i = 0; i <= n; ++i)
                for (int j = 0; i + j <= n; ++j)
                    b[h][i][j] = u1 * b[h][i + 1][j] + u2 * b[h][i][j + 1] + u3 * b[h][i][j];
        }
    casteljauLine(&b[0][0][0], kDim * kDim, d, t);
    return b[0][0][0];
}

double orv_EvaluateValueOnPyramid(const float* coef, int degree, double u, double v, double w)
{
    if (!degreeSupported(degree))
        notConsidered("orv_EvaluateValueOnPyramid", degree);
    const int d = degree;
    const int* l2n = LatticeToNode(OrvShapePyramid, d);
    // b[z][x][y]: layer z holds the square lattice of degree d - z.
    Lattice3 lat;
    double(*b)[kDim][kDim] = lat.v;
    for (int z = 0; z <= d; ++z)
        for (int x = 0; x <= d - z; ++x)
            for (int y = 0; y <= d - z; ++y)
                b[z][x][y] = (double)coef[l2n[posPyr(x, y, z, d)]];
    // At the apex the collapsed basis is not defined by s and r: its value
    // is the apex's control value.
    if (fabs(1.0 - w) < 1e-10)
        return b[d][0][0];
    const double s = u / (1.0 - w);
    const double r = v / (1.0 - w);
    for (int z = 0; z <= d; ++z) {
        const int q = d - z;
        for (int y = 0; y <= q; ++y)
            casteljauLine(&b[z][0][y], kDim, q, s);
        casteljauLine(&b[z][0][0], 1, q, r);
    }
    casteljauLine(&b[0][0][0], kDim * kDim, d, w);
    return b[0][0][0];
}
