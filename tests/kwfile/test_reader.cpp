// Opening, indexing and reading keyword files written by the independent
// Python writer (tools/testfiles).
#include "kwf_test_util.h"
#include "tests/support/grid_mesh_text.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace kwf_test;

namespace {

std::vector<std::string> variants(const std::string& stem, const std::string& ext)
{
    std::vector<std::string> out;
    for (int v = 1; v <= 4; v++) {
        std::string base = stem + "_v" + std::to_string(v);
        out.push_back(base + "." + ext);
        out.push_back(base + "." + ext + "b");
        out.push_back(base + "_swap." + ext + "b");
    }
    return out;
}

struct Handle {
    KwfMesh* msh = nullptr;
    int ver = 0, dim = 0;
    explicit Handle(const std::string& path) { msh = kwf_OpenMesh(path.c_str(), 1, &ver, &dim); }
    ~Handle() { kwf_CloseMesh(msh); }
};

TEST(KwfRead, SameMeshInEveryVersionAndByteOrder)
{
    const std::vector<Expected> exp = loadExpected("cube.mesh.expect");
    ASSERT_FALSE(exp.empty());
    for (const std::string& name : variants("cube", "mesh")) {
        SCOPED_TRACE(name);
        Handle h(file(name));
        ASSERT_NE(h.msh, nullptr) << kwf_LastOpenError();
        EXPECT_EQ(h.ver, name[6] - '0');
        EXPECT_EQ(h.dim, 3);
        EXPECT_EQ(h.msh->FltSiz, h.ver == 1 ? 32 : 64);
        for (const Expected& e : exp)
            expectKeyword(h.msh, e);
        // Words inside the comment lines ("Vertices 1000000 ...") are no keywords.
        EXPECT_EQ(kwf_StatKeyword(h.msh, KWF_Comments), 2);
        EXPECT_EQ(kwf_StatKeyword(h.msh, KWF_Vertices), 27);
        EXPECT_EQ(kwf_StatKeyword(h.msh, KWF_Time), 1);
        // The header is not part of the index.
        EXPECT_EQ(kwf_StatKeyword(h.msh, KWF_Dimension), 0);
        EXPECT_EQ(kwf_StatKeyword(h.msh, KWF_MeshVersionFormatted), 0);
    }
}

TEST(KwfRead, SameSolutionInEveryVersionAndByteOrder)
{
    const std::vector<Expected> exp = loadExpected("cube.sol.expect");
    for (const std::string& name : variants("cube", "sol")) {
        SCOPED_TRACE(name);
        Handle h(file(name));
        ASSERT_NE(h.msh, nullptr) << kwf_LastOpenError();
        EXPECT_EQ(h.msh->Typ, (name.back() == 'b' ? KWF_BINARY : KWF_ASCII) | KWF_SOL);
        for (const Expected& e : exp)
            expectKeyword(h.msh, e);

        struct Sol {
            int code;
            int64_t lines;
            std::vector<int> types;
            int nval;
            int deg;
            int nodes;
        };
        const Sol sols[] = {{KWF_SolAtVertices, 27, {1, 2}, 4, -1, -1},
                            {64, 4, {1, 7}, 1, -1, -1},
                            {108, 2, {1}, 6, 2, 6},
                            {104, 1, {2}, 3, 1, 1}};
        for (const Sol& s : sols) {
            SCOPED_TRACE(kwf_KeywordTable[s.code][0]);
            int nt = -1, nv = -1, deg = -1, nn = -1;
            int tt[4] = {-1, -1, -1, -1};
            EXPECT_EQ(kwf_StatKeyword(h.msh, s.code, &nt, &nv, tt, &deg, &nn), s.lines);
            EXPECT_EQ(nt, (int)s.types.size());
            EXPECT_EQ(nv, s.nval);
            EXPECT_EQ(std::vector<int>(tt, tt + s.types.size()), s.types);
            EXPECT_EQ(tt[s.types.size()], -1); // only NmbTyp entries are written
            EXPECT_EQ(deg, s.deg);             // "sr" keywords take no degree pointer
            EXPECT_EQ(nn, s.nodes);
        }
    }
}

TEST(KwfRead, TwoDimensionalMesh)
{
    const std::vector<Expected> exp = loadExpected("square2d.expect");
    for (const char* name : {"square2d_v2.mesh", "square2d_v2.meshb", "square2d_v2_swap.meshb"}) {
        SCOPED_TRACE(name);
        Handle h(file(name));
        ASSERT_NE(h.msh, nullptr);
        EXPECT_EQ(h.dim, 2);
        EXPECT_EQ(h.msh->Kwd[KWF_Vertices].NmbVal, 3);
        EXPECT_EQ(std::string(h.msh->Kwd[KWF_Vertices].Fmt, 3), "rri");
        for (const Expected& e : exp)
            if (e.code != 50) // BoundingBox has no count: read line by line below
                expectKeyword(h.msh, e);
        double box[4] = {0, 0, 0, 0};
        ASSERT_EQ(kwf_GotoKeyword(h.msh, 50), 1);
        ASSERT_EQ(kwf_GetLine(h.msh, 50, &box[0], &box[1], &box[2], &box[3]), 1);
        EXPECT_EQ(std::vector<double>(box, box + 4), (std::vector<double>{0, 0, 1, 1}));
    }
}

TEST(KwfRead, WideSolutionLinesOf9000Values)
{
    const std::vector<Expected> exp = loadExpected("wide.expect");
    ASSERT_EQ(exp.size(), 1u);
    for (const char* name : {"wide.solb", "wide.sol", "wide_v1_swap.solb"}) {
        SCOPED_TRACE(name);
        Handle h(file(name));
        ASSERT_NE(h.msh, nullptr) << kwf_LastOpenError();
        int nt = 0, nv = 0;
        std::vector<int> tt(1000);
        ASSERT_EQ(kwf_StatKeyword(h.msh, KWF_SolAtVertices, &nt, &nv, tt.data()), 3);
        EXPECT_EQ(nt, 1000);
        EXPECT_EQ(nv, 9000);
        // One vector descriptor covering the whole line.
        std::vector<double> vals(3 * 9000);
        ASSERT_EQ(kwf_GetBlock(h.msh, KWF_SolAtVertices, 1, 3, 0, nullptr, nullptr, KWF_DOUBLE_VEC,
                               9000, &vals[0], &vals[2 * 9000]),
                  1);
        for (int l = 0; l < 3; l++)
            for (int j = 0; j < 9000; j += 997) {
                double w = std::stod(exp[0].rows[(size_t)l][(size_t)j]);
                EXPECT_NEAR(vals[(size_t)(l * 9000 + j)], w, h.ver == 1 ? 1e-5 : 0.0);
            }
        EXPECT_NEAR(vals[9000 * 3 - 1], std::stod(exp[0].rows[2][8999]), h.ver == 1 ? 1e-5 : 0.0);
    }
}

TEST(KwfRead, GetLineReadsTheFileWidths)
{
    for (const std::string& name : variants("cube", "mesh")) {
        SCOPED_TRACE(name);
        Handle h(file(name));
        ASSERT_NE(h.msh, nullptr);
        ASSERT_EQ(kwf_GotoKeyword(h.msh, KWF_Vertices), 1);
        double xyz[3] = {0, 0, 0};
        int64_t ref = -1;
        for (int line = 0; line < 2; line++) {
            if (h.ver == 1) {
                float f[3];
                int32_t r32;
                ASSERT_EQ(kwf_GetLine(h.msh, KWF_Vertices, &f[0], &f[1], &f[2], &r32), 1);
                xyz[0] = f[0], xyz[1] = f[1], xyz[2] = f[2], ref = r32;
            } else if (h.ver < 4) {
                int32_t r32;
                ASSERT_EQ(kwf_GetLine(h.msh, KWF_Vertices, &xyz[0], &xyz[1], &xyz[2], &r32), 1);
                ref = r32;
            } else {
                ASSERT_EQ(kwf_GetLine(h.msh, KWF_Vertices, &xyz[0], &xyz[1], &xyz[2], &ref), 1);
            }
        }
        // The second line: vertex (1, 0, 0) of the grid.
        EXPECT_NEAR(xyz[0], 0.65, h.ver == 1 ? 1e-7 : 0.0);
        EXPECT_EQ(xyz[1], 0.0);
        EXPECT_NEAR(xyz[2], -1e-3, h.ver == 1 ? 1e-10 : 0.0);
        EXPECT_EQ(ref, 1);

        ASSERT_EQ(kwf_GotoKeyword(h.msh, KWF_Time), 1);
        double t = 0;
        float tf = 0;
        ASSERT_EQ(h.ver == 1 ? kwf_GetLine(h.msh, KWF_Time, &tf) : kwf_GetLine(h.msh, KWF_Time, &t),
                  1);
        EXPECT_EQ(h.ver == 1 ? (double)tf : t, 0.125);

        char text[257];
        memset(text, 0, sizeof text);
        ASSERT_EQ(kwf_GotoKeyword(h.msh, KWF_Comments), 1);
        ASSERT_EQ(kwf_GetLine(h.msh, KWF_Comments, text), 1);
        EXPECT_EQ(std::string(text).substr(0, 26), "Vertices 1000000 Triangles");
        ASSERT_EQ(kwf_GetLine(h.msh, KWF_Comments, text), 1);
        EXPECT_EQ(std::string(text).substr(0, 27), "End Edges 3 # not a comment");

        // An absent keyword reads nothing and succeeds; a bad code fails.
        double untouched = 42;
        EXPECT_EQ(kwf_GetLine(h.msh, 23, &untouched), 1);
        EXPECT_EQ(untouched, 42);
        EXPECT_EQ(kwf_GetLine(h.msh, 0, &untouched), 0);
        EXPECT_EQ(kwf_GetLine(h.msh, 199, &untouched), 0);
        EXPECT_EQ(kwf_GotoKeyword(h.msh, 23), 0);
        EXPECT_EQ(kwf_GotoKeyword(h.msh, 199), 0);
    }
}

TEST(KwfRead, BlockRangesMapsAndStrides)
{
    for (const char* name : {"cube_v2.mesh", "cube_v2.meshb", "cube_v3_swap.meshb"}) {
        SCOPED_TRACE(name);
        Handle h(file(name));
        ASSERT_NE(h.msh, nullptr);
        // Corners hold the vertex numbers 1, 3, 7, 9, 19, 21, 25, 27.
        int32_t dst[10];
        std::fill(dst, dst + 10, -1);
        ASSERT_EQ(kwf_GetBlock(h.msh, KWF_Corners, 3, 5, 0, nullptr, nullptr, KWF_INT32, &dst[0],
                               &dst[2]),
                  1);
        EXPECT_EQ(std::vector<int32_t>(dst, dst + 4), (std::vector<int32_t>{7, 9, 19, -1}));

        struct MapCase {
            int typ;
            std::vector<int> slots;
        };
        int32_t map32[4] = {0, 7, 2, 9};
        int64_t map64[4] = {0, 7, 2, 9};
        for (int typ : {3, 4}) {
            SCOPED_TRACE(typ);
            std::fill(dst, dst + 10, -1);
            void* map = typ == 3 ? (void*)map32 : (void*)map64;
            ASSERT_EQ(kwf_GetBlock(h.msh, KWF_Corners, 3, 5, typ, map, nullptr, KWF_INT32, &dst[0],
                                   &dst[2]),
                      1);
            EXPECT_EQ(std::vector<int32_t>(dst, dst + 10),
                      (std::vector<int32_t>{-1, 9, -1, -1, -1, -1, 7, -1, 19, -1}));
        }

        // One line: stride 0, only the first slot is written.
        std::fill(dst, dst + 10, -1);
        ASSERT_EQ(kwf_GetBlock(h.msh, KWF_Corners, 8, 8, 0, nullptr, nullptr, KWF_INT32, &dst[0],
                               &dst[0]),
                  1);
        EXPECT_EQ(dst[0], 27);
        EXPECT_EQ(dst[1], -1);

        // Interleaved records: the stride of every field is the record size,
        // with a vector field for the coordinates.
        struct Rec {
            float xyz[3];
            int64_t ref;
            char pad[4];
        };
        std::vector<Rec> recs(28);
        ASSERT_EQ(kwf_GetBlock(h.msh, KWF_Vertices, 1, 27, 0, nullptr, nullptr, KWF_FLOAT_VEC, 3,
                               recs[1].xyz, recs[27].xyz, KWF_INT64, &recs[1].ref, &recs[27].ref),
                  1);
        EXPECT_EQ(recs[2].xyz[0], 0.65f); // rounded from the file's doubles
        EXPECT_EQ(recs[27].xyz[2], (float)(7.77 * 2 - 1e-3));
        EXPECT_EQ(recs[27].ref, 26 % 4);
        EXPECT_EQ(recs[5].ref, 4 % 4);

        // The variadic form with separate arrays, against the array form.
        std::vector<double> x(27), y(27), z(27);
        std::vector<int32_t> r(27);
        ASSERT_EQ(kwf_GetBlock(h.msh, KWF_Vertices, 1, 27, 0, nullptr, nullptr, KWF_DOUBLE, &x[0],
                               &x[26], KWF_DOUBLE, &y[0], &y[26], KWF_DOUBLE, &z[0], &z[26],
                               KWF_INT32, &r[0], &r[26]),
                  1);
        EXPECT_EQ(x[2], 1.2000000000000002);
        EXPECT_EQ(y[3], 1.0 / 3.0);
        EXPECT_EQ(r[26], 2);
    }
}

TEST(KwfRead, VersionOneRealsWidenAndIntegersConvert)
{
    Handle h(file("cube_v1_swap.meshb"));
    ASSERT_NE(h.msh, nullptr);
    std::vector<double> v(27 * 5);
    // A vector longer than the line is refused before anything is written.
    EXPECT_EQ(kwf_GetBlock(h.msh, KWF_Vertices, 1, 27, 0, nullptr, nullptr, KWF_DOUBLE_VEC, 5,
                           &v[0], &v[26 * 5]),
              0);
    ASSERT_EQ(kwf_GetBlock(h.msh, KWF_Vertices, 1, 27, 0, nullptr, nullptr, KWF_DOUBLE_VEC, 4,
                           &v[0], &v[26 * 4]),
              1);
    EXPECT_EQ(v[4], (double)0.65f); // widened float
    EXPECT_EQ(v[4 * 26 + 3], 2.0);  // reference read into a double
}

TEST(KwfRead, SixtyFourBitIntegers)
{
    for (const char* name : {"bigint_v4.meshb", "bigint_v4.mesh"}) {
        SCOPED_TRACE(name);
        Handle h(file(name));
        ASSERT_NE(h.msh, nullptr);
        int64_t ref64[2] = {0, 0};
        int32_t ref32[2] = {0, 0};
        double xyz[6];
        ASSERT_EQ(kwf_GetBlock(h.msh, KWF_Vertices, 1, 2, 0, nullptr, nullptr, KWF_DOUBLE_VEC, 3,
                               &xyz[0], &xyz[3], KWF_INT64, &ref64[0], &ref64[1]),
                  1);
        EXPECT_EQ(ref64[0], (int64_t(1) << 40) + 7);
        EXPECT_EQ(ref64[1], -(int64_t(1) << 33) - 1);
        // Numbers that do not fit their slot are read errors, binary or
        // written: the coordinates before the first one are stored, nothing
        // after it.
        std::fill(xyz, xyz + 6, -1.0);
        EXPECT_EQ(kwf_GetBlock(h.msh, KWF_Vertices, 1, 2, 0, nullptr, nullptr, KWF_DOUBLE_VEC, 3,
                               &xyz[0], &xyz[3], KWF_INT32, &ref32[0], &ref32[1]),
                  0);
        EXPECT_EQ(h.msh->ErrCod, KWF_ERR_ASCII_NUMBER);
        EXPECT_EQ(xyz[2], 0.0);
        EXPECT_EQ(ref32[0], 0);
        EXPECT_EQ(xyz[3], -1.0);
        int64_t e[3];
        ASSERT_EQ(kwf_GotoKeyword(h.msh, KWF_Edges), 1);
        ASSERT_EQ(kwf_GetLine(h.msh, KWF_Edges, &e[0], &e[1], &e[2]), 1);
        EXPECT_EQ(e[2], (int64_t(1) << 40) + 7);
    }
}

// Version 4 integers beyond 32 bits in 32-bit slots, binary (both byte
// orders) and written: the read fails with the number error, the values
// before the first misfit are stored in their slots and none after it, in
// order, through a map, in chunks and through a node renumbering. The same
// lines read into 64-bit slots keep their values. The maker's "Edges" line t
// is 1 + (t-1) % 3, 1 + t % 3, (t-1) % 5, but line 10,004 has 2^32 + 2 as
// its second node; the second "TrianglesP2" line has -(2^31) - 1 as its
// fourth node.
TEST(KwfRead, IntegersBeyondTheirSlotAreReadErrors)
{
    const int64_t n = 10010, bad = 10004;
    const int32_t unset = -7;
    for (const char* name : {"nodewrap_v4.meshb", "nodewrap_v4_swap.meshb", "nodewrap_v4.mesh"}) {
        SCOPED_TRACE(name);
        Handle h(file(std::string("hostile/") + name));
        ASSERT_NE(h.msh, nullptr);
        ASSERT_EQ(kwf_StatKeyword(h.msh, KWF_Edges), n);
        struct Read {
            const char* how;
            bool reversed;
            int64_t chunk;
        };
        for (const Read& rd : {Read{"in order", false, n}, Read{"reversed by a map", true, n},
                               Read{"in chunks of 1024 lines", false, 1024}}) {
            SCOPED_TRACE(rd.how);
            std::vector<int32_t> e((size_t)(3 * n), unset);
            std::vector<int32_t> map((size_t)(n + 1));
            for (int64_t t = 1; t <= n; t++)
                map[(size_t)t] = (int32_t)(rd.reversed ? n + 1 - t : t);
            int64_t failedAt = 0; // first line of the read that failed
            for (int64_t first = 1; first <= n && !failedAt; first += rd.chunk) {
                const int64_t last = std::min(n, first + rd.chunk - 1);
                const int got =
                    rd.reversed
                        ? kwf_GetBlock(h.msh, KWF_Edges, first, last, 3, map.data(), nullptr,
                                       KWF_INT32_VEC, 3, &e[0], &e[(size_t)(3 * (n - 1))])
                        : kwf_GetBlock(h.msh, KWF_Edges, first, last, 0, nullptr, nullptr,
                                       KWF_INT32_VEC, 3, &e[(size_t)(3 * (first - 1))],
                                       &e[(size_t)(3 * (last - 1))]);
                if (!got)
                    failedAt = first;
            }
            EXPECT_EQ(failedAt, rd.chunk == n ? 1 : 9217);
            EXPECT_EQ(h.msh->ErrCod, KWF_ERR_ASCII_NUMBER);
            for (int64_t t = 1; t <= n; t++) {
                const int32_t* line = &e[(size_t)(3 * (map[(size_t)t] - 1))];
                const int32_t want[3] = {int32_t(1 + (t - 1) % 3), int32_t(1 + t % 3),
                                         int32_t((t - 1) % 5)};
                for (int j = 0; j < 3; j++) {
                    const bool stored = t < bad || (t == bad && j == 0);
                    ASSERT_EQ(line[j], stored ? want[j] : unset) << "line " << t << " value " << j;
                }
            }
        }
        // The handle reads on: 64-bit slots take the value as it stands.
        std::vector<int64_t> e64((size_t)(3 * n));
        ASSERT_EQ(kwf_GetBlock(h.msh, KWF_Edges, 1, n, 0, nullptr, nullptr, KWF_INT64_VEC, 3,
                               &e64[0], &e64[(size_t)(3 * (n - 1))]),
                  1);
        EXPECT_EQ(e64[(size_t)(3 * (bad - 1) + 1)], (int64_t(1) << 32) + 2);
        EXPECT_EQ(e64[(size_t)(3 * bad)], 1 + bad % 3);

        // File node j goes to slot 5 - j: the values of the second line that
        // stand before the misfit in the file are stored, in their slots.
        const int bas[18] = {2, 0, 0, 0, 2, 0, 0, 0, 2, 1, 1, 0, 0, 1, 1, 1, 0, 1};
        int rev[18];
        for (int j = 0; j < 6; j++)
            memcpy(&rev[3 * j], &bas[3 * (5 - j)], sizeof(int) * 3);
        ASSERT_EQ(kwf_SetHONodesOrdering(h.msh, KWF_TrianglesP2, bas, rev), 1);
        int32_t el[2][7];
        std::fill(&el[0][0], &el[0][0] + 14, unset);
        EXPECT_EQ(kwf_GetBlock(h.msh, KWF_TrianglesP2, 1, 2, 0, nullptr, nullptr, KWF_INT32_VEC, 7,
                               el[0], el[1]),
                  0);
        EXPECT_EQ(h.msh->ErrCod, KWF_ERR_ASCII_NUMBER);
        const int32_t want[2][7] = {{6, 5, 4, 3, 2, 1, 7},
                                    {unset, unset, unset, 13, 12, 11, unset}};
        for (int l = 0; l < 2; l++)
            for (int j = 0; j < 7; j++)
                EXPECT_EQ(el[l][j], want[l][j]) << "line " << l + 1 << " slot " << j;
        int64_t el64[2][7];
        ASSERT_EQ(kwf_GetBlock(h.msh, KWF_TrianglesP2, 1, 2, 0, nullptr, nullptr, KWF_INT64_VEC, 7,
                               el64[0], el64[1]),
                  1);
        EXPECT_EQ(el64[1][2], -(int64_t(1) << 31) - 1);
    }
}

int64_t recordProgress(int64_t beg, int64_t end, void* arg)
{
    static_cast<std::vector<std::pair<int64_t, int64_t>>*>(arg)->push_back({beg, end});
    return 0;
}

TEST(KwfRead, BinaryBlocksOfTenThousandLines)
{
    Handle h(file("many.meshb"));
    ASSERT_NE(h.msh, nullptr);
    using Calls = std::vector<std::pair<int64_t, int64_t>>;
    std::vector<int32_t> c(25000);
    Calls calls;
    ASSERT_EQ(kwf_GetBlock(h.msh, KWF_Corners, 1, 25000, 0, nullptr, recordProgress, &calls,
                           KWF_INT32, &c[0], &c[24999]),
              1);
    EXPECT_EQ(calls, (Calls{{1, 10000}, {10001, 20000}, {20001, 25000}}));
    for (int i = 0; i < 25000; i += 1234)
        ASSERT_EQ(c[(size_t)i], i + 1);
    EXPECT_EQ(c[24999], 25000);

    std::vector<int64_t> r(20000);
    calls.clear();
    ASSERT_EQ(kwf_GetBlock(h.msh, KWF_Ridges, 1, 20000, 0, nullptr, recordProgress, &calls,
                           KWF_INT64, &r[0], &r[19999]),
              1);
    EXPECT_EQ(calls, (Calls{{1, 10000}, {10001, 20000}, {20001, 20000}}));
    for (int i = 0; i < 20000; i++)
        ASSERT_EQ(r[(size_t)i], -i); // converted to 64 bits across both blocks

    // A range inside the keyword starts at the right offset.
    calls.clear();
    ASSERT_EQ(kwf_GetBlock(h.msh, KWF_Corners, 12345, 12346, 0, nullptr, recordProgress, &calls,
                           KWF_INT32, &c[0], &c[1]),
              1);
    EXPECT_EQ(c[0], 12345);
    EXPECT_EQ(c[1], 12346);
    EXPECT_EQ(calls, (Calls{{1, 2}}));
    // A line read goes on after the last line of the block.
    int32_t next = 0;
    ASSERT_EQ(kwf_GetLine(h.msh, KWF_Corners, &next), 1);
    EXPECT_EQ(next, 12347);

    Handle a(file("many.mesh"));
    ASSERT_NE(a.msh, nullptr);
    calls.clear();
    ASSERT_EQ(kwf_GetBlock(a.msh, KWF_Corners, 24998, 25000, 0, nullptr, recordProgress, &calls,
                           KWF_INT32, &c[0], &c[2]),
              1);
    EXPECT_EQ(c[2], 25000);
    EXPECT_EQ(calls, (Calls{{1, 1}, {2, 2}, {3, 3}})); // ASCII reports each line
    ASSERT_EQ(kwf_GetBlock(a.msh, KWF_Corners, 7, 8, 0, nullptr, nullptr, KWF_INT32, &c[0], &c[1]),
              1);
    ASSERT_EQ(kwf_GetLine(a.msh, KWF_Corners, &next), 1);
    EXPECT_EQ(next, 9);
}

TEST(KwfRead, BlockReadRefusals)
{
    for (const char* name : {"cube_v2.meshb", "cube_v2.mesh"}) {
        SCOPED_TRACE(name);
        Handle h(file(name));
        ASSERT_NE(h.msh, nullptr);
        int32_t d[16];
        struct Case {
            const char* what;
            int code;
            int64_t beg, end;
            int typ;
        };
        const Case cases[] = {{"code 0", 0, 1, 1, KWF_INT32},
                              {"code 199", 199, 1, 1, KWF_INT32},
                              {"absent", KWF_Prisms, 1, 1, KWF_INT32},
                              {"no count", KWF_Time, 1, 1, KWF_DOUBLE},
                              {"begin 0", KWF_Corners, 0, 2, KWF_INT32},
                              {"begin > end", KWF_Corners, 3, 2, KWF_INT32},
                              {"end > count", KWF_Corners, 1, 9, KWF_INT32},
                              {"strings", KWF_Comments, 1, 2, KWF_INT32},
                              {"bad type", KWF_Corners, 1, 2, 9}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            std::fill(d, d + 16, -5);
            EXPECT_EQ(
                kwf_GetBlock(h.msh, c.code, c.beg, c.end, 0, nullptr, nullptr, c.typ, &d[0], &d[1]),
                0);
            EXPECT_EQ(d[0], -5);
        }
        EXPECT_EQ(kwf_GetBlock(h.msh, KWF_Corners, 1, 2, 0, nullptr, nullptr, KWF_INT32_VEC, 0,
                               &d[0], &d[1]),
                  0);
        EXPECT_EQ(
            kwf_GetBlock(h.msh, KWF_Corners, 1, 2, 3, nullptr, nullptr, KWF_INT32, &d[0], &d[1]),
            0);
        // The handle is still good after the refusals.
        EXPECT_EQ(
            kwf_GetBlock(h.msh, KWF_Corners, 1, 2, 0, nullptr, nullptr, KWF_INT32, &d[0], &d[1]),
            1);
        EXPECT_EQ(d[1], 3);
    }
}

TEST(KwfRead, StatKeywordLeavesPointersOfOtherKeywordsAlone)
{
    Handle h(file("cube_v2.solb"));
    ASSERT_NE(h.msh, nullptr);
    int nt = -1, nv = -1, tt[2] = {-1, -1}, deg = -1, nn = -1;
    for (int code : {0, 199, (int)KWF_Vertices, 63 /* SolAtEdges: absent */, (int)KWF_Time}) {
        SCOPED_TRACE(code);
        kwf_StatKeyword(h.msh, code, &nt, &nv, tt, &deg, &nn);
        EXPECT_EQ(nt, -1);
        EXPECT_EQ(nv, -1);
        EXPECT_EQ(tt[0], -1);
    }
    EXPECT_EQ(kwf_StatKeyword(h.msh, 0), 0);
    EXPECT_EQ(kwf_StatKeyword(h.msh, 199), 0);
    EXPECT_EQ(kwf_StatKeyword(h.msh, KWF_Time), 1);
    EXPECT_EQ(kwf_StatKeyword(nullptr, KWF_Time), 0);
}

TEST(KwfRead, NodeOrderingRenumbersHighOrderNodes)
{
    // Reference P2 triangle nodes, and the file's order (as the maker writes it).
    const int bas[18] = {2, 0, 0, 0, 2, 0, 0, 0, 2, 1, 1, 0, 0, 1, 1, 1, 0, 1};
    const int fileToSystem[6] = {2, 0, 1, 5, 3, 4};
    const std::vector<Expected> exp = loadExpected("cube.mesh.expect");
    const Expected* p2 = nullptr;
    for (const Expected& e : exp)
        if (e.code == KWF_TrianglesP2)
            p2 = &e;
    ASSERT_NE(p2, nullptr);
    for (const std::string& name : variants("cube", "mesh")) {
        SCOPED_TRACE(name);
        Handle h(file(name));
        ASSERT_NE(h.msh, nullptr);
        int ord[18];
        ASSERT_EQ(kwf_StatKeyword(h.msh, 129), 6);
        ASSERT_EQ(kwf_GetBlock(h.msh, 129, 1, 6, 0, nullptr, nullptr, KWF_INT32_VEC, 3, &ord[0],
                               &ord[15]),
                  1);
        ASSERT_EQ(kwf_SetHONodesOrdering(h.msh, KWF_TrianglesP2, bas, ord), 1);
        for (int j = 0; j < 6; j++)
            EXPECT_EQ(h.msh->Kwd[KWF_TrianglesP2].NodOrd[j], fileToSystem[j]);
        int32_t el[2][7];
        ASSERT_EQ(kwf_GetBlock(h.msh, KWF_TrianglesP2, 1, 2, 0, nullptr, nullptr, KWF_INT32_VEC, 7,
                               el[0], el[1]),
                  1);
        for (int e = 0; e < 2; e++) {
            for (int j = 0; j < 6; j++)
                EXPECT_EQ(el[e][fileToSystem[j]], std::stoi(p2->rows[(size_t)e][(size_t)j]))
                    << e << " " << j;
            EXPECT_EQ(el[e][6], std::stoi(p2->rows[(size_t)e][6])); // the reference stays
        }
        // Line reads are not renumbered.
        int32_t line[7];
        ASSERT_EQ(kwf_GotoKeyword(h.msh, KWF_TrianglesP2), 1);
        if (h.ver < 4) {
            ASSERT_EQ(kwf_GetLine(h.msh, KWF_TrianglesP2, &line[0], &line[1], &line[2], &line[3],
                                  &line[4], &line[5], &line[6]),
                      1);
            EXPECT_EQ(line[0], std::stoi(p2->rows[0][0]));
        }
        // The identity, then an ordering that is no permutation: refused, and
        // the earlier table is gone.
        ASSERT_EQ(kwf_SetHONodesOrdering(h.msh, KWF_TrianglesP2, bas, bas), 1);
        for (int j = 0; j < 6; j++)
            EXPECT_EQ(h.msh->Kwd[KWF_TrianglesP2].NodOrd[j], j);
        int dup[18];
        memcpy(dup, bas, sizeof dup);
        dup[3] = 2, dup[4] = 0, dup[5] = 0; // node 1 repeats node 0
        EXPECT_EQ(kwf_SetHONodesOrdering(h.msh, KWF_TrianglesP2, bas, dup), 0);
        EXPECT_EQ(h.msh->Kwd[KWF_TrianglesP2].NodOrd, nullptr);
        ASSERT_EQ(kwf_GetBlock(h.msh, KWF_TrianglesP2, 1, 2, 0, nullptr, nullptr, KWF_INT32_VEC, 7,
                               el[0], el[1]),
                  1);
        EXPECT_EQ(el[0][0], std::stoi(p2->rows[0][0])); // file order again
        EXPECT_EQ(kwf_SetHONodesOrdering(h.msh, KWF_Vertices, bas, bas), 0);
        EXPECT_EQ(kwf_SetHONodesOrdering(h.msh, 129, bas, bas), 0);
    }
}

TEST(KwfOpen, KindIsToldFromTheFileName)
{
    const std::string body = "MeshVersionFormatted 2\nDimension 3\nCorners\n1\n5\n";
    const std::string dir = ::testing::TempDir();
    struct Case {
        std::string name;
        int typ;
        int err;
    };
    const Case cases[] = {
        {"k1.mesh", KWF_ASCII | KWF_MESH, 0},
        {"k2.sol.mesh", KWF_ASCII | KWF_MESH, 0},
        {"k3.sol", KWF_ASCII | KWF_SOL, 0},
        {"k4.txt", 0, KWF_ERR_NAME_KIND},
        {"k5", 0, KWF_ERR_NAME_KIND},
        {"k6.meshb", 0, KWF_ERR_BIN_CODE}, // a text file named binary
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = writeTemp(c.name, body);
        int ver = 0, dim = 0;
        KwfMesh* m = kwf_OpenMesh(path.c_str(), 1, &ver, &dim);
        EXPECT_EQ(kwf_LastOpenError(), c.err);
        if (c.err) {
            EXPECT_EQ(m, nullptr);
        } else {
            ASSERT_NE(m, nullptr);
            EXPECT_EQ(m->Typ, c.typ);
            EXPECT_EQ(kwf_StatKeyword(m, KWF_Corners), 1);
        }
        kwf_CloseMesh(m);
    }
    // Folder names do not count: only the file's own name does.
    std::string folder = dir + "parts.meshb";
    mkdir(folder.c_str(), 0700);
    std::string inner = writeTemp("parts.meshb/plain.mesh", body);
    KwfMesh* m = kwf_OpenMesh(inner.c_str(), 1, nullptr, nullptr);
    ASSERT_NE(m, nullptr) << kwf_LastOpenError();
    EXPECT_EQ(m->Typ, KWF_ASCII | KWF_MESH);
    kwf_CloseMesh(m);
    EXPECT_EQ(kwf_OpenMesh((dir + "parts.meshb/none").c_str(), 1, nullptr, nullptr), nullptr);
    EXPECT_EQ(kwf_LastOpenError(), KWF_ERR_NAME_KIND);
    // A missing file.
    EXPECT_EQ(kwf_OpenMesh((dir + "missing.meshb").c_str(), 1, nullptr, nullptr), nullptr);
    EXPECT_EQ(kwf_LastOpenError(), KWF_ERR_BIN_OPEN);
    EXPECT_EQ(kwf_OpenMesh((dir + "missing.mesh").c_str(), 1, nullptr, nullptr), nullptr);
    EXPECT_EQ(kwf_LastOpenError(), KWF_ERR_ASCII_OPEN);
}

TEST(KwfOpen, NameLengthLimit)
{
    // 1016 characters pass the length check (the file does not exist), 1017 do not.
    for (size_t len : {size_t(1016), size_t(1017)}) {
        std::string name = "/nonexistent/" + std::string(len - 13 - 5, 'a') + ".mesh";
        ASSERT_EQ(name.size(), len);
        EXPECT_EQ(kwf_OpenMesh(name.c_str(), 1, nullptr, nullptr), nullptr);
        EXPECT_EQ(kwf_LastOpenError(), len == 1016 ? KWF_ERR_ASCII_OPEN : KWF_ERR_NAME_LENGTH)
            << len;
    }
    EXPECT_EQ(kwf_OpenMesh(nullptr, 1, nullptr, nullptr), nullptr);
    // Modes other than reading give no handle.
    EXPECT_EQ(kwf_OpenMesh(file("cube_v2.mesh").c_str(), 3), nullptr);
}

TEST(KwfOpen, AsciiHeaderCommentsAndRepeatedKeywords)
{
    const std::string text = "junk words 12 before the header\n"
                             "MeshVersionFormatted 3 more junk Dimension\n3\n"
                             "# Corners 99 in a comment\n"
                             "Corners\n2\n4 5\n"
                             "#Triangles\n"
                             "Reserved\n"
                             "Corners 3\n 7 8 9 # the later one counts\n"
                             "End\n"
                             "Ridges 1 6\n";
    std::string path = writeTemp("repeat.mesh", text);
    int ver = 0, dim = 0;
    KwfMesh* m = kwf_OpenMesh(path.c_str(), 1, &ver, &dim);
    ASSERT_NE(m, nullptr) << kwf_LastOpenError();
    EXPECT_EQ(ver, 3);
    EXPECT_EQ(dim, 3);
    EXPECT_EQ(kwf_StatKeyword(m, KWF_Corners), 3);
    EXPECT_EQ(kwf_StatKeyword(m, KWF_Triangles), 0);
    EXPECT_EQ(kwf_StatKeyword(m, 2), 1);          // "Reserved": no count, no values
    EXPECT_EQ(kwf_StatKeyword(m, KWF_Ridges), 1); // keywords after "End" are indexed
    int32_t c[3];
    ASSERT_EQ(kwf_GetBlock(m, KWF_Corners, 1, 3, 0, nullptr, nullptr, KWF_INT32, &c[0], &c[2]), 1);
    EXPECT_EQ(std::vector<int32_t>(c, c + 3), (std::vector<int32_t>{7, 8, 9}));
    kwf_CloseMesh(m);
}

TEST(KwfOpen, FailedReadsLeaveTheHandleUsable)
{
    // "Corners" claims 80 lines but holds 8: the block read fails at the first
    // word of the next keyword, and other keywords still read.
    const std::string path = file("hostile/shortvalues.mesh");
    KwfMesh* m = kwf_OpenMesh(path.c_str(), 1, nullptr, nullptr);
    ASSERT_NE(m, nullptr);
    std::vector<int32_t> c(80, 0);
    EXPECT_EQ(kwf_GetBlock(m, KWF_Corners, 1, 80, 0, nullptr, nullptr, KWF_INT32, &c[0], &c[79]),
              0);
    EXPECT_EQ(m->ErrCod, KWF_ERR_ASCII_NUMBER);
    EXPECT_EQ(c[7], 27); // what was read before the failure stays
    int32_t e[3];
    ASSERT_EQ(kwf_GotoKeyword(m, KWF_Edges), 1);
    EXPECT_EQ(kwf_GetLine(m, KWF_Edges, &e[0], &e[1], &e[2]), 1);
    EXPECT_EQ(e[2], 1);
    EXPECT_EQ(kwf_GetBlock(m, KWF_Edges, 4, 4, 0, nullptr, nullptr, KWF_INT32_VEC, 3, e, e), 1);
    EXPECT_EQ(e[2], 2147483647);
    EXPECT_EQ(kwf_CloseMesh(m), 1);
    EXPECT_EQ(kwf_CloseMesh(nullptr), 0);
}

} // namespace

