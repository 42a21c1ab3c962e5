// belune-probe l2b TYPE DEG NBRCOMP
// Reads the nodal values of one element (node-major, whitespace-separated)
// from standard input, converts them with orv_LagrangeToBezier and prints the
// control values one per line. The conversion's own messages and exit codes
// pass through; argument and input errors exit 2 with one line on stderr.
#include "bezier/bezier.h"
#include "probe_util.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

int usage()
{
    fprintf(stderr, "usage: belune-probe l2b TYPE DEG NBRCOMP < values "
                    "(TYPE: edge tri quad tet pyr pri hex)\n");
    return 2;
}

} // namespace

int probe_l2b(int argc, char** argv)
{
    if (argc != 4)
        return usage();
    static const char* const names[ORV_SHAPE_COUNT] = {"edge", "tri", "quad", "tet",
                                                       "pyr",  "pri", "hex"};
    int shape = -1;
    for (int s = 0; s < ORV_SHAPE_COUNT; ++s)
        if (!strcmp(argv[1], names[s]))
            shape = s;
    if (shape < 0) {
        fprintf(stderr, "l2b: unknown element type '%s' (edge tri quad tet pyr pri hex)\n",
                argv[1]);
        return 2;
    }
    int degree = 0, nbrComp = 0;
    // The degree is passed on as given (the conversion reports one it does
    // not support); only a degree whose node count cannot be formed is ours.
    if (!probeParseInt(argv[2], -1000, 1000, &degree)) {
        fprintf(stderr, "l2b: DEG must be an integer, got '%s'\n", argv[2]);
        return 2;
    }
    if (!probeParseInt(argv[3], 1, 64, &nbrComp)) {
        fprintf(stderr, "l2b: NBRCOMP must be an integer from 1 to 64, got '%s'\n", argv[3]);
        return 2;
    }
    if (degree < ORV_MIN_DEGREE || degree > ORV_MAX_DEGREE) {
        // No element to read: the conversion reports the degree and ends.
        float none = 0;
        int first = 0;
        orv_LagrangeToBezier(1, degree, &none, nbrComp, 1, &first, 1);
        fprintf(stderr, "l2b: degree %d was not rejected\n", degree);
        return 2;
    }
    const int nodes = orv_NodesPerElement(shape, degree);
    const size_t count = (size_t)nodes * nbrComp;
    std::vector<float> values(count);
    size_t got = 0;
    char word[128];
    while (scanf("%127s", word) == 1) {
        char* end = nullptr;
        const float v = strtof(word, &end);
        if (end == word || *end) {
            fprintf(stderr, "l2b: value %zu is not a number: '%s'\n", got + 1, word);
            return 2;
        }
        if (got == count) {
            fprintf(stderr, "l2b: more than %zu values on standard input\n", count);
            return 2;
        }
        values[got++] = v;
    }
    if (got != count) {
        fprintf(stderr, "l2b: expected %zu values (%d nodes x %d components), got %zu\n", count,
                nodes, nbrComp, got);
        return 2;
    }
    std::vector<int> element(nodes);
    for (int i = 0; i < nodes; ++i)
        element[i] = i;
    orv_LagrangeToBezier(nodes, degree, values.data(), nbrComp, 1, element.data(), nodes);
    for (float v : values)
        printf("%.9g\n", v);
    return 0;
}
