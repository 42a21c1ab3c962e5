#!/usr/bin/env python3
"""Writes render/colormap_data.cpp, the eleven colour-map tables of the viewer.

The output is committed; tools/ci.d/40-colormaps.sh runs this script and
fails when the committed file differs from what it writes. It needs nothing
but Python: every input is in this folder.

  0 rainbow, 1 grayscale, 7 jet, 10 rainbowdesaturated: short fixed lists.
  2 coolwarm: a 257-sample diverging map, interpolated in the Msh colour
    space between a blue and a red end, through white.
  3-6 magma, inferno, plasma, viridis: the published 256-entry perceptually
    uniform tables, committed beside this script in listed_maps.txt.
  8 cubehelixblue: the cube-helix rule (start 2.6, rotations 0, hue 1,
    gamma 1) at 101 fractions, rounded to three decimals; 9 is 8 reversed.
"""
import math
import os
import sys

# --- diverging map in Msh space ------------------------------------------
REF_X, REF_Y, REF_Z = 0.9505, 1.0, 1.089


def _to_srgb(c):
    return 1.055 * c ** (1 / 2.4) - 0.055 if c > 0.0031308 else 12.92 * c


def _lab_to_rgb(lab):
    l, a, b = lab
    fy = (l + 16) / 116
    fx = a / 500 + fy
    fz = fy - b / 200

    def finv(t):
        return t ** 3 if t ** 3 > 0.008856 else (t - 16 / 116) / 7.787

    x, y, z = REF_X * finv(fx), REF_Y * finv(fy), REF_Z * finv(fz)
    r = 3.2406 * x - 1.5372 * y - 0.4986 * z
    g = -0.9689 * x + 1.8758 * y + 0.0415 * z
    bl = 0.0557 * x - 0.2040 * y + 1.0570 * z
    return [min(1.0, max(0.0, _to_srgb(c))) for c in (r, g, bl)]


def _msh_to_lab(m):
    mag, s, h = m
    return mag * math.cos(s), mag * math.sin(s) * math.cos(h), mag * math.sin(s) * math.sin(h)


def _adjust_hue(msh, m_unsat):
    mag, s, h = msh
    if mag >= m_unsat:
        return h
    spin = s * math.sqrt(m_unsat ** 2 - mag ** 2) / (mag * math.sin(s))
    return h + spin if h > -math.pi / 3 else h - spin


def _diverging(m1, m2, t):
    m1, m2 = list(m1), list(m2)
    if m1[1] > 0.05 and m2[1] > 0.05 and abs(m1[2] - m2[2]) > math.pi / 3:
        mid = max(m1[0], m2[0], 88.0)
        if t < 0.5:
            m2, t = [mid, 0.0, 0.0], 2 * t
        else:
            m1, t = [mid, 0.0, 0.0], 2 * t - 1
    if m1[1] < 0.05 and m2[1] > 0.05:
        m1[2] = _adjust_hue(m2, m1[0])
    elif m2[1] < 0.05 and m1[1] > 0.05:
        m2[2] = _adjust_hue(m1, m2[0])
    m = [(1 - t) * m1[i] + t * m2[i] for i in range(3)]
    return _lab_to_rgb(_msh_to_lab(m))


def coolwarm():
    cool, warm = (80.0, 1.08, -1.1), (80.0, 1.08, 0.5)
    return [_diverging(cool, warm, k / 256) for k in range(257)]


# --- cube-helix -----------------------------------------------------------
def cubehelix(start=2.6, rotations=0.0, hue=1.0, gamma=1.0, n=101):
    out = []
    for k in range(n):
        lam = k / (n - 1)
        phi = 2 * math.pi * (start / 3 + 1 + rotations * lam)
        lg = lam ** gamma
        amp = hue * lg * (1 - lg) / 2
        c, s = math.cos(phi), math.sin(phi)
        rgb = (lg + amp * (-0.14861 * c + 1.78277 * s),
               lg + amp * (-0.29227 * c - 0.90649 * s),
               lg + amp * (1.97294 * c))
        out.append([round(min(1.0, max(0.0, v)), 3) for v in rgb])
    return out


def _literal(v):
    text = "%.9g" % float(v)
    if "." not in text and "e" not in text:
        text += ".0"
    return text + "f"


def read_listed(path):
    """The maps of listed_maps.txt by name: "map NAME", then r g b lines."""
    maps, current = {}, None
    with open(path) as f:
        for line in f:
            words = line.split()
            if not words or words[0].startswith("#"):
                continue
            if words[0] == "map":
                current = maps.setdefault(words[1], [])
            else:
                current.append([float(w) for w in words])
    for name, entries in maps.items():
        assert len(entries) == 256 and all(len(e) == 3 for e in entries), name
    return maps


def main():
    root = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
    out_path = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "render", "colormap_data.cpp")
    helix = cubehelix()
    listed = read_listed(os.path.join(os.path.dirname(os.path.abspath(__file__)), "listed_maps.txt"))
    maps = [
        ("rainbow", [[0, 0, 1], [0, 1, 1], [0, 1, 0], [1, 1, 0], [1, 0, 0]]),
        ("grayscale", [[1, 1, 1], [0, 0, 0]]),
        ("coolwarm", coolwarm()),
        ("magma", listed["magma"]),
        ("inferno", listed["inferno"]),
        ("plasma", listed["plasma"]),
        ("viridis", listed["viridis"]),
        ("jet", [[0, 0, 0.5], [0, 0, 1], [0, 0.5, 1], [0, 1, 1], [0.5, 1, 0.5],
                 [1, 1, 0], [1, 0.5, 0], [1, 0, 0], [0.5, 0, 0]]),
        ("cubehelixblue", helix),
        ("cubehelixbluerev", helix[::-1]),
        ("rainbowdesaturated", [[c / 255 for c in e] for e in
                                [[71, 71, 219], [0, 0, 92], [0, 255, 255], [0, 128, 0],
                                 [255, 255, 0], [255, 97, 0], [107, 0, 0], [224, 77, 77]]]),
    ]
    lines = ["// Generated by tools/colormaps/make_colormaps.py; do not edit by hand.",
             "// The eleven colour maps as RGB triples in 0..1, numbered 0 to 10.",
             '#include "render/colormaps.h"', ""]
    for name, entries in maps:
        lines.append("static const float k_%s[%d * 3] = {" % (name, len(entries)))
        for e in entries:
            lines.append("    %s," % ", ".join(_literal(v) for v in e))
        lines.append("};")
        lines.append("")
    lines.append("const float* const ColorMaps[ORV_NBR_COLORMAPS] = {")
    lines += ["    k_%s," % name for name, _ in maps]
    lines.append("};")
    lines.append("")
    lines.append("const int ColorMapSizes[ORV_NBR_COLORMAPS] = {%s};" %
                 ", ".join(str(len(e)) for _, e in maps))
    lines.append("")
    lines.append("const char* const ColorMapNames[ORV_NBR_COLORMAPS] = {")
    lines += ['    "%s",' % name for name, _ in maps]
    lines.append("};")
    with open(out_path, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
