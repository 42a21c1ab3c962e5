// Conversion kernels: each generated kernel against its rows (as the
// generator lists them), the rows against the Bernstein collocation matrix,
// the stated rows, counts and row sums, and the accuracy of the results
// against the exact conversion.
#include "bezier/bezier.h"
#include "bezier/kernels/kernels.h"
#include "test_kernels_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "test_kernels_rows.inc"

namespace {

using namespace testsupport;

// Linear search of kGenKernels by name, returning nullptr when absent. Many callers dereference
// the result unchecked, so the names they pass must exist.
const GenKernel* findKernel(const std::string& name)
{
    for (const GenKernel& k : kGenKernels)
        if (name == k.name)
            return &k;
    return nullptr;
}

// Node of a lattice point of the kernel's shape and degree.
// Edges of the kernel's shape (their inner nodes follow the vertices).
int edgeCount(const GenKernel& k)
{
    // Edge counts indexed by shape value, in the same order as the shape names: edge 1, triangle
    // 3, quadrilateral 4, tetrahedron 6, pyramid 8, prism 9, hexahedron 12.
    static const int edges[ORV_SHAPE_COUNT] = {1, 3, 4, 6, 8, 9, 12};
    return edges[k.shape];
}

int nodeOf(const GenKernel& k, std::vector<int> pt)
{
    // orv_LatticePosition gives the point's position, and LatticeToNode maps that position to a
    // node number. Taking the vector by value lets callers pass a brace list such as {2, 1}.
    return LatticeToNode(k.shape, k.degree)[orv_LatticePosition(k.shape, pt.data(), k.degree)];
}

// The conversion the rows describe, evaluated as the kernels must: vertex
// rows copied, every other row one double sum left to right in term order
// (a term paired with the next added to it first), rounded once to float,
// control values read back from the output.
void evalRows(const GenKernel& k, int nbrComp, const float* in, float* out)
{
    // Components are interleaved, with value c of node n at n·nbrComp + c; each component is
    // converted on its own.
    for (int c = 0; c < nbrComp; ++c)
        for (int r = 0; r < k.nodes; ++r) {
            const GenRow& row = k.rows[r];
            // Vertex rows have no terms: the control value equals the nodal value and is copied
            // without arithmetic, so NaN payloads and −0.0 survive.
            if (row.termCount == 0) {
                out[row.node * nbrComp + c] = in[row.node * nbrComp + c];
                continue;
            }
            // A control term reads the output, a row already stored for a lower node; a nodal term
            // reads the input. The float is widened to double before the multiply by the double
            // coefficient.
            auto product = [&](const GenTerm& term) {
                const float v =
                    term.isControl ? out[term.node * nbrComp + c] : in[term.node * nbrComp + c];
                return term.coef * (double)v;
            };
            double acc = 0;
            for (int t = 0; t < row.termCount; ++t) {
                const GenTerm& term = k.terms[row.firstTerm + t];
                double p = product(term);
                const bool first = t == 0;
                // A paired term is added to its successor before joining the accumulator, and ++t
                // consumes the successor. With terms a, b, c, d where a and c are paired, the sum
                // is (a + b) + (c + d), not ((a + b) + c) + d.
                if (term.pairedWithNext)
                    p = p + product(k.terms[row.firstTerm + ++t]);
                // The first product is assigned rather than added to 0, since 0 + (−0.0) would
                // give +0.0 and break bit equality.
                acc = first ? p : acc + p;
            }
            // Exactly one rounding to float per output, after the whole sum in double.
            out[row.node * nbrComp + c] = (float)acc;
        }
}

// The conversion matrix that the rows compose to, in long double.
const Matrix& effectiveK(const GenKernel& k)
{
    // K is built once per kernel name and kept for the whole process, shared by every test that
    // needs it. The returned reference stays valid because map entries and the owned matrix never
    // move.
    static std::map<std::string, std::unique_ptr<Matrix>> cache;
    std::unique_ptr<Matrix>& slot = cache[k.name];
    if (!slot) {
        slot.reset(new Matrix(k.nodes, std::vector<Real>(k.nodes, 0)));
        Matrix& m = *slot;
        // Rows are expanded in node order. A control term names a lower node whose row is already
        // finished, so adding coef times that row replaces the control value by its expression in
        // nodal values.
        for (int r = 0; r < k.nodes; ++r) {
            const GenRow& row = k.rows[r];
            if (row.termCount == 0) {
                // A vertex row is the identity on its own column.
                m[row.node][row.node] = 1;
                continue;
            }
            for (int t = 0; t < row.termCount; ++t) {
                const GenTerm& term = k.terms[row.firstTerm + t];
                if (term.isControl)
                    for (int j = 0; j < k.nodes; ++j)
                        m[row.node][j] += (Real)term.coef * m[term.node][j];
                else
                    m[row.node][term.node] += (Real)term.coef;
            }
        }
    }
    return *slot;
}

std::vector<Real> applyK(const Matrix& K, const float* f)
{
    // Computes K·f exactly in Real; every float input converts to Real without loss.
    std::vector<Real> out(K.size(), 0);
    for (size_t i = 0; i < K.size(); ++i)
        for (size_t j = 0; j < K.size(); ++j)
            out[i] += K[i][j] * (Real)f[j];
    return out;
}

TEST(Kernels, GeneratorOrderIsTheLibraryOrder)
{
    for (const GenKernel& k : kGenKernels) {
        SCOPED_TRACE(k.name);
        // The generator's node count and lattice table must match the library's coefficient for
        // coefficient; otherwise every row index in the tests below would name the wrong node.
        ASSERT_EQ(k.nodes, orv_NodesPerElement(k.shape, k.degree));
        const int nc = orv_LatticeCoefficients(k.shape);
        const int* lib = NodeToLattice(k.shape, k.degree);
        ASSERT_NE(lib, nullptr);
        for (int i = 0; i < k.nodes * nc; ++i)
            ASSERT_EQ(k.lattice[i], lib[i]) << "node " << i / nc;
    }
}

// Every kernel computes exactly what its rows say, bit for bit, with one and
// with three interleaved components.
TEST(Kernels, KernelsComputeTheirRowsBitForBit)
{
    for (const GenKernel& k : kGenKernels) {
        SCOPED_TRACE(k.name);
        for (int nbrComp : {1, 3}) {
            for (unsigned seed = 1; seed <= 3; ++seed) {
                // seed·7919 + nodes varies the inputs per kernel and per seed.
                const size_t count = (size_t)k.nodes * nbrComp;
                std::vector<float> in = uniformValues(count, seed * 7919u + k.nodes);
                // The third seed scales the values by 1e6 to exercise rounding at large
                // magnitudes.
                if (seed == 3) // large magnitudes
                    for (float& v : in)
                        v *= 1e6f;
                // got and want start with different fill values, so an output the kernel never
                // writes cannot match by accident.
                std::vector<float> got(count, 12345.f), want(count, -1.f);
                k.kernel(nbrComp, in.data(), got.data());
                evalRows(k, nbrComp, in.data(), want.data());
                for (size_t i = 0; i < count; ++i)
                    ASSERT_EQ(bitsOf(got[i]), bitsOf(want[i]))
                        << "value " << i << " nbrComp " << nbrComp << ": " << got[i] << " vs "
                        << want[i];
                // Each component converted alone must give the same bits as inside the interleaved
                // run, so no component leaks into another.
                if (nbrComp == 3)
                    for (int c = 0; c < 3; ++c) {
                        std::vector<float> one(k.nodes), res(k.nodes);
                        for (int n = 0; n < k.nodes; ++n)
                            one[n] = in[n * 3 + c];
                        k.kernel(1, one.data(), res.data());
                        for (int n = 0; n < k.nodes; ++n)
                            ASSERT_EQ(bitsOf(res[n]), bitsOf(got[n * 3 + c])) << "component " << c;
                    }
            }
        }
    }
}

// Row structure: vertices are copies, every other row reads control values
// stored before it, then nodal values, in ascending node order but for the
// rows of edges, which sum their terms in mirrored pairs: the edge's two
// vertices, then its nodes t and p - t from its ends for t = 1, 2, ... (the
// middle node alone); edge rows of edges, triangles and quadrilaterals have
// p + 1 terms; triangle interiors are dense; quadrilateral interiors read
// exactly the four corners and four edge nodes in their lattice lines.
TEST(Kernels, RowsFollowTheSummationOrder)
{
    for (const GenKernel& k : kGenKernels) {
        SCOPED_TRACE(k.name);
        const int p = k.degree;
        const int nv = orv_VerticesPerElement(k.shape);
        const int nc = orv_LatticeCoefficients(k.shape);
        for (int r = 0; r < k.nodes; ++r) {
            const GenRow& row = k.rows[r];
            SCOPED_TRACE("row " + std::to_string(r));
            // Rows are stored in node order, row r for node r.
            ASSERT_EQ(row.node, r);
            // Exactly the vertex rows are empty.
            EXPECT_EQ(row.termCount == 0, r < nv);
            // An edge row: its own nodal values are the edge's inner nodes.
            const bool edgeRow = r >= nv && r < nv + edgeCount(k) * (p - 1);
            int lastNodal = -1;
            bool inNodal = false;
            for (int t = 0; t < row.termCount; ++t) {
                const GenTerm& term = k.terms[row.firstTerm + t];
                EXPECT_NE(term.coef, 0.0);
                // In edge rows terms are paired two by two from the start; an odd last term, the
                // middle node, stands alone.
                const bool paired = edgeRow && t % 2 == 0 && t + 1 < row.termCount;
                EXPECT_EQ(term.pairedWithNext != 0, paired) << "term " << t;
                if (term.isControl) {
                    // All control terms precede every nodal term, and each one names a row already
                    // stored.
                    EXPECT_FALSE(inNodal) << "control value after a nodal value";
                    EXPECT_LT(term.node, r) << "control value not stored yet";
                } else {
                    inNodal = true;
                    // Outside edge rows nodal terms strictly ascend; edge rows use the mirrored
                    // order checked below.
                    if (!edgeRow) {
                        EXPECT_GT(term.node, lastNodal);
                    }
                    // Vertex nodal values are never read; their control values, equal to them, are
                    // used instead.
                    EXPECT_GE(term.node, nv);
                    lastNodal = term.node;
                }
            }
            if (edgeRow) {
                // Nodes t and p - t of the edge, from its first vertex.
                const int first = nv + (r - nv) / (p - 1) * (p - 1);
                for (int t = 2; t < row.termCount; ++t) {
                    // Terms 2, 3, 4, 5, ... visit inner offsets 0, p − 2, 1, p − 3, ...; with p =
                    // 5 that is 0, 3, 1, 2.
                    const int pair = (t - 2) / 2, u = t % 2 == 0 ? pair : p - 2 - pair;
                    EXPECT_EQ(k.terms[row.firstTerm + t].node, first + u) << "term " << t;
                }
            }
            const bool planar = k.shape == OrvShapeEdge || k.shape == OrvShapeTriangle ||
                                k.shape == OrvShapeQuadrilateral;
            // The layout checks below apply only to non-vertex rows of the edge, triangle and
            // quadrilateral.
            if (!planar || r < nv)
                continue;
            const GenTerm* t = k.terms + row.firstTerm;
            // The edge kernel has one edge; triangles and quadrilaterals have as many edges as
            // vertices.
            const int edgeNodes = (k.shape == OrvShapeEdge ? 1 : nv) * (p - 1);
            if (r < nv + edgeNodes) {
                const int e = k.shape == OrvShapeEdge ? 0 : (r - nv) / (p - 1);
                // An edge row holds two vertex controls and p − 1 nodal values, p + 1 terms in
                // all.
                ASSERT_EQ(row.termCount, p + 1);
                EXPECT_TRUE(t[0].isControl && t[1].isControl);
                // Edge e runs from vertex e to vertex (e + 1) mod nv; the edge kernel's single
                // edge runs from 0 to 1.
                EXPECT_EQ(t[0].node, k.shape == OrvShapeEdge ? 0 : e);
                EXPECT_EQ(t[1].node, k.shape == OrvShapeEdge ? 1 : (e + 1) % nv);
            } else if (k.shape == OrvShapeTriangle) {
                // A triangle interior row has as many terms as the element has nodes.
                EXPECT_EQ(row.termCount, k.nodes);
            } else {
                // (p − 1)² interior nodal values plus eight controls.
                ASSERT_EQ(row.termCount, (p - 1) * (p - 1) + 8);
                const int i = k.lattice[r * nc], j = k.lattice[r * nc + 1];
                // The four corners come first, then one node on each edge in the row's lattice
                // lines: edge 0 at index i (node 3 + i), edge 1 at j (p + 2 + j), and edges 2 and
                // 3 counted backwards (3p + 1 − i, 4p − j). For p = 7 and (i, j) = (1, 1) these
                // are nodes 4, 10, 21, 27.
                const int expected[8] = {0, 1, 2, 3, 3 + i, p + 2 + j, 3 * p + 1 - i, 4 * p - j};
                for (int q = 0; q < 8; ++q) {
                    EXPECT_TRUE(t[q].isControl);
                    EXPECT_EQ(t[q].node, expected[q]);
                }
            }
        }
    }
}

// The rows compose to the inverse of the Bernstein collocation matrix, which
// this test builds on its own from the library's node order.
TEST(Kernels, RowsInvertTheCollocationMatrix)
{
    for (const GenKernel& k : kGenKernels) {
        SCOPED_TRACE(k.name);
        // K comes from the rows, while M is built on its own by the support code; their product
        // must be the identity.
        const Matrix& K = effectiveK(k);
        const Matrix M = collocation(k.shape, k.degree, NodeToLattice(k.shape, k.degree));
        const std::vector<Real> sums = rowSums(K);
        Real worst = 0;
        for (int i = 0; i < k.nodes; ++i) {
            Real rowSum = 0;
            for (int j = 0; j < k.nodes; ++j) {
                Real km = 0;
                for (int l = 0; l < k.nodes; ++l)
                    km += K[i][l] * M[l][j];
                // Each entry's error is divided by that row's rowSums value, so rows with large
                // coefficients may carry proportionally more rounding.
                worst = std::max(worst, std::fabs(km - (i == j)) / sums[i]);
                rowSum += K[i][j];
            }
            // The Bernstein functions sum to 1, so M maps all ones to all ones and K must as well;
            // every row of K therefore sums to 1.
            EXPECT_NEAR((double)rowSum, 1.0, 1e-13 * (double)sums[i]) << "row " << i;
        }
        EXPECT_LT((double)worst, 1e-14);
    }
}

TEST(Kernels, MultiplicationCountsAndLargestRowSums)
{
    struct Case {
        const char* name;
        int mults;
        double rowSum;
        double relTol;
    };
    // e6 = 2231/25 = 89.24, the degree 6 edge value. Quadrilateral values are squares of edge
    // values and hexahedron values cubes, e.g. QuadQ3 = (17/3)² = 289/9 and HexaQ3 ≈ (17/3)³ ≈
    // 182.
    const double e6 = 2231.0 / 25;
    // mults −1 leaves the term count unchecked. relTol is wide where rowSum is a rounded decimal.
    // TetraP1 and HexaQ1 have no terms and a row sum of 1: they only copy.
    const Case cases[] = {
        {"EdgeP2", 3, 3, 1e-12},
        {"EdgeP3", 8, 17.0 / 3, 1e-12},
        {"EdgeP4", 15, 137.0 / 9, 1e-12},
        {"EdgeP5", 24, 503.0 / 15, 1e-12},
        {"EdgeP6", 35, e6, 1e-12},
        {"EdgeP7", 48, 210.23, 1e-4},
        {"EdgeP8", 63, 559.76, 1e-4},
        {"EdgeP9", 80, 1367.36, 1e-4},
        {"EdgeP10", 99, 3648, 1e-3},
        {"TriP2", -1, 3, 1e-12},
        {"TriP3", -1, 10, 1e-12},
        {"TriP4", -1, 202.0 / 9, 1e-12},
        {"TriP5", -1, 297.0 / 5, 1e-12},
        {"TriP6", -1, 4237.0 / 25, 1e-12},
        {"TriP7", 684, 412.0, 1e-3},
        {"TriP8", 1134, 1083, 1e-3},
        {"TriP9", 1780, 2975, 1e-3},
        {"TriP10", 2673, 7508, 1e-3},
        {"QuadQ2", -1, 9, 1e-12},
        {"QuadQ3", -1, 289.0 / 9, 1e-12},
        {"QuadQ4", -1, 137.0 * 137 / 81, 1e-12},
        {"QuadQ5", -1, 503.0 * 503 / 225, 1e-12},
        {"QuadQ6", -1, e6 * e6, 1e-12},
        {"QuadQ7", 1776, 44196.85, 1e-6},
        {"QuadQ8", 3045, 313336.8, 1e-6},
        {"QuadQ9", 4928, 1869673.6, 1e-6},
        {"QuadQ10", 7605, 1.33e7, 5e-3},
        {"TetraP1", 0, 1, 0},
        {"TetraP2", -1, 3, 1e-12},
        {"TetraP3", -1, 10, 1e-12},
        {"TetraP4", -1, 35, 1e-12},
        {"TetraP5", -1, 85.2, 1e-3},
        {"TetraP6", 2170, 228.9, 1e-3},
        {"PyramidP2", -1, 9, 1e-12},
        {"PyramidP3", -1, 32.1, 2e-3},
        {"PrismP2", -1, 9, 1e-12},
        {"PrismP3", -1, 56.7, 1e-3},
        {"HexaQ1", 0, 1, 0},
        {"HexaQ2", -1, 27, 1e-12},
        {"HexaQ3", 656, 182, 3e-3},
        {"HexaQ6", 24245, e6 * e6 * e6, 1e-12},
    };
    int seen = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GenKernel* k = findKernel(c.name);
        ASSERT_NE(k, nullptr);
        ++seen;
        if (c.mults >= 0) {
            // The kernel's total term count, one multiplication per term, is compared.
            EXPECT_EQ(k->termCount, c.mults);
        }
        const std::vector<Real> sums = rowSums(effectiveK(*k));
        Real largest = 0;
        for (Real s : sums)
            largest = std::max(largest, s);
        // The absolute 1e-12 gives slack to the cases with relTol 0.
        EXPECT_NEAR((double)largest, c.rowSum, c.rowSum * c.relTol + 1e-12);
    }
    // The table must have as many entries as there are kernels.
    EXPECT_EQ(seen, (int)(sizeof kGenKernels / sizeof kGenKernels[0]));
}

