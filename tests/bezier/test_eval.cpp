// Evaluators on elements: compared with the Bernstein sum written out term
// by term from the node orderings, the worked values, and the error exits.
#include "bezier/bezier.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Binomial coefficient C(n, k) by the multiplicative formula, each step multiplying by (n − k + q)
// and dividing by q. For C(5, 2): q = 1 gives 4, then q = 2 gives 4·5/2 = 10. k = 0 skips the loop
// and returns 1. Each partial result is itself a binomial coefficient, so it stays a whole number
// in double for the degrees used here.
double binom(int n, int k)
{
    double r = 1.0;
    for (int q = 1; q <= k; ++q)
        r = r * (n - k + q) / q;
    return r;
}

// Factorial in double; 0! and 1! both come out as 1 because the loop starts at 2.
double fact(int n)
{
    double r = 1.0;
    for (int q = 2; q <= n; ++q)
        r *= q;
    return r;
}

// Univariate Bernstein polynomial C(n, k) s^k (1 − s)^(n − k). std::pow(0, 0) is 1, so at s = 0
// only k = 0 gives 1, and at s = 1 only k = n does.
double bern(int n, int k, double s)
{
    return binom(n, k) * std::pow(s, k) * std::pow(1.0 - s, n - k);
}

// Bernstein basis function of a node with lattice coefficients l at the
// point x (the evaluator's coordinates, in its argument order).
double basis(int shape, int d, const int* l, const double* x)
{
    // Each shape reads its lattice coefficients differently. Edge, quadrilateral and hexahedron
    // use one index per direction in a tensor product. The tetrahedron uses four barycentric
    // indices weighted by the multinomial d!/(l0!l1!l2!l3!). The prism takes a trinomial over
    // three triangle indices times a Bernstein factor in x[3].
    switch (shape) {
    case OrvShapeEdge:
        return bern(d, l[0], x[0]);
    case OrvShapeQuadrilateral:
        return bern(d, l[0], x[0]) * bern(d, l[1], x[1]);
    case OrvShapeHexahedron:
        return bern(d, l[0], x[0]) * bern(d, l[1], x[1]) * bern(d, l[2], x[2]);
    case OrvShapeTetrahedron:
        return fact(d) / (fact(l[0]) * fact(l[1]) * fact(l[2]) * fact(l[3])) *
               std::pow(x[0], l[0]) * std::pow(x[1], l[1]) * std::pow(x[2], l[2]) *
               std::pow(x[3], l[3]);
    case OrvShapePrism:
        return fact(d) / (fact(l[0]) * fact(l[1]) * fact(l[2])) * std::pow(x[0], l[0]) *
               std::pow(x[1], l[1]) * std::pow(x[2], l[2]) * bern(d, l[3], x[3]);
    case OrvShapePyramid: {
        // The pyramid's base degree shrinks with height: q is what is left of d once l[2] is spent
        // on the vertical factor.
        const int q = d - l[2];
        // Base coordinates are rescaled to the square cross-section at height x[2], so x[2] = 1
        // would divide by zero; randomPoint keeps x[2] at most 0.95.
        const double s = x[0] / (1.0 - x[2]), r = x[1] / (1.0 - x[2]);
        return bern(d, l[2], x[2]) * bern(q, l[0], s) * bern(q, l[1], r);
    }
    }
    // Any other shape, the triangle included, gives 0; the tests pass only shapes from
    // kVolumeAndLineShapes.
    return 0.0;
}

