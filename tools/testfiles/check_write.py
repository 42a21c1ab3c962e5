#!/usr/bin/env python3
"""Checks the write side through belune-probe against the independent
writer (kwfwrite) and the independent reader (kwfread).

    check_write.py PROBE KWF_FILEDIR MESH_FILEDIR WORKDIR

1. "belune-probe kwf --copy" of the keyword test files (ASCII, binary
   v1-v4, reversed byte order) into binary and ASCII files of every version: a binary copy is byte for byte the file kwfwrite makes of
   the same keywords, and every copy read by kwfread holds the keywords
   kwfwrite was given (reals within the rounding of the narrower width and
   of the ASCII texts "%g" / "%.15g").
1b. Copies that cannot be made whole fail with exit 2 and one line on
   standard error, and leave no file: integers beyond 32 bits into versions
   1 to 3, a source keyword whose lines are refused, a name linked to
   /dev/full (the link is left alone). "ByteFlow" copies keep the bytes
   in the order the source's writer held them, from either byte order.
2. "belune-probe mesh SRC [SOL] --write OUT --write-sol OUTSOL" of every
   test mesh, text sources into binary files and binary ones into text: kwfread finds in OUT the source's
   vertices and elements (each element keyword followed by its node-ordering
   keyword, the nodes standing for the same lattice points), no corners, and
   in OUTSOL the source's solution keywords; "belune-probe mesh OUT OUTSOL"
   prints the source's listing, but for the file names, the corner count
   (corners are not written) and the notice on node positions (not written).
"""
import os
import struct
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "meshfiles"))
import kwfread  # noqa: E402
import kwfwrite as kw  # noqa: E402
import make_testfiles as mt  # noqa: E402


def run(probe, args):
    p = subprocess.run([probe] + args, capture_output=True, text=True, timeout=60)
    return p.returncode, p.stdout, p.stderr


def f32(x):
    return struct.unpack("f", struct.pack("f", x))[0]


def close(got, want, tol):
    if tol == 0:
        return got == want
    return abs(got - want) <= tol * max(abs(want), 1e-300)


def compare_lines(tag, got, want, tol, single):
    """got, want: lists of flat lines; reals compared within tol (after
    rounding want to single precision when single)."""
    if len(got) != len(want):
        return ["%s: %d lines, %d expected" % (tag, len(got), len(want))]
    for n, (g, w) in enumerate(zip(got, want)):
        if len(g) != len(w):
            return ["%s line %d: %d values, %d expected" % (tag, n + 1, len(g), len(w))]
        for a, b in zip(g, w):
            if isinstance(b, str):
                ok = str(a).rstrip() == b.rstrip()
            elif isinstance(b, float) or isinstance(a, float):
                ok = close(float(a), f32(float(b)) if single else float(b), tol)
            else:
                ok = a == b
            if not ok:
                return ["%s line %d: %r, %r expected" % (tag, n + 1, g, w)]
    return []


# ---------------------------------------------------------------- 1. kwf copies

# stem, extension, dimension, keywords, versions of the sources
KWF_SETS = [
    ("cube", "mesh", 3, mt.cube_keywords(), (1, 2, 3, 4)),
    ("cube", "sol", 3, mt.cube_solution_keywords(), (1, 2, 3, 4)),
    ("square2d", "mesh", 2, mt.square_keywords(), (2,)),
]


