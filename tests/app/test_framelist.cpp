// The frame list of the batch mode and the names of its images.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "app/framelist.h"
#include "scene/textwords.h"

namespace {

// The frames of a list as "mesh|solution", then "failed" when the reader
// gave up on the list, and what it printed.
std::vector<std::string> readAll(const std::string& text, std::string* printed = nullptr)
{
    FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    std::vector<std::string> out;
    if (!f)
        return out;
    testing::internal::CaptureStdout();
    FrameListReader reader(f);
    MovieFrame frame;
    while (reader.next(frame))
        out.push_back(frame.mesh + "|" + frame.solution);
    if (reader.failed())
        out.push_back("failed");
    const std::string said = testing::internal::GetCapturedStdout();
    if (printed)
        *printed = said;
    fclose(f);
    return out;
}

TEST(FrameList, LinesToFrames)
{
    const std::string longName(3000, 'a');
    const std::string longestName(kMaxTextLine - 6, 'a');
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
        {"a line of the longest length",
         longestName + " b.sol\nc.mesh\n",
         {longestName + "|b.sol", "c.mesh|c.mesh"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string printed;
        EXPECT_EQ(readAll(c.text, &printed), c.frames);
        EXPECT_EQ(printed, "");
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

// A longer line (a file of one endless line, as a device gives) ends the
// list with one line: the frames before it stay, none after it is read, and
// the reader says that it failed.
TEST(FrameList, ALongerLineEndsTheList)
{
    std::string printed;
    EXPECT_EQ(readAll("a.mesh\n" + std::string(kMaxTextLine + 1, 'x') + "\nb.mesh\n", &printed),
              (std::vector<std::string>{"a.mesh|a.mesh", "failed"}));
    EXPECT_EQ(printed, "  ## ERROR: orvex.movie: LINE LONGER THAN " + std::to_string(kMaxTextLine) +
                           " CHARACTERS: READING STOPS \n");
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
