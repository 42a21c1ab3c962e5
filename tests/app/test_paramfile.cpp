// The parameter-file reader: one table of files, each row the file's text,
// the settings it changes and the lines it prints; then the file-name
// lookup order.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "app/paramfile.h"
#include "scene/textwords.h"
#include "scratchdir.h"

namespace {

// The box stored in the settings before each read, standing for the mesh's own box. changed()
// compares bbox with it rather than with a default, so a row lists "bbox=" only when the file
// replaced at least one of its six values. For example, "boundingbox 0 1 5 x 7 8" keeps 2 -3 3
// from here.
const double6 kMeshBox = {-1, 1, -2, 2, -3, 3};

// The settings that differ from the defaults, one "name=value" per field.
std::string changed(const LoadSettings& s, int displayField)
{
    // Default-constructed settings: every field below is compared with this copy, so the result
    // names only what the file altered, and a file with no keyword gives an empty string.
    const LoadSettings d;
    std::string out;
    char buf[256];
    // Joins items with one space and none in front, so rows can state the exact string. Item order
    // comes from the order of the checks below, not from the file, which is why "isolines 12 ...
    // colormap jet" gives "cm=7 iso=1,...".
    auto add = [&](const char* text) { out += (out.empty() ? "" : " ") + std::string(text); };
    // Only the palette flag is compared; when it moved, the five user values are shown with it, so
    // "palette 0 1 2 3 4" gives "Pal=1[0 1 2 3 4]".
    if (s.Pal != d.Pal) {
        snprintf(buf, sizeof buf, "Pal=%d[%g %g %g %g %g]", s.Pal, s.usrPal[0], s.usrPal[1],
                 s.usrPal[2], s.usrPal[3], s.usrPal[4]);
        add(buf);
    }
    // One item per user cut plane, centre then normal; nine significant digits tell
    // single-precision values apart, so a plane stored through float shows its rounding.
    for (int i = 0; i < s.NbrUsrCut(); i++) {
        snprintf(buf, sizeof buf, "cut=(%.9g %.9g %.9g|%.9g %.9g %.9g)", s.ctr[i][0], s.ctr[i][1],
                 s.ctr[i][2], s.nor[i][0], s.nor[i][1], s.nor[i][2]);
        add(buf);
    }
    if (s.nbrIso != d.nbrIso)
        add(("nbrIso=" + std::to_string(s.nbrIso)).c_str());
    // Seventeen digits show a double exactly, so a width stored through float is visible: 0.1
    // prints as 0.10000000149011612.
    if (s.IsoWid != d.IsoWid) {
        snprintf(buf, sizeof buf, "IsoWid=%.17g", s.IsoWid);
        add(buf);
    }
    if (s.cm != d.cm)
        add(("cm=" + std::to_string(s.cm)).c_str());
    // With %.9g a float-rounded 0.1 shows as 0.100000001, as in the single-precision row.
    if (s.bbox != kMeshBox) {
        snprintf(buf, sizeof buf, "bbox=%.9g %.9g %.9g %.9g %.9g %.9g", s.bbox[0], s.bbox[1],
                 s.bbox[2], s.bbox[3], s.bbox[4], s.bbox[5]);
        add(buf);
    }
    // Values joined by commas without spaces after one "iso=", e.g. "isolines 3 -1 0 0.5" gives
    // "iso=-1,0,0.5".
    if (s.NbrUsrIso() > 0) {
        std::string iso = "iso=";
        for (int i = 0; i < s.NbrUsrIso(); i++) {
            snprintf(buf, sizeof buf, "%s%g", i ? "," : "", s.UsrIsoVal[i]);
            iso += buf;
        }
        add(iso.c_str());
    }
    // The caller starts the field at 1, so only another value is listed; "displayfield 0" leaves
    // it at 1.
    if (displayField != 1)
        add(("field=" + std::to_string(displayField)).c_str());
    return out;
}

// One parameter file of the table; name labels failures through SCOPED_TRACE.
struct Row {
    const char* name;
    std::string text;    // the file, written as m.orvex
    std::string changes; // what changed(...) gives afterwards
    std::string printed; // standard output after the "opened" line
};

std::string repeat(char c, size_t n) { return std::string(n, c); }

// Five thousand characters: the table expects such a word read whole, as an unknown word, as a
// colour-map name and as a refused width value.
const std::string kLongWord = repeat('w', 5000);
// Exactly kMaxTextWord characters: still read as a word, and skipped as unknown.
const std::string kLongestWord = repeat('w', kMaxTextWord);
// One character past the limit, made of digits so that only its length, not its spelling, can get
// it refused; it stops the reading with kStopLine.
const std::string kTooLongWord = repeat('7', kMaxTextWord + 1);
// The only line printed when a too-long word stops the reading; no line about the keyword it
// followed is added.
const std::string kStopLine = "  ## ERROR: ORVEX: WORD LONGER THAN " +
                              std::to_string(kMaxTextWord) + " CHARACTERS: READING STOPS \n";

// The line printed when a keyword's real value is refused; key is the keyword, word the refused
// text as it was read.
std::string realErr(const std::string& key, const std::string& word)
{
    return "  ## ERROR: ORVEX: " + key + ": ERROR WHILE READING DOUBLE VALUE(" + word + ")\n";
}

// Rows show two kinds of failure. A refused integer, or a refused iso-line width, puts the field
// back to its default (9 sub-iso-lines, field 1, width 1.0) and ends the reading. A refused
// palette, plane, box or iso value keeps what was read before, and reading goes on. For "cutplane
// 3 1 2 3 0 0 1 4 5 y ..." the first plane is kept, the partial second is dropped, and the
// following colormap jet still gives cm=7.
const Row kRows[] = {
    {"no keyword", "hello 1 2 3\n# a comment 0.5\n", "", ""},
    {"every keyword",
     "cutplane 1 0.5 0 0 1 0 0\nnumberofsubisolines 4\nisolineswidth 2.5\n"
     "palette 0 1 2 3 4\ndisplayfield 2\nboundingbox 0 1 0 2 0 3\ncolormap jet\n",
     "Pal=1[0 1 2 3 4] cut=(0.5 0 0|1 0 0) nbrIso=4 IsoWid=2.5 cm=7 bbox=0 1 0 2 0 3 field=2",
     "  Display Solution Field 2 \n  Jet colormap used\n"},
    {"isolines values", "isolines 3 -1 0 0.5", "iso=-1,0,0.5", ""},
    {"keywords in any case", "PALETTE 0 0.25 0.5 0.75 1\nColorMap ViRiDiS\n",
     "Pal=1[0 0.25 0.5 0.75 1] cm=6", "  Viridis colormap used\n"},
    {"values rounded to single precision", "isolineswidth 0.1 boundingbox 0.1 1 0 1 0 1",
     "IsoWid=0.10000000149011612 bbox=0.100000001 1 0 1 0 1", ""},
    {"bad palette value: palette free, reading goes on", "palette 0 0.25 x 0.75 1 colormap jet",
     "cm=7",
     "  ## ERROR: ORVEX: palette: ERROR WHILE READING DOUBLE VALUE(x)\n  Jet colormap used\n"},
    {"sub-iso-lines capped at 9", "numberofsubisolines 20", "", ""},
    {"negative sub-iso-lines kept", "numberofsubisolines -3", "nbrIso=-3", ""},
    {"bad sub-iso-lines: 9 and stop", "numberofsubisolines 4 numberofsubisolines 2.5 colormap jet",
     "", "  ## ERROR: ORVEX: numberofsubisolines: ERROR WHILE READING INTEGER VALUE(2.5)\n"},
    {"display field 0 is field 1", "displayfield 0", "", "  Display Solution Field 1 \n"},
    {"bad display field: 1 and stop", "displayfield 3 displayfield two colormap jet", "",
     "  Display Solution Field 3 \n"
     "  ## ERROR: ORVEX: displayfield: ERROR WHILE READING INTEGER VALUE(two)\n"},
    {"integer out of range", "displayfield 99999999999 colormap jet", "",
     "  ## ERROR: ORVEX: displayfield: ERROR WHILE READING INTEGER VALUE(99999999999)\n"},
    {"unknown colour map", "colormap Sunset", "", "  unknow colormap ! sunset\n"},
    {"colour map word missing", "colormap", "", ""},
    {"bad iso-line width: 1.0 and stop", "isolineswidth 3 isolineswidth wide colormap jet", "",
     "  ## ERROR: ORVEX: isolineswidth: ERROR WHILE READING DOUBLE VALUE(wide)\n"},
    {"bad cut-plane count: no plane and stop", "cutplane 1 1 2 3 0 0 1 cutplane x colormap jet", "",
     "  ## ERROR: ORVEX: cutplane: ERROR WHILE READING INTEGER VALUE(x)\n"},
    {"bad plane value: whole planes kept, reading goes on",
     "cutplane 3 1 2 3 0 0 1  4 5 y 0 1 0  colormap jet", "cut=(1 2 3|0 0 1) cm=7",
     "  ## ERROR: ORVEX: cutplane: ERROR WHILE READING DOUBLE VALUE(y)\n  Jet colormap used\n"},
    {"huge plane count, two planes in the file", "cutplane 2000000000 1 2 3 0 0 1 4 5 6 1 0 0",
     "cut=(1 2 3|0 0 1) cut=(4 5 6|1 0 0)", "  ## ERROR: ORVEX: cutplane: MISSING DOUBLE VALUE \n"},
    {"zero and negative counts give nothing", "cutplane 0 isolines -4 colormap jet", "cm=7",
     "  Jet colormap used\n"},
    {"missing iso-line count", "isolines", "",
     "  ## ERROR: ORVEX: isolines: MISSING INTEGER VALUE \n"},
    {"huge iso-line count", "isolines 2147483647 1 2", "iso=1,2",
     "  ## ERROR: ORVEX: isolines: MISSING DOUBLE VALUE \n"},
    {"at most nine iso values", "isolines 12 1 2 3 4 5 6 7 8 9 10 11 12 colormap jet",
     "cm=7 iso=1,2,3,4,5,6,7,8,9",
     "  ## WARNING: ORVEX: isolines: only the first 9 values are kept \n  Jet colormap used\n"},
    {"bad box value: values before it replace the box's", "boundingbox 0 1 5 x 7 8",
     "bbox=0 1 5 2 -3 3", "  ## ERROR: ORVEX: boundingbox: ERROR WHILE READING DOUBLE VALUE(x)\n"},
    {"number with trailing characters", "isolineswidth 2.5mm", "",
     "  ## ERROR: ORVEX: isolineswidth: ERROR WHILE READING DOUBLE VALUE(2.5mm)\n"},
    {"last word without a line end", "displayfield 4", "field=4", "  Display Solution Field 4 \n"},
    {"tabs and carriage returns separate words", "colormap\tjet\r\nnumberofsubisolines\t2\r\n",
     "nbrIso=2 cm=7", "  Jet colormap used\n"},
    {"long words", kLongWord + " colormap " + kLongWord + " isolineswidth " + kLongWord, "",
     "  unknow colormap ! " + kLongWord +
         "\n  ## ERROR: ORVEX: isolineswidth: ERROR WHILE READING DOUBLE VALUE(" + kLongWord +
         ")\n"},
    {"non-finite reals and reals beyond single precision are refused",
     "boundingbox 0 nan 5 6 7 8 boundingbox -inf inf 0 1 0 1 palette 0 1 2 3 1e400 colormap jet",
     "cm=7 bbox=0 1 -2 2 -3 3",
     realErr("boundingbox", "nan") + realErr("boundingbox", "-inf") + realErr("palette", "1e400") +
         "  Jet colormap used\n"},
    {"the same in iso values, planes and the iso-line width",
     "isolines 3 1 nan 2 cutplane 1 0 0 0 1 -inf 0 numberofsubisolines 2 isolineswidth 1e39",
     "nbrIso=2 iso=1",
     realErr("isolines", "nan") + realErr("cutplane", "-inf") + realErr("isolineswidth", "1e39")},
    {"a word of the longest length is skipped", kLongestWord + " colormap jet", "cm=7",
     "  Jet colormap used\n"},
    {"a longer word ends the reading", "colormap jet " + kTooLongWord + " numberofsubisolines 2",
     "cm=7", "  Jet colormap used\n" + kStopLine},
    {"a longer value counts as missing, without its line",
     "isolineswidth 3 isolineswidth " + kTooLongWord + " colormap jet", "", kStopLine},
};

// Adds nothing to ScratchDir; its writeFile places the files that the reader then finds under
// relative names.
class ParameterFile : public ScratchDir { };

TEST_F(ParameterFile, TableOfFiles)
{
    // Each row overwrites m.orvex and reads into fresh settings, so nothing read for one row
    // reaches the next.
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        writeFile("m.orvex", row.text);
        LoadSettings s;
        // The box a mesh would give; entries the file does not replace keep these values, which
        // changed() then does not list.
        s.bbox = kMeshBox;
        // The display field is passed by reference beside the settings; 1 is what changed() treats
        // as unchanged.
        int field = 1;
        // Every line the reader prints goes to standard output, captured from before the call so
        // it can be compared whole.
        testing::internal::CaptureStdout();
        // The mesh name only leads to m.orvex; no mesh file is written here.
        readParameterFile("m.mesh", s, field);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(changed(s, field), row.changes);
        // Each read opens m.orvex first, so its OPENED line comes before the row's own lines.
        EXPECT_EQ(out, "  % m.orvex OPENED\n" + row.printed);
    }
}

