// The reference statistics when the face table cannot grow. This executable
// is linked with the C allocator's malloc and calloc wrapped (see
// CMakeLists.txt), so that a test can refuse every large block while the
// routine runs: the face table's next pool is then out of reach.
#include <gtest/gtest.h>

#include <cstddef>
#include <sstream>
#include <string>

#include "geometry/geometry.h"
#include "testmesh.h"

namespace {

// Blocks of at least this many bytes are refused while armed. The face
// table's pools grow by 200000 entries at a time, far above it; every other
// block of the small test mesh stays far below.
const size_t kRefusedSize = size_t(1) << 19;
bool gRefuseLargeBlocks = false;

bool refused(size_t bytes) { return gRefuseLargeBlocks && bytes >= kRefusedSize; }

} // namespace

extern "C" {
void* __real_malloc(size_t size);
void* __real_calloc(size_t count, size_t size);

void* __wrap_malloc(size_t size) { return refused(size) ? nullptr : __real_malloc(size); }

void* __wrap_calloc(size_t count, size_t size)
{
    return count != 0 && refused(count * size) ? nullptr : __real_calloc(count, size);
}
}

namespace {

// One cell of reference 1 in a corner of a 4 x 4 x 4 grid of tetrahedra
// whose other cells carry reference 2: the faces of reference 1 fit the
// table's first pool, those of reference 2 do not.
TEST(ReferenceStatistics, AFaceTableThatCannotGrowIsAFailureNotACount)
{
    testmesh::Builder b =
        testmesh::tetGrid(4, 1.0, [](int i, int j, int k) { return i + j + k == 0 ? 1 : 2; });
    testmesh::Mesh m(b.build());
    OrvStatus st = "";
    int nbrRef = 0;
    int* refs = nullptr;
    // The record's reference hash is made beforehand: it is a large block.
    ASSERT_EQ(orv_GetReferenceList(m.get(), ORV_TYP_TETRAHEDRON, &nbrRef, &refs, st), 0) << st;
    free(refs);
    ASSERT_EQ(nbrRef, 2);

    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    gRefuseLargeBlocks = true;
    const int res = orv_PrintReferenceStatistics(m.get(), st);
    gRefuseLargeBlocks = false;
    const std::string err = testing::internal::GetCapturedStderr();
    std::istringstream out(testing::internal::GetCapturedStdout());

    EXPECT_EQ(res, 2);
    EXPECT_STREQ(st, "Allocation failed for the face table of reference 2\n");
    EXPECT_NE(err.find("  ## HASHTABLE FATAL ERROR: FULL HASH TABLE"), std::string::npos) << err;
    // Reference 1 is reported in full: its cell has 8 vertices and the 12
    // triangles of the cube's faces on its boundary. Reference 2 gets its
    // tetrahedron count and no count made from a table that lost faces.
    std::string line;
    ASSERT_TRUE(std::getline(out, line));
    EXPECT_EQ(line, "  reference          1          6 tets. ");
    for (int i = 0; i < 5; i++)
        ASSERT_TRUE(std::getline(out, line));
    ASSERT_TRUE(std::getline(out, line));
    EXPECT_EQ(line, "  Number of Vertex         8 ");
    ASSERT_TRUE(std::getline(out, line));
    EXPECT_EQ(line, "  Number of boundary faces 12 ");
    ASSERT_TRUE(std::getline(out, line));
    EXPECT_EQ(line, "  reference          2        378 tets. ");
    EXPECT_FALSE(std::getline(out, line)) << line;

    // With memory to spare the same record is counted in full.
    testing::internal::CaptureStdout();
    EXPECT_EQ(orv_PrintReferenceStatistics(m.get(), st), 0) << st;
    const std::string full = testing::internal::GetCapturedStdout();
    EXPECT_NE(full.find("  Number of boundary faces"), full.rfind("  Number of boundary faces"));
}

} // namespace
