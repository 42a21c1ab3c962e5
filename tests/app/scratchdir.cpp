/*
 * Gives each test its own folder under the test work directory, named by suite and test, emptied
 * and made the current directory in SetUp; TearDown returns to the earlier directory, and
 * writeFile puts input files in that folder.
 */
#include "scratchdir.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>

void ScratchDir::SetUp()
{
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    dir = std::string(BELUNE_TEST_WORK_DIR) + "/scratch/" + info->test_suite_name() + "." +
          info->name();
    // Removed first, so files left by an earlier run of the same test cannot change its result.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    char cwd[4096];
    // When getcwd fails, "." is kept, so TearDown still has a path to return to.
    m_previous = getcwd(cwd, sizeof cwd) ? cwd : ".";
    ASSERT_EQ(chdir(dir.c_str()), 0);
}

void ScratchDir::TearDown()
{
    if (chdir(m_previous.c_str()) != 0)
        ADD_FAILURE() << "cannot return to " << m_previous;
}

void ScratchDir::writeFile(const std::string& name, const std::string& text)
{
    FILE* f = fopen(name.c_str(), "wb");
    ASSERT_NE(f, nullptr) << name;
    EXPECT_EQ(fwrite(text.data(), 1, text.size(), f), text.size());
    fclose(f);
}
