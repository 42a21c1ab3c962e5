// Cut elements per reference with the kind's references kept by the caller.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "geometry/geometry.h"
#include "testmesh.h"

namespace {

using Lists = std::vector<std::vector<int>>;

Lists takeLists(int n, int* cnt, int** lst)
{
    Lists out;
    for (int k = 0; k < n; k++) {
        EXPECT_NE(lst[k], nullptr); // an array also when nothing is cut
        out.emplace_back(lst[k], lst[k] + cnt[k]);
        free(lst[k]);
    }
    free(lst);
    free(cnt);
    return out;
}

// Moving planes through a grid of several references, with an invalid
// element: the kept references give the lists of the grouping routine.
TEST(CutGroups, KeptReferencesGiveTheListsOfTheGroupingRoutine)
{
    testmesh::Builder b =
        testmesh::tetGrid(4, 4.0, [](int i, int j, int k) { return (i + 2 * j + k) % 3 - 1; });
    b.addElement(7, {1, 2, 3, 9999}, 7); // invalid: a group without valid element
    testmesh::Mesh m(b.build());
    OrvStatus st;
    const double first[4] = {1, 0, 0, 2};
    int nbrRef = 0, *refs = nullptr, *cnt = nullptr, **lst = nullptr;
    ASSERT_EQ(orv_GetCutEntitiesByReference(m.get(), first, 7, &nbrRef, &refs, &cnt, &lst, st), 0);
    ASSERT_EQ(nbrRef, 4);
    EXPECT_EQ(std::vector<int>(refs, refs + 4), (std::vector<int>{-1, 0, 1, 7}));
    free(refs);
    takeLists(nbrRef, cnt, lst);
    const double planes[][4] = {{1, 0, 0, 2}, {0, 1, 0, 0.5}, {1, 1, 1, 6.1}, {0, 0, 1, -3}};
    for (const auto& p : planes) {
        SCOPED_TRACE(p[3]);
        int n = 0, *c = nullptr, **l = nullptr;
        ASSERT_EQ(orv_GetCutEntitiesByReference(m.get(), p, 7, &n, &refs, &c, &l, st), 0);
        free(refs);
        const Lists want = takeLists(n, c, l);
        const int kept[4] = {-1, 0, 1, 7};
        ASSERT_EQ(orv_GetCutEntitiesOfReferences(m.get(), p, 7, 4, kept, &c, &l, st), 0);
        EXPECT_EQ(takeLists(4, c, l), want);
    }
}

TEST(CutGroups, UnlistedReferencesAndEmptyGroupings)
{
    testmesh::Mesh m(testmesh::hexGrid(2, 2.0, [](int i, int, int) { return i + 1; }).build());
    OrvStatus st;
    const double plane[4] = {0, 1, 0, 0.5}; // the cells of the first row in y
    int* cnt = nullptr;
    int** lst = nullptr;
    // Only reference 2 kept: the cut elements of reference 1 are left out.
    const int two[1] = {2};
    ASSERT_EQ(orv_GetCutEntitiesOfReferences(m.get(), plane, 10, 1, two, &cnt, &lst, st), 0);
    EXPECT_EQ(takeLists(1, cnt, lst), (Lists{{2, 6}}));
    // No reference kept: nothing made.
    cnt = reinterpret_cast<int*>(1);
    ASSERT_EQ(orv_GetCutEntitiesOfReferences(m.get(), plane, 10, 0, two, &cnt, &lst, st), 0);
    EXPECT_EQ(cnt, nullptr);
    EXPECT_EQ(lst, nullptr);
    // A kind without elements: empty lists of the kept references.
    const int refs[2] = {1, 2};
    ASSERT_EQ(orv_GetCutEntitiesOfReferences(m.get(), plane, 7, 2, refs, &cnt, &lst, st), 0);
    EXPECT_EQ(takeLists(2, cnt, lst), (Lists{{}, {}}));
    EXPECT_EQ(orv_GetCutEntitiesOfReferences(nullptr, plane, 10, 2, refs, &cnt, &lst, st), 2);
    EXPECT_EQ(orv_GetCutEntitiesOfReferences(m.get(), plane, 10, 2, refs, nullptr, &lst, st), 2);
}

} // namespace
