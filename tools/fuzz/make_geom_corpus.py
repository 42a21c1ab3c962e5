#!/usr/bin/env python3
"""Makes the seed corpus of the geometry fuzz target.

    make_geom_corpus.py OUTDIR

Each seed is a mesh file and its solution file in the layout of
tests/support/geom_run_all.h: a byte of file kinds (bit 0 binary mesh, bit 1
binary solution), the mesh's length (4 bytes, little endian), the mesh, the
solution. The seeds are the mesh-library test files with their solutions
(every version and kind, planar and hostile files) and the geometry test
meshes with fields at the vertices and on the elements, and a cube of two
regions with its boundary as surface triangles.
"""
import os
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
TOOLS = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(TOOLS, "testfiles"))
sys.path.insert(0, os.path.join(TOOLS, "geomfiles"))
import kwfwrite as kw  # noqa: E402
import make_geomfiles as geom  # noqa: E402


def seed(mesh_name, mesh, sol_name, sol):
    flags = (1 if kw.is_binary_name(mesh_name) else 0) | (2 if sol_name and kw.is_binary_name(sol_name) else 0)
    return bytes([flags]) + struct.pack("<I", len(mesh)) + mesh + (sol or b"")


def library_seeds(files):
    """The mesh-library test files, each mesh with the solution of its name."""
    out = {}
    for root, _, names in os.walk(files):
        for name in sorted(names):
            stem, ext = os.path.splitext(name)
            if ext not in (".mesh", ".meshb"):
                continue
            with open(os.path.join(root, name), "rb") as f:
                mesh = f.read()
            sol_name = None
            for cand in ((stem + ".solb", stem + ".sol") if ext == ".meshb" else (stem + ".sol", stem + ".solb")):
                if os.path.exists(os.path.join(root, cand)):
                    sol_name = cand
                    break
            sol = b""
            if sol_name:
                with open(os.path.join(root, sol_name), "rb") as f:
                    sol = f.read()
            key = os.path.relpath(os.path.join(root, name), files).replace(os.sep, "-")
            out["lib-" + key] = seed(name, mesh, sol_name, sol)
    return out


def build(name, version, keywords):
    if kw.is_binary_name(name):
        return kw.build_binary(version, 3, keywords)[0]
    return kw.build_ascii(version, 3, keywords)


def geometry_seeds():
    """The geometry test meshes with fields on their vertices and elements."""
    out = {}
    cases = [("cube-hex2", geom.cube_hex(2), "SolAtHexahedra", None, 0),
             ("unit-tet", geom.unit_tet(), "SolAtTetrahedra", None, 0),
             ("cube-tetp2-2", geom.cube_tet_p2(2), "HOSolAtTetrahedraP2", 2, 10),
             ("unit-tetp2", geom.unit_tet_p2(), "HOSolAtTetrahedraP2", 2, 10)]
    for stem, kws, elt_kwd, deg, nodes in cases:
        nv = len(kws[0].lines)
        ne = len(kws[1].lines)
        sol = [kw.Keyword("SolAtVertices", [[0.1 * v, 1.0, -0.5 * v, 2.0] for v in range(nv)], types=[1, 2])]
        if deg:
            sol.append(kw.Keyword(elt_kwd, [[0.01 * (e + k) for k in range(nodes)] for e in range(ne)],
                                  types=[1], deg=deg, nodes=nodes))
        else:
            sol.append(kw.Keyword(elt_kwd, [[1.0 + e] for e in range(ne)], types=[1]))
        for mesh_name, sol_name, version in ((stem + ".meshb", stem + ".solb", 2), (stem + ".mesh", stem + ".sol", 3)):
            out["geom-" + mesh_name] = seed(mesh_name, build(mesh_name, version, kws), sol_name,
                                            build(sol_name, version, sol))
    # A cube of hexahedra in two regions with its boundary as surface
    # quadrilaterals, and of tetrahedra with triangles, turned at random.
    hexes = geom.cube_hex(2)
    hexes[1].lines = [row[:-1] + [1 + i % 2] for i, row in enumerate(hexes[1].lines)]
    quads = [[1, 2, 5, 4, 1], [2, 3, 6, 5, 1], [10, 13, 14, 11, 1], [4, 5, 14, 13, 1]]
    hexes.append(kw.Keyword("Quadrilaterals", quads))
    out["geom-two-regions.meshb"] = seed("two.meshb", build("two.meshb", 2, hexes), None, b"")
    return out


def main():
    if len(sys.argv) != 2:
        sys.stderr.write("usage: make_geom_corpus.py OUTDIR\n")
        return 2
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    seeds = geometry_seeds()
    with tempfile.TemporaryDirectory() as tmp:
        subprocess.run([sys.executable, os.path.join(TOOLS, "meshfiles", "make_meshfiles.py"), tmp], check=True,
                       stdout=subprocess.DEVNULL)
        seeds.update(library_seeds(tmp))
    for name, data in sorted(seeds.items()):
        with open(os.path.join(out, name + ".seed"), "wb") as f:
            f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