def kwf_jobs(kdir, work):
    """(source, its version, target version, ...): the double-precision
    binary source into every version, and a text, a reversed and a
    single-precision source into their own version."""
    jobs = []
    for stem, ext, dim, kws, versions in KWF_SETS:
        if versions == (2,):
            jobs.append(("%s_v2.%s" % (stem, ext), 2, 2, ext, dim, kws))
            continue
        for t in (1, 2, 3, 4):
            jobs.append(("%s_v2.%sb" % (stem, ext), 2, t, ext, dim, kws))
        for src, v in (("%s_v3.%s", 3), ("%s_v4_swap.%sb", 4), ("%s_v1.%sb", 1)):
            jobs.append((src % (stem, ext), v, v, ext, dim, kws))
    # large lines, block boundaries, 64-bit integers
    jobs.append(("wide.solb", 2, 1, "sol", 3, mt.wide_keywords()))
    many = [kw.Keyword("Corners", [[i + 1] for i in range(25000)]),
            kw.Keyword("Ridges", [[-i] for i in range(20000)])]
    jobs.append(("many.mesh", 2, 2, "mesh", 3, many))
    big = [kw.Keyword("Vertices", [[0.0, 0.0, 0.0, 2**40 + 7], [1.0, 1.0, 1.0, -(2**33) - 1]]),
           kw.Keyword("Edges", [[1, 2, 2**40 + 7]])]
    jobs.append(("bigint_v4.meshb", 4, 4, "mesh", 3, big))
    return jobs


def check_copy(probe, kdir, work, job):
    src, srcver, ver, ext, dim, kws = job
    errors = []
    for binary in (True, False):
        out = os.path.join(work, "copy_%s_to_v%d.%s%s" % (src.replace(".", "_"), ver, ext,
                                                          "b" if binary else ""))
        rc, _, err = run(probe, ["kwf", "--copy", out, "--version", str(ver), os.path.join(kdir, src)])
        if rc != 0:
            errors.append("%s -> %s: exit %d %s" % (src, out, rc, err.strip()))
            continue
        if binary:
            data, _ = kw.build_binary(ver, dim, kws)
            if open(out, "rb").read() != data:
                errors.append("%s -> %s: bytes differ from the independent writer's" % (src, out))
        try:
            got = kwfread.read_file(out)
        except kwfread.FormatError as e:
            errors.append("%s: %s" % (out, e))
            continue
        if (got.version, got.dim) != (ver, dim):
            errors.append("%s: version %d dimension %d" % (out, got.version, got.dim))
        # Binary reals take the file's width; ASCII block values keep the
        # caller's (doubles here), one-line values of version 1 use "%g".
        single = srcver == 1 or (binary and ver == 1)
        tol = 0 if binary else (1e-6 if 1 in (ver, srcver) else 1e-14)
        if [k.code for k in got.keywords] != [k.code for k in kws]:
            errors.append("%s: keywords %s" % (out, [k.name for k in got.keywords]))
            continue
        for g, w in zip(got.keywords, kws):
            if (g.types, g.deg, g.nodes) != (w.types, w.deg if w.high_order else 0, w.nodes if w.high_order else 1):
                errors.append("%s %s: header %r" % (out, g.name, (g.types, g.deg, g.nodes)))
            errors += compare_lines("%s %s" % (out, g.name), g.lines, w.lines, tol, single)
    return errors