// Calls the library evaluator with the coordinates in the same order basis reads them. The
// tetrahedron and prism take four coordinates, the pyramid and hexahedron three, the quadrilateral
// two and the edge one; entries beyond that are not read.
double evaluate(int shape, const float* c, int d, const double* x)
{
    switch (shape) {
    case OrvShapeEdge:
        return orv_EvaluateValueOnEdge(c, d, x[0]);
    case OrvShapeQuadrilateral:
        return orv_EvaluateValueOnQuadrilateral(c, d, x[0], x[1]);
    case OrvShapeHexahedron:
        return orv_EvaluateValueOnHexahedra(c, d, x[0], x[1], x[2]);
    case OrvShapeTetrahedron:
        return orv_EvaluateValueOnTetrahedra(c, d, x[0], x[1], x[2], x[3]);
    case OrvShapePrism:
        return orv_EvaluateValueOnPrism(c, d, x[0], x[1], x[2], x[3]);
    case OrvShapePyramid:
        return orv_EvaluateValueOnPyramid(c, d, x[0], x[1], x[2]);
    }
    return 0.0;
}

// A random point inside the shape (or slightly outside when spread > 1), in
// the evaluator's coordinates.
void randomPoint(int shape, std::mt19937& rng, double* x)
{
    // Fills x in place; callers pass four slots.
    std::uniform_real_distribution<double> u01(0.0, 1.0);
    switch (shape) {
    case OrvShapeEdge:
    case OrvShapeQuadrilateral:
    case OrvShapeHexahedron:
        // The line shapes get three independent coordinates in [0, 1); the edge and quadrilateral
        // just ignore the extra ones.
        for (int q = 0; q < 3; ++q)
            x[q] = u01(rng);
        break;
    case OrvShapeTetrahedron: {
        double s = 0.0;
        for (int q = 0; q < 4; ++q)
            s += x[q] = -std::log(1.0 - u01(rng));
        for (int q = 0; q < 4; ++q)
            x[q] /= s;
        break;
    }
    case OrvShapePrism: {
        double s = 0.0;
        // Same construction on the prism's three triangle weights, followed by an independent
        // height in [0, 1).
        for (int q = 0; q < 3; ++q)
            s += x[q] = -std::log(1.0 - u01(rng));
        for (int q = 0; q < 3; ++q)
            x[q] /= s;
        x[3] = u01(rng);
        break;
    }
    case OrvShapePyramid:
        // The height is capped at 0.95, so 1 − x[2] is at least 0.05 and the pyramid basis never
        // divides by zero or by a tiny number.
        x[2] = 0.95 * u01(rng);
        // Base coordinates are scaled by 1 − x[2] so the point stays inside the cross-section
        // square at that height.
        x[0] = (1.0 - x[2]) * u01(rng);
        x[1] = (1.0 - x[2]) * u01(rng);
        break;
    }
}

const char* shapeName(int shape)
{
    // Indexed by shape value, so the names come out right only if the shape constants follow this
    // order; used only in trace messages.
    static const char* names[] = {"edge",    "triangle", "quadrilateral", "tetrahedron",
                                  "pyramid", "prism",    "hexahedron"};
    return names[shape];
}

// The six shapes that basis and evaluate cover; the triangle is not among them.
const int kVolumeAndLineShapes[] = {OrvShapeEdge,        OrvShapeQuadrilateral, OrvShapeHexahedron,
                                    OrvShapeTetrahedron, OrvShapePrism,         OrvShapePyramid};

} // namespace

