// Keyword-file writing: the header of a new file, keyword headers chained
// by back-patched record positions, lines one at a time through the write
// buffer, whole keywords from strided arrays in blocks, and the "ByteFlow"
// and "FloatingPointPrecision" keywords.
//
// Failures deep inside throw Failure with a negative code; every public
// operation catches it, remembers the code in ErrCod and returns 0. A handle
// whose write failed refuses every later write and its close reports 0, so
// an incomplete file is never taken for a complete one.
//
// ASCII numbers are formatted with std::to_chars, which gives the text of
// "%d", "%g" and "%.15g" in the "C" locale whatever the process locale is.
#include "kwfile/kwf_fields.h"
#include "kwfile/kwf_internal.h"

#include <cerrno>
#include <charconv>
#include <cinttypes>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

using namespace kwfio;

// WrtBuf is written out as soon as it holds more than this.
constexpr int64_t kFlushAt = 10000;

inline bool isCounted(int code) { return kwf_KeywordTable[code][1][0] == 'i'; }

inline bool isHighOrderSolution(int code)
{
    return isCounted(code) && !strcmp(kwf_KeywordTable[code][2], "hr");
}

inline bool isSolution(int code)
{
    return isCounted(code) &&
           (isHighOrderSolution(code) || !strcmp(kwf_KeywordTable[code][2], "sr"));
}

inline bool ascii(const KwfMesh* m) { return (m->Typ & KWF_ASCII) != 0; }

// Bytes of one value in a binary line, by the letter of the expanded format.
inline int valueBytes(const KwfMesh* m, char letter)
{
    switch (letter) {
    case 'r':
        return m->FltSiz == 32 ? 4 : 8;
    case 'c':
        return 256;
    case 'n':
        return 0;
    default:
        return m->Ver >= 4 ? 8 : 4;
    }
}

/* ---------------- bytes to the file ---------------- */

void writeRaw(KwfMesh* m, const void* src, size_t n, int code)
{
    if (n && fwrite(src, 1, n, m->Hdl) != n)
        raise(code);
}

// Writes out whatever waits in WrtBuf.
void writeOut(KwfMesh* m)
{
    if (m->WrtBufSiz > 0) {
        const size_t n = (size_t)m->WrtBufSiz;
        m->WrtBufSiz = 0;
        writeRaw(m, m->WrtBuf, n, KWF_ERR_WRITE_BUFFER);
    }
}

// Appends n bytes to WrtBuf; a run longer than the buffer is written out
// first and then goes straight to the file, so nothing ever overruns it.
void writeBuffered(KwfMesh* m, const void* src, size_t n)
{
    if (n == 0)
        return;
    if ((size_t)m->WrtBufSiz + n > sizeof(m->WrtBuf))
        writeOut(m);
    if (n > sizeof(m->WrtBuf)) {
        writeRaw(m, src, n, KWF_ERR_WRITE_BUFFER);
        return;
    }
    memcpy(m->WrtBuf + m->WrtBufSiz, src, n);
    m->WrtBufSiz += (int64_t)n;
    if (m->WrtBufSiz > kFlushAt)
        writeOut(m);
}

void writeWord(KwfMesh* m, const void* src) { writeRaw(m, src, 4, KWF_ERR_WRITE_WORD); }

void writeDoubleWord(KwfMesh* m, const void* src)
{
    writeRaw(m, src, 8, KWF_ERR_WRITE_DOUBLE_WORD);
}

void writeInt32(KwfMesh* m, int32_t v) { writeWord(m, &v); }

// A record position: 8 bytes from version 3, 4 bytes before. Versions 1
// and 2 cannot hold a position beyond 2 GiB, which would break the chain.
void writePosition(KwfMesh* m, int64_t pos)
{
    if (m->Ver >= 3) {
        writeDoubleWord(m, &pos);
        return;
    }
    if (pos < 0 || pos > INT32_MAX)
        raise(KWF_ERR_POSITION_RANGE);
    writeInt32(m, (int32_t)pos);
}

