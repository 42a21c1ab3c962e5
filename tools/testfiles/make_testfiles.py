#!/usr/bin/env python3
"""Makes the keyword-file test set with the independent writer kwfwrite.

    make_testfiles.py OUTDIR            test files, hostile files, expectations
    make_testfiles.py --samples DIR     the bundled samples cube.meshb, cube.mesh

OUTDIR receives:
  cube_vV.mesh, cube_vV.meshb, cube_vV_swap.meshb   the same mesh, V = 1..4
  cube_vV.sol, cube_vV.solb, cube_vV_swap.solb      its solution
  square2d.mesh, square2d.meshb                     a 2-D mesh
  wide.sol, wide.solb, wide_v1_swap.solb            9000 reals per line
  many.mesh, many.meshb                             25,000 and 20,000 lines
  bigint_v4.mesh, bigint_v4.meshb                   integers beyond 32 bits
  byteflow_vV.mesh, byteflow_vV.meshb, byteflow_vV_swap.meshb (V = 2, 4)
        "ByteFlow" holding the 8 bytes "ABCDEFGH" (and 4 zero bytes), its
        words as a machine of the file's byte order held them
  cube.mesh.expect, cube.sol.expect, square2d.expect, wide.expect
        every keyword's lines: "CODE NMBLIN NMBVAL" then one line of values
        per file line (reals in full precision)
  hostile/*                                         damaged files
  hostile/folder.mesh                               a folder named as a mesh
  hostile/nodewrap_v4.meshb, nodewrap_v4_swap.meshb, nodewrap_v4.mesh
        integers that do not fit 32 bits (see nodewrap_keywords)
  hostile/surplusvalues.mesh   values after the last line of "Tetrahedra"
  hostile/MANIFEST   one line per damaged file: NAME open | NAME refuse CODE
"""
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kwfwrite as kw  # noqa: E402

# Reference node order of a P2 triangle used by the tests, as lattice
# coordinates (barycentric times the degree): vertices then edge midpoints.
P2_TRIANGLE_NODES = [(2, 0, 0), (0, 2, 0), (0, 0, 2), (1, 1, 0), (0, 1, 1), (1, 0, 1)]
# The order in which the test files list the nodes: file node j is system
# node FILE_TO_SYSTEM[j].
FILE_TO_SYSTEM = [2, 0, 1, 5, 3, 4]


def cube_vertices():
    out = []
    n = 0
    for k in range(3):
        for j in range(3):
            for i in range(3):
                out.append([0.55 * i + 0.1, j / 3.0, 7.77 * k - 1e-3, n % 4])
                n += 1
    return out


def v(i, j, k):
    return 1 + i + 3 * (j + 3 * k)


