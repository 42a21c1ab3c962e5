// Integer block list and integer-key hash table.
#include "kwfile/kwfile.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Counts the blocks of a list by following Nxt until it reaches null.
int blockCount(const IntBlockList* lst)
{
    int n = 0;
    for (; lst; lst = lst->Nxt)
        n++;
    return n;
}

// The expected block counts imply 1024 values per block, e.g. 3000 = 1024 + 1024 + 952. The head
// block is the newest and the only one that can be partly filled; older blocks behind Nxt are
// full. ToArray returns the values in push order in memory the caller frees.
TEST(IntBlockList, PushAndToArrayKeepInsertionOrder)
{
    struct Case {
        int n;
        int blocks;
        int newest;
    };
    const Case cases[] = {
        {1, 1, 1}, {1023, 1, 1023}, {1024, 1, 1024}, {1025, 2, 1}, {3000, 3, 952}};
    for (const Case& c : cases) {
        SCOPED_TRACE("values " + std::to_string(c.n));
        IntBlockList* lst = nullptr; // a null list is empty; the first push starts it
        for (int i = 0; i < c.n; i++)
            lst = intlist_Push(7 * i - 5, lst);
        ASSERT_NE(lst, nullptr);
        EXPECT_EQ(blockCount(lst), c.blocks);
        EXPECT_EQ(lst->NmbInt, c.newest);
        for (const IntBlockList* b = lst->Nxt; b; b = b->Nxt)
            EXPECT_EQ(b->NmbInt, INTLIST_BLOCK);
        EXPECT_EQ(intlist_Count(lst), c.n);
        int32_t cnt = -1;
        int32_t* arr = intlist_ToArray(lst, &cnt);
        ASSERT_EQ(cnt, c.n);
        ASSERT_NE(arr, nullptr);
        for (int i = 0; i < c.n; i++)
            ASSERT_EQ(arr[i], 7 * i - 5) << "at " << i;
        free(arr);
        EXPECT_EQ(intlist_Free(lst), 0);
    }
}

// A null list and a freshly made empty list both give a null array and set the count to 0.
// Counting or freeing null is accepted.
TEST(IntBlockList, EmptyListsGiveNoArray)
{
    int32_t cnt = 99;
    EXPECT_EQ(intlist_ToArray(nullptr, &cnt), nullptr);
    EXPECT_EQ(cnt, 0);
    IntBlockList* lst = intlist_New();
    ASSERT_NE(lst, nullptr);
    EXPECT_EQ(lst->NmbInt, 0);
    EXPECT_EQ(lst->Nxt, nullptr);
    cnt = 99;
    EXPECT_EQ(intlist_ToArray(lst, &cnt), nullptr);
    EXPECT_EQ(cnt, 0);
    EXPECT_EQ(intlist_Count(nullptr), 0);
    EXPECT_EQ(intlist_Free(lst), 0);
    EXPECT_EQ(intlist_Free(nullptr), 0);
}

// Bucket counts are the largest power of two not above NmbObj, e.g. 1000 gives 512 and 3000000
// gives 2^21 = 2097152. NmbObj of 0 or below yields no table.
TEST(HashTable, BucketCountIsLargestPowerOfTwoNotAbove)
{
    struct Case {
        int32_t n;
        int32_t siz;
    };
    const Case cases[] = {
        {1, 1}, {2, 2}, {3, 2}, {4, 4}, {1000, 512}, {100000, 65536}, {3000000, 2097152}};
    for (const Case& c : cases) {
        SCOPED_TRACE("NmbObj " + std::to_string(c.n));
        HashTable* tab = hash_New(c.n, 10);
        ASSERT_NE(tab, nullptr);
        EXPECT_EQ(tab->Siz, c.siz);
        EXPECT_EQ(tab->NmbObj, 0);
        EXPECT_EQ(tab->NmbPol, 1);
        EXPECT_EQ(tab->KeyFac, 1);
        EXPECT_EQ(tab->ObjFac, 1);
        hash_Free(tab);
    }
    EXPECT_EQ(hash_New(0, 10), nullptr);
    EXPECT_EQ(hash_New(-4, 10), nullptr);
}

// With a second argument of 0, the key pool holds 1000 free ints and the free list holds 1001
// nodes, each with null Dat.
TEST(HashTable, DefaultPoolsHold1001NodesAnd1000Ints)
{
    HashTable* tab = hash_New(1000, 0);
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->Siz, 512);
    EXPECT_EQ(tab->KeyPol->Fre, 1000);
    EXPECT_EQ(tab->KeyPol->Use, 0);
    int nodes = 0;
    for (HashNode* n = tab->FreLst; n; n = n->Nxt) {
        EXPECT_EQ(n->Dat, nullptr);
        nodes++;
    }
    EXPECT_EQ(nodes, 1001);
    hash_Free(tab);
}