// Every evaluator, degrees 1 to 10: the de Casteljau value equals the
// Bernstein sum over the nodes, each control value taken from the node whose
// lattice coefficients give the basis function.
TEST(EvaluateOnElement, MatchesBernsteinSumForEveryShapeAndDegree)
{
    // A fixed seed makes the control values and points the same on every run, so a failure
    // reproduces.
    std::mt19937 rng(12345);
    std::uniform_real_distribution<float> val(-1.0f, 1.0f);
    for (int shape : kVolumeAndLineShapes)
        for (int d = 1; d <= 10; ++d) {
            SCOPED_TRACE(std::string(shapeName(shape)) + " degree " + std::to_string(d));
            // Each node has nc lattice coefficients, and node k's row in the table starts at n2l +
            // k·nc.
            const int n = orv_NodesPerElement(shape, d);
            const int nc = orv_LatticeCoefficients(shape);
            const int* n2l = NodeToLattice(shape, d);
            // ASSERT ends the test here, because a null table would be dereferenced below.
            ASSERT_NE(n2l, nullptr);
            std::vector<float> c(n);
            for (float& v : c)
                v = val(rng);
            for (int trial = 0; trial < 6; ++trial) {
                // Four slots hold any shape's coordinates; the line shapes leave x[3] unset, and
                // neither basis nor evaluate reads it for them.
                double x[4];
                randomPoint(shape, rng, x);
                // The reference value is the sum, over every node, of its control value times its
                // basis function, taken in double.
                double expected = 0.0;
                for (int k = 0; k < n; ++k)
                    expected += c[k] * basis(shape, d, n2l + k * nc, x);
                EXPECT_NEAR(evaluate(shape, c.data(), d, x), expected, 1e-11);
            }
        }
}

// At a vertex every evaluator returns that vertex's control value.
TEST(EvaluateOnElement, VerticesGiveTheirControlValue)
{
    // Degree 1 hexahedron whose control values equal the node numbers, so each expected result
    // names the vertex reached.
    const float hex[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    // Each case is a corner (u, v, w) and the node it must return. The bottom face w = 0 goes
    // (0,0), (1,0), (1,1), (0,1), and the top face repeats that order as nodes 4 to 7.
    struct Case {
        double u, v, w;
        double expected;
    } cases[] = {{0, 0, 0, 0}, {1, 0, 0, 1}, {1, 1, 0, 2}, {0, 1, 0, 3},
                 {0, 0, 1, 4}, {1, 0, 1, 5}, {1, 1, 1, 6}, {0, 1, 1, 7}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.expected);
        EXPECT_DOUBLE_EQ(orv_EvaluateValueOnHexahedra(hex, 1, k.u, k.v, k.w), k.expected);
    }
    const float prism[6] = {10, 11, 12, 13, 14, 15};
    // Weights (0, 1, 0) at t = 1 pick node 4, so the top triangle's vertices 3 to 5 follow the
    // bottom ones in the same order. Weights (0, 0, 1) at t = 0 pick node 2.
    EXPECT_DOUBLE_EQ(orv_EvaluateValueOnPrism(prism, 1, 0, 1, 0, 1), 14.0);
    EXPECT_DOUBLE_EQ(orv_EvaluateValueOnPrism(prism, 1, 0, 0, 1, 0), 12.0);

    // Degree 3: vertex k of each shape has node number k.
    for (int shape : kVolumeAndLineShapes) {
        SCOPED_TRACE(shapeName(shape));
        const int n = orv_NodesPerElement(shape, 3);
        std::vector<float> c(n);
        // The value 100 + k makes each expected result name node k.
        for (int k = 0; k < n; ++k)
            c[k] = 100.0f + k;
        const int nc = orv_LatticeCoefficients(shape);
        const int* n2l = NodeToLattice(shape, 3);
        for (int k = 0; k < orv_VerticesPerElement(shape); ++k) {
            const int* l = n2l + k * nc;
            double x[4] = {0, 0, 0, 0};
            // Tetrahedron vertex k is weight 1 on coordinate k. A prism vertex has weight 1 on
            // triangle corner k mod 3 and height l[3]/3. Other shapes use the lattice point
            // divided by the degree, which puts the pyramid apex at x[2] = 1, the case the
            // evaluator returns directly.
            if (shape == OrvShapeTetrahedron)
                x[k] = 1.0;
            else if (shape == OrvShapePrism)
                x[k % 3] = 1.0, x[3] = l[3] / 3.0;
            else
                for (int q = 0; q < nc; ++q)
                    x[q] = l[q] / 3.0;
            EXPECT_DOUBLE_EQ(evaluate(shape, c.data(), 3, x), 100.0 + k) << "vertex " << k;
        }
    }
}

