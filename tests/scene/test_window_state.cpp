// Scene windows that are never shown, on the offscreen platform: no GL
// context exists, so only the state kept by the window is checked.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>

#include "render/bufferobject.h"
#include "render/drawobject.h"
#include "render/palette.h"
#include "scene/scenewindow.h"

namespace {

// Creates the process's single QGuiApplication on first use. argc and argv are static because Qt
// keeps referring to them for the application's whole lifetime, and the object is never deleted.
void ensureApplication()
{
    // An application made by an earlier test, in this file or another, is reused, since Qt allows
    // only one per process.
    if (QGuiApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "scene_offscreen_tests";
    static char* argv[] = {name, nullptr};
    new QGuiApplication(argc, argv); // lives as long as the process
}

// Prints an address the way an ostream prints a void pointer, so that expected warning lines that
// embed an object's address can be built the same way.
std::string pointer(const void* p)
{
    std::ostringstream s;
    s << p;
    return s.str();
}

// Each test builds its window through make(), which hands the window a callable returning the
// fixture's now field (0 unless a test changes it), so every value the window reads through it is
// under the test's control.
class Window : public testing::Test {
protected:
    void SetUp() override { ensureApplication(); }
    OrvSceneWindow* make()
    {
        // The new window is built before reset destroys any earlier one. The lambda captures this,
        // which is sound because the fixture owns the window and outlives it.
        w.reset(new OrvSceneWindow(QSurfaceFormat(), [this] { return now; }));
        w->resize(800, 600);
        return w.get();
    }
    int64_t now = 0;
    std::unique_ptr<OrvSceneWindow> w;
};

// A unit-square mesh of two triangles beside an unused far vertex.
const double kXyz[15] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 10, 10, 10};
// Node numbers are 1-based: triangles (1,2,3) and (1,3,4) use only the first four vertices of
// kXyz, so vertex 5 at (10,10,10) belongs to no element.
const int kTri[6] = {1, 2, 3, 1, 3, 4};

TEST_F(Window, StartsAsTheViewerExpects)
{
    OrvSceneWindow* s = make();
    EXPECT_EQ(s->nbrFields, 1);
    EXPECT_EQ(s->displayField, 1);
    EXPECT_EQ(s->fieldRangeKnown, nullptr);
    EXPECT_EQ(s->isoWidth, 1.0);
    EXPECT_EQ(s->camera.eye, QVector3D(0, 0, 2));
    EXPECT_EQ(s->trackball.m_mode, 1);
    EXPECT_EQ(s->trackball.cutPlane(), QVector4D(1, 0, 0, 0));
    EXPECT_EQ(s->dimension, 3);
    EXPECT_EQ(s->fovy, 15);
    EXPECT_TRUE(s->bannerPending);
    EXPECT_FALSE(s->isGLReady());
    // The box starts as an empty interval, with min at HUGE_VAL and max at -HUGE_VAL, so the first
    // point added sets both ends.
    EXPECT_EQ(s->sceneBox[0], HUGE_VAL);
    EXPECT_EQ(s->sceneBox[1], -HUGE_VAL);
    for (bool built : s->programBuilt)
        EXPECT_FALSE(built);
    EXPECT_EQ(s->renderState.RenMod, 23);
    // Odd sizes show that the halves are rounded down: 801 gives 400 and 601 gives 300.
    s->resize(801, 601);
    EXPECT_EQ(s->windowScale(), QVector2D(400, 300)); // the viewport matrix's halves
}

TEST_F(Window, DimensionKeepsTheLargestUntilReset)
{
    struct Case {
        std::vector<int> calls;
        bool reset;
        int want;
    } cases[] = {{{2, 3}, false, 3}, {{3, 2}, false, 3}, {{3, 2}, true, 2}};
    for (const Case& c : cases) {
        OrvSceneWindow* s = make();
        for (size_t i = 0; i < c.calls.size(); i++) {
            // The reset goes just before the last call, so only that call's value competes with
            // the cleared dimension.
            if (c.reset && i + 1 == c.calls.size())
                s->resetDimension();
            s->setDimension(c.calls[i]);
        }
        EXPECT_EQ(s->dimension, c.want);
    }
}

TEST_F(Window, ResetViewTurnsThreeDimensionalScenesOnly)
{
    OrvSceneWindow* s = make();
    s->trackball.setTranslation(QVector3D(1, 2, 3));
    s->fovy = 40;
    s->rotationCenter[0] = 7;
    s->resetView();
    // The default three-dimensional orientation, checked exactly against these Euler angles; the
    // translation and fovy return to their defaults too.
    EXPECT_EQ(s->trackball.m_rotation, QQuaternion::fromEulerAngles(-60, 0, -120));
    EXPECT_EQ(s->trackball.translation(), QVector3D());
    EXPECT_EQ(s->fovy, 15);
    EXPECT_EQ(s->rotationCenter[0], 7); // not touched
    // The first setDimension(2) is ignored because the dimension keeps the larger 3. Only after
    // resetDimension does the second call make the scene two-dimensional, and resetView then
    // leaves the identity rotation.
    s->setDimension(2);
    s->resetDimension();
    s->setDimension(2);
    s->resetView();
    EXPECT_EQ(s->trackball.m_rotation, QQuaternion());
}

TEST_F(Window, BoundingBoxOperations)
{
    OrvSceneWindow* s = make();
    const double box[6] = {0, 2, 0, 1, 0, 1};
    // With an x range of 0 to 2 this form sets only the cut plane, to (1,0,0,1). The scaling keeps
    // its starting value of 1 and the centre keeps 0.
    s->setBoundingBoxAndCutPlane(box);
    EXPECT_EQ(s->trackball.cutPlane(), QVector4D(1, 0, 0, 1));
    EXPECT_EQ(s->sceneScaling, 1); // centre and scaling are left as they were
    EXPECT_EQ(s->sceneCenter[0], 0);
    s->setBoundingBox(box);
    // The scaling is the inverse of the largest extent: 2 gives 0.5, just as the 0 to 4 box
    // elsewhere gives 0.25.
    EXPECT_EQ(s->sceneScaling, 0.5);
    const double centre[3] = {1, 0.5, 0.5};
    s->setRotationCenter(centre);
    // The pivot is (rotation centre minus scene centre) times scaling. Here both centres are
    // (1,0.5,0.5), which gives the zero vector.
    EXPECT_EQ(s->trackball.pivot(), QVector3D());
    const double point[6] = {3, 3, 3, 3, 3, 3};
    s->setBoundingBox(point);
    // A zero-extent box cannot give an inverse size, so it gets size 1 and scaling 1.
    EXPECT_EQ(s->sceneSize, 1);
    EXPECT_EQ(s->sceneScaling, 1);
    // The pivot follows the box: the rotation centre stays where it was.
    EXPECT_EQ(s->trackball.pivot(), QVector3D(-2, -2.5f, -2.5f));
}

TEST_F(Window, SceneBoxComesFromVisibleAttachedObjects)
{
    OrvSceneWindow* s = make();
    OrvDrawTriangle a(1), hidden(2), empty(3);
    OrvDrawSceneCenter centre(0);
    OrvDrawPalette pal;
    for (OrvDrawObject* o :
         {static_cast<OrvDrawObject*>(&a), static_cast<OrvDrawObject*>(&hidden),
          static_cast<OrvDrawObject*>(&empty), static_cast<OrvDrawObject*>(&centre)})
        s->addObject(o);
    s->setPalette(&pal);
    // Only the first four vertices are passed, so the far vertex never reaches this buffer and the
    // box's z range is 0 to 0.
    s->attachData(&a, 4, kXyz, 2, kTri, nullptr); // box of the 4 vertices given
    const double far[6] = {5, 6, 5, 6, 5, 6};
    s->attachData(&hidden, 2, far, 0, nullptr, nullptr);
    hidden.visible = false;
    const double p[3] = {-100, 0, 0};
    s->attachData(&centre, p); // the marker is never counted
    s->rotationCenter[0] = 0.5;
    s->rotationCenter[1] = 0.5;
    // A second call gives the same box, which shows that a call does not widen its earlier result
    // when the data are unchanged.
    for (int round = 0; round < 2; round++) { // twice gives the same
        s->computeSceneBoundingBox();
        const double want[6] = {0, 1, 0, 1, 0, 0};
        for (int i = 0; i < 6; i++)
            EXPECT_EQ(s->sceneBox[i], want[i]);
        EXPECT_EQ(s->sceneScaling, 1);
        // The rotation centre (0.5,0.5,0) equals the box centre and the scaling is 1 (largest
        // extent 1), so the pivot is zero.
        EXPECT_EQ(s->trackball.pivot(), QVector3D());
    }
    // Nothing visible: the box stays, centre and pivot are recomputed from it.
    a.visible = false;
    s->rotationCenter[0] = 1;
    s->computeSceneBoundingBox();
    EXPECT_EQ(s->sceneBox[1], 1);
    // Traced: ((1,0.5,0) minus (0.5,0.5,0)) times 1 gives (0.5,0,0).
    EXPECT_EQ(s->trackball.pivot(), QVector3D(0.5f, 0, 0));
}

TEST_F(Window, AttachingGeometryWithoutGL)
{
    OrvSceneWindow* s = make();
    OrvDrawTriangle tri(1), unregistered(1);
    OrvDrawPalette pal;
    s->addObject(&tri);
    s->setPalette(&pal);
    // Strided records of (x, y, z, ref) and rows of (a, b, c, ref): select the
    // second triangle; the box is that of the whole mesh.
    const double rec[5][4] = {
        {0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}, {0, 1, 0, 1}, {10, 10, 10, 1}};
    const int rows[2][4] = {{1, 2, 3, 7}, {1, 3, 4, 7}};
    const int sel[1] = {2};
    // The strided form takes the first and last record and the first and last row. Selection {2}
    // keeps the second row only, hence one entity.
    s->attachData(&tri, 5, rec[0], rec[4], 2, rows[0], rows[1], 1, sel);
    OrvBufferObject* b = s->bufferOf(&tri);
    EXPECT_EQ(tri.nbrEntities, 1);
    EXPECT_EQ(b->box[1], 10);
    EXPECT_EQ(b->box[5], 10);
    // A selection of nothing only sets the count.
    s->attachData(&tri, 5, rec[0], rec[4], 2, rows[0], rows[1], 0, sel);
    EXPECT_EQ(tri.nbrEntities, 0);
    EXPECT_EQ(b->box[1], 10);
    // The palette bar keeps its box empty and points its buffer at itself.
    const float bar[12] = {-0.9f, -0.9f, 0, 0.9f, -0.9f, 0, 0.9f, 0.9f, 0, -0.9f, 0.9f, 0};
    const int quad[4] = {1, 2, 3, 4};
    s->attachData(&pal, 4, bar, 1, quad, nullptr);
    EXPECT_EQ(s->bufferOf(&pal)->box[0], HUGE_VAL);
    EXPECT_EQ(s->bufferOf(&pal)->palette, &pal);
    // The point form is for markers only; unregistered objects warn per call.
    const double p[3] = {1, 2, 3};
    testing::internal::CaptureStdout();
    // The point form on a triangle prints nothing: the captured text holds only the two lines for
    // the unregistered object.
    s->attachData(&tri, p);
    s->attachData(&unregistered, 4, kXyz, 2, kTri, nullptr);
    s->attachData(&unregistered, 4, kXyz, 2, kTri, nullptr);
    const std::string line = " warning : attachData: object " + pointer(&unregistered) +
                             " of type Triangle  is not present in the scene \n";
    EXPECT_EQ(testing::internal::GetCapturedStdout(), line + line);
    // Neither the point form nor the refused attaches touched tri's buffer.
    EXPECT_EQ(b->box[1], 10);
}

// Adds a scene palette, a Q2 quadrilateral with its solution object, and one 9-node element, so
// each test starts from geometry with no field attached.
class Solution : public Window {
protected:
    void SetUp() override
    {
        Window::SetUp();
        s = make();
        s->setPalette(&pal);
        for (OrvDrawObject* o :
             {static_cast<OrvDrawObject*>(&quad), static_cast<OrvDrawObject*>(&sol)})
            s->addObject(o);
        // One Q2 quadrilateral (9 nodes).
        double xyz[27];
        int nodes[9];
        for (int k = 0; k < 9; k++) {
            // Node k sits at (k mod 3, k div 3, 0); for example k = 5 gives (2,1,0), a 3 by 3
            // grid.
            xyz[3 * k] = k % 3;
            xyz[3 * k + 1] = k / 3;
            xyz[3 * k + 2] = 0;
            nodes[k] = k + 1;
        }
        s->attachData(&quad, 9, xyz, 1, nodes, nullptr);
    }
    // Attaches v as sol's field on quad and returns whatever the call printed.
    std::string attach(const double* v, int nbrEnt, int npe, OrvDrawPalette* p)
    {
        testing::internal::CaptureStdout();
        s->attachData(&sol, &quad, p, v, nbrEnt, npe);
        return testing::internal::GetCapturedStdout();
    }
    OrvSceneWindow* s = nullptr;
    OrvDrawPalette pal;
    OrvDrawQuadQ2 quad{1};
    OrvDrawSolution sol{1};
    const double values[9] = {2, 2, 2, 2, 2, 2, 2, 2, 2}; // a constant field
};

TEST_F(Solution, RefusalsLeaveTheBufferAsItWas)
{
    struct Case {
        int nbrEnt, npe;
        const char* message;
    } cases[] = {
        {2, 9, " Invalid number of entities for solution object\n"},
        {1, 8, " Invalid number of nodes for solution object\n"},
    };
    for (const Case& c : cases) {
        // The mesh has one element of 9 nodes, so a count of 2 elements and a count of 8 nodes per
        // element are both refused.
        EXPECT_EQ(attach(values, c.nbrEnt, c.npe, &pal), c.message);
        EXPECT_EQ(s->bufferOf(&quad)->solDeg, 0);
        EXPECT_FALSE(s->hasSolution);
        EXPECT_FALSE(s->solutionOf.contains(&quad));
    }
    testing::internal::CaptureStdout();
    s->attachData(nullptr, &quad, &pal, values, 1, 9);
    // The solution and the object are passed in swapped order. The message names both addresses
    // and type names.
    s->attachData(reinterpret_cast<OrvDrawSolution*>(&quad), &sol, &pal, values, 1, 9);
    EXPECT_EQ(
        testing::internal::GetCapturedStdout(),
        "please provide a OrvDrawObject and a OrvDrawSolution\n"
        " warning : attachData: solution object " +
            pointer(&quad) + " is of type QuadrilateralQ2  and object " + pointer(&sol) +
            " is of type Solution  : these types are not compatible or not in the right order\n");
}

TEST_F(Solution, AcceptedAttachRecordsThePairAndTheDegree)
{
    const std::string out = attach(values, 1, 9, &pal);
    EXPECT_EQ(out.rfind("  Palette set to [", 0), 0u) << out;
    EXPECT_EQ(s->bufferOf(&quad)->solDeg, 2);
    EXPECT_EQ(s->solutionOf.value(&quad), &sol);
    EXPECT_TRUE(s->hasSolution);
    EXPECT_EQ(quad.getPalette(), &pal);
    EXPECT_EQ(s->bufferOf(&quad)->palette, &pal);
    // A constant field of 2 has equal ends, so its range is widened by a tenth, to 1.8 through 2.2
    // in five even steps.
    const float want[5] = {1.8f, 1.9f, 2.0f, 2.1f, 2.2f}; // opened by a tenth
    for (int i = 0; i < 5; i++)
        EXPECT_FLOAT_EQ(pal.values[i], want[i]);
}

// Whatever form gives the element new elements, the field attached to the
// old ones goes with them.
TEST_F(Solution, NewElementsDropTheField)
{
    double xyz[27];
    int nodes[9];
    for (int k = 0; k < 9; k++) {
        xyz[3 * k] = k % 3;
        xyz[3 * k + 1] = k / 3;
        xyz[3 * k + 2] = 0;
        nodes[k] = k + 1;
    }
    const int one[1] = {1};
    // Four ways to give the element new elements: plain rows, a selection, strided records, and an
    // empty mesh.
    const std::function<void()> refills[] = {
        [&] { s->attachData(&quad, 9, xyz, 1, nodes, nullptr); },
        [&] { s->attachData(&quad, 9, xyz, 1, 1, nodes, one); },
        [&] { s->attachData(&quad, 9, xyz, xyz + 24, 1, nodes, nodes, 1, one); },
        [&] { s->attachData(&quad, 0, xyz, 0, nullptr, nullptr); }, // emptied
    };
    for (const auto& refill : refills) {
        // The field is attached again on each round, and the assert checks the pairing before the
        // refill drops it.
        attach(values, 1, 9, &pal);
        ASSERT_EQ(s->bufferOf(&quad)->palette, &pal);
        refill();
        EXPECT_FALSE(s->solutionOf.contains(&quad));
        EXPECT_EQ(quad.getPalette(), nullptr);
        EXPECT_EQ(s->bufferOf(&quad)->palette, nullptr);
        EXPECT_EQ(s->bufferOf(&quad)->solDeg, 0);
    }
}

TEST_F(Solution, AKnownRangeSetsThePaletteSilently)
{
    // The arrays are indexed by field number, so index 2 describes field 2. Its known range of -3
    // to 3 is spread over the five palette values, with 0 in the middle.
    bool known[3] = {false, false, true};
    float mn[3] = {0, 0, -3}, mx[3] = {0, 0, 3};
    s->nbrFields = 2;
    s->displayField = 2;
    s->fieldRangeKnown = known;
    s->fieldRangeMin = mn;
    s->fieldRangeMax = mx;
    // A known range prints nothing, unlike the computed one.
    EXPECT_EQ(attach(values, 1, 9, &pal), "");
    EXPECT_EQ(pal.values[0], -3.0f);
    EXPECT_EQ(pal.values[2], 0.0f);
    EXPECT_EQ(pal.values[4], 3.0f);
    // A displayed field outside 1..nbrFields, or no range arrays, is unknown.
    for (int field : {0, 3}) {
        s->displayField = field;
        EXPECT_FALSE(s->displayedFieldRangeKnown());
    }
    s->displayField = 2;
    s->fieldRangeKnown = nullptr;
    EXPECT_FALSE(s->displayedFieldRangeKnown());
    // Once the range is unknown, the palette is reset and the next attach computes and prints the
    // field's own 1.8 to 2.2.
    pal.reset();
    EXPECT_NE(attach(values, 1, 9, &pal), "");
    EXPECT_FLOAT_EQ(pal.values[4], 2.2f);
}

TEST_F(Solution, WithoutAScenePaletteTheElementGetsItsOwn)
{
    const std::string out = attach(values, 1, 9, nullptr);
    // Without a scene palette, the window builds one for the element and reports both the creation
    // and the range.
    EXPECT_EQ(out.rfind("create our own palette \n  Palette set to [1.800000e+00 ", 0), 0u) << out;
    OrvDrawPalette* own = quad.getPalette();
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, &pal);
    EXPECT_EQ(s->bufferOf(&quad)->palette, own);
    EXPECT_FALSE(pal.hasValues); // the scene palette is untouched
}

