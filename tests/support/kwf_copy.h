// Copies a keyword file through the library: every keyword read with the
// readers and written with the write side, in the order the source lists
// them, into a file of any version (ASCII or binary by its name); a
// "ByteFlow" is copied as its bytes. Integers that the target version cannot
// hold are refused, never narrowed. Shared by the fuzz target, the writer
// tests and belune-probe. Header-only.
#pragma once

#include "kwfile/kwf_internal.h"
#include "tests/support/kwf_read_all.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace kwf_fuzz {

// Copies one counted or solution keyword without strings: read whole
// through the block reader (reals as double, the rest as int64), then
// written with one block write.
inline bool copyBlock(KwfMesh* in, KwfMesh* out, int code)
{
    const KwfKeyword* k = &in->Kwd[code];
    const int nv = k->NmbVal;
    const int64_t n = k->NmbLin;
    std::vector<double> buf((size_t)(n * nv));
    if (nv > 0 && !readWideLines(in, code, 1, n, buf.data()))
        return false;
    if (!(k->Typ == 3 ? kwf_SetKeyword(out, code, n, k->NmbTyp, k->TypTab, k->Deg, k->NmbNod)
                      : kwf_SetKeyword(out, code, n)))
        return false;
    if (nv == 0)
        return kwf_SetBlock(out, code, 1, n, 0, nullptr, nullptr) == 1;
    std::vector<int> types((size_t)nv), counts((size_t)nv, 1);
    std::vector<void*> begs((size_t)nv), ends((size_t)nv);
    for (int j = 0; j < nv; j++) {
        types[(size_t)j] = k->Fmt[j] == 'r' ? KWF_DOUBLE : KWF_INT64;
        begs[(size_t)j] = &buf[(size_t)j];
        ends[(size_t)j] = &buf[(size_t)((n - 1) * nv + j)];
    }
    return kwf_SetBlock(out, code, 1, n, 0, nullptr, nullptr, KWF_ARRAY_FORM, types.data(),
                        counts.data(), begs.data(), ends.data()) == 1;
}

// One line read by the line reader: reals as double, integers as int64,
// and its string without the line end and the blank that the ASCII layout
// puts after it.
struct Line {
    double r[32] = {};
    int64_t i[32] = {};
    char str[264] = {};
};

inline bool readLine(KwfMesh* in, int code, const std::string& fmt, Line& line)
{
    union Slot {
        double d;
        float f;
        int64_t l;
        int32_t i;
    } s[32] = {};
    void* p[32];
    for (int j = 0; j < 32; j++)
        p[j] = &s[j];
    if (fmt[0] == 'c')
        p[0] = line.str;
    if (!kwf_GetLine(in, code, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8], p[9], p[10],
                     p[11], p[12], p[13], p[14], p[15], p[16], p[17], p[18], p[19], p[20], p[21],
                     p[22], p[23], p[24], p[25], p[26], p[27], p[28], p[29], p[30], p[31]))
        return false;
    size_t n = strnlen(line.str, 256);
    while (n > 0 && (line.str[n - 1] == '\n' || line.str[n - 1] == '\r' || line.str[n - 1] == ' '))
        line.str[--n] = 0;
    // The values after a string take the slots after it.
    for (size_t j = fmt[0] == 'c' ? 1 : 0, a = 0; j < fmt.size(); j++, a++) {
        line.r[a] = in->FltSiz == 32 ? (double)s[j].f : s[j].d;
        line.i[a] = in->Ver >= 4 ? s[j].l : s[j].i;
    }
    return true;
}

inline int writeLine(KwfMesh* out, int code, const std::string& fmt, const Line& l)
{
    const double* r = l.r;
    if (fmt[0] == 'c') {
        if (fmt == "c")
            return kwf_SetLine(out, code, l.str);
        if (out->Ver >= 4)
            return kwf_SetLine(out, code, l.str, l.i[0], l.i[1], l.i[2]);
        return kwf_SetLine(out, code, l.str, (int32_t)l.i[0], (int32_t)l.i[1], (int32_t)l.i[2]);
    }
    if (fmt[0] == 'r')
        return kwf_SetLine(out, code, r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7], r[8], r[9],
                           r[10], r[11], r[12], r[13], r[14], r[15], r[16], r[17], r[18], r[19],
                           r[20], r[21], r[22], r[23], r[24], r[25], r[26], r[27], r[28], r[29],
                           r[30], r[31]);
    if (out->Ver >= 4) {
        const int64_t* v = l.i;
        return kwf_SetLine(out, code, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9],
                           v[10], v[11], v[12], v[13], v[14], v[15], v[16], v[17], v[18], v[19],
                           v[20], v[21], v[22], v[23], v[24], v[25], v[26], v[27], v[28], v[29],
                           v[30], v[31]);
    }
    int32_t v[32];
    for (int j = 0; j < 32; j++)
        v[j] = (int32_t)l.i[j];
    return kwf_SetLine(out, code, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10],
                       v[11], v[12], v[13], v[14], v[15], v[16], v[17], v[18], v[19], v[20], v[21],
                       v[22], v[23], v[24], v[25], v[26], v[27], v[28], v[29], v[30], v[31]);
}

