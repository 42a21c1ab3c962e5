#!/usr/bin/env python3
"""Checks belune-probe kwf over the test-file set.

    check_probe.py PROBE FILEDIR

- Every variant of the cube mesh and solution (ASCII, binary v1-v4, reversed
  byte order) gives the same listing and the same --values of every keyword
  (version 1 reals within single-precision rounding); one run per file reads
  every keyword, each from its own opening of the file.
- Every hostile file ends within 5 s with exit 0, or exit 2 and exactly one
  line on standard error, and never a sanitizer report.
"""
import os
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor


def run(probe, args):
    p = subprocess.run([probe, "kwf"] + args, capture_output=True, text=True, timeout=5)
    return p.returncode, p.stdout, p.stderr


def by_code(text, codes):
    """The output of --values CODE,CODE,... as {CODE: its lines}: each code's
    lines follow the line "values CODE", in the order of codes (a single
    code's lines stand alone)."""
    if len(codes) == 1:
        return {codes[0]: text}
    out, at = {}, None
    for line in text.splitlines(keepends=True):
        nxt = len(out)
        if nxt < len(codes) and line == "values %s\n" % codes[nxt]:
            at = codes[nxt]
            out[at] = ""
        elif at is not None:
            out[at] += line
    return out


def same_values(a, b, loose):
    la, lb = a.splitlines(), b.splitlines()
    if len(la) != len(lb):
        return False
    for x, y in zip(la, lb):
        wx, wy = x.split(), y.split()
        if len(wx) != len(wy):
            return False
        for u, v in zip(wx, wy):
            if u == v:
                continue
            try:
                fu, fv = float(u), float(v)
            except ValueError:
                return False
            if not loose or abs(fu - fv) > 1e-6 * max(1.0, abs(fv)):
                return False
    return True


def main():
    probe, d = sys.argv[1], sys.argv[2]
    errors = []
    for stem, ext in (("cube", "mesh"), ("cube", "sol")):
        names = []
        for v in range(1, 5):
            names += ["%s_v%d.%s" % (stem, v, ext), "%s_v%d.%sb" % (stem, v, ext),
                      "%s_v%d_swap.%sb" % (stem, v, ext)]
        ref = "%s_v2.%sb" % (stem, ext)
        rc, ref_list, err = run(probe, [os.path.join(d, ref)])
        if rc != 0:
            errors.append("%s: exit %d %s" % (ref, rc, err))
            continue
        codes = [l.split()[0] for l in ref_list.splitlines()[1:]]
        # Every keyword in one run, each read from its own opening of the
        # file, its lines after a line "values CODE".
        every = ["--values", ",".join(codes)]
        rc, ref_vals, err = run(probe, every + [os.path.join(d, ref)])
        if rc != 0:
            errors.append("%s: --values exit %d %s" % (ref, rc, err))
            continue
        ref_vals = by_code(ref_vals, codes)

        def check(n):
            out = []
            rc, lst, err = run(probe, [os.path.join(d, n)])
            ver_line = "version %s dimension 3" % n.split("_v")[1][0]
            if rc != 0 or lst.splitlines()[0] != ver_line or lst.splitlines()[1:] != ref_list.splitlines()[1:]:
                return ["%s: listing differs" % n]
            rc, vals, err = run(probe, every + [os.path.join(d, n)])
            if rc != 0:
                return ["%s: --values exit %d %s" % (n, rc, err.strip())]
            vals = by_code(vals, codes)
            for c in codes:
                if c not in vals or not same_values(vals[c], ref_vals.get(c, ""), "_v1" in n):
                    out.append("%s: --values %s differs" % (n, c))
            return out

        with ThreadPoolExecutor(4) as pool:
            for res in pool.map(check, names):
                errors += res
    hdir = os.path.join(d, "hostile")

    def hostile(n):
        out = []
        path = os.path.join(hdir, n)
        for args in ([path], ["--values", "8", path]):
            try:
                rc, _, err = run(probe, args)
            except subprocess.TimeoutExpired:
                return ["%s: no end within 5 s" % n]
            if rc == 2 and args == [path]:
                # Refused at open: reading a keyword is refused the same way.
                if len(err.splitlines()) != 1:
                    out.append("%s: exit 2 with %d lines on stderr" % (n, len(err.splitlines())))
                break
            if "Sanitizer" in err or "runtime error" in err:
                out.append("%s: sanitizer report\n%s" % (n, err))
            elif rc == 2 and len(err.splitlines()) != 1:
                out.append("%s: exit 2 with %d lines on stderr" % (n, len(err.splitlines())))
            elif rc not in (0, 2):
                out.append("%s: exit %d" % (n, rc))
        return out

    with ThreadPoolExecutor(4) as pool:
        for res in pool.map(hostile, sorted(n for n in os.listdir(hdir) if n != "MANIFEST")):
            errors += res
    for e in errors:
        print(e)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