// The bucket numbers in this test follow 4 * k0 + k1 for two-int keys and 4 * k0 for one-int keys:
// {1, 2} lands in 6, {2, 1} in 9, {5} in 20. Find matches only entries with the same number of
// hashed ints.
TEST(HashTable, KeysLandInTheirBucketAndMatchOnlyWithSameCount)
{
    HashTable* tab = hash_New(64, 100);
    ASSERT_NE(tab, nullptr);
    const int32_t k12[] = {1, 2}, k21[] = {2, 1};
    HashNode* a = hash_Add(tab, 0, 2, 2, k12);
    HashNode* b = hash_Add(tab, 0, 2, 2, k21);
    EXPECT_EQ(tab->Buc[6], a); // 4*1 + 2
    EXPECT_EQ(tab->Buc[9], b); // 4*2 + 1
    EXPECT_EQ(hash_Find(tab, 0, 2, k12), a);
    EXPECT_EQ(hash_Find(tab, 0, 2, k21), b);
    // A one-int key never matches entries stored with two key ints.
    const int32_t k1[] = {1};
    EXPECT_EQ(hash_Find(tab, 0, 1, k1), nullptr);
    // Negative sums still land inside the table.
    const int32_t neg[] = {-7, -1, INT_MIN};
    HashNode* c = hash_Add(tab, 0, 3, 3, neg);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(hash_Find(tab, 0, 3, neg), c);
    // A key of one int hashes to 4*k0: bucket 4*5 = 20.
    const int32_t k5[] = {5};
    HashNode* d = hash_Add(tab, 0, 1, 1, k5);
    EXPECT_EQ(tab->Buc[20], d);
    EXPECT_EQ(tab->NmbObj, 4);
    hash_Free(tab);
}

// hash_Add arguments are type, ints stored, ints hashed, key. Here 3 ints are hashed and Key[3] is
// unhashed payload. An equal key does not replace the older entry; Find returns the newer one.
TEST(HashTable, DuplicatesCoexistAndTheLastAddedIsFound)
{
    HashTable* tab = hash_New(16, 0);
    const int32_t key[] = {3, 4, 5, 100}; // 3 key ints, 1 payload int
    HashNode* first = hash_Add(tab, 2, 4, 3, key);
    const int32_t key2[] = {3, 4, 5, 200};
    HashNode* second = hash_Add(tab, 2, 4, 3, key2);
    ASSERT_NE(first, second);
    EXPECT_EQ(hash_Find(tab, 2, 3, key), second);
    EXPECT_EQ(second->Key[3], 200);
    EXPECT_EQ(first->NmbInt, 4);
    EXPECT_EQ(first->NmbHsh, 3);
    EXPECT_EQ(first->Typ, 2);
    // Payload is changed in place through Key.
    second->Key[3] = 201;
    EXPECT_EQ(hash_Find(tab, 2, 3, key)->Key[3], 201);
    hash_Free(tab);
}

// Types 0 and -1 match an entry of any type; any other type matches only entries of that type,
// skipping newer entries of other types.
TEST(HashTable, TypeFilterOfFind)
{
    HashTable* tab = hash_New(8, 0);
    const int32_t key[] = {42};
    HashNode* t6 = hash_Add(tab, 6, 1, 1, key);
    struct Case {
        int8_t typ;
        HashNode* want;
    };
    const Case cases[] = {{0, t6}, {-1, t6}, {6, t6}, {5, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.typ));
        EXPECT_EQ(hash_Find(tab, c.typ, 1, key), c.want);
    }
    HashNode* t5 = hash_Add(tab, 5, 1, 1, key);
    EXPECT_EQ(hash_Find(tab, 6, 1, key), t6); // skips the newer type-5 entry
    EXPECT_EQ(hash_Find(tab, 5, 1, key), t5);
    EXPECT_EQ(hash_Find(tab, 0, 1, key), t5);
    hash_Free(tab);
}

// The first 1000 adds use up the 1000-int key pool. The 1001st opens a key pool of 200000 ints and
// takes the last of the 1001 pooled nodes. The 1002nd opens a node pool of 200001 nodes. The final
// loop checks that earlier nodes and their Key pointers still hold their values.
TEST(HashTable, PoolsGrowWithoutMovingNodesOrKeys)
{
    HashTable* tab = hash_New(1024, 1000); // 1001 nodes, 1000 ints
    std::vector<HashNode*> nodes;
    for (int32_t i = 0; i < 1000; i++)
        nodes.push_back(hash_Add(tab, 1, 1, 1, &i));
    EXPECT_EQ(tab->KeyPol->Fre, 0);
    EXPECT_EQ(tab->KeyPol->Nxt, nullptr);
    int32_t v = 1000;
    nodes.push_back(hash_Add(tab, 1, 1, 1, &v)); // 1001st: new key pool, last pooled node
    EXPECT_EQ(tab->KeyFac, 2);
    ASSERT_NE(tab->KeyPol->Nxt, nullptr);
    EXPECT_EQ(tab->KeyPol->Use + tab->KeyPol->Fre, 200000);
    EXPECT_EQ(tab->NmbPol, 1);
    EXPECT_EQ(tab->FreLst, nullptr);
    v = 1001;
    nodes.push_back(hash_Add(tab, 1, 1, 1, &v)); // 1002nd: new node pool
    EXPECT_EQ(tab->NmbPol, 2);
    EXPECT_EQ(tab->ObjFac, 2);
    int freeNodes = 0;
    for (HashNode* n = tab->FreLst; n; n = n->Nxt)
        freeNodes++;
    EXPECT_EQ(freeNodes, 200000); // 200001 nodes, one in use
    for (int32_t i = 0; i < (int32_t)nodes.size(); i++) {
        ASSERT_NE(nodes[i], nullptr);
        ASSERT_EQ(nodes[i]->Key[0], i);
        ASSERT_EQ(hash_Find(tab, 1, 1, &i), nodes[i]);
    }
    EXPECT_EQ(tab->NmbObj, 1002);
    hash_Free(tab);
}

