/* belune_bezier: high-order node orderings, Lagrange-to-Bezier conversion,
 * Bezier evaluation, subdivision and range bounds.
 *
 * Every element shape of degree 1 to 10 lists its nodes in one fixed order
 * (vertices, the inner nodes of each edge, of each face, then the interior),
 * and every node has integer lattice coefficients, its place on the element's
 * reference lattice of that degree. The tables below give that order and its
 * inverse; the conversion turns nodal values given in that order into Bezier
 * control values in the same order. */
#ifndef BELUNE_BEZIER_BEZIER_H
#define BELUNE_BEZIER_BEZIER_H

#ifdef __cplusplus
extern "C" {
#endif

/* ------------------------------------------------------------------------ */
/* Element shapes                                                           */
/* ------------------------------------------------------------------------ */

/* Shape numbers used by the ordering tables. */
enum OrvShape {
    OrvShapeEdge = 0,
    OrvShapeTriangle = 1,
    OrvShapeQuadrilateral = 2,
    OrvShapeTetrahedron = 3,
    OrvShapePyramid = 4,
    OrvShapePrism = 5,
    OrvShapeHexahedron = 6
};

#define ORV_SHAPE_COUNT 7
#define ORV_MIN_DEGREE 1
#define ORV_MAX_DEGREE 10

/* Number of lattice coefficients per node of a shape: edge 1 (a), triangle 3
 * (l0, l1, l2), quadrilateral 2 (x, y), tetrahedron 4 (l0..l3), pyramid 3
 * (x, y, z), prism 4 (l0, l1, l2, h), hexahedron 3 (x, y, z).
 * Returns 0 for a shape outside 0..6. */
int orv_LatticeCoefficients(int shape);

/* Number of vertices of a shape (2, 3, 4, 4, 5, 6, 8).
 * Returns 0 for a shape outside 0..6. */
int orv_VerticesPerElement(int shape);

/* Number of nodes of an element of the shape and degree, which is also the
 * number of lattice points (e.g. triangle (d + 1)(d + 2)/2).
 * Returns 0 for a shape outside 0..6 or a negative degree. */
int orv_NodesPerElement(int shape, int degree);

/* ------------------------------------------------------------------------ */
/* Node orderings                                                           */
/* ------------------------------------------------------------------------ */

/* Node-to-lattice table of a shape and degree: one row per node in node
 * order, each row the node's orv_LatticeCoefficients(shape) coefficients.
 * The table is built from the ordering rule on first use, constant, shared
 * and never freed; it may be read from several threads at once.
 * Returns a null pointer for a shape outside 0..6 or a degree outside 1..10. */
const int* NodeToLattice(int shape, int degree);

/* Lattice-to-node table of a shape and degree: entry pos(coefficients) holds
 * the node whose coefficients they are, pos being the shape's position
 * routine below (posEdg, posTri, posQua, posTet, posPyr, posPri, posHex).
 * Returns a null pointer for a shape outside 0..6 or a degree outside 1..10. */
const int* LatticeToNode(int shape, int degree);

/* Position routines: the rank of a lattice point in the shape's
 * lexicographic enumeration of its lattice points of degree d (0 to the
 * number of points minus one). posEdg, posTri, posQua, posTet and posPri
 * check their coefficients: a point that does not fit the degree prints
 * " #ERROR :posXxx wrong coefficients in input" on standard error and ends
 * the process with exit code 1. posHex and posPyr check nothing. */

/* Edge point (a): a. Requires 0 <= a <= d. */
int posEdg(int a, int d);
/* Triangle point (i, j, k): i ascending, then j descending.
 * Requires each coefficient in 0..d and i + j + k = d. */
int posTri(int i, int j, int k, int d);
/* Quadrilateral point (x, y): x(d + 1) + y. Requires 0 <= x, y <= d. */
int posQua(int x, int y, int d);
/* Tetrahedron point (i, j, k, l): i ascending, then j descending, then k
 * ascending. Requires each coefficient in 0..d and i + j + k + l = d. */
int posTet(int i, int j, int k, int l, int d);
/* Prism point (i, j, k, h): h ascending, then the triangle order of
 * (i, j, k). Requires i, j, k, h in 0..d and i + j + k = d. */
int posPri(int i, int j, int k, int h, int d);
/* Hexahedron point (x, y, z): (x(d + 1) + y)(d + 1) + z. No check. */
int posHex(int x, int y, int z, int d);
/* Pyramid point (x, y, z): z ascending, then x descending, then y
 * descending. No check; 0 <= z <= d and 0 <= x, y <= d - z expected. */
int posPyr(int x, int y, int z, int d);

/* Position of a lattice point of any shape: dispatches to the shape's
 * routine above with the point's coefficients (orv_LatticeCoefficients(shape)
 * of them, read from coef). Returns -1 for a shape outside 0..6; coefficients
 * that do not fit end the process as above. */
int orv_LatticePosition(int shape, const int* coef, int d);

/* ------------------------------------------------------------------------ */
/* Lagrange-to-Bezier conversion                                            */
/* ------------------------------------------------------------------------ */

/* Converts in place the nodal values of nbrElements elements of one shape and
 * degree into their Bezier control values.
 *   nbrNodes:        nodes in the value array (values holds
 *                    nbrNodes * nbrComp floats); 0 or more.
 *   degree:          element degree; outside 1..10 prints an error naming the
 *                    degree on standard output and ends the process (exit 1);
 *                    degree 1 returns with the values unchanged.
 *   values:          node-major field, component c of node g at
 *                    g * nbrComp + c; read, then overwritten.
 *   nbrComp:         components per node (also the stride); below 1 returns
 *                    with the values unchanged.
 *   nbrElements:     number of elements; 0 or negative converts nothing.
 *   elementNodes:    nodesPerElement 0-based node numbers per element, in
 *                    the node order of NodeToLattice; a number outside
 *                    0..nbrNodes-1 prints one error line on standard output
 *                    and returns with the values unchanged.
 *   nodesPerElement: selects the shape within the degree. Tetrahedra of
 *                    degree 7 to 10, hexahedra of degree 4, 5, 7 to 10,
 *                    pyramids and prisms of degree 4 to 10 print one warning
 *                    line and return with the values unchanged; a count that
 *                    is no shape of the degree prints " error : no element of
 *                    degree D with N vertices " and ends the process (exit 1).
 * Each non-vertex node takes the control values of the first element, in
 * element order, that holds it; vertices keep their nodal values, and so
 * does every node that no element holds. Every element is converted from
 * the nodal values as they were on entry. Returns nothing. */
void orv_LagrangeToBezier(int nbrNodes, int degree, float* values, int nbrComp, int nbrElements,
                          const int* elementNodes, int nodesPerElement);

/* ------------------------------------------------------------------------ */
/* Evaluation, subdivision and range bounds                                 */
/* ------------------------------------------------------------------------ */

/* Evaluators: the value at one point of the reference element of one scalar
 * Bezier form of degree 1 to 10, by de Casteljau's algorithm in double.
 * Control values are read in node order (NodeToLattice), one per node, and
 * widened to double. No evaluator checks that the point lies inside the
 * element: outside it the polynomial is extrapolated. A degree outside 1..10
 * (negative included) prints " ERROR : in orv_EvaluateValueOnXxx case %d not
 * considered " on standard output and ends the process with exit code 1.
 * Working storage is a bounded local array of (d + 1)^3 doubles at most. */

/* Edge: t from vertex 0 (t = 0) to vertex 1 (t = 1).
 *   coef: degree + 1 control values. */
double orv_EvaluateValueOnEdge(const float* coef, int degree, double t);

/* Quadrilateral: (u, v) in the unit square, vertex 1 at (1, 0), 3 at (0, 1).
 *   coef: (degree + 1)^2 control values. */
double orv_EvaluateValueOnQuadrilateral(const float* coef, int degree, double u, double v);

/* Hexahedron: (u, v, w) in the unit cube, vertex 1 at (1, 0, 0), vertex 3 at
 * (0, 1, 0), vertex 4 at (0, 0, 1).
 *   coef: (degree + 1)^3 control values. */
double orv_EvaluateValueOnHexahedra(const float* coef, int degree, double u, double v, double w);

/* Triangle, degree 1 only: u c0 + v c1 + w c2 for the barycentric weights of
 * vertices 0, 1, 2. Prints three trace lines on standard output; any other
 * degree ends the process (exit 1) after the first two.
 *   coef: 3 control values. */
double orv_EvaluateValueOnTriangle(const float* coef, int degree, double u, double v, double w);

/* Tetrahedron: barycentric weights (u, v, w, t) of vertices 0 to 3. When
 * |u + v + w + t - 1| > 1e-4, prints three "ERROR ..." lines on standard
 * output and ends the process with exit code 1 (before the degree check).
 *   coef: (d + 1)(d + 2)(d + 3)/6 control values. */
double orv_EvaluateValueOnTetrahedra(const float* coef, int degree, double u, double v, double w,
                                     double t);

/* Prism: barycentric (u1, u2, u3) in the triangle of vertices 0, 1, 2 and t
 * the height from the bottom face (t = 0) to the top face (t = 1). When
 * |u1 + u2 + u3 - 1| > 1e-4, prints three "ERROR ..." lines on standard
 * output and ends the process with exit code 1 (t is not checked).
 *   coef: (d + 1)^2 (d + 2)/2 control values. */
double orv_EvaluateValueOnPrism(const float* coef, int degree, double u1, double u2, double u3,
                                double t);

/* Pyramid (basis collapsed onto the apex): x = u, y = v and height w of the
 * pyramid 0 <= w <= 1, 0 <= u, v <= 1 - w; base vertices 1 at (1, 0, 0),
 * 2 at (1, 1, 0), 3 at (0, 1, 0), apex 4 at (0, 0, 1). Within 1e-10 of
 * w = 1 returns the apex's control value.
 *   coef: (d + 1)(d + 2)(2d + 3)/6 control values. */
double orv_EvaluateValueOnPyramid(const float* coef, int degree, double u, double v, double w);

/* Subdivision and range bounds work in single precision on control values
 * in lattice order: an edge's value of coefficient a at index a, a
 * triangle's value of (i, j, k) at posTri(i, j, k, d), a quadrilateral's
 * value of (i, j) at posQua(i, j, d). Subdivisions store a new array of the
 * pieces one after another (each in the input's size and lattice order)
 * in *result, which the caller releases with free(); on failure *result is
 * set to null (a degree below 1 prints "no subdivision" on standard output). */

/* x to the power n as a float, one rounding per product; negative n uses
 * 1/x in double. x = 0 with n < 0 gives an infinite result. */
float orv_IntPower(float x, int n);

/* n! as an int, exact up to 12!. A negative n prints "No negative factorial !"
 * on standard error and returns 0. */
int orv_Factorial(int n);

/* Splits an edge into 2 pieces (2(d + 1) values): every de Casteljau step
 * forms a * lower + b * higher, so with a + b = 1 the split point lies at
 * parameter b from the first end.
 *   c: d + 1 control values, only read; result: not null. */
void orv_SubdivideBezierEdge(const float* c, float** result, int d, float a, float b);

/* Splits a triangle into 3 pieces meeting at the barycentric point (u, v, w)
 * (u with coefficient i, v with j, w with k): piece 0 replaces the i-vertex
 * by the point, piece 1 the j-vertex, piece 2 the k-vertex.
 *   c: (d + 1)(d + 2)/2 control values, only read; result: not null. */
void orv_SubdivideBezierTriangle3(const float* c, float** result, int d, float u, float v, float w);

/* Splits a triangle into 4 pieces through one point on each side: the side
 * points are where the lines from each vertex through (u, v, w) meet the
 * opposite sides (u = v = w gives the midpoints). Pieces: the i-, j- and
 * k-vertex corners, then the middle one.
 *   c: (d + 1)(d + 2)/2 control values, only read; result: not null. */
void orv_SubdivideBezierTriangle4(const float* c, float** result, int d, float u, float v, float w);

/* Checks that u, v and w each lie in [1e-6, 0.999999] and hands over to the
 * 3-piece or 4-piece split. A weight outside prints " unproper input
 * arguments u, v, w for triangle subdivision" (no line end), a number of
 * pieces other than 3 or 4 prints " subdvision in %d of a HO triangle not
 * implemented"; in both cases *result is set to null. */
void orv_SubdivideBezierTriangle(int nbrPieces, const float* c, float** result, int d, float u,
                                 float v, float w);

/* Splits a quadrilateral into 4 pieces, with weights (s, 1 - s) along i and
 * (t, 1 - t) along j; pieces in the order (lower i, lower j), (upper i,
 * lower j), (lower i, upper j), (upper i, upper j).
 *   c: (d + 1)^2 control values, only read; result: not null. */
void orv_SubdivideBezierQuadrilateral(const float* c, float** result, int d, float s, float t);

/* Range bounds: widen range[0] (low) and range[1] (high) in place to the
 * values the polynomial takes at the corners of the pieces of a recursive
 * subdivision; a piece whose control values all lie inside the current
 * range (strictly tested) is not split further, and no path is split more
 * than depth + 1 times. The range is never narrowed; when a split yields
 * nothing (degree below 1, bad triangle weights or number of pieces, memory)
 * the range is left as it is. Nothing allocated outlives the call.
 *   c: the element's control values in lattice order, only read.
 *   range: not null. */

/* Edge split with the weights (a, b). */
void orv_BezierEdgeRange(const float* c, int d, float a, float b, float range[2], int depth);

/* Triangle split into nbrPieces (3 or 4) at (u, v, w). */
void orv_BezierTriangleRange(int nbrPieces, const float* c, int d, float u, float v, float w,
                             float range[2], int depth);

/* Quadrilateral split at (s, t). */
void orv_BezierQuadrilateralRange(const float* c, int d, float s, float t, float range[2],
                                  int depth);

/* Crossing of a curved edge with the plane a x + b y + c z = e
 * (plane = {a, b, c, e}; a point with plane value 0 counts as positive).
 * Halves the curve at its parameter midpoint and follows the half whose
 * control polygon changes side, until the estimate lies within a squared
 * distance of 0.001 of the split point (at most 64 halvings).
 * Returns 2 when both halves change side (nothing else is written), else 0.
 * When exactly one half changes side: *nbr = that half's number of side
 * changes, *point = a new array of 3 doubles (the caller frees it), param[0]
 * and param[1] bound the last half followed and param[2] is the crossing's
 * place in it (0 at param[0], 1 at param[1]). When neither half changes
 * side, or the degree is outside 1..10: *nbr = 0.
 *   ctrl: degree + 1 control points of 3 doubles, in lattice order.
 *   param: in, the interval the curve covers (normally 0, 1); not null. */
int orv_EvaluateInterEdge(const double* ctrl, int degree, const double* plane, int* nbr,
                          double** point, double* param);

#ifdef __cplusplus
}
#endif

#endif
