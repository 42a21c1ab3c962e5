// Keys and mouse of a scene window. The keys are two tables: keys known by
// their key code, looked at first, and keys known by their text. A row
// whose condition does not hold passes a special key on to the text table
// (where the F keys, having no text, find nothing); a text row whose
// condition does not hold does nothing and draws nothing.
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <algorithm>

#include "render/drawobject.h"
#include "scene/scenewindow.h"

namespace {

using Window = OrvSceneWindow;

// One row of a key table. `run` treats a null condition as always holding, and it returns false
// only when a condition fails. That false result is the one case in which `keyPressEvent` goes on
// to the text table.
struct Binding {
    bool (*when)(const Window&); // condition; null: always
    void (*act)(Window&);        // effect
    bool frame;                  // draw a frame after the effect
};

struct SpecialKey {
    int key; // Qt::Key
    Binding binding;
};

struct TextKey {
    const char* text; // compared exactly, with case
    Binding binding;
};

constexpr bool kFrame = true;
constexpr bool kNoFrame = false;

// True only for a 3D scene. F1 and F3 use it, so in 2D those keys fall through to the text table.
bool always3d(const Window& w) { return w.dimension == 3; }
bool planeShown3d(const Window& w) { return w.cutPlaneShown && w.dimension == 3; }
bool withSolution(const Window& w) { return w.hasSolution; }

// Arrow keys pan by a thousandth of the field of view.
void pan(Window& w, float dx, float dy)
{
    // The step grows with the field of view. For example, at fovy 15 one press of Left adds
    // (0.015, 0, 0) to the trackball translation.
    const float d = static_cast<float>(w.fovy * 0.001);
    w.trackball.setTranslation(w.trackball.translation() + QVector3D(dx * d, dy * d, 0.0f));
}

void endMultiPickingRequest(Window& w)
{
    // Return outside multi-picking does nothing here, but its row still redraws.
    if (!w.multiPickingOn)
        return;
    // `endMultiPicking` clears `multiPickingOn` and the HighLightAll flags. The emitted signal
    // then ends the QEventLoop that `multiPicking` is waiting in, and `multiPicking` returns
    // `multiPickedObjects`.
    w.endMultiPicking();
    w.printMultiPickingList();
    // The signal is emitted through OpenGLWindow, whose `multiPickingDone` is the signal
    // `multiPicking` connects to its loop's `quit`.
    emit static_cast<OpenGLWindow&>(w).multiPickingDone();
}

void quit(Window& w)
{
    QCoreApplication::quit();
    // A caller waiting in `multiPicking` still gets its loop ended and its list printed when the
    // application quits.
    endMultiPickingRequest(w);
}

void stopCutPlaneSpin(Window& w)
{
    // Identity rotation and zero angular velocity together stop the plane from turning.
    w.trackball.setCutPlaneRotation(QQuaternion());
    w.trackball.setCutPlaneAngularVelocity(0);
}

void toggleCutPlane(Window& w)
{
    // Showing the plane stops the scene's spin. Hiding it in mode 2 stops the plane's spin, and
    // with the plane hidden `mouseMoveEvent` sends drags to `move`, not `moveCutPlane`.
    w.cutPlaneShown = !w.cutPlaneShown;
    if (w.cutPlaneShown)
        w.trackball.setAngularVelocity(0);
    else if (w.trackball.m_mode == 2)
        stopCutPlaneSpin(w); // the mode stays 2
}

// Leaving the plane's drag mode rebuilds the section with `rebuild`;
// entering it stops the plane's spin.
void switchPlaneMode(Window& w, void (Window::*rebuild)())
{
    // In mode 2 with the plane shown, `mouseMoveEvent` drags the plane rather than the scene.
    if (w.trackball.m_mode == 2) {
        w.trackball.m_mode = 1;
        (w.*rebuild)();
        // Back in mode 1, any spin the scene had is stopped as well.
        w.trackball.setAngularVelocity(0);
    } else {
        w.trackball.m_mode = 2;
        stopCutPlaneSpin(w);
    }
}

void resetCutPlane(Window& w)
{
    // With the plane hidden, F3 changes nothing, but its row still counts as run and redraws.
    if (!w.cutPlaneShown)
        return;
    w.trackball.setCutPlane(QVector4D(0.0f, 1.0f, 0.0f, 0.5f));
    stopCutPlaneSpin(w);
    w.trackball.setAngularVelocity(0);
    w.updateCutPlane();
}

// Any shrink below 1 goes back to 1, and 1 goes to 0.95. For example, 0.9025 after two F6 presses
// becomes 1 on F5.
void toggleShrink(Window& w) { w.renderState.shrink = w.renderState.shrink >= 1.0f ? 0.95f : 1.0f; }
void scaleShrink(Window& w, float f)
{
    // Capped at 1: from 0.98, F7 gives 1.029, which becomes 1. F6 keeps multiplying, so 0.95
    // becomes 0.9025.
    w.renderState.shrink = std::min(w.renderState.shrink * f, 1.0f);
}

// fovy stays within [1e-7, 179]. For example, 15 becomes 13.5 on z, and 170 becomes 179 rather
// than 187 on Z.
void zoomIn(Window& w) { w.fovy = std::max(w.fovy * 0.9, 1e-7); }
void zoomOut(Window& w) { w.fovy = std::min(w.fovy * 1.1, 179.0); }

void hideLastPicked(Window& w)
{
    // `takeLast` needs a non-empty list; the "s" row's condition ensures one. Hidden objects
    // stack, so "S" shows them again last-hidden first.
    OrvDrawObject* o = w.pickedObjects.takeLast();
    o->visible = false;
    o->highlightIds.clear();
    w.hiddenObjects.append(o);
}

void resetViewAroundBox(Window& w)
{
    // A 3D scene gets a fixed oblique starting rotation, and a 2D scene gets no rotation.
    w.trackball.setRotation(w.dimension == 3 ? QQuaternion::fromEulerAngles(-60.0f, 0.0f, -120.0f)
                                             : QQuaternion());
    w.trackball.setTranslation(QVector3D());
    w.camera.reset();
    const double* b = w.sceneBox;
    // Each coordinate is the mean of one pair of bounds. For example, `sceneBox` x bounds of -1
    // and 3 give a centre x of 1.
    const double c[3] = {(b[0] + b[1]) / 2, (b[2] + b[3]) / 2, (b[4] + b[5]) / 2};
    w.setRotationCenter(c);
    w.fovy = 15;
}

// The render mode is bits 1 to 3 of RenMod.
void nextRenderMode(Window& w)
{
    int& m = w.renderState.RenMod;
    // The mode cycles 0, 1, 2, 3. Bit 0 (toggled by "a") and the bits above 3 are kept. For
    // example, m = 7 holds mode 3 and becomes 1, which is mode 0 with bit 0 kept.
    const int mode = (((m >> 1) & 7) + 1) % 4;
    m = (m & ~(7 << 1)) | (mode << 1);
}

// clang-format off
const SpecialKey kSpecialKeys[] = {
    {Qt::Key_Left,   {nullptr, [](Window& w) { pan(w, 1, 0); }, kFrame}},
    {Qt::Key_Right,  {nullptr, [](Window& w) { pan(w, -1, 0); }, kFrame}},
    {Qt::Key_Up,     {nullptr, [](Window& w) { pan(w, 0, -1); }, kFrame}},
    {Qt::Key_Down,   {nullptr, [](Window& w) { pan(w, 0, 1); }, kFrame}},
    {Qt::Key_Q,      {nullptr, quit, kFrame}},
    {Qt::Key_Escape, {nullptr, quit, kFrame}},
    {Qt::Key_Return, {nullptr, endMultiPickingRequest, kFrame}},
    {Qt::Key_Space,  {nullptr, [](Window& w) { w.screenshotRequested = true; }, kFrame}},
    {Qt::Key_F1,     {always3d, toggleCutPlane, kFrame}},
    {Qt::Key_F2,     {planeShown3d, [](Window& w) { switchPlaneMode(w, &Window::updateCutPlane); }, kFrame}},
    {Qt::Key_F3,     {always3d, resetCutPlane, kFrame}},
    {Qt::Key_F4,     {planeShown3d, [](Window& w) { switchPlaneMode(w, &Window::updateCapping); }, kFrame}},
    {Qt::Key_F5,     {nullptr, toggleShrink, kFrame}},
    {Qt::Key_F12,    {nullptr, toggleShrink, kFrame}},
    {Qt::Key_F6,     {nullptr, [](Window& w) { scaleShrink(w, 0.95f); }, kFrame}},
    {Qt::Key_F7,     {nullptr, [](Window& w) { scaleShrink(w, 1.05f); }, kFrame}},
};

// Rows are compared in order with `event->text()`, so case matters ("c" and "C" differ). Because
// Qt::Key_Q is in the special table, "q" and "Q" never reach this table.
const TextKey kTextKeys[] = {
    {"a", {nullptr, [](Window& w) { w.renderState.RenMod ^= 1; }, kNoFrame}},
    {"c", {nullptr, [](Window& w) { w.renderState.CheckInOut = !w.renderState.CheckInOut; }, kFrame}},
    {"C", {nullptr, [](Window& w) { emit w.showSceneCenter(); }, kNoFrame}},
    {"+", {nullptr, [](Window& w) {
             // One "+" press widens wires by 0.25 and points by 0.05. "-" undoes the same steps.
             w.renderState.WireSiz += 0.25f;
             w.renderState.PointSize += 0.05f;
           }, kFrame}},
    {"-", {nullptr, [](Window& w) {
             // Clamped at 0: a WireSiz of 0.1 becomes 0, not -0.15.
             w.renderState.WireSiz = std::max(w.renderState.WireSiz - 0.25f, 0.0f);
             w.renderState.PointSize = std::max(w.renderState.PointSize - 0.05f, 0.0f);
           }, kFrame}},
    {">", {nullptr, [](Window& w) { w.displaySolutionField(1); }, kFrame}},
    {"<", {nullptr, [](Window& w) { w.displaySolutionField(-1); }, kFrame}},
    {"b", {nullptr, [](Window& w) { w.blackBackground = !w.blackBackground; }, kFrame}},
    {"D", {nullptr, [](Window& w) { w.drawVertices = !w.drawVertices; }, kFrame}},
    {"B", {nullptr, [](Window& w) { w.renderState.RenMod ^= 4; }, kNoFrame}},
    {"d", {nullptr, [](Window& w) { w.renderState.DiscardUnPicked = !w.renderState.DiscardUnPicked; }, kFrame}},
    {"g", {nullptr, [](Window& w) { w.drawCorners = !w.drawCorners; }, kFrame}},
    {"l", {[](const Window& w) { return !w.renderState.TessOn; },
           [](Window& w) { w.renderState.LineOn = !w.renderState.LineOn; }, kFrame}},
    {"L", {nullptr, [](Window& w) { w.renderState.TessOn = !w.renderState.TessOn; }, kFrame}},
    {"m", {withSolution, [](Window& w) { w.renderState.SolOn = !w.renderState.SolOn; }, kFrame}},
    {"o", {withSolution, [](Window& w) { w.renderState.IsoOn = !w.renderState.IsoOn; }, kFrame}},
    {"f", {nullptr, nextRenderMode, kFrame}},
    {"p", {[](const Window& w) { return w.hasSolution && (w.renderState.SolOn || w.renderState.IsoOn); },
           [](Window& w) { w.renderState.PalOn = !w.renderState.PalOn; }, kFrame}},
    {"r", {nullptr, [](Window& w) { w.renderState.ShaMod = static_cast<int8_t>((w.renderState.ShaMod + 1) % 4); }, kFrame}},
    {"s", {[](const Window& w) { return !w.pickedObjects.isEmpty(); }, hideLastPicked, kFrame}},
    {"S", {[](const Window& w) { return !w.hiddenObjects.isEmpty(); },
           [](Window& w) { w.hiddenObjects.takeLast()->visible = true; }, kFrame}},
    {"t", {nullptr, [](Window& w) { w.renderState.TessLevel = static_cast<int8_t>(std::min(w.renderState.TessLevel + 1, 125)); }, kFrame}},
    {"T", {nullptr, [](Window& w) { w.renderState.TessLevel = static_cast<int8_t>(std::max(w.renderState.TessLevel - 1, 1)); }, kFrame}},
    {"k", {nullptr, [](Window& w) { w.dimension = w.dimension == 2 ? 3 : 2; }, kFrame}},
    {"w", {nullptr, [](Window& w) { w.writeViewState(); }, kNoFrame}},
    {"V", {[](const Window& w) { return !w.pickedObjects.isEmpty() && w.pickedObjects.last(); },
           [](Window& w) { emit w.doCenterScene(w.pickedObjects.last()); }, kNoFrame}},
    {"z", {nullptr, zoomIn, kFrame}},
    {"Z", {nullptr, zoomOut, kFrame}},
    {"i", {nullptr, resetViewAroundBox, kFrame}},
};
// clang-format on

// Runs b when its condition holds; false when it does not.
bool run(const Binding& b, Window& w)
{
    if (b.when && !b.when(w))
        return false;
    b.act(w);
    // The rows "a", "B", "C", "w" and "V" change state without drawing a frame here.
    if (b.frame)
        w.renderNow();
    return true;
}

} // namespace