// RemoveType returns how many entries it removed: 5 of type 3, and 0 for an absent type or a
// repeated call. NmbObj stays 10, yet the printout reports 6 objects (10 - 5 + 1), so PrintStats
// counts the entries still linked. A removed node heads FreLst and is reused first.
TEST(HashTable, RemoveTypeFreesListsAndRecyclesNodes)
{
    HashTable* tab = hash_New(4, 0);
    for (int32_t i = 0; i < 10; i++) {
        HashNode* n = hash_Add(tab, (int8_t)(i % 2 ? 3 : 4), 1, 1, &i);
        for (int k = 0; k < 1500; k++) // two blocks per entry: freed by the table
            n->Dat = intlist_Push(k, n->Dat);
    }
    EXPECT_EQ(hash_RemoveType(tab, 200), 0);
    EXPECT_EQ(hash_RemoveType(tab, 3), 5);
    EXPECT_EQ(hash_RemoveType(tab, 3), 0);
    EXPECT_EQ(tab->NmbObj, 10);
    for (int32_t i = 0; i < 10; i++)
        EXPECT_EQ(hash_Find(tab, 0, 1, &i) != nullptr, i % 2 == 0) << i;
    HashNode* head = tab->FreLst;
    int32_t v = 77;
    EXPECT_EQ(hash_Add(tab, 3, 1, 1, &v), head); // a removed node is reused
    testing::internal::CaptureStdout();
    hash_PrintStats(tab);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("    Number of objects    6 Table size 4\n"), std::string::npos) << out;
    hash_Free(tab);
}

// Keys 0, 2 and 4 share bucket 0 in a table of 8 and key 1 takes bucket 4. That gives 2
// collisions, 6 empty buckets and a maximum of 2. The mean is 2 collisions over the one colliding
// bucket; a lone entry prints nan, as 0/0 would.
TEST(HashTable, PrintStatsCountsCollisions)
{
    HashTable* tab = hash_New(8, 0);
    // Buckets: 0 gets three entries (keys 0, 2, 4 -> 0, 8, 16), 4 gets one (key 1).
    for (int32_t k : {0, 2, 4, 1}) {
        hash_Add(tab, 0, 1, 1, &k);
    }
    testing::internal::CaptureStdout();
    hash_PrintStats(tab);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "    Number of objects    4 Table size 8\n"
              "    Number of collisions 2\n"
              "    Number of empty box  6\n"
              "    Maximum number of collisons for a key 2\n"
              "    Mean    number of collisons for a key 2.00\n");
    hash_Free(tab);

    HashTable* lone = hash_New(8, 0);
    int32_t k = 3;
    hash_Add(lone, 0, 1, 1, &k);
    testing::internal::CaptureStdout();
    hash_PrintStats(lone);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("for a key nan\n"), std::string::npos) << out;
    hash_Free(lone);
}

// Every function takes a null table without crashing; the calls that return a value give null or
// 0.
TEST(HashTable, NullTableIsAccepted)
{
    int32_t k = 1;
    EXPECT_EQ(hash_Add(nullptr, 0, 1, 1, &k), nullptr);
    EXPECT_EQ(hash_Find(nullptr, 0, 1, &k), nullptr);
    EXPECT_EQ(hash_RemoveType(nullptr, 1), 0);
    EXPECT_EQ(hash_Free(nullptr), 0);
    hash_PrintStats(nullptr);
}

// The values include INT_MIN and INT_MAX, so the comparison must not overflow. It returns exactly
// -1, 0 or 1.
TEST(CompareInts, SortsAscendingOverTheWholeRange)
{
    std::vector<int32_t> v = {5, INT_MIN, -1, INT_MAX, 0, 5, -300};
    qsort(v.data(), v.size(), sizeof(int32_t), compareInts);
    EXPECT_EQ(v, (std::vector<int32_t>{INT_MIN, -300, -1, 0, 5, 5, INT_MAX}));
    int32_t a = 1, b = 2;
    EXPECT_EQ(compareInts(&a, &b), -1);
    EXPECT_EQ(compareInts(&b, &a), 1);
    EXPECT_EQ(compareInts(&a, &a), 0);
}

} // namespace
