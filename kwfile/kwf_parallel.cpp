// Parsing the lines of a large ASCII keyword on several cores.
//
// The text is taken a window at a time, in pieces: the threads read the
// pieces with pread and count the words that begin in each; a prefix sum
// then gives every piece the number of its first word, hence the line and
// value of each of its words, and the threads convert their words straight
// into the caller's arrays. Pieces go to whichever thread is free. A window
// ends at its last white space, and only whole lines are taken from it
// unless it holds the last line wanted, so that the next window begins where
// a line begins.
//
// The one-thread reader reads a value where the previous one stopped, even
// inside a word ("3-4" is two values), and fails on what is no value. Here a
// word must be exactly one value; anything else, and any failure, stops the
// parallel part before the window in question, and the one-thread reader
// takes over from the start of that window.
#include "kwfile/kwf_text.h"
#include "kwfile/kwfile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kwfio {

namespace {

// A few threads that run one job after another for the length of one block
// read: run(fn) calls fn(0) .. fn(n - 1), fn(0) on the calling thread, and
// returns when all have returned. When a thread cannot be started its share
// runs on the calling thread.
class Crew {
public:
    explicit Crew(int n)
        : n_(n)
    {
        try {
            for (int k = 1; k < n; k++)
                threads_.emplace_back([this, k] { loop(k); });
        } catch (...) { }
    }

    ~Crew()
    {
        {
            std::lock_guard<std::mutex> lock(mu_);
            stop_ = true;
        }
        wake_.notify_all();
        for (std::thread& t : threads_)
            t.join();
    }

    Crew(const Crew&) = delete;
    Crew& operator=(const Crew&) = delete;

    void run(const std::function<void(int)>& fn)
    {
        {
            std::lock_guard<std::mutex> lock(mu_);
            job_ = &fn;
            pending_ = (int)threads_.size();
            round_++;
        }
        wake_.notify_all();
        fn(0);
        for (int k = (int)threads_.size() + 1; k < n_; k++)
            fn(k);
        std::unique_lock<std::mutex> lock(mu_);
        done_.wait(lock, [this] { return pending_ == 0; });
    }

private:
    void loop(int k)
    {
        uint64_t seen = 0;
        for (;;) {
            const std::function<void(int)>* job;
            {
                std::unique_lock<std::mutex> lock(mu_);
                wake_.wait(lock, [&] { return stop_ || round_ != seen; });
                if (stop_)
                    return;
                seen = round_;
                job = job_;
            }
            (*job)(k);
            std::lock_guard<std::mutex> lock(mu_);
            if (--pending_ == 0)
                done_.notify_one();
        }
    }

    const int n_;
    std::vector<std::thread> threads_;
    std::mutex mu_;
    std::condition_variable wake_, done_;
    const std::function<void(int)>* job_ = nullptr;
    uint64_t round_ = 0;
    int pending_ = 0;
    bool stop_ = false;
};

// Words that begin in text[lo, hi): a word begins at a byte that is not
// white space and follows white space. The byte before lo is looked at by
// the caller, once every piece has been read.
int64_t countWordStarts(const char* text, int64_t lo, int64_t hi)
{
    int64_t n = 0;
    int64_t p = lo + 1;
    bool prevSpace = isSpace((unsigned char)text[lo]);
#if defined(__SSE2__)
    // 16 bytes at a time: white space is " " or "\t" to "\r" (9 to 13).
    const __m128i blank = _mm_set1_epi8(' '), tab = _mm_set1_epi8(9);
    const __m128i flip = _mm_set1_epi8((char)0x80), last = _mm_set1_epi8((char)(4 ^ 0x80));
    for (; p + 16 <= hi; p += 16) {
        const __m128i c = _mm_loadu_si128((const __m128i*)(text + p));
        // c - 9 above 4 as an unsigned byte: not "\t" to "\r".
        const __m128i notCtrl = _mm_cmpgt_epi8(_mm_xor_si128(_mm_sub_epi8(c, tab), flip), last);
        const unsigned mask = (unsigned)_mm_movemask_epi8(_mm_cmpeq_epi8(c, blank)) |
                              ((unsigned)_mm_movemask_epi8(notCtrl) ^ 0xffffu);
        const unsigned before = (mask << 1) | (prevSpace ? 1u : 0u);
        n += __builtin_popcount(~mask & before & 0xffffu);
        prevSpace = (mask >> 15) & 1u;
    }
#endif
    for (; p < hi; p++) {
        const bool space = isSpace((unsigned char)text[p]);
        n += prevSpace & !space;
        prevSpace = space;
    }
    return n;
}

// Converts one word into its target; returns the end of the value, or null
// when the word is not exactly one value of the target's type.
const char* storeWord(const Target& t, int64_t line, const char* p, const char* e)
{
    char* dst = t.base + t.stride * line;
    const char* end = nullptr;
    // Destinations may be unaligned record fields: stored by memcpy.
    switch (t.typ) {
    case KWF_FLOAT: {
        float v;
        if ((end = parseReal(p, e, &v)))
            memcpy(dst, &v, 4);
        break;
    }
    case KWF_DOUBLE: {
        double v;
        if ((end = parseReal(p, e, &v)))
            memcpy(dst, &v, 8);
        break;
    }
    case KWF_INT32: {
        int32_t v;
        if ((end = parseInt32(p, e, &v)))
            memcpy(dst, &v, 4);
        break;
    }
    default: {
        int64_t v;
        if ((end = parseInt64(p, e, &v)))
            memcpy(dst, &v, 8);
        break;
    }
    }
    if (!end || (end < e && !isSpace((unsigned char)*end)) || (size_t)(end - p) > kMaxValueWord)
        return nullptr;
    return end;
}

// The window's memory, in huge pages where the system gives them: a first
// touch of every 4 KB page of tens of megabytes costs more than reading the
// text into them.
struct TextBuffer {
    char* data = nullptr;

