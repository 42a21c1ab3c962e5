// Keyword-file reading: opening and indexing, keyword statistics and
// positioning, line reads and double-buffered block reads.
//
// Failures deep inside the readers throw Failure with a negative code;
// every public operation catches it and returns null or 0, so the error exit
// stays valid however public operations are nested.
#include "kwfile/kwf_fields.h"
#include "kwfile/kwf_internal.h"
#include "kwfile/kwf_text.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cinttypes>
#include <climits>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// State of a reading handle. ASCII files: a large buffer of our own so that
// numbers are converted in place with std::from_chars. Binary files: only
// the position the stream must take before the next line read.
struct KwfTextReader {
    FILE* f;
    char* buf;      // null for binary files
    size_t cap;     // bytes that buf holds
    size_t beg;     // first unread byte
    size_t end;     // end of the bytes read
    int64_t bufPos; // file offset of buf[0]
    bool eof;       // no more bytes after buf[end]
    char before;    // the byte before buf[0] (a blank at the start)
    // Binary files: block reads use positioned reads and leave the stream
    // where it was; the offset after the last line they read is set here and
    // the stream moved there only when a line read needs it (-1: nothing due).
    int64_t streamPos;
    // Where the last block read ended: keyword lastCode continues with line
    // lastLine at offset lastPos. A read of the lines that follow starts
    // there instead of passing over every earlier line again.
    int lastCode; // 0: none yet
    int64_t lastLine;
    int64_t lastPos;
    // ASCII files: where the text of each keyword ends, the offset of the
    // next word that begins with a letter (or the end of the file), as the
    // index found it; the keyword whose header the index read last (0 once
    // a word of no keyword ended its text); and the values found after each
    // keyword's last line by the last block read that reached it.
    int64_t dataEnd[KWF_NMB_KWD];
    int indexed;
    int64_t surplus[KWF_NMB_KWD];
};

