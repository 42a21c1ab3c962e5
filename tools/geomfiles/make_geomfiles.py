#!/usr/bin/env python3
"""Makes the small ASCII meshes that the geometry probe checks use.

    make_geomfiles.py OUTDIR

- cube-hex2.mesh: the unit cube as 2 x 2 x 2 hexahedra (27 vertices);
- unit-tet.mesh: the tetrahedron (0,0,0) (1,0,0) (0,1,0) (0,0,1).
Written with the independent keyword writer of tools/testfiles.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "testfiles"))
import kwfwrite as kw  # noqa: E402


def cube_hex(n):
    def vid(i, j, k):
        return 1 + i + (n + 1) * (j + (n + 1) * k)

    ver = [[i / n, j / n, k / n, 0] for k in range(n + 1) for j in range(n + 1) for i in range(n + 1)]
    corners = [(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0), (0, 0, 1), (1, 0, 1), (1, 1, 1), (0, 1, 1)]
    hexes = []
    for k in range(n):
        for j in range(n):
            for i in range(n):
                hexes.append([vid(i + a, j + b, k + c) for a, b, c in corners] + [1])
    return [kw.Keyword("Vertices", ver), kw.Keyword("Hexahedra", hexes)]


def unit_tet():
    ver = [[0.0, 0.0, 0.0, 0], [1.0, 0.0, 0.0, 0], [0.0, 1.0, 0.0, 0], [0.0, 0.0, 1.0, 0]]
    return [kw.Keyword("Vertices", ver), kw.Keyword("Tetrahedra", [[1, 2, 3, 4, 1]])]


def main():
    if len(sys.argv) != 2:
        sys.stderr.write("usage: make_geomfiles.py OUTDIR\n")
        return 2
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    kw.write_file(os.path.join(out, "cube-hex2.mesh"), version=2, dim=3, keywords=cube_hex(2))
    kw.write_file(os.path.join(out, "unit-tet.mesh"), version=2, dim=3, keywords=unit_tet())
    return 0


if __name__ == "__main__":
    sys.exit(main())