    explicit TextBuffer(size_t size)
    {
        const size_t huge = size_t(2) << 20;
        void* p = nullptr;
        if (posix_memalign(&p, huge, (size + huge - 1) / huge * huge) != 0)
            return;
#if defined(MADV_HUGEPAGE)
        madvise(p, (size + huge - 1) / huge * huge, MADV_HUGEPAGE);
#endif
        data = static_cast<char*>(p);
    }
    ~TextBuffer() { free(data); }
    TextBuffer(const TextBuffer&) = delete;
    TextBuffer& operator=(const TextBuffer&) = delete;
};

// One piece of a window of text.
struct Piece {
    int64_t got = 0;      // bytes read, -1 on failure
    int64_t words = 0;    // words beginning in the piece
    int64_t first = 0;    // number of its first word, counted over the whole read
    int64_t lastEnd = -1; // end of the last value it stored (window offset)
    bool failed = false;
};

// Runs fn(0) .. fn(n - 1) on the crew, each piece taken by whichever thread
// is free: a thread that the system leaves waiting delays one piece, not a
// share of the work.
template <class F>
void forEachPiece(Crew& crew, int n, F fn)
{
    std::atomic<int> next{0};
    crew.run([&](int) {
        for (int k; (k = next.fetch_add(1)) < n;)
            fn(k);
    });
}

} // namespace

int64_t parseLinesInParallel(const AsciiJob& job, int threads, int64_t pieceBytes, int64_t* endPos)
{
    *endPos = job.pos;
    const int64_t perLine = job.wordsPerLine;
    const int64_t need = job.lines * perLine;
    if (threads < 2 || pieceBytes < 1 || perLine < 1 || need < 1)
        return 0;
    // Pieces per window: a few per thread, so that a thread the system
    // leaves waiting holds up little; at most 64, which bounds the window's
    // memory whatever the number of cores.
    const int pieces = std::min(4 * threads, 64);
    std::vector<Piece> pc((size_t)pieces);
    TextBuffer text((size_t)(pieces * pieceBytes));
    char* buf = text.data;
    if (!buf)
        return 0;
    Crew crew(threads);
    int64_t pos = job.pos; // offset of the window
    int64_t done = 0;      // words stored
    while (done < need) {
        forEachPiece(crew, pieces, [&](int k) {
            Piece& s = pc[(size_t)k];
            s.got = readAt(job.fd, buf + k * pieceBytes, pieceBytes, pos + k * pieceBytes);
            s.words = s.got > 0 ? countWordStarts(buf, k * pieceBytes, k * pieceBytes + s.got) : 0;
        });
        // The window ends with the first piece that came up short.
        int64_t len = 0;
        bool atEnd = false, readFailed = false;
        int used = 0;
        for (; used < pieces && !atEnd; used++) {
            const Piece& s = pc[(size_t)used];
            readFailed |= s.got < 0;
            len = used * pieceBytes + (s.got > 0 ? s.got : 0);
            atEnd = s.got < pieceBytes;
        }
        if (readFailed)
            break;
        // A word may begin right at a piece's first byte; the window's first
        // byte follows the end of a value, or the keyword's header.
        for (int k = 0; k < used; k++) {
            const int64_t lo = k * pieceBytes;
            if (lo < len && !isSpace((unsigned char)buf[lo]) &&
                (k == 0 || isSpace((unsigned char)buf[lo - 1])))
                pc[(size_t)k].words++;
        }
        // Unless the file ends here, the word cut by the window's end waits
        // for the next window.
        int64_t usable = len;
        if (!atEnd) {
            int64_t cut = len - 1;
            while (cut >= 0 && !isSpace((unsigned char)buf[cut]))
                cut--;
            if (cut < 0)
                break; // one word fills the window
            usable = cut + 1;
            if (usable < len)
                pc[(size_t)(usable / pieceBytes)].words--;
        }
        int64_t total = 0;
        for (int k = 0; k < used; k++) {
            pc[(size_t)k].first = done + total;
            total += pc[(size_t)k].words;
        }
        int64_t take = need - done;
        if (total < take) {
            take = total / perLine * perLine;
            if (atEnd || take == 0)
                break; // too few values left, or a line longer than the window
        }
        const int64_t stop = done + take;
        forEachPiece(crew, used, [&](int k) {
            Piece& s = pc[(size_t)k];
            s.failed = false;
            s.lastEnd = -1;
            int64_t g = s.first;
            const int64_t lo = k * pieceBytes;
            const int64_t hi = std::min(lo + pieceBytes, usable);
            if (g >= stop || lo >= hi)
                return;
            try {
                const char* e = buf + usable;
                int64_t p = lo;
                if (lo > 0 && !isSpace((unsigned char)buf[lo - 1]))
                    while (p < hi && !isSpace((unsigned char)buf[p]))
                        p++; // the end of a word begun in the piece before
                int64_t line = g / perLine;
                int64_t j = g % perLine;
                for (;;) {
                    while (p < hi && isSpace((unsigned char)buf[p]))
                        p++;
                    if (p >= hi || g >= stop)
                        break;
                    const Target& t = job.targets[job.wordTarget[j]];
                    const char* end = storeWord(t, line, buf + p, e);
                    if (!end) {
                        s.failed = true;
                        return;
                    }
                    p = end - buf;
                    s.lastEnd = p;
                    g++;
                    if (++j == perLine) {
                        j = 0;
                        line++;
                    }
                }
            } catch (...) {
                s.failed = true;
            }
        });
        int64_t windowEnd = -1;
        bool failed = false;
        for (int k = 0; k < used; k++) {
            failed |= pc[(size_t)k].failed;
            windowEnd = std::max(windowEnd, pc[(size_t)k].lastEnd);
        }
        if (failed || windowEnd < 0)
            break;
        done = stop;
        pos += windowEnd;
    }
    *endPos = pos;
    return done / perLine;
}

