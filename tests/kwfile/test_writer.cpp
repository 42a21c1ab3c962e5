// The write side of the keyword-file library: copies of the independent
// writer's files read back through our reader, the exact ASCII layout,
// block writes, conversions, byte flows, the real width, refused arguments
// and failed writes.
#include "kwf_test_util.h"
#include "tests/support/kwf_copy.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace kwf_test;

namespace {

std::string temp(const std::string& name)
{
    return ::testing::TempDir() + "kwfw_" + std::to_string((long)getpid()) + "_" + name;
}

bool exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

struct Reader {
    KwfMesh* msh = nullptr;
    int ver = 0, dim = 0;
    explicit Reader(const std::string& path) { msh = kwf_OpenMesh(path.c_str(), 1, &ver, &dim); }
    ~Reader() { kwf_CloseMesh(msh); }
};

// A file being written; closed (and its result kept) by close().
struct Writer {
    KwfMesh* msh = nullptr;
    Writer(const std::string& path, int ver, int dim)
    {
        msh = kwf_OpenMesh(path.c_str(), 2, ver, dim);
    }
    int close()
    {
        int r = kwf_CloseMesh(msh);
        msh = nullptr;
        return r;
    }
    ~Writer() { kwf_CloseMesh(msh); }
};

// Every keyword of a file read through our reader: reals as double, other
// values as int64, strings kept apart.
struct Content {
    int ver = 0, dim = 0;
    std::vector<int> codes;                 // in file order
    std::vector<std::vector<Value>> values; // per keyword, NmbLin * NmbVal
    std::vector<std::string> fmts;
};

Content readContent(const std::string& path)
{
    Content c;
    Reader r(path);
    EXPECT_NE(r.msh, nullptr) << path << " error " << kwf_LastOpenError();
    if (!r.msh)
        return c;
    c.ver = r.ver;
    c.dim = r.dim;
    std::vector<std::pair<int64_t, int>> order;
    for (int code = 1; code < KWF_NMB_KWD; code++)
        if (code != KWF_End &&
            kwf_StatKeyword(r.msh, code, nullptr, nullptr, nullptr, nullptr, nullptr))
            order.push_back({r.msh->Kwd[code].Pos, code});
    std::sort(order.begin(), order.end());
    for (auto& o : order) {
        const KwfKeyword* k = &r.msh->Kwd[o.second];
        c.codes.push_back(o.second);
        c.fmts.push_back(std::string(k->Fmt, (size_t)k->NmbVal));
        std::vector<Value> v;
        if ((k->Typ == 2 || k->Typ == 3) && !memchr(k->Fmt, 'c', (size_t)k->NmbVal)) {
            EXPECT_TRUE(readKeyword(r.msh, o.second, v)) << kwf_KeywordTable[o.second][0];
        }
        c.values.push_back(v);
    }
    return c;
}

// Reals agree within tol (relative), everything else exactly.
void expectSameContent(const Content& got, const Content& want, double tol)
{
    ASSERT_EQ(got.codes, want.codes);
    EXPECT_EQ(got.dim, want.dim);
    for (size_t i = 0; i < got.codes.size(); i++) {
        SCOPED_TRACE(kwf_KeywordTable[got.codes[i]][0]);
        ASSERT_EQ(got.fmts[i], want.fmts[i]);
        ASSERT_EQ(got.values[i].size(), want.values[i].size());
        const size_t nv = got.fmts[i].size();
        for (size_t j = 0; j < got.values[i].size(); j++) {
            if (got.fmts[i][j % nv] == 'r') {
                double w = want.values[i][j].d;
                ASSERT_NEAR(got.values[i][j].d, w, tol * std::fabs(w)) << "value " << j;
            } else {
                ASSERT_EQ(got.values[i][j].l, want.values[i][j].l) << "value " << j;
            }
        }
    }
}

// Capture of one kwf_SetBlock progress callback.
int64_t recordProgress(int64_t beg, int64_t end, void* arg)
{
    static_cast<std::vector<std::pair<int64_t, int64_t>>*>(arg)->push_back({beg, end});
    return 0;
}

} // namespace

// Every variant of the independent writer's files, copied through our
// writer into ASCII and binary files of its version, reads back the same
// through our reader; a binary copy is the independent writer's own file.
TEST(KwfWrite, CopiesOfEveryVariantReadBackTheSame)
{
    for (const char* stem : {"cube_v%d.mesh", "cube_v%d.meshb", "cube_v%d_swap.meshb",
                             "cube_v%d.sol", "cube_v%d.solb", "cube_v%d_swap.solb"}) {
        for (int v = 1; v <= 4; v++) {
            char src[64];
            snprintf(src, sizeof(src), stem, v);
            SCOPED_TRACE(src);
            const bool sol = strstr(src, ".sol") != nullptr;
            const Content want = readContent(file(src));
            for (bool binary : {true, false}) {
                const std::string out =
                    temp(std::string("copy") + (sol ? ".sol" : ".mesh") + (binary ? "b" : ""));
                kwf_fuzz::CopyResult res = kwf_fuzz::copyFile(file(src).c_str(), out.c_str(), 0);
                ASSERT_TRUE(res.opened && res.closed);
                ASSERT_EQ(res.skipped, 0);
                // "%.15g" keeps 15 digits, "%g" of version 1 reals 6.
                expectSameContent(readContent(out), want, v == 1 ? 1e-6 : binary ? 0.0 : 1e-14);
                if (binary) {
                    char native[64];
                    snprintf(native, sizeof(native), sol ? "cube_v%d.solb" : "cube_v%d.meshb", v);
                    EXPECT_EQ(readBytes(out), readBytes(file(native)));
                }
                remove(out.c_str());
            }
        }
    }
}

