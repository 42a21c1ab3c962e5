// De Casteljau subdivision of scalar Bezier edges, triangles and
// quadrilaterals in single precision, with the small integer helpers of the
// four-way triangle split.
//
// Control values are in lattice order: an edge by its coefficient a, a
// triangle by posTri(i, j, k), a quadrilateral by posQua(i, j). Every product
// and sum is rounded to float in the order written.
#include "bezier/bezier.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

static void noSubdivision(float** result)
{
    *result = nullptr;
    printf("no subdivision\n");
}

float orv_IntPower(float x, int n)
{
    if (n == 0)
        return 1.0f;
    if (n > 0)
        return orv_IntPower(x, n - 1) * x;
    return (float)((double)orv_IntPower(x, n + 1) * (1.0 / (double)x));
}

int orv_Factorial(int n)
{
    if (n < 0) {
        fprintf(stderr, "No negative factorial !\n");
        return 0;
    }
    // Beyond 12! the result no longer fits; it wraps instead of overflowing.
    unsigned f = 1;
    for (int k = 2; k <= n; ++k)
        f *= (unsigned)k;
    return (int)f;
}

void orv_SubdivideBezierEdge(const float* c, float** result, int d, float a, float b)
{
    if (d < 1) {
        noSubdivision(result);
        return;
    }
    *result = nullptr;
    float* out = (float*)malloc(sizeof(float) * 2 * (size_t)(d + 1));
    if (!out)
        return;
    if (d == 1) {
        const float m = a * c[0] + b * c[1];
        out[0] = c[0];
        out[1] = m;
        out[2] = m;
        out[3] = c[1];
        *result = out;
        return;
    }
    // One de Casteljau level, then the same split one degree lower: the
    // inner halves are framed by the two end values.
    float* level = (float*)malloc(sizeof(float) * (size_t)d);
    if (!level) {
        free(out);
        return;
    }
    for (int k = 0; k < d; ++k)
        level[k] = a * c[k] + b * c[k + 1];
    float* inner = nullptr;
    orv_SubdivideBezierEdge(level, &inner, d - 1, a, b);
    free(level);
    if (!inner) {
        free(out);
        return;
    }
    out[0] = c[0];
    memcpy(out + 1, inner, sizeof(float) * 2 * (size_t)d);
    out[2 * d + 1] = c[d];
    free(inner);
    *result = out;
}

void orv_SubdivideBezierTriangle3(const float* c, float** result, int d, float u, float v, float w)
{
    if (d < 1) {
        noSubdivision(result);
        return;
    }
    *result = nullptr;
    const int n = orv_NodesPerElement(OrvShapeTriangle, d);
    float* out = (float*)malloc(sizeof(float) * 3 * (size_t)n);
    if (!out)
        return;
    if (d == 1) {
        const float ci = c[posTri(1, 0, 0, 1)], cj = c[posTri(0, 1, 0, 1)],
                    ck = c[posTri(0, 0, 1, 1)];
        const float p = u * ci + v * cj + w * ck;
        const float pieces[9] = {cj, ck, p, p, ck, ci, cj, p, ci};
        memcpy(out, pieces, sizeof pieces);
        *result = out;
        return;
    }
    // One de Casteljau level at (u, v, w) gives a triangle of degree d - 1,
    // split in three the same way; each piece of degree d is the input's side
    // opposite the replaced vertex plus the inner piece shifted by one.
    const int m = d - 1;
    const int nm = orv_NodesPerElement(OrvShapeTriangle, m);
    float* level = (float*)malloc(sizeof(float) * (size_t)nm);
    if (!level) {
        free(out);
        return;
    }
    for (int i = 0; i <= m; ++i)
        for (int j = 0; i + j <= m; ++j) {
            const int k = m - i - j;
            level[posTri(i, j, k, m)] = u * c[posTri(i + 1, j, k, d)] +
                                        v * c[posTri(i, j + 1, k, d)] +
                                        w * c[posTri(i, j, k + 1, d)];
        }
    float* inner = nullptr;
    orv_SubdivideBezierTriangle3(level, &inner, m, u, v, w);
    free(level);
    if (!inner) {
        free(out);
        return;
    }
    float* p0 = out;
    float* p1 = out + n;
    float* p2 = out + 2 * n;
    const float* q0 = inner;
    const float* q1 = inner + nm;
    const float* q2 = inner + 2 * nm;
    for (int j = 0; j <= d; ++j) {
        p0[posTri(0, j, d - j, d)] = c[posTri(0, j, d - j, d)];
        p1[posTri(j, 0, d - j, d)] = c[posTri(j, 0, d - j, d)];
        p2[posTri(j, d - j, 0, d)] = c[posTri(j, d - j, 0, d)];
    }
    for (int i = 0; i <= m; ++i)
        for (int j = 0; i + j <= m; ++j) {
            const int k = m - i - j;
            const int q = posTri(i, j, k, m);
            p0[posTri(i + 1, j, k, d)] = q0[q];
            p1[posTri(i, j + 1, k, d)] = q1[q];
            p2[posTri(i, j, k + 1, d)] = q2[q];
        }
    free(inner);
    *result = out;
}