namespace {

inline bool isLetter(unsigned char c) { return (c | 32) >= 'a' && (c | 32) <= 'z'; }

// Appends to out the offsets (text[0] at base) of the words of text[lo, hi)
// that begin with a letter or "#"; prevSpace: whether the byte before lo is
// white space.
void wordsOfLetters(const char* text, int64_t lo, int64_t hi, bool prevSpace, int64_t base,
                    std::vector<int64_t>& out)
{
    int64_t p = lo;
    while (p < hi) {
#if defined(__SSE2__)
        // 16 bytes at a time past those that cannot begin such a word: only
        // bytes above 0x3f (letters) and "#" can.
        const __m128i flip = _mm_set1_epi8((char)0x80), top = _mm_set1_epi8((char)(0x3f ^ 0x80));
        const __m128i hash = _mm_set1_epi8('#');
        while (hi - p >= 16) {
            const __m128i c = _mm_loadu_si128((const __m128i*)(text + p));
            if (_mm_movemask_epi8(_mm_or_si128(_mm_cmpgt_epi8(_mm_xor_si128(c, flip), top),
                                               _mm_cmpeq_epi8(c, hash))))
                break;
            p += 16;
        }
        if (p >= hi)
            break;
        if (p > lo)
            prevSpace = isSpace((unsigned char)text[p - 1]);
#endif
        const int64_t stop = std::min(hi, p + 16);
        for (; p < stop; p++) {
            const unsigned char c = (unsigned char)text[p];
            if (prevSpace && (isLetter(c) || c == '#'))
                out.push_back(base + p);
            prevSpace = isSpace(c);
        }
    }
}

} // namespace

bool findWordsOfLetters(int fd, int64_t from, int64_t to, int threads, int64_t pieceBytes,
                        std::vector<int64_t>& out)
{
    if (to <= from)
        return true;
    const int64_t pieces = (to - from + pieceBytes - 1) / pieceBytes;
    if (pieces > INT32_MAX)
        return false;
    std::vector<std::vector<int64_t>> found((size_t)pieces);
    std::atomic<bool> failed{false};
    std::atomic<int64_t> next{0};
    Crew crew(threads);
    crew.run([&](int) {
        // One buffer per thread, with room for the byte before a piece.
        std::vector<char> buf;
        try {
            buf.resize((size_t)pieceBytes + 1);
            for (int64_t k; (k = next.fetch_add(1)) < pieces;) {
                const int64_t lo = from + k * pieceBytes;
                const int64_t hi = std::min(lo + pieceBytes, to);
                const int64_t first = lo > from ? lo - 1 : lo; // the byte before, read along
                const int64_t got = readAt(fd, buf.data(), hi - first, first);
                if (got != hi - first) {
                    failed = true;
                    return;
                }
                const bool prevSpace = lo == from || isSpace((unsigned char)buf[0]);
                wordsOfLetters(buf.data(), lo - first, hi - first, prevSpace, first,
                               found[(size_t)k]);
            }
        } catch (...) {
            failed = true;
        }
    });
    if (failed)
        return false;
    for (const std::vector<int64_t>& f : found)
        out.insert(out.end(), f.begin(), f.end());
    return true;
}

} // namespace kwfio