TEST(EvaluateOnElement, WorkedValues)
{
    // Edge of degree 2, node 2 in the middle.
    const float edge[3] = {1, 3, 2};
    // Control values c0 = 1, c1 = 3 (at s = 1) and c2 = 2 (in the middle). At s = 0.5 the weights
    // on c0, c2, c1 are 0.25, 0.5, 0.25, giving 0.25 + 1 + 0.75 = 2.
    EXPECT_DOUBLE_EQ(orv_EvaluateValueOnEdge(edge, 2, 0.5), 2.0);
    // At s = 0.25 the weights are 0.5625, 0.375, 0.0625, giving 0.5625 + 0.75 + 0.1875 = 1.5.
    EXPECT_DOUBLE_EQ(orv_EvaluateValueOnEdge(edge, 2, 0.25), 1.5);

    // Quadrilateral of degree 2, 1 at the centre node: 4u(1 - u)v(1 - v).
    float quad[9] = {};
    // Only the centre node is 1, so the value is B(2,1,u)·B(2,1,v) = 2u(1 − u)·2v(1 − v). That is
    // 0.25 at (0.5, 0.5) and 0 wherever u = 0.
    quad[8] = 1.0f;
    const double pts[][2] = {{0.5, 0.5}, {0.25, 0.5}, {0.1, 0.7}, {0.0, 0.3}};
    for (const auto& p : pts) {
        SCOPED_TRACE(p[0]);
        EXPECT_NEAR(orv_EvaluateValueOnQuadrilateral(quad, 2, p[0], p[1]),
                    4 * p[0] * (1 - p[0]) * p[1] * (1 - p[1]), 1e-15);
    }

    // Pyramid of degree 1 with 0, 1, 2, 3 on the base and 9 at the apex.
    const float pyr[5] = {0, 1, 2, 3, 9};
    // Just below the apex the base part is scaled by 1 − z ≈ 1e-11, so the result rounds to the
    // apex value 9.
    EXPECT_DOUBLE_EQ(orv_EvaluateValueOnPyramid(pyr, 1, 0.3, 0.8, 1.0 - 1e-11), 9.0);
    // Exactly at the apex the division by 1 − z is never reached and the apex value comes back.
    EXPECT_DOUBLE_EQ(orv_EvaluateValueOnPyramid(pyr, 1, 0.0, 0.0, 1.0), 9.0);
    // At (1, 1, 0) only base vertex 2 has weight.
    EXPECT_DOUBLE_EQ(orv_EvaluateValueOnPyramid(pyr, 1, 1, 1, 0), 2.0);
    // At z = 0.5 the apex contributes 0.5·9 = 4.5. The base coordinates rescale to (1, 1), which
    // picks vertex 2 with weight 0.5, adding 1, so the total is 5.5.
    EXPECT_DOUBLE_EQ(orv_EvaluateValueOnPyramid(pyr, 1, 0.5, 0.5, 0.5), 5.5);

    // Outside the element the polynomial is extrapolated: a prism linear in
    // t continues past the top face.
    const float prism[6] = {0, 0, 0, 1, 1, 1};
    // The bottom is 0 and the top 1, so the value is t itself and t = 2 gives 2.
    EXPECT_DOUBLE_EQ(orv_EvaluateValueOnPrism(prism, 1, 0.2, 0.3, 0.5, 2.0), 2.0);
    // A tetrahedron sum of 1.00005 is accepted.
    const float tet[4] = {1, 2, 3, 4};
    // At degree 1 the result is the plain weighted sum 0.25·1 + 0.25·2 + 0.25·3 + 0.25005·4, with
    // no normalisation.
    EXPECT_NEAR(orv_EvaluateValueOnTetrahedra(tet, 1, 0.25, 0.25, 0.25, 0.25005),
                0.25 + 0.5 + 0.75 + 4 * 0.25005, 1e-12);
}

