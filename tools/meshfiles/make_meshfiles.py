#!/usr/bin/env python3
"""Writes the mesh and solution files of the mesh-library tests.

    make_meshfiles.py OUTDIR

The files are written with the independent keyword writer of
tools/testfiles/kwfwrite.py, never with the library under test.

Node numbers of the element meshes encode lattice points: node j of element
e of degree d carries 1 + e - 1 + code(point), code = sum(coef[c] * (d+1)^c),
so that a test can decode which lattice point every loaded node stands for
and check it against the system's node order. The file lists the lattice
points of each element in reversed lexicographic order (itertools.product
order, reversed) and, in the "ordered" meshes, announces that order with the
node-ordering keywords.

OUTDIR receives:
  allkinds_vV.mesh, allkinds_vV.meshb (V = 1..4), allkinds_swap.meshb
        700 vertices, corners, two elements of each of the 28 kinds, every
        node-ordering keyword (plus "EdgesP1Ordering", which is not applied)
  allkinds_vV.sol, allkinds_vV.solb, allkinds_swap.solb
        "SolAtVertices" (scalar, vector, symmetric and full matrix), "Time",
        "Iterations", a "SolAt" and a "HOSolAt" keyword for every kind and
        degree, node positions for the P2 triangles
  noorder.mesh            the same elements without ordering keywords
  planar.mesh, planar.meshb, planar.sol, planar.solb   a 2-D mesh and fields
  refs.mesh               triangles of several references, invalid ones among
                          them, corners (one on a missing vertex)
  surface_v1.mesh, surface_v1.meshb, surface_v2.meshb, surface_planar.meshb
        300 vertices, 300 normals (three-dimensional ones), 100 triangles
        on vertices 1..100, 100 on 101..200, 100 on 201..300, corners
  novertex.mesh           a file without vertices
  onlyvertices.meshb      vertices and nothing else
  completion/onlyb.meshb, completion/onlya.mesh, completion/both.meshb,
  completion/both.mesh, completion/case.solb, completion/case.mesh
        name completion (both.meshb has 3 vertices, both.mesh 2)
  completion/run.mesh.d/planar.meshb, completion/run.mesh.d/planar.solb
        the planar mesh and solution in a folder whose name holds ".mesh"
  hostile/*.mesh[b], hostile/*.sol[b]   damaged or inconsistent files
  hostile/folder.mesh     a folder named as a mesh
  hostile/MANIFEST        NAME [SOLUTION] TEXT: the expected status text, "%s"
                          standing for the name given to the open ("-": any)
"""
import itertools
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "testfiles"))
import kwfwrite as kw  # noqa: E402

NBR_VER = 700

# shape name -> (element keyword by degree, ordering keyword by degree,
#                HOSolAt keyword by degree, SolAt keyword, letter)
SHAPES = {
    "edge": (["Edges", "EdgesP2", "EdgesP3", "EdgesP4"],
             [None, "EdgesP2Ordering", "EdgesP3Ordering", "EdgesP4Ordering"],
             ["HOSolAtEdgesP1", "HOSolAtEdgesP2", "HOSolAtEdgesP3", "HOSolAtEdgesP4"],
             "SolAtEdges"),
    "tri": (["Triangles", "TrianglesP2", "TrianglesP3", "TrianglesP4"],
            ["TrianglesP1Ordering", "TrianglesP2Ordering", "TrianglesP3Ordering",
             "TrianglesP4Ordering"],
            ["HOSolAtTrianglesP1", "HOSolAtTrianglesP2", "HOSolAtTrianglesP3",
             "HOSolAtTrianglesP4"],
            "SolAtTriangles"),
    "quad": (["Quadrilaterals", "QuadrilateralsQ2", "QuadrilateralsQ3", "QuadrilateralsQ4"],
             [None, "QuadrilateralsQ2Ordering", "QuadrilateralsQ3Ordering",
              "QuadrilateralsQ4Ordering"],
             ["HOSolAtQuadrilateralsQ1", "HOSolAtQuadrilateralsQ2", "HOSolAtQuadrilateralsQ3",
              "HOSolAtQuadrilateralsQ4"],
             "SolAtQuadrilaterals"),
    "tet": (["Tetrahedra", "TetrahedraP2", "TetrahedraP3", "TetrahedraP4"],
            [None, "TetrahedraP2Ordering", "TetrahedraP3Ordering", "TetrahedraP4Ordering"],
            ["HOSolAtTetrahedraP1", "HOSolAtTetrahedraP2", "HOSolAtTetrahedraP3",
             "HOSolAtTetrahedraP4"],
            "SolAtTetrahedra"),
    "pyr": (["Pyramids", "PyramidsP2", "PyramidsP3", "PyramidsP4"],
            [None, "PyramidsP2Ordering", "PyramidsP3Ordering", "PyramidsP4Ordering"],
            ["HOSolAtPyramidsP1", "HOSolAtPyramidsP2", "HOSolAtPyramidsP3",
             "HOSolAtPyramidsP4"],
            "SolAtPyramids"),
    "pri": (["Prisms", "PrismsP2", "PrismsP3", "PrismsP4"],
            [None, "PrismsP2Ordering", "PrismsP3Ordering", "PrismsP4Ordering"],
            ["HOSolAtPrismsP1", "HOSolAtPrismsP2", "HOSolAtPrismsP3", "HOSolAtPrismsP4"],
            "SolAtPrisms"),
    "hex": (["Hexahedra", "HexahedraQ2", "HexahedraQ3", "HexahedraQ4"],
            [None, "HexahedraQ2Ordering", "HexahedraQ3Ordering", "HexahedraQ4Ordering"],
            ["HOSolAtHexahedraQ1", "HOSolAtHexahedraQ2", "HOSolAtHexahedraQ3",
             "HOSolAtHexahedraQ4"],
            "SolAtHexahedra"),
}


