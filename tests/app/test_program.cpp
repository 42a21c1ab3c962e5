// The belune program's command-line modes, each run as a child process in
// its own folder under an X display, with the lines it prints and its exit
// code; the batch mode's frames read back from their PNG files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "childprocess.h"
#include "gl_scene.h"
#include "meshlib/meshlib.h"
#include "render/colormaps.h"
#include "scene/textwords.h"
#include "scratchdir.h"
#include "stb_reader.h"
#include "testmeshes.h"
#include "xkeys.h"

namespace {

const std::string kProgram = BELUNE_PROGRAM;
const std::string kHint =
    "  To use belune, please specify a mesh after \" belune -in \" in command line\n";

class Program : public ScratchDir {
protected:
    ChildResult run(const std::vector<std::string>& args, const std::string& stopAfter = "")
    {
        return runChild(kProgram, args, dir, stopAfter);
    }
    // Two planar meshes: a 2 x 0.5 rectangle of two triangles with a vertex
    // field, and a unit square of one quadrilateral.
    void writeMeshes()
    {
        writeFile(
            "band.mesh",
            "MeshVersionFormatted 2\nDimension 2\nVertices\n4\n0 0 0\n2 0 0\n2 0.5 0\n0 0.5 0\n"
            "Triangles\n2\n1 2 3 1\n1 3 4 1\nEnd\n");
        writeFile("band.sol",
                  "MeshVersionFormatted 2\nDimension 2\nSolAtVertices\n4\n1 1\n0\n1\n1\n0\nEnd\n");
        writeFile("square.mesh",
                  "MeshVersionFormatted 2\nDimension 2\nVertices\n4\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n"
                  "Quadrilaterals\n1\n1 2 3 4 3\nEnd\n");
    }
    // Files the writers left in the folder under a temporary name.
    std::vector<std::string> temporaries() const { return filesStartingWith(dir, ".belune-"); }
};

mode_t permissions(const char* path)
{
    struct stat st;
    return stat(path, &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST_F(Program, HelpPrintsItsLinesAndEnds)
{
    const ChildResult r = run({"-h"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const std::string help = "  Launching help \n  \n" + kHint +
                             " \n  For more information, see the README of belune.\n \n";
    ASSERT_GE(r.out.size(), help.size()) << r.out;
    EXPECT_EQ(r.out.substr(r.out.size() - help.size()), help);
    // The window drew its first frame before: the banner is there.
    EXPECT_NE(r.out.find("ORVEX, Release 4"), std::string::npos);
}

TEST_F(Program, EmptyWindowModes)
{
    const std::vector<std::vector<std::string>> commands = {{}, {"-in"}, {"-unknown"}};
    for (const auto& args : commands) {
        SCOPED_TRACE(args.empty() ? "no argument" : args[0]);
        const ChildResult r = run(args, kHint);
        EXPECT_TRUE(r.stopped) << r.out << r.err;
        EXPECT_NE(r.out.find("  Nothing to display !\n" + kHint), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("OPENED"), std::string::npos);
    }
}

TEST_F(Program, MeshWindows)
{
    writeMeshes();
    writeFile("band.data", "SolOn\n1\n");
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::vector<std::string> lines; // in this order
    } cases[] = {
        {"one window per mesh, the first with a view-state file",
         {"-in", "band.mesh", "square"},
         {"  %% band.mesh OPENED\n", "  %% band.sol OPENED\n", "  DATA FILE FOUND \n",
          "  opening band.data \n", "  %% square.mesh OPENED\n",
          " orv_OpenSolution failed error "}},
        {"a named solution; further words ignored",
         {"-in", "square.mesh", "-sol", "band.sol", "x.mesh"},
         {"  %% square.mesh OPENED\n", "  %% band.sol OPENED\n"}},
        {"\"-sol\" without a name is a second mesh",
         {"-in", "band.mesh", "-sol"},
         {"  %% band.mesh OPENED\n", "  %% band.sol OPENED\n", " orv_OpenMesh failed error "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ChildResult r = run(c.args, c.lines.back());
        EXPECT_TRUE(r.stopped) << r.out << r.err;
        size_t at = 0;
        for (const std::string& line : c.lines) {
            at = r.out.find(line, at);
            EXPECT_NE(at, std::string::npos) << line << " in\n" << r.out;
            if (at == std::string::npos)
                break;
        }
    }
}

TEST_F(Program, DescendingPaletteEndsTheProgram)
{
    writeMeshes();
    writeFile("band.orvex", "palette 4 3 2 1 0\n");
    const ChildResult r = run({"-in", "band.mesh"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find(" Please provide a correct palette\n"), std::string::npos) << r.err;
}

TEST_F(Program, MovieWithoutFrameListFails)
{
    const ChildResult r = run({"-movie"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.out.find("  Launching movie frames generator\n\n"
                         "  no file orvex.movie found \n"
                         "  Please specify your sequence of meshes and solution in a file named "
                         "\"orvex.movie\" \n"),
              std::string::npos)
        << r.out;
}

TEST_F(Program, MovieWritesOneImagePerFrame)
{
    writeMeshes();
    writeFile("orvex.movie", "band.mesh band.sol\n\n   \nsquare.mesh\n");
    const ChildResult r = run({"-movie"});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("screen shot done in file : band.png"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("screen shot done in file : square.png"), std::string::npos) << r.out;

    // The band is 4 times wider than high: in the default planar view it
    // spans the window's width and a band around the middle row.
    StbImage band(dir + "/band.png");
    ASSERT_TRUE(band.ok());
    EXPECT_EQ(band.width(), 800);
    EXPECT_EQ(band.height(), 600);
    auto white = [](const unsigned char* p) { return p[0] == 255 && p[1] == 255 && p[2] == 255; };
    EXPECT_FALSE(white(band.at(400, 300)));
    EXPECT_FALSE(white(band.at(100, 300)));
    EXPECT_TRUE(white(band.at(400, 120)));
    EXPECT_TRUE(white(band.at(400, 480)));
    EXPECT_TRUE(white(band.at(5, 300)));

    StbImage square(dir + "/square.png");
    ASSERT_TRUE(square.ok());
    EXPECT_EQ(square.width(), 800);
    EXPECT_FALSE(white(square.at(400, 300)));
    EXPECT_TRUE(white(square.at(5, 300)));
}

// One straight P3 tetrahedron: corners, two nodes per edge, one per face.
std::string p3TetrahedronText()
{
    const double c[4][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    std::vector<std::array<double, 3>> v;
    for (const auto& p : c)
        v.push_back({p[0], p[1], p[2]});
    const int edges[6][2] = {{0, 1}, {1, 2}, {2, 0}, {0, 3}, {1, 3}, {2, 3}};
    for (const auto& e : edges)
        for (double t : {1.0 / 3, 2.0 / 3})
            v.push_back({c[e[0]][0] + t * (c[e[1]][0] - c[e[0]][0]),
                         c[e[0]][1] + t * (c[e[1]][1] - c[e[0]][1]),
                         c[e[0]][2] + t * (c[e[1]][2] - c[e[0]][2])});
    const int faces[4][3] = {{1, 2, 3}, {0, 2, 3}, {0, 1, 3}, {0, 1, 2}};
    for (const auto& f : faces)
        v.push_back({(c[f[0]][0] + c[f[1]][0] + c[f[2]][0]) / 3,
                     (c[f[0]][1] + c[f[1]][1] + c[f[2]][1]) / 3,
                     (c[f[0]][2] + c[f[1]][2] + c[f[2]][2]) / 3});
    std::string s = "MeshVersionFormatted 2\nDimension 3\nVertices\n20\n";
    char line[96];
    for (const auto& p : v) {
        snprintf(line, sizeof line, "%.17g %.17g %.17g 0\n", p[0], p[1], p[2]);
        s += line;
    }
    s += "TetrahedraP3\n1\n";
    for (int i = 1; i <= 20; i++)
        s += std::to_string(i) + " ";
    return s + "1\nEnd\n";
}

// Looking down the z axis at the shown plane -z = -0.5, which keeps the
// half below it, with the field z shown, unshaded, without wire lines: the
// caps lie in the plane, where the field is 0.5, the middle of the palette
// [0, 1]; the faces of a cut and the boundary lie at other heights and show
// other colours.
TEST_F(Program, MovieCappingCapsEachFrame)
{
    const TetGrid g = tetGrid(5, [](int, int, int) { return 1; });
    writeFile("cube.mesh", meshText(g, false));
    writeFile("cube.sol", vertexFieldText(g, [](double, double, double z) { return z; }));
    writeFile("p3.mesh", p3TetrahedronText());
    writeFile("orvex.movie", "cube.mesh cube.sol\np3.mesh\n");
    writeFile("orvex.data", "Rotation\n1 0 0 0\nShowCutPlane\n1\nCutPlaneEquation\n0 0 -1 -0.5\n"
                            "Fovy\n25\nSolOn\n1\nShaMod\n3\nLineOn\n0\n");
    const ChildResult r = run({"-moviecapping"});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("  Launching movie capping frames generator\n"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("CutPlane Equation 0.000000 0.000000 -1.000000 -0.500000 \n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("  Palette set to [0 0.25 0.5 0.75 1]\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("screen shot done in file : cube.png"), std::string::npos) << r.out;
    // The P3 frame is drawn without caps, once the refusal is said.
    EXPECT_NE(r.out.find("Capping not done for element  P3 Tetrahedra     of degree > 1 \n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("screen shot done in file : p3.png"), std::string::npos) << r.out;
    StbImage cube(dir + "/cube.png");
    ASSERT_TRUE(cube.ok());
    ASSERT_EQ(cube.width(), 800);
    ASSERT_EQ(cube.height(), 600);
    // The section spans 451 pixels around the window's centre (a field of
    // view of 25 degrees at the distance 3); its middle 350 x 350 pixels are
    // all caps, of the middle colour of the rainbow map (5 entries).
    const float* middle = ColorMaps[ORV_CM_RAINBOW] + 3 * 2;
    int caps = 0, others = 0;
    for (int y = 125; y < 475; y++)
        for (int x = 225; x < 575; x++) {
            const unsigned char* p = cube.at(x, y);
            bool cap = true;
            for (int k = 0; k < 3; k++)
                cap = cap && std::abs(p[k] - std::lround(middle[k] * 255)) <= 2;
            (cap ? caps : others)++;
        }
    EXPECT_EQ(others, 0) << caps << " pixels of caps";
}

TEST_F(Program, MovieFrameThatCannotBeWrittenFails)
{
    writeMeshes();
    // The image of this frame would go into a folder that does not exist.
    writeFile("orvex.movie", "band.mesh nowhere/band.sol\nsquare.mesh\n");
    const ChildResult r = run({"-movie"});
    EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
    EXPECT_NE(r.err.find("ERROR: could not write screenshot file nowhere/band.png"),
              std::string::npos)
        << r.err;
    // The frames after it are still written.
    EXPECT_TRUE(StbImage(dir + "/square.png").ok());
}

// Frames whose mesh cannot be opened, or is read in part because keywords
// of it are refused: the reader's lines, no image (an earlier image of that
// name stays as it was), the frames after them made, and the batch fails.
TEST_F(Program, MovieFramesWhoseMeshIsNotReadWholeFail)
{
    writeMeshes();
    // A binary copy of the band, cut inside its records.
    OrvObject* band = nullptr;
    OrvStatus status = {};
    ASSERT_EQ(orv_NewInterface(&band), 0);
    ASSERT_EQ(orv_OpenMesh(band, "band.mesh", status), 0);
    ASSERT_EQ(orv_WriteMesh(band, "cut.meshb", status), 0);
    orv_FreeInterface(&band);
    struct stat st;
    ASSERT_EQ(stat("cut.meshb", &st), 0);
    ASSERT_EQ(truncate("cut.meshb", st.st_size / 2), 0);
    ASSERT_EQ(mkdir("folder.mesh", 0700), 0);
    ASSERT_EQ(mkfifo("fifo.mesh", 0600), 0);
    ASSERT_EQ(symlink("/dev/zero", "zero.mesh"), 0);
    writeFile("past.mesh",
              "MeshVersionFormatted 2\nDimension 2\nVertices\n40\n0 0 0\n1 0 0\nEnd\n");
    // Lines of P2 elements under the degree-1 keywords.
    const std::string vertices = "MeshVersionFormatted 2\nDimension 3\nVertices\n10\n"
                                 "0 0 0 1\n1 0 0 1\n0 1 0 1\n0 0 1 1\n1 1 0 1\n"
                                 "0 1 1 1\n1 0 1 1\n1 1 1 1\n2 0 0 1\n0 2 0 1\n";
    writeFile("p2tri.mesh", vertices + "Triangles\n1\n1 2 3 5 9 10 1\nEnd\n");
    writeFile("p2tet.mesh", vertices + "Tetrahedra\n1\n1 2 3 4 5 6 7 8 9 10 1\n"
                                       "Triangles\n1\n1 2 3 5 9 10 1\nEnd\n");
    const std::string unopened = "could not be opened";
    struct Case {
        std::string mesh, image, says, failure;
    } cases[] = {
        {"missing.mesh", "missing.png", "Cannot open mesh file missing.mesh", unopened},
        {"folder.mesh", "folder.png", "Cannot open mesh file folder.mesh", unopened},
        {"fifo.mesh", "fifo.png", "Cannot open mesh file fifo.mesh", unopened},
        {"zero.mesh", "zero.png", "Cannot open mesh file zero.mesh", unopened},
        {"cut.meshb", "cut.png", "Cannot open mesh file cut.meshb: truncated file", unopened},
        {"past.mesh", "past.png", "Cannot open mesh file past.mesh: a keyword announces more",
         unopened},
        {"p2tri.mesh", "p2tri.png", "Keyword Triangles announces 1 lines, but 3 more values",
         "was read in part (keyword Triangles refused)"},
        // Every refused keyword has its own line on the console.
        {"p2tet.mesh", "p2tet.png",
         "Keyword Tetrahedra announces 1 lines, but 6 more values follow them\n"
         "Keyword Triangles announces 1 lines, but 3 more values follow them\n",
         "was read in part (keywords Tetrahedra, Triangles refused)"},
    };
    std::string list;
    for (const Case& c : cases) {
        list += c.mesh + "\n";
        writeFile(c.image, "earlier image");
    }
    writeFile("orvex.movie", list + "square.mesh\n");
    const ChildResult r = run({"-movie"});
    EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mesh);
        EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
        EXPECT_NE(r.err.find("ERROR: mesh " + c.mesh + " " + c.failure + ": no image written to " +
                             c.image + "\n"),
                  std::string::npos)
            << r.err;
        EXPECT_EQ(r.out.find("screen shot done in file : " + c.image), std::string::npos);
        EXPECT_EQ(readFile(c.image), "earlier image");
    }
    EXPECT_NE(r.out.find("screen shot done in file : square.png"), std::string::npos) << r.out;
    EXPECT_TRUE(StbImage(dir + "/square.png").ok());
}

// A frame list line holding a NUL byte names no file: cut at that byte its
// names would be "x" and "band", files that have nothing to do with the batch.
TEST_F(Program, MovieRefusesFrameListLinesHoldingANulByte)
{
    writeMeshes();
    writeFile("x", "unrelated x");
    writeFile("band", "unrelated band");
    const char list[] = "x\0.mesh\nband.mesh band\0.sol\nsquare.mesh\n";
    writeFile("orvex.movie", std::string(list, sizeof list - 1));
    const ChildResult r = run({"-movie"});
    EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
    EXPECT_NE(r.err.find("ERROR: frame list line 1 holds a NUL byte: line skipped\n"
                         "ERROR: frame list line 2 holds a NUL byte: line skipped\n"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(readFile("x"), "unrelated x");
    EXPECT_EQ(readFile("band"), "unrelated band");
    EXPECT_TRUE(StbImage(dir + "/square.png").ok());
}

TEST_F(Program, MovieWithAFolderForFrameListFails)
{
    ASSERT_EQ(mkdir("orvex.movie", 0700), 0);
    const ChildResult r = run({"-movie"});
    EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
    EXPECT_NE(r.out.find("  ## ERROR: orvex.movie: NOT A REGULAR FILE"), std::string::npos)
        << r.out;
}

// An image name linked to a device (the full device) is refused before
// anything is written, as no regular file may take its place: the frame
// fails, with the error line and no "done" line; the device and the link
// stay, and the next frame is written.
TEST_F(Program, MovieImageOnADeviceIsRefused)
{
    writeMeshes();
    ASSERT_EQ(symlink("/dev/full", "band.png"), 0);
    writeFile("orvex.movie", "band.mesh band.sol\nsquare.mesh\n");
    const ChildResult r = run({"-movie"});
    EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
    EXPECT_NE(r.err.find("ERROR: could not write screenshot file band.png\n"), std::string::npos)
        << r.err;
    EXPECT_EQ(r.out.find("screen shot done in file : band.png"), std::string::npos) << r.out;
    struct stat st;
    ASSERT_EQ(lstat("band.png", &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(stat("/dev/full", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    EXPECT_TRUE(StbImage(dir + "/square.png").ok());
}

// A window's view-state file that is a fifo is refused at once: neither the
// look-up nor the reading waits for a writer.
TEST_F(Program, MeshWindowRefusesAFifoForItsViewState)
{
    writeMeshes();
    ASSERT_EQ(mkfifo("band.data", 0600), 0);
    const std::string refused = "error while loading band.data : not a regular file \n";
    const ChildResult r = runChild(kProgram, {"-in", "band.mesh"}, dir, refused, 30000);
    EXPECT_TRUE(r.stopped) << r.out << r.err;
    EXPECT_NE(r.out.find("  DATA FILE FOUND \n  opening band.data \n" + refused), std::string::npos)
        << r.out;
}

// The batch mode's three text files under a name that is a device or a
// fifo: each is refused at once with one line (no endless read, no blocked
// open); a refused view-state or parameter file leaves the frame as loaded,
// a refused frame list, or one that cannot be read whole, fails the run.
TEST_F(Program, MovieRefusesTextFilesThatAreNotRegular)
{
    writeMeshes();
    const std::string list = "band.mesh band.sol\n";
    const std::string dataLine = "error while loading orvex.data : not a regular file \n";
    const std::string paramLine = "  ## ERROR: ORVEX: band.orvex: NOT A REGULAR FILE \n";
    const std::string listLine = "  ## ERROR: orvex.movie: NOT A REGULAR FILE \n";
    auto device = [](const char* name) { return symlink("/dev/zero", name) == 0; };
    auto fifo = [](const char* name) { return mkfifo(name, 0600) == 0; };
    struct Case {
        const char* what;
        const char* special; // the name made a device or a fifo
        bool isFifo;
        std::string line; // the line said
        int exitCode;     // 0: the frame is drawn
    } cases[] = {
        {"view state from a device", "orvex.data", false, dataLine, 0},
        {"view state from a fifo", "orvex.data", true, dataLine, 0},
        {"parameter file from a device", "band.orvex", false, paramLine, 0},
        {"parameter file from a fifo", "band.orvex", true, paramLine, 0},
        {"frame list from a device", "orvex.movie", false, listLine, 1},
        {"frame list from a fifo", "orvex.movie", true, listLine, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::remove("band.png");
        if (std::string(c.special) != "orvex.movie")
            writeFile("orvex.movie", list);
        else
            std::remove("orvex.movie");
        ASSERT_TRUE(c.isFifo ? fifo(c.special) : device(c.special));
        const ChildResult r = runChild(kProgram, {"-movie"}, dir, "", 30000);
        std::remove(c.special);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.out << r.err;
        EXPECT_NE(r.out.find(c.line), std::string::npos) << r.out;
        EXPECT_EQ(StbImage(dir + "/band.png").ok(), c.exitCode == 0);
    }
    // A frame list that cannot be read whole: the frames before the
    // endless line are drawn, and the run fails.
    writeFile("orvex.movie", list + std::string(kMaxTextLine + 1, 'x') + "\nsquare.mesh\n");
    const ChildResult r = runChild(kProgram, {"-movie"}, dir, "", 30000);
    EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
    EXPECT_NE(r.out.find("  ## ERROR: orvex.movie: LINE LONGER THAN "), std::string::npos) << r.out;
    EXPECT_TRUE(StbImage(dir + "/band.png").ok());
    EXPECT_FALSE(StbImage(dir + "/square.png").ok());
}

// The batch under a file-size limit, with the signal of the limit at its
// default disposition as a shell leaves it: the program is not ended by it.
// The image of a grid of many edges passes the limit and fails part-way:
// one line, the earlier image unchanged, no temporary file left; the band's
// smaller image after it fits and is made, and the batch exits with 1.
// Images written over earlier ones keep their mode.
TEST_F(Program, MovieFrameBeyondTheFileSizeLimitFailsAlone)
{
    writeMeshes();
    writeFile("grid.mesh", quadraticTriangleMeshText(quadraticTriangleGrid(20, 1)));
    writeFile("orvex.movie", "grid.mesh\nband.mesh band.sol\n");
    for (const char* image : {"grid.png", "band.png"}) {
        writeFile(image, "earlier image");
        ASSERT_EQ(chmod(image, 0600), 0);
    }
    const ChildResult whole = run({"-movie"});
    ASSERT_EQ(whole.exitCode, 0) << whole.out << whole.err;
    EXPECT_EQ(permissions("grid.png"), 0600u);
    EXPECT_EQ(permissions("band.png"), 0600u);
    struct stat grid, band;
    ASSERT_EQ(stat("grid.png", &grid), 0);
    ASSERT_EQ(stat("band.png", &band), 0);
    ASSERT_LT(2 * band.st_size, grid.st_size);

    writeFile("grid.png", "earlier image");
    ASSERT_EQ(std::remove("band.png"), 0);
    const long long limit = (band.st_size + grid.st_size) / 2;
    const ChildResult r = runChild(kProgram, {"-movie"}, dir, "", {}, 60000, limit);
    EXPECT_EQ(r.exitCode, 1) << r.out << r.err; // -1 when a signal ended it
    EXPECT_NE(r.err.find("ERROR: could not write screenshot file grid.png\n"), std::string::npos)
        << r.err;
    EXPECT_EQ(r.out.find("screen shot done in file : grid.png"), std::string::npos) << r.out;
    EXPECT_EQ(readFile("grid.png"), "earlier image");
    EXPECT_EQ(permissions("grid.png"), 0600u);
    EXPECT_NE(r.out.find("screen shot done in file : band.png"), std::string::npos) << r.out;
    EXPECT_TRUE(StbImage(dir + "/band.png").ok());
    EXPECT_EQ(temporaries(), std::vector<std::string>());
}

// "w" in a window replaces orvex.data whole, and the file keeps its mode.
// Under a file-size limit below the size of the view's lines (the signal of
// the limit at its default disposition), one line says the view was not
// saved; the earlier file stays as it was, nothing is left beside it, and
// the program goes on until "q".
TEST_F(Program, ViewStateKeyWritesTheFileWholeOrNotAtAll)
{
    writeMeshes();
    const std::string earlier = "Fovy\n30\n";
    writeFile("orvex.data", earlier);
    ASSERT_EQ(chmod("orvex.data", 0600), 0);
    const std::string notSaved =
        "ERROR: could not write view-state file orvex.data: File too large; "
        "the view was not saved\n";
    struct Case {
        const char* what;
        long long fileSizeLimit; // -1: none
        bool saved;
    } cases[] = {
        {"no limit", -1, true},
        {"a limit of 64 bytes", 64, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile("orvex.data", earlier);
        int windows = 0;
        const ChildResult r = runChild(
            kProgram, {"-in", "band.mesh"}, dir, "  %% band.sol OPENED\n",
            [&windows](int pid) {
                // Keys wait in the queue until the event loop runs.
                for (int tries = 0; tries < 200 && !windows; tries++) {
                    windows = sendKeyToProcess(pid, 'w');
                    if (!windows)
                        usleep(20000);
                }
                sendKeyToProcess(pid, 'q');
            },
            30000, c.fileSizeLimit);
        EXPECT_EQ(windows, 1);
        EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
        EXPECT_NE(r.out.find("  writing orvex.data\n"), std::string::npos) << r.out;
        const std::string data = readFile("orvex.data");
        if (c.saved) {
            EXPECT_EQ(data.rfind("WindowSize\n800 600\nCenter\n", 0), 0u) << data;
            EXPECT_EQ(r.err.find("view-state"), std::string::npos) << r.err;
        } else {
            EXPECT_EQ(data, earlier);
            EXPECT_NE(r.err.find(notSaved), std::string::npos) << r.err;
        }
        EXPECT_EQ(permissions("orvex.data"), 0600u);
        EXPECT_EQ(temporaries(), std::vector<std::string>());
    }
}

} // namespace
