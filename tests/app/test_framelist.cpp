// The frame list of the batch mode and the names of its images.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "app/framelist.h"

namespace {

std::vector<std::string> readAll(const std::string& text)
{
    FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    std::vector<std::string> out;
    if (!f)
        return out;
    FrameListReader reader(f);
    MovieFrame frame;
    while (reader.next(frame))
        out.push_back(frame.mesh + "|" + frame.solution);
    fclose(f);
    return out;
}

TEST(FrameList, LinesToFrames)
{
    const std::string longName(3000, 'a');
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> frames;
    };
    const Case cases[] = {
        {"two words, one word", "a.mesh a.sol\nb.mesh\n", {"a.mesh|a.sol", "b.mesh|b.mesh"}},
        {"further words ignored", "m.mesh s.sol extra words\n", {"m.mesh|s.sol"}},
        {"lines without a word skipped", "\n   \n\t\na.mesh\n\n", {"a.mesh|a.mesh"}},
        {"blanks and tabs around words", "  a.mesh\t\tb.sol  \r\n", {"a.mesh|b.sol"}},
        {"last line without a line end",
         "a.mesh\nc.meshb c.solb",
         {"a.mesh|a.mesh", "c.meshb|c.solb"}},
        {"long line in one piece",
         longName + ".mesh " + longName + ".sol\n",
         {longName + ".mesh|" + longName + ".sol"}},
        {"empty file", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readAll(c.text), c.frames);
    }
}

// A name cut at a NUL byte would name another file ("x" for "x\0.mesh"):
// such a line is refused with its line number and the reading goes on.
TEST(FrameList, LinesHoldingANulByteAreRefused)
{
    const char list[] = "a.mesh\nx\0.mesh\ntet.mesh tet\0.sol\nb.mesh\n";
    const std::string text(list, sizeof list - 1);
    FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    ASSERT_NE(f, nullptr);
    FrameListReader reader(f);
    std::vector<std::string> frames;
    MovieFrame frame;
    testing::internal::CaptureStderr();
    while (reader.next(frame))
        frames.push_back(frame.mesh + "|" + frame.solution);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "ERROR: frame list line 2 holds a NUL byte: line skipped\n"
              "ERROR: frame list line 3 holds a NUL byte: line skipped\n");
    fclose(f);
    EXPECT_EQ(frames, (std::vector<std::string>{"a.mesh|a.mesh", "b.mesh|b.mesh"}));
    EXPECT_EQ(reader.refusedLines(), 2);
    EXPECT_EQ(reader.readError(), 0);
}

// A folder opens for reading but gives no line: the reader says why.
TEST(FrameList, AFolderIsAReadError)
{
    FILE* f = fopen(testing::TempDir().c_str(), "r");
    ASSERT_NE(f, nullptr);
    FrameListReader reader(f);
    MovieFrame frame;
    EXPECT_FALSE(reader.next(frame));
    EXPECT_EQ(reader.readError(), EISDIR);
    fclose(f);
}

TEST(FrameList, ImageNames)
{
    const char* cases[][2] = {
        {"a.sol", "a.png"},      {"b.mesh", "b.png"},     {"run.solb", "run.png"},
        {"x.mesh.sol", "x.png"}, {"y.sol.mesh", "y.png"}, {"dir/z.solb", "dir/z.png"},
        {"plain", "plain.png"},  {"a.meshb", "a.png"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(frameImageName(c[0]), c[1]) << c[0];
}

} // namespace