namespace {

using namespace kwfio;

thread_local int gLastOpenError = 0;

// How block reads of large ASCII keywords use the cores (kwf_SetParallelRead):
// threads (0: one per core), bytes of text per piece, and the fewest values
// worth the threads.
constexpr int64_t kDefaultPieceBytes = int64_t(1) << 20;
constexpr int64_t kDefaultParallelMinValues = int64_t(1) << 18;
std::atomic<int> gReadThreads{0};
std::atomic<int64_t> gPieceBytes{kDefaultPieceBytes};
std::atomic<int64_t> gParallelMinValues{kDefaultParallelMinValues};

// Threads for the index and the block reads of a large ASCII file: the
// setting, else one per core.
int readThreads()
{
    int n = gReadThreads.load();
    if (n <= 0) {
        static const int cores = (int)std::thread::hardware_concurrency();
        n = cores > 0 ? cores : 1;
    }
    return n < 64 ? n : 64;
}

// The text buffer: a file that fits in the smallest size is read in one go,
// larger ones through a buffer of up to the largest.
constexpr size_t kTxtBufSiz = size_t(1) << 20;
constexpr size_t kTxtBufMin = size_t(16) << 10;
// More than the longest header word accepted, so that such a word and any
// ordinary number are whole in the buffer; longer values make it read on.
constexpr size_t kLookAhead = 1100;

inline bool isLetter(unsigned char c) { return (c | 32) >= 'a' && (c | 32) <= 'z'; }

/* ---------------- text reader ---------------- */

void txtFill(KwfTextReader* r)
{
    if (r->beg > 0) {
        r->before = r->buf[r->beg - 1];
        memmove(r->buf, r->buf + r->beg, r->end - r->beg);
        r->bufPos += (int64_t)r->beg;
        r->end -= r->beg;
        r->beg = 0;
    }
    size_t got = fread(r->buf + r->end, 1, r->cap - r->end, r->f);
    r->end += got;
    if (got == 0)
        r->eof = true;
}

inline void txtEnsure(KwfTextReader* r, size_t n)
{
    while (r->end - r->beg < n && !r->eof)
        txtFill(r);
}

inline int64_t txtTell(const KwfTextReader* r) { return r->bufPos + (int64_t)r->beg; }

// Moves to a file offset; within the bytes already buffered nothing is read
// again (consecutive block reads of one keyword land there).
bool txtSeek(KwfTextReader* r, int64_t pos)
{
    if (pos >= r->bufPos && pos <= r->bufPos + (int64_t)r->end) {
        r->beg = (size_t)(pos - r->bufPos);
        return true;
    }
    if (fseeko(r->f, (off_t)pos, SEEK_SET) != 0)
        return false;
    r->bufPos = pos;
    r->beg = r->end = 0;
    r->eof = false;
    r->before = ' ';
    return true;
}

// Skips white space; false at the end of the file.
inline bool txtSkipSpace(KwfTextReader* r)
{
    for (;;) {
        const char* p = r->buf + r->beg;
        const char* e = r->buf + r->end;
        while (p < e && isSpace((unsigned char)*p))
            p++;
        r->beg = (size_t)(p - r->buf);
        if (p < e)
            return true;
        if (r->eof)
            return false;
        txtFill(r);
    }
}

// Reads one white-space separated word into out (terminated). Returns its
// length, or -1 at the end of the file; a word over 1023 characters fails.
int txtWord(KwfTextReader* r, char* out)
{
    if (!txtSkipSpace(r))
        return -1;
    txtEnsure(r, kLookAhead);
    size_t n = 0;
    while (r->beg < r->end && !isSpace((unsigned char)r->buf[r->beg])) {
        if (n >= KWF_MAX_WRD)
            raise(KWF_ERR_WORD_TOO_LONG);
        out[n++] = r->buf[r->beg++];
    }
    out[n] = 0;
    return (int)n;
}

// Skips one token (the values of lines before a block); a token longer than
// a value word may be fails, as reading it would.
void txtSkipToken(KwfTextReader* r)
{
    size_t n = 0;
    for (;;) {
        const char* p = r->buf + r->beg;
        const char* e = r->buf + r->end;
        const char* s = p;
        while (p < e && !isSpace((unsigned char)*p))
            p++;
        n += (size_t)(p - s);
        r->beg = (size_t)(p - r->buf);
        if (n > kMaxValueWord)
            raise(KWF_ERR_WORD_TOO_LONG);
        if (p < e || r->eof)
            return;
        txtFill(r);
    }
}

// Skips past the next line end (or to the end of the file).
void txtSkipLine(KwfTextReader* r)
{
    for (;;) {
        const void* nl = memchr(r->buf + r->beg, '\n', r->end - r->beg);
        if (nl) {
            r->beg = (size_t)((const char*)nl - r->buf) + 1;
            return;
        }
        r->beg = r->end;
        if (r->eof)
            return;
        txtFill(r);
    }
}

// A string value: white space (line ends included) is skipped, then the rest
// of the text line is taken, at most 255 characters with its line end, and
// terminated; what is longer is passed over. False at the end of the file.
bool txtRestOfLine(KwfTextReader* r, char* out)
{
    if (!txtSkipSpace(r))
        return false;
    txtEnsure(r, kLookAhead);
    size_t n = 0;
    bool lineEnd = false;
    while (n < 255 && r->beg < r->end) {
        char c = r->buf[r->beg++];
        out[n++] = c;
        if (c == '\n') {
            lineEnd = true;
            break;
        }
    }
    out[n] = 0;
    if (!lineEnd)
        txtSkipLine(r);
    return true;
}

// Reads the next value with parse(p, e, v), which returns the end of the
// value or null. A value is read where the previous one stopped, as
// formatted input does; the word it stands in is first made whole in the
// buffer, so that no number is ever converted in part. A word longer than
// kMaxValueWord fails as too long, wherever it lies in the file. False at
// the end of the file or when no value of the kind stands there.
template <class T, class Parse>
bool txtValueSlow(KwfTextReader* r, T* v, Parse parse)
{
    for (;;) {
        if (r->end - r->beg < kLookAhead && !r->eof)
            txtEnsure(r, kLookAhead);
        const char* p = r->buf + r->beg;
        const char* e = r->buf + r->end;
        T val;
        const char* q = parse(p, e, &val);
        const char* w = q; // the end of the word
        if (!q || q == e || !isSpace((unsigned char)*q)) {
            // No value, or one that ends inside its word or at the end of
            // the buffered bytes.
            w = q ? q : p;
            while (w < e && !isSpace((unsigned char)*w))
                w++;
        }
        if ((size_t)(w - p) > kMaxValueWord)
            raise(KWF_ERR_WORD_TOO_LONG);
        if (w < e || r->eof) {
            if (!q)
                return false;
            *v = val;
            r->beg = (size_t)(q - r->buf);
            return true;
        }
        txtEnsure(r, (size_t)(e - p) + kLookAhead);
    }
}

template <class T, class Parse>
inline bool txtValue(KwfTextReader* r, T* v, Parse parse)
{
    if (!txtSkipSpace(r))
        return false;
    // Most values: a short number followed by white space, well inside the
    // buffered bytes.
    if (r->end - r->beg >= kLookAhead) {
        const char* p = r->buf + r->beg;
        const char* e = r->buf + r->end;
        T val;
        const char* q = parse(p, e, &val);
        if (q && q < e && isSpace((unsigned char)*q) && (size_t)(q - p) <= kMaxValueWord) {
            *v = val;
            r->beg = (size_t)(q - r->buf);
            return true;
        }
    }
    return txtValueSlow(r, v, parse);
}

// The conversions are handed over as lambdas, which the compiler inlines.
inline bool txtInt64(KwfTextReader* r, int64_t* v)
{
    return txtValue(r, v,
                    [](const char* p, const char* e, int64_t* x) { return parseInt64(p, e, x); });
}

// A 32-bit slot takes only values that fit in it.
inline bool txtInt32(KwfTextReader* r, int32_t* v)
{
    return txtValue(r, v,
                    [](const char* p, const char* e, int32_t* x) { return parseInt32(p, e, x); });
}

template <class T>
bool txtReal(KwfTextReader* r, T* v)
{
    return txtValue(r, v, [](const char* p, const char* e, T* x) { return parseReal(p, e, x); });
}

/* ---------------- binary words ---------------- */

inline void swap4(void* p)
{
    uint32_t v;
    memcpy(&v, p, 4);
    v = __builtin_bswap32(v);
    memcpy(p, &v, 4);
}

inline void swap8(void* p)
{
    uint64_t v;
    memcpy(&v, p, 8);
    v = __builtin_bswap64(v);
    memcpy(p, &v, 8);
}

// Moves a binary stream to where the last block read ended, if that is due.
void syncStream(KwfMesh* m)
{
    if (m->Txt && m->Txt->streamPos >= 0) {
        const int64_t pos = m->Txt->streamPos;
        m->Txt->streamPos = -1;
        if (fseeko(m->Hdl, (off_t)pos, SEEK_SET) != 0)
            raise(KWF_ERR_READ_WORD);
    }
}

void readWord(KwfMesh* m, void* dst)
{
    syncStream(m);
    if (fread(dst, 4, 1, m->Hdl) != 1)
        raise(KWF_ERR_READ_WORD);
    if (m->Cod != 1)
        swap4(dst);
}

void readDoubleWord(KwfMesh* m, void* dst)
{
    syncStream(m);
    if (fread(dst, 8, 1, m->Hdl) != 1)
        raise(KWF_ERR_READ_DOUBLE_WORD);
    if (m->Cod != 1)
        swap8(dst);
}

int32_t readInt32(KwfMesh* m)
{
    int32_t v;
    readWord(m, &v);
    return v;
}

// A next-record position: 8 bytes from version 3, else 4 bytes sign-extended.
int64_t readPosition(KwfMesh* m)
{
    if (m->Ver >= 3) {
        int64_t v;
        readDoubleWord(m, &v);
        return v;
    }
    return readInt32(m);
}

/* ---------------- keyword formats ---------------- */

inline bool isSolutionCode(int code)
{
    const char* f = kwf_KeywordTable[code][2];
    return kwf_KeywordTable[code][1][0] == 'i' && (!strcmp(f, "sr") || !strcmp(f, "hr"));
}

inline bool isHighOrderSolutionCode(int code)
{
    return kwf_KeywordTable[code][1][0] == 'i' && !strcmp(kwf_KeywordTable[code][2], "hr");
}

// Bytes of one value of the expanded format in a binary line.
inline int valueBytes(const KwfMesh* m, char letter)
{
    switch (letter) {
    case 'i':
        return m->Ver >= 4 ? 8 : 4;
    case 'r':
        return m->FltSiz == 64 ? 8 : 4;
    case 'c':
        return 256;
    default:
        return 0;
    }
}

int solutionSize(const KwfMesh* m, const KwfKeyword* k)
{
    int siz = 0;
    for (int i = 0; i < k->NmbTyp; i++) {
        switch (k->TypTab[i]) {
        case 1:
            siz += 1;
            break;
        case 2:
            siz += m->Dim;
            break;
        case 3:
            siz += m->Dim * (m->Dim + 1) / 2;
            break;
        case 4:
            siz += m->Dim * m->Dim;
            break;
        default:
            break;
        }
    }
    return siz;
}

// Sets Typ, NmbVal, NmbWrd and Fmt of a keyword from its table entry, the
// dimension, the version and its solution header.
void expandFormat(KwfMesh* m, int code)
{
    KwfKeyword* k = &m->Kwd[code];
    const char* fmt = kwf_KeywordTable[code][2];
    int solSiz = 0;
    if (!kwf_KeywordTable[code][1][0]) {
        k->Typ = 1;
    } else if (isSolutionCode(code)) {
        k->Typ = 3;
        solSiz = solutionSize(m, k);
    } else {
        k->Typ = 2;
    }
    int64_t nv = 0, nw = 0;
    auto put = [&](char c, int64_t times) {
        if (nv + times > KWF_MAX_VAL)
            raise(KWF_ERR_LINE_TOO_LONG);
        memset(k->Fmt + nv, c, (size_t)times);
        nv += times;
        nw += (int64_t)valueBytes(m, c) / 4 * times;
    };
    for (const char* p = fmt; *p; p++) {
        if ((*p == 'd' || *p == 's' || *p == 'h') && p[1]) {
            put(p[1], *p == 'd' ? m->Dim : solSiz);
            p++;
        } else {
            put(*p, 1);
        }
    }
    // An empty line (no field with values) stays empty whatever the node
    // count, and is not repeated node by node: a hostile count must not
    // turn into billions of empty copies.
    if (isHighOrderSolutionCode(code) && k->NmbNod >= 2 && nv > 0) {
        if (nv * k->NmbNod > KWF_MAX_VAL)
            raise(KWF_ERR_LINE_TOO_LONG);
        for (int i = 1; i < k->NmbNod; i++)
            memcpy(k->Fmt + nv * i, k->Fmt, (size_t)nv);
        nv *= k->NmbNod;
        nw *= k->NmbNod;
    }
    k->NmbVal = (int32_t)nv;
    k->NmbWrd = (int32_t)nw;
}

// Refuses a line count that the rest of its record cannot hold, before
// anyone sizes an allocation or a read by it. A binary record ends where the
// next one begins (recEnd), else with the file: lines counted beyond it would
// be read from the next record's header.
constexpr int64_t kEmptyLinesAlways = int64_t(1) << 20;

void checkCount(const KwfMesh* m, const KwfKeyword* k, int64_t recEnd)
{
    const int64_t rest = m->FilSiz - k->Pos;
    const int64_t recRest = (recEnd > 0 && recEnd < m->FilSiz ? recEnd : m->FilSiz) - k->Pos;
    if (rest < 0 || recRest < 0)
        raise(KWF_ERR_COUNT_BEYOND_END);
    int64_t lines = k->NmbLin;
    if (m->Typ & KWF_BINARY) {
        int64_t lineBytes = (int64_t)k->NmbWrd * 4;
        // A "FloatingPointPrecision" keyword may make the reals 4 bytes wide
        // in any version: count them at their narrowest.
        if (m->FltSiz == 64)
            for (int j = 0; j < k->NmbVal; j++)
                lineBytes -= k->Fmt[j] == 'r' ? 4 : 0;
        // Lines of values must fit in their record. Empty lines take no room
        // anywhere: a copy of a file holds them in no bytes at all, so up to
        // a million are taken whatever follows, and only the file's size
        // bounds a larger count (readers walk the lines, so the count must
        // stay bounded).
        const int64_t emptyLines = rest + 1 > kEmptyLinesAlways ? rest + 1 : kEmptyLinesAlways;
        if (lineBytes > 0 ? lines > recRest / lineBytes : lines > emptyLines)
            raise(KWF_ERR_COUNT_BEYOND_END);
    } else {
        // n values need at least 2n-1 bytes (a digit and a separator each).
        int64_t vals = k->NmbVal > 0 ? k->NmbVal : 1;
        if (lines > ((rest + 1) / 2 + 1) / vals + 1)
            raise(KWF_ERR_COUNT_BEYOND_END);
    }
}

int32_t asciiInt32(KwfMesh* m)
{
    int32_t v;
    if (!txtInt32(m->Txt, &v))
        raise(KWF_ERR_ASCII_NUMBER);
    return v;
}

// Reads a keyword header at the current position (just after the name in
// ASCII, after the next-record position in binary) and fills its section.
// recEnd: where the record ends (the next record's position), 0 when it
// runs to the end of the file.
void scanKeywordHeader(KwfMesh* m, int code, int64_t recEnd)
{
    KwfKeyword* k = &m->Kwd[code];
    const bool ascii = (m->Typ & KWF_ASCII) != 0;
    int64_t lines = 1;
    if (kwf_KeywordTable[code][1][0] == 'i') {
        if (ascii) {
            if (!txtInt64(m->Txt, &lines))
                raise(KWF_ERR_ASCII_NUMBER);
        } else if (m->Ver <= 3) {
            lines = readInt32(m);
        } else {
            readDoubleWord(m, &lines);
        }
    }
    if (lines < 0)
        raise(KWF_ERR_HEADER_VALUE);
    k->Deg = 0;
    k->NmbNod = 1;
    k->NmbTyp = 0;
    if (isSolutionCode(code)) {
        int32_t nt = ascii ? asciiInt32(m) : readInt32(m);
        if (nt < 0 || nt > KWF_MAX_TYP)
            raise(KWF_ERR_HEADER_VALUE);
        k->NmbTyp = nt;
        for (int i = 0; i < nt; i++)
            k->TypTab[i] = ascii ? asciiInt32(m) : readInt32(m);
        if (isHighOrderSolutionCode(code)) {
            k->Deg = ascii ? asciiInt32(m) : readInt32(m);
            k->NmbNod = ascii ? asciiInt32(m) : readInt32(m);
            if (k->Deg < 0 || k->NmbNod < 0)
                raise(KWF_ERR_HEADER_VALUE);
        }
    }
    expandFormat(m, code);
    k->Pos = ascii ? txtTell(m->Txt) : (int64_t)ftello(m->Hdl);
    k->NmbLin = lines;
    checkCount(m, k, recEnd);
    if (lines == 0)
        k->Typ = 0; // a counted keyword without lines is absent
}

/* ---------------- opening ---------------- */

// Tells the variant from the file's own name, not from its folders.
int fileKind(const char* name)
{
    const char* base = strrchr(name, '/');
    base = base ? base + 1 : name;
    if (strstr(base, ".meshb"))
        return KWF_BINARY | KWF_MESH;
    if (strstr(base, ".mesh"))
        return KWF_ASCII | KWF_MESH;
    if (strstr(base, ".solb"))
        return KWF_BINARY | KWF_SOL;
    if (strstr(base, ".sol"))
        return KWF_ASCII | KWF_SOL;
    return 0;
}

void measureFile(KwfMesh* m)
{
    int64_t here = (int64_t)ftello(m->Hdl);
    if (fseeko(m->Hdl, 0, SEEK_END) != 0)
        raise(KWF_ERR_SEEK_END);
    m->FilSiz = (int64_t)ftello(m->Hdl);
    if (here < 0 || m->FilSiz < 0 || fseeko(m->Hdl, (off_t)here, SEEK_SET) != 0)
        raise(KWF_ERR_SEEK_BACK);
}

// Opens the file for reading, refusing anything but a regular file before a
// byte is read: a fifo without a writer would block the open and a device
// could be read for ever. The name is looked at first, so that no device is
// even opened; the descriptor is checked again (the name may have changed
// in between), opened without waiting so that a fifo put there cannot block.
FILE* openRegular(const char* name, int failCode)
{
    struct stat st;
    if (stat(name, &st) != 0)
        raise(failCode);
    if (!S_ISREG(st.st_mode))
        raise(KWF_ERR_NOT_REGULAR);
    int fd = open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        raise(failCode);
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        raise(KWF_ERR_NOT_REGULAR);
    }
    int flags = fcntl(fd, F_GETFL);
    if (flags >= 0)
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    FILE* f = fdopen(fd, "rb");
    if (!f) {
        close(fd);
        raise(failCode);
    }
    return f;
}