// The ASCII layout: the header, keyword headers, a blank after every value
// of a line written alone, blanks only between the values of a block, the
// end marker.
TEST(KwfWrite, TextLayout)
{
    const std::string path = temp("layout.mesh");
    Writer w(path, 2, 3);
    ASSERT_NE(w.msh, nullptr);
    ASSERT_EQ(kwf_SetKeyword(w.msh, KWF_Edges, 1), 1);
    ASSERT_EQ(kwf_SetLine(w.msh, KWF_Edges, 1, 2, 7), 1);
    int tri[8] = {1, 2, 3, 4, 5, 6, 7, -8};
    ASSERT_EQ(kwf_SetKeyword(w.msh, KWF_Triangles, 2), 1);
    ASSERT_EQ(kwf_SetBlock(w.msh, KWF_Triangles, 1, 2, 0, nullptr, nullptr, KWF_INT32_VEC, 4,
                           &tri[0], &tri[4]),
              1);
    const int types[2] = {2, 1};
    double sol[4] = {0.5, 1.0 / 3.0, -2e-300, 7};
    ASSERT_EQ(kwf_SetKeyword(w.msh, KWF_SolAtVertices, 1, 2, types), 1);
    ASSERT_EQ(kwf_SetLine(w.msh, KWF_SolAtVertices, sol), 1);
    const int one[1] = {1};
    double ho[3] = {1, 2, 3};
    ASSERT_EQ(kwf_SetKeyword(w.msh, 105, 1, 1, one, 2, 3), 1); // HOSolAtEdgesP2
    ASSERT_EQ(kwf_SetLine(w.msh, 105, ho), 1);
    ASSERT_EQ(kwf_SetKeyword(w.msh, KWF_Time, 5), 1);
    ASSERT_EQ(kwf_SetLine(w.msh, KWF_Time, 0.1), 1);
    ASSERT_EQ(w.close(), 1);
    EXPECT_EQ(readBytes(path), "MeshVersionFormatted 2\n\nDimension 3\n"
                               "\nEdges\n1\n1 2 7 \n"
                               "\nTriangles\n2\n1 2 3 4\n5 6 7 -8\n"
                               "\nSolAtVertices\n1\n2 2 1 \n0.5 0.333333333333333 -2e-300 7 \n"
                               "\nHOSolAtEdgesP2\n1\n1 1 \n2 3\n1 2 3 \n"
                               "\nTime\n0.1 \n"
                               "\nEnd\n");
    remove(path.c_str());
}

// Version 1 texts print reals with "%g"; 64-bit integers in version 4.
TEST(KwfWrite, TextWidthsByVersion)
{
    const std::string path = temp("widths.mesh");
    {
        Writer w(path, 1, 2);
        ASSERT_EQ(kwf_SetKeyword(w.msh, KWF_Vertices, 1), 1);
        ASSERT_EQ(kwf_SetLine(w.msh, KWF_Vertices, 1.0 / 3.0, 2.5, 9), 1);
        ASSERT_EQ(w.close(), 1);
    }
    EXPECT_EQ(readBytes(path),
              "MeshVersionFormatted 1\n\nDimension 2\n\nVertices\n1\n0.333333 2.5 9 \n\nEnd\n");
    {
        Writer w(path, 4, 3);
        ASSERT_EQ(kwf_SetKeyword(w.msh, KWF_Edges, 1), 1);
        ASSERT_EQ(kwf_SetLine(w.msh, KWF_Edges, (int64_t)1 << 40, (int64_t)-5, (int64_t)3), 1);
        ASSERT_EQ(w.close(), 1);
    }
    EXPECT_EQ(readBytes(path),
              "MeshVersionFormatted 4\n\nDimension 3\n\nEdges\n1\n1099511627776 -5 3 \n\nEnd\n");
    remove(path.c_str());
}