namespace {

TEST(KwfRead, FailedBlockTransferReturnsFailure)
{
    // The file shrinks after it was indexed: the block transfer comes up
    // short, prints its diagnostics and the read fails; the process goes on.
    const std::string path = writeTemp("shrinking.meshb", readBytes(file("many.meshb")));
    KwfMesh* m = kwf_OpenMesh(path.c_str(), 1, nullptr, nullptr);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(truncate(path.c_str(), (off_t)(m->Kwd[KWF_Corners].Pos + 4 * 15000)), 0);
    for (int typ : {KWF_INT32, KWF_INT64}) { // straight into the array, and through the buffers
        SCOPED_TRACE(typ);
        std::vector<int64_t> c(25000, -1);
        testing::internal::CaptureStdout();
        EXPECT_EQ(
            kwf_GetBlock(m, KWF_Corners, 1, 25000, 0, nullptr, nullptr, typ, &c[0],
                         typ == KWF_INT32 ? (void*)((int32_t*)c.data() + 24999) : (void*)&c[24999]),
            0);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find("block      = 2 / 3\n"), std::string::npos) << out;
        EXPECT_NE(out.find("size       = 10000 lines\n"), std::string::npos) << out;
        EXPECT_NE(out.find("aio_nbytes = 40000\n"), std::string::npos) << out;
    }
    // What is still in the file reads normally.
    int32_t c[3] = {0, 0, 0};
    EXPECT_EQ(
        kwf_GetBlock(m, KWF_Corners, 14998, 15000, 0, nullptr, nullptr, KWF_INT32, &c[0], &c[2]),
        1);
    EXPECT_EQ(c[2], 15000);
    kwf_CloseMesh(m);
}

} // namespace