TEST_F(ParameterFile, LookupOrder)
{
    struct Case {
        std::string mesh;
        std::string expectOpened; // empty: none
    };
    // The parameter file named after the mesh, found from "wing.mesh", "wing.meshb" and plain
    // "wing" alike.
    writeFile("wing.orvex", "colormap jet");
    // A folder whose name holds ".mesh" does not cut the mesh's name.
    ASSERT_EQ(mkdir("run.mesh.d", 0755), 0);
    writeFile("run.mesh.d/wing.orvex", "colormap jet");
    // Fallbacks when no file is named after the mesh: DEFAULT.orvex is tried before Default.orvex,
    // as the removals below show, and their different colour maps tell which one was read.
    writeFile("DEFAULT.orvex", "colormap magma");
    writeFile("Default.orvex", "colormap plasma");
    // Over three thousand characters with no matching file: the lookup still falls through to
    // DEFAULT.orvex instead of failing.
    const std::string longName = repeat('n', 3000) + ".mesh";
    const Case steps[] = {
        {"wing.mesh", "wing.orvex"}, {"wing.meshb", "wing.orvex"},
        {"wing", "wing.orvex"},      {"other.mesh", "DEFAULT.orvex"},
        {longName, "DEFAULT.orvex"}, {"run.mesh.d/wing.meshb", "run.mesh.d/wing.orvex"},
    };
    for (const Case& c : steps) {
        SCOPED_TRACE(c.mesh.substr(0, 40));
        LoadSettings s;
        int field = 1;
        testing::internal::CaptureStdout();
        readParameterFile(c.mesh, s, field);
        const std::string out = testing::internal::GetCapturedStdout();
        // Only the first printed line, the OPENED line, is compared; no step here has an empty
        // expectOpened, so each one opens a file.
        EXPECT_EQ(out.substr(0, out.find('\n') + 1), "  % " + c.expectOpened + " OPENED\n");
    }
    // With DEFAULT.orvex gone, the same mesh name reaches Default.orvex.
    std::remove("DEFAULT.orvex");
    LoadSettings s;
    int field = 1;
    testing::internal::CaptureStdout();
    readParameterFile("other.mesh", s, field);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "  % Default.orvex OPENED\n  Plasma colormap used\n");
    // Plasma is colour map 5, beside jet 7 and viridis 6 in the table.
    EXPECT_EQ(s.cm, 5);
    std::remove("Default.orvex");
    testing::internal::CaptureStdout();
    // With neither fallback left and no other.orvex, only the warning line is printed and no file
    // is opened.
    readParameterFile("other.mesh", s, field);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "  %% WARNING: NO PARAMETER FILE FOUND. USE DEFAULT VALUES\n");
}