// One-line keywords, strings and the string-and-integers line.
TEST(KwfWrite, OneLineKeywordsAndStrings)
{
    const std::string longText(300, 'x');
    for (const char* name : {"strings.meshb", "strings.mesh"}) {
        SCOPED_TRACE(name);
        const std::string path = temp(name);
        Writer w(path, 2, 3);
        // A keyword without count takes one line whatever the count given.
        ASSERT_EQ(kwf_SetKeyword(w.msh, KWF_Time, 5), 1);
        EXPECT_EQ(w.msh->Kwd[KWF_Time].NmbLin, 1);
        ASSERT_EQ(kwf_SetLine(w.msh, KWF_Time, 2.25), 1);
        ASSERT_EQ(kwf_SetKeyword(w.msh, KWF_Comments, 2), 1);
        ASSERT_EQ(kwf_SetLine(w.msh, KWF_Comments, "first words"), 1);
        ASSERT_EQ(kwf_SetLine(w.msh, KWF_Comments, longText.c_str()), 1);
        ASSERT_EQ(kwf_SetKeyword(w.msh, 94, 1), 1); // IRefGroups, "ciii"
        ASSERT_EQ(kwf_SetLine(w.msh, 94, "group", 3, -4, 5), 1);
        ASSERT_EQ(w.close(), 1);

        Reader r(path);
        ASSERT_NE(r.msh, nullptr);
        double t = 0;
        ASSERT_EQ(kwf_GotoKeyword(r.msh, KWF_Time), 1);
        ASSERT_EQ(kwf_GetLine(r.msh, KWF_Time, &t), 1);
        EXPECT_EQ(t, 2.25);
        char s[2][260] = {};
        ASSERT_EQ(kwf_GotoKeyword(r.msh, KWF_Comments), 1);
        ASSERT_EQ(kwf_GetLine(r.msh, KWF_Comments, s[0]), 1);
        ASSERT_EQ(kwf_GetLine(r.msh, KWF_Comments, s[1]), 1);
        kwf_fuzz::Line line;
        ASSERT_EQ(kwf_GotoKeyword(r.msh, 94), 1);
        ASSERT_TRUE(kwf_fuzz::readLine(r.msh, 94, "ciii", line));
        EXPECT_STREQ(line.str, "group");
        EXPECT_EQ(std::vector<int64_t>(line.i, line.i + 3), (std::vector<int64_t>{3, -4, 5}));
        if (r.msh->Typ & KWF_BINARY) {
            EXPECT_STREQ(s[0], "first words");
            // 256 bytes kept, no terminator of its own.
            EXPECT_EQ(std::string(s[1], 256), longText.substr(0, 256));
            // "Time": code, position, 8-byte real; "ciii" line of 268 bytes.
            EXPECT_EQ(r.msh->Kwd[KWF_Time].NmbWrd, 2);
            EXPECT_EQ(r.msh->Kwd[94].NmbWrd * 4, 268);
        } else {
            EXPECT_STREQ(s[0], "first words \n");
        }
    }
}

// Block writes: strided and mapped sources, the progress callback by blocks
// of 10000 lines (the last one possibly empty), a single line.
TEST(KwfWrite, BlocksProgressAndMaps)
{
    struct Case {
        const char* name;
        int64_t lines;
        std::vector<std::pair<int64_t, int64_t>> progress;
    };
    const Case cases[] = {
        {"many.meshb", 25000, {{1, 10000}, {10001, 20000}, {20001, 25000}}},
        {"many.meshb", 20000, {{1, 10000}, {10001, 20000}, {20001, 20000}}},
        {"many.meshb", 1, {{1, 1}}},
        {"many.mesh", 20000, {{1, 20000}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.lines));
        const std::string path = temp(c.name);
        // Interleaved records: a reference and an unused word per line.
        std::vector<int32_t> rec((size_t)(2 * c.lines));
        for (int64_t i = 0; i < c.lines; i++)
            rec[(size_t)(2 * i)] = (int32_t)(3 * i - 7);
        std::vector<std::pair<int64_t, int64_t>> got;
        Writer w(path, 2, 3);
        ASSERT_EQ(kwf_SetKeyword(w.msh, KWF_Corners, c.lines), 1);
        ASSERT_EQ(kwf_SetBlock(w.msh, KWF_Corners, 1, c.lines, 0, nullptr, recordProgress, &got,
                               KWF_INT32, &rec[0], &rec[(size_t)(2 * (c.lines - 1))]),
                  1);
        ASSERT_EQ(w.close(), 1);
        EXPECT_EQ(got, c.progress);
        Reader r(path);
        std::vector<Value> v;
        ASSERT_TRUE(readKeyword(r.msh, KWF_Corners, v));
        ASSERT_EQ((int64_t)v.size(), c.lines);
        for (int64_t i = 0; i < c.lines; i++)
            ASSERT_EQ(v[(size_t)i].l, 3 * i - 7) << i;
        remove(path.c_str());
    }
    // Line k comes from slot MapTab[k] - 1, in both layouts and map widths.
    for (const char* name : {"map.meshb", "map.mesh"}) {
        for (int mapTyp : {3, 4}) {
            SCOPED_TRACE(std::string(name) + " map " + std::to_string(mapTyp));
            const std::string path = temp(name);
            int32_t slots[10] = {100, 101, 102, 103, 104, 105, 106, 107, 108, 109};
            int32_t map32[4] = {0, 7, 2, 9};
            int64_t map64[4] = {0, 7, 2, 9};
            Writer w(path, 2, 3);
            ASSERT_EQ(kwf_SetKeyword(w.msh, KWF_Corners, 3), 1);
            ASSERT_EQ(kwf_SetBlock(w.msh, KWF_Corners, 1, 3, mapTyp,
                                   mapTyp == 3 ? (void*)map32 : (void*)map64, nullptr, KWF_INT32,
                                   &slots[0], &slots[2]),
                      1);
            ASSERT_EQ(w.close(), 1);
            Reader r(path);
            std::vector<Value> v;
            ASSERT_TRUE(readKeyword(r.msh, KWF_Corners, v));
            ASSERT_EQ(v.size(), 3u);
            EXPECT_EQ(v[0].l, 106);
            EXPECT_EQ(v[1].l, 101);
            EXPECT_EQ(v[2].l, 108);
            remove(path.c_str());
        }
    }
}

