// Grouping entities by reference, with topologically invalid ones set apart.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "meshlib/meshlib.h"

namespace {

struct Groups {
    int nbrRef = -1;
    int* refs = nullptr;
    ReferenceGroup* groups = nullptr;
    ~Groups()
    {
        orv_FreeReferenceGroups(groups, nbrRef);
        free(refs);
    }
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
    int n = (int)refs.size() - 1;
    const int* firstRow = nodes.empty() ? nullptr : &nodes[nbrNod];
    const int* lastRow = nodes.empty() ? nullptr : &nodes[n * nbrNod];
    g.groups = orv_SortEntitiesByReference(typ, nbrVer, n, firstRow, lastRow, &refs[1], &refs[n],
                                           &g.nbrRef, &g.refs, status);
}

TEST(Grouping, ReferencesAscendingWithTheirEntities)
{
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
    int* refs = reinterpret_cast<int*>(&nbrRef);
    int one = 1;
    EXPECT_EQ(orv_SortEntitiesByReference(4, 3, 0, &one, &one, &one, &one, &nbrRef, &refs, st),
              nullptr);
    EXPECT_EQ(nbrRef, 0);
    EXPECT_EQ(refs, nullptr);

    std::vector<int> ref = {1, 2};
    EXPECT_EQ(orv_SortEntitiesByReference(4, 3, 2, &one, &one, &ref[1], &ref[0], &nbrRef, &refs, st),
              nullptr);
    EXPECT_STRNE(st, "-");
    EXPECT_EQ(orv_SortEntitiesByReference(4, 3, 2, &one, &one, &ref[0], &ref[1], nullptr, &refs, st),
              nullptr);
}

TEST(Grouping, ManyReferencesGrowTheTable)
{
    // 5000 triangles, reference i % 1000 in descending order of first use
    const int n = 5000;
    std::vector<int> nodes((size_t)(n + 1) * 3, 2);
    std::vector<int> refs(n + 1);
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

} // namespace