void OrvSceneWindow::keyPressEvent(QKeyEvent* event)
{
    // Only the first row with the event's key code is tried.
    for (const SpecialKey& k : kSpecialKeys)
        if (k.key == event->key()) {
            if (run(k.binding, *this))
                return;
            // A failed condition breaks out rather than returning, so the text table is still
            // searched.
            break;
        }
    const QString text = event->text();
    for (const TextKey& k : kTextKeys)
        if (text == QLatin1String(k.text)) {
            // The search stops at the first matching text, whether or not its condition held.
            run(k.binding, *this);
            return;
        }
}

void OrvSceneWindow::pickAt(const QPointF& pos)
{
    const int x = qRound(pos.x()), y = qRound(pos.y());
    int id = 0;
    // Kind 1 draws the picking frame and reads the pixel under (x, y). An id of 0 means nothing
    // was read.
    performPicking(x, y, &id, 1);
    // `pickObject` returns null when no entry's range holds the id, or when the same element is
    // picked again and so is unpicked. Only a new pick emits `pickingDone`.
    if (OrvDrawObject* o = pickObject(x, y, id))
        emit pickingDone(o);
}

void OrvSceneWindow::mousePressEvent(QMouseEvent* event)
{
    const Qt::KeyboardModifiers mods = event->modifiers();
    // Only a press with no modifiers drives the trackball. Any combination that includes Shift
    // picks, and other modifiers do nothing.
    if (mods == Qt::NoModifier) {
        trackball.press(event->localPos(), cutPlaneShown);
        renderNow();
    } else if (mods & Qt::ShiftModifier) {
        // performPicking draws the frames.
        pickAt(event->localPos());
    }
}