// A folder, a device or a fifo under a parameter file's name is refused with
// one line, at once, and the next name is tried.
TEST_F(ParameterFile, OnlyRegularFilesAreRead)
{
    // A link to a character device: following the name would give an endless stream of zero bytes.
    ASSERT_EQ(symlink("/dev/zero", "m.orvex"), 0);
    // A fifo with no writer: a plain open for reading would wait for one, and the expected output
    // shows it refused instead.
    ASSERT_EQ(mkfifo("DEFAULT.orvex", 0600), 0);
    ASSERT_EQ(mkdir("Default.orvex", 0700), 0);
    LoadSettings s;
    int field = 1;
    testing::internal::CaptureStdout();
    readParameterFile("m.mesh", s, field);
    // Each non-regular name gets its own line, in lookup order, and the search goes on to the next
    // name, ending in the warning.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "  ## ERROR: ORVEX: m.orvex: NOT A REGULAR FILE \n"
              "  ## ERROR: ORVEX: DEFAULT.orvex: NOT A REGULAR FILE \n"
              "  ## ERROR: ORVEX: Default.orvex: NOT A REGULAR FILE \n"
              "  %% WARNING: NO PARAMETER FILE FOUND. USE DEFAULT VALUES\n");
    // Turning Default.orvex into a regular file makes the third name usable; the first two are
    // still refused before it.
    ASSERT_EQ(rmdir("Default.orvex"), 0);
    writeFile("Default.orvex", "colormap jet");
    testing::internal::CaptureStdout();
    readParameterFile("m.mesh", s, field);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "  ## ERROR: ORVEX: m.orvex: NOT A REGULAR FILE \n"
              "  ## ERROR: ORVEX: DEFAULT.orvex: NOT A REGULAR FILE \n"
              "  % Default.orvex OPENED\n  Jet colormap used\n");
    // The same settings served the first read too; reading jet now sets cm to 7.
    EXPECT_EQ(s.cm, 7);
}

} // namespace