// Caller values are converted to the file's widths: doubles to floats in
// version 1, floats widened, int64 that fit narrowed in versions 1 to 3
// (those that do not fit are refused, never cut to their low 32 bits),
// int32 sign-extended in version 4.
TEST(KwfWrite, ConversionsToTheFileWidths)
{
    struct Case {
        int ver;
        double x;     // written as double
        float y;      // written as float
        int64_t ref;  // written as int64
        double wantX; // read back
        int64_t wantRef;
        bool refused; // the reference does not fit the file
    };
    const int64_t big = ((int64_t)1 << 40) + 5;
    const Case cases[] = {
        {1, 1.0 / 3.0, 0.1f, big, 0, 0, true},
        {2, 1.0 / 3.0, 0.1f, big, 0, 0, true},
        {1, 1.0 / 3.0, 0.1f, -5, (double)(float)(1.0 / 3.0), -5, false},
        {2, 1.0 / 3.0, 0.1f, INT32_MAX, 1.0 / 3.0, INT32_MAX, false},
        {4, 1.0 / 3.0, 0.1f, -big, 1.0 / 3.0, -big, false},
    };
    for (const Case& c : cases) {
        for (const char* name : {"conv.meshb", "conv.mesh"}) {
            SCOPED_TRACE(std::string(name) + " v" + std::to_string(c.ver) + " reference " +
                         std::to_string(c.ref));
            const std::string path = temp(name);
            Writer w(path, c.ver, 2);
            ASSERT_EQ(kwf_SetKeyword(w.msh, KWF_Vertices, 1), 1);
            const int set =
                kwf_SetBlock(w.msh, KWF_Vertices, 1, 1, 0, nullptr, nullptr, KWF_DOUBLE, &c.x, &c.x,
                             KWF_FLOAT, &c.y, &c.y, KWF_INT64, &c.ref, &c.ref);
            if (c.refused) {
                EXPECT_EQ(set, 0);
                EXPECT_EQ(w.msh->ErrCod, KWF_ERR_WRITE_INT_RANGE);
                EXPECT_EQ(w.close(), 0);
                remove(path.c_str());
                continue;
            }
            ASSERT_EQ(set, 1);
            int32_t small = -3;
            ASSERT_EQ(kwf_SetKeyword(w.msh, KWF_Corners, 1), 1);
            ASSERT_EQ(kwf_SetBlock(w.msh, KWF_Corners, 1, 1, 0, nullptr, nullptr, KWF_INT32, &small,
                                   &small),
                      1);
            ASSERT_EQ(w.close(), 1);
            Reader r(path);
            std::vector<Value> v;
            ASSERT_TRUE(readKeyword(r.msh, KWF_Vertices, v));
            // A text keeps each value as the caller gave it, to "%.15g" and
            // "%g" for doubles and floats.
            const bool text = name[strlen(name) - 1] == 'h';
            if (text)
                EXPECT_NEAR(v[0].d, c.x, 1e-14);
            else
                EXPECT_EQ(v[0].d, c.wantX);
            EXPECT_NEAR(v[1].d, 0.1, 1e-7);
            EXPECT_EQ(v[2].l, c.wantRef);
            ASSERT_TRUE(readKeyword(r.msh, KWF_Corners, v));
            EXPECT_EQ(v[0].l, -3);
            remove(path.c_str());
        }
    }
}

