#!/usr/bin/env python3
"""Writes the bundled curved sample: a half ring of P3 triangles with a field
of degree 4.

    make_sample.py [OUTDIR]     (default: samples/ of the repository)

OUTDIR receives ring.mesh and ring.sol (ASCII, format version 2, dimension
2) and ring.data, the view to show them in (the field switched on). The half ring 0.5 <= r <= 1, 0 <= theta <= pi is cut into 4 sectors and
2 layers of cells in (r, theta); each cell is split into two triangles of
degree 3 whose nodes lie on the polar map of the cell's parameter lattice,
so every edge along a circle is a circular arc and every diagonal a spiral:
the elements are visibly curved. The inner and outer arcs are also given as
P3 edges (references 1 and 2); the triangles carry the reference of their
layer. The half ring is twice as wide as high, so the whole of it fits the
default view below the palette bar.

The field f = cos(4 theta) + 2 (r - 3/4) is given per triangle at the 15
nodes of degree 4 ("HOSolAtTrianglesP3", degree 4): it runs through a whole
period of the colour map within every sector and is coloured per pixel.

Node order of a triangle of degree d (the order the reader expects): the
three vertices, the inner nodes of edges 01, 12, 20 (each from its first
vertex), then the inner nodes as a triangle of degree d - 3, recursively.
"""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tools", "testfiles"))
import kwfwrite as kw  # noqa: E402

SECTORS = 4
LAYERS = 2
R_IN, R_OUT = 0.5, 1.0
GEOM_DEG = 3
FIELD_DEG = 4


def triangle_order(d, off=0):
    """Barycentric lattice coefficients (l0, l1, l2), sum d + 3 off, in node order."""
    if d < 0:
        return []
    if d == 0:
        return [(off, off, off)]
    out = [(d + off, off, off), (off, d + off, off), (off, off, d + off)]
    out += [(d - k + off, k + off, off) for k in range(1, d)]
    out += [(off, d - k + off, k + off) for k in range(1, d)]
    out += [(k + off, off, d - k + off) for k in range(1, d)]
    return out + triangle_order(d - 3, off + 1)


def polar(a, b):
    """Point of the half ring at parameter (a, b): a from 0 (inner) to
    LAYERS, b from 0 to SECTORS around."""
    r = R_IN + (R_OUT - R_IN) * a / LAYERS
    t = math.pi * b / SECTORS
    return r * math.cos(t), r * math.sin(t)


def field(x, y):
    return math.cos(4.0 * math.atan2(y, x)) + 2.0 * (math.hypot(x, y) - 0.75)


def main():
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "samples")
    fine = GEOM_DEG  # lattice steps per cell side
    vertices = []    # [x, y, ref]
    index = {}       # fine lattice point (a, b) -> vertex number

    def vertex(a, b):
        key = (a, b)
        if key not in index:
            x, y = polar(a / fine, b / fine)
            vertices.append([x, y, 0])
            index[key] = len(vertices)
        return index[key]

    # Cell corners in (a, b) cell units; two triangles per cell, both turning
    # counter-clockwise in the plane.
    triangles, values = [], []
    for layer in range(LAYERS):
        for sector in range(SECTORS):
            c00, c10 = (layer, sector), (layer + 1, sector)
            c11, c01 = (layer + 1, sector + 1), (layer, sector + 1)
            for corners in ((c00, c10, c11), (c00, c11, c01)):
                nodes = []
                for lat in triangle_order(GEOM_DEG):
                    a = sum(l * c[0] for l, c in zip(lat, corners))
                    b = sum(l * c[1] for l, c in zip(lat, corners))
                    nodes.append(vertex(a, b))
                triangles.append(nodes + [layer + 1])
                row = []
                for lat in triangle_order(FIELD_DEG):
                    a = sum(l * c[0] for l, c in zip(lat, corners)) / FIELD_DEG
                    b = sum(l * c[1] for l, c in zip(lat, corners)) / FIELD_DEG
                    row.append(field(*polar(a, b)))
                values.append(row)

    # The inner (a = 0) and outer (a = LAYERS) arcs as P3 edges.
    edges = []
    for ref, a in ((1, 0), (2, LAYERS * fine)):
        for sector in range(SECTORS):
            b0 = sector * fine
            edges.append([vertex(a, b0), vertex(a, b0 + fine)] +
                         [vertex(a, b0 + k) for k in range(1, fine)] + [ref])

    nodes_per_field = len(triangle_order(FIELD_DEG))
    kw.write_file(os.path.join(out_dir, "ring.mesh"), 2, 2, [
        kw.Keyword("Vertices", vertices),
        kw.Keyword("EdgesP3", edges),
        kw.Keyword("TrianglesP3", triangles),
    ])
    kw.write_file(os.path.join(out_dir, "ring.sol"), 2, 2, [
        kw.Keyword("HOSolAtTrianglesP3", values, types=[1], deg=FIELD_DEG, nodes=nodes_per_field),
    ])
    # The view-state file of the sample: the field and its palette bar shown.
    with open(os.path.join(out_dir, "ring.data"), "w") as f:
        f.write("SolOn\n1\nPalOn\n1\n")


if __name__ == "__main__":
    main()
