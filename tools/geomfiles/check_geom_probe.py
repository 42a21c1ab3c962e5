#!/usr/bin/env python3
"""Checks the caps that belune-probe geom cap reports on the geometry test
files made by make_geomfiles.py.

    check_geom_probe.py PROBE FILEDIR

- the 2 x 2 x 2 hexahedral cube cut at x = 0.5 (a plane through a layer of
  vertices) is filled: total area 1;
- the unit tetrahedron cut at x = 0.3 gives one triangle, nodes
  (0.3,0,0) (0.3,0.7,0) (0.3,0,0.7) in this order, area 0.245;
- the 2 x 2 x 2 cube of P2 tetrahedra cut through its layers of vertices
  (x, y, z = 0.5, the faces x = 1 and z = 1, the diagonal x + y = 1 and the
  plane x + y + z = 1.5) is filled once: areas 1, 1, 1, 1, 1, sqrt(2),
  3 sqrt(3) / 4, every node on the plane;
- the P2 unit tetrahedron cut at x = 0.3 gives the P2 triangle with nodes
  (0.3,0,0.7) (0.3,0.7,0) (0.3,0,0) (0.3,0.35,0.35) (0.3,0.35,0) (0.3,0,0.35);
- a plane with coefficients near the largest double gives the caps of the
  same plane with small ones, and no NaN;
- a mesh without vertices ends with exit code 2, as belune-probe mesh does.
"""
import math
import os
import re
import subprocess
import sys

CAP = re.compile(r"^(triangle|quadrilateral) \d+ parent.*?:((?: \([^)]*\))+)\s*$")
TOTAL = re.compile(r"^caps (\d+) total area (\S+)$")


def run_cap(probe, path, plane):
    p = subprocess.run([probe, "geom", "cap", path] + [str(v) for v in plane],
                       capture_output=True, text=True, timeout=30)
    if p.returncode != 0:
        raise AssertionError("exit %d: %s" % (p.returncode, p.stderr.strip()))
    caps, total = [], None
    for line in p.stdout.splitlines():
        m = CAP.match(line)
        if m:
            pts = [tuple(float(x) for x in t.split(",")) for t in re.findall(r"\(([^)]*)\)", m.group(2))]
            caps.append((m.group(1), pts))
        m = TOTAL.match(line)
        if m:
            total = (int(m.group(1)), float(m.group(2)))
    if total is None:
        raise AssertionError("no total line in:\n" + p.stdout)
    if total[0] != len(caps):
        raise AssertionError("%d caps listed, total says %d" % (len(caps), total[0]))
    return caps, total[1]


def close(a, b, tol=1e-6):
    return abs(a - b) <= tol


def main():
    if len(sys.argv) != 3:
        sys.stderr.write("usage: check_geom_probe.py PROBE FILEDIR\n")
        return 2
    probe, files = sys.argv[1], sys.argv[2]
    failures = []

    caps, area = run_cap(probe, os.path.join(files, "cube-hex2.mesh"), (1, 0, 0, 0.5))
    if not caps or not close(area, 1.0, 1e-9):
        failures.append("cube at x = 0.5: %d caps, total area %r, expected area 1" % (len(caps), area))
    for kind, pts in caps:
        if any(not close(p[0], 0.5) for p in pts):
            failures.append("cube at x = 0.5: %s off the plane: %r" % (kind, pts))

    caps, area = run_cap(probe, os.path.join(files, "unit-tet.mesh"), (1, 0, 0, 0.3))
    want = [(0.3, 0.0, 0.0), (0.3, 0.7, 0.0), (0.3, 0.0, 0.7)]
    if len(caps) != 1 or caps[0][0] != "triangle" or len(caps[0][1]) != 3 or \
            any(not close(u, v) for p, q in zip(caps[0][1], want) for u, v in zip(p, q)):
        failures.append("unit tetrahedron at x = 0.3: got %r, expected one triangle %r" % (caps, want))
    if not close(area, 0.245):
        failures.append("unit tetrahedron at x = 0.3: total area %r, expected 0.245" % area)

    cube = os.path.join(files, "cube-tetp2-2.mesh")
    for plane, want in (((1, 0, 0, 0.5), 1.0), ((0, 1, 0, 0.5), 1.0), ((0, 0, 1, 0.5), 1.0),
                        ((1, 0, 0, 1), 1.0), ((0, 0, 1, 1), 1.0), ((1, 1, 0, 1), math.sqrt(2)),
                        ((1, 1, 1, 1.5), 0.75 * math.sqrt(3))):
        caps, area = run_cap(probe, cube, plane)
        if not close(area, want, 1e-9):
            failures.append("P2 cube at %r: total area %r, expected %r" % (plane, area, want))
        value = lambda p: (plane[0] * p[0] + plane[1] * p[1] + plane[2] * p[2] - plane[3])
        for kind, pts in caps:
            # the probe prints 6 significant digits
            if len(pts) != (6 if kind == "triangle" else 9) or any(not close(value(p), 0, 1e-5) for p in pts):
                failures.append("P2 cube at %r: %s off the plane: %r" % (plane, kind, pts))

    caps, area = run_cap(probe, os.path.join(files, "unit-tetp2.mesh"), (1, 0, 0, 0.3))
    want = [(0.3, 0, 0.7), (0.3, 0.7, 0), (0.3, 0, 0), (0.3, 0.35, 0.35), (0.3, 0.35, 0), (0.3, 0, 0.35)]
    if len(caps) != 1 or len(caps[0][1]) != 6 or \
            any(not close(u, v) for p, q in zip(caps[0][1], want) for u, v in zip(p, q)):
        failures.append("P2 unit tetrahedron at x = 0.3: got %r, expected %r" % (caps, want))

    small, area_small = run_cap(probe, os.path.join(files, "cube-hex2.mesh"), (1, 1, 0, 0.9))
    huge, area_huge = run_cap(probe, os.path.join(files, "cube-hex2.mesh"), (1.7e308, 1.7e308, 0, 1.53e308))
    flat = lambda caps: [x for _, pts in caps for p in pts for x in p]
    if len(small) != len(huge) or any(not close(a, b) for a, b in zip(flat(small), flat(huge))) or \
            any(math.isnan(x) for x in flat(huge)) or not close(area_small, area_huge):
        failures.append("plane near the largest double: %d caps, area %r; with small coefficients %d caps, area %r"
                        % (len(huge), area_huge, len(small), area_small))

    for sub, extra in (("skin", []), ("cap", ["1", "0", "0", "0.5"])):
        p = subprocess.run([probe, "geom", sub, os.path.join(files, "no-vertices.mesh")] + extra,
                           capture_output=True, text=True, timeout=30)
        if p.returncode != 2 or p.stderr.strip() != "geom: mesh with no vertices":
            failures.append("geom %s of a mesh without vertices: exit %d, %r" % (sub, p.returncode, p.stderr))

    for f in failures:
        print("FAIL: " + f)
    if not failures:
        print("geometry probe caps: all checks passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