def lattice(shape, d):
    """Every lattice point of the shape at degree d, in itertools.product
    order (first coefficient most significant)."""
    r = range(d + 1)
    if shape == "edge":
        return [(a,) for a in r]
    if shape == "tri":
        return [p for p in itertools.product(r, r, r) if sum(p) == d]
    if shape == "quad":
        return list(itertools.product(r, r))
    if shape == "tet":
        return [p for p in itertools.product(r, r, r, r) if sum(p) == d]
    if shape == "pyr":
        return [(x, y, z) for x, y, z in itertools.product(r, r, r) if x <= d - z and y <= d - z]
    if shape == "pri":
        return [p for p in itertools.product(r, r, r, r) if p[0] + p[1] + p[2] == d]
    return list(itertools.product(r, r, r))


def code(point, d):
    return sum(c * (d + 1) ** i for i, c in enumerate(point))


def file_order(shape, d):
    return list(reversed(lattice(shape, d)))


def element_lines(shape, d):
    """Two elements; element e's node for point p is e + code(p)."""
    pts = file_order(shape, d)
    return [[e + code(p, d) for p in pts] + [10 * e + d] for e in (1, 2)]


def vertices(n=NBR_VER, dim=3):
    out = []
    for i in range(1, n + 1):
        xyz = [0.25 * i, 1.0 - 0.5 * (i % 7), 0.125 * (i % 11) - 3.0][:dim]
        out.append(xyz + [i % 3 + 1])
    return out


def element_keywords(ordered):
    kws = []
    for shape, (names, orderings, _, _) in SHAPES.items():
        for d in range(1, 5):
            kws.append(kw.Keyword(names[d - 1], element_lines(shape, d)))
            if ordered and orderings[d - 1]:
                kws.append(kw.Keyword(orderings[d - 1], [list(p) for p in file_order(shape, d)]))
    if ordered:
        # not applied by the loader: edges of degree 1 keep the file order
        kws.append(kw.Keyword("EdgesP1Ordering", [[1], [0]]))
    return kws


def mesh_keywords(ordered=True):
    kws = [kw.Keyword("Vertices", vertices())]
    kws.append(kw.Keyword("Corners", [[5], [700], [1]]))
    kws += element_keywords(ordered)
    return kws


# ---------------------------------------------------------------- solutions