void openBinary(KwfMesh* m)
{
    m->Hdl = openRegular(m->FilNam, KWF_ERR_BIN_OPEN);
    m->Txt = (KwfTextReader*)calloc(1, sizeof(KwfTextReader));
    if (!m->Txt)
        throw std::bad_alloc();
    m->Txt->f = m->Hdl;
    m->Txt->streamPos = -1;
    measureFile(m);
    int32_t cod;
    if (fread(&cod, 4, 1, m->Hdl) != 1)
        raise(KWF_ERR_BIN_CODEWORD);
    if (cod != 1 && cod != 16777216)
        raise(KWF_ERR_BIN_CODE);
    m->Cod = cod;
    m->Ver = readInt32(m);
    if (m->Ver < 1 || m->Ver > 4)
        raise(KWF_ERR_BIN_VERSION);
    if (readInt32(m) != KWF_Dimension)
        raise(KWF_ERR_BIN_DIMENSION_RECORD);
    (void)readPosition(m);
    m->Dim = readInt32(m);
}

void indexBinary(KwfMesh* m)
{
    for (;;) {
        int64_t rec = (int64_t)ftello(m->Hdl);
        int32_t code = readInt32(m);
        int64_t nxt = readPosition(m);
        if (nxt > m->FilSiz)
            raise(KWF_ERR_CHAIN_BEYOND_END);
        // Each record must point forward, or the walk could loop for ever.
        if (nxt != 0 && nxt <= rec)
            raise(KWF_ERR_CHAIN_BACKWARD);
        if (code >= 1 && code < KWF_NMB_KWD)
            scanKeywordHeader(m, code, nxt);
        if (nxt == 0)
            return;
        if (fseeko(m->Hdl, (off_t)nxt, SEEK_SET) != 0)
            raise(KWF_ERR_CHAIN_SEEK);
        if (code == KWF_End)
            return;
    }
}

void openAscii(KwfMesh* m)
{
    m->Hdl = openRegular(m->FilNam, KWF_ERR_ASCII_OPEN);
    measureFile(m);
    m->Txt = (KwfTextReader*)calloc(1, sizeof(KwfTextReader));
    if (!m->Txt)
        throw std::bad_alloc();
    // A small file needs no more than its own size (and a byte to see its
    // end): the buffer of a short file costs little to set up.
    const int64_t want = m->FilSiz + 1;
    m->Txt->cap = want < (int64_t)kTxtBufMin   ? kTxtBufMin
                  : want > (int64_t)kTxtBufSiz ? kTxtBufSiz
                                               : (size_t)want;
    m->Txt->buf = (char*)malloc(m->Txt->cap);
    if (!m->Txt->buf)
        throw std::bad_alloc();
    m->Txt->f = m->Hdl;
    m->Txt->streamPos = -1;
    m->Txt->before = ' ';
    char word[KWF_MAX_WRD + 1];
    for (;;) {
        if (txtWord(m->Txt, word) < 0)
            raise(KWF_ERR_ASCII_NO_VERSION);
        if (!strcmp(word, "MeshVersionFormatted"))
            break;
    }
    m->Ver = asciiInt32(m);
    if (m->Ver < 1 || m->Ver > 4)
        raise(KWF_ERR_ASCII_VERSION);
    for (;;) {
        if (txtWord(m->Txt, word) < 0)
            raise(KWF_ERR_ASCII_NO_DIMENSION);
        if (!strcmp(word, "Dimension"))
            break;
    }
    m->Dim = asciiInt32(m);
}

int keywordCode(const char* word)
{
    for (int code = 1; code < KWF_NMB_KWD; code++)
        if (!strcmp(word, kwf_KeywordTable[code][0]))
            return code;
    return 0;
}

