// The mesh viewer in process, in a real window under an X display: what a
// load registers for volume, surface and failing inputs, and that clearing
// the scene between loads leaves nothing behind.
#include <gtest/gtest.h>

#include <QOpenGLFunctions_4_0_Core>
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "app/framelist.h"
#include "app/meshviewer.h"
#include "app/program.h"
#include "gl_scene.h"
#include "render/palette.h"
#include "scene/screenshot.h"
#include "stb_reader.h"
#include "viewer_fixture.h"

namespace {

// Registered objects of one draw type, by reference.
std::multiset<int> refsOf(OrvMeshViewer& v, int type)
{
    std::multiset<int> refs;
    const auto it = v.objects.constFind(type);
    if (it == v.objects.constEnd())
        return refs;
    for (auto o = it->constBegin(); o != it->constEnd(); ++o)
        refs.insert(o.key());
    return refs;
}

// Key -> entity count of a register.
std::map<int, int> counts(const QMap<int, OrvDrawObject*>& reg)
{
    std::map<int, int> out;
    for (auto it = reg.constBegin(); it != reg.constEnd(); ++it)
        out[it.key()] = it.value()->nbrEntities;
    return out;
}

class Viewer : public ViewerFixture {
protected:
    // The loaded mesh's vertex array and count.
    const double* vertices(int& nbrVer, char* status)
    {
        int stride = 0;
        return static_cast<const double*>(
            orv_GetIndicesArray(viewer->mesh, ORV_TYP_VERTEX, &nbrVer, &stride, status));
    }
};

TEST_F(Viewer, VolumeMeshGivesBoundaryAndCutObjectsPerReference)
{
    const TetGrid g = twoReferenceCube();
    writeFile("cube.mesh", meshText(g, false));
    writeFile("cube.sol",
              vertexFieldText(g, [](double x, double y, double z) { return x + 2 * y + 3 * z; }));
    load("cube.mesh", "cube.mesh");

    // Boundary of each region: 3x1x3 and 3x2x3 cells, two triangles per cell face.
    EXPECT_EQ(refsOf(*viewer, ORV_DRAW_SRFTRIANGLE), (std::multiset<int>{1, 2}));
    EXPECT_EQ(counts(viewer->srfTriangleObjects), (std::map<int, int>{{4, 60}, {20, 84}}));
    // The skin of the cut layer of each region: 1x1x3 and 1x2x3 cells.
    EXPECT_EQ(refsOf(*viewer, ORV_DRAW_CUTTRIANGLE), (std::multiset<int>{1, 2}));
    EXPECT_EQ(counts(viewer->cutTriangleObjects), (std::map<int, int>{{4, 28}, {20, 44}}));
    EXPECT_TRUE(viewer->srfQuadObjects.isEmpty());
    EXPECT_TRUE(viewer->cutQuadObjects.isEmpty());

    // Every face object shows the vertex field; the palette spans its range.
    for (const auto* reg : {&viewer->srfTriangleObjects, &viewer->cutTriangleObjects})
        for (OrvDrawObject* obj : *reg)
            EXPECT_TRUE(viewer->solutionOf.contains(obj));
    EXPECT_EQ(viewer->solutionOf.size(), 4);
    ASSERT_NE(viewer->palette, nullptr);
    EXPECT_FLOAT_EQ(viewer->palette->values[0], 0.0f);
    EXPECT_FLOAT_EQ(viewer->palette->values[4], 6.0f);
    EXPECT_TRUE(viewer->hasSolution);

    // Cut-plane objects, all vertices, the hidden marker at the box centre.
    EXPECT_EQ(refsOf(*viewer, ORV_DRAW_CUTPLANE), (std::multiset<int>{0, 0}));
    EXPECT_EQ(refsOf(*viewer, ORV_DRAW_VERTEX), (std::multiset<int>{0}));
    ASSERT_NE(viewer->sceneCenterMarker, nullptr);
    EXPECT_FALSE(viewer->sceneCenterMarker->visible);
    EXPECT_EQ(viewer->sceneCenterMarker->ref, 1);
    for (int i = 0; i < 3; i++)
        EXPECT_DOUBLE_EQ(viewer->rotationCenter[i], 0.5);
    EXPECT_EQ(viewer->dimension, 3);
}

TEST_F(Viewer, UserCutPlanesAreBuiltButNotRegistered)
{
    const TetGrid g = twoReferenceCube();
    writeFile("cube.mesh", meshText(g, false));
    // Two planes through the cube's centre: y = 1/2 and z = 1/2.
    writeFile("cube.orvex", "cutplane 2  0.5 0.5 0.5 0 1 0  0.5 0.5 0.5 0 0 1\n");
    load("cube.mesh", "cube.mesh");
    // y = 1/2 crosses only reference 2, z = 1/2 both references.
    EXPECT_EQ(refsOf(*viewer, ORV_DRAW_USRCUTTRIANGLE), (std::multiset<int>{1, 2, 2}));
    EXPECT_EQ(counts(viewer->cutTriangleObjects).size(), 2u); // the default plane's only
    // Without a field nothing carries a solution.
    EXPECT_TRUE(viewer->solutionOf.isEmpty());
    EXPECT_FALSE(viewer->hasSolution);
}

TEST_F(Viewer, SurfaceTrianglesTakeTheTetrahedraField)
{
    const TetGrid g = tetGrid(2, [](int i, int, int) { return i + 1; });
    writeFile("box.mesh", meshText(g, true));
    // One value per tetrahedron: 10 in reference 1, 20 in reference 2.
    writeFile("box.sol", tetFieldText(g, [](int, int ref) { return 10.0 * ref; }));
    load("box.mesh", "box.sol");
    // The outer faces are surface triangles of the mesh: the boundary-surface
    // objects hold only the 2 x 2 cell faces between the two regions.
    EXPECT_EQ(counts(viewer->srfTriangleObjects), (std::map<int, int>{{4, 8}, {20, 8}}));
    // The triangles carry the reference of their tetrahedron: two objects.
    EXPECT_EQ(refsOf(*viewer, ORV_DRAW_TRIANGLE), (std::multiset<int>{1, 2}));
    int shown = 0;
    for (OrvDrawObject* surface : viewer->surfaceObjects) {
        EXPECT_TRUE(viewer->solutionOf.contains(surface));
        shown += surface->nbrEntities;
    }
    EXPECT_EQ(shown, static_cast<int>(g.triangles.size()));
    // The palette is the union of the ranges of the constant fields of each
    // object, each widened by a tenth: [9, 11] and [18, 22].
    ASSERT_NE(viewer->palette, nullptr);
    EXPECT_FLOAT_EQ(viewer->palette->values[0], 9.0f);
    EXPECT_FLOAT_EQ(viewer->palette->values[4], 22.0f);
}

TEST_F(Viewer, FailuresPrintTheLibraryLineAndShowWhatLoaded)
{
    const TetGrid g = twoReferenceCube();
    const std::string mesh = meshText(g, false);
    writeFile("cube.mesh", mesh);
    // A word in place of a node of the third tetrahedron: the vertices are
    // read, the tetrahedra are not.
    std::string broken = mesh;
    size_t at = broken.find("Tetrahedra\n");
    for (int line = 0; line < 4; line++)
        at = broken.find('\n', at) + 1;
    broken.replace(at, broken.find(' ', at) - at, "x");
    writeFile("cut.mesh", broken);
    // A vertex field with one value too few.
    TetGrid fewer = g;
    fewer.vertices.pop_back();
    writeFile("short.sol", vertexFieldText(fewer, [](double, double, double) { return 1.0; }));

    struct Case {
        const char* name;
        std::string mesh, solution;
        bool meshFails;
        int expectedSrf; // boundary-surface objects built
    } cases[] = {
        {"malformed mesh", "cut.mesh", "none.sol", true, 0},
        {"missing solution", "cube.mesh", "none.sol", false, 2},
        {"solution of the wrong size", "cube.mesh", "short.sol", false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The library's own verdict on the same files.
        OrvObject* ref = nullptr;
        OrvStatus st;
        orv_NewInterface(&ref);
        const int meshResult = orv_OpenMesh(ref, c.mesh.c_str(), st);
        const std::string meshText = st;
        const int solResult = orv_OpenSolution(ref, c.solution.c_str(), st);
        const std::string solText = st;
        orv_FreeInterface(&ref);

        viewer->clearScene();
        const std::string out = load(c.mesh, c.solution);
        char line[1200];
        if (c.meshFails) {
            ASSERT_NE(meshResult, 0);
            snprintf(line, sizeof line, " orv_OpenMesh failed error %3d : %s\n", meshResult,
                     meshText.c_str());
            EXPECT_NE(out.find(line), std::string::npos) << out;
        }
        ASSERT_NE(solResult, 0);
        snprintf(line, sizeof line, " orv_OpenSolution failed error %3d : %s\n", solResult,
                 solText.c_str());
        EXPECT_NE(out.find(line), std::string::npos) << out;
        // What could be loaded is shown: all vertices, the boundary surfaces.
        EXPECT_EQ(refsOf(*viewer, ORV_DRAW_VERTEX), (std::multiset<int>{0}));
        EXPECT_EQ(viewer->srfTriangleObjects.size(), c.expectedSrf);
        EXPECT_TRUE(viewer->solutionOf.isEmpty());
    }
}

TEST_F(Viewer, InvalidEntitiesAreFilteredAndCounted)
{
    // Three vertices; triangle 2 and corner 2 name a vertex that does not
    // exist, and reference 7 holds nothing else.
    writeFile("bad.mesh",
              "MeshVersionFormatted 2\nDimension 3\nVertices\n3\n0 0 0 0\n1 0 0 0\n0 1 0 0\n"
              "Triangles\n2\n1 2 3 5\n1 2 9 7\nCorners\n2\n1\n99\nEnd\n");
    writeFile("bad.sol",
              "MeshVersionFormatted 2\nDimension 3\nSolAtVertices\n3\n1 1\n1\n2\n3\nEnd\n");
    const std::string out = load("bad.mesh", "bad.sol");
    EXPECT_NE(out.find(" Triangle : 1 topologically invalid entities are filtered !\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find(" Corner : 1 topologically invalid entities are filtered !\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("Invalid number of entities"), std::string::npos) << out;
    // Both references have an object; only the one with a valid triangle a field.
    EXPECT_EQ(refsOf(*viewer, ORV_DRAW_TRIANGLE), (std::multiset<int>{5, 7}));
    ASSERT_EQ(viewer->surfaceObjects.size(), 2);
    EXPECT_TRUE(viewer->solutionOf.contains(viewer->surfaceObjects.first()));
    EXPECT_FALSE(viewer->solutionOf.contains(viewer->surfaceObjects.last()));
}

// Switching to a field whose values no palette can span names them too and
// keeps them out of the new palette.
TEST_F(Viewer, SwitchingToAFieldWithUnshowableValuesNamesThem)
{
    writeFile("two.mesh",
              "MeshVersionFormatted 2\nDimension 2\nVertices\n4\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n"
              "Triangles\n2\n1 2 3 1\n1 3 4 2\nEnd\n");
    writeFile("two.sol", "MeshVersionFormatted 2\nDimension 2\nSolAtVertices\n4\n2 1 1\n"
                         "0 0\n1 -1e300\n1 -5\n0 inf\nEnd\n");
    const std::string loaded = load("two.mesh", "two.sol");
    EXPECT_EQ(loaded.find("  Warning: "), std::string::npos) << loaded;
    const std::string out = printed([&] { viewer->displaySolutionField(1); });
    EXPECT_NE(out.find("  Warning: 2 values of field 2 are not finite in single precision: left "
                       "out of the palette\n"),
              std::string::npos)
        << out;
    ASSERT_NE(viewer->palette, nullptr);
    EXPECT_FLOAT_EQ(viewer->palette->values[0], -5.0f);
    EXPECT_FLOAT_EQ(viewer->palette->values[4], 0.0f);
}

// Volume elements with a node outside the vertices (0, -1, one past the
// last, the largest int) are left out of the boundary surfaces and the cuts,
// and counted with the line of the other kinds; the valid elements beside
// them give the same objects as without them.
TEST_F(Viewer, InvalidVolumeElementsAreFilteredAndCounted)
{
    const TetGrid clean = twoReferenceCube();
    const int nbrVer = static_cast<int>(clean.vertices.size());
    const int bad[4] = {0, -1, nbrVer + 1, INT_MAX};
    struct Case {
        const char* keyword; // "Tetrahedra": added to the cube's own
        int nodes;
        const char* name;
    } cases[] = {
        {"Tetrahedra", 4, "Tetrahedron"},
        {"Pyramids", 5, "Pyramid"},
        {"Prisms", 6, "Prism"},
        {"Hexahedra", 8, "Hexahedron"},
        {"TetrahedraP2", 10, "TetrahedronP2"},
        {"HexahedraQ2", 27, "HexahedronQ2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyword);
        TetGrid g = clean;
        std::string extra;
        if (std::string(c.keyword) == "Tetrahedra") {
            for (int k = 0; k < 4; k++)
                g.tets.push_back({k == 0 ? bad[k] : 1, k == 1 ? bad[k] : 2, k == 2 ? bad[k] : 3,
                                  k == 3 ? bad[k] : 4, 1});
        } else {
            // Element k has bad[k] as its node k, vertices 1, 2, ... elsewhere.
            extra = std::string(c.keyword) + "\n4\n";
            for (int k = 0; k < 4; k++) {
                for (int i = 0; i < c.nodes; i++)
                    extra += std::to_string(i == k ? bad[k] : i + 1) + " ";
                extra += "1\n";
            }
        }
        std::string mesh = meshText(g, false);
        mesh.insert(mesh.rfind("End"), extra);
        writeFile("cube.mesh", mesh);
        const std::string out = load("cube.mesh", "cube.mesh");
        EXPECT_NE(out.find(" " + std::string(c.name) +
                           " : 4 topologically invalid entities are filtered !\n"),
                  std::string::npos)
            << out;
        EXPECT_EQ(counts(viewer->srfTriangleObjects), (std::map<int, int>{{4, 60}, {20, 84}}));
        EXPECT_EQ(counts(viewer->cutTriangleObjects), (std::map<int, int>{{4, 28}, {20, 44}}));
        viewer->clearScene();
        viewer->resetDimension();
    }
}

TEST_F(Viewer, ClearingTheSceneLeavesNothingOfTheFirstLoad)
{
    const TetGrid g = twoReferenceCube();
    writeFile("cube.mesh", meshText(g, false));
    writeFile("cube.sol", vertexFieldText(g, [](double x, double, double) { return x; }));
    writeFile("ring.mesh", "MeshVersionFormatted 2\nDimension 2\nVertices\n3\n0 0 0\n1 0 0\n0 1 0\n"
                           "Triangles\n1\n1 2 3 4\nEnd\n");
    load("cube.mesh", "cube.sol");
    const int firstBuffers = viewer->buffers.size();
    EXPECT_GT(firstBuffers, 0);
    viewer->clearScene();
    EXPECT_TRUE(viewer->buffers.isEmpty());
    for (const auto& byRef : viewer->objects)
        EXPECT_TRUE(byRef.isEmpty());
    EXPECT_TRUE(viewer->solutionOf.isEmpty());
    EXPECT_TRUE(viewer->srfTriangleObjects.isEmpty() && viewer->cutTriangleObjects.isEmpty() &&
                viewer->surfaceObjects.isEmpty());
    EXPECT_EQ(viewer->palette, nullptr);
    EXPECT_FALSE(viewer->hasSolution);

    // The second load's objects are its own only: palette, two cut planes,
    // vertices, one triangle object, the marker.
    viewer->resetDimension();
    load("ring.mesh", "ring.mesh");
    EXPECT_EQ(viewer->buffers.size(), 6);
    EXPECT_EQ(refsOf(*viewer, ORV_DRAW_TRIANGLE), (std::multiset<int>{4}));
    EXPECT_EQ(viewer->dimension, 2);

    // Loading the first mesh again gives the same scene as the first time.
    viewer->clearScene();
    viewer->resetDimension();
    load("cube.mesh", "cube.sol");
    EXPECT_EQ(viewer->buffers.size(), firstBuffers);
}

// A displayfield of the parameter file beyond the solution's fields shows
// field 1 and says so in three lines; a field that exists, or a mesh
// without a field, leaves it as given, silently.
TEST_F(Viewer, DisplayFieldBeyondTheFieldsFallsBackToTheFirst)
{
    const TetGrid g = twoReferenceCube();
    writeFile("cube.mesh", meshText(g, false));
    writeFile("one.sol", vertexFieldText(g, [](double x, double, double) { return x; }));
    std::string two = "MeshVersionFormatted 2\nDimension 3\nSolAtVertices\n" +
                      std::to_string(g.vertices.size()) + "\n2 1 1\n";
    for (const auto& v : g.vertices)
        two += std::to_string(v[0]) + " " + std::to_string(v[1]) + "\n";
    writeFile("two.sol", two + "End\n");
    const std::string warning =
        "  Warning: wrong displayfield given (larger than the number of fields) \n"
        "  Display Solution Field 1 instead\n"
        "  Note that the first field is displayed with displayfield equal to 1\n";
    struct Case {
        const char* name;
        const char* solution;
        int given;
        bool corrected;
        int shown;
    } cases[] = {
        {"two fields, the third asked for", "two.sol", 3, true, 1},
        {"one field, the second asked for", "one.sol", 2, true, 1},
        {"two fields, the second asked for", "two.sol", 2, false, 2},
        {"no solution", "none.sol", 3, false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile("cube.orvex", "displayfield " + std::to_string(c.given) + "\n");
        viewer->clearScene();
        viewer->resetDimension();
        const std::string out = load("cube.mesh", c.solution);
        EXPECT_EQ(out.find(warning) != std::string::npos, c.corrected) << out;
        EXPECT_EQ(out.find("wrong displayfield") != std::string::npos, c.corrected) << out;
        EXPECT_EQ(viewer->displayField, c.shown);
    }
}

TEST_F(Viewer, MeshWithoutVerticesBuildsNothing)
{
    writeFile("empty.mesh", "MeshVersionFormatted 2\nDimension 3\nEnd\n");
    const std::string out = load("empty.mesh", "empty.mesh");
    EXPECT_NE(out.find(" orv_OpenMesh : Mesh with no vertices\n"), std::string::npos) << out;
    EXPECT_TRUE(viewer->buffers.isEmpty());
    EXPECT_EQ(viewer->palette, nullptr);
    EXPECT_EQ(viewer->sceneCenterMarker, nullptr);
}

// A view-state size that no context could draw (as "-movie" reads it from
// "orvex.data" and "-in" from a mesh's own view-state file) is brought,
// before any frame, to the largest of its shape that the context and a
// screenshot can hold, with one line naming the size kept. No frame is drawn
// at that size here: the test allocates nothing of it.
TEST_F(Viewer, WindowSizeOfAViewStateIsWhatTheContextCanDraw)
{
    writeFile("orvex.data", "WindowSize\n40000 30000\n");
    const std::string out = printed([&] { viewer->readViewState("orvex.data"); });
    const int w = viewer->width(), h = viewer->height();
    viewer->resize(800, 600);
    ASSERT_TRUE(viewer->gl && viewer->makeContextCurrent());
    GLint viewport[2] = {0, 0}, renderbuffer = 0;
    viewer->gl->glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    viewer->gl->glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
    const double ratio = viewer->devicePixelRatio();
    const long dw = static_cast<long>(w * ratio), dh = static_cast<long>(h * ratio);
    EXPECT_LE(dw, viewport[0]);
    EXPECT_LE(dh, viewport[1]);
    EXPECT_LE(std::max(dw, dh), renderbuffer);
    EXPECT_TRUE(orv_ScreenshotFits(dw, dh));
    EXPECT_NEAR(static_cast<double>(w) / h, 4.0 / 3.0, 1e-3);
    EXPECT_GT(w, 1000); // brought down, not thrown away
    EXPECT_EQ(out, "  opening orvex.data \n"
                   "  ## WARNING: ORVEX: windowsize: 40000 30000 cannot be drawn, size kept " +
                       std::to_string(w) + " " + std::to_string(h) + "\n");

    // A size that can be drawn is taken as it is, without a line.
    writeFile("orvex.data", "WindowSize\n640 480\n");
    EXPECT_EQ(printed([&] { viewer->readViewState("orvex.data"); }), "  opening orvex.data \n");
    EXPECT_EQ(viewer->size(), QSize(640, 480));
}

} // namespace

namespace {

bool bluish(const unsigned char* p) { return p[2] > 150 && p[0] < 100; }
bool reddish(const unsigned char* p) { return p[0] > 150 && p[2] < 100; }

// A batch frame with the field switched on (as a view-state file would): the
// palette bar runs from blue to red across the top, and the band, whose
// field grows with x, is blue at its left end and red at its right end.
TEST_F(Viewer, BatchFrameShowsTheFieldAndThePaletteBar)
{
    writeFile("band.mesh",
              "MeshVersionFormatted 2\nDimension 2\nVertices\n4\n0 0 0\n2 0 0\n2 0.5 0\n0 0.5 0\n"
              "Triangles\n2\n1 2 3 1\n1 3 4 1\nEnd\n");
    writeFile("band.sol",
              "MeshVersionFormatted 2\nDimension 2\nSolAtVertices\n4\n1 1\n0\n2\n2\n0\nEnd\n");
    viewer->renderState.SolOn = true;
    testing::internal::CaptureStdout();
    const bool written = renderMovieFrame(*viewer, MovieFrame{"band.mesh", "band.sol"}, false);
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(written);
    StbImage png(dir + "/band.png");
    ASSERT_TRUE(png.ok());
    ASSERT_EQ(png.width(), 800);
    ASSERT_EQ(png.height(), 600);
    // The bar: x from -0.9 to 0.9 and y from 0.85 to 0.95 of the window.
    EXPECT_TRUE(bluish(png.at(50, 30)));
    EXPECT_TRUE(reddish(png.at(750, 30)));
    // The band spans the width around the middle row.
    EXPECT_TRUE(bluish(png.at(40, 300)));
    EXPECT_TRUE(reddish(png.at(760, 300)));
    // Neither reaches the rows between them.
    const unsigned char* gap = png.at(400, 150);
    EXPECT_TRUE(gap[0] == 255 && gap[1] == 255 && gap[2] == 255);
    // The scene is empty again for the next frame.
    EXPECT_TRUE(viewer->buffers.isEmpty());
}

// A 2 x 0.5 band of 64 x 16 cells, two triangles each (2048 triangles that
// share their edges), with the field x / 2 at its vertices. `extra`, when
// not empty, is one more vertex (field value 0.5) and one more triangle on
// the band's right edge; `first` and `last` replace the values of the
// vertices at (0, 0) and (2, 0.5).
// Returns the mesh and the solution text.
std::pair<std::string, std::string>
bandText(const std::string& extra, const std::string& first = "0", const std::string& last = "1")
{
    const int nx = 64, ny = 16, nv = (nx + 1) * (ny + 1);
    const bool more = !extra.empty();
    std::string mesh = "MeshVersionFormatted 2\nDimension 2\nVertices\n" +
                       std::to_string(nv + (more ? 1 : 0)) + "\n";
    std::string sol = "MeshVersionFormatted 2\nDimension 2\nSolAtVertices\n" +
                      std::to_string(nv + (more ? 1 : 0)) + "\n1 1\n";
    char line[96];
    for (int j = 0; j <= ny; j++)
        for (int i = 0; i <= nx; i++) {
            const double x = 2.0 * i / nx, y = 0.5 * j / ny;
            snprintf(line, sizeof line, "%.17g %.17g 0\n", x, y);
            mesh += line;
            const int v = j * (nx + 1) + i;
            snprintf(line, sizeof line, "%.17g\n", x / 2);
            sol += v == 0 ? first + "\n" : v == nv - 1 ? last + "\n" : std::string(line);
        }
    if (more) {
        mesh += extra + "\n";
        sol += "0.5\n";
    }
    mesh += "Triangles\n" + std::to_string(2 * nx * ny + (more ? 1 : 0)) + "\n";
    auto at = [&](int i, int j) { return j * (nx + 1) + i + 1; };
    for (int j = 0; j < ny; j++)
        for (int i = 0; i < nx; i++) {
            snprintf(line, sizeof line, "%d %d %d 1\n%d %d %d 1\n", at(i, j), at(i + 1, j),
                     at(i + 1, j + 1), at(i, j), at(i + 1, j + 1), at(i, j + 1));
            mesh += line;
        }
    if (more)
        mesh += std::to_string(at(nx, 0)) + " " + std::to_string(at(nx, ny)) + " " +
                std::to_string(nv + 1) + " 1\n";
    return {mesh + "End\n", sol + "End\n"};
}

// Vertices and field values that no frame can show (not finite in single
// precision) are named with one line each and kept out of the scene box and
// the palette: the rest of the band is drawn exactly as without them.
TEST_F(Viewer, UnshowableVerticesAndValuesAreNamedAndLeftOut)
{
    viewer->renderState.SolOn = true;
    auto frame = [&](const std::string& name, const std::pair<std::string, std::string>& text,
                     std::string& out) {
        writeFile(name + ".mesh", text.first);
        writeFile(name + ".sol", text.second);
        testing::internal::CaptureStdout();
        const bool written =
            renderMovieFrame(*viewer, MovieFrame{name + ".mesh", name + ".sol"}, false);
        out = testing::internal::GetCapturedStdout();
        return written;
    };
    std::string out;
    ASSERT_TRUE(frame("ref", bandText(""), out));
    const std::string palette = "  Palette set to [0 0.25 0.5 0.75 1]\n";
    EXPECT_NE(out.find(palette), std::string::npos) << out;
    StbImage ref(dir + "/ref.png");
    ASSERT_TRUE(ref.ok());
    // The band spans the width: blue at its left end, red at its right (in a
    // strip at each end, nearly half the pixels: the element edges are drawn
    // in black).
    auto share = [&](int x0, bool (*colour)(const unsigned char*)) {
        int n = 0;
        for (int y = 250; y < 350; y++)
            for (int x = x0; x < x0 + 20; x++)
                n += colour(ref.at(x, y)) ? 1 : 0;
        return n;
    };
    EXPECT_GT(share(25, bluish), 800);
    EXPECT_GT(share(755, reddish), 800);

    const std::string vertexLine = "  Warning: 1 vertices have coordinates that are not finite in "
                                   "single precision: left out of the scene box\n";
    const std::string valueLine = "  Warning: 2 values of field 1 are not finite in single "
                                  "precision: left out of the palette\n";
    struct Case {
        const char* name;
        std::string extra, first, last;
        std::string line;
    } cases[] = {
        {"inf", "inf 0.25 0", "0", "1", vertexLine},
        {"beyond", "1 -1e39 0", "0", "1", vertexLine},
        {"huge", "1e300 1e300 0", "0", "1", vertexLine},
        {"values", "", "1e300", "-inf", valueLine},
        {"nanvalues", "", "nan", "-1e39", valueLine},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(frame(c.name, bandText(c.extra, c.first, c.last), out));
        EXPECT_NE(out.find(c.line), std::string::npos) << out;
        EXPECT_EQ(out.find("Warning: ", out.find(c.line) + c.line.size()), std::string::npos)
            << out;
        EXPECT_NE(out.find(palette), std::string::npos) << out;
        StbImage png(dir + "/" + c.name + ".png");
        ASSERT_TRUE(png.ok());
        ASSERT_EQ(png.width(), ref.width());
        ASSERT_EQ(png.height(), ref.height());
        // Every pixel is the reference's, but near the corners (20, 395) and
        // (780, 205) of the band, whose values changed.
        int differ = 0;
        for (int y = 0; y < png.height(); y++)
            for (int x = 0; x < png.width(); x++) {
                const bool corner = (std::abs(x - 20) < 30 && std::abs(y - 395) < 30) ||
                                    (std::abs(x - 780) < 30 && std::abs(y - 205) < 30);
                if (!corner && memcmp(png.at(x, y), ref.at(x, y), 3) != 0)
                    differ++;
            }
        EXPECT_EQ(differ, 0);
    }
}

} // namespace

namespace {

// Two hexahedra side by side, references 1 and 2, and two vertex fields:
// x and 10 y. Hexahedra have no triangular face: refreshing their surfaces
// makes no triangle object.
TEST_F(Viewer, RefreshingTheBoundarySurfacesShowsAnotherField)
{
    std::string mesh = "MeshVersionFormatted 2\nDimension 3\nVertices\n12\n";
    std::string sol = "MeshVersionFormatted 2\nDimension 3\nSolAtVertices\n12\n2 1 1\n";
    for (int k = 0; k < 2; k++)
        for (int j = 0; j < 2; j++)
            for (int i = 0; i < 3; i++) {
                mesh +=
                    std::to_string(i) + " " + std::to_string(j) + " " + std::to_string(k) + " 0\n";
                sol += std::to_string(i) + " " + std::to_string(10 * j) + "\n";
            }
    mesh += "Hexahedra\n2\n1 2 5 4 7 8 11 10 1\n2 3 6 5 8 9 12 11 2\nEnd\n";
    writeFile("hex.mesh", mesh);
    writeFile("hex.sol", sol + "End\n");
    load("hex.mesh", "hex.sol");
    EXPECT_TRUE(viewer->srfTriangleObjects.isEmpty());
    const QMap<int, OrvDrawObject*> before = viewer->srfQuadObjects;
    ASSERT_EQ(before.size(), 2);
    EXPECT_FLOAT_EQ(viewer->palette->values[4], 2.0f);

    viewer->displayField = 2;
    viewer->palette->reset();
    OrvStatus status;
    int nbrVer = 0;
    const double* xyz = vertices(nbrVer, status);
    const int counts[4] = {0, 0, 0, 2}, types[4] = {7, 8, 9, 10},
              solTypes[4] = {103, 104, 105, 106};
    const int srfCodes[2] = {91, 92};
    SurfaceFaceLink triangleLinks[1] = {}, quadLinks[1] = {};
    testing::internal::CaptureStdout();
    viewer->refreshVolumeSurfaceSolutions(nbrVer, xyz, counts, types, solTypes, srfCodes,
                                          triangleLinks, quadLinks, status);
    const std::string out = testing::internal::GetCapturedStdout();
    // The same objects, no object made for faces that hexahedra do not have.
    EXPECT_EQ(out.find("need to add"), std::string::npos) << out;
    EXPECT_EQ(out.find("not found"), std::string::npos) << out;
    EXPECT_EQ(viewer->srfQuadObjects, before);
    EXPECT_TRUE(viewer->srfTriangleObjects.isEmpty());
    EXPECT_FLOAT_EQ(viewer->palette->values[0], 0.0f);
    EXPECT_FLOAT_EQ(viewer->palette->values[4], 10.0f);
}

TEST_F(Viewer, RefreshingTheSurfaceElementsShowsAnotherField)
{
    writeFile("two.mesh",
              "MeshVersionFormatted 2\nDimension 2\nVertices\n4\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n"
              "Triangles\n2\n1 2 3 1\n1 3 4 2\nEnd\n");
    writeFile("two.sol", "MeshVersionFormatted 2\nDimension 2\nSolAtVertices\n4\n2 1 1\n"
                         "0 0\n1 0\n1 -5\n0 -5\nEnd\n");
    load("two.mesh", "two.sol");
    const QMap<int, OrvDrawObject*> before = viewer->surfaceObjects;
    ASSERT_EQ(before.size(), 2);
    viewer->displayField = 2;
    viewer->palette->reset();
    OrvStatus status;
    int nbrVer = 0;
    const double* xyz = vertices(nbrVer, status);
    const int none[4] = {0, 0, 0, 0}, types[4] = {7, 8, 9, 10}, solTypes[4] = {103, 104, 105, 106};
    std::vector<SurfaceFaceLink> links(3, SurfaceFaceLink());
    testing::internal::CaptureStdout();
    viewer->refreshSurfaceSolutions(nbrVer, xyz, ORV_TYP_TRIANGLE, 2, links.data(), none, types,
                                    solTypes, status);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("Warning"), std::string::npos) << out;
    EXPECT_EQ(out.find("warning"), std::string::npos) << out;
    EXPECT_EQ(viewer->surfaceObjects, before);
    for (OrvDrawObject* obj : before)
        EXPECT_TRUE(viewer->solutionOf.contains(obj));
    EXPECT_FLOAT_EQ(viewer->palette->values[0], -5.0f);
    EXPECT_FLOAT_EQ(viewer->palette->values[4], 0.0f);
}

} // namespace
