// Keys and mouse of a shown scene window, driven through QTest events: one
// table of bindings with the state before, the event, the state after and
// whether a frame was drawn.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>
#include <QWheelEvent>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "gl_scene.h"
// The scene tests run a QGuiApplication: QTest's widget variants (which
// take qApp for a QApplication) are left out.
#undef QT_WIDGETS_LIB
#include "render/drawobject.h"
#include "scene/scenewindow.h"
#include "stb_reader.h"
#include <QtTest/QTest>

namespace {

// Counts frames and calls of the operations a viewer overrides.
class CountingWindow : public FrameCountingWindow {
public:
    using FrameCountingWindow::FrameCountingWindow;
    // Records "cut" in place of the viewer's work, so a case can expect the call by name in
    // w.calls.
    void updateCutPlane() override { calls.push_back("cut"); }
    void updateCapping() override { calls.push_back("cap"); }
    // Records the step with its sign: '>' leaves "field1" and '<' leaves "field-1" in the log.
    void displaySolutionField(int step) override
    {
        calls.push_back("field" + std::to_string(step));
    }
    // Calls in the order they came since the last SetUp cleared the list. snapshot appends them
    // last, so an extra or missing call fails the comparison.
    std::vector<std::string> calls;
};

// Everything the bindings may change, one line each.
std::string snapshot(const CountingWindow& w)
{
    // Each binding's effect is checked only through this text. Two windows count as equal when
    // their snapshots match, so a field left out here could change without any case failing.
    // Floats go through the stream's default precision of six significant digits, so smaller
    // differences are not seen.
    std::ostringstream s;
    const RenderState& r = w.renderState;
    const Trackball& t = w.trackball;
    // The rotation is printed as its four raw components, so a rotation of the same turn with a
    // different sign would still count as a change.
    const QQuaternion q = w.trackball.rotation();
    s << "RenMod " << r.RenMod << " LineOn " << r.LineOn << " TessOn " << r.TessOn << " SolOn "
      << r.SolOn << " IsoOn " << r.IsoOn << " PalOn " << r.PalOn << " CheckInOut " << r.CheckInOut
      << " Discard " << r.DiscardUnPicked << " ShaMod " << int(r.ShaMod) << " shrink " << r.shrink
      << " WireSiz " << r.WireSiz << " PointSize " << r.PointSize << " TessLevel "
      << int(r.TessLevel) << "\ndimension " << w.dimension << " vertices " << w.drawVertices
      << " corners " << w.drawCorners << " fovy " << w.fovy << " black " << w.blackBackground
      << " plane " << w.cutPlaneShown << " shot " << w.screenshotRequested << "\nmode " << t.m_mode
      << " translation " << t.translation().x() << ' ' << t.translation().y() << " velocity "
      << t.m_angularVelocity << " cut velocity " << t.m_cutAngularVelocity << " rotation "
      << q.scalar() << ' ' << q.x() << ' ' << q.y() << ' ' << q.z() << " cut " << t.cutPlane().x()
      << ' ' << t.cutPlane().y() << ' ' << t.cutPlane().z() << ' ' << t.cutPlane().w() << " picked "
      << w.pickedObjects.size() << " hidden " << w.hiddenObjects.size() << "\ncentre "
      << w.rotationCenter[0] << ' ' << w.rotationCenter[1] << ' ' << w.rotationCenter[2]
      << " pivot " << t.pivot().x() << ' ' << t.pivot().y() << ' ' << t.pivot().z() << "\ncalls";
    // The calls close the snapshot, one name per word after "calls".
    for (const std::string& c : w.calls)
        s << ' ' << c;
    return s.str();
}

// One input for send. kind decides which fields are read: key and modifiers for a key, modifiers
// and button for a press or release, delta and angle for the wheel. A move reads none of them.
struct Event {
    enum Kind { kKey, kPress, kRelease, kMove, kWheel } kind = kKey;
    int key = 0; // Qt::Key, or a character for keys typed by their text
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    Qt::MouseButton button = Qt::LeftButton;
    QPoint delta; // wheel: pixel distance
    QPoint angle; // wheel: angle distance
};

// A default event with only its kind set; the builders below fill in the fields their kind reads.
Event make(Event::Kind kind)
{
    Event e;
    e.kind = kind;
    return e;
}
// A value below 128, such as 'a', is typed as a character; Qt key codes such as Qt::Key_Left are
// at or above 128.
Event key(int k, Qt::KeyboardModifiers m = Qt::NoModifier)
{
    Event e = make(Event::kKey);
    e.key = k;
    e.modifiers = m;
    return e;
}
// Defaults give a plain left-button press, the one case in the table that draws a frame.
Event press(Qt::KeyboardModifiers m = Qt::NoModifier, Qt::MouseButton b = Qt::LeftButton)
{
    Event e = make(Event::kPress);
    e.modifiers = m;
    e.button = b;
    return e;
}
// A release keeps the defaults, so it is always a left button with no modifier. A move carries no
// fields at all.
Event release() { return make(Event::kRelease); }
Event move() { return make(Event::kMove); }
// Both distances are kept, so one case can give pixels and angles together and see that the pixel
// distance is the one used.
Event wheel(QPoint pixels, QPoint angles = QPoint())
{
    Event e = make(Event::kWheel);
    e.delta = pixels;
    e.angle = angles;
    return e;
}

// Keys below 128 are typed as their character, which gives the event its
// text and its key code; the others by their key code alone.
void send(CountingWindow& w, const Event& e)
{
    // Every mouse event is placed at (400, 300), the middle of the 800 by 600 window made in
    // SetUpTestSuite.
    const QPoint at(400, 300);
    switch (e.kind) {
    case Event::kKey:
        if (e.key < 128)
            QTest::keyClick(&w, static_cast<char>(e.key), e.modifiers);
        else
            QTest::keyClick(&w, static_cast<Qt::Key>(e.key), e.modifiers);
        break;
    case Event::kPress:
        QTest::mousePress(&w, e.button, e.modifiers, at);
        break;
    case Event::kRelease:
        QTest::mouseRelease(&w, e.button, e.modifiers, at);
        break;
    case Event::kMove:
        // The move ends 40 pixels right and 10 down of the press point, with no button held.
        // Without a press before it, it is a plain hover.
        QTest::mouseMove(&w, at + QPoint(40, 10));
        break;
    case Event::kWheel: {
        // The event is built by hand and sent with sendEvent, so the handler has run by the time
        // send returns. The arguments are position, global position, pixel delta, angle delta,
        // buttons, modifiers, scroll phase and inverted.
        const QPointF p(at);
        QWheelEvent wheel(p, p, e.delta, e.angle, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                          false);
        QCoreApplication::sendEvent(&w, &wheel);
        break;
    }
    }
}

// All tests of the suite share one shown window, made once because showing a GL window is slow.
// SetUp puts back the state the bindings touch before each test.
class Bindings : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ensureGuiApplication();
        window = new CountingWindow(sceneFormat());
        window->resize(800, 600);
        shown = showAndWait(*window);
        window->countOnlyRequests = true;
        // Space writes its screenshot here.
        previous = getcwd(nullptr, 0);
        // getcwd with a null buffer allocates the path, which TearDownTestSuite frees. If the
        // folder change fails, shown is cleared, so every test stops at SetUp's assertion instead
        // of writing screenshots elsewhere.
        if (chdir(scratchFolder("Bindings").c_str()) != 0)
            shown = false;
    }
    static void TearDownTestSuite()
    {
        delete window;
        window = nullptr;
        // previous is null when getcwd failed; the folder is then left as it is.
        if (previous && chdir(previous) != 0)
            ADD_FAILURE() << "cannot go back to " << previous;
        free(previous);
    }
    // A window in its initial state, as far as the bindings go.
    void SetUp() override
    {
        // An assertion inside SetUp ends the current test before its body runs.
        ASSERT_TRUE(shown) << "no GL window";
        CountingWindow& w = *window;
        // fovy 15 is the baseline the table's numbers start from. For example, Left pans by 15 /
        // 1000 = 0.015, and z zooms to 15 * 0.9 = 13.5.
        w.renderState = RenderState();
        w.dimension = 3;
        w.drawVertices = w.drawCorners = w.hasSolution = w.blackBackground = false;
        w.cutPlaneShown = w.screenshotRequested = false;
        w.fovy = 15;
        w.trackball = Trackball();
        w.pickedObjects.clear();
        w.hiddenObjects.clear();
        w.calls.clear();
        // With the unit box, the centre is (0.5, 0.5, 0.5), where 'i' puts the rotation centre.
        // The test's own centre starts at the corner (0, 0, 0).
        const double box[6] = {0, 1, 0, 1, 0, 1};
        w.setBoundingBox(box);
        const double corner[3] = {0, 0, 0};
        w.setRotationCenter(corner);
    }
    static CountingWindow* window;
    static bool shown;
    static char* previous;
};
CountingWindow* Bindings::window = nullptr;
bool Bindings::shown = false;
char* Bindings::previous = nullptr;