/* ---------------- text ---------------- */

void putText(KwfMesh* m, const char* s) { writeBuffered(m, s, strlen(s)); }

// Appends an integer as "%d" (or "%lld") followed by sep.
void putInt(KwfMesh* m, int64_t v, char sep)
{
    char t[24];
    char* e = std::to_chars(t, t + sizeof(t) - 1, v).ptr;
    *e++ = sep;
    writeBuffered(m, t, (size_t)(e - t));
}

// Appends a real as "%g" (6 digits) or "%.15g" followed by sep.
void putReal(KwfMesh* m, double v, int digits, char sep)
{
    char t[40];
    char* e = std::to_chars(t, t + sizeof(t) - 1, v, std::chars_format::general, digits).ptr;
    *e++ = sep;
    writeBuffered(m, t, (size_t)(e - t));
}

/* ---------------- headers ---------------- */

struct Header {
    int64_t lines = 0;
    int32_t nmbTyp = 0;
    const int32_t* typTab = nullptr;
    int32_t deg = 0;
    int32_t nmbNod = 1;
};

// Checks a header and fills the keyword's section. False (section
// cleared, nothing written) when the header cannot be represented.
bool setSection(KwfMesh* m, int code, const Header& h)
{
    KwfKeyword* k = &m->Kwd[code];
    const bool counted = isCounted(code);
    const bool sol = isSolution(code);
    if (counted && (h.lines < 0 || (m->Ver <= 3 && h.lines > INT32_MAX)))
        return false;
    if (sol && (h.nmbTyp < 0 || h.nmbTyp > KWF_MAX_TYP || (h.nmbTyp > 0 && !h.typTab)))
        return false;
    if (isHighOrderSolution(code) && (h.deg < 0 || h.nmbNod < 0))
        return false;
    k->NmbTyp = sol ? h.nmbTyp : 0;
    if (k->NmbTyp > 0)
        memcpy(k->TypTab, h.typTab, sizeof(int32_t) * (size_t)k->NmbTyp);
    k->Deg = isHighOrderSolution(code) ? h.deg : 0;
    k->NmbNod = isHighOrderSolution(code) ? h.nmbNod : 1;
    if (!kwf_ExpandFormat(m, code)) {
        k->Typ = 0;
        k->NmbLin = 0;
        return false;
    }
    k->NmbLin = counted ? h.lines : 1;
    return true;
}

// Writes the header of a keyword whose section is filled; a binary header
// first points the previous record at this one.
void writeHeader(KwfMesh* m, int code)
{
    const KwfKeyword* k = &m->Kwd[code];
    const bool counted = isCounted(code);
    if (ascii(m)) {
        putText(m, "\n");
        putText(m, kwf_KeywordTable[code][0]);
        putText(m, "\n");
        if (counted)
            putInt(m, k->NmbLin, '\n');
        if (k->Typ == 3) {
            putInt(m, k->NmbTyp, ' ');
            for (int i = 0; i < k->NmbTyp; i++)
                putInt(m, k->TypTab[i], ' ');
            putText(m, "\n");
        }
        if (isHighOrderSolution(code)) {
            putInt(m, k->Deg, ' ');
            putInt(m, k->NmbNod, '\n');
        }
        return;
    }
    writeOut(m);
    const int64_t here = (int64_t)ftello(m->Hdl);
    if (here < 0)
        raise(KWF_ERR_WRITE_BUFFER);
    if (m->NexKwdPos) {
        if (fseeko(m->Hdl, (off_t)m->NexKwdPos, SEEK_SET) != 0)
            raise(KWF_ERR_WRITE_BUFFER);
        writePosition(m, here);
        if (fseeko(m->Hdl, (off_t)here, SEEK_SET) != 0)
            raise(KWF_ERR_WRITE_BUFFER);
    }
    writeInt32(m, code);
    m->NexKwdPos = here + 4;
    writePosition(m, 0);
    if (counted) {
        if (m->Ver >= 4)
            writeDoubleWord(m, &k->NmbLin);
        else
            writeInt32(m, (int32_t)k->NmbLin);
    }
    if (k->Typ == 3) {
        writeInt32(m, k->NmbTyp);
        for (int i = 0; i < k->NmbTyp; i++)
            writeInt32(m, k->TypTab[i]);
    }
    if (isHighOrderSolution(code)) {
        writeInt32(m, k->Deg);
        writeInt32(m, k->NmbNod);
    }
}