// True when one of the 8 bytes may start a keyword or a comment: a byte of
// 0x40 or more (letters) or "#". Digits, signs, points and white space are not.
inline bool mayHoldWord(uint64_t v)
{
    const uint64_t hi = 0x8080808080808080ull;
    uint64_t ge40 = ((v | hi) - 0x4040404040404040ull) & hi;
    uint64_t x = v ^ 0x2323232323232323ull;
    uint64_t hash = (x - 0x0101010101010101ull) & ~x & hi;
    return (ge40 | hash) != 0;
}

// Reads the word at the reader's position, which begins with a letter or
// "#" after white space, as the index does: a comment is passed over to its
// line end; a keyword name has its header scanned (and a string keyword its
// lines passed over, so that their words do not act as keywords); any other
// word is passed over.
void indexWord(KwfMesh* m)
{
    KwfTextReader* r = m->Txt;
    txtEnsure(r, 1);
    if (r->buf[r->beg] == '#') {
        txtSkipLine(r);
        return;
    }
    const int64_t at = txtTell(r);
    char word[KWF_MAX_WRD + 1];
    txtWord(r, word);
    const int code = keywordCode(word);
    // The text of the keyword read before ends at any word that begins with
    // a letter, whether it names a keyword or not: the values that follow a
    // word of no keyword are its own, ignored as it is, never surplus values
    // of the keyword before. (A real written as "inf" or "nan" inside the
    // lines ends the text early too; that only leaves the lines after it
    // unchecked.)
    if (r->indexed)
        r->dataEnd[r->indexed] = at;
    r->indexed = code;
    if (!code)
        return;
    scanKeywordHeader(m, code, 0);
    const KwfKeyword* k = &m->Kwd[code];
    if (k->NmbVal == 1 && k->Fmt[0] == 'c') {
        char line[256];
        for (int64_t i = 0; i < k->NmbLin && txtRestOfLine(r, line); i++) { }
    }
}

// Indexes every keyword of an ASCII file with one thread. Only words that
// begin with a letter can name keywords, so runs of numbers are passed over
// 16 or 8 bytes at a time.
void indexAsciiAlone(KwfMesh* m)
{
    KwfTextReader* r = m->Txt;
    bool afterSpace = true; // the byte before r->beg is white space
    for (;;) {
        const unsigned char* p = (const unsigned char*)r->buf + r->beg;
        const unsigned char* e = (const unsigned char*)r->buf + r->end;
        for (;;) {
#if defined(__SSE2__)
            // 16 bytes at a time: a byte above 0x3f (a letter) or "#".
            const __m128i flip = _mm_set1_epi8((char)0x80),
                          top = _mm_set1_epi8((char)(0x3f ^ 0x80));
            const __m128i hash = _mm_set1_epi8('#');
            while (e - p >= 16) {
                const __m128i c = _mm_loadu_si128((const __m128i*)p);
                const __m128i hit = _mm_or_si128(_mm_cmpgt_epi8(_mm_xor_si128(c, flip), top),
                                                 _mm_cmpeq_epi8(c, hash));
                if (_mm_movemask_epi8(hit))
                    break;
                p += 16;
                afterSpace = isSpace(p[-1]);
            }
#endif
            while (e - p >= 8) {
                uint64_t v;
                memcpy(&v, p, 8);
                if (mayHoldWord(v))
                    break;
                p += 8;
                afterSpace = isSpace(p[-1]);
            }
            const unsigned char* stop = e - p >= 8 ? p + 8 : e;
            bool found = false;
            for (; p < stop; p++) {
                if (afterSpace && (isLetter(*p) || *p == '#')) {
                    found = true;
                    break;
                }
                afterSpace = isSpace(*p);
            }
            if (found || p == e)
                break;
        }
        r->beg = (size_t)((const char*)p - r->buf);
        if (p == e) {
            if (r->eof)
                return;
            txtFill(r);
            continue;
        }
        indexWord(m);
        // The byte before the position, also when it went out of the buffer.
        afterSpace = isSpace((unsigned char)(r->beg > 0 ? r->buf[r->beg - 1] : r->before));
    }
}

// Indexes every keyword of an ASCII file. In a large file the threads first
// find the words that begin with a letter or "#"; the index then visits
// them in order, passing over those that a comment, a keyword header or
// string lines took in, exactly as reading the whole file would.
void indexAsciiWords(KwfMesh* m)
{
    KwfTextReader* r = m->Txt;
    const int64_t from = txtTell(r);
    const int threads = readThreads();
    // Finding words is quick: only files of many megabytes repay starting
    // the threads.
    if (threads < 2 || m->FilSiz - from < 64 * gParallelMinValues.load()) {
        indexAsciiAlone(m);
        return;
    }
    std::vector<int64_t> words;
    if (!findWordsOfLetters(fileno(m->Hdl), from, m->FilSiz, threads, gPieceBytes.load(), words)) {
        indexAsciiAlone(m);
        return;
    }
    for (int64_t at : words) {
        if (at < txtTell(r))
            continue;
        if (!txtSeek(r, at))
            raise(KWF_ERR_CHAIN_SEEK);
        indexWord(m);
    }
}

void indexAscii(KwfMesh* m)
{
    indexAsciiWords(m);
    // The last keyword's text runs to the end of the file.
    if (m->Txt->indexed)
        m->Txt->dataEnd[m->Txt->indexed] = m->FilSiz;
}

struct HoKind {
    int code, nodes, coords;
};

const HoKind kHoKinds[] = {
    {5, 2, 1},   {6, 3, 3},   {7, 4, 2},    {8, 4, 4},    {9, 6, 4},    {10, 8, 3},   {24, 6, 3},
    {25, 3, 1},  {27, 9, 2},  {30, 10, 4},  {33, 27, 3},  {49, 5, 3},   {86, 18, 4},  {87, 14, 3},
    {88, 16, 2}, {89, 25, 2}, {90, 10, 3},  {91, 15, 3},  {92, 4, 1},   {93, 5, 1},   {96, 20, 4},
    {97, 35, 4}, {98, 64, 3}, {99, 125, 3}, {100, 30, 3}, {101, 55, 3}, {102, 40, 4}, {103, 75, 4}};

void closeQuietly(KwfMesh* m)
{
    if (m->Hdl)
        fclose(m->Hdl);
    // Only element keywords get node renumbering tables; visiting those
    // sections alone keeps the rest of the large handle untouched.
    for (const HoKind& h : kHoKinds)
        free(m->Kwd[h.code].NodOrd);
    if (m->Txt)
        free(m->Txt->buf);
    free(m->Txt);
    free(m);
}

/* ---------------- line reads ---------------- */

void getLine(KwfMesh* m, int code, va_list ap)
{
    KwfKeyword* k = &m->Kwd[code];
    const bool ascii = (m->Typ & KWF_ASCII) != 0;
    KwfTextReader* r = m->Txt;
    // A solution line (all reals) goes into one array; other lines take one
    // pointer per format letter.
    char* sol = k->Typ == 3 ? va_arg(ap, char*) : nullptr;
    const int realBytes = m->FltSiz == 32 ? 4 : 8;
    for (int j = 0; j < k->NmbVal; j++) {
        char letter = k->Fmt[j];
        if (letter == 'n')
            continue;
        void* dst = sol ? sol + (ptrdiff_t)j * realBytes : va_arg(ap, void*);
        bool ok = true;
        if (letter == 'r' && m->FltSiz == 32) {
            if (ascii)
                ok = txtReal(r, (float*)dst);
            else
                readWord(m, dst);
        } else if (letter == 'r') {
            if (ascii)
                ok = txtReal(r, (double*)dst);
            else
                readDoubleWord(m, dst);
        } else if (letter == 'c') {
            if (ascii) {
                if (!txtRestOfLine(r, (char*)dst))
                    raise(KWF_ERR_ASCII_STRING);
            } else {
                syncStream(m);
                if (fread(dst, 256, 1, m->Hdl) != 1)
                    raise(KWF_ERR_BIN_CODEWORD);
            }
        } else if (m->Ver >= 4) {
            if (ascii)
                ok = txtInt64(r, (int64_t*)dst);
            else
                readDoubleWord(m, dst);
        } else {
            if (ascii)
                ok = txtInt32(r, (int32_t*)dst);
            else
                readWord(m, dst);
        }
        if (!ok)
            raise(KWF_ERR_ASCII_NUMBER);
    }
}

/* ---------------- block reads ---------------- */