// A 64-bit integer that a version 1 to 3 file cannot hold fails the block
// before any of its lines is written, in ASCII and binary alike: it is
// never cut to its low bits (a node number would become another, valid
// one), nor written in full where our reader refuses it. The handle then
// refuses every write and its close reports the failure, and the file
// never reads back as elements. Values at the bounds of 32 bits are written.
TEST(KwfWrite, IntegersBeyond32BitsAreRefusedInVersionsOneToThree)
{
    const int64_t n = 1000;
    struct Case {
        const char* what;
        int64_t value;
        int64_t line; // 1..n
        int slot;     // nodes 0..2, reference 3
        bool mapped;  // lines written through a reversing map
        bool refused;
    };
    const Case cases[] = {
        {"reference 2^33 + 5 on the last line", (int64_t(1) << 33) + 5, n, 3, false, true},
        {"node 2^32 + 2 on the first line", (int64_t(1) << 32) + 2, 1, 0, false, true},
        {"node -2^31 - 1 through a map", -(int64_t(1) << 31) - 1, 500, 1, true, true},
        {"node 2^31", int64_t(1) << 31, 7, 2, false, true},
        {"largest 32-bit node", INT32_MAX, 7, 2, false, false},
        {"smallest 32-bit reference through a map", INT32_MIN, n, 3, true, false},
    };
    for (int ver = 1; ver <= 3; ver++)
        for (const char* name : {"wide.meshb", "wide.mesh"})
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(name) + " v" + std::to_string(ver) + ": " + c.what);
                std::vector<int64_t> tri((size_t)(4 * n));
                for (int64_t l = 0; l < n; l++)
                    for (int j = 0; j < 4; j++)
                        tri[(size_t)(4 * l + j)] = j < 3 ? 1 + (l + j) % 3 : l % 7;
                std::vector<int32_t> map((size_t)(n + 1));
                for (int64_t t = 1; t <= n; t++)
                    map[(size_t)t] = (int32_t)(c.mapped ? n + 1 - t : t);
                // The value of line c.line, in the slot that line is taken from.
                tri[(size_t)(4 * (map[(size_t)c.line] - 1) + c.slot)] = c.value;
                const std::string path = temp(name);
                Writer w(path, ver, 2);
                const double xy[3][2] = {{0, 0}, {1, 0}, {0, 1}};
                const int64_t vref[3] = {1, 2, 3};
                ASSERT_EQ(kwf_SetKeyword(w.msh, KWF_Vertices, 3), 1);
                ASSERT_EQ(kwf_SetBlock(w.msh, KWF_Vertices, 1, 3, 0, nullptr, nullptr,
                                       KWF_DOUBLE_VEC, 2, xy[0], xy[2], KWF_INT64, &vref[0],
                                       &vref[2]),
                          1);
                ASSERT_EQ(kwf_SetKeyword(w.msh, KWF_Triangles, n), 1);
                const int set =
                    kwf_SetBlock(w.msh, KWF_Triangles, 1, n, c.mapped ? 3 : 0, map.data(), nullptr,
                                 KWF_INT64_VEC, 4, &tri[0], &tri[(size_t)(4 * (n - 1))]);
                if (!c.refused) {
                    ASSERT_EQ(set, 1);
                    ASSERT_EQ(w.close(), 1);
                    Reader r(path);
                    std::vector<Value> v;
                    ASSERT_TRUE(readKeyword(r.msh, KWF_Triangles, v));
                    EXPECT_EQ(v[(size_t)(4 * (c.line - 1) + c.slot)].l, c.value);
                    remove(path.c_str());
                    continue;
                }
                EXPECT_EQ(set, 0);
                EXPECT_EQ(w.msh->ErrCod, KWF_ERR_WRITE_INT_RANGE);
                EXPECT_EQ(kwf_SetKeyword(w.msh, KWF_Edges, 1), 0);
                EXPECT_EQ(w.close(), 0);
                // Nothing of the block reached the file: the header's lines
                // are missing, and the file is refused or its elements are.
                Reader r(path);
                std::vector<Value> v;
                EXPECT_TRUE(!r.msh || !readKeyword(r.msh, KWF_Triangles, v));
                EXPECT_LT(readBytes(path).size(), (size_t)(4 * n));
                remove(path.c_str());
            }
}

// Solution lines far longer than the write buffer: 9000 reals per line.
TEST(KwfWrite, LongLinesReachTheFileWhole)
{
    std::vector<int> types(1000, 4);
    for (int ver : {1, 2}) {
        for (const char* name : {"wide.solb", "wide.sol"}) {
            SCOPED_TRACE(std::string(name) + " v" + std::to_string(ver));
            const std::string path = temp(name);
            std::vector<double> d(9000);
            std::vector<float> f(9000);
            Writer w(path, ver, 3);
            ASSERT_EQ(kwf_SetKeyword(w.msh, KWF_SolAtVertices, 3, 1000, types.data()), 1);
            ASSERT_EQ(w.msh->Kwd[KWF_SolAtVertices].NmbVal, 9000);
            for (int l = 0; l < 3; l++) {
                for (int i = 0; i < 9000; i++)
                    f[(size_t)i] = (float)(d[(size_t)i] = (l + 1) * 1e-3 * i - 3.0);
                ASSERT_EQ(kwf_SetLine(w.msh, KWF_SolAtVertices,
                                      ver == 1 ? (void*)f.data() : (void*)d.data()),
                          1);
            }
            ASSERT_EQ(w.close(), 1);
            Reader r(path);
            ASSERT_NE(r.msh, nullptr);
            std::vector<Value> v;
            ASSERT_TRUE(readKeyword(r.msh, KWF_SolAtVertices, v));
            ASSERT_EQ(v.size(), 27000u);
            for (int l = 0; l < 3; l++)
                for (int i = 0; i < 9000; i += 997)
                    ASSERT_NEAR(v[(size_t)(l * 9000 + i)].d, (l + 1) * 1e-3 * i - 3.0,
                                ver == 1 ? 1e-5 : 1e-13);
            remove(path.c_str());
        }
    }
}