// A double click picks whatever modifiers are held.
void OrvSceneWindow::mouseDoubleClickEvent(QMouseEvent* event) { pickAt(event->localPos()); }

void OrvSceneWindow::mouseReleaseEvent(QMouseEvent*)
{
    // The release reaches the trackball even after a Shift press that only picked.
    trackball.release(cutPlaneShown);
    renderNow();
}

void OrvSceneWindow::mouseMoveEvent(QMouseEvent* event)
{
    if (cutPlaneShown && trackball.m_mode == 2)
        trackball.moveCutPlane(event->localPos(), event->buttons(), fovy, dimension);
    else
        trackball.move(event->localPos(), event->buttons(), fovy, dimension);
    // Moving without a button pressed draws nothing.
    if (trackball.isPressed())
        renderNow();
}

void OrvSceneWindow::wheelEvent(QWheelEvent* event)
{
    // Touchpads give pixels; a plain mouse wheel on X11 gives only angles.
    QPoint delta = event->pixelDelta();
    // Pixel deltas are preferred; angles are used only when no pixel delta is given.
    if (delta.isNull())
        delta = event->angleDelta();
    // The event is accepted even when both deltas are zero.
    event->accept();
    if (delta.isNull())
        return;
    // Scrolling up widens the view. Any other nonzero delta narrows it, including a purely
    // horizontal one such as (120, 0).
    if (delta.y() > 0)
        zoomOut(*this);
    else
        zoomIn(*this);
    renderNow();
}

// Touch input has no effect on the view.
void OrvSceneWindow::touchEvent(QTouchEvent*) { }
