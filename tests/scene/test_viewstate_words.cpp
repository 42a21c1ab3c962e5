// Reading the words of view-state files: one table of files with what each
// sets and the lines it prints; then the opening that the viewer's text
// files share.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>

#include "render/drawtypes.h"
#include "scene/textwords.h"
#include "scene/viewstate.h"

namespace {

// One line per value the file set, in a fixed order.
std::string describe(const ViewStateValues& v)
{
    std::ostringstream s;
    // Prints nothing for a value the file left unset. A set value prints its name and then n
    // components, so absence and presence can be told apart in the text.
    auto vec = [&s](const char* name, const auto& o, int n) {
        if (!o)
            return;
        s << name;
        for (int i = 0; i < n; i++)
            s << ' ' << (*o)[i];
        s << '\n';
    };
    auto one = [&s](const char* name, const auto& o) {
        if (o)
            s << name << ' ' << *o << '\n';
    };
    if (v.windowSize)
        s << "size " << v.windowSize->width() << ' ' << v.windowSize->height() << '\n';
    vec("center", v.center, 3);
    // The scalar part prints first, so "rotation 0 0 0 1" is a quaternion with scalar 0 and z
    // equal to 1.
    if (v.rotation)
        s << "rotation " << v.rotation->scalar() << ' ' << v.rotation->x() << ' ' << v.rotation->y()
          << ' ' << v.rotation->z() << '\n';
    vec("axis", v.axis, 3);
    vec("translation", v.translation, 3);
    vec("plane", v.cutPlane, 4);
    one("show", v.showCutPlane);
    one("fovy", v.fovy);
    one("sol", v.solOn);
    one("iso", v.isoOn);
    one("pal", v.palOn);
    one("line", v.lineOn);
    one("tess", v.tessOn);
    one("tesslevel", v.tessLevel);
    one("shamod", v.shaMod);
    one("renmod", v.renMod);
    one("wiresiz", v.wireSiz);
    // Each hidden entry is a pair of draw type and reference; for example, "Triangle 1" prints as
    // "hidden 6 1".
    for (const auto& h : v.hidden)
        s << "hidden " << h.first << ' ' << h.second << '\n';
    return s.str();
}

struct Read {
    std::string values;
    std::string printed;
};

Read readText(const std::string& text)
{
    // fmemopen takes a non-const buffer, so the text is copied. An empty string passes nullptr
    // instead of &copy[0], and since f may then be null, the fclose below is guarded.
    std::string copy = text;
    FILE* f = fmemopen(copy.empty() ? nullptr : &copy[0], copy.size(), "r");
    ViewStateValues v;
    // The reader's error lines go to standard output, and they are captured around this one call
    // only, so each case's printed text holds just its own messages.
    testing::internal::CaptureStdout();
    orv_ReadViewStateWords(f, v);
    Read r;
    r.printed = testing::internal::GetCapturedStdout();
    r.values = describe(v);
    if (f)
        fclose(f);
    return r;
}

const char* kIntErr = "  ## ERROR: ORVEX: %s: ERROR WHILE READING INTEGER VALUE(%s)\n";

// Fills a two-%s error format with the key and the word; the 512-byte buffer is ample for the keys
// and words used here.
std::string line(const char* format, const std::string& key, const std::string& word = "")
{
    char buf[512];
    snprintf(buf, sizeof buf, format, key.c_str(), word.c_str());
    return buf;
}
std::string realErr(const std::string& key, const std::string& word)
{
    return line("  ## ERROR: ORVEX: %s: ERROR WHILE READING DOUBLE VALUE(%s)\n", key, word);
}

// Built from kMaxTextWord, so the expected text follows the limit if it changes.
const std::string kStopLine = "  ## ERROR: ORVEX: WORD LONGER THAN " +
                              std::to_string(kMaxTextWord) + " CHARACTERS: READING STOPS \n";

TEST(ViewStateWords, FilesSetWhatTheyHoldAndReportWhatTheyCannot)
{
    // The 1000-character word sits in a case that expects no output, so the table depends on
    // kMaxTextWord being at least 1000.
    const std::string longWord(1000, 'q');
    const std::string longestWord(kMaxTextWord, 'q');
    // Made of digits so that it would parse as a number; this shows that the length limit stops
    // the reading even where a value is expected.
    const std::string tooLong(kMaxTextWord + 1, '7');
    // Among the ranges, fovy is clamped to 1e-07..179, tesslevel to 1..125, shamod to 0..3 and
    // wiresiz to at least 0. PALON 7 becomes 1, while renmod -5 is kept as given. In the first
    // hidden case the lower-case "triangle" is no name, so the list ends there and "Edge 3" is
    // never read, while the fovy after it is still read.
    struct Case {
        const char* what;
        std::string text;
        std::string values;
        std::string printed;
    } cases[] = {
        {"only the field of view", "fovy 30", "fovy 30\n", ""},
        {"keywords in any case, unknown words skipped",
         "junk FoVy 20\nSOLON 1 isoOn 0 PALON 7 lineon 0 tesson 1 renmod -5 " + longWord,
         "fovy 20\nsol 1\niso 0\npal 1\nline 0\ntess 1\nrenmod -5\n", ""},
        {"a word ended by the end of the file counts", "\n\n  showcutplane\n 1", "show 1\n", ""},
        {"the last value given wins", "fovy 10 fovy 12", "fovy 12\n", ""},
        {"ranges are enforced", "tesslevel 300 shamod -4 fovy 500 wiresiz -1 windowsize 0 600",
         "fovy 179\ntesslevel 125\nshamod 0\nwiresiz 0\n", ""},
        {"lower ends", "tesslevel 0 shamod 9 fovy 0", "fovy 1e-07\ntesslevel 1\nshamod 3\n", ""},
        {"the rotation is normalised, a zero one ignored", "rotation 0 0 0 2 rotation 0 0 0 0",
         "rotation 0 0 0 1\n", ""},
        {"a tiny rotation is scaled before it is normalised", "rotation 1e-20 0 0 0",
         "rotation 1 0 0 0\n", ""},
        {"components near the largest float", "rotation 3e38 0 3e38 0",
         "rotation 0.707107 0 0.707107 0\n", ""},
        {"components below single precision", "rotation 0 1e-45 0 1e-50", "rotation 0 1 0 1e-05\n",
         ""},
        {"a bad real drops the group and reading goes on after it",
         "rotation 1 0 0 word 2 axis 0 1 0", "axis 0 1 0\n", realErr("rotation", "word")},
        {"non-finite and out-of-range reals are errors",
         "center 1 2 inf translation nan 0 0 cutplaneequation 1 0 0 1e60 axis 1 1 1",
         "axis 1 1 1\n",
         realErr("center", "inf") + realErr("translation", "nan") +
             realErr("cutplaneequation", "1e60")},
        {"a value cut by the end of the file is missing", "cutplaneequation 1 2 3", "",
         "  ## ERROR: ORVEX: cutplaneequation: MISSING DOUBLE VALUE \n"},
        {"a bad window size is skipped, reading goes on", "windowsize 12x 600 fovy 9", "fovy 9\n",
         line(kIntErr, "windowsize", "12x")},
        {"a window size", "WindowSize 640 480", "size 640 480\n", ""},
        {"a bad switch ends the reading", "solon x isoon 1", "", line(kIntErr, "solon", "x")},
        {"a bad field of view ends the reading", "fovy nan solon 1", "", realErr("fovy", "nan")},
        {"a missing field of view", "fovy", "", "  ## ERROR: ORVEX: fovy: MISSING DOUBLE VALUE \n"},
        {"a switch cut by the end of the file", "tesslevel", "",
         "  ## ERROR: ORVEX: tesslevel: MISSING INTEGER VALUE \n"},
        {"hidden names keep their case; a bad name ends the list",
         "numberofhiddenobjects 3 Triangle 1 triangle 2 Edge 3 fovy 5", "fovy 5\nhidden 6 1\n", ""},
        {"the names that are no draw type", "NumberOfHiddenObjects 2 Unknown 1 Solution 2", "", ""},
        {"a reference that is not an integer ends the list",
         "numberofhiddenobjects 2 SrfTriangleP2 4 Edge x1 fovy 5", "fovy 5\nhidden 55 4\n", ""},
        {"a huge count sizes nothing", "numberofhiddenobjects 2000000000 CutQuadrilateralQ4 -2",
         "hidden 45 -2\n", ""},
        {"a bad count ends the reading", "numberofhiddenobjects many fovy 5", "",
         line(kIntErr, "numberofhiddenobjects", "many")},
        {"an empty file", "", "", ""},
        {"a word of the longest length is read", longestWord + " fovy 3", "fovy 3\n", ""},
        {"a longer word ends the reading", "fovy 5 " + tooLong + " solon 1", "fovy 5\n", kStopLine},
        {"a longer value ends it without a missing-value line",
         "palon 1 wiresiz " + tooLong + " solon 1", "pal 1\n", kStopLine},
        {"the same inside the hidden objects",
         "numberofhiddenobjects 2 Edge 1 Edge " + tooLong + " fovy 4", "hidden 2 1\n", kStopLine},
    };
    // Each case starts from fresh values and a fresh capture, so nothing carries over from the
    // case before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Read r = readText(c.text);
        EXPECT_EQ(r.values, c.values);
        EXPECT_EQ(r.printed, c.printed);
    }
}

