"""kwfread: an independent reader of keyword mesh and solution files.

Written with Python's struct module only, it shares nothing with the C++
library except the keyword table (tools/keywords/keyword_table.md), so tests
can check files the library wrote without trusting its own reader.

    import kwfread
    f = kwfread.read_file("out.meshb")
    f.version, f.dim, f.byteorder
    for k in f.keywords:          # in file order
        k.code, k.name, k.types, k.deg, k.nodes, k.lines, k.offset
    f.keyword("Vertices")         # the last occurrence, or None

Each line is the flat list of its values in the order of the expanded
format (like kwfwrite): ints, floats, and strings for "c" values ("n"
letters take no value). A "FloatingPointPrecision" keyword changes the width
of the reals that follow it.

It is strict where a writer can go wrong: in a binary file every record must
start where the previous one's next-record position says and its data must
end exactly there, the last record must be "End" with position 0, and
nothing may follow it; in an ASCII file the header must be
"MeshVersionFormatted V" then "Dimension D", every line count must be
matched by values, and the file must end with "End". A violation raises
FormatError.
"""
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
# The keyword table as the test tools read it, shared with the writer.
from kwfwrite import CODES, TABLE, sol_size  # noqa: E402

FLOAT_PRECISION = 155
END = 54


class FormatError(Exception):
    pass


def letters(code, dim, types, nodes):
    """The expanded format of a keyword: one letter per value."""
    _, counted, fmt = TABLE[code]
    if counted and fmt in ("sr", "hr"):
        n = sol_size(types, dim)
        return "r" * (n * max(nodes, 1) if fmt == "hr" and n else n)
    out = []
    i = 0
    while i < len(fmt):
        if fmt[i] == "d" and i + 1 < len(fmt):
            out.append(fmt[i + 1] * dim)
            i += 2
        else:
            out.append(fmt[i])
            i += 1
    return "".join(out)


class Keyword:
    def __init__(self, code, count, types, deg, nodes, offset):
        self.code = code
        self.name = TABLE[code][0]
        self.count = count
        self.types = types
        self.deg = deg
        self.nodes = nodes
        self.offset = offset  # binary: offset of the record; ASCII: of the name
        self.lines = []

    @property
    def solution(self):
        return TABLE[self.code][1] and TABLE[self.code][2] in ("sr", "hr")

    @property
    def high_order(self):
        return TABLE[self.code][1] and TABLE[self.code][2] == "hr"


class File:
    def __init__(self, version, dim, byteorder):
        self.version = version
        self.dim = dim
        self.byteorder = byteorder  # "<", ">" or None for ASCII
        self.keywords = []
        self.real_bits = 32 if version == 1 else 64

    def keyword(self, name_or_code):
        code = name_or_code if isinstance(name_or_code, int) else CODES[name_or_code]
        found = [k for k in self.keywords if k.code == code]
        return found[-1] if found else None


def is_binary_name(path):
    base = os.path.basename(path)
    return ".meshb" in base or (".mesh" not in base and ".solb" in base)


# ---------------------------------------------------------------- binary

def _read_binary(data):
    if len(data) < 8:
        raise FormatError("no header")
    if struct.unpack("<i", data[:4])[0] == 1:
        bo = "<"
    elif struct.unpack(">i", data[:4])[0] == 1:
        bo = ">"
    else:
        raise FormatError("bad code word")
    version = struct.unpack(bo + "i", data[4:8])[0]
    if not 1 <= version <= 4:
        raise FormatError("bad version %d" % version)
    pos_fmt, pos_w = ("q", 8) if version >= 3 else ("i", 4)
    int_fmt, int_w = ("q", 8) if version >= 4 else ("i", 4)

    def unpack(fmt, off):
        size = struct.calcsize(bo + fmt)
        if off + size > len(data):
            raise FormatError("short file at %d" % off)
        return struct.unpack_from(bo + fmt, data, off)[0], off + size

    off = 8
    code, off = unpack("i", off)
    if code != 3:
        raise FormatError("first record is not Dimension")
    nxt, off = unpack(pos_fmt, off)
    dim, off = unpack("i", off)
    if dim not in (2, 3):
        raise FormatError("bad dimension %d" % dim)
    f = File(version, dim, bo)
    while True:
        if nxt != off:
            raise FormatError("record at %d but the chain points to %d" % (off, nxt))
        rec = off
        code, off = unpack("i", off)
        nxt, off = unpack(pos_fmt, off)
        if code == END:
            if nxt != 0 or off != len(data):
                raise FormatError("End record with position %d followed by %d bytes" % (nxt, len(data) - off))
            return f
        if code not in TABLE or TABLE[code][0] == "Reserved":
            raise FormatError("unknown keyword code %d at %d" % (code, rec))
        name, counted, fmt = TABLE[code]
        count = 1
        if counted:
            count, off = unpack(int_fmt, off)
        types, deg, nodes = [], 0, 1
        if counted and fmt in ("sr", "hr"):
            ntyp, off = unpack("i", off)
            for _ in range(ntyp):
                t, off = unpack("i", off)
                types.append(t)
            if fmt == "hr":
                deg, off = unpack("i", off)
                nodes, off = unpack("i", off)
        k = Keyword(code, count, types, deg, nodes, rec)
        lets = letters(code, dim, types, nodes)
        for _ in range(count):
            line = []
            for ch in lets:
                if ch == "i":
                    v, off = unpack(int_fmt, off)
                elif ch == "r":
                    v, off = unpack("f" if f.real_bits == 32 else "d", off)
                elif ch == "c":
                    if off + 256 > len(data):
                        raise FormatError("short string at %d" % off)
                    v = data[off:off + 256].split(b"\0", 1)[0].decode("latin-1")
                    off += 256
                else:
                    continue
                line.append(v)
            k.lines.append(line)
        if code == FLOAT_PRECISION:
            f.real_bits = k.lines[0][0]
        f.keywords.append(k)


