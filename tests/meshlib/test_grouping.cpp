// Grouping entities by reference, with topologically invalid ones set apart.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "meshlib/meshlib.h"
#include "tests/support/crafted_refs.h"

namespace {

// Owns what one grouping call returns. The destructor passes groups with nbrRef to
// orv_FreeReferenceGroups and frees refs, so every test stores the call's outputs here and keeps
// no other copy.
struct Groups {
    int nbrRef = -1;
    int* refs = nullptr;
    ReferenceGroup* groups = nullptr;
    ~Groups()
    {
        orv_FreeReferenceGroups(groups, nbrRef);
        free(refs);
    }
    // Copies group g's valid entity numbers, in the order the call stored them, so whole lists
    // compare with one EXPECT_EQ; invalid does the same for the set-apart ones.
    std::vector<int> valid(int g) const
    {
        return std::vector<int>(groups[g].validEntities,
                                groups[g].validEntities + groups[g].nbrValid);
    }
    std::vector<int> invalid(int g) const
    {
        return std::vector<int>(groups[g].invalidEntities,
                                groups[g].invalidEntities + groups[g].nbrInvalid);
    }
};

// Groups entities 1..n of a record-layout array (slot 0 unused).
void groupRecordArrays(Groups& g, int typ, int nbrVer, int nbrNod, const std::vector<int>& nodes,
                       const std::vector<int>& refs, char* status)
{
    // refs carries an unused slot 0, so {0, 5, 2, 5, 9} gives n = 4. The row and reference
    // pointers address entities 1 and n, and the call takes each stride from the distance between
    // them. Empty nodes passes null rows.
    int n = (int)refs.size() - 1;
    const int* firstRow = nodes.empty() ? nullptr : &nodes[nbrNod];
    const int* lastRow = nodes.empty() ? nullptr : &nodes[n * nbrNod];
    g.groups = orv_SortEntitiesByReference(typ, nbrVer, n, firstRow, lastRow, &refs[1], &refs[n],
                                           &g.nbrRef, &g.refs, status);
}

TEST(Grouping, ReferencesAscendingWithTheirEntities)
{
    // Each row lists the distinct references in ascending order and, for each, its entities in
    // ascending order. In "mixed", references 5, 2, 5, 9 on entities 1..4 give 2 -> {2}, 5 -> {1,
    // 3}, 9 -> {4}.
    struct Row {
        const char* name;
        std::vector<int> refs; // slot 0 unused
        std::vector<int> sortedRefs;
        std::vector<std::vector<int>> valid;
    } rows[] = {
        {"one entity", {0, 8}, {8}, {{1}}},
        {"mixed", {0, 5, 2, 5, 9}, {2, 5, 9}, {{2}, {1, 3}, {4}}},
        {"negative and zero", {0, 0, -3, 0, 7, -3}, {-3, 0, 7}, {{2, 5}, {1, 3}, {4}}},
        {"one reference", {0, 4, 4, 4, 4}, {4}, {{1, 2, 3, 4}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        int n = (int)row.refs.size() - 1;
        // Every node is 1 and nbrVer below is 1, so all nodes lie in 1..nbrVer and nothing may be
        // set apart.
        std::vector<int> nodes((size_t)(n + 1) * 3, 1); // every triangle valid
        Groups g;
        OrvStatus st;
        groupRecordArrays(g, 4, 1, 3, nodes, row.refs, st);
        ASSERT_NE(g.groups, nullptr);
        ASSERT_EQ(g.nbrRef, (int)row.sortedRefs.size());
        for (int i = 0; i < g.nbrRef; i++) {
            EXPECT_EQ(g.refs[i], row.sortedRefs[i]);
            EXPECT_EQ(g.valid(i), row.valid[i]);
            EXPECT_EQ(g.groups[i].nbrInvalid, 0);
        }
    }
}

TEST(Grouping, InvalidEntitiesAreSetApart)
{
    // 4 vertices; triangle 2 has node 0, triangle 3 node 5, triangle 5 is
    // the only one of reference 9 and invalid: its group still exists.
    std::vector<int> nodes = {0, 0, 0, 1, 2, 3, 1, 0, 3, 4, 5, 1, 2, 3, 4, -1, 2, 3};
    std::vector<int> refs = {0, 1, 1, 2, 2, 9};
    Groups g;
    OrvStatus st;
    groupRecordArrays(g, 4, 4, 3, nodes, refs, st);
    ASSERT_EQ(g.nbrRef, 3);
    EXPECT_EQ(g.valid(0), std::vector<int>({1}));
    EXPECT_EQ(g.invalid(0), std::vector<int>({2}));
    EXPECT_EQ(g.valid(1), std::vector<int>({4}));
    EXPECT_EQ(g.invalid(1), std::vector<int>({3}));
    // Reference 9 has no valid entity but still keeps its place in refs, so a group exists for
    // each reference present.
    EXPECT_EQ(g.valid(2), std::vector<int>());
    EXPECT_EQ(g.invalid(2), std::vector<int>({5}));
}

TEST(Grouping, OnlyTheElementsNodesAreChecked)
{
    // P2 edges (3 nodes) laid out with a stride of 4 ints: the 4th int of a
    // row is not a node and may hold anything.
    std::vector<int> rows = {1, 2, 3, -99, 2, 3, 9, -99, 3, 1, 2, 12345};
    std::vector<int> refs = {7, 7, 7};
    Groups g;
    OrvStatus st;
    // Rows at offsets 0 and 8 over three entities give a stride of (8 - 0) / (3 - 1) = 4 ints.
    // Edge 2 holds node 9 > nbrVer = 3 and is set apart, while -99 and 12345 are never read as
    // nodes.
    g.groups = orv_SortEntitiesByReference(11, 3, 3, &rows[0], &rows[8], &refs[0], &refs[2],
                                           &g.nbrRef, &g.refs, st);
    ASSERT_EQ(g.nbrRef, 1);
    EXPECT_EQ(g.valid(0), std::vector<int>({1, 3}));
    EXPECT_EQ(g.invalid(0), std::vector<int>({2}));
}

TEST(Grouping, InterleavedReferences)
{
    // references taken every third int: the stride comes from the addresses
    std::vector<int> recs = {3, 0, 0, 1, 0, 0, 3, 0, 0};
    Groups g;
    OrvStatus st;
    // Kind 1 goes with null node pointers. References at offsets 0 and 6 over 3 entities give
    // stride 3 and read 3, 1, 3, so reference 1 holds entity 2 and reference 3 holds entities 1
    // and 3.
    g.groups = orv_SortEntitiesByReference(1, 3, 3, nullptr, nullptr, &recs[0], &recs[6], &g.nbrRef,
                                           &g.refs, st);
    ASSERT_EQ(g.nbrRef, 2);
    EXPECT_EQ(g.refs[0], 1);
    EXPECT_EQ(g.valid(0), std::vector<int>({2}));
    EXPECT_EQ(g.valid(1), std::vector<int>({1, 3}));
}

TEST(Grouping, CornersWithAMissingVertexAreInvalid)
{
    std::vector<int> corVer = {0, 1, 7, 2};
    std::vector<int> corRef = {0, 3, 0, 3};
    Groups g;
    OrvStatus st;
    // One node per corner with nbrVer = 2: corner 2 names vertex 7 and is set apart under
    // reference 0, while corners 1 and 3 stay valid under reference 3.
    groupRecordArrays(g, 2, 2, 1, corVer, corRef, st);
    ASSERT_EQ(g.nbrRef, 2);
    EXPECT_EQ(g.refs[0], 0);
    EXPECT_EQ(g.invalid(0), std::vector<int>({2}));
    EXPECT_EQ(g.valid(1), std::vector<int>({1, 3}));
}

TEST(Grouping, EmptyAndBadArguments)
{
    OrvStatus st = "-";
    int nbrRef = 5;
    // refs starts non-null, so the checks below show that a call over zero entities writes both
    // outputs.
    int* refs = reinterpret_cast<int*>(&nbrRef);
    int one = 1;
    EXPECT_EQ(orv_SortEntitiesByReference(4, 3, 0, &one, &one, &one, &one, &nbrRef, &refs, st),
              nullptr);
    EXPECT_EQ(nbrRef, 0);
    EXPECT_EQ(refs, nullptr);

    std::vector<int> ref = {1, 2};
    // Here the last reference's address lies before the first's; the call returns null and
    // replaces the "-" status text.
    EXPECT_EQ(
        orv_SortEntitiesByReference(4, 3, 2, &one, &one, &ref[1], &ref[0], &nbrRef, &refs, st),
        nullptr);
    EXPECT_STRNE(st, "-");
    EXPECT_EQ(
        orv_SortEntitiesByReference(4, 3, 2, &one, &one, &ref[0], &ref[1], nullptr, &refs, st),
        nullptr);
}

TEST(Grouping, ManyReferencesGrowTheTable)
{
    // 5000 triangles, reference i % 1000 in descending order of first use
    const int n = 5000;
    std::vector<int> nodes((size_t)(n + 1) * 3, 2);
    std::vector<int> refs(n + 1);
    // i = 1 gives 999 and i = 1000 gives 1000, so each of the 1000 references falls on 5 entities.
    // All nodes are 2 within nbrVer = 2, so all of them are valid.
    for (int i = 1; i <= n; i++)
        refs[i] = 1000 - (i % 1000);
    Groups g;
    OrvStatus st;
    groupRecordArrays(g, 4, 2, 3, nodes, refs, st);
    ASSERT_EQ(g.nbrRef, 1000);
    for (int r = 0; r < 1000; r++) {
        ASSERT_EQ(g.refs[r], r + 1);
        ASSERT_EQ(g.groups[r].nbrValid, 5);
        // entity i carries reference 1000 - (i % 1000)
        EXPECT_EQ(1000 - (g.groups[r].validEntities[0] % 1000), r + 1);
        for (int k = 1; k < 5; k++)
            EXPECT_LT(g.groups[r].validEntities[k - 1], g.groups[r].validEntities[k]);
    }
}

TEST(Grouping, SameGroupsWhateverTheReferences)
{
    const int n = 3000;
    // A fixed-seed linear congruential generator gives the same references and nodes on every run.
    uint32_t x = 7;
    auto next = [&x]() {
        x = x * 1664525u + 1013904223u;
        return x;
    };
    const std::vector<int> chosen = oneBucketReferences(1000);
    struct Row {
        const char* name;
        std::vector<int> refs; // entity j at j + 1, slot 0 unused
    } rows[] = {{"few, narrow", {}},
                {"every entity its own", {}},
                {"full int range", {}},
                {"extremes", {}},
                {"chosen for one hash bucket", {}}};
    for (Row& row : rows)
        row.refs.assign(n + 1, 0);
    for (int j = 1; j <= n; j++) {
        // The five rows spread the references differently: -3..3, all distinct from 2999 down to
        // 0, the whole 32-bit range, only INT_MIN, INT_MAX, 0 and -1, and values from
        // oneBucketReferences(1000).
        rows[0].refs[j] = (int)(next() % 7) - 3;
        rows[1].refs[j] = n - j;
        rows[2].refs[j] = (int)next();
        const int extremes[4] = {INT_MIN, INT_MAX, 0, -1};
        rows[3].refs[j] = extremes[next() % 4];
        rows[4].refs[j] = chosen[next() % chosen.size()];
    }
    // Every tenth triangle has a vertex outside 1..nbrVer.
    const int nbrVer = 50;
    std::vector<int> nodes((size_t)(n + 1) * 3);
    // Node 1 of each triangle with j % 10 == 0 is nbrVer + 1 = 51, outside 1..50, so exactly those
    // triangles must be set apart. Other nodes are drawn in 1..50.
    for (int j = 1; j <= n; j++)
        for (int k = 0; k < 3; k++)
            nodes[(size_t)j * 3 + k] =
                j % 10 == 0 && k == 1 ? nbrVer + 1 : 1 + (int)(next() % nbrVer);

    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // std::map keeps its keys ascending, matching the order of refs, and j only grows, so each
        // expected list is in ascending entity order too.
        std::map<int, std::pair<std::vector<int>, std::vector<int>>> want;
        for (int j = 1; j <= n; j++) {
            auto& lists = want[row.refs[j]];
            (j % 10 == 0 ? lists.second : lists.first).push_back(j);
        }
        Groups g;
        OrvStatus st;
        groupRecordArrays(g, 4, nbrVer, 3, nodes, row.refs, st);
        ASSERT_NE(g.groups, nullptr);
        ASSERT_EQ(g.nbrRef, (int)want.size());
        int i = 0;
        for (const auto& w : want) {
            ASSERT_EQ(g.refs[i], w.first);
            EXPECT_EQ(g.valid(i), w.second.first);
            EXPECT_EQ(g.invalid(i), w.second.second);
            i++;
        }
    }
}

TEST(Grouping, ByteReferencesInAnyRecord)
{
    // The general form: 8-bit references inside a packed record, nodes at an
    // odd byte offset.
    struct Rec {
        int8_t ref;
        char nodes[8];
    };
    Rec recs[4];
    const int8_t refs[4] = {-128, 127, -128, 5};
    const int nodes[4][2] = {{1, 2}, {2, 3}, {0, 1}, {3, 1}};
    for (int j = 0; j < 4; j++) {
        recs[j].ref = refs[j];
        // The nodes sit at byte offset 1 of each record, where an int may be misaligned, so they
        // are written with memcpy.
        memcpy(recs[j].nodes, nodes[j], sizeof(nodes[j]));
    }
    Groups g;
    // Both strides are sizeof(Rec). The expected groups fit one-byte signed references, two nodes
    // per entity and vertices 1..3: record 3 names vertex 0 and is set apart under -128, which
    // sorts before 5 and 127.
    g.groups = orv_GroupByReference(4, &recs[0].ref, sizeof(Rec), 1, recs[0].nodes, sizeof(Rec), 2,
                                    3, &g.nbrRef, &g.refs);
    ASSERT_EQ(g.nbrRef, 3);
    EXPECT_EQ(std::vector<int>(g.refs, g.refs + 3), std::vector<int>({-128, 5, 127}));
    EXPECT_EQ(g.valid(0), std::vector<int>({1}));
    EXPECT_EQ(g.invalid(0), std::vector<int>({3}));
    EXPECT_EQ(g.valid(1), std::vector<int>({4}));
    EXPECT_EQ(g.valid(2), std::vector<int>({2}));
}

} // namespace
