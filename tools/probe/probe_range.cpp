// belune-probe range TYPE DEG DEPTH LOW HIGH < control values
// Widens the range [LOW, HIGH] by the range bound of one Bezier edge,
// triangle or quadrilateral, split as the palette splits it (edge and
// quad at 0.5; tri in four and tri3 in three at 1/3, 1/3, 1/3), and prints
// the two ends. The control values are read from standard input in
// lattice order (edge: coefficient a; tri, tri3: posTri; quad: posQua). The
// library's own messages pass through; argument and input errors exit 2
// with one line on standard error.
#include "bezier/bezier.h"
#include "probe_util.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

int usage()
{
    fprintf(stderr, "usage: belune-probe range TYPE DEG DEPTH LOW HIGH < control values "
                    "(TYPE: edge tri tri3 quad)\n");
    return 2;
}

} // namespace

int probe_range(int argc, char** argv)
{
    if (argc != 6)
        return usage();
    const char* type = argv[1];
    const bool edge = !strcmp(type, "edge"), quad = !strcmp(type, "quad");
    const bool tri4 = !strcmp(type, "tri"), tri3 = !strcmp(type, "tri3");
    if (!edge && !quad && !tri4 && !tri3) {
        fprintf(stderr, "range: unknown element type '%s' (edge tri tri3 quad)\n", type);
        return 2;
    }
    int degree = 0, depth = 0;
    // Degrees below 1 reach the library, which reports them; above 10 the
    // four-way split's factorials would overflow.
    if (!probeParseInt(argv[2], -1000, ORV_MAX_DEGREE, &degree)) {
        fprintf(stderr, "range: DEG must be an integer up to %d, got '%s'\n", ORV_MAX_DEGREE,
                argv[2]);
        return 2;
    }
    if (!probeParseInt(argv[3], 0, 40, &depth)) {
        fprintf(stderr, "range: DEPTH must be an integer from 0 to 40, got '%s'\n", argv[3]);
        return 2;
    }
    float range[2];
    if (!probeParseFloat(argv[4], &range[0]) || !probeParseFloat(argv[5], &range[1])) {
        fprintf(stderr, "range: LOW and HIGH must be numbers\n");
        return 2;
    }
    int n = 0;
    if (degree >= 1)
        n = edge   ? degree + 1
            : quad ? (degree + 1) * (degree + 1)
                   : (degree + 1) * (degree + 2) / 2;
    std::vector<float> c(n > 0 ? n : 1, 0.0f);
    const int got = probeReadFloats(c.data(), n);
    if (got != n) {
        fprintf(stderr, "range: expected %d control values on standard input, got %d\n", n, got);
        return 2;
    }
    const float third = 1.0f / 3.0f;
    if (edge)
        orv_BezierEdgeRange(c.data(), degree, 0.5f, 0.5f, range, depth);
    else if (quad)
        orv_BezierQuadrilateralRange(c.data(), degree, 0.5f, 0.5f, range, depth);
    else
        orv_BezierTriangleRange(tri4 ? 4 : 3, c.data(), degree, third, third, third, range, depth);
    printf("%.9g %.9g\n", range[0], range[1]);
    return 0;
}