def cube_keywords():
    tri = [[v(0, 0, 0), v(2, 0, 0), v(2, 2, 0), 1], [v(0, 0, 0), v(2, 2, 0), v(0, 2, 0), 1],
           [v(0, 0, 2), v(2, 0, 2), v(2, 2, 2), 2], [v(0, 0, 2), v(2, 2, 2), v(0, 2, 2), -3]]
    # P2 triangles given in system order, then written in the file's order.
    p2_sys = [[v(0, 0, 0), v(2, 0, 0), v(0, 2, 0), v(1, 0, 0), v(1, 1, 0), v(0, 1, 0), 5],
              [v(2, 0, 0), v(2, 2, 0), v(0, 2, 0), v(2, 1, 0), v(1, 2, 0), v(1, 1, 0), 6]]
    p2_file = [[line[s] for s in FILE_TO_SYSTEM] + [line[6]] for line in p2_sys]
    return [
        kw.Keyword("Vertices", cube_vertices()),
        kw.Keyword("Comments", [["Vertices 1000000 Triangles"], ["End Edges 3 # not a comment"]]),
        kw.Keyword("Edges", [[v(0, 0, 0), v(2, 0, 0), 1], [v(2, 0, 0), v(2, 2, 0), 2],
                             [v(2, 2, 0), v(0, 2, 0), 3], [v(0, 2, 0), v(0, 0, 0), 2147483647]]),
        kw.Keyword("Triangles", tri),
        kw.Keyword("Quadrilaterals", [[v(0, 0, 0), v(2, 0, 0), v(2, 0, 2), v(0, 0, 2), 4],
                                      [v(2, 0, 0), v(2, 2, 0), v(2, 2, 2), v(2, 0, 2), 4],
                                      [v(0, 2, 0), v(2, 2, 0), v(2, 2, 2), v(0, 2, 2), 0]]),
        kw.Keyword("Tetrahedra", [[v(0, 0, 0), v(2, 0, 0), v(0, 2, 0), v(0, 0, 2), 1],
                                  [v(2, 0, 0), v(2, 2, 0), v(0, 2, 0), v(2, 2, 2), 1],
                                  [v(1, 1, 1), v(2, 2, 2), v(0, 0, 2), v(2, 0, 2), 2],
                                  [v(1, 1, 1), v(0, 2, 2), v(0, 0, 2), v(2, 2, 2), 2],
                                  [v(1, 1, 1), v(0, 0, 0), v(2, 2, 2), v(2, 0, 0), 3]]),
        kw.Keyword("Hexahedra", [[v(0, 0, 0), v(2, 0, 0), v(2, 2, 0), v(0, 2, 0),
                                  v(0, 0, 2), v(2, 0, 2), v(2, 2, 2), v(0, 2, 2), 9]]),
        kw.Keyword("Corners", [[v(i, j, k)] for k in (0, 2) for j in (0, 2) for i in (0, 2)]),
        kw.Keyword("TrianglesP2Ordering", [list(P2_TRIANGLE_NODES[s]) for s in FILE_TO_SYSTEM]),
        kw.Keyword("TrianglesP2", p2_file),
        kw.Keyword("Time", [[0.125]]),
    ]


def cube_solution_keywords():
    verts = cube_vertices()
    sol = [[x * y - z, x, -y, z * 0.5] for x, y, z, _ in verts]
    ho = [[0.1 * (e + 1) + n * 1.0 / 7 for n in range(6)] for e in range(2)]
    return [
        kw.Keyword("Iterations", [[42]]),
        kw.Keyword("Time", [[3.25]]),
        kw.Keyword("SolAtVertices", sol, types=[1, 2]),
        # A field type outside 1..4 adds no values: 1 value per line.
        kw.Keyword("SolAtTriangles", [[1.5], [-2.5], [1e-300], [6.02e23]], types=[1, 7]),
        kw.Keyword("HOSolAtTrianglesP2", ho, types=[1], deg=2, nodes=6),
        # One node per entity: a line like a plain solution line.
        kw.Keyword("HOSolAtEdgesP1", [[0.5, 1.5, 2.5]], types=[2], deg=1, nodes=1),
    ]


def square_keywords():
    pts = [[0.0, 0.0, 1], [1.0, 0.0, 1], [1.0, 1.0, 2], [0.0, 1.0, 2], [0.5, 0.5, 3]]
    return [
        kw.Keyword("Vertices", pts),
        kw.Keyword("Triangles", [[1, 2, 5, 1], [2, 3, 5, 1], [3, 4, 5, 2], [4, 1, 5, 2]]),
        kw.Keyword("BoundingBox", [[0.0, 0.0, 1.0, 1.0]]),
    ]


def wide_keywords():
    # 1000 matrix fields in 3-D: 9000 reals per line, the largest line.
    lines = [[(l + 1) * 1e-3 * i - 3.0 for i in range(9000)] for l in range(3)]
    return [kw.Keyword("SolAtVertices", lines, types=[4] * 1000)]


BYTE_FLOW = b"ABCDEFGH"


def byteflow_keywords(byteorder):
    """The words that hold BYTE_FLOW (padded to 3 words) in the memory of a
    machine of that byte order, and the byte count first."""
    padded = BYTE_FLOW + b"\0" * 4
    words = [struct.unpack(byteorder + "i", padded[i:i + 4])[0] for i in range(0, 12, 4)]
    return [kw.Keyword("ByteFlow", [[len(BYTE_FLOW)]] + [[w] for w in words])]


