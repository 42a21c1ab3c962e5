#!/usr/bin/env python3
"""Checks the caps that belune-probe geom cap reports on the geometry test
files made by make_geomfiles.py.

    check_geom_probe.py PROBE FILEDIR

- the 2 x 2 x 2 hexahedral cube cut at x = 0.5 (a plane through a layer of
  vertices) is filled: total area 1;
- the unit tetrahedron cut at x = 0.3 gives one triangle, nodes
  (0.3,0,0) (0.3,0.7,0) (0.3,0,0.7) in this order, area 0.245.
"""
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

    for f in failures:
        print("FAIL: " + f)
    if not failures:
        print("geometry probe caps: all checks passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