def refused_copy_checks(probe, kdir, work):
    """The checks of 1b, each a function of no argument that returns its
    errors, to be run side by side (each writes its own file)."""

    def refused(src, ver, text, ext):
        out = os.path.join(work, "refused_%s_v%d%s" % (os.path.basename(src).replace(".", "_"), ver, ext))
        rc, _, err = run(probe, ["kwf", "--copy", out, "--version", str(ver), os.path.join(kdir, src)])
        errors = []
        lines = err.splitlines()
        if rc != 2 or len(lines) != 1 or text not in lines[0]:
            errors.append("%s -> %s: exit %d, stderr %r" % (src, out, rc, err))
        if os.path.lexists(out):
            errors.append("%s -> %s: a failed copy left its file" % (src, out))
        return errors

    def full_device():
        full = os.path.join(work, "full.meshb")
        if os.path.lexists(full):
            os.remove(full)
        os.symlink("/dev/full", full)
        rc, _, err = run(probe, ["kwf", "--copy", full, os.path.join(kdir, "cube_v2.meshb")])
        errors = []
        if rc != 2 or len(err.splitlines()) != 1 or not os.path.islink(full):
            errors.append("copy to /dev/full: exit %d, stderr %r" % (rc, err))
        os.remove(full)
        return errors

    def flow(src, ver, ext):
        out = os.path.join(work, "flow_%s_v%d%s" % (src.replace(".", "_"), ver, ext))
        rc, _, err = run(probe, ["kwf", "--copy", out, "--version", str(ver), os.path.join(kdir, src)])
        try:
            k = kwfread.read_file(out).keyword("ByteFlow") if rc == 0 else None
        except kwfread.FormatError as e:
            return ["%s: %s" % (out, e)]
        flow = b"".join(struct.pack("<I", line[0] & 0xFFFFFFFF) for line in k.lines[1:]) if k else b""
        if rc != 0 or k.lines[0] != [8] or flow != b"ABCDEFGH\0\0\0\0":
            return ["%s -> %s: exit %d %s, bytes %r" % (src, out, rc, err.strip(), flow)]
        return []

    jobs = [("bigint_v4.meshb", v, "error -42") for v in (1, 2, 3)]
    jobs += [("hostile/surplusvalues.mesh", 2,
              "keyword Tetrahedra announces 5 lines, but 3 more values follow them (error -41)")]
    checks = [lambda j=j, ext=ext: refused(*j, ext) for j in jobs for ext in (".meshb", ".mesh")]
    checks.append(full_device)
    for src in ("byteflow_v2_swap.meshb", "byteflow_v4_swap.meshb", "byteflow_v2.meshb", "byteflow_v4.mesh"):
        for ver in (1, 2, 3, 4):
            for ext in (".meshb", ".mesh"):
                checks.append(lambda src=src, ver=ver, ext=ext: flow(src, ver, ext))
    return checks


# ---------------------------------------------------------------- 2. mesh writes

# degree-1 kinds whose ordering keyword the loader does not apply
UNAPPLIED = {"EdgesP1Ordering", "QuadrilateralsQ1Ordering", "TetrahedraP1Ordering",
             "PyramidsP1Ordering", "PrismsP1Ordering", "HexahedraQ1Ordering"}

ELEMENTS = {
    "Edges": "EdgesP1Ordering", "EdgesP2": None, "EdgesP3": None, "EdgesP4": None,
    "Triangles": "TrianglesP1Ordering", "TrianglesP2": None, "TrianglesP3": None, "TrianglesP4": None,
    "Quadrilaterals": "QuadrilateralsQ1Ordering", "QuadrilateralsQ2": None,
    "QuadrilateralsQ3": None, "QuadrilateralsQ4": None,
    "Tetrahedra": "TetrahedraP1Ordering", "TetrahedraP2": None, "TetrahedraP3": None,
    "TetrahedraP4": None,
    "Pyramids": "PyramidsP1Ordering", "PyramidsP2": None, "PyramidsP3": None, "PyramidsP4": None,
    "Prisms": "PrismsP1Ordering", "PrismsP2": None, "PrismsP3": None, "PrismsP4": None,
    "Hexahedra": "HexahedraQ1Ordering", "HexahedraQ2": None, "HexahedraQ3": None,
    "HexahedraQ4": None,
}


def ordering_name(elt):
    return ELEMENTS[elt] or elt + "Ordering"


def element_maps(f, elt, ordk):
    """Each element of keyword elt as ({lattice point: vertex}, ref), the
    points of its nodes given by the ordering keyword ordk, or
    ({position: vertex}, ref) without one."""
    k = f.keyword(elt)
    if not k:
        return []
    keys = [tuple(line) for line in ordk.lines] if ordk else list(range(len(k.lines[0]) - 1))
    return [({key: line[j] for j, key in enumerate(keys)}, line[-1]) for line in k.lines]


# Every test mesh with its solution, and whether it is written in binary:
# text sources go to binary files and binary sources to text files.
MESH_SOURCES = [
    (("allkinds_v%d.mesh" % v, "allkinds_v%d.sol" % v), True) for v in range(1, 5)] + [
    (("allkinds_v%d.meshb" % v, "allkinds_v%d.solb" % v), False) for v in range(1, 5)] + [
    (("allkinds_swap.meshb", "allkinds_swap.solb"), False), (("noorder.mesh", "allkinds_v2.solb"), True),
    (("planar.mesh", "planar.sol"), True), (("planar.meshb", "planar.solb"), False),
    (("refs.mesh", None), True), (("onlyvertices.meshb", None), False)]


