// belune-probe eval TYPE DEG COORD... < control values
// Evaluates one Bezier form at one point of the reference element with the
// evaluator of TYPE (edge: t; quad: u v; hex: u v w; tri: u v w; tet:
// u v w t; pri: u1 u2 u3 t; pyr: u v w) and prints the value. The control
// values, one per node in node order, are read from standard input. The
// evaluators' own messages and exit codes pass through; argument and input
// errors exit 2 with one line on standard error.
#include "bezier/bezier.h"
#include "probe_util.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct EvalType {
    const char* name;
    int shape;
    int coords;
};

const EvalType kTypes[] = {
    {"edge", OrvShapeEdge, 1},       {"quad", OrvShapeQuadrilateral, 2},
    {"hex", OrvShapeHexahedron, 3},  {"tri", OrvShapeTriangle, 3},
    {"tet", OrvShapeTetrahedron, 4}, {"pri", OrvShapePrism, 4},
    {"pyr", OrvShapePyramid, 3},
};

int usage()
{
    fprintf(stderr, "usage: belune-probe eval TYPE DEG COORD... < control values "
                    "(TYPE: edge t | quad u v | hex u v w | tri u v w | tet u v w t | "
                    "pri u1 u2 u3 t | pyr u v w)\n");
    return 2;
}

} // namespace

int probe_eval(int argc, char** argv)
{
    if (argc < 3)
        return usage();
    const EvalType* type = nullptr;
    for (const EvalType& t : kTypes)
        if (!strcmp(argv[1], t.name))
            type = &t;
    if (!type) {
        fprintf(stderr, "eval: unknown element type '%s' (edge quad hex tri tet pri pyr)\n",
                argv[1]);
        return 2;
    }
    int degree = 0;
    if (!probeParseInt(argv[2], -1000, 1000, &degree)) {
        fprintf(stderr, "eval: DEG must be an integer, got '%s'\n", argv[2]);
        return 2;
    }
    if (argc != 3 + type->coords) {
        fprintf(stderr, "eval: %s takes %d coordinates, got %d\n", type->name, type->coords,
                argc - 3);
        return 2;
    }
    double x[4] = {0, 0, 0, 0};
    for (int q = 0; q < type->coords; ++q)
        if (!probeParseDouble(argv[3 + q], &x[q])) {
            fprintf(stderr, "eval: coordinate %d must be a number, got '%s'\n", q + 1, argv[3 + q]);
            return 2;
        }
    // A degree the evaluators do not consider reaches them with no values:
    // they report it before reading any.
    const int maxDegree = type->shape == OrvShapeTriangle ? 1 : ORV_MAX_DEGREE;
    const int n = degree >= 1 && degree <= maxDegree ? orv_NodesPerElement(type->shape, degree) : 0;
    std::vector<float> coef(n > 0 ? n : 1, 0.0f);
    const int got = probeReadFloats(coef.data(), n);
    if (got != n) {
        fprintf(stderr, "eval: expected %d control values on standard input, got %d\n", n, got);
        return 2;
    }
    double value = 0.0;
    switch (type->shape) {
    case OrvShapeEdge:
        value = orv_EvaluateValueOnEdge(coef.data(), degree, x[0]);
        break;
    case OrvShapeQuadrilateral:
        value = orv_EvaluateValueOnQuadrilateral(coef.data(), degree, x[0], x[1]);
        break;
    case OrvShapeHexahedron:
        value = orv_EvaluateValueOnHexahedra(coef.data(), degree, x[0], x[1], x[2]);
        break;
    case OrvShapeTriangle:
        value = orv_EvaluateValueOnTriangle(coef.data(), degree, x[0], x[1], x[2]);
        break;
    case OrvShapeTetrahedron:
        value = orv_EvaluateValueOnTetrahedra(coef.data(), degree, x[0], x[1], x[2], x[3]);
        break;
    case OrvShapePrism:
        value = orv_EvaluateValueOnPrism(coef.data(), degree, x[0], x[1], x[2], x[3]);
        break;
    case OrvShapePyramid:
        value = orv_EvaluateValueOnPyramid(coef.data(), degree, x[0], x[1], x[2]);
        break;
    }
    printf("%.17g\n", value);
    return 0;
}
