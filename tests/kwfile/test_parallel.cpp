// Block reads of ASCII keywords in consecutive chunks and on several
// threads give exactly what one block read on one thread gives: the same
// values, and on damaged text the same result and error code.
#include "kwf_test_util.h"

#include <algorithm>
#include <cinttypes>
#include <map>
#include <random>
#include <string>
#include <vector>

using namespace kwf_test;

namespace {

// Reads every block-readable keyword in one call each. Slots a failed read
// did not reach keep a marker.
struct Reading {
    std::map<int, int> result; // code -> kwf_GetBlock's result
    std::map<int, int> error;  // code -> ErrCod after a failure
    std::map<int, std::vector<Value>> values;
};

constexpr int64_t kUnset = INT64_MIN + 12345;

Reading readEveryKeyword(const std::string& path)
{
    Reading out;
    KwfMesh* m = kwf_OpenMesh(path.c_str(), 1, nullptr, nullptr);
    EXPECT_NE(m, nullptr) << kwf_LastOpenError();
    if (!m)
        return out;
    for (int code = 1; code < KWF_NMB_KWD; code++) {
        const KwfKeyword* k = &m->Kwd[code];
        if (!k->NmbLin || (k->Typ != 2 && k->Typ != 3) || k->NmbVal == 0)
            continue;
        std::vector<Value>& v = out.values[code];
        v.assign((size_t)(k->NmbLin * k->NmbVal), Value{0});
        for (Value& x : v)
            x.l = kUnset;
        m->ErrCod = 0;
        out.result[code] = kwf_fuzz::readWideLines(m, code, 1, k->NmbLin, v.data());
        out.error[code] = m->ErrCod;
    }
    kwf_CloseMesh(m);
    return out;
}

// Every keyword gives the same result and error; where the reference read
// stored a value, the other stored the same bytes (after a failure the
// threads may have stored values beyond it too).
void expectSameReading(const Reading& ref, const Reading& got)
{
    ASSERT_EQ(got.result, ref.result);
    ASSERT_EQ(got.error, ref.error);
    for (const auto& kv : ref.values) {
        SCOPED_TRACE(kwf_KeywordTable[kv.first][0]);
        const std::vector<Value>& a = kv.second;
        const std::vector<Value>& b = got.values.at(kv.first);
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); i++) {
            if (a[i].l != kUnset) {
                ASSERT_EQ(a[i].l, b[i].l) << "value " << i;
            }
        }
    }
}

// A real written in one of the notations the reader takes.
std::string real(std::mt19937& rng, double x)
{
    char s[64];
    switch (rng() % 9) {
    case 0:
        snprintf(s, sizeof s, "%.17g", x);
        break;
    case 1:
        snprintf(s, sizeof s, "%.3f", x);
        break;
    case 2:
        snprintf(s, sizeof s, "%e", x);
        break;
    case 3:
        snprintf(s, sizeof s, "%a", x);
        break;
    case 4:
        snprintf(s, sizeof s, "+%g", x < 0 ? -x : x);
        break;
    case 5:
        snprintf(s, sizeof s, "%d", (int)x);
        break;
    case 6:
        return "0.000000000000000000000000000000000000000000000000000000000000000000000000"
               "00000000000000000000000000000000000000000000000000000000000000000000000012345";
    default:
        snprintf(s, sizeof s, "%.15g", x);
        break;
    }
    return s;
}

std::string integer(std::mt19937& rng, int64_t v)
{
    const std::string digits = std::to_string(v < 0 ? -v : v);
    switch (rng() % 6) {
    case 0:
        return (v < 0 ? "-" : "+") + digits;
    case 1:
        return (v < 0 ? "-000" : "000") + digits;
    default:
        return std::to_string(v);
    }
}

std::string separator(std::mt19937& rng)
{
    static const char* const seps[] = {" ", "  ", "\t", "\n", "\r\n", " \n\n ", " ", "\v", "\f "};
    return seps[rng() % 9];
}

// An ASCII mesh (version 2, 3-D) whose values are laid out in every way the
// reader accepts: several lines per text line or one value per text line,
// tabs, CR LF, leading zeros and signs, reals in every notation.
std::string variedMesh(int nbrVer, int nbrTet, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> coord(-50.0, 50.0);
    std::string t = "MeshVersionFormatted 2\nDimension 3\n";
    auto line = [&](const std::vector<std::string>& words) {
        for (const std::string& w : words)
            t += w + separator(rng);
    };
    t += "Vertices\n" + std::to_string(nbrVer) + "\n";
    for (int i = 0; i < nbrVer; i++)
        line({real(rng, coord(rng)), real(rng, coord(rng)), real(rng, coord(rng)),
              integer(rng, i % 5)});
    t += "\nTetrahedra\n" + std::to_string(nbrTet) + "\n";
    for (int i = 0; i < nbrTet; i++)
        line({integer(rng, 1 + rng() % nbrVer), integer(rng, 1 + rng() % nbrVer),
              integer(rng, 1 + rng() % nbrVer), integer(rng, 1 + rng() % nbrVer),
              integer(rng, -(int64_t)(rng() % 7))});
    t += "\nTetrahedraP2\n" + std::to_string(nbrTet / 4) + "\n";
    for (int i = 0; i < nbrTet / 4; i++) {
        std::vector<std::string> w;
        for (int n = 0; n < 11; n++)
            w.push_back(integer(rng, 1 + rng() % nbrVer));
        line(w);
    }
    t += "\nExtraVerticesAtEdges\n" + std::to_string(nbrTet / 3) + "\n";
    for (int i = 0; i < nbrTet / 3; i++)
        line({integer(rng, i)});
    t += "\nSolAtVertices\n" + std::to_string(nbrVer) + "\n2 1 2\n";
    for (int i = 0; i < nbrVer; i++)
        line({real(rng, coord(rng)), real(rng, coord(rng)), real(rng, coord(rng)),
              real(rng, coord(rng))});
    return t + "\nEnd\n";
}

