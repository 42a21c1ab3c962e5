// Fixture of tests that work with files: each test runs in a fresh empty
// folder under the build tree, made the current directory for its duration.
#ifndef BELUNE_TESTS_APP_SCRATCHDIR_H
#define BELUNE_TESTS_APP_SCRATCHDIR_H

#include <gtest/gtest.h>

#include <string>

class ScratchDir : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Writes text to name (relative to the folder); fails the test on error.
    void writeFile(const std::string& name, const std::string& text);
    std::string dir; // absolute path of the folder

private:
    std::string m_previous;
};

#endif
