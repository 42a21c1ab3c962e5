// The frame list of the batch mode and the names of its images.
#include <gtest/gtest.h>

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
