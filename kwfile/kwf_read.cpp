// Keyword-file reading: opening and indexing, keyword statistics and
// positioning, line reads and double-buffered block reads.
//
// Failures deep inside the readers throw Failure with a negative code;
// every public operation catches it and returns null or 0, so the error exit
// stays valid however public operations are nested.
#include "kwfile/kwf_internal.h"
#include "kwfile/kwf_fields.h"

#include <cerrno>
#include <cfloat>
#include <charconv>
#include <cinttypes>
#include <cmath>
#include <cstddef>
#include <climits>
#include <limits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

// Buffered reader of ASCII files: a large buffer of our own so that numbers
// are converted in place with std::from_chars.
struct KwfTextReader {
    FILE* f;
    char* buf;
    size_t beg;     // first unread byte
    size_t end;     // end of the bytes read
    int64_t bufPos; // file offset of buf[0]
    bool eof;       // no more bytes after buf[end]
};

namespace {

using namespace kwfio;

thread_local int gLastOpenError = 0;

constexpr size_t kTxtBufSiz = size_t(1) << 20;
// More than the longest word accepted, so a whole token is in the buffer.
constexpr size_t kLookAhead = 1100;

inline bool isSpace(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

inline bool isLetter(unsigned char c) { return (c | 32) >= 'a' && (c | 32) <= 'z'; }

/* ---------------- text reader ---------------- */

void txtFill(KwfTextReader* r)
{
    if (r->beg > 0) {
        memmove(r->buf, r->buf + r->beg, r->end - r->beg);
        r->bufPos += (int64_t)r->beg;
        r->end -= r->beg;
        r->beg = 0;
    }
    size_t got = fread(r->buf + r->end, 1, kTxtBufSiz - r->end, r->f);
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

bool txtSeek(KwfTextReader* r, int64_t pos)
{
    if (fseeko(r->f, (off_t)pos, SEEK_SET) != 0)
        return false;
    r->bufPos = pos;
    r->beg = r->end = 0;
    r->eof = false;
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

// Skips one token (the values of lines before a block); a token over 1023
// characters fails.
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
        if (n > KWF_MAX_WRD)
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

// Positions on the next number; false at the end of the file.
inline bool txtNumberStart(KwfTextReader* r, const char** p, const char** e)
{
    if (!txtSkipSpace(r))
        return false;
    if (r->end - r->beg < kLookAhead && !r->eof)
        txtEnsure(r, kLookAhead);
    *p = r->buf + r->beg;
    *e = r->buf + r->end;
    if (**p == '+')
        (*p)++;
    return true;
}

// Decimal integer as formatted input reads it (optional sign, digits);
// false when there is no digit or the value does not fit in 64 bits.
inline bool txtInt64(KwfTextReader* r, int64_t* v)
{
    const char *p, *e;
    if (!txtNumberStart(r, &p, &e))
        return false;
    bool neg = false;
    if (p < e && *p == '-' && p == r->buf + r->beg) {
        neg = true;
        p++;
    }
    const char* first = p;
    while (p < e && *p == '0')
        p++;
    const char* digits = p;
    uint64_t x = 0;
    while (p < e && (unsigned)(*p - '0') < 10u && p - digits < 19) {
        x = x * 10 + (uint64_t)(*p - '0');
        p++;
    }
    if (p == first)
        return false;
    if (p < e && (unsigned)(*p - '0') < 10u)
        return false; // more than 19 significant digits
    if (p == e && !r->eof) // longer than the look-ahead: no sane number
        raise(KWF_ERR_WORD_TOO_LONG);
    if (x > (uint64_t)INT64_MAX + (neg ? 1u : 0u))
        return false;
    *v = neg ? (int64_t)(0 - x) : (int64_t)x;
    r->beg = (size_t)(p - r->buf);
    return true;
}

// 32-bit integers keep the low 32 bits of what is written, as binary files do.
inline bool txtInt32(KwfTextReader* r, int32_t* v)
{
    int64_t x;
    if (!txtInt64(r, &x))
        return false;
    *v = (int32_t)(uint32_t)(uint64_t)x;
    return true;
}

template <class T>
bool txtReal(KwfTextReader* r, T* v)
{
    const char *p, *e;
    if (!txtNumberStart(r, &p, &e))
        return false;
    std::from_chars_result res = std::from_chars(p, e, *v, std::chars_format::general);
    if (res.ec == std::errc::result_out_of_range) {
        // Overflow or underflow: take the value formatted input would give.
        char tmp[KWF_MAX_WRD + 1];
        size_t n = 0;
        while (p + n < e && n < KWF_MAX_WRD && !isSpace((unsigned char)p[n]))
            tmp[n] = p[n], n++;
        tmp[n] = 0;
        char* stop = tmp;
        double d = strtod(tmp, &stop);
        if (stop == tmp)
            return false;
        *v = sizeof(T) == 4 ? (T)toFloat(d) : (T)d;
        r->beg = (size_t)(p + (stop - tmp) - r->buf);
        return true;
    }
    if (res.ec != std::errc())
        return false;
    if (res.ptr == e && !r->eof)
        raise(KWF_ERR_WORD_TOO_LONG);
    r->beg = (size_t)(res.ptr - r->buf);
    return true;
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

void readWord(KwfMesh* m, void* dst)
{
    if (fread(dst, 4, 1, m->Hdl) != 1)
        raise(KWF_ERR_READ_WORD);
    if (m->Cod != 1)
        swap4(dst);
}

void readDoubleWord(KwfMesh* m, void* dst)
{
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
    case 'i': return m->Ver >= 4 ? 8 : 4;
    case 'r': return m->FltSiz == 64 ? 8 : 4;
    case 'c': return 256;
    default: return 0;
    }
}

int solutionSize(const KwfMesh* m, const KwfKeyword* k)
{
    int siz = 0;
    for (int i = 0; i < k->NmbTyp; i++) {
        switch (k->TypTab[i]) {
        case 1: siz += 1; break;
        case 2: siz += m->Dim; break;
        case 3: siz += m->Dim * (m->Dim + 1) / 2; break;
        case 4: siz += m->Dim * m->Dim; break;
        default: break;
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

// Refuses a line count that the rest of the file cannot hold, before anyone
// sizes an allocation or a read by it.
void checkCount(const KwfMesh* m, const KwfKeyword* k)
{
    int64_t rest = m->FilSiz - k->Pos;
    if (rest < 0)
        raise(KWF_ERR_COUNT_BEYOND_END);
    int64_t lines = k->NmbLin;
    if (m->Typ & KWF_BINARY) {
        int64_t lineBytes = (int64_t)k->NmbWrd * 4;
        // A "FloatingPointPrecision" keyword may make the reals 4 bytes wide
        // in any version: count them at their narrowest.
        if (m->FltSiz == 64)
            for (int j = 0; j < k->NmbVal; j++)
                lineBytes -= k->Fmt[j] == 'r' ? 4 : 0;
        if (lineBytes > 0 ? lines > rest / lineBytes : lines > rest + 1)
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
void scanKeywordHeader(KwfMesh* m, int code)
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
    checkCount(m, k);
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

void openBinary(KwfMesh* m)
{
    m->Hdl = fopen(m->FilNam, "rb");
    if (!m->Hdl)
        raise(KWF_ERR_BIN_OPEN);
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
            scanKeywordHeader(m, code);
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
    m->Hdl = fopen(m->FilNam, "rb");
    if (!m->Hdl)
        raise(KWF_ERR_ASCII_OPEN);
    measureFile(m);
    m->Txt = (KwfTextReader*)calloc(1, sizeof(KwfTextReader));
    if (!m->Txt)
        throw std::bad_alloc();
    m->Txt->buf = (char*)malloc(kTxtBufSiz);
    if (!m->Txt->buf)
        throw std::bad_alloc();
    m->Txt->f = m->Hdl;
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

// Indexes every keyword of an ASCII file. Only words that begin with a
// letter can name keywords, so runs of numbers are passed over 8 bytes at a
// time; a word of 1023 characters or more is refused.
void indexAscii(KwfMesh* m)
{
    KwfTextReader* r = m->Txt;
    char word[KWF_MAX_WRD + 1];
    bool afterSpace = true; // the byte before r->beg is white space
    for (;;) {
        const unsigned char* p = (const unsigned char*)r->buf + r->beg;
        const unsigned char* e = (const unsigned char*)r->buf + r->end;
        for (;;) {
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
        if (*p == '#') {
            txtSkipLine(r);
            afterSpace = true;
            continue;
        }
        txtWord(r, word);
        afterSpace = false;
        int code = keywordCode(word);
        if (!code)
            continue;
        scanKeywordHeader(m, code);
        // String lines are free text: their words must not act as keywords.
        const KwfKeyword* k = &m->Kwd[code];
        if (k->NmbVal == 1 && k->Fmt[0] == 'c') {
            char line[256];
            for (int64_t i = 0; i < k->NmbLin && txtRestOfLine(r, line); i++) {
            }
        }
        afterSpace = r->beg == 0 || isSpace((unsigned char)r->buf[r->beg - 1]);
    }
}

struct HoKind {
    int code, nodes, coords;
};

const HoKind kHoKinds[] = {
    {5, 2, 1}, {6, 3, 3}, {7, 4, 2}, {8, 4, 4}, {9, 6, 4}, {10, 8, 3}, {24, 6, 3},
    {25, 3, 1}, {27, 9, 2}, {30, 10, 4}, {33, 27, 3}, {49, 5, 3}, {86, 18, 4}, {87, 14, 3},
    {88, 16, 2}, {89, 25, 2}, {90, 10, 3}, {91, 15, 3}, {92, 4, 1}, {93, 5, 1}, {96, 20, 4},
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
            if (ascii) ok = txtReal(r, (float*)dst); else readWord(m, dst);
        } else if (letter == 'r') {
            if (ascii) ok = txtReal(r, (double*)dst); else readDoubleWord(m, dst);
        } else if (letter == 'c') {
            if (ascii) {
                if (!txtRestOfLine(r, (char*)dst))
                    raise(KWF_ERR_ASCII_STRING);
            } else if (fread(dst, 256, 1, m->Hdl) != 1) {
                raise(KWF_ERR_BIN_CODEWORD);
            }
        } else if (m->Ver >= 4) {
            if (ascii) ok = txtInt64(r, (int64_t*)dst); else readDoubleWord(m, dst);
        } else {
            if (ascii) ok = txtInt32(r, (int32_t*)dst); else readWord(m, dst);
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

bool blockAscii(KwfMesh* m, const KwfKeyword* k, int64_t begLin, int64_t endLin, int mapTyp,
                const void* mapTab, KwfProgress prc, void* prcArg, const std::vector<Target>& tgt)
{
    KwfTextReader* r = m->Txt;
    if (!txtSeek(r, k->Pos))
        return false;
    int tokens = 0;
    for (int j = 0; j < k->NmbVal; j++)
        tokens += k->Fmt[j] != 'n';
    for (int64_t l = 1; l < begLin; l++)
        for (int j = 0; j < tokens; j++) {
            if (!txtSkipSpace(r))
                raise(KWF_ERR_ASCII_NUMBER);
            txtSkipToken(r);
        }
    std::vector<int> to((size_t)k->NmbVal);
    for (int j = 0; j < k->NmbVal; j++)
        to[(size_t)j] = k->Fmt[j] == 'n' ? -1 : targetOf(k, j);
    const int64_t n = endLin - begLin + 1;
    for (int64_t t = 1; t <= n; t++) {
        const int64_t s = mapSlot(mapTyp, mapTab, t);
        for (int j = 0; j < k->NmbVal; j++) {
            if (to[(size_t)j] < 0)
                continue;
            const Target& d = tgt[(size_t)to[(size_t)j]];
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
    return true;
}

// The request record of the block transfers; transfers complete at once.
struct BlockRequest {
    FILE* aio_fildes;
    int64_t aio_offset;
    void* aio_buf;
    uint64_t aio_nbytes;
};

bool requestRead(const BlockRequest* rq)
{
    return fseeko(rq->aio_fildes, (off_t)rq->aio_offset, SEEK_SET) == 0 &&
           fread(rq->aio_buf, 1, (size_t)rq->aio_nbytes, rq->aio_fildes) == rq->aio_nbytes;
}

// Conversion of one file value into one destination.
enum Conv : uint8_t {
    kSkip, kF4F, kF4D, kF8F, kF8D, kI4I4, kI4I8, kI8I4, kI8I8,
    kF4I4, kF4I8, kF8I4, kF8I8, kI4F, kI4D, kI8F, kI8D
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
    case kSkip: break;
    case kF4F: case kI4I4: memcpy(dst, src, 4); break;
    case kF8D: case kI8I8: memcpy(dst, src, 8); break;
    case kF4D: { float f; memcpy(&f, src, 4); double d = f; memcpy(dst, &d, 8); break; }
    case kF8F: { double d; memcpy(&d, src, 8); float f = toFloat(d); memcpy(dst, &f, 4); break; }
    case kI4I8: { int32_t i; memcpy(&i, src, 4); int64_t l = i; memcpy(dst, &l, 8); break; }
    case kI8I4: { uint64_t l; memcpy(&l, src, 8); uint32_t i = (uint32_t)l; memcpy(dst, &i, 4); break; }
    case kF4I4: { float f; memcpy(&f, src, 4); int32_t i = toInt<int32_t>(f); memcpy(dst, &i, 4); break; }
    case kF4I8: { float f; memcpy(&f, src, 4); int64_t i = toInt<int64_t>(f); memcpy(dst, &i, 8); break; }
    case kF8I4: { double f; memcpy(&f, src, 8); int32_t i = toInt<int32_t>(f); memcpy(dst, &i, 4); break; }
    case kF8I8: { double f; memcpy(&f, src, 8); int64_t i = toInt<int64_t>(f); memcpy(dst, &i, 8); break; }
    case kI4F: { int32_t i; memcpy(&i, src, 4); float f = (float)i; memcpy(dst, &f, 4); break; }
    case kI4D: { int32_t i; memcpy(&i, src, 4); double f = i; memcpy(dst, &f, 8); break; }
    case kI8F: { int64_t i; memcpy(&i, src, 8); float f = (float)i; memcpy(dst, &f, 4); break; }
    case kI8D: { int64_t i; memcpy(&i, src, 8); double f = (double)i; memcpy(dst, &f, 8); break; }
    }
}

// Decodes one block column by column: value j of every line, then value
// j + 1, so that each inner loop is one conversion into one strided target.
void decodeBlock(const std::vector<ValueOp>& ops, const std::vector<Target>& tgt, const unsigned char* dec,
                 uint32_t lineSiz, int64_t lines, int64_t first, int mapTyp, const void* mapTab)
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
        } else {
            for (int64_t i = 0; i < lines; i++)
                decodeValue(op, src + (size_t)i * lineSiz, d.base + d.stride * mapSlot(mapTyp, mapTab, first + i));
        }
    }
}

// True when the caller's arrays hold the lines exactly as the file does
// (same widths, same byte order, same layout, consecutive lines): blocks are
// then read straight into them.
bool sameLayout(const std::vector<ValueOp>& ops, const std::vector<Target>& tgt, uint32_t lineSiz, bool swap,
                int mapTyp)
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
    const size_t bufSiz = direct ? 0 : (size_t)(blockLines * lineSiz);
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
                decodeBlock(ops, tgt, dec, lineSiz, lines, first, mapTyp, mapTab);
            }
            if (prc)
                prc(first, first + lines - 1, prcArg);
        }
    }
    free(buf[0]);
    free(buf[1]);
    return ok;
}

} // namespace

/* ---------------- public operations ---------------- */

extern "C" int kwf_LastOpenError(void) { return gLastOpenError; }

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
    if (msh->Txt)
        return txtSeek(msh->Txt, msh->Kwd[code].Pos) ? 1 : 0;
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
                ok = blockAscii(msh, k, BegLin, EndLin, MapTyp, MapTab, prc, prcArg, tgt);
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