def write_expect(path, dim, keywords):
    with open(path, "w") as f:
        for k in keywords:
            letters = k.letters(dim)
            if "c" in letters:
                continue
            f.write("%d %d %d\n" % (k.code, len(k.lines), len(letters)))
            for line in k.lines:
                vals = iter(line)
                out = []
                for ch in letters:
                    if ch == "i":
                        out.append("%d" % next(vals))
                    elif ch == "r":
                        out.append(repr(float(next(vals))))
                    else:
                        out.append("0")  # an "n" letter receives nothing
                f.write(" ".join(out) + "\n")


def write_set(outdir, stem, ext, dim, keywords, versions=(1, 2, 3, 4)):
    for ver in versions:
        kw.write_file(os.path.join(outdir, "%s_v%d.%s" % (stem, ver, ext)), ver, dim, keywords)
        kw.write_file(os.path.join(outdir, "%s_v%d.%sb" % (stem, ver, ext)), ver, dim, keywords)
        kw.write_file(os.path.join(outdir, "%s_v%d_swap.%sb" % (stem, ver, ext)), ver, dim, keywords,
                      byteorder=">")


def patched(data, off, fmt, value):
    """A copy of data with one little-endian value packed at off."""
    b = bytearray(data)
    struct.pack_into("<" + fmt, b, off, value)
    return bytes(b)


# Line of "Edges" whose second node, 2^32 + 2, would wrap to node 2 in a
# 32-bit slot; it lies past the first 10,000-line block of a binary read.
NODEWRAP_LINE = 10004


def nodewrap_keywords():
    """Edges whose line NODEWRAP_LINE holds 2^32 + 2, and TrianglesP2 whose
    second line holds -(2^31) - 1 (2^31 - 1 in its low 32 bits) as its
    fourth node. Line t of Edges (from 1) is otherwise 1 + (t-1) % 3,
    1 + t % 3, (t-1) % 5."""
    edges = [[1 + i % 3, 1 + (i + 1) % 3, i % 5] for i in range(10010)]
    edges[NODEWRAP_LINE - 1][1] = 2**32 + 2
    return [kw.Keyword("Vertices", [[0.0, 0.0, 0.0, 0], [1.0, 0.0, 0.0, 0], [0.0, 1.0, 0.0, 0]]),
            kw.Keyword("Edges", edges),
            kw.Keyword("TrianglesP2", [[1, 2, 3, 4, 5, 6, 7], [11, 12, 13, -(2**31) - 1, 15, 16, 17]])]


