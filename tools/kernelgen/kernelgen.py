#!/usr/bin/env python3
"""Generates the Lagrange-to-Bezier conversion kernels of belune.

For every element shape and degree that has a kernel, the generator

  * lists the element's nodes by the node-ordering rule (its own copy of the
    rule; a test compares it with the library's tables),
  * builds the Bernstein collocation matrix M[i][j] = B_j(x_i) in exact
    rational arithmetic,
  * solves it entity by entity (vertices, edges, faces, interior): the
    control values of an entity E are A_E f_E - A_E M_EL c_L summed over the
    lower entities L, with A_E the exact inverse of E's diagonal block, so
    that every row reads its own nodal values and the control values already
    stored for the boundary, and terms whose exact weight is zero are left out,
  * orders each row's terms: the control values it reads first (an edge
    row its first vertex, then its second; a face row of a volume the face's
    corners in the face's cycle, then the points on its sides in the same
    cycle; any other row in ascending node order), then its own nodal values
    in ascending node order; a kernel sums them strictly in this order,
    except that an edge row sums its terms in mirrored pairs: its two
    vertices, then its nodes at lattice points t and p - t from the edge's
    ends for t = 1, 2, ... (the middle node of an even degree alone), each
    pair added first, the pairs left to right. Every element holding an
    edge, whatever its shape and whichever way round it holds the edge,
    then forms the same sums and stores the same control values to the bit,
  * rounds every weight once to the nearest double, and
  * writes one straight-line C++ kernel per shape and degree into
    bezier/kernels/, their declarations into bezier/kernels/kernels.h, and the
    rows as data for the tests into tests/bezier/test_kernels_rows.inc.

Usage: kernelgen.py [--root REPO_ROOT]   (default: two levels above this file)
The output depends on nothing but this file, so regenerating must reproduce
the committed files byte for byte.
"""

import argparse
import math
import os
import sys
from fractions import Fraction

EDGE, TRI, QUAD, TET, PYR, PRI, HEX = range(7)
SHAPE_NAMES = ["edge", "triangle", "quadrilateral", "tetrahedron", "pyramid", "prism",
               "hexahedron"]
NCOEF = [1, 3, 2, 4, 3, 4, 3]

# Kernels: (function name, shape, degree).
KERNELS = (
    [("LagrangeToBezierEdgeP%d" % d, EDGE, d) for d in range(2, 11)]
    + [("LagrangeToBezierTriP%d" % d, TRI, d) for d in range(2, 11)]
    + [("LagrangeToBezierQuadQ%d" % d, QUAD, d) for d in range(2, 11)]
    + [("LagrangeToBezierTetraP%d" % d, TET, d) for d in range(1, 7)]
    + [("LagrangeToBezierPyramidP%d" % d, PYR, d) for d in (2, 3)]
    + [("LagrangeToBezierPrismP%d" % d, PRI, d) for d in (2, 3)]
    + [("LagrangeToBezierHexaQ%d" % d, HEX, d) for d in (1, 2, 3, 6)]
)

# Rows of one group are computed side by side in independent accumulators
# (each row still summed strictly left to right), which lets the processor
# overlap the rows' dependency chains.
INTERLEAVE = 4


# ---------------------------------------------------------------------------
# Node ordering (the generator's own copy of the rule)
# ---------------------------------------------------------------------------

def triangle_points(d, off=0):
    if d < 0:
        return []
    if d == 0:
        return [(off, off, off)]
    pts = [(d + off, off, off), (off, d + off, off), (off, off, d + off)]
    pts += [(d - k + off, k + off, off) for k in range(1, d)]
    pts += [(off, d - k + off, k + off) for k in range(1, d)]
    pts += [(k + off, off, d - k + off) for k in range(1, d)]
    return pts + triangle_points(d - 3, off + 1)


def quad_points(d, off=0):
    if d < 0:
        return []
    if d == 0:
        return [(off, off)]
    pts = [(off, off), (d + off, off), (d + off, d + off), (off, d + off)]
    pts += [(k + off, off) for k in range(1, d)]
    pts += [(d + off, k + off) for k in range(1, d)]
    pts += [(d - k + off, d + off) for k in range(1, d)]
    pts += [(off, d - k + off) for k in range(1, d)]
    return pts + quad_points(d - 2, off + 1)