// Target index of value j: high-order element nodes go through the node
// renumbering; the last value (the reference) never moves.
inline int targetOf(const KwfKeyword* k, int j)
{
    if (k->NodOrd && j < k->NmbVal - 1) {
        int to = k->NodOrd[j];
        if (to >= 0 && to < k->NmbVal - 1)
            return to;
    }
    return j;
}

// True when no two lines of a block write the same byte, so that several
// threads may store lines in any order and leave what one thread would.
// Targets of one stride that lie within one stride of each other form a
// record (or one array); each record must fit in its stride, and the memory
// that all lines of different records cover must not overlap.
bool linesDisjoint(const std::vector<Target>& tgt, int64_t lines)
{
    using Wide = __int128;
    struct Item {
        int64_t stride;
        Wide lo, hi;
    };
    std::vector<Item> items;
    items.reserve(tgt.size());
    for (const Target& t : tgt) {
        if (t.stride == 0)
            return false;
        const Wide lo = (Wide)(uintptr_t)t.base;
        items.push_back(
            Item{t.stride, lo, lo + ((t.typ == KWF_FLOAT || t.typ == KWF_INT32) ? 4 : 8)});
    }
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        return a.stride != b.stride ? a.stride < b.stride : a.lo < b.lo;
    });
    std::vector<std::pair<Wide, Wide>> regions;
    for (size_t i = 0; i < items.size();) {
        const int64_t s = items[i].stride;
        const Wide step = s < 0 ? -(Wide)s : (Wide)s;
        Wide lo = items[i].lo, hi = items[i].hi;
        size_t j = i + 1;
        for (; j < items.size() && items[j].stride == s && std::max(hi, items[j].hi) - lo <= step;
             j++)
            hi = std::max(hi, items[j].hi);
        if (hi - lo > step)
            return false;
        const Wide span = (Wide)s * (lines - 1);
        regions.push_back(s > 0 ? std::make_pair(lo, hi + span) : std::make_pair(lo + span, hi));
        i = j;
    }
    std::sort(regions.begin(), regions.end());
    for (size_t i = 1; i < regions.size(); i++)
        if (regions[i].first < regions[i - 1].second)
            return false;
    return true;
}

// Values (words that are neither a comment nor begin with a letter) from
// the reader's position up to offset end, where the next word that begins
// with a letter stands.
// Only the text after a keyword's last line is looked at, which in a sound
// file is a line end or two.
int64_t countValuesBefore(KwfTextReader* r, int64_t end)
{
    int64_t n = 0;
    while (txtSkipSpace(r) && txtTell(r) < end) {
        const unsigned char c = (unsigned char)r->buf[r->beg];
        if (c == '#') {
            txtSkipLine(r);
            continue;
        }
        if (!isLetter(c))
            n++;
        txtSkipToken(r);
    }
    return n;
}

bool blockAscii(KwfMesh* m, int code, int64_t begLin, int64_t endLin, int mapTyp,
                const void* mapTab, KwfProgress prc, void* prcArg, const std::vector<Target>& tgt)
{
    const KwfKeyword* k = &m->Kwd[code];
    KwfTextReader* r = m->Txt;
    // The target of each value word of a line ("n" letters have no word).
    std::vector<int32_t> words;
    for (int j = 0; j < k->NmbVal; j++)
        if (k->Fmt[j] != 'n')
            words.push_back(targetOf(k, j));
    const int64_t perLine = (int64_t)words.size();
    // Lines that follow the last block read of this keyword start where it
    // ended; other reads pass over the lines before begLin.
    int64_t line = 1;
    int64_t pos = k->Pos;
    if (r->lastCode == code && r->lastLine <= begLin) {
        line = r->lastLine;
        pos = r->lastPos;
    }
    if (!txtSeek(r, pos))
        return false;
    for (; line < begLin; line++)
        for (int64_t j = 0; j < perLine; j++) {
            if (!txtSkipSpace(r))
                raise(KWF_ERR_ASCII_NUMBER);
            txtSkipToken(r);
        }
    const int64_t n = endLin - begLin + 1;
    int64_t t = 0; // lines stored
    const int threads = readThreads();
    if (threads > 1 && !prc && mapTyp == 0 && perLine > 0 && n > 1 &&
        n * perLine >= gParallelMinValues.load() && linesDisjoint(tgt, n)) {
        AsciiJob job{fileno(m->Hdl), txtTell(r), words.data(), (int)perLine, tgt.data(), n};
        int64_t end = job.pos;
        t = parseLinesInParallel(job, threads, gPieceBytes.load(), &end);
        if (t > 0 && !txtSeek(r, end))
            return false;
    }
    // The rest line by line: all of it with one thread, or from where the
    // threads stopped.
    for (t++; t <= n; t++) {
        const int64_t s = mapSlot(mapTyp, mapTab, t);
        for (int64_t j = 0; j < perLine; j++) {
            const Target& d = tgt[(size_t)words[(size_t)j]];
            char* dst = d.base + d.stride * s;
            // Destinations may be unaligned record fields: stored by memcpy.
            switch (d.typ) {
            case KWF_FLOAT: {
                float v = 0;
                if (!txtReal(r, &v))
                    raise(KWF_ERR_ASCII_NUMBER);
                memcpy(dst, &v, 4);
                break;
            }
            case KWF_DOUBLE: {
                double v = 0;
                if (!txtReal(r, &v))
                    raise(KWF_ERR_ASCII_NUMBER);
                memcpy(dst, &v, 8);
                break;
            }
            case KWF_INT32: {
                int32_t v = 0;
                if (!txtInt32(r, &v))
                    raise(KWF_ERR_ASCII_NUMBER);
                memcpy(dst, &v, 4);
                break;
            }
            default: {
                int64_t v = 0;
                if (!txtInt64(r, &v))
                    raise(KWF_ERR_ASCII_NUMBER);
                memcpy(dst, &v, 8);
                break;
            }
            }
        }
        if (prc)
            prc(t, t, prcArg);
    }
    r->lastCode = code;
    r->lastLine = endLin + 1;
    r->lastPos = txtTell(r);
    // Values left between the last line and the next word that begins with
    // a letter (a keyword's name or any other) mean that the lines hold more
    // values than the keyword's format (a generator that writes every node
    // of a high-order element under the degree-1 keyword): every line after
    // the first was read shifted.
    if (endLin == k->NmbLin) {
        r->surplus[code] = countValuesBefore(r, r->dataEnd[code]);
        if (r->surplus[code] > 0)
            raise(KWF_ERR_SURPLUS_VALUES);
    }
    return true;
}

// The request record of the block transfers; transfers complete at once.
struct BlockRequest {
    FILE* aio_fildes;
    int64_t aio_offset;
    void* aio_buf;
    uint64_t aio_nbytes;
};

// One positioned read per transfer, without the seek and the stream's own
// buffering: a keyword read in many short chunks costs one system call per
// chunk. The block read sets the stream's position once, at its end.
bool requestRead(const BlockRequest* rq)
{
    return readAt(fileno(rq->aio_fildes), (char*)rq->aio_buf, (int64_t)rq->aio_nbytes,
                  rq->aio_offset) == (int64_t)rq->aio_nbytes;
}

// Conversion of one file value into one destination.
enum Conv : uint8_t {
    kSkip,
    kF4F,
    kF4D,
    kF8F,
    kF8D,
    kI4I4,
    kI4I8,
    kI8I4,
    kI8I8,
    kF4I4,
    kF4I8,
    kF8I4,
    kF8I8,
    kI4F,
    kI4D,
    kI8F,
    kI8D
};

Conv conversion(int srcBytes, bool srcReal, int dstTyp)
{
    if (srcBytes == 0)
        return kSkip;
    static const Conv table[2][2][4] = {
        // integer file values: 4 then 8 bytes; destinations float, double, int32, int64
        {{kI4F, kI4D, kI4I4, kI4I8}, {kI8F, kI8D, kI8I4, kI8I8}},
        // real file values
        {{kF4F, kF4D, kF4I4, kF4I8}, {kF8F, kF8D, kF8I4, kF8I8}}};
    return table[srcReal][srcBytes == 8][dstTyp - 1];
}

struct ValueOp {
    uint32_t off; // byte offset in the line
    uint8_t bytes;
    Conv conv;
    int32_t to; // target index
};