struct Setting {
    int threads;
    int64_t piece;
};

// Reads the file with one thread, then with each setting (every read split
// over the threads), and compares.
void expectSameOnThreads(const std::string& path, const std::vector<Setting>& settings)
{
    kwf_SetParallelRead(1, -1, -1);
    const Reading ref = readEveryKeyword(path);
    for (const Setting& s : settings) {
        SCOPED_TRACE("threads " + std::to_string(s.threads) + " piece " + std::to_string(s.piece));
        kwf_SetParallelRead(s.threads, s.piece, 1);
        expectSameReading(ref, readEveryKeyword(path));
    }
    kwf_SetParallelRead(0, 0, 0);
}

TEST(KwfParallel, ThreadsGiveTheValuesOfOneThread)
{
    // Windows of a few bytes: words and lines cut everywhere.
    const std::string small = writeTemp("varied_small.mesh", variedMesh(12, 20, 1));
    expectSameOnThreads(small, {{2, 13}, {3, 1}, {8, 29}});
    const std::string large = writeTemp("varied_large.mesh", variedMesh(3000, 5000, 2));
    expectSameOnThreads(large, {{2, 16384}, {3, 4000}, {8, 1 << 20}});
    // The files of the test set too: solutions, 9000 values per line.
    for (const char* name : {"cube_v4.mesh", "cube_v2.sol", "wide.sol", "many.mesh"}) {
        SCOPED_TRACE(name);
        expectSameOnThreads(file(name), {{3, 4096}, {8, 65536}});
    }
}

TEST(KwfParallel, ThreadsGiveTheErrorsOfOneThread)
{
    const std::string text = variedMesh(300, 500, 3);
    const size_t tets = text.find("Tetrahedra\n500\n") + 15;
    const size_t mid = text.find(' ', tets + 3000);
    struct Case {
        const char* what;
        std::string text;
    };
    const Case cases[] = {
        {"a word that is no number", text.substr(0, mid) + " x7 " + text.substr(mid)},
        {"two values in one word", text.substr(0, mid) + " 3-4 " + text.substr(mid)},
        {"a value ending inside its word", text.substr(0, mid) + " 5abc " + text.substr(mid)},
        {"a word too long for a value",
         text.substr(0, mid) + " " + std::string(70000, '7') + " " + text.substr(mid)},
        {"the file ends inside a keyword", text.substr(0, text.find("SolAtVertices") + 4000)},
        {"a number longer than a 64-bit integer",
         text.substr(0, mid) + " 99999999999999999999 " + text.substr(mid)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = writeTemp("damaged_values.mesh", c.text);
        expectSameOnThreads(path, {{2, 1024}, {4, 5000}, {8, 65536}});
    }
}

// The lines of a keyword read in chunks, in order, out of order and
// between reads of other keywords, are the lines of one read.
TEST(KwfParallel, ChunksGiveTheValuesOfOneRead)
{
    const std::string path = writeTemp("varied_chunks.mesh", variedMesh(2000, 3000, 4));
    for (int threads : {1, 4}) {
        SCOPED_TRACE(threads);
        kwf_SetParallelRead(threads, 512, 1);
        KwfMesh* m = kwf_OpenMesh(path.c_str(), 1, nullptr, nullptr);
        ASSERT_NE(m, nullptr);
        const int64_t n = kwf_StatKeyword(m, KWF_Tetrahedra);
        std::vector<Value> whole((size_t)(5 * n)), parts((size_t)(5 * n)), other(4 * 2000);
        ASSERT_EQ(kwf_fuzz::readWideLines(m, KWF_Tetrahedra, 1, n, whole.data()), 1);
        // Consecutive chunks of several sizes, a read of another keyword and
        // line reads in between, then a chunk read again and one far back.
        int64_t first = 1;
        for (int64_t size : {1, 2, 1023, 1, 500, 77}) {
            ASSERT_EQ(kwf_fuzz::readWideLines(m, KWF_Tetrahedra, first, first + size - 1,
                                              &parts[(size_t)(5 * (first - 1))]),
                      1);
            first += size;
            ASSERT_EQ(kwf_fuzz::readWideLines(m, KWF_Vertices, 1, 2000, other.data()), 1);
            double xyz[3];
            int32_t ref;
            ASSERT_EQ(kwf_GotoKeyword(m, KWF_Vertices), 1);
            ASSERT_EQ(kwf_GetLine(m, KWF_Vertices, &xyz[0], &xyz[1], &xyz[2], &ref), 1);
        }
        for (; first <= n; first += 1024) {
            const int64_t last = std::min(n, first + 1023);
            ASSERT_EQ(kwf_fuzz::readWideLines(m, KWF_Tetrahedra, first, last,
                                              &parts[(size_t)(5 * (first - 1))]),
                      1);
        }
        for (size_t i = 0; i < whole.size(); i++)
            ASSERT_EQ(parts[i].l, whole[i].l) << "value " << i;
        // Back to earlier lines, and the same chunk twice.
        for (int64_t from : {int64_t(1601), int64_t(7), int64_t(7), n}) {
            Value line[5];
            ASSERT_EQ(kwf_fuzz::readWideLines(m, KWF_Tetrahedra, from, from, line), 1);
            for (int j = 0; j < 5; j++)
                ASSERT_EQ(line[j].l, whole[(size_t)(5 * (from - 1) + j)].l) << from;
        }
        kwf_CloseMesh(m);
    }
    kwf_SetParallelRead(0, 0, 0);
}

} // namespace