// "ByteFlow": a count line and the words; read back in the writer's byte
// order, also from files of the other byte order, whose count is a number.
TEST(KwfWrite, ByteFlowRoundTrip)
{
    const char bytes[12] = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 0, 0, 0, 0};
    int32_t words[3];
    memcpy(words, bytes, 12);
    for (int ver : {2, 4}) {
        for (const char* kind : {".meshb", ".mesh"}) {
            SCOPED_TRACE(std::string(kind) + " v" + std::to_string(ver));
            const std::string path = temp(std::string("flow") + kind);
            Writer w(path, ver, 3);
            ASSERT_EQ(kwf_WriteByteFlow(w.msh, words, 8), 1);
            ASSERT_EQ(w.close(), 1);
            char native[64];
            snprintf(native, sizeof(native), "byteflow_v%d%s", ver, kind);
            EXPECT_EQ(readBytes(path), readBytes(file(native)));
            remove(path.c_str());
        }
        for (const char* name :
             {"byteflow_v%d.meshb", "byteflow_v%d_swap.meshb", "byteflow_v%d.mesh"}) {
            char src[64];
            snprintf(src, sizeof(src), name, ver);
            SCOPED_TRACE(src);
            Reader r(file(src));
            ASSERT_NE(r.msh, nullptr);
            EXPECT_EQ(kwf_StatKeyword(r.msh, KWF_ByteFlow), 4);
            int32_t n = -1;
            int32_t* got = kwf_ReadByteFlow(r.msh, &n);
            ASSERT_NE(got, nullptr);
            EXPECT_EQ(n, 8);
            EXPECT_EQ(memcmp(got, bytes, 12), 0);
            free(got);
        }
    }
    // A count that the lines cannot hold gives nothing.
    const std::string path = temp("flowcount.meshb");
    Writer w(path, 2, 3);
    ASSERT_EQ(kwf_SetKeyword(w.msh, KWF_ByteFlow, 2), 1);
    ASSERT_EQ(kwf_SetLine(w.msh, KWF_ByteFlow, 64), 1);
    ASSERT_EQ(kwf_SetLine(w.msh, KWF_ByteFlow, 1), 1);
    ASSERT_EQ(w.close(), 1);
    Reader r(path);
    int32_t n = -1;
    EXPECT_EQ(kwf_ReadByteFlow(r.msh, &n), nullptr);
    EXPECT_EQ(n, -1);
    remove(path.c_str());
}

// A copy keeps the bytes of a "ByteFlow", not its words as numbers: from a
// file of either byte order into files of every version and variant, the
// bytes read back in the order the source's writer held them.
TEST(KwfWrite, CopiesKeepByteFlowsAsBytes)
{
    const char bytes[12] = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 0, 0, 0, 0};
    for (const char* src : {"byteflow_v2_swap.meshb", "byteflow_v4_swap.meshb", "byteflow_v2.meshb",
                            "byteflow_v4.meshb", "byteflow_v2.mesh"})
        for (int ver = 1; ver <= 4; ver++)
            for (const char* kind : {".meshb", ".mesh"}) {
                SCOPED_TRACE(std::string(src) + " into" + kind + " v" + std::to_string(ver));
                const std::string out = temp(std::string("flowcopy") + kind);
                const kwf_fuzz::CopyResult res =
                    kwf_fuzz::copyFile(file(src).c_str(), out.c_str(), ver);
                ASSERT_TRUE(res.closed);
                EXPECT_EQ(res.skipped, 0);
                EXPECT_EQ(res.copied, 1);
                Reader r(out);
                ASSERT_NE(r.msh, nullptr);
                int32_t n = -1;
                int32_t* got = kwf_ReadByteFlow(r.msh, &n);
                ASSERT_NE(got, nullptr);
                EXPECT_EQ(n, 8);
                EXPECT_EQ(std::string((const char*)got, 12), std::string(bytes, 12));
                free(got);
                remove(out.c_str());
            }
}

// "FloatingPointPrecision" 32 makes every later real 4 bytes wide; the
// reader takes it through kwf_GetFloatPrecision. Other widths change
// nothing.
TEST(KwfWrite, RealWidthOfTheFile)
{
    const std::string path = temp("precision.meshb");
    Writer w(path, 2, 3);
    ASSERT_EQ(kwf_SetFloatPrecision(w.msh, 48), 0);
    EXPECT_EQ(w.msh->Kwd[KWF_FloatingPointPrecision].NmbLin, 0);
    ASSERT_EQ(kwf_SetFloatPrecision(w.msh, 32), 1);
    EXPECT_EQ(kwf_GetFloatPrecision(w.msh), 32);
    const double xyz[6] = {1.0 / 3.0, 2, 3, 4, 5, 6};
    const int32_t ref[2] = {7, 8};
    ASSERT_EQ(kwf_SetKeyword(w.msh, KWF_Vertices, 2), 1);
    EXPECT_EQ(w.msh->Kwd[KWF_Vertices].NmbWrd, 4);
    ASSERT_EQ(kwf_SetBlock(w.msh, KWF_Vertices, 1, 2, 0, nullptr, nullptr, KWF_DOUBLE_VEC, 3,
                           &xyz[0], &xyz[3], KWF_INT32, &ref[0], &ref[1]),
              1);
    ASSERT_EQ(w.close(), 1);
    // header 8, "Dimension" 12, "FloatingPointPrecision" 12, "Vertices" 12 + 2 x 16, "End" 8
    EXPECT_EQ(readBytes(path).size(), 8u + 12 + 12 + 12 + 32 + 8);
    Reader r(path);
    ASSERT_NE(r.msh, nullptr) << kwf_LastOpenError();
    EXPECT_EQ(r.msh->FltSiz, 64);
    EXPECT_EQ(kwf_GetFloatPrecision(r.msh), 32);
    std::vector<Value> v;
    ASSERT_TRUE(readKeyword(r.msh, KWF_Vertices, v));
    EXPECT_EQ(v[0].d, (double)(float)(1.0 / 3.0));
    EXPECT_EQ(v[7].l, 8);
    remove(path.c_str());
}

