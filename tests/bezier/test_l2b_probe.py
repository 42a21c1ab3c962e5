#!/usr/bin/env python3
"""Runs `belune-probe l2b` end to end: values in on standard input, control
values out one per line, the conversion's messages and exit codes passed
through, argument errors on exit code 2. Usage: test_l2b_probe.py PROBE"""
import subprocess
import sys


def run(probe, args, stdin):
    p = subprocess.run([probe, "l2b"] + args, input=stdin, capture_output=True, text=True,
                       timeout=60)
    return p.returncode, p.stdout, p.stderr


def main():
    probe = sys.argv[1]
    failures = []

    def check(what, cond, detail=""):
        if not cond:
            failures.append("%s %s" % (what, detail))

    # Quadrilateral of degree 10, unit value at the centre node 120.
    rc, out, err = run(probe, ["quad", "10", "1"], " ".join(["0"] * 120 + ["1"]))
    lines = out.split("\n")
    check("quad 10 exit code", rc == 0, err)
    check("quad 10 line count", len(lines) == 122 and lines[-1] == "", repr(out[-40:]))
    check("quad 10 centre", lines[120] == "842113.75", lines[120:121])
    check("quad 10 boundary", all(v == "0" for v in lines[:40]), lines[:40])
    check("quad 10 node 40", lines[40] == "2540.15991", lines[40:41])

    # Two components of an edge of degree 2, node-major.
    rc, out, _ = run(probe, ["edge", "2", "2"], "0 1\n0 1\n1 1\n")
    check("edge 2x2", rc == 0 and out.split() == ["0", "1", "0", "1", "2", "1"], out)

    # The conversion's warning passes through and the values are unchanged.
    rc, out, _ = run(probe, ["hex", "4", "1"], "\n".join(str(i) for i in range(125)))
    lines = out.split("\n")
    check("hex 4 warning", rc == 0 and lines[0] == "warning: conversion LagrangeToBezier not "
          "done for HexaQ4, solution capping possibly not accurate ", lines[:1])
    check("hex 4 values", lines[1:126] == [str(i) for i in range(125)], lines[1:4])

    # The conversion's fatal errors pass through with their exit code.
    rc, out, _ = run(probe, ["tri", "11", "1"], "")
    check("degree 11", rc == 1 and "11" in out and len(out.split("\n")) == 2, (rc, out))

    # Argument and input errors: one line on stderr, exit code 2.
    for args, stdin in ((["prism", "2", "1"], ""), (["tri", "2", "0"], ""),
                        (["tri", "two", "1"], ""), (["tri", "2", "1"], "1 2 3"),
                        (["tri", "2", "1"], "1 2 3 4 5 6 7"), (["edge", "2", "1"], "1 x 3"),
                        (["edge", "2"], "")):
        rc, out, err = run(probe, args, stdin)
        check("bad input %s %r" % (args, stdin), rc == 2 and out == "" and err.count("\n") == 1,
              (rc, out, err))

    for f in failures:
        print("FAIL:", f)
    print("%d passed, %d failed" % (1 if not failures else 0, 1 if failures else 0))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