inline void decodeValue(const ValueOp& op, const unsigned char* src, char* dst)
{
    switch (op.conv) {
    case kSkip:
        break;
    case kF4F:
    case kI4I4:
        memcpy(dst, src, 4);
        break;
    case kF8D:
    case kI8I8:
        memcpy(dst, src, 8);
        break;
    case kF4D: {
        float f;
        memcpy(&f, src, 4);
        double d = f;
        memcpy(dst, &d, 8);
        break;
    }
    case kF8F: {
        double d;
        memcpy(&d, src, 8);
        float f = toFloat(d);
        memcpy(dst, &f, 4);
        break;
    }
    case kI4I8: {
        int32_t i;
        memcpy(&i, src, 4);
        int64_t l = i;
        memcpy(dst, &l, 8);
        break;
    }
    case kI8I4: {
        uint64_t l;
        memcpy(&l, src, 8);
        uint32_t i = (uint32_t)l;
        memcpy(dst, &i, 4);
        break;
    }
    case kF4I4: {
        float f;
        memcpy(&f, src, 4);
        int32_t i = toInt<int32_t>(f);
        memcpy(dst, &i, 4);
        break;
    }
    case kF4I8: {
        float f;
        memcpy(&f, src, 4);
        int64_t i = toInt<int64_t>(f);
        memcpy(dst, &i, 8);
        break;
    }
    case kF8I4: {
        double f;
        memcpy(&f, src, 8);
        int32_t i = toInt<int32_t>(f);
        memcpy(dst, &i, 4);
        break;
    }
    case kF8I8: {
        double f;
        memcpy(&f, src, 8);
        int64_t i = toInt<int64_t>(f);
        memcpy(dst, &i, 8);
        break;
    }
    case kI4F: {
        int32_t i;
        memcpy(&i, src, 4);
        float f = (float)i;
        memcpy(dst, &f, 4);
        break;
    }
    case kI4D: {
        int32_t i;
        memcpy(&i, src, 4);
        double f = i;
        memcpy(dst, &f, 8);
        break;
    }
    case kI8F: {
        int64_t i;
        memcpy(&i, src, 8);
        float f = (float)i;
        memcpy(dst, &f, 4);
        break;
    }
    case kI8D: {
        int64_t i;
        memcpy(&i, src, 8);
        double f = (double)i;
        memcpy(dst, &f, 8);
        break;
    }
    }
}

// Decodes one block column by column: value j of every line, then value
// j + 1, so that each inner loop is one conversion into one strided target.
void decodeBlock(const std::vector<ValueOp>& ops, const std::vector<Target>& tgt,
                 const unsigned char* dec, uint32_t lineSiz, int64_t lines, int64_t first,
                 int mapTyp, const void* mapTab)
{
    for (const ValueOp& op : ops) {
        if (op.conv == kSkip)
            continue;
        const Target& d = tgt[(size_t)op.to];
        const unsigned char* src = dec + op.off;
        if (mapTyp == 0 && (op.conv == kF4F || op.conv == kI4I4)) {
            char* dst = d.base + d.stride * (first - 1);
            for (int64_t i = 0; i < lines; i++)
                memcpy(dst + d.stride * i, src + (size_t)i * lineSiz, 4);
        } else if (mapTyp == 0 && (op.conv == kF8D || op.conv == kI8I8)) {
            char* dst = d.base + d.stride * (first - 1);
            for (int64_t i = 0; i < lines; i++)
                memcpy(dst + d.stride * i, src + (size_t)i * lineSiz, 8);
        } else if (mapTyp == 0 && op.conv == kI8I4) {
            // Values checked to fit (decodeChecked): their low 32 bits.
            char* dst = d.base + d.stride * (first - 1);
            for (int64_t i = 0; i < lines; i++) {
                uint64_t l;
                memcpy(&l, src + (size_t)i * lineSiz, 8);
                const uint32_t v = (uint32_t)l;
                memcpy(dst + d.stride * i, &v, 4);
            }
        } else {
            for (int64_t i = 0; i < lines; i++)
                decodeValue(op, src + (size_t)i * lineSiz,
                            d.base + d.stride * mapSlot(mapTyp, mapTab, first + i));
        }
    }
}

// Line-major index (line * ops.size() + value) of the first 64-bit file
// integer of some lines that does not fit the 32-bit slot it is read into,
// or -1 when all fit. The columns are checked without a branch per value;
// only lines that hold a misfit are searched one by one.
int64_t firstMisfit(const std::vector<ValueOp>& ops, const unsigned char* dec, uint32_t lineSiz,
                    int64_t lines)
{
    uint64_t outside = 0; // nonzero when a value lies outside INT32_MIN..INT32_MAX
    for (const ValueOp& op : ops) {
        if (op.conv != kI8I4)
            continue;
        const unsigned char* src = dec + op.off;
        for (int64_t i = 0; i < lines; i++) {
            uint64_t l;
            memcpy(&l, src + (size_t)i * lineSiz, 8);
            outside |= (l + 0x80000000u) >> 32;
        }
    }
    if (!outside)
        return -1;
    for (int64_t i = 0; i < lines; i++)
        for (size_t j = 0; j < ops.size(); j++) {
            if (ops[j].conv != kI8I4)
                continue;
            uint64_t l;
            memcpy(&l, dec + (size_t)i * lineSiz + ops[j].off, 8);
            if ((l + 0x80000000u) >> 32)
                return i * (int64_t)ops.size() + (int64_t)j;
        }
    return -1;
}

// Bytes of the slices of a block checked then decoded together: well within
// a first-level data cache.
constexpr int64_t kCheckSliceBytes = 16 << 10;

// Decodes a block as decodeBlock does, but an integer that does not fit its
// slot is a read error, as in ASCII files: the values before it are stored,
// none after it, and false is returned. Blocks with such slots are checked
// and decoded a slice at a time, so that the decoding finds the slice still
// in the first-level cache.
bool decodeChecked(const std::vector<ValueOp>& ops, const std::vector<Target>& tgt,
                   const unsigned char* dec, uint32_t lineSiz, int64_t lines, int64_t first,
                   int mapTyp, const void* mapTab)
{
    bool narrowing = false;
    for (const ValueOp& op : ops)
        narrowing |= op.conv == kI8I4;
    if (!narrowing) {
        decodeBlock(ops, tgt, dec, lineSiz, lines, first, mapTyp, mapTab);
        return true;
    }
    const int64_t slice = std::max<int64_t>(1, kCheckSliceBytes / lineSiz);
    for (int64_t s = 0; s < lines; s += slice) {
        const int64_t n = std::min(slice, lines - s);
        const unsigned char* at = dec + (size_t)s * lineSiz;
        const int64_t bad = firstMisfit(ops, at, lineSiz, n);
        if (bad >= 0) {
            const int64_t badLine = bad / (int64_t)ops.size();
            decodeBlock(ops, tgt, at, lineSiz, badLine, first + s, mapTyp, mapTab);
            const std::vector<ValueOp> head(ops.begin(), ops.begin() + bad % (int64_t)ops.size());
            decodeBlock(head, tgt, at + (size_t)badLine * lineSiz, lineSiz, 1, first + s + badLine,
                        mapTyp, mapTab);
            return false;
        }
        decodeBlock(ops, tgt, at, lineSiz, n, first + s, mapTyp, mapTab);
    }
    return true;
}

// True when the caller's arrays hold the lines exactly as the file does
// (same widths, same byte order, same layout, consecutive lines): blocks are
// then read straight into them.
bool sameLayout(const std::vector<ValueOp>& ops, const std::vector<Target>& tgt, uint32_t lineSiz,
                bool swap, int mapTyp)
{
    if (swap || mapTyp != 0 || ops.empty())
        return false;
    const char* origin = nullptr;
    for (const ValueOp& op : ops) {
        if (op.conv == kSkip)
            continue;
        if (op.conv != kF4F && op.conv != kI4I4 && op.conv != kF8D && op.conv != kI8I8)
            return false;
        const Target& d = tgt[(size_t)op.to];
        if (d.stride != (int64_t)lineSiz)
            return false;
        if (!origin)
            origin = d.base - op.off;
        if (d.base != origin + op.off)
            return false;
    }
    // Every byte of a line must belong to a value that is copied.
    uint32_t covered = 0;
    for (const ValueOp& op : ops)
        covered += op.conv == kSkip ? 0 : op.bytes;
    return origin && covered == lineSiz;
}