namespace {

TEST(KwfRead, AsciiNumberSpellings)
{
    // Version 4 files hold 64-bit integers, versions 1 to 3 32-bit ones; a
    // slot takes only what fits in it: nothing is wrapped.
    struct IntCase {
        const char* text;
        int bits;
        bool ok;
        int64_t value;
    };
    const IntCase ints[] = {{"17", 64, true, 17},
                            {"+5", 64, true, 5},
                            {"-0", 64, true, 0},
                            {"-9223372036854775808", 64, true, INT64_MIN},
                            {"9223372036854775807", 64, true, INT64_MAX},
                            {"9223372036854775808", 64, false, 0},
                            {"000000000000000000000000042", 64, true, 42},
                            {"12345678901234567890123", 64, false, 0},
                            {"x1", 64, false, 0},
                            {"-", 64, false, 0},
                            {"2147483647", 32, true, INT32_MAX},
                            {"-2147483648", 32, true, INT32_MIN},
                            {"2147483648", 32, false, 0},
                            {"4294967297", 32, false, 0},
                            {"-2147483649", 32, false, 0}};
    for (const IntCase& c : ints) {
        SCOPED_TRACE(c.text);
        std::string path = writeTemp("num.mesh", std::string("MeshVersionFormatted ") +
                                                     (c.bits == 64 ? "4" : "2") +
                                                     "\nDimension 3\nCorners\n1\n" + c.text + "\n");
        KwfMesh* m = kwf_OpenMesh(path.c_str(), 1, nullptr, nullptr);
        ASSERT_NE(m, nullptr);
        // Through the block reader, then the line reader, into the file's width.
        for (int lineRead = 0; lineRead < 2; lineRead++) {
            int64_t v64 = -77;
            int32_t v32 = -77;
            void* dst = c.bits == 64 ? (void*)&v64 : (void*)&v32;
            ASSERT_EQ(kwf_GotoKeyword(m, KWF_Corners), 1);
            EXPECT_EQ(lineRead ? kwf_GetLine(m, KWF_Corners, dst)
                               : kwf_GetBlock(m, KWF_Corners, 1, 1, 0, nullptr, nullptr,
                                              c.bits == 64 ? KWF_INT64 : KWF_INT32, dst, dst),
                      c.ok ? 1 : 0);
            EXPECT_EQ(c.bits == 64 ? v64 : (int64_t)v32, c.ok ? c.value : -77);
        }
        kwf_CloseMesh(m);
    }
    struct RealCase {
        const char* text;
        bool ok;
        double value;
    };
    const RealCase reals[] = {
        {"0.25", true, 0.25},        {"+1e3", true, 1000.0},    {"-.5", true, -0.5},
        {"3.", true, 3.0},           {"1E-2", true, 0.01},      {"1e400", true, HUGE_VAL},
        {"-1e400", true, -HUGE_VAL}, {"1e-400", true, 0.0},     {"abc", false, 0.0},
        {"0x1p1", true, 2.0},        {"-0x1.8p1", true, -3.0},  {"0X.8", true, 0.5},
        {"+0x10", true, 16.0},       {"-inf", true, -HUGE_VAL}, {"0x1p5000", true, HUGE_VAL}};
    for (const RealCase& c : reals) {
        SCOPED_TRACE(c.text);
        std::string path = writeTemp(
            "num.mesh", std::string("MeshVersionFormatted 2\nDimension 3\nTime ") + c.text + "\n");
        KwfMesh* m = kwf_OpenMesh(path.c_str(), 1, nullptr, nullptr);
        ASSERT_NE(m, nullptr);
        double v = -77;
        ASSERT_EQ(kwf_GotoKeyword(m, KWF_Time), 1);
        EXPECT_EQ(kwf_GetLine(m, KWF_Time, &v), c.ok ? 1 : 0);
        EXPECT_EQ(v, c.ok ? c.value : -77);
        kwf_CloseMesh(m);
    }
}

} // namespace