/* ---------------- lines ---------------- */

void setLine(KwfMesh* m, int code, va_list ap)
{
    const KwfKeyword* k = &m->Kwd[code];
    const bool text = ascii(m);
    if (k->Typ == 3) {
        const void* vals = va_arg(ap, const void*);
        if (!vals)
            raise(KWF_ERR_WRITE_BUFFER);
        if (!text) {
            writeBuffered(m, vals, (size_t)k->NmbWrd * 4);
            return;
        }
        for (int j = 0; j < k->NmbVal; j++) {
            if (m->FltSiz == 32)
                putReal(m, ((const float*)vals)[j], 6, ' ');
            else
                putReal(m, ((const double*)vals)[j], 15, ' ');
        }
        putText(m, "\n");
        return;
    }
    // LinBuf holds the longest line of the keyword table (126 integers of
    // 8 bytes); no counted keyword expands beyond it.
    if ((size_t)k->NmbWrd * 4 > sizeof(m->LinBuf))
        raise(KWF_ERR_WRITE_BUFFER);
    size_t off = 0;
    for (int j = 0; j < k->NmbVal; j++) {
        const char letter = k->Fmt[j];
        if (letter == 'n')
            continue;
        if (letter == 'r') {
            double v = va_arg(ap, double);
            if (text) {
                putReal(m, v, m->FltSiz == 32 ? 6 : 15, ' ');
            } else if (m->FltSiz == 32) {
                float f = toFloat(v);
                memcpy(m->LinBuf + off, &f, 4);
            } else {
                memcpy(m->LinBuf + off, &v, 8);
            }
        } else if (letter == 'c') {
            const char* s = va_arg(ap, const char*);
            if (!s)
                s = "";
            if (text) {
                putText(m, s);
                // A string is the rest of its text line when read back, so
                // values that follow it go on the next line.
                putText(m, j + 1 < k->NmbVal ? "\n" : " ");
            } else {
                memset(m->LinBuf + off, 0, 256);
                memcpy(m->LinBuf + off, s, strnlen(s, 256));
            }
        } else if (m->Ver >= 4) {
            int64_t v = va_arg(ap, int64_t);
            if (text)
                putInt(m, v, ' ');
            else
                memcpy(m->LinBuf + off, &v, 8);
        } else {
            int32_t v = va_arg(ap, int32_t);
            if (text)
                putInt(m, v, ' ');
            else
                memcpy(m->LinBuf + off, &v, 4);
        }
        off += (size_t)valueBytes(m, letter);
    }
    if (text)
        putText(m, "\n");
    else
        writeBuffered(m, m->LinBuf, off);
}

/* ---------------- blocks ---------------- */

// Conversion of one caller value into one file value.
enum Conv : uint8_t {
    kSkip,
    kCopy4,
    kCopy8,
    kF4D,
    kD8F,
    kI4L,
    kL8I,
    kRealToI4,
    kRealToI8,
    kIntToF,
    kIntToD
};