namespace {

// The closed form of the four-way split multiplies factorials up to d! in
// 32-bit integers, exact up to 12!.
constexpr int kMaxSplitDegree = 12;

// An edge point x * first + (1 - x) * second of the input triangle, as used
// by the closed form of the four-way split, with the powers of its two
// weights (from orv_IntPower, filled once per split) and which vertices of
// the input triangle (0, 1, 2: i, j, k) its ends are.
struct EdgePoint {
    float x;  // weight of the first vertex
    float xc; // 1 - x
    int first;
    int second;
    float xPow[kMaxSplitDegree + 1];
    float xcPow[kMaxSplitDegree + 1];
};

// A corner of a piece: either a vertex of the input triangle (vertex >= 0)
// or an edge point.
struct Corner {
    int vertex;
    const EdgePoint* e;
};

} // namespace

// Blossom of the input triangle at the piece's three corners taken
// mult[0..2] times, expanded over the edge-point corners in float, each term
// weighted by powers over factorials, the sum finally scaled by the
// factorials of the edge-point multiplicities.
static float blossomAtCorners(const float* c, int d, const Corner corner[3], const int mult[3],
                              const int* fact)
{
    // Up to three edge points; vertex corners contribute their multiplicity
    // to their own coefficient directly.
    int base[3] = {0, 0, 0};
    int ne = 0;
    const EdgePoint* ep[3];
    int em[3];
    for (int q = 0; q < 3; ++q) {
        if (corner[q].vertex >= 0) {
            base[corner[q].vertex] += mult[q];
        } else {
            ep[ne] = corner[q].e;
            em[ne] = mult[q];
            ++ne;
        }
    }
    // Split counts s[q] = 0..em[q] (copies to the edge point's first vertex).
    int s[3] = {0, 0, 0};
    float sum = 0.0f;
    for (;;) {
        int coef[3] = {base[0], base[1], base[2]};
        float pw = 1.0f;
        int denom = 1;
        for (int q = 0; q < ne; ++q) {
            coef[ep[q]->first] += s[q];
            coef[ep[q]->second] += em[q] - s[q];
            pw = pw * ep[q]->xPow[s[q]];
            pw = pw * ep[q]->xcPow[em[q] - s[q]];
            denom = denom * fact[s[q]] * fact[em[q] - s[q]];
        }
        const float term = pw / (float)denom;
        sum = sum + term * c[posTri(coef[0], coef[1], coef[2], d)];
        // Next combination of split counts.
        int q = 0;
        while (q < ne && s[q] == em[q]) {
            s[q] = 0;
            ++q;
        }
        if (q == ne)
            break;
        ++s[q];
    }
    int scale = 1;
    for (int q = 0; q < ne; ++q)
        scale = scale * fact[em[q]];
    return sum * (float)scale;
}