using Change = std::function<void(CountingWindow&)>;

// Each case is run twice from a fresh state. First before and after are applied to give the wanted
// snapshot; then before and the real event are applied. after therefore lists only the difference
// the event should make.
TEST_F(Bindings, EachBindingChangesItsStateAndDrawsWhenItShould)
{
    // none serves both as "no change before" and as "the event changes nothing".
    const Change none = [](CountingWindow&) {};
    struct Case {
        const char* what;
        Change before; // state before, from the initial one
        Event event;
        Change after; // the expected change, applied to the state before
        bool frame;
    } cases[] = {
        {"Left pans by fovy/1000", none, key(Qt::Key_Left),
         [](CountingWindow& w) { w.trackball.setTranslation(QVector3D(0.015f, 0, 0)); }, true},
        {"Right", none, key(Qt::Key_Right),
         [](CountingWindow& w) { w.trackball.setTranslation(QVector3D(-0.015f, 0, 0)); }, true},
        {"Up", none, key(Qt::Key_Up),
         [](CountingWindow& w) { w.trackball.setTranslation(QVector3D(0, -0.015f, 0)); }, true},
        {"Down", none, key(Qt::Key_Down),
         [](CountingWindow& w) { w.trackball.setTranslation(QVector3D(0, 0.015f, 0)); }, true},
        {"Return without multi-picking", none, key(Qt::Key_Return), none, true},
        {"Space asks for a screenshot", none, key(Qt::Key_Space),
         // The frame took it and cleared the request.
         none, true},
        {"F1 shows the plane and stops the spin",
         [](CountingWindow& w) { w.trackball.setAngularVelocity(2); }, key(Qt::Key_F1),
         [](CountingWindow& w) {
             w.cutPlaneShown = true;
             w.trackball.setAngularVelocity(0);
         },
         true},
        {"F1 hides it; in mode 2 the plane's spin stops, the mode stays",
         [](CountingWindow& w) {
             w.cutPlaneShown = true;
             w.trackball.m_mode = 2;
             w.trackball.setCutPlaneAngularVelocity(3);
         },
         key(Qt::Key_F1),
         [](CountingWindow& w) {
             w.cutPlaneShown = false;
             w.trackball.setCutPlaneAngularVelocity(0);
         },
         true},
        {"F1 in 2-D does nothing", [](CountingWindow& w) { w.dimension = 2; }, key(Qt::Key_F1),
         none, false},
        {"F2 enters the plane's drag mode",
         [](CountingWindow& w) {
             w.cutPlaneShown = true;
             w.trackball.setCutPlaneAngularVelocity(3);
         },
         key(Qt::Key_F2),
         [](CountingWindow& w) {
             w.trackball.m_mode = 2;
             w.trackball.setCutPlaneAngularVelocity(0);
         },
         true},
        {"F2 leaves it and rebuilds the cut",
         [](CountingWindow& w) {
             w.cutPlaneShown = true;
             w.trackball.m_mode = 2;
             w.trackball.setAngularVelocity(1);
         },
         key(Qt::Key_F2),
         [](CountingWindow& w) {
             // Leaving the drag mode with F2 stops the scene's spin and logs one rebuild of the
             // cut.
             w.trackball.m_mode = 1;
             w.trackball.setAngularVelocity(0);
             w.calls = {"cut"};
         },
         true},
        {"F2 with the plane hidden does nothing", none, key(Qt::Key_F2), none, false},
        {"F4 leaves the drag mode through the capping",
         [](CountingWindow& w) {
             w.cutPlaneShown = true;
             w.trackball.m_mode = 2;
         },
         key(Qt::Key_F4),
         [](CountingWindow& w) {
             w.trackball.m_mode = 1;
             w.calls = {"cap"};
         },
         true},
        {"F4 with the plane hidden does nothing", none, key(Qt::Key_F4), none, false},
        {"F3 puts the plane at y = 0.5 and cuts",
         [](CountingWindow& w) {
             w.cutPlaneShown = true;
             w.trackball.setAngularVelocity(1);
             w.trackball.setCutPlaneAngularVelocity(1);
         },
         key(Qt::Key_F3),
         [](CountingWindow& w) {
             // F3 also stops both spins, so the case starts both at 1 to see them reset.
             w.trackball.setCutPlane(QVector4D(0, 1, 0, 0.5f));
             w.trackball.setAngularVelocity(0);
             w.trackball.setCutPlaneAngularVelocity(0);
             w.calls = {"cut"};
         },
         true},
        {"F3 with the plane hidden only draws", none, key(Qt::Key_F3), none, true},
        {"F5 toggles the shrink", none, key(Qt::Key_F5),
         [](CountingWindow& w) { w.renderState.shrink = 0.95f; }, true},
        {"F12 toggles it back", [](CountingWindow& w) { w.renderState.shrink = 0.5f; },
         key(Qt::Key_F12), [](CountingWindow& w) { w.renderState.shrink = 1; }, true},
        {"F6 shrinks", none, key(Qt::Key_F6),
         [](CountingWindow& w) { w.renderState.shrink = 0.95f; }, true},
        {"F7 grows", [](CountingWindow& w) { w.renderState.shrink = 0.9f; }, key(Qt::Key_F7),
         [](CountingWindow& w) { w.renderState.shrink = 0.9f * 1.05f; }, true},
        {"F7 grows up to 1", [](CountingWindow& w) { w.renderState.shrink = 0.98f; },
         key(Qt::Key_F7), [](CountingWindow& w) { w.renderState.shrink = 1; }, true},
        {"a toggles bit 0 without a frame", none, key('a'),
         [](CountingWindow& w) { w.renderState.RenMod = 22; }, false},
        {"Shift+A is unbound", none, key('A'), none, false},
        {"c", none, key('c'), [](CountingWindow& w) { w.renderState.CheckInOut = true; }, true},
        {"+", none, key('+'),
         [](CountingWindow& w) {
             // '+' adds 0.05 to both sizes: from the defaults of 1 and 8 it gives 1.05 and 8.05.
             w.renderState.WireSiz = 1.05f;
             w.renderState.PointSize = 8.05f;
         },
         true},
        {"- stops at 0",
         [](CountingWindow& w) {
             // '-' subtracts 0.05 and stops at 0. 0.05 reaches 0, and 0.01 would go below it, so
             // both end at 0.
             w.renderState.WireSiz = 0.05f;
             w.renderState.PointSize = 0.01f;
         },
         key('-'),
         [](CountingWindow& w) {
             w.renderState.WireSiz = 0;
             w.renderState.PointSize = 0;
         },
         true},
        {">", none, key('>'), [](CountingWindow& w) { w.calls = {"field1"}; }, true},
        {"<", none, key('<'), [](CountingWindow& w) { w.calls = {"field-1"}; }, true},
        {"b", none, key('b'), [](CountingWindow& w) { w.blackBackground = true; }, true},
        {"D", none, key('D'), [](CountingWindow& w) { w.drawVertices = true; }, true},
        {"B toggles bit 2 without a frame", none, key('B'),
         [](CountingWindow& w) { w.renderState.RenMod = 19; }, false},
        {"d", none, key('d'), [](CountingWindow& w) { w.renderState.DiscardUnPicked = true; },
         true},
        {"g", none, key('g'), [](CountingWindow& w) { w.drawCorners = true; }, true},
        {"l", none, key('l'), [](CountingWindow& w) { w.renderState.LineOn = false; }, true},
        {"l with TessOn does nothing", [](CountingWindow& w) { w.renderState.TessOn = true; },
         key('l'), none, false},
        {"L", none, key('L'), [](CountingWindow& w) { w.renderState.TessOn = true; }, true},
        {"m without a solution", none, key('m'), none, false},
        {"m", [](CountingWindow& w) { w.hasSolution = true; }, key('m'),
         [](CountingWindow& w) { w.renderState.SolOn = true; }, true},
        {"o", [](CountingWindow& w) { w.hasSolution = true; }, key('o'),
         [](CountingWindow& w) { w.renderState.IsoOn = true; }, true},
        {"o without a solution", none, key('o'), none, false},
        {"f from RenMod 23 gives 17", none, key('f'),
         [](CountingWindow& w) { w.renderState.RenMod = 17; }, true},
        {"f keeps the other bits", [](CountingWindow& w) { w.renderState.RenMod = 17; }, key('f'),
         [](CountingWindow& w) { w.renderState.RenMod = 19; }, true},
        {"p needs a shown field", [](CountingWindow& w) { w.hasSolution = true; }, key('p'), none,
         false},
        {"p",
         [](CountingWindow& w) {
             // 'p' needs a solution and a shown field, here the iso lines. PalOn starts on, so the
             // key turns it off.
             w.hasSolution = true;
             w.renderState.IsoOn = true;
         },
         key('p'), [](CountingWindow& w) { w.renderState.PalOn = false; }, true},
        {"r wraps at 4", [](CountingWindow& w) { w.renderState.ShaMod = 3; }, key('r'),
         [](CountingWindow& w) { w.renderState.ShaMod = 0; }, true},
        {"s with nothing picked", none, key('s'), none, false},
        {"S with nothing hidden", none, key('S'), none, false},
        {"t stops at 125", [](CountingWindow& w) { w.renderState.TessLevel = 125; }, key('t'), none,
         true},
        {"t", none, key('t'), [](CountingWindow& w) { w.renderState.TessLevel = 5; }, true},
        {"T stops at 1", [](CountingWindow& w) { w.renderState.TessLevel = 1; }, key('T'), none,
         true},
        {"k", none, key('k'), [](CountingWindow& w) { w.dimension = 2; }, true},
        {"k back", [](CountingWindow& w) { w.dimension = 2; }, key('k'),
         [](CountingWindow& w) { w.dimension = 3; }, true},
        {"V with nothing picked", none, key('V'), none, false},
        {"z", none, key('z'), [](CountingWindow& w) { w.fovy = 15 * 0.9; }, true},
        {"z stops at 1e-7", [](CountingWindow& w) { w.fovy = 1e-7; }, key('z'), none, true},
        {"Z stops at 179", [](CountingWindow& w) { w.fovy = 170; }, key('Z'),
         [](CountingWindow& w) { w.fovy = 179; }, true},
        {"i resets the view and turns about the box centre",
         [](CountingWindow& w) {
             // 'i' puts fovy, translation and rotation back; the cut plane set here stays as it
             // was.
             w.fovy = 40;
             w.trackball.setTranslation(QVector3D(1, 2, 0));
             w.trackball.setCutPlane(QVector4D(0, 0, 1, 0.25f));
         },
         key('i'),
         [](CountingWindow& w) {
             w.fovy = 15;
             w.trackball.setTranslation(QVector3D());
             // The reset turn in 3-D, with the rotation centre at the box centre.
             w.trackball.setRotation(QQuaternion::fromEulerAngles(-60, 0, -120));
             const double centre[3] = {0.5, 0.5, 0.5};
             w.setRotationCenter(centre); // the pivot goes to 0 with it
         },
         true},
        {"i in 2-D",
         [](CountingWindow& w) {
             // In 2-D the reset is the identity rotation instead of the 3-D turn.
             w.dimension = 2;
             w.trackball.setRotation(QQuaternion::fromAxisAndAngle(0, 0, 1, 30));
         },
         key('i'),
         [](CountingWindow& w) {
             w.trackball.setRotation(QQuaternion());
             const double centre[3] = {0.5, 0.5, 0.5};
             w.setRotationCenter(centre);
         },
         true},
        {"an unbound key", none, key('j'), none, false},
        {"a press with no modifier draws", none, press(), none, true},
        {"a press with Control does nothing", none, press(Qt::ControlModifier), none, false},
        {"a release draws", none, release(), none, true},
        {"a move without a press draws nothing", none, move(), none, false},
        {"a right-button drag draws at its press", none, press(Qt::NoModifier, Qt::RightButton),
         none, true},
        {"the wheel up zooms out", none, wheel(QPoint(0, 3)),
         [](CountingWindow& w) { w.fovy = 15 * 1.1; }, true},
        {"a plain wheel gives angles only", none, wheel(QPoint(), QPoint(0, -120)),
         [](CountingWindow& w) { w.fovy = 15 * 0.9; }, true},
        {"pixels come before angles", none, wheel(QPoint(0, -1), QPoint(0, 120)),
         [](CountingWindow& w) { w.fovy = 15 * 0.9; }, true},
        {"a horizontal scroll zooms in", none, wheel(QPoint(5, 0)),
         [](CountingWindow& w) { w.fovy = 15 * 0.9; }, true},
        {"the wheel stops at 179", [](CountingWindow& w) { w.fovy = 179; }, wheel(QPoint(0, 1)),
         none, true},
        {"no distance at all does nothing", none, wheel(QPoint()), none, false},
    };
    // The table above runs in one test against the shared window, with SCOPED_TRACE naming the
    // failing case.
    CountingWindow& w = *window;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        c.before(w);
        c.after(w);
        // Wanted snapshot, taken before SetUp puts the window back for the real run.
        const std::string want = snapshot(w);
        SetUp();
        c.before(w);
        // The frame count is read after before has run, so only frames drawn by the event itself
        // are counted, and each case expects exactly one or none.
        const int frames = w.frames;
        send(w, c.event);
        EXPECT_EQ(snapshot(w), want);
        EXPECT_EQ(w.frames - frames, c.frame ? 1 : 0);
        // A press is followed by a release, outside the count, so the next case does not start
        // with a button held down.
        if (c.event.kind == Event::kPress)
            QTest::mouseRelease(&w, c.event.button, {}, {400, 300});
    }
}