Conv conversion(int fileBytes, bool fileReal, int callerTyp)
{
    if (fileBytes == 0)
        return kSkip;
    const bool callerReal = callerTyp == KWF_FLOAT || callerTyp == KWF_DOUBLE;
    const bool callerWide = callerTyp == KWF_DOUBLE || callerTyp == KWF_INT64;
    if (fileReal != callerReal) {
        if (fileReal)
            return fileBytes == 8 ? kIntToD : kIntToF;
        return fileBytes == 8 ? kRealToI8 : kRealToI4;
    }
    if ((fileBytes == 8) == callerWide)
        return fileBytes == 8 ? kCopy8 : kCopy4;
    if (fileReal)
        return fileBytes == 8 ? kF4D : kD8F;
    return fileBytes == 8 ? kI4L : kL8I;
}

// A caller value of any type read as a double or an int64.
inline double callerReal(int typ, const char* src)
{
    switch (typ) {
    case KWF_FLOAT: {
        float f;
        memcpy(&f, src, 4);
        return f;
    }
    case KWF_DOUBLE: {
        double d;
        memcpy(&d, src, 8);
        return d;
    }
    case KWF_INT32: {
        int32_t i;
        memcpy(&i, src, 4);
        return i;
    }
    default: {
        int64_t l;
        memcpy(&l, src, 8);
        return (double)l;
    }
    }
}

inline int64_t callerInt(int typ, const char* src)
{
    switch (typ) {
    case KWF_INT32: {
        int32_t i;
        memcpy(&i, src, 4);
        return i;
    }
    case KWF_INT64: {
        int64_t l;
        memcpy(&l, src, 8);
        return l;
    }
    default:
        return toInt<int64_t>(callerReal(typ, src));
    }
}

struct ValueOp {
    uint32_t off; // byte offset in the file line
    Conv conv;
};

inline void encodeValue(Conv conv, int typ, const char* src, unsigned char* dst)
{
    switch (conv) {
    case kSkip:
        break;
    case kCopy4:
        memcpy(dst, src, 4);
        break;
    case kCopy8:
        memcpy(dst, src, 8);
        break;
    case kF4D: {
        float f;
        memcpy(&f, src, 4);
        double d = f;
        memcpy(dst, &d, 8);
        break;
    }
    case kD8F: {
        double d;
        memcpy(&d, src, 8);
        float f = toFloat(d);
        memcpy(dst, &f, 4);
        break;
    }
    case kI4L: {
        int32_t i;
        memcpy(&i, src, 4);
        int64_t l = i;
        memcpy(dst, &l, 8);
        break;
    }
    case kL8I: { // values checked to fit (checkIntegersFit)
        uint64_t l;
        memcpy(&l, src, 8);
        uint32_t i = (uint32_t)l;
        memcpy(dst, &i, 4);
        break;
    }
    case kRealToI4: {
        int32_t i = toInt<int32_t>(callerReal(typ, src));
        memcpy(dst, &i, 4);
        break;
    }
    case kRealToI8: {
        int64_t l = toInt<int64_t>(callerReal(typ, src));
        memcpy(dst, &l, 8);
        break;
    }
    case kIntToF: {
        float f = (float)callerInt(typ, src);
        memcpy(dst, &f, 4);
        break;
    }
    case kIntToD: {
        double d = (double)callerInt(typ, src);
        memcpy(dst, &d, 8);
        break;
    }
    }
}

// Converts lines first..first+lines-1 (counted from 1) into buf, value
// after value: each inner loop is one conversion from one strided array.
void encodeBlock(const std::vector<ValueOp>& ops, const std::vector<Target>& tgt,
                 unsigned char* buf, uint32_t lineSiz, int64_t first, int64_t lines, int mapTyp,
                 const void* mapTab)
{
    for (size_t j = 0; j < ops.size(); j++) {
        const ValueOp& op = ops[j];
        if (op.conv == kSkip)
            continue;
        const Target& t = tgt[j];
        unsigned char* dst = buf + op.off;
        if (mapTyp == 0 && (op.conv == kCopy4 || op.conv == kCopy8)) {
            const size_t w = op.conv == kCopy4 ? 4 : 8;
            const char* src = t.base + t.stride * (first - 1);
            for (int64_t i = 0; i < lines; i++)
                memcpy(dst + (size_t)i * lineSiz, src + t.stride * i, w);
        } else {
            for (int64_t i = 0; i < lines; i++)
                encodeValue(op.conv, t.typ, t.base + t.stride * mapSlot(mapTyp, mapTab, first + i),
                            dst + (size_t)i * lineSiz);
        }
    }
}