TEST_F(Window, ScreenshotRequestsWaitForAFrameThatDraws)
{
    OrvSceneWindow* s = make();
    s->requestScreenshot("first.png");
    EXPECT_TRUE(s->screenshotRequested); // never shown: no frame was drawn
    // A null name leaves the pending request and its last name unchanged.
    s->requestScreenshot(nullptr);
    EXPECT_EQ(s->screenshotName, "first.png"); // a request without a name keeps the last
    // A frame without GL draws nothing and leaves the request pending; the
    // objects still receive the render state.
    OrvDrawEdge edge(1);
    s->addObject(&edge);
    s->renderState.WireSiz = 3;
    testing::internal::CaptureStdout();
    s->render();
    // The output of render is captured only to keep it off the console.
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(s->screenshotRequested);
    EXPECT_FALSE(s->bannerPending);
    EXPECT_EQ(edge.renderState.WireSiz, 3.0f);
}

TEST_F(Window, RemovingObjectsWithoutAContextFreesTheirBuffers)
{
    OrvSceneWindow* s = make();
    OrvDrawTriangle tri(1);
    // Adding, attaching and removing three times over leaves no buffer behind, so each removal
    // frees what its attach created.
    for (int i = 0; i < 3; i++) {
        s->addObject(&tri);
        s->attachData(&tri, 4, kXyz, 2, kTri, nullptr);
        s->removeObject(&tri);
    }
    EXPECT_TRUE(s->buffers.isEmpty());
}

} // namespace