bool blockBinary(KwfMesh* m, const KwfKeyword* k, int64_t begLin, int64_t endLin, int mapTyp,
                 const void* mapTab, KwfProgress prc, void* prcArg, const std::vector<Target>& tgt)
{
    std::vector<ValueOp> ops((size_t)k->NmbVal);
    uint32_t lineSiz = 0;
    for (int j = 0; j < k->NmbVal; j++) {
        int bytes = valueBytes(m, k->Fmt[j]);
        int to = targetOf(k, j);
        ops[(size_t)j] = ValueOp{lineSiz, (uint8_t)bytes,
                                 conversion(bytes, k->Fmt[j] == 'r', tgt[(size_t)to].typ), to};
        lineSiz += (uint32_t)bytes;
    }
    const int64_t n = endLin - begLin + 1;
    if (lineSiz == 0)
        return true;
    int64_t blockLines = kBlockLines;
    if (blockLines * lineSiz > kMaxBlockBytes)
        blockLines = kMaxBlockBytes / lineSiz > 0 ? kMaxBlockBytes / lineSiz : 1;
    const bool swap = m->Cod != 1;
    // Lines laid out in the caller's arrays exactly as in the file are read
    // straight into them; otherwise through two alternating buffers.
    char* direct = nullptr;
    if (sameLayout(ops, tgt, lineSiz, swap, mapTyp))
        direct = tgt[(size_t)ops[0].to].base - ops[0].off;
    // No block is longer than the lines read: short reads (a keyword read in
    // chunks) take small buffers.
    const size_t bufSiz = direct ? 0 : (size_t)((n < blockLines ? n : blockLines) * lineSiz);
    unsigned char* buf[2] = {nullptr, nullptr};
    if (!direct) {
        buf[0] = (unsigned char*)malloc(bufSiz);
        buf[1] = (unsigned char*)malloc(bufSiz);
        if (!buf[0] || !buf[1]) {
            free(buf[0]);
            free(buf[1]);
            return false;
        }
    }
    BlockRequest rq;
    rq.aio_fildes = m->Hdl;
    rq.aio_buf = buf[0];
    rq.aio_offset = k->Pos + (int64_t)lineSiz * (begLin - 1);
    rq.aio_nbytes = 0;
    const int64_t nb = n / blockLines;
    const int64_t rest = n - nb * blockLines;
    unsigned char* dec = nullptr;
    bool ok = true;
    int valueErr = 0; // a value error found while decoding, raised once the buffers are freed
    for (int64_t b = 0; b <= nb + 1 && ok; b++) {
        if (b > 0) {
            rq.aio_offset += (int64_t)rq.aio_nbytes;
            dec = (unsigned char*)rq.aio_buf;
            rq.aio_buf = dec == buf[0] ? buf[1] : buf[0];
        }
        if (b <= nb) {
            const int64_t lines = b < nb ? blockLines : rest;
            if (direct)
                rq.aio_buf = direct + (b * blockLines) * (int64_t)lineSiz;
            rq.aio_nbytes = (uint64_t)(lines * lineSiz);
            if (!requestRead(&rq)) {
                int err = errno;
                printf("block      = %" PRId64 " / %" PRId64 "\n", b + 1, nb + 1);
                printf("size       = %" PRId64 " lines\n", lines);
                printf("aio_fildes = %p\n", (void*)rq.aio_fildes);
                printf("aio_buf    = %p\n", rq.aio_buf);
                printf("aio_offset = %" PRId64 "\n", rq.aio_offset);
                printf("aio_nbytes = %" PRId64 "\n", (int64_t)rq.aio_nbytes);
                printf("errno      = %d\n", err);
                ok = false;
                break;
            }
        }
        if (b > 0) {
            const int64_t first = (b - 1) * blockLines + 1; // counted from 1 at BegLin
            const int64_t lines = b - 1 < nb ? blockLines : rest;
            if (!direct) {
                if (swap)
                    for (int64_t i = 0; i < lines; i++) {
                        unsigned char* src = dec + i * lineSiz;
                        for (const ValueOp& op : ops) {
                            if (op.bytes == 4)
                                swap4(src + op.off);
                            else if (op.bytes == 8)
                                swap8(src + op.off);
                        }
                    }
                if (!decodeChecked(ops, tgt, dec, lineSiz, lines, first, mapTyp, mapTab)) {
                    valueErr = KWF_ERR_ASCII_NUMBER;
                    ok = false;
                    break;
                }
            }
            if (prc)
                prc(first, first + lines - 1, prcArg);
        }
    }
    free(buf[0]);
    free(buf[1]);
    if (valueErr)
        raise(valueErr);
    // A line read that follows goes on after the last line read.
    if (ok)
        m->Txt->streamPos = k->Pos + (int64_t)lineSiz * endLin;
    return ok;
}

} // namespace

namespace kwfio {

int64_t readAt(int fd, char* dst, int64_t n, int64_t off)
{
    int64_t got = 0;
    while (got < n) {
        ssize_t r = pread(fd, dst + got, (size_t)(n - got), (off_t)(off + got));
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            return -1;
        if (r == 0)
            break;
        got += r;
    }
    return got;
}

} // namespace kwfio

/* ---------------- public operations ---------------- */

int kwf_LastOpenError(void) { return gLastOpenError; }

const char* kwf_ErrorText(int code)
{
    switch (code) {
    case 0:
        return "no error";
    case KWF_ERR_ASCII_NUMBER:
        return "a number cannot be read";
    case KWF_ERR_ASCII_STRING:
        return "a string cannot be read";
    case KWF_ERR_BIN_CODEWORD:
    case KWF_ERR_READ_WORD:
    case KWF_ERR_READ_DOUBLE_WORD:
        return "truncated file";
    case KWF_ERR_NAME_LENGTH:
        return "file name too long";
    case KWF_ERR_NAME_KIND:
        return "the name has none of .meshb, .mesh, .solb, .sol";
    case KWF_ERR_BIN_OPEN:
    case KWF_ERR_ASCII_OPEN:
        return "cannot be opened";
    case KWF_ERR_BIN_CODE:
        return "damaged header: not a keyword file";
    case KWF_ERR_BIN_VERSION:
    case KWF_ERR_ASCII_VERSION:
        return "damaged header: version out of range";
    case KWF_ERR_BIN_DIMENSION_RECORD:
        return "damaged header: no Dimension record";
    case KWF_ERR_ASCII_NO_VERSION:
        return "damaged header: no MeshVersionFormatted";
    case KWF_ERR_ASCII_NO_DIMENSION:
        return "damaged header: no Dimension";
    case KWF_ERR_DIMENSION:
        return "damaged header: dimension out of range";
    case KWF_ERR_CHAIN_BEYOND_END:
        return "truncated file: a record lies beyond its end";
    case KWF_ERR_CHAIN_SEEK:
    case KWF_ERR_SEEK_END:
    case KWF_ERR_SEEK_BACK:
        return "cannot seek in the file";
    case KWF_ERR_HEADER_VALUE:
        return "damaged keyword header";
    case KWF_ERR_LINE_TOO_LONG:
        return "a keyword line holds more than 9000 values";
    case KWF_ERR_WORD_TOO_LONG:
        return "a word is too long";
    case KWF_ERR_CHAIN_BACKWARD:
        return "damaged record chain";
    case KWF_ERR_COUNT_BEYOND_END:
        return "a keyword announces more lines than the file holds";
    case KWF_ERR_POSITION_RANGE:
        return "a record position out of range for the version";
    case KWF_ERR_NOT_REGULAR:
        return "not a regular file";
    case KWF_ERR_SURPLUS_VALUES:
        return "values follow the last line of a keyword";
    case KWF_ERR_WRITE_INT_RANGE:
        return "an integer does not fit the file's 32-bit slot";
    case KWF_ERR_WRITE_VERSION:
        return "version out of range for writing";
    case KWF_ERR_WRITE_DIMENSION:
        return "dimension out of range for writing";
    case KWF_ERR_BIN_CREATE:
    case KWF_ERR_ASCII_CREATE:
        return "cannot be created";
    case KWF_ERR_WRITE_WORD:
    case KWF_ERR_WRITE_DOUBLE_WORD:
    case KWF_ERR_WRITE_BUFFER:
        return "write failed";
    case INT_MIN:
        return "out of memory";
    default:
        return "unreadable file";
    }
}