namespace {

// Opens name in a child process that the alarm ends after a few seconds, so
// that an open which blocks or reads for ever fails the test instead of
// hanging it. Returns the reader's failure code (0 when the file opened), or
// 1 when the child did not end by itself.
int openInChild(const std::string& name)
{
    fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        alarm(5);
        KwfMesh* m = kwf_OpenMesh(name.c_str(), 1, nullptr, nullptr);
        const int code = m ? 0 : kwf_LastOpenError();
        kwf_CloseMesh(m);
        _exit(-code);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? -WEXITSTATUS(status) : 1;
}

// A folder, a fifo without a writer and a link to an endless device, each
// named as a mesh, are refused at once.
TEST(KwfOpen, OnlyRegularFilesAreRead)
{
    std::string pattern = ::testing::TempDir() + "devicesXXXXXX";
    std::vector<char> dir(pattern.begin(), pattern.end());
    dir.push_back('\0');
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    const std::string d = dir.data();
    ASSERT_EQ(mkdir((d + "/folder.mesh").c_str(), 0700), 0);
    ASSERT_EQ(mkfifo((d + "/fifo.meshb").c_str(), 0600), 0);
    ASSERT_EQ(symlink("/dev/urandom", (d + "/random.mesh").c_str()), 0);
    ASSERT_EQ(symlink("/dev/zero", (d + "/zero.solb").c_str()), 0);
    const std::string plain = writeTemp("regular.mesh", "MeshVersionFormatted 2\nDimension 3\n");
    ASSERT_EQ(symlink(plain.c_str(), (d + "/link.mesh").c_str()), 0);
    struct Case {
        const char* name;
        int code;
    };
    const Case cases[] = {{"folder.mesh", KWF_ERR_NOT_REGULAR},
                          {"fifo.meshb", KWF_ERR_NOT_REGULAR},
                          {"random.mesh", KWF_ERR_NOT_REGULAR},
                          {"zero.solb", KWF_ERR_NOT_REGULAR},
                          {"link.mesh", 0}}; // a link to a regular file is one
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(openInChild(d + "/" + c.name), c.code);
        unlink((d + "/" + c.name).c_str());
    }
    EXPECT_STREQ(kwf_ErrorText(KWF_ERR_NOT_REGULAR), "not a regular file");
    rmdir((d + "/folder.mesh").c_str());
    rmdir(d.c_str());
}