// ---- Stated rows ----

struct Q {
    // Expected term: node, kind (1 control, 0 nodal) and its coefficient as the exact fraction
    // num/den.
    int node;
    int isControl;
    long long num;
    long long den;
};

void expectRowTerms(const char* name, int rowNode, const std::vector<Q>& terms, bool complete)
{
    SCOPED_TRACE(std::string(name) + " row " + std::to_string(rowNode));
    const GenKernel* k = findKernel(name);
    ASSERT_NE(k, nullptr);
    const GenRow& row = k->rows[rowNode];
    if (complete) {
        // With complete set, the row may hold no terms besides those listed.
        ASSERT_EQ(row.termCount, (int)terms.size());
    }
    // Terms are looked up by node and kind: their order is checked apart.
    for (size_t i = 0; i < terms.size(); ++i) {
        const GenTerm* t = nullptr;
        for (int j = 0; j < row.termCount && !t; ++j) {
            const GenTerm& c = k->terms[row.firstTerm + j];
            if (c.node == terms[i].node && c.isControl == terms[i].isControl)
                t = &c;
        }
        ASSERT_NE(t, nullptr) << "term " << i << " (node " << terms[i].node << ")";
        // The fraction is formed in long double, so the reference rounds only once on its way to
        // double.
        const long double exact = (long double)terms[i].num / terms[i].den;
        // Relative tolerance 3e-16, about an ulp of a double: the stored coefficient must be the
        // fraction, not just close to it.
        EXPECT_NEAR(t->coef, (double)exact, std::fabs((double)exact) * 3e-16) << "term " << i;
    }
}