void orv_SubdivideBezierTriangle4(const float* c, float** result, int d, float u, float v, float w)
{
    if (d < 1) {
        noSubdivision(result);
        return;
    }
    *result = nullptr;
    // Beyond 12 the factorials of the closed form overflow 32 bits.
    if (d > kMaxSplitDegree)
        return;
    const int n = orv_NodesPerElement(OrvShapeTriangle, d);
    const float alpha = u / (u + v);
    const float beta = u / (u + w);
    const float gamma = v / (v + w);
    EdgePoint eij = {alpha, 1.0f - alpha, 0, 1, {}, {}};
    EdgePoint eik = {beta, 1.0f - beta, 0, 2, {}, {}};
    EdgePoint ejk = {gamma, 1.0f - gamma, 1, 2, {}, {}};
    // The closed form needs the powers of the weights and the factorials up
    // to d; they are taken once per split.
    int fact[kMaxSplitDegree + 1];
    for (int m = 0; m <= d; ++m) {
        fact[m] = orv_Factorial(m);
        EdgePoint* const points[3] = {&eij, &eik, &ejk};
        for (EdgePoint* e : points) {
            e->xPow[m] = orv_IntPower(e->x, m);
            e->xcPow[m] = orv_IntPower(e->xc, m);
        }
    }

    float* out = (float*)malloc(sizeof(float) * 4 * (size_t)n);
    float* edge = (float*)malloc(sizeof(float) * (size_t)(d + 1));
    if (!out || !edge) {
        free(out);
        free(edge);
        return;
    }
    float* p0 = out;
    float* p1 = out + n;
    float* p2 = out + 2 * n;
    float* p3 = out + 3 * n;

    // The three sides of the input triangle, each split at its edge point.
    float* sij = nullptr;
    float* sjk = nullptr;
    float* sik = nullptr;
    for (int m = 0; m <= d; ++m)
        edge[m] = c[posTri(d - m, m, 0, d)];
    orv_SubdivideBezierEdge(edge, &sij, d, eij.x, eij.xc);
    for (int m = 0; m <= d; ++m)
        edge[m] = c[posTri(0, d - m, m, d)];
    orv_SubdivideBezierEdge(edge, &sjk, d, ejk.x, ejk.xc);
    for (int m = 0; m <= d; ++m)
        edge[m] = c[posTri(d - m, 0, m, d)];
    orv_SubdivideBezierEdge(edge, &sik, d, eik.x, eik.xc);
    free(edge);
    if (!sij || !sjk || !sik) {
        free(sij);
        free(sjk);
        free(sik);
        free(out);
        return;
    }
    for (int m = 0; m <= d; ++m) {
        p0[posTri(d - m, m, 0, d)] = sij[m];
        p1[posTri(d - m, m, 0, d)] = sij[d + 1 + m];
        p1[posTri(0, d - m, m, d)] = sjk[m];
        p2[posTri(0, d - m, m, d)] = sjk[d + 1 + m];
        p0[posTri(d - m, 0, m, d)] = sik[m];
        p2[posTri(d - m, 0, m, d)] = sik[d + 1 + m];
    }
    p3[posTri(0, 0, d, d)] = sij[d];
    p3[posTri(d, 0, 0, d)] = sjk[d];
    p3[posTri(0, d, 0, d)] = sik[d];
    free(sij);
    free(sjk);
    free(sik);

    Corner cMid[3];
    cMid[0].vertex = -1;
    cMid[0].e = &ejk;
    cMid[1].vertex = -1;
    cMid[1].e = &eik;
    cMid[2].vertex = -1;
    cMid[2].e = &eij;

    // Inner values of the middle piece's sides, shared with the corner pieces.
    for (int a = 1; a < d; ++a) {
        const int b = d - a;
        int mult[3];
        // Side between its i-corner (E_jk) and k-corner (E_ij): piece 1.
        mult[0] = a, mult[1] = 0, mult[2] = b;
        const float vik = blossomAtCorners(c, d, cMid, mult, fact);
        p3[posTri(a, 0, b, d)] = vik;
        p1[posTri(b, 0, a, d)] = vik;
        // Side between its i-corner (E_jk) and j-corner (E_ik): piece 2.
        mult[0] = a, mult[1] = b, mult[2] = 0;
        const float vij = blossomAtCorners(c, d, cMid, mult, fact);
        p3[posTri(a, b, 0, d)] = vij;
        p2[posTri(b, a, 0, d)] = vij;
        // Side between its j-corner (E_ik) and k-corner (E_ij): piece 0.
        mult[0] = 0, mult[1] = a, mult[2] = b;
        const float vjk = blossomAtCorners(c, d, cMid, mult, fact);
        p3[posTri(0, a, b, d)] = vjk;
        p0[posTri(0, b, a, d)] = vjk;
    }

    // Values strictly inside each piece.
    Corner c0[3], c1[3], c2[3];
    c0[0].vertex = 0;
    c0[1].vertex = -1, c0[1].e = &eij;
    c0[2].vertex = -1, c0[2].e = &eik;
    c1[0].vertex = -1, c1[0].e = &eij;
    c1[1].vertex = 1;
    c1[2].vertex = -1, c1[2].e = &ejk;
    c2[0].vertex = -1, c2[0].e = &eik;
    c2[1].vertex = -1, c2[1].e = &ejk;
    c2[2].vertex = 2;
    for (int a = 1; a < d; ++a)
        for (int b = 1; a + b < d; ++b) {
            const int mult[3] = {a, b, d - a - b};
            const int pos = posTri(a, b, d - a - b, d);
            p0[pos] = blossomAtCorners(c, d, c0, mult, fact);
            p1[pos] = blossomAtCorners(c, d, c1, mult, fact);
            p2[pos] = blossomAtCorners(c, d, c2, mult, fact);
            p3[pos] = blossomAtCorners(c, d, cMid, mult, fact);
        }
    *result = out;
}