// 's' hides the last picked object: it moves from pickedObjects to hiddenObjects, is made
// invisible and loses its highlights. 'S' shows the last hidden object again. Each of the three
// keys draws one frame.
TEST_F(Bindings, HidingAndShowingPickedObjects)
{
    CountingWindow& w = *window;
    OrvDrawTriangle a(1), b(2);
    b.highlightIds = {7};
    w.pickedObjects = {&a, &b};
    int frames = w.frames;
    QTest::keyClick(&w, 's');
    EXPECT_EQ(w.pickedObjects, (QVector<OrvDrawObject*>{&a}));
    EXPECT_EQ(w.hiddenObjects, (QVector<OrvDrawObject*>{&b}));
    EXPECT_FALSE(b.visible);
    EXPECT_TRUE(b.highlightIds.empty());
    QTest::keyClick(&w, 's');
    // The second 's' hides a, the only picked object left, after b.
    EXPECT_EQ(w.hiddenObjects, (QVector<OrvDrawObject*>{&b, &a}));
    QTest::keyClick(&w, 'S');
    EXPECT_TRUE(a.visible);
    EXPECT_FALSE(b.visible);
    EXPECT_EQ(w.hiddenObjects, (QVector<OrvDrawObject*>{&b}));
    EXPECT_EQ(w.frames - frames, 3);
}