// The request record of the block transfers; a transfer completes at once.
struct BlockRequest {
    FILE* aio_fildes;
    int64_t aio_offset;
    void* aio_buf;
    uint64_t aio_nbytes;
};

// Writes one block at its offset. A failure prints the request and the
// system's error number on standard output and raises the buffer error.
void requestWrite(const BlockRequest& rq)
{
    if (rq.aio_nbytes == 0)
        return;
    if (fseeko(rq.aio_fildes, (off_t)rq.aio_offset, SEEK_SET) == 0 &&
        fwrite(rq.aio_buf, 1, (size_t)rq.aio_nbytes, rq.aio_fildes) == rq.aio_nbytes)
        return;
    const int err = errno;
    printf("aio_fildes = %p\n", (void*)rq.aio_fildes);
    printf("aio_buf    = %p\n", rq.aio_buf);
    printf("aio_offset = %" PRId64 "\n", rq.aio_offset);
    printf("aio_nbytes = %" PRId64 "\n", (int64_t)rq.aio_nbytes);
    printf("errno      = %d\n", err);
    raise(KWF_ERR_WRITE_BUFFER);
}

void blockBinary(KwfMesh* m, const KwfKeyword* k, int mapTyp, const void* mapTab, KwfProgress prc,
                 void* prcArg, const std::vector<Target>& tgt)
{
    std::vector<ValueOp> ops((size_t)k->NmbVal);
    uint32_t lineSiz = 0;
    for (int j = 0; j < k->NmbVal; j++) {
        const int bytes = valueBytes(m, k->Fmt[j]);
        ops[(size_t)j] = ValueOp{lineSiz, conversion(bytes, k->Fmt[j] == 'r', tgt[(size_t)j].typ)};
        lineSiz += (uint32_t)bytes;
    }
    writeOut(m);
    const int64_t n = k->NmbLin;
    int64_t blockLines = kBlockLines;
    if (lineSiz > 0 && blockLines * lineSiz > kMaxBlockBytes)
        blockLines = kMaxBlockBytes / lineSiz > 0 ? kMaxBlockBytes / lineSiz : 1;
    // Two buffers: one block is converted while the one before is written;
    // a short keyword needs no more room than its lines.
    const size_t bufSiz = (size_t)((n < blockLines ? n : blockLines) * lineSiz);
    std::unique_ptr<unsigned char[]> buf[2] = {
        std::unique_ptr<unsigned char[]>(new unsigned char[bufSiz + 1]),
        std::unique_ptr<unsigned char[]>(new unsigned char[bufSiz + 1])};
    BlockRequest rq{m->Hdl, (int64_t)ftello(m->Hdl), nullptr, 0};
    if (rq.aio_offset < 0)
        raise(KWF_ERR_WRITE_BUFFER);
    const int64_t nb = n / blockLines;
    const int64_t rest = n - nb * blockLines;
    for (int64_t b = 0; b <= nb; b++) {
        requestWrite(rq);
        rq.aio_offset += (int64_t)rq.aio_nbytes;
        const int64_t first = b * blockLines + 1;
        const int64_t lines = b < nb ? blockLines : rest;
        if (prc)
            prc(first, first + lines - 1, prcArg);
        unsigned char* dst = buf[b & 1].get();
        encodeBlock(ops, tgt, dst, lineSiz, first, lines, mapTyp, mapTab);
        rq.aio_buf = dst;
        rq.aio_nbytes = (uint64_t)(lines * lineSiz);
    }
    requestWrite(rq);
    rq.aio_offset += (int64_t)rq.aio_nbytes;
    if (fseeko(m->Hdl, (off_t)rq.aio_offset, SEEK_SET) != 0)
        raise(KWF_ERR_WRITE_BUFFER);
}