// Equal control values c give c, or (sum of the weights)^d * c where the
// barycentric weights are not normalised.
TEST(EvaluateOnElement, ConstantControlValues)
{
    const float c = 2.5f;
    // 1331 = 11³ values cover the largest element used, the degree 10 hexahedron.
    std::vector<float> v(1331, c);
    for (int d = 1; d <= 10; ++d) {
        SCOPED_TRACE(d);
        // The tensor and pyramid bases sum to 1 at any point, so the result is c.
        EXPECT_NEAR(orv_EvaluateValueOnEdge(v.data(), d, 0.3), c, 1e-13);
        EXPECT_NEAR(orv_EvaluateValueOnQuadrilateral(v.data(), d, 0.3, 0.9), c, 1e-13);
        EXPECT_NEAR(orv_EvaluateValueOnHexahedra(v.data(), d, 0.3, 0.9, 0.1), c, 1e-13);
        EXPECT_NEAR(orv_EvaluateValueOnPyramid(v.data(), d, 0.2, 0.1, 0.6), c, 1e-13);
        // Weights summing to s make the multinomial sum s^d. With d = 10, s^10 ≈ 1.0008 and the
        // result is about 2.502; the sum 1.00008 is still accepted by the evaluators.
        const double s = 1.00008;
        EXPECT_NEAR(orv_EvaluateValueOnTetrahedra(v.data(), d, 0.1, 0.2, 0.3, 0.4 + (s - 1)),
                    std::pow(s, d) * c, 1e-12);
        // The prism's triangle weights also sum to s; the height 0.7 enters only through a
        // Bernstein factor that sums to 1.
        EXPECT_NEAR(orv_EvaluateValueOnPrism(v.data(), d, 0.5, 0.25, 0.25 + (s - 1), 0.7),
                    std::pow(s, d) * c, 1e-12);
    }
}

TEST(EvaluateOnElement, TriangleDegreeOnePrintsTrace)
{
    const float c[3] = {1, 10, 100};
    // The degree 1 triangle evaluator writes a trace to standard output; the test captures it and
    // pins its exact text.
    testing::internal::CaptureStdout();
    const double r = orv_EvaluateValueOnTriangle(c, 1, 0.5, 0.25, 0.25);
    const std::string out = testing::internal::GetCapturedStdout();
    // 0.5·1 + 0.25·10 + 0.25·100 = 28.
    EXPECT_DOUBLE_EQ(r, 0.5 + 2.5 + 25.0);
    EXPECT_EQ(out, "Init de orv_EvaluateValueOnTriangle \n"
                   "coord bary : u = 0.500000, v = 0.250000, w = 0.250000 \n"
                   "Init de orv_EvaluateValueOnTriangle OK \n");
}

// The error exits write to standard output; each death-test child sends it
// to standard error so that the message can be matched.
static void stdoutToStderr()
{
    // Flushing first sends anything already buffered to the real standard output, so it does not
    // reach standard error after the switch.
    fflush(stdout);
    // From here file descriptor 1 refers to standard error, which is the stream EXPECT_EXIT
    // matches against the regex.
    dup2(STDERR_FILENO, STDOUT_FILENO);
}

// Runs the statement in the death-test child after the redirect and expects exit status 1 with
// output matching the regex.
#define EXPECT_EXIT_WITH_STDOUT(statement, regex)                                                  \
    EXPECT_EXIT(                                                                                   \
        {                                                                                          \
            stdoutToStderr();                                                                      \
            statement;                                                                             \
        },                                                                                         \
        ::testing::ExitedWithCode(1), regex)

