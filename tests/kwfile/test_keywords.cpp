// Invariants of the generated keyword table.
#include "kwfile/kwfile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Number of values one line of a format has once 'd' is expanded for a
// dimension (solution formats are not expanded here).
int letters(const char* fmt, int dim)
{
    int n = 0;
    for (const char* p = fmt; *p; p++) {
        // A 'd' followed by another letter stands for one value per dimension of that letter, and
        // the letter is skipped. With dim 3, "dri" gives 3 for "dr", then 1 for 'i', so 4. A 'd'
        // at the end of the format counts as one value.
        if (*p == 'd' && p[1]) {
            n += dim;
            p++;
        } else {
            n++;
        }
    }
    return n;
}

TEST(KeywordTable, ReservedCodesAndKnownEntries)
{
    // These five codes are the only "Reserved" entries: the well-formedness test counts exactly
    // five, so a new reserved code must be added to both lists.
    for (int code : {0, 2, 11, 12, 51}) {
        SCOPED_TRACE(code);
        EXPECT_STREQ(kwf_KeywordTable[code][0], "Reserved");
        EXPECT_STREQ(kwf_KeywordTable[code][1], "");
        EXPECT_STREQ(kwf_KeywordTable[code][2], "");
    }
    // The format of code 197 is 24 'r' letters, built here rather than spelled out.
    static const std::string hexRef(24, 'r');
    struct Case {
        int code;
        const char* name;
        const char* cnt;
        const char* fmt;
    };
    const Case cases[] = {{1, "MeshVersionFormatted", "", "i"},
                          {3, "Dimension", "", "i"},
                          {4, "Vertices", "i", "dri"},
                          {34, "ExtraVerticesAtEdges", "i", "in"},
                          {50, "BoundingBox", "", "drdr"},
                          {54, "End", "", ""},
                          {62, "SolAtVertices", "i", "sr"},
                          {78, "Time", "", "r"},
                          {81, "Comments", "i", "c"},
                          {94, "IRefGroups", "i", "ciii"},
                          {108, "HOSolAtTrianglesP2", "i", "hr"},
                          {155, "FloatingPointPrecision", "", "i"},
                          {197, "HexahedronReferenceElement", "", hexRef.c_str()},
                          {198, "BoundaryLayers", "i", "iii"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(kwf_KeywordTable[c.code][0], c.name);
        EXPECT_STREQ(kwf_KeywordTable[c.code][1], c.cnt);
        EXPECT_STREQ(kwf_KeywordTable[c.code][2], c.fmt);
    }
}

TEST(KeywordTable, EveryEntryIsWellFormed)
{
    int reserved = 0;
    for (int code = 0; code < KWF_NMB_KWD; code++) {
        SCOPED_TRACE(code);
        const char* name = kwf_KeywordTable[code][0];
        const char* cnt = kwf_KeywordTable[code][1];
        const char* fmt = kwf_KeywordTable[code][2];
        ASSERT_NE(name, nullptr);
        // The count column is either empty (the keyword has one line and no count) or "i" (a line
        // count precedes the lines).
        EXPECT_TRUE(strcmp(cnt, "") == 0 || strcmp(cnt, "i") == 0);
        EXPECT_GT(strlen(name), 0u);
        EXPECT_TRUE(isalpha((unsigned char)name[0]));
        reserved += !strcmp(name, "Reserved");
        // strspn equals strlen only when every letter of the format is one of "ircdshn"; an empty
        // format passes.
        EXPECT_EQ(strspn(fmt, "ircdshn"), strlen(fmt));
        // Names other than "Reserved" are unique: the ASCII index relies on it.
        if (strcmp(name, "Reserved")) {
            // Each name is compared only with lower codes, so each pair is checked once and the
            // first code keeps its name.
            for (int other = 0; other < code; other++)
                EXPECT_STRNE(kwf_KeywordTable[other][0], name);
        }
        // Solution formats belong to counted keywords only.
        if (!strcmp(fmt, "sr") || !strcmp(fmt, "hr")) {
            // "sr" and "hr" are the whole format of a solution keyword, not a prefix check.
            EXPECT_STREQ(cnt, "i");
        }
    }
    EXPECT_EQ(reserved, 5);
}

TEST(KeywordTable, ElementKeywordsHoldNodesPlusReference)
{
    struct Case {
        int code;
        int nodes;
    };
    const Case cases[] = {{5, 2},    {6, 3},    {7, 4},    {8, 4},   {9, 6},   {10, 8},
                          {24, 6},   {25, 3},   {27, 9},   {30, 10}, {33, 27}, {49, 5},
                          {86, 18},  {87, 14},  {88, 16},  {89, 25}, {90, 10}, {91, 15},
                          {92, 4},   {93, 5},   {96, 20},  {97, 35}, {98, 64}, {99, 125},
                          {100, 30}, {101, 55}, {102, 40}, {103, 75}};
    for (const Case& c : cases) {
        SCOPED_TRACE(kwf_KeywordTable[c.code][0]);
        EXPECT_STREQ(kwf_KeywordTable[c.code][1], "i");
        EXPECT_EQ(strspn(kwf_KeywordTable[c.code][2], "i"), strlen(kwf_KeywordTable[c.code][2]));
        // The format is all 'i' letters here, so letters() is its length: one integer per node
        // plus a trailing reference. For Edges (code 5, two nodes) the format is "iii", giving 3.
        EXPECT_EQ(letters(kwf_KeywordTable[c.code][2], 3), c.nodes + 1);
    }
    // Node-ordering keywords: one line per node, one int per lattice coordinate.
    for (int code = 127; code <= 154; code++) {
        SCOPED_TRACE(kwf_KeywordTable[code][0]);
        EXPECT_NE(strstr(kwf_KeywordTable[code][0], "Ordering"), nullptr);
        EXPECT_STREQ(kwf_KeywordTable[code][1], "i");
    }
}

} // namespace