void blockAscii(KwfMesh* m, const KwfKeyword* k, int mapTyp, const void* mapTab, KwfProgress prc,
                void* prcArg, const std::vector<Target>& tgt)
{
    if (prc)
        prc(1, k->NmbLin, prcArg);
    // Values of "n" letters take no text, as the reader takes none.
    int last = -1;
    for (int j = 0; j < k->NmbVal; j++)
        if (k->Fmt[j] != 'n')
            last = j;
    for (int64_t t = 1; t <= k->NmbLin; t++) {
        const int64_t s = mapSlot(mapTyp, mapTab, t);
        for (int j = 0; j <= last; j++) {
            if (k->Fmt[j] == 'n')
                continue;
            const Target& d = tgt[(size_t)j];
            const char* src = d.base + d.stride * s;
            const char sep = j == last ? '\n' : ' ';
            switch (d.typ) {
            case KWF_FLOAT:
                putReal(m, callerReal(d.typ, src), 6, sep);
                break;
            case KWF_DOUBLE:
                putReal(m, callerReal(d.typ, src), 15, sep);
                break;
            default:
                putInt(m, callerInt(d.typ, src), sep);
                break;
            }
        }
    }
}

// Integers of versions 1 to 3 are 32 bits wide. A 64-bit caller value for
// an "i" value that does not fit is refused before any line of the block is
// written, in ASCII and binary files alike: it is never cut to its low bits
// (which could turn a node number into another, valid one) nor printed in
// full where the file cannot hold it.
void checkIntegersFit(const KwfMesh* m, const KwfKeyword* k, int mapTyp, const void* mapTab,
                      const std::vector<Target>& tgt)
{
    if (m->Ver >= 4)
        return;
    for (int j = 0; j < k->NmbVal; j++) {
        const Target& t = tgt[(size_t)j];
        if (t.typ != KWF_INT64 || k->Fmt[j] != 'i')
            continue;
        for (int64_t line = 1; line <= k->NmbLin; line++) {
            int64_t v;
            memcpy(&v, t.base + t.stride * mapSlot(mapTyp, mapTab, line), 8);
            if (v < INT32_MIN || v > INT32_MAX)
                raise(KWF_ERR_WRITE_INT_RANGE);
        }
    }
}

/* ---------------- the error exit ---------------- */

// A handle that may be written to: open for writing and without a failed write.
inline bool writable(const KwfMesh* m) { return m && m->Mod == 2 && m->Hdl && m->ErrCod == 0; }

// Runs one public write operation: its failures end it with result 0 and
// leave their code in ErrCod.
template <class F>
int guarded(KwfMesh* m, F&& op)
{
    try {
        return op();
    } catch (const Failure& f) {
        m->ErrCod = f.code;
    } catch (const std::bad_alloc&) {
        m->ErrCod = KWF_ERR_WRITE_BUFFER;
    }
    return 0;
}

} // namespace

/* ---------------- library-internal entry points ---------------- */

int kwf_OpenForWriting(KwfMesh* msh, int ver, int dim)
{
    msh->Cod = 1;
    msh->Ver = ver;
    msh->Dim = dim;
    if (ver < 1 || ver > 4)
        return KWF_ERR_WRITE_VERSION;
    if (dim < 2 || dim > 3)
        return KWF_ERR_WRITE_DIMENSION;
    msh->FltSiz = ver == 1 ? 32 : 64;
    msh->Hdl = fopen(msh->FilNam, "wb");
    if (!msh->Hdl)
        return ascii(msh) ? KWF_ERR_ASCII_CREATE : KWF_ERR_BIN_CREATE;
    try {
        if (ascii(msh)) {
            putText(msh, "MeshVersionFormatted ");
            putInt(msh, ver, '\n');
            putText(msh, "\nDimension ");
            putInt(msh, dim, '\n');
        } else {
            writeInt32(msh, 1);
            writeInt32(msh, ver);
            setSection(msh, KWF_Dimension, Header());
            writeHeader(msh, KWF_Dimension);
            writeInt32(msh, dim);
        }
    } catch (const Failure& f) {
        return f.code;
    }
    return 0;
}