TEST(EvaluateOnElementDeathTest, DegreeOutsideOneToTenIsNotConsidered)
{
    // Static, so the array is zero-initialised and kept off the stack.
    static float c[1331];
    // Zero, eleven and a negative degree must all take the same error path.
    for (int d : {0, 11, -1}) {
        SCOPED_TRACE(d);
        const std::string deg = std::to_string(d);
        // The message has a space before its newline, and the trailing $ in each regex requires
        // the output to end there.
        const std::string tail = " case " + deg + " not considered \n";
        EXPECT_EXIT_WITH_STDOUT(orv_EvaluateValueOnEdge(c, d, 0.5),
                                " ERROR : in orv_EvaluateValueOnEdge" + tail + "$");
        EXPECT_EXIT_WITH_STDOUT(orv_EvaluateValueOnQuadrilateral(c, d, 0.5, 0.5),
                                " ERROR : in orv_EvaluateValueOnQuadrilateral" + tail + "$");
        EXPECT_EXIT_WITH_STDOUT(orv_EvaluateValueOnHexahedra(c, d, 0.5, 0.5, 0.5),
                                " ERROR : in orv_EvaluateValueOnHexahedra" + tail + "$");
        EXPECT_EXIT_WITH_STDOUT(orv_EvaluateValueOnTetrahedra(c, d, 0.25, 0.25, 0.25, 0.25),
                                " ERROR : in orv_EvaluateValueOnTetrahedra" + tail + "$");
        // The three prism weights sum to 1, so the barycentric check passes and the degree is what
        // fails; a height of 3 is not rejected before it.
        EXPECT_EXIT_WITH_STDOUT(orv_EvaluateValueOnPrism(c, d, 0.5, 0.25, 0.25, 3.0),
                                " ERROR : in orv_EvaluateValueOnPrism" + tail + "$");
        // Checked before the apex shortcut.
        EXPECT_EXIT_WITH_STDOUT(orv_EvaluateValueOnPyramid(c, d, 0, 0, 1),
                                " ERROR : in orv_EvaluateValueOnPyramid" + tail + "$");
    }
    // The triangle evaluator prints its two trace lines before rejecting degree 2.
    EXPECT_EXIT_WITH_STDOUT(orv_EvaluateValueOnTriangle(c, 2, 0.5, 0.25, 0.25),
                            "Init de orv_EvaluateValueOnTriangle \n"
                            "coord bary : u = 0.500000, v = 0.250000, w = 0.250000 \n"
                            " ERROR : in orv_EvaluateValueOnTriangle case 2 not considered \n$");
}

TEST(EvaluateOnElementDeathTest, BarycentricSumOffByMoreThanTolerance)
{
    static float c[1331];
    // A sum of 1.001 is rejected. Values are printed with six decimals, and + is escaped because
    // it is a regex metacharacter.
    EXPECT_EXIT_WITH_STDOUT(orv_EvaluateValueOnTetrahedra(c, 2, 0.25, 0.25, 0.25, 0.251),
                            "ERROR orv_EvaluateValueOnTetrahedra : u = 0.250000, v = 0.250000, "
                            "w = 0.250000, t = 0.251000 \n"
                            "ERROR u \\+ v \\+ w \\+ t = 1.001000 \n"
                            "ERROR u \\+ v \\+ w \\+ t should be equal to 1 \n$");
    // The sum is checked before the degree.
    EXPECT_EXIT_WITH_STDOUT(orv_EvaluateValueOnTetrahedra(c, 11, 0.2, 0.2, 0.2, 0.2),
                            "ERROR orv_EvaluateValueOnTetrahedra : .*should be equal to 1 \n$");
    // The prism weights sum to 1.1. The message prints only the three weights, not the height 0.5.
    EXPECT_EXIT_WITH_STDOUT(orv_EvaluateValueOnPrism(c, 3, 0.5, 0.5, 0.1, 0.5),
                            "ERROR orv_EvaluateValueOnPrism : u1 = 0.500000, u2 = 0.500000, "
                            "u3 = 0.100000 \n"
                            "ERROR u1 \\+ u2 \\+ u3 = 1.100000 \n"
                            "ERROR u1 \\+ u2 \\+ u3 should be equal to 1 \n$");
}