// Headers the writer refuses write nothing.
TEST(KwfWrite, RefusedHeadersWriteNothing)
{
    const std::string path = temp("refused.meshb");
    Writer w(path, 3, 3);
    ASSERT_NE(w.msh, nullptr);
    const int32_t types[1] = {1};
    const struct {
        const char* what;
        int res;
    } cases[] = {
        {"code 0", kwf_SetKeyword(w.msh, 0, 1)},
        {"code 199", kwf_SetKeyword(w.msh, 199, 1)},
        {"negative count", kwf_SetKeyword(w.msh, KWF_Corners, -1)},
        {"count beyond 32 bits in version 3", kwf_SetKeyword(w.msh, KWF_Corners, (int64_t)1 << 31)},
        {"too many fields", kwf_SetKeyword(w.msh, KWF_SolAtVertices, 1, 1001, types)},
        {"negative degree", kwf_SetKeyword(w.msh, 105, 1, 1, types, -1, 3)},
        {"line of more than 9000 values", kwf_SetKeyword(w.msh, 105, 1, 1, types, 2, 9001)},
        {"real width 48", kwf_SetFloatPrecision(w.msh, 48)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.res, 0) << c.what;
    ASSERT_EQ(w.close(), 1);
    // The header, the "Dimension" record (code, 8-byte position, value), "End".
    EXPECT_EQ(readBytes(path).size(), 8u + 16 + 12);
    remove(path.c_str());
}

// Lines and blocks the writer refuses; the handle goes on writing.
TEST(KwfWrite, RefusedLinesAndBlocks)
{
    const std::string path = temp("refusedlines.meshb");
    Writer w(path, 2, 3);
    ASSERT_NE(w.msh, nullptr);
    int32_t val = 1;
    const struct {
        const char* what;
        int header; // keyword whose header is written first, or 0
        int64_t lines;
        int res;
    } cases[] = {
        {"line without header", 0, 0, kwf_SetLine(w.msh, KWF_Edges, 1, 2, 3)},
        {"line of code 0", 0, 0, kwf_SetLine(w.msh, 0, 1)},
        {"block of a one-line keyword", KWF_Time, 1,
         (kwf_SetKeyword(w.msh, KWF_Time, 1),
          kwf_SetBlock(w.msh, KWF_Time, 1, 1, 0, nullptr, nullptr, KWF_INT32, &val, &val))},
        {"block of strings", KWF_Comments, 1,
         (kwf_SetKeyword(w.msh, KWF_Comments, 1),
          kwf_SetBlock(w.msh, KWF_Comments, 1, 1, 0, nullptr, nullptr, KWF_INT32, &val, &val))},
        {"block of no line", KWF_Ridges, 0,
         (kwf_SetKeyword(w.msh, KWF_Ridges, 0),
          kwf_SetBlock(w.msh, KWF_Ridges, 1, 1, 0, nullptr, nullptr, KWF_INT32, &val, &val))},
        {"unknown descriptor", KWF_Corners, 1,
         (kwf_SetKeyword(w.msh, KWF_Corners, 1),
          kwf_SetBlock(w.msh, KWF_Corners, 1, 1, 0, nullptr, nullptr, 9, &val, &val))},
        {"vector past the line", 0, 0,
         kwf_SetBlock(w.msh, KWF_Corners, 1, 1, 0, nullptr, nullptr, KWF_INT32_VEC, 2, &val, &val)},
        {"map without table", 0, 0,
         kwf_SetBlock(w.msh, KWF_Corners, 1, 1, 3, nullptr, nullptr, KWF_INT32, &val, &val)},
        {"byte flow of a negative count", 0, 0, kwf_WriteByteFlow(w.msh, &val, -1)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.res, 0) << c.what;
    EXPECT_EQ(w.msh->ErrCod, 0);
    ASSERT_EQ(kwf_SetBlock(w.msh, KWF_Corners, 1, 1, 0, nullptr, nullptr, KWF_INT32, &val, &val),
              1);
    EXPECT_EQ(w.close(), 1);
    remove(path.c_str());
}

// A file that cannot be created, a version or dimension out of range, an
// unknown mode: no handle, the code of the failure, no file.
TEST(KwfWrite, OpenFailures)
{
    const struct {
        std::string name;
        int mode, ver, dim, code;
    } cases[] = {
        {"/dev/null/sub.meshb", 2, 2, 3, -22}, {"/dev/null/sub.mesh", 2, 2, 3, -23},
        {temp("v5.meshb"), 2, 5, 3, -18},      {temp("v0.mesh"), 2, 0, 3, -18},
        {temp("dim4.meshb"), 2, 2, 4, -20},    {temp("noext"), 2, 2, 3, -5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kwf_OpenMesh(c.name.c_str(), c.mode, c.ver, c.dim), nullptr);
        EXPECT_EQ(kwf_LastOpenError(), c.code);
        EXPECT_FALSE(exists(c.name));
    }
    const std::string other = temp("mode3.meshb");
    EXPECT_EQ(kwf_OpenMesh(other.c_str(), 3, 2, 3), nullptr);
    EXPECT_FALSE(exists(other));
}

// A full device: the write that fails returns 0, every later write is
// refused, and the close reports 0.
TEST(KwfWrite, FullDeviceFailsCleanly)
{
    std::vector<int32_t> rec(200000, 1);
    std::vector<double> line(9000, 0.5);
    std::vector<int> types(1000, 4);
    for (const char* name : {"full.meshb", "full.mesh"}) {
        SCOPED_TRACE(name);
        const std::string link = temp(name);
        remove(link.c_str());
        ASSERT_EQ(symlink("/dev/full", link.c_str()), 0);
        Writer w(link, 2, 3);
        ASSERT_NE(w.msh, nullptr);
        ::testing::internal::CaptureStdout();
        const int res[] = {
            kwf_SetKeyword(w.msh, KWF_Corners, 200000),
            kwf_SetBlock(w.msh, KWF_Corners, 1, 200000, 0, nullptr, nullptr, KWF_INT32, &rec[0],
                         &rec[199999]),
            kwf_SetKeyword(w.msh, KWF_SolAtVertices, 1, 1000, types.data()),
            kwf_SetLine(w.msh, KWF_SolAtVertices, line.data()),
        };
        ::testing::internal::GetCapturedStdout();
        // Once a write failed, nothing more is written.
        size_t first = 0;
        while (first < 4 && res[first] == 1)
            first++;
        EXPECT_LT(first, 4u);
        for (size_t i = first; i < 4; i++)
            EXPECT_EQ(res[i], 0) << i;
        EXPECT_NE(w.msh->ErrCod, 0);
        EXPECT_EQ(w.close(), 0);
        remove(link.c_str());
    }
}

// A block that cannot be written prints the request and the system's error
// number, and returns 0 instead of ending the process.
TEST(KwfWrite, FailedBlockTransferKeepsItsDiagnostics)
{
    const std::string path = temp("limit.meshb");
    struct rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit lim = old;
    lim.rlim_cur = 65536;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &lim), 0);
    std::vector<int32_t> rec(100000, 1);
    Writer w(path, 2, 3);
    ASSERT_NE(w.msh, nullptr);
    ASSERT_EQ(kwf_SetKeyword(w.msh, KWF_Corners, 100000), 1);
    ::testing::internal::CaptureStdout();
    const int res = kwf_SetBlock(w.msh, KWF_Corners, 1, 100000, 0, nullptr, nullptr, KWF_INT32,
                                 &rec[0], &rec[99999]);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(w.close(), 0);
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, SIG_DFL);
    EXPECT_EQ(res, 0);
    // The second block of 40000 bytes, after 32 bytes of headers and the
    // first block, passes the limit.
    EXPECT_NE(out.find("aio_fildes = "), std::string::npos) << out;
    EXPECT_NE(out.find("aio_offset = 40032\naio_nbytes = 40000\n"), std::string::npos) << out;
    EXPECT_NE(out.find("errno      = " + std::to_string(EFBIG) + "\n"), std::string::npos) << out;
    remove(path.c_str());
}