// One 'V' and two 'C' keys give one doCenterScene carrying the picked object and two
// showSceneCenter signals. No frame is drawn by the window itself.
TEST_F(Bindings, SignalsOfTheSceneCentre)
{
    CountingWindow& w = *window;
    OrvDrawTriangle a(1);
    std::vector<OrvDrawObject*> centred;
    int shows = 0;
    auto c1 = QObject::connect(&w, &OrvSceneWindow::doCenterScene,
                               [&](OrvDrawObject* o) { centred.push_back(o); });
    auto c2 = QObject::connect(&w, &OrvSceneWindow::showSceneCenter, [&] { shows++; });
    w.pickedObjects = {&a};
    const int frames = w.frames;
    QTest::keyClick(&w, 'V');
    QTest::keyClick(&w, 'C');
    QTest::keyClick(&w, 'C');
    EXPECT_EQ(centred, std::vector<OrvDrawObject*>{&a});
    EXPECT_EQ(w.pickedObjects.size(), 1); // the picked object stays
    EXPECT_EQ(shows, 2);
    EXPECT_EQ(w.frames, frames); // the viewer draws, not the binding
    // Disconnected because the window outlives this test and both lambdas capture its locals by
    // reference.
    QObject::disconnect(c1);
    QObject::disconnect(c2);
}