def hostile(outdir):
    hdir = os.path.join(outdir, "hostile")
    os.makedirs(hdir, exist_ok=True)
    manifest = []

    def put(name, data, expect):
        with open(os.path.join(hdir, name), "wb") as f:
            f.write(data)
        manifest.append("%s %s" % (name, expect))

    mesh = cube_keywords()
    sol = cube_solution_keywords()
    for ver in (2, 4):
        data, recs = kw.build_binary(ver, 3, mesh)
        rec = {r["code"]: r for r in recs}
        cw = "q" if ver >= 4 else "i"
        pw = "q" if ver >= 3 else "i"
        tag = "v%d" % ver

        # Cut inside the header, inside a record header, inside the data, before End.
        for cut in (3, 6, 14, rec[4]["data"] + 10, rec[8]["data"] + 3, len(data) - 2):
            put("trunc_%s_%d.meshb" % (tag, cut), data[:cut], "refuse")
        put("negcount_%s.meshb" % tag, patched(data, rec[4]["count"], cw, -1), "refuse -34")
        put("hugecount_%s.meshb" % tag, patched(data, rec[8]["count"], cw, 2**31 - 1), "refuse -38")
        # One line more than its record holds: it would be read from the next
        # record's header.
        put("countpastrecord_%s.meshb" % tag, patched(data, rec[8]["count"], cw, 6), "refuse -38")
        put("backchain_%s.meshb" % tag, patched(data, rec[6]["nxt"], pw, rec[4]["rec"]), "refuse -37")
        put("selfchain_%s.meshb" % tag, patched(data, rec[6]["nxt"], pw, rec[6]["rec"]), "refuse -37")
        put("negchain_%s.meshb" % tag, patched(data, rec[6]["nxt"], pw, -8), "refuse -37")
        put("farchain_%s.meshb" % tag, patched(data, rec[6]["nxt"], pw, len(data) + 1), "refuse -24")
        put("badcode_%s.meshb" % tag, patched(data, 0, "i", 2), "refuse -9")
        put("version5_%s.meshb" % tag, patched(data, 4, "i", 5), "refuse -10")
        put("dim4_%s.meshb" % tag, patched(data, rec[3]["data"], "i", 4), "refuse -17")
        put("notdim_%s.meshb" % tag, patched(data, rec[3]["rec"], "i", 4), "refuse -12")
        # Unknown codes are passed over by their next-record position.
        put("unknowncode_%s.meshb" % tag, patched(data, rec[5]["rec"], "i", 250), "open")
        put("codezero_%s.meshb" % tag, patched(data, rec[5]["rec"], "i", 0), "open")
        nodata, _ = kw.build_binary(ver, 3, mesh, end=False)
        put("noend_%s.meshb" % tag, nodata, "open")
        # Data of the last keyword cut away, its count kept.
        put("shortdata_%s.meshb" % tag, nodata[:-5], "refuse -38")

    # Lines of fields without values take no room: any count fits the record.
    empty = [kw.Keyword("SolAtTriangles", [[]] * 4, types=[7]), kw.Keyword("SolAtVertices", [[1.0]] * 2, types=[1])]
    put("emptylines_v4.solb", kw.build_binary(4, 3, empty)[0], "open")
    # More empty lines than bytes follow them, as the writer copies them.
    put("emptylines_many_v2.solb", kw.build_binary(2, 3, [kw.Keyword("SolAtVertices", [[]] * 5000, types=[7])])[0], "open")
    put("empty.meshb", b"", "refuse -3")
    put("empty.mesh", b"", "refuse -14")
    sdata, srecs = kw.build_binary(2, 3, sol)
    srec = {r["code"]: r for r in srecs}
    put("manytypes.solb", patched(sdata, srec[62]["count"] + 4, "i", 1001), "refuse -34")  # field count
    put("longline.solb", patched(sdata, srec[108]["data"] - 4, "i", 10000), "refuse -35")  # nodes per entity
    put("negnodes.solb", patched(sdata, srec[108]["data"] - 4, "i", -6), "refuse -34")

    text = kw.build_ascii(2, 3, mesh).decode()
    put("negcount.mesh", text.replace("Vertices\n27\n", "Vertices\n-27\n").encode(), "refuse -34")
    put("hugecount.mesh", text.replace("Tetrahedra\n5\n", "Tetrahedra\n9223372036854775807\n").encode(),
        "refuse -38")
    put("badcount.mesh", text.replace("Tetrahedra\n5\n", "Tetrahedra\nfive\n").encode(), "refuse -1")
    put("shortvalues.mesh", text.replace("Corners\n8\n", "Corners\n80\n").encode(), "open")
    # Three values after the last line of "Tetrahedra": reading it is refused.
    put("surplusvalues.mesh", text.replace("\nHexahedra\n", "\n5 6 7\nHexahedra\n").encode(), "open")
    put("longword_header.mesh", ("x" * 2000 + "\n" + text).encode(), "refuse -36")
    put("longword_body.mesh", text.replace("\nEdges\n", "\n" + "Q" * 1500 + "\nEdges\n").encode(),
        "refuse -36")
    put("noversion.mesh", b"Dimension 3\nVertices\n0\n", "refuse -14")
    put("version0.mesh", text.replace("MeshVersionFormatted 2", "MeshVersionFormatted 0").encode(),
        "refuse -15")
    put("nodimension.mesh", b"MeshVersionFormatted 2\nVertices 1 0 0 0 0\n", "refuse -16")
    put("dim1.mesh", text.replace("Dimension 3", "Dimension 1").encode(), "refuse -17")
    put("dimword.mesh", text.replace("Dimension 3", "Dimension three").encode(), "refuse -1")
    # 2^32 + 3 is no 32-bit number (it is not taken as 3).
    put("dimwrap.mesh", text.replace("Dimension 3", "Dimension 4294967299").encode(), "refuse -1")
    # A number of 1500 digits is one value: the keyword still reads.
    put("longnumber.mesh", text.replace("\nVertices\n27\n0.1 ", "\nVertices\n27\n1" + "0" * 1500 + " ", 1).encode(),
        "open")
    # Version 4 integers beyond 32 bits: they open, and block reads into
    # 32-bit slots refuse them.
    wrap = nodewrap_keywords()
    put("nodewrap_v4.meshb", kw.build_binary(4, 3, wrap)[0], "open")
    put("nodewrap_v4_swap.meshb", kw.build_binary(4, 3, wrap, byteorder=">")[0], "open")
    put("nodewrap_v4.mesh", kw.build_ascii(4, 3, wrap), "open")
    # Only regular files are read.
    os.makedirs(os.path.join(hdir, "folder.mesh"), exist_ok=True)
    manifest.append("folder.mesh refuse -40")
    stext = kw.build_ascii(2, 3, sol).decode()
    put("manytypes.sol", stext.replace("\n27\n2 1 2 \n", "\n27\n1001 " + "1 " * 1001 + "\n").encode(),
        "refuse -34")
    put("longline.sol", stext.replace("\n2 6\n", "\n2 10000\n").encode(), "refuse -35")
    # A comment line full of keyword names and a word made of them.
    put("comments.mesh", ("# Vertices 5 Triangles 7\n" + text.replace(
        "\nEdges\n", "\n# Tetrahedra 1000 End\nEdges\n")).encode(), "open")
    with open(os.path.join(hdir, "MANIFEST"), "w") as f:
        f.write("\n".join(manifest) + "\n")


