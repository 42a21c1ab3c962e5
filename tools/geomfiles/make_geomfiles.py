#!/usr/bin/env python3
"""Makes the small ASCII meshes that the geometry probe checks use.

    make_geomfiles.py OUTDIR

- cube-hex2.mesh: the unit cube as 2 x 2 x 2 hexahedra (27 vertices);
- unit-tet.mesh: the tetrahedron (0,0,0) (1,0,0) (0,1,0) (0,0,1);
- cube-tetp2-2.mesh: the unit cube as 2 x 2 x 2 cells of 6 P2 tetrahedra
  with straight edges;
- unit-tetp2.mesh: the unit tetrahedron as one P2 tetrahedron;
- no-vertices.mesh: a mesh without vertices.
Written with the independent keyword writer of tools/testfiles.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "testfiles"))
import kwfwrite as kw  # noqa: E402


def cube_cells(n):
    """The unit cube's grid of n x n x n cells: its vertices (lines of
    "Vertices") and, cell by cell, the vertex numbers of the cell's corners
    in the order of the reference hexahedron."""
    def vid(i, j, k):
        return 1 + i + (n + 1) * (j + (n + 1) * k)

    ver = [[i / n, j / n, k / n, 0] for k in range(n + 1) for j in range(n + 1) for i in range(n + 1)]
    corners = [(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0), (0, 0, 1), (1, 0, 1), (1, 1, 1), (0, 1, 1)]
    cells = [[vid(i + a, j + b, k + c) for a, b, c in corners]
             for k in range(n) for j in range(n) for i in range(n)]
    return ver, cells


def cube_hex(n):
    ver, cells = cube_cells(n)
    return [kw.Keyword("Vertices", ver), kw.Keyword("Hexahedra", [c + [1] for c in cells])]


def unit_tet():
    ver = [[0.0, 0.0, 0.0, 0], [1.0, 0.0, 0.0, 0], [0.0, 1.0, 0.0, 0], [0.0, 0.0, 1.0, 0]]
    return [kw.Keyword("Vertices", ver), kw.Keyword("Tetrahedra", [[1, 2, 3, 4, 1]])]


# The six tetrahedra of a cell around its diagonal from corner 0 to corner 6
# (corners as those of cube_hex), and the edges of a P2 tetrahedron in the
# order of its middle nodes.
CELL_TETS = [(0, 1, 2, 6), (0, 2, 3, 6), (0, 3, 7, 6), (0, 7, 4, 6), (0, 4, 5, 6), (0, 5, 1, 6)]
P2_EDGES = [(0, 1), (1, 2), (2, 0), (0, 3), (1, 3), (2, 3)]


def p2_tets(ver, tets):
    """The tetrahedra (vertex numbers from 1) raised to degree 2: a middle
    node per edge, shared, at the edge's middle, appended to ver."""
    mid = {}
    out = []
    for t in tets:
        row = list(t)
        for a, b in P2_EDGES:
            key = (min(t[a], t[b]), max(t[a], t[b]))
            if key not in mid:
                pa, pb = ver[key[0] - 1], ver[key[1] - 1]
                ver.append([(pa[c] + pb[c]) / 2 for c in range(3)] + [0])
                mid[key] = len(ver)
            row.append(mid[key])
        out.append(row + [1])
    return out


def cube_tet_p2(n):
    ver, cells = cube_cells(n)
    tets = [[v[q] for q in t] for v in cells for t in CELL_TETS]
    p2 = p2_tets(ver, tets)
    return [kw.Keyword("Vertices", ver), kw.Keyword("TetrahedraP2", p2)]


def unit_tet_p2():
    ver = [[0.0, 0.0, 0.0, 0], [1.0, 0.0, 0.0, 0], [0.0, 1.0, 0.0, 0], [0.0, 0.0, 1.0, 0]]
    p2 = p2_tets(ver, [(1, 2, 3, 4)])
    return [kw.Keyword("Vertices", ver), kw.Keyword("TetrahedraP2", p2)]


def main():
    if len(sys.argv) != 2:
        sys.stderr.write("usage: make_geomfiles.py OUTDIR\n")
        return 2
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    kw.write_file(os.path.join(out, "cube-hex2.mesh"), version=2, dim=3, keywords=cube_hex(2))
    kw.write_file(os.path.join(out, "unit-tet.mesh"), version=2, dim=3, keywords=unit_tet())
    kw.write_file(os.path.join(out, "cube-tetp2-2.mesh"), version=2, dim=3, keywords=cube_tet_p2(2))
    kw.write_file(os.path.join(out, "unit-tetp2.mesh"), version=2, dim=3, keywords=unit_tet_p2())
    kw.write_file(os.path.join(out, "no-vertices.mesh"), version=2, dim=3, keywords=[kw.Keyword("Vertices", [])])
    return 0


if __name__ == "__main__":
    sys.exit(main())