TEST_F(Bindings, ALeftDragTurnsTheSceneAndDrawsEachStep)
{
    CountingWindow& w = *window;
    int64_t now = 0;
    // The trackball reads time through this lambda, and the test moves it forward by 20 between
    // events. The next SetUp replaces the trackball before now goes out of scope.
    w.trackball = Trackball([&now] { return now; });
    const int frames = w.frames;
    QTest::mousePress(&w, Qt::LeftButton, {}, QPoint(400, 300));
    now += 20;
    QTest::mouseMove(&w, QPoint(460, 300));
    now += 20;
    QTest::mouseRelease(&w, Qt::LeftButton, {}, QPoint(460, 300));
    // Press, move and release draw one frame each.
    EXPECT_EQ(w.frames - frames, 3);
    EXPECT_GT(std::abs(w.trackball.rotation().scalar()), 0.0f);
    EXPECT_NE(w.trackball.rotation(), QQuaternion());
}

// Space: a PNG of the window, in device pixels, named after the time.
TEST_F(Bindings, SpaceWritesAScreenshotOfTheWindow)
{
    CountingWindow& w = *window;
    const std::string dir = scratchFolder("Bindings");
    auto shots = [&] { return filesStartingWith(dir, "screenshot_"); };
    for (const std::string& n : shots())
        std::filesystem::remove(dir + n);
    // before and after bracket the key in whole seconds. The number in the file name must fall
    // between them.
    const long before = static_cast<long>(time(nullptr));
    QTest::keyClick(&w, Qt::Key_Space);
    const long after = static_cast<long>(time(nullptr));
    const std::vector<std::string> names = shots();
    ASSERT_EQ(names.size(), 1u);
    long seconds = -1;
    char tail[8] = "";
    // %7s fills at most seven characters of tail plus its terminator, and both conversions must
    // succeed.
    ASSERT_EQ(sscanf(names[0].c_str(), "screenshot_%ld%7s", &seconds, tail), 2) << names[0];
    EXPECT_STREQ(tail, ".png");
    EXPECT_GE(seconds, before);
    EXPECT_LE(seconds, after);
    StbImage png(dir + names[0]);
    ASSERT_TRUE(png.ok());
    // The image is in device pixels, so on a scaled screen it is larger than width() by
    // devicePixelRatio.
    EXPECT_EQ(png.width(), static_cast<int>(w.width() * w.devicePixelRatio()));
    EXPECT_EQ(png.height(), static_cast<int>(w.height() * w.devicePixelRatio()));
    // The frame that wrote the file also cleared the request.
    EXPECT_FALSE(w.screenshotRequested);
}