def listing(text):
    """The lines of a probe listing that do not name files, count corners
    or tell about node positions."""
    return [l for l in text.splitlines() if " OPENED" not in l and "orv_OpenSolution failed" not in l
            and "Number Of Corners" not in l and "Nodes positions conversion" not in l]


def check_mesh(probe, mdir, work, job):
    (src, sol), binary = job
    errors = []
    stem = os.path.join(work, "write_%s" % src.replace(".", "_"))
    out = stem + (".meshb" if binary else ".mesh")
    outsol = stem + (".solb" if binary else ".sol")
    args = ["mesh", os.path.join(mdir, src)] + ([os.path.join(mdir, sol)] if sol else [])
    rc, before, err = run(probe, args + ["--write", out] + (["--write-sol", outsol] if sol else []))
    if rc != 0:
        return ["%s: exit %d %s" % (src, rc, err.strip())]
    rc, after, err = run(probe, ["mesh", out] + ([outsol] if sol else []))
    if rc != 0 or listing(after) != listing(before):
        return ["%s: the listing of %s differs (exit %d %s)" % (src, out, rc, err.strip())]
    try:
        a = kwfread.read_file(os.path.join(mdir, src))
        b = kwfread.read_file(out)
    except kwfread.FormatError as e:
        return ["%s: %s" % (out, e)]
    if b.version != 3 or b.dim != a.dim:
        errors.append("%s: version %d dimension %d" % (out, b.version, b.dim))
    tol = 0 if binary else 1e-14
    va, vb = a.keyword("Vertices"), b.keyword("Vertices")
    errors += compare_lines(out + " Vertices", vb.lines if vb else [], va.lines if va else [], tol, False)
    if b.keyword("Corners"):
        errors.append("%s: corners written" % out)
    names = [k.name for k in b.keywords]
    for elt in ELEMENTS:
        # The nodes of a source without an applied ordering are in the
        # system's order, which the written ordering keyword spells out.
        used = ordering_name(elt) not in UNAPPLIED
        ob = b.keyword(ordering_name(elt)) if used else None
        oa = (a.keyword(ordering_name(elt)) if used else None) or ob
        if element_maps(b, elt, ob) != element_maps(a, elt, oa):
            errors.append("%s: %s differ" % (out, elt))
        if elt in names and names[names.index(elt) + 1:][:1] != [ordering_name(elt)]:
            errors.append("%s: %s not followed by %s" % (out, elt, ordering_name(elt)))
    if not sol:
        return errors
    try:
        sa = kwfread.read_file(os.path.join(mdir, sol))
        sb = kwfread.read_file(outsol)
    except kwfread.FormatError as e:
        return errors + ["%s: %s" % (outsol, e)]
    want = {k.name: k for k in sa.keywords if not k.name.endswith("NodesPositions")}
    got = {k.name: k for k in sb.keywords}
    if sorted(got) != sorted(want):
        return errors + ["%s: keywords %s, expected %s" % (outsol, sorted(got), sorted(want))]
    for name, w in want.items():
        g = got[name]
        if (g.types, g.deg, g.nodes) != (w.types, w.deg, w.nodes):
            errors.append("%s %s: header %r" % (outsol, name, (g.types, g.deg, g.nodes)))
        errors += compare_lines("%s %s" % (outsol, name), g.lines, w.lines, tol, False)
    return errors


def main():
    probe, kdir, mdir, work = sys.argv[1:5]
    os.makedirs(work, exist_ok=True)
    errors = []
    with ThreadPoolExecutor(4) as pool:
        for res in pool.map(lambda j: check_copy(probe, kdir, work, j), kwf_jobs(kdir, work)):
            errors += res
        for res in pool.map(lambda j: check_mesh(probe, mdir, work, j), MESH_SOURCES):
            errors += res
        for res in pool.map(lambda check: check(), refused_copy_checks(probe, kdir, work)):
            errors += res
    for e in errors:
        print(e)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
