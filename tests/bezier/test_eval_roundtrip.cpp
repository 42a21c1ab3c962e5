// Convert-then-evaluate round trips for every volume conversion: nodal
// values of a polynomial the element reproduces are converted to control
// values, and the evaluators give the nodal values back at the nodes and the
// polynomial's values between them.
#include "bezier/bezier.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace {

// A polynomial in the reference coordinates (x, y, z) as a list of
// monomials; each shape draws the monomials its element reproduces.
struct Monomial {
    int a, b, c;
    double coef;
};

double evalPoly(const std::vector<Monomial>& p, double x, double y, double z)
{
    double s = 0.0;
    for (const Monomial& m : p)
        s += m.coef * std::pow(x, m.a) * std::pow(y, m.b) * std::pow(z, m.c);
    return s;
}

// Monomials of degree at most d: total degree (tetrahedron, pyramid), total
// degree in (x, y) and degree in z (prism), degree per variable
// (hexahedron). Coefficients are random and scaled so that values stay near 1.
std::vector<Monomial> randomPolynomial(int shape, int d, std::mt19937& rng)
{
    std::uniform_real_distribution<double> coef(-1.0, 1.0);
    std::vector<Monomial> p;
    for (int a = 0; a <= d; ++a)
        for (int b = 0; b <= d; ++b)
            for (int c = 0; c <= d; ++c) {
                bool fits = false;
                switch (shape) {
                case OrvShapeTetrahedron:
                case OrvShapePyramid:
                    fits = a + b + c <= d;
                    break;
                case OrvShapePrism:
                    fits = a + b <= d;
                    break;
                case OrvShapeHexahedron:
                    fits = true;
                    break;
                }
                if (fits)
                    p.push_back({a, b, c, coef(rng)});
            }
    for (Monomial& m : p)
        m.coef *= 2.0 / std::sqrt((double)p.size());
    return p;
}

// Reference coordinates (x, y, z) of a point given in the evaluator's
// coordinates, and the evaluator itself.
void toXyz(int shape, const double* e, double* xyz)
{
    switch (shape) {
    case OrvShapeTetrahedron: // barycentric of vertices 0..3
        xyz[0] = e[1], xyz[1] = e[2], xyz[2] = e[3];
        break;
    case OrvShapePrism: // barycentric of the triangle, then height
        xyz[0] = e[1], xyz[1] = e[2], xyz[2] = e[3];
        break;
    default:
        xyz[0] = e[0], xyz[1] = e[1], xyz[2] = e[2];
        break;
    }
}

// The evaluator's coordinates of a node with lattice coefficients l.
void nodeCoordinates(int shape, int d, const int* l, double* e)
{
    const int nc = orv_LatticeCoefficients(shape);
    for (int q = 0; q < nc; ++q)
        e[q] = (double)l[q] / d;
}

double evaluate(int shape, const float* c, int d, const double* e)
{
    switch (shape) {
    case OrvShapeTetrahedron:
        return orv_EvaluateValueOnTetrahedra(c, d, e[0], e[1], e[2], e[3]);
    case OrvShapePrism:
        return orv_EvaluateValueOnPrism(c, d, e[0], e[1], e[2], e[3]);
    case OrvShapePyramid:
        return orv_EvaluateValueOnPyramid(c, d, e[0], e[1], e[2]);
    case OrvShapeHexahedron:
        return orv_EvaluateValueOnHexahedra(c, d, e[0], e[1], e[2]);
    }
    return 0.0;
}

void randomPoint(int shape, std::mt19937& rng, double* e)
{
    std::uniform_real_distribution<double> u01(0.0, 1.0);
    switch (shape) {
    case OrvShapeTetrahedron:
    case OrvShapePrism: {
        const int nb = shape == OrvShapeTetrahedron ? 4 : 3;
        double s = 0.0;
        for (int q = 0; q < nb; ++q)
            s += e[q] = -std::log(1.0 - u01(rng));
        for (int q = 0; q < nb; ++q)
            e[q] /= s;
        if (shape == OrvShapePrism)
            e[3] = u01(rng);
        break;
    }
    case OrvShapePyramid:
        e[2] = 0.98 * u01(rng);
        e[0] = (1.0 - e[2]) * u01(rng);
        e[1] = (1.0 - e[2]) * u01(rng);
        break;
    case OrvShapeHexahedron:
        for (int q = 0; q < 3; ++q)
            e[q] = u01(rng);
        break;
    }
}

struct Kernel {
    const char* name;
    int shape;
    int degree;
};

const Kernel kKernels[] = {
    {"TetraP2", OrvShapeTetrahedron, 2}, {"TetraP3", OrvShapeTetrahedron, 3},
    {"TetraP4", OrvShapeTetrahedron, 4}, {"TetraP5", OrvShapeTetrahedron, 5},
    {"TetraP6", OrvShapeTetrahedron, 6}, {"PyramidP2", OrvShapePyramid, 2},
    {"PyramidP3", OrvShapePyramid, 3},   {"PrismP2", OrvShapePrism, 2},
    {"PrismP3", OrvShapePrism, 3},       {"HexaQ2", OrvShapeHexahedron, 2},
    {"HexaQ3", OrvShapeHexahedron, 3},   {"HexaQ6", OrvShapeHexahedron, 6},
};

// Error allowed, relative to the largest nodal value: the nodal values are
// rounded to float and the conversion stores its control values in float;
// for these smooth fields the error stays near 1e-7.
const double kRelTol = 1e-6;

} // namespace

TEST(EvaluateAfterConversion, GivesNodalValuesBackAndReproducesPolynomials)
{
    std::mt19937 rng(2024);
    for (const Kernel& k : kKernels) {
        SCOPED_TRACE(k.name);
        const int d = k.degree;
        const int n = orv_NodesPerElement(k.shape, d);
        const int nc = orv_LatticeCoefficients(k.shape);
        const int* n2l = NodeToLattice(k.shape, d);
        ASSERT_NE(n2l, nullptr);
        for (int trial = 0; trial < 3; ++trial) {
            const std::vector<Monomial> poly = randomPolynomial(k.shape, d, rng);
            std::vector<float> values(n);
            double maxAbs = 0.0;
            for (int node = 0; node < n; ++node) {
                double e[4], xyz[3];
                nodeCoordinates(k.shape, d, n2l + node * nc, e);
                toXyz(k.shape, e, xyz);
                values[node] = (float)evalPoly(poly, xyz[0], xyz[1], xyz[2]);
                maxAbs = std::max(maxAbs, std::fabs((double)values[node]));
            }
            const std::vector<float> nodal = values;
            std::vector<int> elementNodes(n);
            std::iota(elementNodes.begin(), elementNodes.end(), 0);
            orv_LagrangeToBezier(n, d, values.data(), 1, 1, elementNodes.data(), n);
            // The conversion must have changed something, or this would only
            // test the evaluator on nodal values.
            EXPECT_NE(values, nodal);

            const double tol = kRelTol * std::max(maxAbs, 1.0);
            for (int node = 0; node < n; ++node) {
                double e[4];
                nodeCoordinates(k.shape, d, n2l + node * nc, e);
                const double got = evaluate(k.shape, values.data(), d, e);
                EXPECT_NEAR(got, nodal[node], tol) << "node " << node;
            }
            for (int q = 0; q < 40; ++q) {
                double e[4], xyz[3];
                randomPoint(k.shape, rng, e);
                toXyz(k.shape, e, xyz);
                const double got = evaluate(k.shape, values.data(), d, e);
                EXPECT_NEAR(got, evalPoly(poly, xyz[0], xyz[1], xyz[2]), tol);
            }
        }
    }
}