// "w": the view-state file of what the window holds now.
TEST_F(Bindings, WWritesTheCurrentView)
{
    CountingWindow& w = *window;
    const std::string file = scratchFolder("Bindings") + "orvex.data";
    std::remove(file.c_str());
    OrvDrawTriangle hidden(3);
    OrvDrawCutQuad cut(7);
    w.hiddenObjects = {&hidden, &cut};
    w.fovy = 33;
    w.trackball.setRotation(QQuaternion(0.5f, 0.5f, -0.5f, 0.5f));
    w.trackball.setAxis(QVector3D(0, 0.6f, 0.8f));
    w.trackball.setTranslation(QVector3D(0.25f, -0.5f, 0));
    w.trackball.setCutPlane(QVector4D(0, 1, 0, 0.25f));
    w.cutPlaneShown = true;
    // The file stores the centre relative to the box centre (0.5, 0.5, 0.5): (0.75, 0.5, 0.25) is
    // written as 0.25 0 -0.25.
    const double centre[3] = {0.75, 0.5, 0.25};
    w.setRotationCenter(centre);
    RenderState& r = w.renderState;
    r.SolOn = true;
    r.IsoOn = false;
    r.PalOn = true;
    r.LineOn = false;
    r.TessOn = true;
    r.TessLevel = 7;
    r.ShaMod = 2;
    r.RenMod = 21;
    r.WireSiz = 1.5f;
    // The key prints a line naming the file; it is captured to check its text.
    testing::internal::CaptureStdout();
    QTest::keyClick(&w, 'w');
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "  writing orvex.data\n");
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "WindowSize\n800 600\n"
                          "Center\n0.250000 0.000000 -0.250000\n"
                          "Rotation\n0.500000 0.500000 -0.500000 0.500000\n"
                          "Axis\n0.000000 0.600000 0.800000\n"
                          "Translation\n0.250000 -0.500000 0.000000\n"
                          "ShowCutPlane\n1\n"
                          "CutPlaneEquation\n0.000000 1.000000 0.000000 0.250000\n"
                          "Fovy\n33.000000\n"
                          "SolOn\n1\nIsoOn\n0\nPalOn\n1\nLineOn\n0\nTessOn\n1\n"
                          "TessLevel\n7\nShaMod\n2\nRenMod\n21\n"
                          "WireSiz\n1.500000\n"
                          "NumberOfHiddenObjects\n2\n"
                          "Triangle  3\n"
                          "CutQuadrilateral  7\n");
    // Cleared because hiddenObjects holds pointers to this test's locals.
    w.hiddenObjects.clear();
}

// Q and Escape end the application's event loop, and the handler still
// draws its frame.
TEST_F(Bindings, QAndEscapeQuit)
{
    // Each key is queued with a zero-delay timer so it is delivered once exec is running the loop.
    // The guard ends the loop with 99 after ten seconds, so a key that does not quit fails here
    // instead of hanging.
    CountingWindow& w = *window;
    for (auto [k, m] : {std::pair<Qt::Key, Qt::KeyboardModifiers>{Qt::Key_Q, Qt::NoModifier},
                        {Qt::Key_Q, Qt::ShiftModifier},
                        {Qt::Key_Escape, Qt::NoModifier}}) {
        const int frames = w.frames;
        // k and m are copied by name because a structured binding cannot be captured directly in a
        // C++17 lambda.
        QTimer::singleShot(0, &w, [&w, k = k, m = m] { QTest::keyClick(&w, k, m); });
        // Without the quit the loop ends at the guard with 99.
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
        guard.start(10000);
        EXPECT_EQ(QCoreApplication::exec(), 0);
        // At least one frame, the one the key handler draws before the loop ends.
        EXPECT_GE(w.frames - frames, 1);
    }
}

} // namespace