// True when every integer of the lines fits the output's integers: 32 bits
// in versions 1 to 3, where a line's integers are passed as int32.
inline bool integersFit(const KwfMesh* out, const std::string& fmt, const std::vector<Line>& lines)
{
    if (out->Ver >= 4)
        return true;
    const size_t ints = fmt[0] == 'c' ? fmt.size() - 1 : fmt[0] == 'i' ? fmt.size() : 0;
    for (const Line& l : lines)
        for (size_t j = 0; j < ints; j++)
            if (l.i[j] < INT32_MIN || l.i[j] > INT32_MAX)
                return false;
    return true;
}

// Copies a keyword line by line: every such line of the table is all
// integers, all reals, a string, or a string and three integers. *err
// receives the reason when integers do not fit the output (nothing of the
// keyword is written then).
inline bool copyLines(KwfMesh* in, KwfMesh* out, int code, int* err)
{
    const KwfKeyword* k = &in->Kwd[code];
    const std::string fmt(k->Fmt, (size_t)k->NmbVal);
    const bool ints = fmt.find_first_not_of('i') == std::string::npos;
    const bool reals = fmt.find_first_not_of('r') == std::string::npos;
    if (fmt.empty())
        return kwf_SetKeyword(out, code, k->NmbLin) && kwf_SetLine(out, code);
    if (fmt.size() > 32 || !(ints || reals || fmt == "c" || fmt == "ciii"))
        return false;
    std::vector<Line> lines;
    if (!kwf_GotoKeyword(in, code))
        return false;
    for (int64_t l = 0; l < k->NmbLin; l++) {
        lines.emplace_back();
        if (!readLine(in, code, fmt, lines.back()))
            return false;
    }
    if (!integersFit(out, fmt, lines)) {
        *err = KWF_ERR_WRITE_INT_RANGE;
        return false;
    }
    if (!kwf_SetKeyword(out, code, k->NmbLin))
        return false;
    for (const Line& l : lines)
        if (!writeLine(out, code, fmt, l))
            return false;
    return true;
}

// "ByteFlow" holds bytes, not numbers: they are read in the order the
// source's writer held them and written as they stand, whatever the byte
// order of either file.
inline bool copyByteFlow(KwfMesh* in, KwfMesh* out)
{
    int32_t n = 0;
    int32_t* words = kwf_ReadByteFlow(in, &n);
    if (!words)
        return false;
    const int ok = kwf_WriteByteFlow(out, words, n);
    free(words);
    return ok == 1;
}

struct CopyResult {
    bool opened = false; // the source opened
    int copied = 0;      // keywords written
    int skipped = 0;     // keywords that could not be read or have no line layout here
    bool closed = false; // the copy was written out and closed properly
    int failed = 0;      // the first keyword not copied, 0 when none
    int error = 0;       // the library's code of that failure (or of the close), 0 when unknown
    int64_t lines = 0;   // the line count of that keyword
    int64_t surplus = 0; // values after its last line (ASCII source)
};

// Copies the keywords of src (in the order the source lists them) into dst
// of version ver (0: the source's version).
inline CopyResult copyFile(const char* src, const char* dst, int ver)
{
    CopyResult res;
    int srcVer = 0, dim = 0;
    KwfMesh* in = kwf_OpenMesh(src, 1, &srcVer, &dim);
    if (!in)
        return res;
    res.opened = true;
    KwfMesh* out = kwf_OpenMesh(dst, 2, ver ? ver : srcVer, dim);
    if (!out) {
        kwf_CloseMesh(in);
        return res;
    }
    std::vector<int> codes;
    for (int code = 1; code < KWF_NMB_KWD; code++)
        if (code != KWF_End &&
            kwf_StatKeyword(in, code, nullptr, nullptr, nullptr, nullptr, nullptr))
            codes.push_back(code);
    std::stable_sort(codes.begin(), codes.end(),
                     [&](int a, int b) { return in->Kwd[a].Pos < in->Kwd[b].Pos; });
    for (int code : codes) {
        const KwfKeyword* k = &in->Kwd[code];
        const bool strings = memchr(k->Fmt, 'c', (size_t)k->NmbVal) != nullptr;
        in->ErrCod = 0;
        int err = 0;
        bool ok = code == KWF_ByteFlow                       ? copyByteFlow(in, out)
                  : (k->Typ == 2 || k->Typ == 3) && !strings ? copyBlock(in, out, code)
                                                             : copyLines(in, out, code, &err);
        if (ok) {
            res.copied++;
            continue;
        }
        res.skipped++;
        if (!res.failed) {
            res.failed = code;
            res.error = err ? err : out->ErrCod ? out->ErrCod : in->ErrCod;
            res.lines = k->NmbLin;
            res.surplus = kwf_SurplusValues(in, code);
        }
    }
    kwf_CloseMesh(in);
    const int writeErr = out->ErrCod;
    res.closed = kwf_CloseMesh(out) == 1;
    if (!res.closed && !res.error)
        res.error = writeErr ? writeErr : KWF_ERR_WRITE_BUFFER;
    return res;
}

} // namespace kwf_fuzz