int kwf_FinishWriting(KwfMesh* msh)
{
    if (!writable(msh))
        return 0;
    return guarded(msh, [&] {
        if (ascii(msh)) {
            putText(msh, "\nEnd\n");
        } else {
            setSection(msh, KWF_End, Header());
            writeHeader(msh, KWF_End);
        }
        writeOut(msh);
        if (fflush(msh->Hdl) != 0)
            raise(KWF_ERR_WRITE_BUFFER);
        return 1;
    });
}

/* ---------------- public operations ---------------- */

int kwf_SetKeyword(KwfMesh* msh, int code, int64_t NmbLin, ...)
{
    if (!writable(msh))
        return 0;
    Header h;
    h.lines = NmbLin;
    if (code >= 1 && code < KWF_NMB_KWD && isSolution(code)) {
        va_list ap;
        va_start(ap, NmbLin);
        h.nmbTyp = va_arg(ap, int32_t);
        h.typTab = va_arg(ap, const int32_t*);
        if (isHighOrderSolution(code)) {
            h.deg = va_arg(ap, int32_t);
            h.nmbNod = va_arg(ap, int32_t);
        }
        va_end(ap);
    }
    return guarded(msh, [&] {
        // The previous keyword's lines precede the new header.
        writeOut(msh);
        if (code < 1 || code >= KWF_NMB_KWD || !setSection(msh, code, h))
            return 0;
        writeHeader(msh, code);
        return 1;
    });
}

int kwf_SetLine(KwfMesh* msh, int code, ...)
{
    if (!writable(msh) || code < 1 || code >= KWF_NMB_KWD || msh->Kwd[code].Typ == 0)
        return 0;
    va_list ap;
    va_start(ap, code);
    int res = guarded(msh, [&] {
        setLine(msh, code, ap);
        return 1;
    });
    va_end(ap);
    return res;
}