TEST(ViewStateWords, ManyHiddenObjectsAreReadWhole)
{
    // Two spaces separate each name from its reference, and 300 entries go well past any small
    // fixed count; all of them must arrive with no message.
    std::string text = "NumberOfHiddenObjects 300\n";
    for (int i = 0; i < 300; i++)
        text += "SrfQuadrilateral  " + std::to_string(i) + "\n";
    const Read r = readText(text);
    EXPECT_EQ(r.printed, "");
    EXPECT_EQ(std::count(r.values.begin(), r.values.end(), '\n'), 300);
    // SrfQuadrilateral is draw type 58, and the last reference is 299.
    EXPECT_NE(r.values.find("hidden 58 299\n"), std::string::npos);
}

TEST(ViewStateWords, EveryNamedDrawTypeIsFoundByItsName)
{
    for (int t = 0; t < ORV_NBR_DRAW_TYPES; t++) {
        // pop_back drops the last character of drawTypeName's text before the lookup. The lookup
        // must match the bare name; as the check below shows, it refuses a trailing space.
        // "Unknown" has an index but maps to -1.
        std::string name = drawTypeName(t);
        name.pop_back();
        SCOPED_TRACE(name);
        EXPECT_EQ(orv_DrawTypeOfName(name), name == "Unknown" ? -1 : t);
    }
    EXPECT_EQ(orv_DrawTypeOfName("Triangle "), -1);
    EXPECT_EQ(orv_DrawTypeOfName(""), -1);
}