// Versions 1 and 2 hold 4-byte record positions: a record beyond 2 GiB
// fails instead of breaking the chain; version 3 holds it.
TEST(KwfWrite, RecordPositionsBeyond2GiB)
{
    for (int ver : {1, 2, 3}) {
        SCOPED_TRACE(ver);
        const std::string path = temp("far.meshb");
        Writer w(path, ver, 3);
        ASSERT_NE(w.msh, nullptr);
        ASSERT_EQ(kwf_SetKeyword(w.msh, KWF_Corners, 1), 1);
        ASSERT_EQ(kwf_SetLine(w.msh, KWF_Corners, 5), 1);
        // The rest of the keyword's data as a hole of 3 GiB.
        ASSERT_EQ(kwf_SetKeyword(w.msh, KWF_Ridges, 0), 1);
        ASSERT_EQ(fseeko(w.msh->Hdl, (off_t)3 << 30, SEEK_SET), 0);
        EXPECT_EQ(kwf_SetKeyword(w.msh, KWF_Edges, 0), ver >= 3 ? 1 : 0);
        EXPECT_EQ(w.close(), ver >= 3 ? 1 : 0);
        if (ver >= 3) {
            Reader r(path);
            ASSERT_NE(r.msh, nullptr) << kwf_LastOpenError();
            EXPECT_EQ(kwf_StatKeyword(r.msh, KWF_Corners), 1);
        }
        remove(path.c_str());
    }
}