// Coefficient of one term of a row, looked up by node and kind.
double termCoef(const GenKernel& k, int rowNode, int node, int isControl)
{
    const GenRow& row = k.rows[rowNode];
    for (int t = 0; t < row.termCount; ++t) {
        const GenTerm& term = k.terms[row.firstTerm + t];
        if (term.node == node && term.isControl == isControl)
            return term.coef;
    }
    // A missing term reads as 0, so an expected nonzero coefficient fails and an expected zero
    // passes.
    return 0;
}

TEST(KernelRows, EdgeRowsOfDegreeSevenToTen)
{
    // Rows of the six inner nodes of the degree 7 edge as fractions: vertex 0 and vertex 1
    // controls, then nodal values of nodes 2 to 7. The last row mirrors the first, with vertex
    // weights swapped and nodal weights reversed.
    const long long p7[6][8][2] = {
        {{-223, 140}, {1, 7}, {7, 1}, {-21, 2}, {35, 3}, {-35, 4}, {21, 5}, {-7, 6}},
        {{7159, 3780},
         {-223, 420},
         {-721, 60},
         {1211, 40},
         {-4123, 108},
         {91, 3},
         {-301, 20},
         {4613, 1080}},
        {{-42881, 25200},
         {7159, 6300},
         {11179, 900},
         {-45731, 1200},
         {11207, 180},
         {-8057, 144},
         {8939, 300},
         {-31871, 3600}},
        {{7159, 6300},
         {-42881, 25200},
         {-31871, 3600},
         {8939, 300},
         {-8057, 144},
         {11207, 180},
         {-45731, 1200},
         {11179, 900}},
        {{-223, 420},
         {7159, 3780},
         {4613, 1080},
         {-301, 20},
         {91, 3},
         {-4123, 108},
         {1211, 40},
         {-721, 60}},
        {{1, 7}, {-223, 140}, {-7, 6}, {21, 5}, {-35, 4}, {35, 3}, {-21, 2}, {7, 1}},
    };
    for (int r = 0; r < 6; ++r) {
        std::vector<Q> terms;
        for (int t = 0; t < 8; ++t)
            terms.push_back({t, t < 2 ? 1 : 0, p7[r][t][0], p7[r][t][1]});
        expectRowTerms("EdgeP7", r + 2, terms, true);
    }
    // First rows of degree 8 to 10 (closed form next to the first vertex).
    struct First {
        const char* name;
        std::vector<std::pair<long long, long long>> w;
    };
    // Each first row lists the two vertex controls, then nodal nodes 2 to p.
    const First firsts[] = {
        {"EdgeP8",
         {{-481, 280}, {-1, 8}, {8, 1}, {-14, 1}, {56, 3}, {-35, 2}, {56, 5}, {-14, 3}, {8, 7}}},
        {"EdgeP9",
         {{-4609, 2520},
          {1, 9},
          {9, 1},
          {-18, 1},
          {28, 1},
          {-63, 2},
          {126, 5},
          {-14, 1},
          {36, 7},
          {-9, 8}}},
        {"EdgeP10",
         {{-4861, 2520},
          {-1, 10},
          {10, 1},
          {-45, 2},
          {40, 1},
          {-105, 2},
          {252, 5},
          {-35, 1},
          {120, 7},
          {-45, 8},
          {10, 9}}},
    };
    for (const First& f : firsts) {
        std::vector<Q> terms;
        for (size_t t = 0; t < f.w.size(); ++t)
            terms.push_back({(int)t, t < 2, f.w[t].first, f.w[t].second});
        expectRowTerms(f.name, 2, terms, true);
    }
    // Triangle and quadrilateral edges use the same coefficients, in the
    // same order, on their own vertices and nodes (triangle P8 edge 12,
    // quadrilateral Q9 edge 30).
    for (const auto& probe : {std::make_pair("TriP8", 1), std::make_pair("QuadQ9", 3)}) {
        // TriP8 is compared with EdgeP8 and QuadQ9 with EdgeP9; probe.second is the edge number.
        const GenKernel& edge = *findKernel(probe.first[0] == 'T' ? "EdgeP8" : "EdgeP9");
        const GenKernel& k = *findKernel(probe.first);
        const int p = k.degree, nv = orv_VerticesPerElement(k.shape), e = probe.second;
        for (int r = 0; r < p - 1; ++r) {
            const GenRow& a = edge.rows[2 + r];
            // Edge e's inner rows start at nv + e·(p − 1).
            const GenRow& b = k.rows[nv + e * (p - 1) + r];
            ASSERT_EQ(a.termCount, b.termCount);
            for (int t = 0; t < a.termCount; ++t)
                EXPECT_EQ(edge.terms[a.firstTerm + t].coef, k.terms[b.firstTerm + t].coef);
        }
    }
}

