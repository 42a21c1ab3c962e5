"""kwfwrite: an independent writer of keyword mesh and solution files.

Written with Python's struct module only, it shares nothing with the C++
reader except the keyword table (tools/keywords/keyword_table.md), so tests
can check the reader against files it did not write itself.

Basic use::

    import kwfwrite as kw
    kws = [
        kw.Keyword("Vertices", [[0.0, 0.0, 0.0, 1], [1.0, 0.0, 0.0, 2]]),
        kw.Keyword("Edges", [[1, 2, 7]]),
        kw.Keyword("Time", [[0.5]]),                        # one-line keyword
        kw.Keyword("SolAtVertices", [[1.0, 2.0]], types=[1, 1]),
        kw.Keyword("HOSolAtEdgesP2", [[0, 1, 2]], types=[1], deg=2, nodes=3),
        kw.Keyword("Comments", [["free text"]]),
    ]
    kw.write_file("out.meshb", version=2, dim=3, keywords=kws)
    kw.write_file("out.mesh", version=2, dim=3, keywords=kws)      # ASCII by name
    kw.write_file("swapped.meshb", 2, 3, kws, byteorder=">")      # other byte order

Each line is the flat list of its values in the order of the expanded format
("dri" in 3-D: x, y, z, ref; a solution line: all its reals; "n" letters take
no value). Names or integer codes both name keywords.

Binary layout: code word 1, version, the "Dimension" record, one record per
keyword (code, next-record position, [line count], [field count, types],
[degree, nodes], data) and a final "End" record. build_binary() returns the
bytes with the offsets of every record so that tests can damage them on
purpose (see make_testfiles.py).
"""
import os
import struct
import sys

_HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(_HERE), "keywords"))
import gen_keywords  # noqa: E402

# code -> (name, counted, expanded-letter format), from the same table and
# parser that make the reader's keyword table.
TABLE = {code: (name, cnt == "i", fmt) for code, (name, cnt, fmt) in
         gen_keywords.read_table(os.path.join(gen_keywords.HERE, "keyword_table.md")).items()}
CODES = {}
for _c, (_n, _cnt, _f) in sorted(TABLE.items()):
    CODES.setdefault(_n, _c)


def code_of(name_or_code):
    return name_or_code if isinstance(name_or_code, int) else CODES[name_or_code]


def sol_size(types, dim):
    per = {1: 1, 2: dim, 3: dim * (dim + 1) // 2, 4: dim * dim}
    return sum(per.get(t, 0) for t in types)


class Keyword:
    """One keyword: its name or code, its lines, and for solution keywords
    the field types (and for "hr" ones the degree and nodes per entity).
    `count` overrides the line count written in the header (hostile files)."""

    def __init__(self, name, lines, types=None, deg=0, nodes=1, count=None):
        self.code = code_of(name)
        self.name, self.counted, self.fmt = TABLE[self.code]
        self.lines = [list(l) for l in lines]
        self.types = list(types or [])
        self.deg = deg
        self.nodes = nodes
        self.count = count

    @property
    def solution(self):
        return self.counted and self.fmt in ("sr", "hr")

    @property
    def high_order(self):
        return self.counted and self.fmt == "hr"

    def letters(self, dim):
        """The expanded format: one letter per value of a line."""
        if self.solution:
            n = sol_size(self.types, dim) * (max(self.nodes, 1) if self.high_order else 1)
            return "r" * n
        out = []
        i = 0
        while i < len(self.fmt):
            ch = self.fmt[i]
            if ch == "d" and i + 1 < len(self.fmt):
                out.append(self.fmt[i + 1] * dim)
                i += 2
            else:
                out.append(ch)
                i += 1
        return "".join(out)


def build_binary(version, dim, keywords, byteorder="<", end=True):
    """Returns (bytes, records): records lists dicts with the keys code,
    rec (offset of the record's code), nxt (offset of its next-record
    position), count (offset of the line count or None) and data (offset of
    the first data line)."""
    bo = byteorder
    pos_fmt = "q" if version >= 3 else "i"
    pos_w = 8 if version >= 3 else 4
    out = bytearray()
    out += struct.pack(bo + "ii", 1, version)
    records = []

    def record(code):
        rec = len(out)
        out.extend(struct.pack(bo + "i", code))
        nxt = len(out)
        out.extend(b"\0" * pos_w)
        if records:
            struct.pack_into(bo + pos_fmt, out, records[-1]["nxt"], rec)
        r = {"code": code, "rec": rec, "nxt": nxt, "count": None, "data": None}
        records.append(r)
        return r

    r = record(3)
    out += struct.pack(bo + "i", dim)
    r["data"] = r["nxt"] + pos_w
    for kw in keywords:
        r = record(kw.code)
        if kw.counted:
            r["count"] = len(out)
            n = len(kw.lines) if kw.count is None else kw.count
            out += struct.pack(bo + ("q" if version >= 4 else "i"), n)
        if kw.solution:
            out += struct.pack(bo + "i", len(kw.types))
            for t in kw.types:
                out += struct.pack(bo + "i", t)
            if kw.high_order:
                out += struct.pack(bo + "ii", kw.deg, kw.nodes)
        r["data"] = len(out)
        letters = kw.letters(dim)
        for line in kw.lines:
            vals = iter(line)
            for ch in letters:
                if ch == "i":
                    out += struct.pack(bo + ("q" if version >= 4 else "i"), int(next(vals)))
                elif ch == "r":
                    out += struct.pack(bo + ("f" if version == 1 else "d"), float(next(vals)))
                elif ch == "c":
                    s = str(next(vals)).encode()[:256]
                    out += s + b"\0" * (256 - len(s))
    if end:
        r = record(54)
        # The last record points nowhere.
        struct.pack_into(bo + pos_fmt, out, r["nxt"], 0)
    return bytes(out), records


def _fmt_real(v, version):
    if version == 1:
        return "%.9g" % struct.unpack("f", struct.pack("f", float(v)))[0]
    return repr(float(v))


def build_ascii(version, dim, keywords, end=True):
    out = ["MeshVersionFormatted %d\n\nDimension %d\n" % (version, dim)]
    for kw in keywords:
        out.append("\n%s\n" % kw.name)
        if kw.counted:
            out.append("%d\n" % (len(kw.lines) if kw.count is None else kw.count))
        if kw.solution:
            out.append("%d " % len(kw.types) + "".join("%d " % t for t in kw.types) + "\n")
            if kw.high_order:
                out.append("%d %d\n" % (kw.deg, kw.nodes))
        letters = kw.letters(dim)
        for line in kw.lines:
            vals = iter(line)
            parts = []
            for ch in letters:
                if ch == "i":
                    parts.append("%d " % int(next(vals)))
                elif ch == "r":
                    parts.append(_fmt_real(next(vals), version) + " ")
                elif ch == "c":
                    parts.append("%s " % next(vals))
            out.append("".join(parts) + "\n")
    if end:
        out.append("\nEnd\n")
    return "".join(out).encode()


def is_binary_name(path):
    base = os.path.basename(path)
    return ".meshb" in base or (".mesh" not in base and ".solb" in base)


def write_file(path, version, dim, keywords, byteorder="<", end=True):
    """Writes a keyword file; binary or ASCII is told from the file name
    (".meshb"/".solb" binary, ".mesh"/".sol" ASCII)."""
    if is_binary_name(path):
        data, _ = build_binary(version, dim, keywords, byteorder, end)
    else:
        data = build_ascii(version, dim, keywords, end)
    with open(path, "wb") as f:
        f.write(data)
    return data