VOLUMES = {
    TET: dict(vertices=[(1, 0, 0, 0), (0, 1, 0, 0), (0, 0, 1, 0), (0, 0, 0, 1)],
              edges=[(0, 1), (1, 2), (2, 0), (0, 3), (1, 3), (2, 3)],
              faces=[(0, 1, 2), (0, 1, 3), (1, 2, 3), (2, 0, 3)]),
    PYR: dict(vertices=[(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0), (0, 0, 1)],
              edges=[(0, 1), (1, 2), (2, 3), (3, 0), (0, 4), (1, 4), (2, 4), (3, 4)],
              faces=[(0, 1, 2, 3), (0, 1, 4), (1, 2, 4), (2, 3, 4), (3, 0, 4)]),
    PRI: dict(vertices=[(1, 0, 0, 0), (0, 1, 0, 0), (0, 0, 1, 0),
                        (1, 0, 0, 1), (0, 1, 0, 1), (0, 0, 1, 1)],
              edges=[(0, 1), (1, 2), (2, 0), (3, 4), (4, 5), (5, 3), (0, 3), (1, 4), (2, 5)],
              faces=[(0, 1, 2), (3, 4, 5), (0, 1, 4, 3), (1, 2, 5, 4), (2, 0, 3, 5)]),
    HEX: dict(vertices=[(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0),
                        (0, 0, 1), (1, 0, 1), (1, 1, 1), (0, 1, 1)],
              edges=[(0, 1), (1, 2), (2, 3), (3, 0), (4, 5), (5, 6),
                     (6, 7), (7, 4), (0, 4), (1, 5), (2, 6), (3, 7)],
              faces=[(0, 1, 2, 3), (4, 5, 6, 7), (0, 1, 5, 4),
                     (1, 2, 6, 5), (2, 3, 7, 6), (3, 0, 4, 7)]),
}


class Entity:
    """A group of nodes solved together: a vertex, the inner nodes of one
    edge, of one face, or the interior."""

    def __init__(self, dim, nodes, corners):
        self.dim = dim          # 0 vertex, 1 edge, 2 face, 3 volume interior
        self.nodes = nodes      # node numbers, consecutive, in node order
        self.corners = corners  # vertex node numbers (edge: its two ends;
                                # face: its corners in cycle order)


def volume_points(shape, d, off=0):
    """Points of a volume shape of degree d, shifted by off, in node order."""
    return [p for p, _ in volume_layout(shape, d, off)]