void kwf_SetParallelRead(int threads, int64_t pieceBytes, int64_t minValues)
{
    if (threads >= 0)
        gReadThreads = threads;
    if (pieceBytes >= 0)
        gPieceBytes = pieceBytes > 0 ? pieceBytes : kDefaultPieceBytes;
    if (minValues >= 0)
        gParallelMinValues = minValues > 0 ? minValues : kDefaultParallelMinValues;
}

KwfMesh* kwf_OpenMesh(const char* name, int mode, ...)
{
    int* verOut = nullptr;
    int* dimOut = nullptr;
    int verIn = 0, dimIn = 0;
    if (mode == 1 || mode == 2) {
        va_list ap;
        va_start(ap, mode);
        if (mode == 1) {
            verOut = va_arg(ap, int*);
            dimOut = va_arg(ap, int*);
        } else {
            verIn = va_arg(ap, int);
            dimIn = va_arg(ap, int);
        }
        va_end(ap);
    }
    gLastOpenError = 0;
    KwfMesh* m = (KwfMesh*)calloc(1, sizeof(KwfMesh));
    if (!m)
        return nullptr;
    try {
        if (!name || strlen(name) + 7 > 1023)
            raise(KWF_ERR_NAME_LENGTH);
        memcpy(m->FilNam, name, strlen(name) + 1);
        m->Mod = mode;
        m->Typ = fileKind(name);
        if (!m->Typ)
            raise(KWF_ERR_NAME_KIND);
        if (mode == 2) {
            if (int err = kwf_OpenForWriting(m, verIn, dimIn))
                raise(err);
            return m;
        }
        if (mode != 1) {
            free(m);
            return nullptr;
        }
        if (m->Typ & KWF_BINARY)
            openBinary(m);
        else
            openAscii(m);
        if (m->Dim < 2 || m->Dim > 3)
            raise(KWF_ERR_DIMENSION);
        m->FltSiz = m->Ver == 1 ? 32 : 64;
        if (verOut)
            *verOut = m->Ver;
        if (dimOut)
            *dimOut = m->Dim;
        if (m->Typ & KWF_BINARY)
            indexBinary(m);
        else
            indexAscii(m);
        return m;
    } catch (const Failure& f) {
        gLastOpenError = f.code;
    } catch (const std::bad_alloc&) {
        gLastOpenError = INT_MIN;
    }
    closeQuietly(m);
    return nullptr;
}

int kwf_CloseMesh(KwfMesh* msh)
{
    if (!msh)
        return 0;
    const int written = msh->Mod == 2 && msh->Hdl ? kwf_FinishWriting(msh) : 1;
    int res = msh->Hdl && fclose(msh->Hdl) == 0 && written;
    msh->Hdl = nullptr;
    closeQuietly(msh);
    return res;
}

int64_t kwf_StatKeyword(KwfMesh* msh, int code, ...)
{
    if (!msh || code < 1 || code >= KWF_NMB_KWD)
        return 0;
    const KwfKeyword* k = &msh->Kwd[code];
    if (!k->NmbLin)
        return 0;
    if (k->Typ == 3) {
        va_list ap;
        va_start(ap, code);
        int* nt = va_arg(ap, int*);
        int* nv = va_arg(ap, int*);
        int* tt = va_arg(ap, int*);
        if (nt)
            *nt = k->NmbTyp;
        if (nv)
            *nv = k->NmbVal;
        if (tt && k->NmbTyp > 0)
            memcpy(tt, k->TypTab, sizeof(int32_t) * (size_t)k->NmbTyp);
        if (isHighOrderSolutionCode(code)) {
            int* deg = va_arg(ap, int*);
            int* nn = va_arg(ap, int*);
            if (deg)
                *deg = k->Deg;
            if (nn)
                *nn = k->NmbNod;
        }
        va_end(ap);
    }
    return k->NmbLin;
}

int kwf_GotoKeyword(KwfMesh* msh, int code)
{
    if (!msh || !msh->Hdl || code < 1 || code >= KWF_NMB_KWD || !msh->Kwd[code].NmbLin)
        return 0;
    if (msh->Txt && (msh->Typ & KWF_ASCII))
        return txtSeek(msh->Txt, msh->Kwd[code].Pos) ? 1 : 0;
    if (msh->Txt)
        msh->Txt->streamPos = -1;
    return fseeko(msh->Hdl, (off_t)msh->Kwd[code].Pos, SEEK_SET) == 0 ? 1 : 0;
}

int kwf_GetLine(KwfMesh* msh, int code, ...)
{
    if (!msh || !msh->Hdl || code < 1 || code >= KWF_NMB_KWD)
        return 0;
    if (msh->Kwd[code].Typ == 0)
        return 1;
    va_list ap;
    va_start(ap, code);
    int res = 1;
    try {
        getLine(msh, code, ap);
    } catch (const Failure& f) {
        msh->ErrCod = f.code;
        res = 0;
    }
    va_end(ap);
    return res;
}

int kwf_GetBlock(KwfMesh* msh, int code, int64_t BegLin, int64_t EndLin, int MapTyp, void* MapTab,
                 KwfProgress prc, ...)
{
    if (!msh || !msh->Hdl || code < 1 || code >= KWF_NMB_KWD)
        return 0;
    const KwfKeyword* k = &msh->Kwd[code];
    if (!k->NmbLin || (k->Typ != 2 && k->Typ != 3))
        return 0;
    if (BegLin < 1 || BegLin > EndLin || EndLin > k->NmbLin)
        return 0;
    if (!blockArguments(k, &MapTyp, MapTab))
        return 0;
    int res = 0;
    try {
        std::vector<Target> tgt;
        tgt.reserve((size_t)k->NmbVal);
        va_list ap;
        va_start(ap, prc);
        void* prcArg = prc ? va_arg(ap, void*) : nullptr;
        bool ok = readDescriptors(ap, k->NmbVal, EndLin - BegLin + 1, tgt);
        va_end(ap);
        if (ok) {
            if (msh->Typ & KWF_ASCII)
                ok = blockAscii(msh, code, BegLin, EndLin, MapTyp, MapTab, prc, prcArg, tgt);
            else
                ok = blockBinary(msh, k, BegLin, EndLin, MapTyp, MapTab, prc, prcArg, tgt);
        }
        res = ok ? 1 : 0;
    } catch (const Failure& f) {
        msh->ErrCod = f.code;
        res = 0;
    } catch (const std::bad_alloc&) {
        res = 0;
    }
    return res;
}

int64_t kwf_SurplusValues(const KwfMesh* msh, int code)
{
    if (!msh || !msh->Txt || !(msh->Typ & KWF_ASCII) || code < 1 || code >= KWF_NMB_KWD)
        return 0;
    return msh->Txt->surplus[code];
}

int kwf_SetHONodesOrdering(KwfMesh* msh, int code, const int* BasTab, const int* OrdTab)
{
    if (!msh || !BasTab || !OrdTab)
        return 0;
    const HoKind* kind = nullptr;
    for (const HoKind& h : kHoKinds)
        if (h.code == code)
            kind = &h;
    if (!kind)
        return 0;
    KwfKeyword* k = &msh->Kwd[code];
    free(k->NodOrd);
    k->NodOrd = nullptr;
    const int n = kind->nodes, c = kind->coords;
    int32_t* ord = (int32_t*)malloc(sizeof(int32_t) * (size_t)n);
    int32_t* used = (int32_t*)calloc((size_t)n, sizeof(int32_t));
    if (!ord || !used) {
        free(ord);
        free(used);
        return 0;
    }
    for (int j = 0; j < n; j++)
        ord[j] = -1;
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++)
            if (!memcmp(BasTab + c * i, OrdTab + c * j, sizeof(int) * (size_t)c))
                ord[j] = i;
    // Only a permutation of the reference nodes is a renumbering.
    bool perm = true;
    for (int j = 0; j < n && perm; j++) {
        if (ord[j] < 0 || used[ord[j]])
            perm = false;
        else
            used[ord[j]] = 1;
    }
    free(used);
    if (!perm) {
        free(ord);
        return 0;
    }
    k->NodOrd = ord;
    return 1;
}

int kwf_ExpandFormat(KwfMesh* msh, int code)
{
    try {
        expandFormat(msh, code);
        return 1;
    } catch (const Failure&) {
        return 0;
    }
}