// A number of any length is one value: it is converted whole, never in
// part, so the values after it stay in place. The long word is placed
// across the end of the reader's first megabyte of text.
TEST(KwfRead, LongNumbersAreOneValueEach)
{
    struct Case {
        std::string word;
        double value;
    };
    const Case cases[] = {{"1" + std::string(1500, '0'), HUGE_VAL},
                          {"-" + std::string(1400, '9') + ".5", -HUGE_VAL},
                          {"0." + std::string(1500, '0') + "1", 0.0},
                          {std::string(1200, '0') + "2.5", 2.5},
                          {"0." + std::string(3000, '0') + "1e3001", 1.0}};
    for (int threads : {1, 4}) {
        kwf_SetParallelRead(threads, 4096, 1);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.word.substr(0, 8) + " threads " + std::to_string(threads));
            const std::string text = "MeshVersionFormatted 2\nDimension 3\nVertices\n2\n" +
                                     std::string((1 << 20) - 700, ' ') + c.word +
                                     " 7 8 1\n4 5 6 2\n";
            const std::string path = writeTemp("long.mesh", text);
            KwfMesh* m = kwf_OpenMesh(path.c_str(), 1, nullptr, nullptr);
            ASSERT_NE(m, nullptr) << kwf_LastOpenError();
            double xyz[6];
            int32_t ref[2];
            ASSERT_EQ(kwf_GetBlock(m, KWF_Vertices, 1, 2, 0, nullptr, nullptr, KWF_DOUBLE_VEC, 3,
                                   &xyz[0], &xyz[3], KWF_INT32, &ref[0], &ref[1]),
                      1);
            EXPECT_EQ(xyz[0], c.value);
            EXPECT_EQ(std::vector<double>(xyz + 1, xyz + 6), (std::vector<double>{7, 8, 4, 5, 6}));
            EXPECT_EQ(ref[0], 1);
            EXPECT_EQ(ref[1], 2);
            kwf_CloseMesh(m);
        }
    }
    // Beyond the longest value word: refused as too long, not cut.
    kwf_SetParallelRead(1, -1, -1);
    const std::string path =
        writeTemp("long.mesh", "MeshVersionFormatted 2\nDimension 3\nCorners\n2\n" +
                                   std::string(70000, '7') + " 1\n");
    KwfMesh* m = kwf_OpenMesh(path.c_str(), 1, nullptr, nullptr);
    ASSERT_NE(m, nullptr);
    int64_t c[2] = {0, 0};
    EXPECT_EQ(kwf_GetBlock(m, KWF_Corners, 1, 2, 0, nullptr, nullptr, KWF_INT64, &c[0], &c[1]), 0);
    EXPECT_EQ(m->ErrCod, KWF_ERR_WORD_TOO_LONG);
    kwf_CloseMesh(m);
    kwf_SetParallelRead(0, 0, 0);
}