def volume_layout(shape, d, off=0):
    """(point, tag) pairs in node order; tag says which entity the node
    belongs to: ('v', k), ('e', k), ('f', k) or ('i', 0)."""
    if d < 0:
        return []
    nc = NCOEF[shape]
    if d == 0:
        return [(tuple([off] * nc), ('v', 0))]
    s = VOLUMES[shape]
    v = [tuple(c * d for c in p) for p in s["vertices"]]

    def sh(p):
        return tuple(c + off for c in p)

    out = [(sh(p), ('v', k)) for k, p in enumerate(v)]
    for k, (a, b) in enumerate(s["edges"]):
        for t in range(1, d):
            p = tuple(v[a][c] + t * (v[b][c] - v[a][c]) // d for c in range(nc))
            out.append((sh(p), ('e', k)))
    for k, f in enumerate(s["faces"]):
        if len(f) == 3:
            for q in triangle_points(d - 3):
                p = tuple(((q[0] + 1) * v[f[0]][c] + (q[1] + 1) * v[f[1]][c]
                           + (q[2] + 1) * v[f[2]][c]) // d for c in range(nc))
                out.append((sh(p), ('f', k)))
        else:
            for q in quad_points(d - 2):
                p = tuple(v[f[0]][c] + ((q[0] + 1) * (v[f[1]][c] - v[f[0]][c])
                                        + (q[1] + 1) * (v[f[3]][c] - v[f[0]][c])) // d
                          for c in range(nc))
                out.append((sh(p), ('f', k)))
    if shape == TET:
        inner = volume_points(TET, d - 4, off + 1)
    elif shape == PYR:
        inner = volume_points(PYR, d - 3, off + 1)
    elif shape == HEX:
        inner = volume_points(HEX, d - 2, off + 1)
    else:  # prism: layers h = 1, d-1, 2, d-2, ... ending in the middle
        assert off == 0
        layer = triangle_points(d - 3, 1)
        inner = []
        lo, hi = 1, d - 1
        while lo <= hi:
            inner += [(a, b, c, lo) for (a, b, c) in layer]
            if hi != lo:
                inner += [(a, b, c, hi) for (a, b, c) in layer]
            lo, hi = lo + 1, hi - 1
    out += [(p, ('i', 0)) for p in inner]
    return out


def element_layout(shape, d):
    """Returns (points, entities) of a shape and degree >= 1."""
    if shape == EDGE:
        pts = [(0,), (d,)] + [(a,) for a in range(1, d)]
        ents = [Entity(0, [0], [0]), Entity(0, [1], [1])]
        if d > 1:
            ents.append(Entity(1, list(range(2, d + 1)), [0, 1]))
        return pts, ents
    if shape in (TRI, QUAD):
        nv = 3 if shape == TRI else 4
        pts = triangle_points(d) if shape == TRI else quad_points(d)
        ents = [Entity(0, [k], [k]) for k in range(nv)]
        node = nv
        for e in range(nv):
            if d > 1:
                ents.append(Entity(1, list(range(node, node + d - 1)), [e, (e + 1) % nv]))
            node += d - 1
        if node < len(pts):
            ents.append(Entity(2, list(range(node, len(pts))), list(range(nv))))
        return pts, ents
    layout = volume_layout(shape, d)
    pts = [p for p, _ in layout]
    s = VOLUMES[shape]
    groups = {}
    order = []
    for n, (_, tag) in enumerate(layout):
        if tag not in groups:
            groups[tag] = []
            order.append(tag)
        groups[tag].append(n)
    ents = []
    for tag in order:
        kind, k = tag
        if kind == 'v':
            ents.append(Entity(0, groups[tag], [k]))
        elif kind == 'e':
            ents.append(Entity(1, groups[tag], list(s["edges"][k])))
        elif kind == 'f':
            ents.append(Entity(2, groups[tag], list(s["faces"][k])))
        else:
            ents.append(Entity(3, groups[tag], list(range(len(s["vertices"])))))
    return pts, ents


# ---------------------------------------------------------------------------
# Bernstein basis, exact
# ---------------------------------------------------------------------------

class Basis:
    """B_j(x_i) for one shape and degree p, with cached one-dimensional
    factors. Points and control points are lattice coefficients."""

    def __init__(self, shape, p):
        self.shape, self.p = shape, p
        self._edge = {}

    def edge(self, q, a, t):
        """Edge Bernstein function of degree q, control point a, at t."""
        key = (q, a, t)
        r = self._edge.get(key)
        if r is None:
            r = math.comb(q, a) * t ** a * (1 - t) ** (q - a)
            self._edge[key] = r
        return r

    def __call__(self, ctrl, pt):
        p, sh = self.p, self.shape
        if sh in (EDGE, QUAD, HEX):
            r = Fraction(1)
            for a, x in zip(ctrl, pt):
                r *= self.edge(p, a, Fraction(x, p))
                if r == 0:
                    break
            return r
        if sh in (TRI, TET, PRI):
            bary = ctrl[:3] if sh == PRI else ctrl
            pb = pt[:3] if sh == PRI else pt
            r = Fraction(math.factorial(p))
            for a in bary:
                r /= math.factorial(a)
            for a, x in zip(bary, pb):
                if a:
                    if x == 0:
                        return Fraction(0)
                    r *= Fraction(x, p) ** a
            if sh == PRI:
                r *= self.edge(p, ctrl[3], Fraction(pt[3], p))
            return r
        # pyramid: control (a, b, m), q = p - m, collapsed to the apex
        a, b, m = ctrl
        x, y, z = pt
        if z == p:
            return Fraction(1 if (a, b, m) == (0, 0, p) else 0)
        q = p - m
        w = Fraction(z, p)
        s = Fraction(x, p - z)
        r = Fraction(y, p - z)
        return (math.comb(p, m) * w ** m * (1 - w) ** q
                * self.edge(q, a, s) * self.edge(q, b, r))


def invert(mat):
    """Exact inverse of a square matrix of Fractions (Gauss-Jordan)."""
    n = len(mat)
    a = [list(row) + [Fraction(int(i == j)) for j in range(n)] for i, row in enumerate(mat)]
    for col in range(n):
        piv = next(r for r in range(col, n) if a[r][col] != 0)
        a[col], a[piv] = a[piv], a[col]
        inv = 1 / a[col][col]
        a[col] = [v * inv for v in a[col]]
        pr = a[col]
        for r in range(n):
            if r != col and a[r][col] != 0:
                f = a[r][col]
                row = a[r]
                a[r] = [x - f * y if y else x for x, y in zip(row, pr)]
    return [row[n:] for row in a]


# ---------------------------------------------------------------------------
# Rows of one kernel
# ---------------------------------------------------------------------------

def kernel_rows(shape, d):
    """Returns (points, entities, rows). rows[n] is None for a vertex (a
    copy) and otherwise the list of terms (kind, node, exact weight) in
    summation order, kind 'c' for a stored control value and 'f' for a
    nodal value."""
    pts, ents = element_layout(shape, d)
    n = len(pts)
    basis = Basis(shape, d)
    owner = [None] * n
    for e in ents:
        for k in e.nodes:
            owner[k] = e
    rows = [None] * n
    earlier = []  # nodes of the entities solved so far
    for e in ents:
        if e.dim == 0:
            earlier += e.nodes
            continue
        # Block structure: no node of E sees a control point that is neither
        # in E nor on an entity solved before it.
        seen = set(earlier) | set(e.nodes)
        later = [j for j in range(n) if j not in seen]
        for i in e.nodes:
            for j in later:
                assert basis(pts[j], pts[i]) == 0, (shape, d, i, j)
        mee = [[basis(pts[j], pts[i]) for j in e.nodes] for i in e.nodes]
        a = invert(mee)
        mel = [[basis(pts[j], pts[i]) for j in earlier] for i in e.nodes]
        for r, node in enumerate(e.nodes):
            ctl = []
            for jj, j in enumerate(earlier):
                w = -sum((a[r][k] * mel[k][jj] for k in range(len(e.nodes)) if mel[k][jj]),
                         Fraction(0))
                if w != 0:
                    ctl.append((j, w))
            own = [('f', j, a[r][k], 0) for k, j in enumerate(e.nodes) if a[r][k] != 0]
            ctl = [('c', j, w, 0) for j, w in order_controls(shape, e, ctl, pts)]
            rows[node] = mirrored_pairs(ctl, own, e.nodes) if e.dim == 1 else ctl + own
        earlier += e.nodes
    return pts, ents, rows


def mirrored_pairs(ctl, own, edge_nodes):
    """An edge row's terms in the order of its sum: the two vertices as one
    pair, then the nodes at lattice points t and p - t (edge_nodes lists
    them from the first vertex, t = 1 to p - 1) as one pair each, t = 1, 2,
    ..., the middle node of an even degree alone. A term whose weight is
    zero is left out, and so is its mirror's, the rows being mirror images
    of each other."""
    assert len(ctl) == 2
    by_node = {term[1]: term for term in own}
    out = [ctl[0][:3] + (1,), ctl[1][:3] + (0,)]
    m = len(edge_nodes)  # p - 1
    for t in range((m + 1) // 2):
        first, second = edge_nodes[t], edge_nodes[m - 1 - t]
        terms = [by_node[j] for j in ([first] if first == second else [first, second])
                 if j in by_node]
        assert len(terms) in (0, 1 if first == second else 2), terms
        for i, term in enumerate(terms):
            out.append(term[:3] + (1 if i + 1 < len(terms) else 0,))
    assert len(out) == len(ctl) + len(own)
    return out


def order_controls(shape, ent, ctl, pts):
    """Summation order of the control values read by one row: an edge row
    reads its first vertex, then its second; a face row of a volume takes its
    corners in the face's cycle, then the points on each side in the same
    cycle, each side walked from its first corner; every other row reads
    them in ascending node order."""
    if ent.dim == 1:
        first, second = ent.corners
        assert sorted(j for j, _ in ctl) == sorted(ent.corners)
        return sorted(ctl, key=lambda t: 0 if t[0] == first else 1)
    if ent.dim == 2 and shape in (TET, PYR, PRI, HEX):
        corners = ent.corners
        nc = len(corners)

        def key(t):
            j = t[0]
            if j in corners:
                return (0, corners.index(j), 0)
            for s in range(nc):
                a, b = pts[corners[s]], pts[corners[(s + 1) % nc]]
                # j on the open side a-b: pts[j] = a + t (b - a) for 0 < t < 1
                diff = [bb - aa for aa, bb in zip(a, b)]
                rel = [pj - aa for aa, pj in zip(a, pts[j])]
                tt = None
                ok = True
                for dd, rr in zip(diff, rel):
                    if dd == 0:
                        ok = ok and rr == 0
                    else:
                        v = Fraction(rr, dd)
                        ok = ok and (tt is None or tt == v)
                        tt = v
                if ok and tt is not None and 0 < tt < 1:
                    return (1, s, tt)
            raise AssertionError("control value %d is on no side of its face" % j)

        return sorted(ctl, key=key)
    return sorted(ctl)


# ---------------------------------------------------------------------------
# Output
# ---------------------------------------------------------------------------

HEADER_NOTE = "// Generated by tools/kernelgen/kernelgen.py: do not edit.\n"


def coef_literal(x):
    r = repr(float(x))
    assert float(r) == float(x)
    return r


def describe(shape, d, n):
    return "%s of degree %d (%d nodes)" % (SHAPE_NAMES[shape], d, n)


def value_name(term):
    """The kernel's name of the value a term reads: x<j> for a nodal value,
    v<j> for a stored control value."""
    return ("x%d" if term[0] == 'f' else "v%d") % term[1]


def pair_compatible(ra, rb):
    """Two rows can share one two-lane accumulator when they have the same
    number of terms and the same kind of value at every position."""
    return len(ra) == len(rb) and all(ta[0] == tb[0] and ta[3] == tb[3]
                                      for ta, tb in zip(ra, rb))


def emit_kernel(name, shape, d, pts, ents, rows):
    """Straight-line kernel. Rows of one stage are independent of each other;
    they are computed in pairs, each pair in one two-lane double vector (lane
    0 the first row, lane 1 the second), a few pairs side by side. Every lane
    is still its own row's sum formed strictly left to right: a lane product
    is an ordinary double product, a lane sum an ordinary double sum."""
    n = len(pts)
    nmul = sum(len(r) for r in rows if r is not None)
    read_ctl = set(term[1] for r in rows if r for term in r if term[0] == 'c')
    body = []
    broadcast = set()  # nodal values used in both lanes of a pair
    row_steps = [steps(r) if r is not None else None for r in rows]

    def store(k, expr):
        if k in read_ctl:
            body.append("const float v%d = (float)%s;" % (k, expr))
            body.append("o[%s] = v%d;" % (idx(k), k))
        else:
            body.append("o[%s] = (float)%s;" % (idx(k), expr))

    # vertex rows: bit-for-bit copies
    for k in range(n):
        if rows[k] is None:
            if k in read_ctl:
                body.append("const float v%d = f[%s];" % (k, idx(k)))
                body.append("o[%s] = v%d;" % (idx(k), k))
            else:
                body.append("o[%s] = f[%s];" % (idx(k), idx(k)))
    for dim in (1, 2, 3):
        stage = [k for e in ents if e.dim == dim for k in e.nodes]
        units = []
        i = 0
        while i < len(stage):
            if i + 1 < len(stage) and pair_compatible(rows[stage[i]], rows[stage[i + 1]]):
                units.append((stage[i], stage[i + 1]))
                i += 2
            else:
                units.append((stage[i],))
                i += 1
        for g in range(0, len(units), INTERLEAVE):
            group = units[g:g + INTERLEAVE]
            longest = max(len(row_steps[u[0]]) for u in group)
            for s in range(longest):
                for u in group:
                    sa = row_steps[u[0]]
                    if s >= len(sa):
                        continue
                    if len(u) == 1:
                        body.append(step_code(u[0], sa[s], s == 0))
                        continue
                    sb = row_steps[u[1]][s]
                    parts = []
                    for ta, tb in zip(sa[s], sb):
                        coef = "(v2d){%s, %s}" % (coef_literal(ta[2]), coef_literal(tb[2]))
                        if ta[1] == tb[1] and ta[0] == 'f':
                            val = "X%d" % ta[1]
                            broadcast.add(ta[1])
                        else:
                            val = "(v2d){%s, %s}" % (value_name(ta), value_name(tb))
                        parts.append("%s * %s" % (coef, val))
                    if s == 0:
                        body.append("v2d A%d = %s;" % (u[0], " + ".join(parts)))
                    else:
                        body.append("A%d += %s;" % (u[0], " + ".join(parts)))
            for u in group:
                if len(u) == 1:
                    store(u[0], "a%d" % u[0])
                else:
                    store(u[0], "A%d[0]" % u[0])
                    store(u[1], "A%d[1]" % u[0])
    # nodal values of the non-vertex nodes, widened once
    head = []
    for k in range(n):
        if rows[k] is not None:
            head.append("const double x%d = f[%s];" % (k, idx(k)))
            if k in broadcast:
                head.append("const v2d X%d = {x%d, x%d};" % (k, k, k))
    out = [HEADER_NOTE]
    out.append('#include "bezier/kernels/kernels.h"\n\n')
    out.append("// Converts the nodal values of one %s into its Bezier\n" % describe(shape, d, n))
    out.append("// control values; %d multiplications per component.\n" % nmul)
    out.append("void %s(int nbrComp, const float* in, float* out)\n{\n" % name)
    out.append("    const int s = nbrComp;\n")
    out.append("    for (int c = 0; c < nbrComp; ++c) {\n")
    out.append("        const float* f = in + c;\n")
    out.append("        float* o = out + c;\n")
    out += ["        %s\n" % line for line in head + body]
    out.append("    }\n}\n")
    return "".join(out), nmul


def idx(k):
    return "0" if k == 0 else ("s" if k == 1 else "%d * s" % k)


def steps(row):
    """The row's terms as the steps of its sum: a term alone, or a pair of
    terms added together first."""
    out, i = [], 0
    while i < len(row):
        n = 2 if row[i][3] else 1
        out.append(row[i:i + n])
        i += n
    return out


def step_code(k, step, first):
    def product(term, sign=1):
        return "%s * %s" % (coef_literal(sign * term[2]), value_name(term))

    if first:
        return "double a%d = %s;" % (k, " + ".join(product(term) for term in step))
    if len(step) == 1 and step[0][2] < 0:
        return "a%d -= %s;" % (k, product(step[0], -1))
    if len(step) == 1:
        return "a%d += %s;" % (k, product(step[0]))
    return "a%d += %s;" % (k, " + ".join(product(term) for term in step))


def emit_header(kernels):
    out = [HEADER_NOTE]
    out.append("""// Lagrange-to-Bezier conversion kernels, one per element shape and degree.
//
// Each kernel converts the nodal values of one element into its Bezier
// control values, in the node order of NodeToLattice:
//   nbrComp: components per node, also the stride of both arrays (component
//            c of node k at k * nbrComp + c); 0 or negative reads and writes
//            nothing.
//   in:      the element's nodal values (nodes x nbrComp floats), only read.
//   out:     receives the control values (nodes x nbrComp floats), every one
//            written; must not overlap `in`.
// Vertex values are copied bit for bit; every other value is one sum formed
// left to right in double precision (an edge's inner value in mirrored
// pairs of terms, the same in every shape and either direction) and rounded
// once to single precision.
// A kernel returns nothing, calls nothing and keeps no state. Only
// orv_LagrangeToBezier calls them in the library.
#ifndef BELUNE_BEZIER_KERNELS_KERNELS_H
#define BELUNE_BEZIER_KERNELS_KERNELS_H

#if defined(__FAST_MATH__)
#error "the conversion kernels are defined to the bit: never compile them with -ffast-math"
#endif

// Two doubles handled as one value: the kernels compute two rows side by
// side, one per lane; every lane operation is the ordinary double operation.
typedef double v2d __attribute__((vector_size(16)));

""")
    for name, shape, d, n, nmul in kernels:
        out.append("// %s, %d multiplications per component.\n" % (describe(shape, d, n), nmul))
        out.append("void %s(int nbrComp, const float* in, float* out);\n" % name)
    out.append("\n#endif\n")
    return "".join(out)


def emit_rows_data(kernels_data):
    out = [HEADER_NOTE]
    out.append("""// Every generated conversion kernel as data, for the tests: the node order
// the generator assumed (its own copy of the ordering rule) and every row
// with its terms in summation order (isControl 1: a stored control value,
// 0: a nodal value; coef: the weight as the kernel holds it; a term paired
// with the next is added to it before the pair joins the row's sum).
struct GenTerm {
    int node;
    int isControl;
    double coef;
    int pairedWithNext;  // 1: added to the next term before joining the sum
};
struct GenRow {
    int node;       // the row's output node
    int firstTerm;  // index into the kernel's term array
    int termCount;  // 0 for a vertex row (a copy)
};
struct GenKernel {
    const char* name;
    void (*kernel)(int, const float*, float*);
    int shape;
    int degree;
    int nodes;
    const int* lattice;  // nodes x coefficients, in node order
    const GenRow* rows;  // one per node, in node order
    const GenTerm* terms;
    int termCount;
};

""")
    table = []
    for name, shape, d, pts, rows in kernels_data:
        short = name[len("LagrangeToBezier"):]
        flat = [c for p in pts for c in p]
        out.append("static const int kGenLattice%s[] = {%s};\n" % (short, ",".join(map(str, flat))))
        terms = []
        rowdefs = []
        for k, r in enumerate(rows):
            if r is None:
                rowdefs.append("{%d,%d,0}" % (k, len(terms)))
                continue
            rowdefs.append("{%d,%d,%d}" % (k, len(terms), len(r)))
            for kind, j, w, paired in r:
                terms.append("{%d,%d,%s,%d}" % (j, 1 if kind == 'c' else 0, coef_literal(w),
                                                paired))
        out.append("static const GenRow kGenRows%s[] = {%s};\n" % (short, ",".join(rowdefs)))
        if terms:
            out.append("static const GenTerm kGenTerms%s[] = {\n" % short)
            for i in range(0, len(terms), 8):
                out.append(",".join(terms[i:i + 8]) + ",\n")
            out.append("};\n")
            tname = "kGenTerms%s" % short
        else:
            tname = "nullptr"
        table.append('    {"%s", %s, %d, %d, %d, kGenLattice%s, kGenRows%s, %s, %d},\n'
                     % (short, name, shape, d, len(pts), short, short, tname, len(terms)))
    out.append("\nstatic const GenKernel kGenKernels[] = {\n")
    out += table
    out.append("};\n")
    return "".join(out)


def write_if_changed(path, text):
    try:
        with open(path, encoding="utf-8") as fh:
            if fh.read() == text:
                return
    except FileNotFoundError:
        pass
    with open(path, "w", encoding="utf-8") as fh:
        fh.write(text)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    here = os.path.dirname(os.path.abspath(__file__))
    ap.add_argument("--root", default=os.path.dirname(os.path.dirname(here)))
    ap.add_argument("--only", help="generate only the kernels whose name contains this")
    args = ap.parse_args()
    kdir = os.path.join(args.root, "bezier", "kernels")
    os.makedirs(kdir, exist_ok=True)
    decls, data = [], []
    for name, shape, d in KERNELS:
        if args.only and args.only not in name:
            continue
        pts, ents, rows = kernel_rows(shape, d)
        code, nmul = emit_kernel(name, shape, d, pts, ents, rows)
        write_if_changed(os.path.join(kdir, name + ".cpp"), code)
        decls.append((name, shape, d, len(pts), nmul))
        data.append((name, shape, d, pts, rows))
        print("%-28s %5d nodes %7d multiplications" % (name, len(pts), nmul), file=sys.stderr)
    if args.only:
        return
    write_if_changed(os.path.join(kdir, "kernels.h"), emit_header(decls))
    write_if_changed(os.path.join(args.root, "tests", "bezier", "test_kernels_rows.inc"),
                     emit_rows_data(data))


if __name__ == "__main__":
    main()