int kwf_SetBlock(KwfMesh* msh, int code, int64_t BegLin, int64_t EndLin, int MapTyp, void* MapTab,
                 KwfProgress prc, ...)
{
    (void)BegLin;
    (void)EndLin;
    if (!writable(msh) || code < 1 || code >= KWF_NMB_KWD)
        return 0;
    const KwfKeyword* k = &msh->Kwd[code];
    if (k->NmbLin <= 0 || (k->Typ != 2 && k->Typ != 3))
        return 0;
    if (!blockArguments(k, &MapTyp, MapTab))
        return 0;
    std::vector<Target> tgt;
    va_list ap;
    va_start(ap, prc);
    void* prcArg = prc ? va_arg(ap, void*) : nullptr;
    bool ok;
    try {
        tgt.reserve((size_t)k->NmbVal);
        ok = readDescriptors(ap, k->NmbVal, k->NmbLin, tgt);
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    va_end(ap);
    if (!ok)
        return 0;
    return guarded(msh, [&] {
        checkIntegersFit(msh, k, MapTyp, MapTab, tgt);
        if (ascii(msh))
            blockAscii(msh, k, MapTyp, MapTab, prc, prcArg, tgt);
        else
            blockBinary(msh, k, MapTyp, MapTab, prc, prcArg, tgt);
        return 1;
    });
}

int kwf_WriteByteFlow(KwfMesh* msh, const int32_t* BytTab, int32_t NmbByt)
{
    if (!writable(msh) || !BytTab || NmbByt < 0)
        return 0;
    const int64_t words = NmbByt / 4;
    if (!kwf_SetKeyword(msh, KWF_ByteFlow, words + 2))
        return 0;
    // In version 4 every "i" is 8 bytes: the word goes in the low half.
    auto line = [&](int32_t w) {
        return msh->Ver >= 4 ? kwf_SetLine(msh, KWF_ByteFlow, (int64_t)(uint32_t)w)
                             : kwf_SetLine(msh, KWF_ByteFlow, w);
    };
    if (!line(NmbByt))
        return 0;
    for (int64_t i = 0; i <= words; i++)
        if (!line(BytTab[i]))
            return 0;
    return 1;
}

int32_t* kwf_ReadByteFlow(KwfMesh* msh, int32_t* NmbByt)
{
    if (!msh || !NmbByt || msh->Mod != 1)
        return nullptr;
    const int64_t lines = kwf_StatKeyword(msh, KWF_ByteFlow);
    if (lines < 1 || lines - 1 > INT32_MAX || !kwf_GotoKeyword(msh, KWF_ByteFlow))
        return nullptr;
    // The count is a number in the file's byte order; the words are bytes
    // that must come back in the order the writer held them.
    auto word = [&](int32_t* out) {
        int res;
        if (msh->Ver >= 4) {
            int64_t v = 0;
            res = kwf_GetLine(msh, KWF_ByteFlow, &v);
            *out = (int32_t)(uint32_t)(uint64_t)v;
        } else {
            res = kwf_GetLine(msh, KWF_ByteFlow, out);
        }
        return res;
    };
    int32_t count = 0;
    if (!word(&count))
        return nullptr;
    // The count must fit the lines that carry the bytes.
    if (count < 0 || (int64_t)count / 4 + 1 > lines - 1)
        return nullptr;
    int32_t* tab = (int32_t*)malloc(sizeof(int32_t) * (size_t)(lines > 1 ? lines - 1 : 1));
    if (!tab)
        return nullptr;
    for (int64_t i = 0; i < lines - 1; i++) {
        if (!word(&tab[i])) {
            free(tab);
            return nullptr;
        }
        if ((msh->Typ & KWF_BINARY) && msh->Cod != 1)
            tab[i] = (int32_t)__builtin_bswap32((uint32_t)tab[i]);
    }
    *NmbByt = count;
    return tab;
}

int kwf_SetFloatPrecision(KwfMesh* msh, int32_t FltSiz)
{
    if (!writable(msh) || (FltSiz != 32 && FltSiz != 64))
        return 0;
    const int32_t old = msh->FltSiz;
    msh->FltSiz = FltSiz;
    if (!kwf_SetKeyword(msh, KWF_FloatingPointPrecision, 1) ||
        !(msh->Ver >= 4 ? kwf_SetLine(msh, KWF_FloatingPointPrecision, (int64_t)FltSiz)
                        : kwf_SetLine(msh, KWF_FloatingPointPrecision, FltSiz))) {
        msh->FltSiz = old;
        return 0;
    }
    return 1;
}

int kwf_GetFloatPrecision(KwfMesh* msh)
{
    if (!msh)
        return 0;
    if (msh->Mod != 1 || !kwf_StatKeyword(msh, KWF_FloatingPointPrecision) ||
        !kwf_GotoKeyword(msh, KWF_FloatingPointPrecision))
        return msh->FltSiz;
    int64_t v = 0;
    int ok;
    if (msh->Ver >= 4) {
        ok = kwf_GetLine(msh, KWF_FloatingPointPrecision, &v);
    } else {
        int32_t w = 0;
        ok = kwf_GetLine(msh, KWF_FloatingPointPrecision, &w);
        v = w;
    }
    if (ok && (v == 32 || v == 64) && v != msh->FltSiz) {
        msh->FltSiz = (int32_t)v;
        // The words per line of every indexed keyword follow the real width.
        for (int code = 1; code < KWF_NMB_KWD; code++)
            if (msh->Kwd[code].NmbLin)
                kwf_ExpandFormat(msh, code);
    }
    return msh->FltSiz;
}
