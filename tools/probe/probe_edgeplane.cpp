// belune-probe edgeplane DEG A B C E < control points
// Finds where a curved edge of degree DEG crosses the plane
// A x + B y + C z = E, starting from the interval [0, 1]. The DEG + 1
// control points (x y z each, in lattice order along the edge) are read
// from standard input. Prints the result, the count of sign changes, and,
// when a crossing was found, the point, the final interval, the place in it
// and the parameter on the whole edge. The library's messages pass through;
// argument and input errors exit 2 with one line on standard error.
#include "bezier/bezier.h"
#include "probe_util.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

int usage()
{
    fprintf(stderr, "usage: belune-probe edgeplane DEG A B C E < control points (x y z each)\n");
    return 2;
}

} // namespace

int probe_edgeplane(int argc, char** argv)
{
    if (argc != 6)
        return usage();
    int degree = 0;
    if (!probeParseInt(argv[1], -1000, 1000, &degree)) {
        fprintf(stderr, "edgeplane: DEG must be an integer, got '%s'\n", argv[1]);
        return 2;
    }
    double plane[4];
    for (int q = 0; q < 4; ++q)
        if (!probeParseDouble(argv[2 + q], &plane[q])) {
            fprintf(stderr, "edgeplane: plane coefficient '%s' is not a number\n", argv[2 + q]);
            return 2;
        }
    // Outside 1..10 the library reads no control point.
    const int points = degree >= 1 && degree <= ORV_MAX_DEGREE ? degree + 1 : 0;
    std::vector<double> ctrl(points > 0 ? 3 * points : 3, 0.0);
    const int got = probeReadDoubles(ctrl.data(), 3 * points);
    if (got != 3 * points) {
        fprintf(stderr, "edgeplane: expected %d coordinates on standard input, got %d\n",
                3 * points, got);
        return 2;
    }
    int nbr = 0;
    double* point = nullptr;
    double param[3] = {0.0, 1.0, 0.0};
    const int result = orv_EvaluateInterEdge(ctrl.data(), degree, plane, &nbr, &point, param);
    printf("result %d nbr %d\n", result, nbr);
    if (point) {
        printf("point %.17g %.17g %.17g\n", point[0], point[1], point[2]);
        printf("interval %.17g %.17g place %.17g parameter %.17g\n", param[0], param[1], param[2],
               param[0] + (param[1] - param[0]) * param[2]);
        free(point);
    }
    return 0;
}