// The opening shared by the viewer's text files: a regular file (also
// through a link) is opened; a folder, a device and a fifo are refused before
// a byte is read, without blocking; a missing name is only missing.
TEST(TextFiles, OnlyRegularFilesAreOpened)
{
    // mkdtemp overwrites the Xs in place, so folder then holds the real directory path, which is
    // used again at the cleanup.
    char folder[] = "/tmp/belune-textfiles-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string d = folder;
    FILE* w = fopen((d + "/plain").c_str(), "w");
    ASSERT_NE(w, nullptr);
    fputs("fovy 30\n", w);
    fclose(w);
    ASSERT_EQ(symlink((d + "/plain").c_str(), (d + "/link").c_str()), 0);
    // A link to /dev/zero would feed endless bytes, and an unopened fifo would block; both must be
    // refused before any read.
    ASSERT_EQ(symlink("/dev/zero", (d + "/zero").c_str()), 0);
    ASSERT_EQ(mkfifo((d + "/fifo").c_str(), 0600), 0);
    ASSERT_EQ(mkdir((d + "/folder").c_str(), 0700), 0);
    struct Case {
        const char* name;
        bool opened, notRegular;
    } cases[] = {
        {"plain", true, false},     {"link", true, false},   {"zero", false, true},
        {"fifo", false, true},      {"folder", false, true}, {"missing", false, false},
        {"/dev/null", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = c.name[0] == '/' ? c.name : d + "/" + c.name;
        // The flag starts as the opposite of the expected result, so every case proves that the
        // function really writes it, whether true or false.
        bool notRegular = !c.notRegular;
        FILE* f = orv_OpenRegularFile(path.c_str(), &notRegular);
        EXPECT_EQ(f != nullptr, c.opened);
        EXPECT_EQ(notRegular, c.notRegular);
        // Files that open, the link included, must read back the plain file's one value.
        if (f) {
            ViewStateValues v;
            orv_ReadViewStateWords(f, v);
            EXPECT_EQ(describe(v), "fovy 30\n");
            fclose(f);
        }
    }
    // The files and links go with unlink and the directories with rmdir, the inner folder first so
    // that the temporary directory is empty when removed.
    for (const char* name : {"plain", "link", "zero", "fifo"})
        unlink((d + "/" + name).c_str());
    rmdir((d + "/folder").c_str());
    rmdir(folder);
}

} // namespace