def main(argv):
    if len(argv) == 3 and argv[1] == "--samples":
        os.makedirs(argv[2], exist_ok=True)
        kw.write_file(os.path.join(argv[2], "cube.meshb"), 2, 3, cube_keywords())
        kw.write_file(os.path.join(argv[2], "cube.mesh"), 2, 3, cube_keywords())
        return 0
    if len(argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    out = argv[1]
    os.makedirs(out, exist_ok=True)
    write_set(out, "cube", "mesh", 3, cube_keywords())
    write_set(out, "cube", "sol", 3, cube_solution_keywords())
    write_set(out, "square2d", "mesh", 2, square_keywords(), versions=(2,))
    kw.write_file(os.path.join(out, "wide.solb"), 2, 3, wide_keywords())
    kw.write_file(os.path.join(out, "wide_v1_swap.solb"), 1, 3, wide_keywords(), byteorder=">")
    kw.write_file(os.path.join(out, "wide.sol"), 2, 3, wide_keywords())
    # Long keywords for the block boundaries: 25,000 and 20,000 lines.
    many = [kw.Keyword("Corners", [[i + 1] for i in range(25000)]),
            kw.Keyword("Ridges", [[-i] for i in range(20000)])]
    kw.write_file(os.path.join(out, "many.meshb"), 2, 3, many)
    kw.write_file(os.path.join(out, "many.mesh"), 2, 3, many)
    # 64-bit integers beyond 32 bits.
    big = [kw.Keyword("Vertices", [[0.0, 0.0, 0.0, 2**40 + 7], [1.0, 1.0, 1.0, -(2**33) - 1]]),
           kw.Keyword("Edges", [[1, 2, 2**40 + 7]])]
    kw.write_file(os.path.join(out, "bigint_v4.meshb"), 4, 3, big)
    kw.write_file(os.path.join(out, "bigint_v4.mesh"), 4, 3, big)
    for ver in (2, 4):
        for name, bo in (("byteflow_v%d.mesh", "<"), ("byteflow_v%d.meshb", "<"),
                         ("byteflow_v%d_swap.meshb", ">")):
            kw.write_file(os.path.join(out, name % ver), ver, 3, byteflow_keywords(bo), byteorder=bo)
    write_expect(os.path.join(out, "cube.mesh.expect"), 3, cube_keywords())
    write_expect(os.path.join(out, "cube.sol.expect"), 3, cube_solution_keywords())
    write_expect(os.path.join(out, "square2d.expect"), 2, square_keywords())
    write_expect(os.path.join(out, "wide.expect"), 3, wide_keywords())
    hostile(out)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