namespace {

// What the index holds for a file: the open's result, then every section.
struct Index {
    int error = 0;
    std::vector<std::string> sections;
};

Index indexOf(const std::string& path)
{
    Index out;
    KwfMesh* m = kwf_OpenMesh(path.c_str(), 1, nullptr, nullptr);
    out.error = kwf_LastOpenError();
    if (!m)
        return out;
    for (int code = 1; code < KWF_NMB_KWD; code++) {
        const KwfKeyword* k = &m->Kwd[code];
        char head[160];
        snprintf(head, sizeof head,
                 "%d: typ %d lines %" PRId64 " pos %" PRId64 " deg %d nodes %d values %d types %d",
                 code, k->Typ, k->NmbLin, k->Pos, k->Deg, k->NmbNod, k->NmbVal, k->NmbTyp);
        out.sections.push_back(head + std::string(k->Fmt, (size_t)k->NmbVal));
    }
    kwf_CloseMesh(m);
    return out;
}

// The index made with threads (the words that may name keywords found by
// pieces, then visited in order) is the index made by reading the file
// through: comments, string lines and keyword headers take in the words
// they hold, whatever piece those fall in.
TEST(KwfParallel, ThreadsMakeTheIndexOfOneThread)
{
    const std::string tricky =
        "junk # MeshVersion 9\nMeshVersionFormatted 2 Dimension\t3\n"
        "# Vertices 99 a comment\n#Triangles 7\nComments 3\nVertices 2 in a string\n"
        "   Edges 5 also\n# not a comment\n12#3 Corners 2 4 5 foo Ridges\r\n1\n7\n"
        "Reserved Time nan\nSolAtVertices 2 1 1 inf\n-nan\nEnd\nCorners 1 9\n# Edges 1\n";
    std::vector<std::string> paths = {writeTemp("tricky.mesh", tricky),
                                      writeTemp("varied_index.mesh", variedMesh(200, 300, 5))};
    for (const char* name :
         {"cube_v2.mesh", "cube_v1.sol", "many.mesh", "hostile/comments.mesh",
          "hostile/longword_body.mesh", "hostile/badcount.mesh", "hostile/hugecount.mesh"})
        paths.push_back(file(name));
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        kwf_SetParallelRead(1, -1, -1);
        const Index one = indexOf(path);
        for (int64_t piece : {1, 5, 64, 4096}) {
            SCOPED_TRACE(piece);
            kwf_SetParallelRead(3, piece, 1);
            const Index many = indexOf(path);
            EXPECT_EQ(many.error, one.error);
            EXPECT_EQ(many.sections, one.sections);
        }
    }
    kwf_SetParallelRead(0, 0, 0);
    // The tricky file's own index: keywords in comments and strings do not
    // count, the later "Corners" does, keywords after "End" do.
    KwfMesh* m = kwf_OpenMesh(paths[0].c_str(), 1, nullptr, nullptr);
    ASSERT_NE(m, nullptr) << kwf_LastOpenError();
    const int64_t want[][2] = {{KWF_Vertices, 0}, {KWF_Edges, 0},        {KWF_Triangles, 0},
                               {KWF_Comments, 3}, {KWF_Corners, 1},      {KWF_Ridges, 1},
                               {KWF_Time, 1},     {KWF_SolAtVertices, 2}};
    for (const auto& w : want)
        EXPECT_EQ(kwf_StatKeyword(m, (int)w[0], nullptr, nullptr, nullptr), w[1])
            << kwf_KeywordTable[w[0]][0];
    int32_t c = 0;
    ASSERT_EQ(kwf_GetBlock(m, KWF_Corners, 1, 1, 0, nullptr, nullptr, KWF_INT32, &c, &c), 1);
    EXPECT_EQ(c, 9);
    kwf_CloseMesh(m);
}

} // namespace