def width(t, dim):
    return {1: 1, 2: dim, 3: dim * (dim + 1) // 2, 4: dim * dim}[t]


def nodes_of(shape, deg):
    return len(lattice(shape, deg))


def sol_value(e, k, f, c):
    """Value of component c of node k of field f of entity e."""
    return e + 0.01 * k + 0.125 * c + 100.0 * f


def sol_lines(n, types, nodes, dim):
    lines = []
    for e in range(1, n + 1):
        line = []
        for k in range(nodes):
            for f, t in enumerate(types):
                line += [sol_value(e, k, f, c) for c in range(width(t, dim))]
        lines.append(line)
    return lines


def solution_keywords(dim=3, n_ver=NBR_VER, n_elt=2):
    kws = [kw.Keyword("Time", [[2.5]]), kw.Keyword("Iterations", [[17]]),
           kw.Keyword("SolAtVertices", sol_lines(n_ver, [1, 2, 3, 4], 1, dim), types=[1, 2, 3, 4])]
    for shape, (_, _, hosol, solat) in SHAPES.items():
        kws.append(kw.Keyword(solat, sol_lines(n_elt, [2, 1], 1, dim), types=[2, 1]))
        for d in range(1, 5):
            # solution degree: d for the first kinds, d + 1 for prisms and hexahedra
            sdeg = d + 1 if shape in ("pri", "hex") and d < 4 else d
            nn = nodes_of(shape, sdeg)
            kws.append(kw.Keyword(hosol[d - 1], sol_lines(n_elt, [1], nn, dim), types=[1],
                                  deg=sdeg, nodes=nn))
    kws.append(kw.Keyword("HOSolAtTrianglesP2NodesPositions",
                          [[0.5, 0.25, 0.25]] * nodes_of("tri", 2)))
    return kws


# ---------------------------------------------------------------- 2-D mesh

def planar_keywords():
    ver = [[0, 0, 1], [1, 0, 1], [2, 0, 2], [0, 1, 1], [1, 1, 3], [2, 1, 2]]
    return [kw.Keyword("Vertices", ver),
            kw.Keyword("Triangles", [[1, 2, 5, 4], [1, 5, 4, 4]]),
            kw.Keyword("Quadrilaterals", [[2, 3, 6, 5, 8]]),
            kw.Keyword("Edges", [[1, 2, 1], [2, 3, 1], [3, 6, 2]])]


def planar_solution():
    return [kw.Keyword("SolAtVertices", sol_lines(6, [2, 3, 4], 1, 2), types=[2, 3, 4]),
            kw.Keyword("SolAtTriangles", sol_lines(2, [1], 1, 2), types=[1])]


# ---------------------------------------------------------------- surfaces

def surface_keywords(dim=3):
    """Three strips of 100 triangles, strip s on vertices 100 s + 1 .. 100 s +
    100; normal i is (i, -i, 0.5 i) in 3-D."""
    ver = vertices(300, dim)
    tri = []
    for s in range(3):
        for t in range(100):
            a = 100 * s + 1 + t % 98
            tri.append([a, a + 1, a + 2, s + 1])
    kws = [kw.Keyword("Vertices", ver), kw.Keyword("Triangles", tri),
           kw.Keyword("Corners", [[1], [150]])]
    if dim == 3:
        kws.append(kw.Keyword("Normals", [[float(i), -float(i), 0.5 * i] for i in range(1, 301)]))
    return kws


# ---------------------------------------------------------------- grouping

def refs_keywords():
    ver = [[float(i), float(i % 3), 0.0, i] for i in range(1, 9)]
    tri = [[1, 2, 3, 4], [2, 3, 4, 2], [3, 4, 9, 4], [1, 5, 6, 7], [6, 7, 8, 2],
           [0, 1, 2, 7], [7, 8, 1, 4], [4, 5, 6, 11]]
    return [kw.Keyword("Vertices", ver),
            kw.Keyword("Corners", [[2], [9], [8]]),
            kw.Keyword("Triangles", tri),
            kw.Keyword("Edges", [[1, 2, 3], [2, 3, 3]])]


# ---------------------------------------------------------------- hostile

def small_keywords():
    return [kw.Keyword("Vertices", vertices(30)),
            kw.Keyword("Triangles", [[1, 2, 3, 1], [2, 3, 4, 1]] * 20),
            kw.Keyword("TrianglesP2", [[1, 2, 3, 4, 5, 6, 1]] * 3)]


def hostile(out):
    hdir = os.path.join(out, "hostile")
    os.makedirs(hdir, exist_ok=True)
    manifest = []

    def write(name, kws, version=2, dim=3, **extra):
        kw.write_file(os.path.join(hdir, name), version, dim, kws, **extra)

    # truncated binary mesh: cut inside the triangle block
    data, recs = kw.build_binary(2, 3, small_keywords())
    tri = [r for r in recs if r["code"] == 6][0]
    with open(os.path.join(hdir, "truncated.meshb"), "wb") as f:
        f.write(data[:tri["data"] + 100])
    manifest.append(("truncated.meshb",
                     "Cannot open mesh file %s: truncated file: a record lies beyond its end\n"))

    # a count far beyond the file
    kws = small_keywords()
    kws[1].count = 2000000000
    too_many = "Cannot open mesh file %s: a keyword announces more lines than the file holds\n"
    write("hugecount.meshb", kws)
    manifest.append(("hugecount.meshb", too_many))
    write("hugecount.mesh", kws)
    manifest.append(("hugecount.mesh", too_many))

    # numbers that do not fit in 32 bits: in the header, and as a node
    text = kw.build_ascii(2, 3, small_keywords()).decode()
    with open(os.path.join(hdir, "dimwrap.mesh"), "w") as f:
        f.write(text.replace("Dimension 3", "Dimension 4294967299"))
    manifest.append(("dimwrap.mesh", "Cannot open mesh file %s: a number cannot be read\n"))
    with open(os.path.join(hdir, "nodewrap.mesh"), "w") as f:
        f.write(text.replace("\nTriangles\n40\n1 2 3 1", "\nTriangles\n40\n1 4294967298 3 1"))
    manifest.append(("nodewrap.mesh", "Cannot read keyword Triangles of mesh file %s\n"))
    # the binary twin: version 4 stores the node in 64 bits
    kws = small_keywords()
    kws[1].lines[0][1] = 4294967298
    write("nodewrap_v4.meshb", kws, version=4)
    manifest.append(("nodewrap_v4.meshb", "Cannot read keyword Triangles of mesh file %s\n"))

    # not a regular file
    os.makedirs(os.path.join(hdir, "folder.mesh"), exist_ok=True)
    manifest.append(("folder.mesh", "Cannot open mesh file %s: not a regular file\n"))

    # ordering keyword with too few lines
    kws = small_keywords() + [kw.Keyword("TrianglesP2Ordering", [[2, 0, 0], [0, 2, 0]])]
    write("shortordering.mesh", kws)
    manifest.append(("shortordering.mesh",
                     "Invalid node ordering TrianglesP2Ordering: 2 lines, 6 expected\n"))

    # ordering rows that are not the nodes of a P2 triangle
    bad = [[2, 0, 0], [0, 2, 0], [0, 0, 2], [1, 1, 0], [1, 1, 0], [1, 0, 1]]
    write("badordering.meshb", small_keywords() + [kw.Keyword("TrianglesP2Ordering", bad)])
    manifest.append(("badordering.meshb",
                     "Invalid node ordering TrianglesP2Ordering: not a permutation of the 6 "
                     "nodes of TrianglesP2\n"))

    # solutions against planar.mesh
    base = os.path.join("..", "planar.mesh")
    write("dim3.sol", [kw.Keyword("SolAtVertices", sol_lines(6, [1], 1, 3), types=[1])])
    manifest.append(("dim3.sol", base, "Invalid solution dimension 3 should be 2 \n"))
    write("count.sol", [kw.Keyword("SolAtVertices", sol_lines(6, [1], 1, 2), types=[1]),
                        kw.Keyword("SolAtTriangles", sol_lines(2, [1], 1, 2), types=[1]),
                        kw.Keyword("SolAtQuadrilaterals", sol_lines(3, [1], 1, 2), types=[1])],
          dim=2)
    manifest.append(("count.sol", base,
                     "Invalid number of solution  3 should be 1 for solAtQuadrilaterals \n"))
    write("hocount.solb", [kw.Keyword("HOSolAtTrianglesP1", sol_lines(1, [1], 3, 2), types=[1],
                                      deg=1, nodes=3)], dim=2)
    manifest.append(("hocount.solb", base,
                     "Invalid number of solution  1 should be 2 for HosolAtTrianglesP1 \n"))
    write("degree.sol", [kw.Keyword("HOSolAtTrianglesP1", sol_lines(2, [1], 1, 2), types=[1],
                                    deg=11, nodes=1)], dim=2)
    manifest.append(("degree.sol", base,
                     "Invalid solution degree  11 should be in [0 10] for HosolAtTrianglesP1 \n"))
    write("nodes.solb", [kw.Keyword("HOSolAtTrianglesP1", sol_lines(2, [1], 4, 2), types=[1],
                                    deg=2, nodes=4)], dim=2)
    manifest.append(("nodes.solb", base,
                     "Invalid number of solution nodes  4 should be 6 for HosolAtTrianglesP1 \n"))
    write("positions.sol", [kw.Keyword("HOSolAtTrianglesP1", sol_lines(2, [1], 3, 2), types=[1],
                                       deg=1, nodes=3),
                            kw.Keyword("HOSolAtTrianglesP1NodesPositions",
                                       [[1.0, 0.0, 0.0]] * 4)], dim=2)
    manifest.append(("positions.sol", base,
                     "Invalid number of solution reference nodes  4 should be 3 for "
                     "HosolAtTrianglesP1NodesPositions \n"))
    data, recs = kw.build_binary(2, 2, [kw.Keyword("SolAtVertices", sol_lines(6, [2], 1, 2),
                                                   types=[2])])
    sol = [r for r in recs if r["code"] == 62][0]
    with open(os.path.join(hdir, "truncated.solb"), "wb") as f:
        f.write(data[:sol["data"] + 40])
    manifest.append(("truncated.solb", base,
                     "Cannot open solution file %s: truncated file: a record lies beyond its end\n"))

    with open(os.path.join(hdir, "MANIFEST"), "w") as f:
        for row in manifest:
            f.write("\t".join(row).replace("\n", "\\n") + "\n")


def main(out):
    os.makedirs(out, exist_ok=True)
    for v in range(1, 5):
        kw.write_file(os.path.join(out, "allkinds_v%d.mesh" % v), v, 3, mesh_keywords())
        kw.write_file(os.path.join(out, "allkinds_v%d.meshb" % v), v, 3, mesh_keywords())
        kw.write_file(os.path.join(out, "allkinds_v%d.sol" % v), v, 3, solution_keywords())
        kw.write_file(os.path.join(out, "allkinds_v%d.solb" % v), v, 3, solution_keywords())
    kw.write_file(os.path.join(out, "allkinds_swap.meshb"), 3, 3, mesh_keywords(), byteorder=">")
    kw.write_file(os.path.join(out, "allkinds_swap.solb"), 3, 3, solution_keywords(),
                  byteorder=">")
    kw.write_file(os.path.join(out, "noorder.mesh"), 2, 3, mesh_keywords(ordered=False))
    for name in ("planar.mesh", "planar.meshb"):
        kw.write_file(os.path.join(out, name), 2, 2, planar_keywords())
    for name in ("planar.sol", "planar.solb"):
        kw.write_file(os.path.join(out, name), 2, 2, planar_solution())
    kw.write_file(os.path.join(out, "refs.mesh"), 2, 3, refs_keywords())
    kw.write_file(os.path.join(out, "surface_v1.mesh"), 1, 3, surface_keywords())
    kw.write_file(os.path.join(out, "surface_v1.meshb"), 1, 3, surface_keywords())
    kw.write_file(os.path.join(out, "surface_v2.meshb"), 2, 3, surface_keywords())
    kw.write_file(os.path.join(out, "surface_planar.meshb"), 2, 2, surface_keywords(2))
    kw.write_file(os.path.join(out, "novertex.mesh"), 2, 3,
                  [kw.Keyword("Triangles", [[1, 2, 3, 1]])])
    kw.write_file(os.path.join(out, "onlyvertices.meshb"), 2, 3,
                  [kw.Keyword("Vertices", vertices(4))])

    comp = os.path.join(out, "completion")
    os.makedirs(comp, exist_ok=True)
    kw.write_file(os.path.join(comp, "onlyb.meshb"), 2, 3, [kw.Keyword("Vertices", vertices(1))])
    kw.write_file(os.path.join(comp, "onlya.mesh"), 2, 3, [kw.Keyword("Vertices", vertices(1))])
    kw.write_file(os.path.join(comp, "both.meshb"), 2, 3, [kw.Keyword("Vertices", vertices(3))])
    kw.write_file(os.path.join(comp, "both.mesh"), 2, 3, [kw.Keyword("Vertices", vertices(2))])
    kw.write_file(os.path.join(comp, "case.mesh"), 2, 3, [kw.Keyword("Vertices", vertices(2))])
    kw.write_file(os.path.join(comp, "case.solb"), 2, 3,
                  [kw.Keyword("SolAtVertices", sol_lines(2, [1], 1, 3), types=[1])])
    folder = os.path.join(comp, "run.mesh.d")
    os.makedirs(folder, exist_ok=True)
    kw.write_file(os.path.join(folder, "planar.meshb"), 2, 2, planar_keywords())
    kw.write_file(os.path.join(folder, "planar.solb"), 2, 2, planar_solution())
    hostile(out)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.stderr.write("usage: make_meshfiles.py OUTDIR\n")
        sys.exit(2)
    main(sys.argv[1])