# ---------------------------------------------------------------- ASCII

class _Text:
    def __init__(self, text):
        self.t = text
        self.i = 0

    def skip_space(self):
        while self.i < len(self.t) and self.t[self.i] in " \t\r\n\v\f":
            self.i += 1

    def word(self):
        self.skip_space()
        if self.i >= len(self.t):
            return None
        j = self.i
        while j < len(self.t) and self.t[j] not in " \t\r\n\v\f":
            j += 1
        w, self.i = self.t[self.i:j], j
        return w

    def number(self, conv, what):
        w = self.word()
        if w is None:
            raise FormatError("end of file instead of %s" % what)
        try:
            return conv(w)
        except ValueError:
            raise FormatError("%r is not %s" % (w, what))

    def rest_of_line(self):
        self.skip_space()
        j = self.t.find("\n", self.i)
        j = len(self.t) if j < 0 else j
        s, self.i = self.t[self.i:j], j + 1
        return s.rstrip(" \r")


def _read_ascii(data):
    t = _Text(data.decode("latin-1"))
    if t.word() != "MeshVersionFormatted":
        raise FormatError("no MeshVersionFormatted first")
    version = t.number(int, "a version")
    if t.word() != "Dimension":
        raise FormatError("no Dimension after the version")
    dim = t.number(int, "a dimension")
    if not 1 <= version <= 4 or dim not in (2, 3):
        raise FormatError("bad version %d or dimension %d" % (version, dim))
    f = File(version, dim, None)
    while True:
        start = t.i
        w = t.word()
        if w is None:
            raise FormatError("no End")
        if w.startswith("#"):
            t.i = t.t.find("\n", t.i) + 1 or len(t.t)
            continue
        if w == "End":
            if t.word() is not None:
                raise FormatError("words after End")
            return f
        if w not in CODES:
            raise FormatError("unknown word %r at %d" % (w, start))
        code = CODES[w]
        name, counted, fmt = TABLE[code]
        count = t.number(int, "a line count") if counted else 1
        types, deg, nodes = [], 0, 1
        if counted and fmt in ("sr", "hr"):
            types = [t.number(int, "a field type") for _ in range(t.number(int, "a field count"))]
            if fmt == "hr":
                deg = t.number(int, "a degree")
                nodes = t.number(int, "a node count")
        k = Keyword(code, count, types, deg, nodes, start)
        lets = letters(code, dim, types, nodes)
        for _ in range(count):
            line = []
            for ch in lets:
                if ch == "i":
                    line.append(t.number(int, "an integer"))
                elif ch == "r":
                    line.append(t.number(float, "a real"))
                elif ch == "c":
                    line.append(t.rest_of_line())
            k.lines.append(line)
        if code == FLOAT_PRECISION:
            f.real_bits = k.lines[0][0]
        f.keywords.append(k)


def read_file(path):
    with open(path, "rb") as fh:
        data = fh.read()
    return _read_binary(data) if is_binary_name(path) else _read_ascii(data)


def main(argv):
    """kwfread.py FILE: prints the header and every keyword with its lines."""
    f = read_file(argv[1])
    print("version %d dimension %d" % (f.version, f.dim))
    for k in f.keywords:
        head = "%s %d" % (k.name, k.count)
        if k.solution:
            head += " types %s degree %d nodes %d" % (" ".join(map(str, k.types)), k.deg, k.nodes)
        print(head)
        for line in k.lines:
            print(" ".join(repr(v) if isinstance(v, float) else str(v) for v in line))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