void orv_SubdivideBezierTriangle(int nbrPieces, const float* c, float** result, int d, float u,
                                 float v, float w)
{
    // A rejected request leaves no result behind, like any failed split.
    *result = nullptr;
    const double uvw[3] = {(double)u, (double)v, (double)w};
    for (int q = 0; q < 3; ++q)
        if (uvw[q] < 1e-6 || uvw[q] > 0.999999) {
            printf(" unproper input arguments u, v, w for triangle subdivision");
            return;
        }
    if (nbrPieces == 3)
        orv_SubdivideBezierTriangle3(c, result, d, u, v, w);
    else if (nbrPieces == 4)
        orv_SubdivideBezierTriangle4(c, result, d, u, v, w);
    else
        printf(" subdvision in %d of a HO triangle not implemented\n", nbrPieces);
}

void orv_SubdivideBezierQuadrilateral(const float* c, float** result, int d, float s, float t)
{
    if (d < 1) {
        noSubdivision(result);
        return;
    }
    *result = nullptr;
    const int n1 = d + 1;
    const int n = n1 * n1;
    // rows[i] holds the split of row i along j: lower half then upper half.
    float** rows = (float**)calloc((size_t)n1, sizeof(float*));
    float* line = (float*)malloc(sizeof(float) * (size_t)n1);
    float* out = nullptr;
    bool ok = rows && line;
    for (int i = 0; ok && i <= d; ++i) {
        for (int j = 0; j <= d; ++j)
            line[j] = c[posQua(i, j, d)];
        orv_SubdivideBezierEdge(line, &rows[i], d, t, 1.0f - t);
        ok = rows[i] != nullptr;
    }
    if (ok) {
        out = (float*)malloc(sizeof(float) * 4 * (size_t)n);
        ok = out != nullptr;
    }
    for (int half = 0; ok && half < 2; ++half) {
        float* lowerI = out + (2 * half) * n;
        float* upperI = out + (2 * half + 1) * n;
        for (int j = 0; ok && j <= d; ++j) {
            for (int i = 0; i <= d; ++i)
                line[i] = rows[i][half * n1 + j];
            float* col = nullptr;
            orv_SubdivideBezierEdge(line, &col, d, s, 1.0f - s);
            if (!col) {
                ok = false;
                break;
            }
            for (int i = 0; i <= d; ++i) {
                lowerI[posQua(i, j, d)] = col[i];
                upperI[posQua(i, j, d)] = col[n1 + i];
            }
            free(col);
        }
    }
    if (rows)
        for (int i = 0; i <= d; ++i)
            free(rows[i]);
    free(rows);
    free(line);
    if (!ok) {
        free(out);
        return;
    }
    *result = out;
}