// Values left between a keyword's last line and the next word that begins
// with a letter mean that its lines hold more values than its format: a
// generator that writes the 10 nodes of P3 triangles under "Triangles"
// would otherwise be read shifted, every triangle after the first garbage.
// The read that reaches the last line refuses the keyword and says how many
// values are left; the other keywords read on. Values of a line wrapped
// over two text lines, comments, and words of no keyword with values of
// their own (between keywords or at the end of the file) are legal; so are
// the lines of a string keyword, whatever words they hold. One thread and
// several (index and block reads), one read and reads in chunks, give the
// same.
TEST(KwfRead, ValuesAfterTheLastLineRefuseTheKeyword)
{
    const int m = 23, n = gridmesh::triangleCount(m); // 968 triangles
    struct Case {
        const char* what;
        gridmesh::Layout layout;
        int64_t surplus;               // 0: the triangles read
        const char* comment = nullptr; // the "Comments" line the file holds
    };
    auto layout = [](bool p3, bool wrapped, const char* after, bool last) {
        gridmesh::Layout l;
        l.p3Nodes = p3;
        l.wrapped = wrapped;
        l.afterTriangles = after;
        l.trianglesLast = last;
        return l;
    };
    const Case cases[] = {
        {"written correctly", layout(false, false, "", false), 0},
        {"P3 nodes under Triangles", layout(true, false, "", false), 7 * n},
        {"P3 nodes under Triangles, the last keyword", layout(true, false, "", true), 7 * n},
        {"lines wrapped over two text lines", layout(false, true, "", false), 0},
        {"a comment and an unknown word after the lines",
         layout(false, false, "# 1 2 3 in a comment\nNotAKeyword\n", false), 0},
        {"values after a comment", layout(false, false, "# note\n 5 6\n", false), 2},
        {"values before the end of the file", layout(false, false, "5 6 7\n", true), 3},
        {"an unknown word with values between two keywords",
         layout(false, false, "MyOwnKeyword\n3\n7 8 9\n", false), 0},
        {"an unknown word with values before End",
         layout(false, false, "MyOwnKeyword\n3\n7 8 9\nEnd\n", true), 0},
        {"an unknown word with values ending the file",
         layout(false, false, "MyOwnKeyword\n3\n7 8 9\n", true), 0},
        {"a word of no keyword with a text line of numbers",
         layout(false, false, "Identifier\n2024 11 05\n", false), 0},
        {"values before an unknown word", layout(false, false, "5 6\nMyOwnKeyword 7 8 9\n", true),
         2},
        {"keyword names in a string line",
         layout(false, false, "Comments\n1\nTriangles 3 then Edges 2 1\n", false), 0,
         "Triangles 3 then Edges 2 1\n"},
        {"a string line of numbers ending the file",
         layout(false, false, "Comments\n1\n12 13 14\n", true), 0, "12 13 14\n"},
    };
    for (int threads : {1, 4}) {
        kwf_SetParallelRead(threads, 4096, 1);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", threads " + std::to_string(threads));
            const std::string path = writeTemp("surplus.mesh", gridmesh::text(c.layout));
            KwfMesh* msh = kwf_OpenMesh(path.c_str(), 1, nullptr, nullptr);
            ASSERT_NE(msh, nullptr) << kwf_LastOpenError();
            ASSERT_EQ(kwf_StatKeyword(msh, KWF_Triangles), n);
            for (int64_t chunk : {(int64_t)n, (int64_t)100}) {
                std::vector<int32_t> tri((size_t)(4 * n), -1);
                int got = 1;
                int64_t first = 1;
                for (; first <= n && got; first += chunk) {
                    const int64_t last = std::min<int64_t>(n, first + chunk - 1);
                    got = kwf_GetBlock(msh, KWF_Triangles, first, last, 0, nullptr, nullptr,
                                       KWF_INT32_VEC, 4, &tri[(size_t)(4 * (first - 1))],
                                       &tri[(size_t)(4 * (last - 1))]);
                }
                if (c.surplus) {
                    // Only the read of the last lines is refused.
                    EXPECT_EQ(got, 0);
                    EXPECT_EQ(first - chunk, chunk == n ? 1 : 901);
                    EXPECT_EQ(msh->ErrCod, KWF_ERR_SURPLUS_VALUES);
                    EXPECT_EQ(kwf_SurplusValues(msh, KWF_Triangles), c.surplus);
                    continue;
                }
                ASSERT_EQ(got, 1);
                EXPECT_EQ(kwf_SurplusValues(msh, KWF_Triangles), 0);
                for (int t = 0; t < n; t++) {
                    int nod[3], ref;
                    gridmesh::triangle(m, t, nod, &ref);
                    const int32_t want[4] = {nod[0], nod[1], nod[2], ref};
                    ASSERT_EQ(
                        std::vector<int32_t>(&tri[(size_t)(4 * t)], &tri[(size_t)(4 * t + 4)]),
                        std::vector<int32_t>(want, want + 4))
                        << "triangle " << t + 1;
                }
            }
            if (c.comment) {
                char line[256] = "";
                ASSERT_EQ(kwf_StatKeyword(msh, KWF_Comments), 1);
                ASSERT_EQ(kwf_GotoKeyword(msh, KWF_Comments), 1);
                EXPECT_EQ(kwf_GetLine(msh, KWF_Comments, line), 1);
                EXPECT_STREQ(line, c.comment);
            }
            // The keywords before and after read on.
            std::vector<Value> v;
            EXPECT_TRUE(readKeyword(msh, KWF_Vertices, v));
            EXPECT_TRUE(readKeyword(msh, KWF_Quadrilaterals, v));
            EXPECT_TRUE(readKeyword(msh, KWF_Edges, v));
            ASSERT_EQ(v.size(), (size_t)(3 * 4 * (m - 1)));
            EXPECT_EQ(v[v.size() - 1].l, 4);
            kwf_CloseMesh(msh);
        }
    }
    kwf_SetParallelRead(0, 0, 0);
    EXPECT_EQ(kwf_SurplusValues(nullptr, KWF_Triangles), 0);
    EXPECT_STREQ(kwf_ErrorText(KWF_ERR_SURPLUS_VALUES), "values follow the last line of a keyword");
}

} // namespace