TEST(KernelRows, TriangleDegreeSevenFirstInteriorRow)
{
    // TriP7's interior starts at row 3p = 21, after 3 vertices and 3·6 edge nodes, and has 15
    // interior nodes.
    const GenKernel& k = *findKernel("TriP7");
    const long long nodal[15][2] = {{49, 2},   {49, 30},   {49, 30},  {-245, 12}, {245, 18},
                                    {-49, 8},  {49, 48},   {49, 54},  {49, 48},   {-49, 8},
                                    {245, 18}, {-245, 12}, {245, 24}, {-49, 12},  {-49, 12}};
    // Nodal coefficients on all 15 interior nodes, 21 to 35.
    for (int j = 0; j < 15; ++j)
        EXPECT_NEAR(termCoef(k, 21, 21 + j, 0), (double)nodal[j][0] / nodal[j][1], 1e-13) << j;
    // Controls of edge 1, nodes 9 to 14, are symmetric end to end.
    const long long edge12[6][2] = {{-83, 686},   {-38, 343}, {-100, 1029},
                                    {-100, 1029}, {-38, 343}, {-83, 686}};
    const long long edge01[5][2] = {
        {-1761, 6860}, {227, 2058}, {-44, 1029}, {47, 3430}, {-61, 20580}};
    for (int j = 0; j < 6; ++j)
        EXPECT_NEAR(termCoef(k, 21, 9 + j, 1), (double)edge12[j][0] / edge12[j][1], 1e-15);
    // Edge 0's nodes 4 to 8 and edge 2's nodes 19 down to 15 carry the same weights, mirrored.
    for (int j = 0; j < 5; ++j) {
        EXPECT_NEAR(termCoef(k, 21, 4 + j, 1), (double)edge01[j][0] / edge01[j][1], 1e-15);
        EXPECT_NEAR(termCoef(k, 21, 19 - j, 1), (double)edge01[j][0] / edge01[j][1], 1e-15);
    }
    // These weights are given to six or seven digits only.
    EXPECT_NEAR(termCoef(k, 21, 3, 1), -1.557669, 1e-6);
    EXPECT_NEAR(termCoef(k, 21, 0, 1), -1.608055, 1e-6);
    EXPECT_NEAR(termCoef(k, 21, 1, 1), -0.0790654, 1e-7);
    EXPECT_NEAR(termCoef(k, 21, 2, 1), -0.0790654, 1e-7);
    // Own coefficient of the first interior row is p^2/2.
    const std::pair<const char*, double> own[] = {
        {"TriP7", 24.5}, {"TriP8", 32}, {"TriP9", 40.5}, {"TriP10", 50}};
    for (const auto& o : own) {
        const GenKernel& t = *findKernel(o.first);
        // Row 3p is the first interior node, so its own term is nodal on node 3p; for p = 7 that
        // is 7²/2 = 24.5.
        EXPECT_EQ(termCoef(t, 3 * t.degree, 3 * t.degree, 0), o.second) << o.first;
    }
}

TEST(KernelRows, QuadrilateralInteriorRows)
{
    // Row of (1, 1) at degree 7, 8, 9.
    struct Case {
        const char* name;
        int row;
        double own, next, c0, c1, c2, e10, ep1;
    };
    // Each g is the first edge row's vertex 0 weight at that degree, as listed in the edge tables.
    const double g7 = -223.0 / 140, g8 = -481.0 / 280, g9 = -4609.0 / 2520;
    // Rows 28, 32 and 36 are 4 + 4(p − 1), the first interior node. e10 is the control of node 4,
    // the first node of edge 0, and ep1 that of node p + 3, the first node of edge 1.
    const Case cases[] = {
        {"QuadQ7", 28, 49, -147.0 / 2, -g7 * g7, 223.0 / 980, -1.0 / 49, g7, 1.0 / 7},
        {"QuadQ8", 32, 64, -112, -g8 * g8, -481.0 / 2240, -1.0 / 64, g8, -1.0 / 8},
        {"QuadQ9", 36, 81, -162, -g9 * g9, 4609.0 / 22680, -1.0 / 81, g9, 1.0 / 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GenKernel& k = *findKernel(c.name);
        const int p = k.degree;
        EXPECT_NEAR(termCoef(k, c.row, c.row, 0), c.own, 1e-12);
        // Nodal weight of the next interior node along the first lattice direction.
        EXPECT_NEAR(termCoef(k, c.row, nodeOf(k, {2, 1}), 0), c.next, 1e-12);
        EXPECT_NEAR(termCoef(k, c.row, 0, 1), c.c0, 1e-14);
        EXPECT_NEAR(termCoef(k, c.row, 1, 1), c.c1, 1e-14);
        EXPECT_NEAR(termCoef(k, c.row, 2, 1), c.c2, 1e-14);
        EXPECT_NEAR(termCoef(k, c.row, 4, 1), c.e10, 1e-14);
        EXPECT_NEAR(termCoef(k, c.row, p + 3, 1), c.ep1, 1e-14);
    }
    // Degree 10: edge rows 1, 2 and 5 of edge 01 and 12, the rows of (1, 1)
    // and of the centre.
    const long long w2[11][2] = {{1913, 648},   {4861, 11340}, {-12965, 567}, {19265, 252},
                                 {-85460, 567}, {22415, 108},  {-9218, 45},   {23465, 162},
                                 {-1940, 27},   {11995, 504},  {-895, 189}};
    const long long w5[11][2] = {{-148271, 47628},  {-148271, 47628}, {1548125, 47628},
                                 {-4836875, 31752}, {20625, 49},      {-3430625, 4536},
                                 {1040635, 1134},   {-3430625, 4536}, {20625, 49},
                                 {-4836875, 31752}, {1548125, 47628}};
    for (int edge = 0; edge < 2; ++edge) {
        // Edge e of QuadQ10 has nine inner nodes starting at 4 + 9e.
        const int base = 4 + 9 * edge;
        std::vector<Q> r2, r5;
        for (int t = 0; t < 11; ++t) {
            // Terms 0 and 1 are the edge's vertices, then its inner nodes in order; lookup is by
            // node, so this need not follow the mirrored term order.
            const int node = t == 0 ? edge : t == 1 ? edge + 1 : base + t - 2;
            r2.push_back({node, t < 2, w2[t][0], w2[t][1]});
            r5.push_back({node, t < 2, w5[t][0], w5[t][1]});
        }
        // Rows base + 1 and base + 4 are the second and fifth inner nodes.
        expectRowTerms("QuadQ10", base + 1, r2, true);
        expectRowTerms("QuadQ10", base + 4, r5, true);
    }
    const long long g = 4861, gd = 2520;
    // Row 40 is the first interior node, 4 + 4·9; the list is incomplete, so its other terms go
    // unchecked.
    expectRowTerms("QuadQ10", 40,
                   {{0, 1, -g * g, gd * gd},
                    {1, 1, -g, 25200},
                    {2, 1, -1, 100},
                    {3, 1, -g, 25200},
                    {4, 1, -g, gd},
                    {13, 1, -1, 10},
                    {30, 1, -1, 10},
                    {39, 1, -g, gd},
                    {40, 0, 100, 1}},
                   false);
    const GenKernel& q10 = *findKernel("QuadQ10");
    // h and own are the middle edge row's vertex weight and own weight from w5; the centre row
    // uses −h² on vertices, −h on edge midpoints and own² on itself.
    const double h = 148271.0 / 47628, own = 1040635.0 / 1134;
    for (int v = 0; v < 4; ++v)
        EXPECT_NEAR(termCoef(q10, 120, v, 1), -h * h, 1e-14);
    // 8, 17, 26 and 35 are the middle inner nodes of edges 0 to 3.
    for (int e : {8, 17, 26, 35})
        EXPECT_NEAR(termCoef(q10, 120, e, 1), -h, 1e-14);
    // own² is about 8.4e5, hence the looser absolute tolerance.
    EXPECT_NEAR(termCoef(q10, 120, 120, 0), own * own, 1e-9);
    // 81 interior nodal values plus 8 controls.
    EXPECT_EQ(q10.rows[120].termCount, 89);
}

TEST(KernelRows, HexahedronDegreeSix)
{
    const GenKernel& k = *findKernel("HexaQ6");
    // Row 8, the first inner node of edge 0, holds two vertex controls and the edge's five nodal
    // values.
    expectRowTerms("HexaQ6", 8,
                   {{0, 1, -29, 20},
                    {1, 1, -1, 6},
                    {8, 0, 6, 1},
                    {9, 0, -15, 2},
                    {10, 0, 20, 3},
                    {11, 0, -15, 4},
                    {12, 0, 6, 5}},
                   true);
    // Face z = 0: corners 0 1 2 3, then one side point per side in the cycle.
    expectRowTerms("HexaQ6", 68,
                   {{0, 1, -841, 400},
                    {1, 1, -29, 120},
                    {2, 1, -1, 36},
                    {3, 1, -29, 120},
                    {8, 1, -29, 20},
                    {13, 1, -1, 6},
                    {22, 1, -1, 6},
                    {27, 1, -29, 20},
                    {68, 0, 36, 1}},
                   false);
    // 25 face nodal values plus 8 controls.
    EXPECT_EQ(k.rows[68].termCount, 33);
    // Face rows start at 68 = 8 + 12·5, and node 92 is the last of the first face's 25 nodes.
    EXPECT_NEAR(termCoef(k, 68, 92, 0), 400.0 / 9, 1e-13);
    // Face x = 0 takes its corners in the order 3 0 4 7.
    const GenTerm* t193 = k.terms + k.rows[193].firstTerm;
    // Row 193 = 68 + 5·25 is the first node of the sixth face.
    EXPECT_EQ(t193[0].node, 3);
    EXPECT_EQ(t193[1].node, 0);
    EXPECT_EQ(t193[2].node, 4);
    EXPECT_EQ(t193[3].node, 7);
    for (int r = 8; r < 343; ++r) {
        // Edge rows 8 to 67 hold 7 terms and face rows 68 to 217 hold 33. Interior rows 218 to 342
        // hold 151: 125 interior nodal values plus 26 = 8 + 12 + 6 controls.
        const int expected = r < 68 ? 7 : r < 218 ? 33 : 151;
        ASSERT_EQ(k.rows[r].termCount, expected) << "row " << r;
    }
    // Interior rows.
    EXPECT_NEAR(termCoef(k, 218, 0, 1), -3.048625, 1e-15);
    EXPECT_NEAR(termCoef(k, 218, 6, 1), -1.0 / 216, 1e-17);
    // The first interior row's own weight is 6³ = 216.
    EXPECT_NEAR(termCoef(k, 218, 218, 0), 216, 1e-12);
    struct Centre {
        std::vector<int> pt;
        double coef;
    };
    // Lattice points related by the hexahedron's symmetries share one weight, so (2,3,3) and
    // (3,4,3) agree.
    const Centre centre[] = {
        {{3, 3, 3}, 27000},           {{2, 3, 3}, -18832.5},    {{3, 4, 3}, -18832.5},
        {{2, 4, 3}, 13135.66875},     {{3, 2, 2}, 13135.66875}, {{2, 2, 2}, -9162.128953125},
        {{4, 2, 4}, -9162.128953125}, {{1, 1, 1}, 432.081216},  {{5, 1, 5}, 432.081216},
    };
    for (const Centre& c : centre)
        EXPECT_NEAR(termCoef(k, 342, nodeOf(k, c.pt), 0), c.coef, std::fabs(c.coef) * 1e-14);
    // All eight vertex controls carry the same weight.
    for (int v = 0; v < 8; ++v)
        EXPECT_NEAR(termCoef(k, 342, v, 1), -1.462135375, 1e-14);
    // Edge midpoints (3,0,0) and (6,6,3) share a weight, as do face centres (3,3,0) and (0,3,3).
    EXPECT_NEAR(termCoef(k, 342, nodeOf(k, {3, 0, 0}), 1), -1.288225, 1e-14);
    EXPECT_NEAR(termCoef(k, 342, nodeOf(k, {6, 6, 3}), 1), -1.288225, 1e-14);
    EXPECT_NEAR(termCoef(k, 342, nodeOf(k, {3, 3, 0}), 1), -1.135, 1e-14);
    EXPECT_NEAR(termCoef(k, 342, nodeOf(k, {0, 3, 3}), 1), -1.135, 1e-14);
}

TEST(KernelRows, VolumeBackSubstitutionWeights)
{
    // Tetrahedron of degree 4, interior node 34.
    const GenKernel& tet = *findKernel("TetraP4");
    // TetraP4's 35 nodes: 4 vertices, 6 edges of 3 nodes (4 to 21), 4 faces of 3 nodes (22 to 33)
    // and interior node 34.
    for (int v = 0; v < 4; ++v)
        EXPECT_NEAR(termCoef(tet, 34, v, 1), -1.0 / 24, 1e-15);
    for (int e = 0; e < 6; ++e) {
        // The middle node of each edge weighs −1/4 and the two outer nodes −1/6.
        EXPECT_NEAR(termCoef(tet, 34, 4 + 3 * e, 1), -1.0 / 6, 1e-15);
        EXPECT_NEAR(termCoef(tet, 34, 5 + 3 * e, 1), -1.0 / 4, 1e-15);
        EXPECT_NEAR(termCoef(tet, 34, 6 + 3 * e, 1), -1.0 / 6, 1e-15);
    }
    for (int f = 22; f < 34; ++f)
        EXPECT_NEAR(termCoef(tet, 34, f, 1), -0.5, 1e-15);
    EXPECT_NEAR(termCoef(tet, 34, 34, 0), 32.0 / 3, 1e-14);
    // Pyramid of degree 3, interior node 29.
    const GenKernel& pyr = *findKernel("PyramidP3");
    struct W {
        std::vector<int> nodes;
        double w;
    };
    // Every control term of PyramidP3 row 29 is listed; the element has 30 nodes.
    const W pw[] = {{{0, 1, 2, 3}, -1.0 / 24},
                    {{4}, -1.0 / 3},
                    {{5, 6, 7, 8, 9, 10, 11, 12}, -1.0 / 8},
                    {{13, 15, 17, 19}, -0.25},
                    {{14, 16, 18, 20}, -0.5},
                    {{21, 22, 23, 24}, -3.0 / 8},
                    {{25, 26, 27, 28}, -0.5}};
    int count = 0;
    for (const W& w : pw)
        for (int n : w.nodes) {
            EXPECT_NEAR(termCoef(pyr, 29, n, 1), w.w, 1e-15) << "node " << n;
            ++count;
        }
    // The listed controls plus the single nodal term on node 29 itself.
    EXPECT_EQ(pyr.rows[29].termCount, count + 1);
    EXPECT_NEAR(termCoef(pyr, 29, 29, 0), 9, 1e-14);
    // Degree 2 faces and hexahedron interior.
    EXPECT_NEAR(termCoef(*findKernel("HexaQ2"), 26, 26, 0), 8, 1e-15);
    // HexaQ2 centre row: vertices 0 to 7 weigh −1/8, edge nodes 8 to 19 −1/4 and face nodes 20 to
    // 25 −1/2.
    for (int n = 0; n < 26; ++n)
        EXPECT_NEAR(termCoef(*findKernel("HexaQ2"), 26, n, 1),
                    n < 8    ? -0.125
                    : n < 20 ? -0.25
                             : -0.5,
                    1e-15);
    // TetraP3 node 16 = 4 + 6·2 is its first face node.
    EXPECT_NEAR(termCoef(*findKernel("TetraP3"), 16, 16, 0), 4.5, 1e-15);
    EXPECT_NEAR(termCoef(*findKernel("TetraP3"), 16, 0, 1), -1.0 / 6, 1e-15);
    EXPECT_NEAR(termCoef(*findKernel("TetraP3"), 16, 4, 1), -0.5, 1e-15);
}

// Rows of the composed conversion matrix K, with every nonzero entry listed
// unless marked incomplete.
TEST(KernelRows, RowsOfTheConversionMatrix)
{
    // Columns that share one exact value num/den.
    struct Entry {
        std::vector<int> nodes;
        long long num, den;
    };
    struct Case {
        const char* name;
        int row;
        std::vector<Entry> entries;
        // complete means columns not listed must be zero.
        bool complete = true;
    };
    // EdgeP2 row 2 is 2f2 − (f0 + f1)/2. Each row sums to 1; for EdgeP3, 3 − 3/2 − 5/6 + 1/3 = 1.
    const Case cases[] = {
        {"EdgeP2", 2, {{{2}, 2, 1}, {{0, 1}, -1, 2}}},
        {"EdgeP3", 2, {{{2}, 3, 1}, {{3}, -3, 2}, {{0}, -5, 6}, {{1}, 1, 3}}},
        {"EdgeP4", 3, {{{3}, 20, 3}, {{2, 4}, -32, 9}, {{0, 1}, 13, 18}}},
        {"TriP3", 9, {{{9}, 9, 2}, {{3, 4, 5, 6, 7, 8}, -3, 4}, {{0, 1, 2}, 1, 3}}},
        {"TriP4",
         12,
         {{{12}, 8, 1},
          {{13, 14}, -8, 3},
          {{3, 11}, -16, 9},
          {{5, 9}, 8, 9},
          {{4, 10}, -2, 3},
          {{6, 8}, 4, 9},
          {{7}, 1, 3},
          {{0}, 13, 18},
          {{1, 2}, -1, 4}}},
        {"QuadQ2", 8, {{{8}, 4, 1}, {{4, 5, 6, 7}, -1, 1}, {{0, 1, 2, 3}, 1, 4}}},
        {"QuadQ3",
         12,
         {{{12}, 9, 1},
          {{13, 15}, -9, 2},
          {{14}, 9, 4},
          {{4, 11}, -5, 2},
          {{5, 10}, 5, 4},
          {{6, 9}, 1, 1},
          {{7, 8}, -1, 2},
          {{0}, 25, 36},
          {{1, 3}, -5, 18},
          {{2}, 1, 9}}},
        {"TetraP4",
         34,
         {{{34}, 32, 3},
          {{22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33}, -4, 3},
          {{4, 6, 7, 9, 10, 12, 13, 15, 16, 18, 19, 21}, 4, 9},
          {{5, 8, 11, 14, 17, 20}, 1, 3},
          {{0, 1, 2, 3}, -1, 4}}},
        {"TetraP5",
         52,
         {{{52}, 125, 6}, {{53, 54, 55}, -125, 24}, {{0}, -77, 120}, {{1, 2, 3}, 1, 5}},
         false},
        {"PyramidP3",
         29,
         {{{29}, 9, 1},
          {{25, 26, 27, 28}, -9, 4},
          {{21, 22, 23, 24}, -27, 32},
          {{13, 15, 17, 19}, 3, 4},
          {{14, 16, 18, 20}, -3, 8},
          {{5, 6, 7, 8, 9, 10, 11, 12}, 15, 32},
          {{4}, 1, 3},
          {{0, 1, 2, 3}, -29, 96}}},
        {"HexaQ2",
         26,
         {{{26}, 8, 1},
          {{20, 21, 22, 23, 24, 25}, -2, 1},
          {{8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}, 1, 2},
          {{0, 1, 2, 3, 4, 5, 6, 7}, -1, 8}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " row " + std::to_string(c.row));
        const GenKernel& k = *findKernel(c.name);
        const Matrix& K = effectiveK(k);
        std::vector<bool> listed(k.nodes, false);
        for (const Entry& e : c.entries)
            for (int n : e.nodes) {
                EXPECT_NEAR((double)K[c.row][n], (double)e.num / e.den, 1e-12) << "column " << n;
                listed[n] = true;
            }
        // Unlisted columns of complete rows must be zero.
        for (int n = 0; n < k.nodes && c.complete; ++n)
            if (!listed[n]) {
                EXPECT_NEAR((double)K[c.row][n], 0.0, 1e-12) << "column " << n;
            }
    }
    // Rows given in part: tetrahedron of degree 6, hexahedron and prism of
    // degree 3.
    const GenKernel& t6 = *findKernel("TetraP6");
    const Matrix& K6 = effectiveK(t6);
    struct Part {
        const GenKernel* k;
        int row;
        std::vector<int> pt;
        double v;
    };
    const GenKernel& h3 = *findKernel("HexaQ3");
    const GenKernel& p3 = *findKernel("PrismP3");
    // Here rows and columns are named by lattice points through nodeOf, not by node numbers.
    const int row6 = nodeOf(t6, {3, 1, 1, 1});
    const int rowH = nodeOf(h3, {1, 1, 1});
    const int rowP = nodeOf(p3, {1, 1, 1, 1});
    const Part parts[] = {
        {&t6, row6, {3, 1, 1, 1}, 36},       {&t6, row6, {1, 3, 1, 1}, 18.0 / 5},
        {&t6, row6, {1, 1, 1, 3}, 18.0 / 5}, {&t6, row6, {2, 2, 1, 1}, -13.5},
        {&t6, row6, {2, 1, 1, 2}, -13.5},    {&t6, row6, {1, 2, 2, 1}, 2.7},
        {&t6, row6, {1, 1, 2, 2}, 2.7},      {&t6, row6, {6, 0, 0, 0}, -227.0 / 200},
        {&t6, row6, {0, 6, 0, 0}, -1.0 / 6}, {&t6, row6, {0, 0, 0, 6}, -1.0 / 6},
        {&h3, rowH, {1, 1, 1}, 27},          {&h3, rowH, {0, 0, 0}, -125.0 / 216},
        {&h3, rowH, {3, 3, 3}, 1.0 / 27},    {&p3, rowP, {1, 1, 1, 1}, 13.5},
        {&p3, rowP, {1, 1, 1, 2}, -6.75},    {&p3, rowP, {1, 1, 1, 0}, -3.75},
        {&p3, rowP, {1, 1, 1, 3}, 1.5},
    };
    for (const Part& p : parts) {
        SCOPED_TRACE(p.k->name);
        const Matrix& K = effectiveK(*p.k);
        EXPECT_NEAR((double)K[p.row][nodeOf(*p.k, p.pt)], p.v, 1e-12);
    }
    (void)K6;
}

// The symmetries of a shape map lattice points to lattice points; rows that
// they map onto each other hold the very same doubles on mapped terms.
TEST(KernelRows, SymmetricRowsHoldIdenticalCoefficients)
{
    typedef std::vector<int> Pt;
    typedef Pt (*Map)(const Pt&, int);
    // Each map sends a lattice point of degree p to its image under one symmetry, applied one at a
    // time. The edge, quadrilateral and hexahedron maps reflect via p − a. Triangle, tetrahedron,
    // prism and hexahedron maps also rotate or swap coordinates; the prism swap also flips the
    // height and the pyramid swaps its two base directions.
    const std::vector<std::pair<int, std::vector<Map>>> symmetries = {
        {OrvShapeEdge, {[](const Pt& a, int p) { return Pt{p - a[0]}; }}},
        {OrvShapeTriangle,
         {[](const Pt& a, int) {
              return Pt{a[1], a[2], a[0]};
          },
          [](const Pt& a, int) {
              return Pt{a[1], a[0], a[2]};
          }}},
        {OrvShapeQuadrilateral,
         {[](const Pt& a, int p) {
              return Pt{p - a[1], a[0]};
          },
          [](const Pt& a, int p) {
              return Pt{p - a[0], a[1]};
          }}},
        {OrvShapeTetrahedron,
         {[](const Pt& a, int) {
              return Pt{a[1], a[2], a[3], a[0]};
          },
          [](const Pt& a, int) {
              return Pt{a[1], a[0], a[2], a[3]};
          }}},
        {OrvShapePrism,
         {[](const Pt& a, int) {
              return Pt{a[1], a[2], a[0], a[3]};
          },
          [](const Pt& a, int p) {
              return Pt{a[1], a[0], a[2], p - a[3]};
          }}},
        {OrvShapePyramid, {[](const Pt& a, int) {
             return Pt{a[1], a[0], a[2]};
         }}},
        {OrvShapeHexahedron,
         {[](const Pt& a, int) {
              return Pt{a[1], a[2], a[0]};
          },
          [](const Pt& a, int) {
              return Pt{a[1], a[0], a[2]};
          },
          [](const Pt& a, int p) {
              return Pt{p - a[0], a[1], a[2]};
          }}},
    };
    int checkedRows = 0;
    for (const GenKernel& k : kGenKernels) {
        SCOPED_TRACE(k.name);
        const int nc = orv_LatticeCoefficients(k.shape);
        for (const auto& sym : symmetries) {
            if (sym.first != k.shape)
                continue;
            for (Map map : sym.second) {
                std::vector<int> image(k.nodes);
                // image[n] is the node that the symmetry sends node n to.
                for (int n = 0; n < k.nodes; ++n)
                    image[n] =
                        nodeOf(k, map(Pt(k.lattice + n * nc, k.lattice + (n + 1) * nc), k.degree));
                for (int r = 0; r < k.nodes; ++r) {
                    const GenRow& a = k.rows[r];
                    const GenRow& b = k.rows[image[r]];
                    ASSERT_EQ(a.termCount, b.termCount) << "row " << r;
                    std::map<std::pair<int, int>, double> mapped;
                    for (int t = 0; t < a.termCount; ++t) {
                        const GenTerm& term = k.terms[a.firstTerm + t];
                        // Row r's terms are keyed by the image of their node and their kind.
                        mapped[{image[term.node], term.isControl}] = term.coef;
                    }
                    for (int t = 0; t < b.termCount; ++t) {
                        const GenTerm& term = k.terms[b.firstTerm + t];
                        const auto it = mapped.find({term.node, term.isControl});
                        ASSERT_NE(it, mapped.end()) << "row " << r << " term on node " << term.node;
                        // Mapped rows must hold identical doubles, not merely close ones.
                        ASSERT_EQ(it->second, term.coef)
                            << "row " << r << " term on node " << term.node;
                    }
                    ++checkedRows;
                }
            }
        }
    }
    EXPECT_GT(checkedRows, 3000); // every kernel took part
}

// ---- Behaviour of the kernels ----

TEST(Kernels, AccuracyAgainstTheExactConversion)
{
    for (const GenKernel& k : kGenKernels) {
        SCOPED_TRACE(k.name);
        const Matrix& K = effectiveK(k);
        const std::vector<Real> sums = rowSums(K);
        const Matrix M = collocation(k.shape, k.degree, NodeToLattice(k.shape, k.degree));
        for (int trial = 0; trial < 4; ++trial) {
            std::vector<float> f;
            // Trials 0 and 1 use uniform nodal values. Trials 2 and 3 use nodal values of a
            // polynomial whose control values lie in [−1, 1], rounded to float.
            if (trial < 2) {
                f = uniformValues(k.nodes, 100 + trial);
            } else {
                // Nodal values of a polynomial whose control values lie in [-1, 1].
                const std::vector<float> c = uniformValues(k.nodes, 200 + trial);
                f.resize(k.nodes);
                for (int i = 0; i < k.nodes; ++i) {
                    Real v = 0;
                    for (int j = 0; j < k.nodes; ++j)
                        v += M[i][j] * c[j];
                    f[i] = (float)v;
                }
            }
            Real fmax = 0;
            for (float v : f)
                fmax = std::max(fmax, (Real)std::fabs(v));
            std::vector<float> out(k.nodes);
            k.kernel(1, f.data(), out.data());
            const std::vector<Real> exact = applyK(K, f.data());
            for (int i = 0; i < k.nodes; ++i) {
                // The bound is float's 2^−23 times the row's rowSums value times the largest input
                // magnitude.
                const Real bound = std::ldexp((Real)1, -23) * sums[i] * fmax;
                EXPECT_LE(std::fabs(out[i] - exact[i]), bound)
                    << "node " << i << " trial " << trial;
            }
        }
    }
}

TEST(Kernels, NonPositiveComponentCountTouchesNothing)
{
    for (const GenKernel& k : kGenKernels) {
        SCOPED_TRACE(k.name);
        for (int nbrComp : {0, -1, -3}) {
            // The output is prefilled with 7.25 so any write shows.
            std::vector<float> out(k.nodes * 3, 7.25f);
            k.kernel(nbrComp, nullptr, out.data()); // the input must not be read
            for (float v : out)
                ASSERT_EQ(v, 7.25f);
        }
    }
}

TEST(Kernels, VertexValuesAreCopiedBitForBit)
{
    // A quiet NaN with extra payload bits, which arithmetic may lose but a copy keeps.
    const float qnan = std::numeric_limits<float>::quiet_NaN();
    uint32_t payloadBits = bitsOf(qnan) | 0x1234u;
    float payload;
    std::memcpy(&payload, &payloadBits, sizeof payload);
    // Negative zero, a NaN with payload, a subnormal, a large negative and an ordinary value.
    const float specials[] = {-0.0f, payload, 1e-40f, -3.4e38f, 0.3f};
    for (const GenKernel& k : kGenKernels) {
        SCOPED_TRACE(k.name);
        const int nv = orv_VerticesPerElement(k.shape);
        std::vector<float> in = uniformValues(k.nodes, 5), out(k.nodes);
        // Vertex v gets specials[v % 5].
        for (int v = 0; v < nv; ++v)
            in[v] = specials[v % 5];
        k.kernel(1, in.data(), out.data());
        for (int v = 0; v < nv; ++v)
            EXPECT_EQ(bitsOf(out[v]), bitsOf(in[v])) << "vertex " << v;
    }
}

// Constants and fields linear in the lattice coordinates convert to
// themselves: exactly for the kernels of degree 7 to 10 of edges, triangles
// and quadrilaterals (integer fields and the constants named below),
// within the precision bound for every kernel.
TEST(Kernels, ConstantAndLinearFieldsConvertToThemselves)
{
    for (const GenKernel& k : kGenKernels) {
        SCOPED_TRACE(k.name);
        // planarHigh kernels (degree 7 or more on edges, triangles and quadrilaterals) must return
        // these fields bit for bit.
        const bool planarHigh =
            k.degree >= 7 && (k.shape == OrvShapeEdge || k.shape == OrvShapeTriangle ||
                              k.shape == OrvShapeQuadrilateral);
        const std::vector<Real> sums = rowSums(effectiveK(k));
        const int nc = orv_LatticeCoefficients(k.shape);
        std::vector<std::vector<float>> fields;
        for (float v : {1.0f, 0.3f, -2.5f, 0.0f, 7.0f, 123.456f, 1e6f, 1e-6f})
            fields.push_back(std::vector<float>(k.nodes, v));
        // One field per lattice coefficient, where node n gets its own coefficient c: a field
        // linear in the lattice coordinates.
        for (int c = 0; c < nc; ++c) {
            std::vector<float> f(k.nodes);
            for (int n = 0; n < k.nodes; ++n)
                f[n] = (float)k.lattice[n * nc + c];
            fields.push_back(f);
        }
        for (size_t fi = 0; fi < fields.size(); ++fi) {
            const std::vector<float>& f = fields[fi];
            std::vector<float> out(k.nodes);
            k.kernel(1, f.data(), out.data());
            Real fmax = 0;
            for (float v : f)
                fmax = std::max(fmax, (Real)std::fabs(v));
            for (int n = 0; n < k.nodes; ++n) {
                // A zero input value comes back as the same bits from every kernel.
                if (planarHigh || f[n] == 0.0f) {
                    EXPECT_EQ(bitsOf(out[n]), bitsOf(f[n])) << "field " << fi << " node " << n;
                } else {
                    // Otherwise the output must lie within the accuracy bound.
                    EXPECT_LE(std::fabs(out[n] - f[n]), std::ldexp((Real)1, -23) * sums[n] * fmax)
                        << "field " << fi << " node " << n;
                }
            }
        }
    }
}

// The edges of triangles and quadrilaterals get the same floats as the edge
// kernel of the same degree given that edge's values.
TEST(Kernels, EdgesAgreeAcrossShapes)
{
    for (int p = 2; p <= 10; ++p)
        for (int shape : {OrvShapeTriangle, OrvShapeQuadrilateral}) {
            const std::string name =
                std::string(shape == OrvShapeTriangle ? "TriP" : "QuadQ") + std::to_string(p);
            SCOPED_TRACE(name);
            const GenKernel& k = *findKernel(name);
            const GenKernel& edge = *findKernel("EdgeP" + std::to_string(p));
            const int nv = orv_VerticesPerElement(shape);
            std::vector<float> in = uniformValues(k.nodes, 31 + p), out(k.nodes);
            k.kernel(1, in.data(), out.data());
            for (int e = 0; e < nv; ++e) {
                // The edge kernel's input is the edge's two vertices followed by its inner nodes
                // in edge order.
                std::vector<float> ein(p + 1), eout(p + 1);
                ein[0] = in[e];
                ein[1] = in[(e + 1) % nv];
                for (int s = 0; s < p - 1; ++s)
                    ein[2 + s] = in[nv + e * (p - 1) + s];
                edge.kernel(1, ein.data(), eout.data());
                // Only inner nodes are compared; vertex outputs are copies in both kernels.
                for (int s = 0; s < p - 1; ++s)
                    EXPECT_EQ(bitsOf(eout[2 + s]), bitsOf(out[nv + e * (p - 1) + s]))
                        << "edge " << e;
            }
        }
}

// A NaN reaches exactly the outputs that depend on its node: an interior
// node the interior; an edge node its edge and the interior; a vertex
// itself, its two edges and the interior.
TEST(Kernels, NaNReachesExactlyTheDependentOutputs)
{
    for (int p = 7; p <= 10; ++p)
        for (int shape : {OrvShapeTriangle, OrvShapeQuadrilateral}) {
            const std::string name =
                std::string(shape == OrvShapeTriangle ? "TriP" : "QuadQ") + std::to_string(p);
            SCOPED_TRACE(name);
            const GenKernel& k = *findKernel(name);
            const int nv = orv_VerticesPerElement(shape);
            // Interior nodes follow the nv vertices and the nv·(p − 1) edge nodes.
            const int firstInterior = nv + nv * (p - 1);
            auto edgeOf = [&](int node) { return (node - nv) / (p - 1); };
            struct Case {
                const char* what;
                int node;
            };
            const Case cases[] = {{"vertex 0", 0},
                                  {"vertex 1", 1},
                                  {"edge node", nv + (p - 1) + 2},
                                  {"interior node", firstInterior + 1}};
            for (const Case& c : cases) {
                SCOPED_TRACE(c.what);
                std::vector<float> in = uniformValues(k.nodes, 77), out(k.nodes);
                in[c.node] = std::numeric_limits<float>::quiet_NaN();
                k.kernel(1, in.data(), out.data());
                for (int n = 0; n < k.nodes; ++n) {
                    bool expectNaN;
                    // Every interior output becomes NaN, whichever node holds the NaN.
                    if (n >= firstInterior)
                        expectNaN = true;
                    else if (n < nv)
                        expectNaN = n == c.node;
                    else if (c.node < nv) // edges through the vertex
                        expectNaN = edgeOf(n) == c.node || (edgeOf(n) + 1) % nv == c.node;
                    else
                        expectNaN = c.node < firstInterior && edgeOf(n) == edgeOf(c.node);
                    EXPECT_EQ((bool)std::isnan(out[n]), expectNaN) << "output " << n;
                }
            }
        }
}

TEST(Kernels, UnitNodalValues)
{
    // Quadrilateral of degree 10, unit value at the centre node 120.
    {
        std::vector<float> in(121, 0.0f), out(121);
        in[120] = 1;
        LagrangeToBezierQuadQ10(1, in.data(), out.data());
        // The outputs are column 120 of K; out[120] is own² from the centre row test, rounded to
        // float.
        EXPECT_EQ(out[120], 842113.75f);
        EXPECT_EQ(out[40], (float)(2540.16));
        // Vertex and edge outputs, 0 to 39, never depend on an interior value.
        for (int n = 0; n < 40; ++n)
            EXPECT_EQ(bitsOf(out[n]), 0u) << n;
        // Every interior output depends on the centre.
        for (int n = 40; n < 121; ++n)
            EXPECT_NE(out[n], 0.0f) << n;
    }
    // Quadrilateral of degree 10, unit value at vertex 0: 100 nonzero values.
    {
        std::vector<float> in(121, 0.0f), out(121);
        in[0] = 1;
        LagrangeToBezierQuadQ10(1, in.data(), out.data());
        int nonzero = 0;
        for (float v : out)
            nonzero += v != 0.0f;
        // Of the 121 outputs, vertices 1, 2, 3 and the 18 inner nodes of edges 1 and 2, which do
        // not touch vertex 0, stay zero: 121 − 21 = 100.
        EXPECT_EQ(nonzero, 100);
        // Node 4, the first of edge 0, takes the first edge row's vertex 0 weight.
        EXPECT_EQ(out[4], (float)(-4861.0 / 2520));
        // Node 12, the last of edge 0, has a row mirroring the first, so its vertex 0 weight is
        // the first row's vertex 1 weight, −1/10.
        EXPECT_EQ(out[12], (float)(-0.1));
    }
    // Edge of degree 7, unit value at node 2: the column of lattice 1.
    {
        float in[8] = {0, 0, 1, 0, 0, 0, 0, 0}, out[8];
        LagrangeToBezierEdgeP7(1, in, out);
        // Term 2 of each row in the degree 7 table above; the vertices stay 0.
        const double want[8] = {
            0, 0, 7, -721.0 / 60, 11179.0 / 900, -31871.0 / 3600, 4613.0 / 1080, -7.0 / 6};
        for (int n = 0; n < 8; ++n)
            EXPECT_EQ(out[n], (float)want[n]) << n;
    }
    // Hexahedron of degree 6, unit value at the centre node 342.
    {
        std::vector<float> in(343, 0.0f), out(343);
        in[342] = 1;
        LagrangeToBezierHexaQ6(1, in.data(), out.data());
        // Vertex, edge and face outputs, below 218, do not depend on an interior value.
        for (int n = 0; n < 218; ++n)
            ASSERT_EQ(out[n], 0.0f) << n;
        const GenKernel& k = *findKernel("HexaQ6");
        // Column 342 of K; at the centre itself the value is 27000.
        EXPECT_EQ(out[342], 27000.0f);
        EXPECT_EQ(out[nodeOf(k, {2, 3, 3})], -18480.0f);
        EXPECT_EQ(out[nodeOf(k, {1, 1, 1})], (float)(8000.0 / 27));
    }
    // Pyramids of degree 2 and 3.
    struct Case {
        const char* name;
        int unit;
        std::vector<std::pair<int, double>> nonzero;
    };
    // Each case gives one unit nodal value and the outputs expected nonzero, all others 0 within
    // 1e-6. QuadQ2 unit 4 gives −1 at centre 8, matching row 8's weight on nodes 4 to 7. TriP3
    // unit 0 gives −5/6 at node 3 and 1/3 at node 4, the EdgeP3 vertex weights.
    const Case cases[] = {
        {"PyramidP3", 21, {{21, 9}, {22, -4.5}, {24, -4.5}, {23, 2.25}, {29, -27.0 / 32}}},
        {"PyramidP3", 25, {{25, 4.5}, {29, -2.25}}},
        {"PyramidP2", 13, {{13, 4}}},
        {"PyramidP2", 5, {{5, 2}, {13, -1}}},
        {"TriP3", 9, {{9, 4.5}}},
        {"TriP3",
         0,
         {{0, 1}, {3, -5.0 / 6}, {8, -5.0 / 6}, {4, 1.0 / 3}, {7, 1.0 / 3}, {9, 1.0 / 3}}},
        {"QuadQ2", 4, {{4, 2}, {8, -1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " unit " + std::to_string(c.unit));
        const GenKernel& k = *findKernel(c.name);
        std::vector<float> in(k.nodes, 0.0f), out(k.nodes);
        in[c.unit] = 1;
        k.kernel(1, in.data(), out.data());
        std::vector<double> want(k.nodes, 0.0);
        for (const auto& nz : c.nonzero)
            want[nz.first] = nz.second;
        for (int n = 0; n < k.nodes; ++n)
            EXPECT_NEAR(out[n], want[n], 1e-6) << "node " << n;
    }
}

} // namespace
