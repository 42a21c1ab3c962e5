// The frame of a scene window and its render passes.
#include <QOpenGLFunctions_4_0_Core>
#include <cstdio>
#include <cstring>
#include <vector>

#include "render/bufferobject.h"
#include "render/drawobject.h"
#include "render/drawtypes.h"
#include "scene/programs.h"
#include "scene/scenewindow.h"
#include "scene/viewmath.h"

namespace {

// Draw types of each pass in drawing order (ascending codes), from the
// pass column of the draw-type table.
struct PassTypes {
    // Holds one list of type codes per pass, indexed by pass number.
    std::vector<int> types[ORV_NBR_PASSES];
    // Rows with no pass or a pass out of range are skipped, so a pass that no row names keeps an
    // empty list.
    PassTypes()
    {
        for (const OrvDrawTypeInfo& row : DrawTypes)
            if (row.pass > ORV_PASS_NONE && row.pass < ORV_NBR_PASSES)
                types[row.pass].push_back(row.code);
    }
};

// The table is built once, on first use. pass must lie in 0..ORV_NBR_PASSES - 1, as the caller's
// loop ensures.
const std::vector<int>& typesOfPass(int pass)
{
    static const PassTypes table;
    return table.types[pass];
}

// True while the frame is being drawn; the context is then current.
class FrameScope {
public:
    // The flag stays set for the life of the scope and is cleared by the destructor on every way
    // out of render, including the early return without GL. Copying is deleted so that only one
    // scope clears the flag.
    explicit FrameScope(bool& flag)
        : m_flag(flag)
    {
        m_flag = true;
    }
    ~FrameScope() { m_flag = false; }
    FrameScope(const FrameScope&) = delete;
    FrameScope& operator=(const FrameScope&) = delete;

private:
    bool& m_flag;
};

QVector3D toVector(const float c[3]) { return QVector3D(c[0], c[1], c[2]); }

// A plane that every point lies in front of (distance 0 x + 0 y + 0 z + 1):
// the "CutPlane" of the draws that the cut plane must not clip. Some
// drivers (Mesa's software rasteriser among them) clip by the distance a
// stage writes even while GL_CLIP_DISTANCE0 is disabled.
const QVector4D kKeepEverything(0.0f, 0.0f, 0.0f, -1.0f);

} // namespace

// The painter is not used; all drawing goes through the GL functions.
void OrvSceneWindow::render(QPainter*) { render(); }

// Each frame copies the window's render state onto every registered object, so a setting changed
// on the window reaches every object before it draws.
void OrvSceneWindow::propagateRenderState()
{
    for (const auto& byRef : objects)
        for (OrvDrawObject* o : byRef)
            o->renderState = renderState;
}

// The scene box is the union of the boxes of visible, buffered objects other than the scene
// centre. The first qualifying box is copied before merging, so the union does not start from an
// older box; with none, sceneBox keeps its previous value. Centre, size and scaling follow from
// the box, and the rotation centre is applied again afterwards.
void OrvSceneWindow::computeSceneBoundingBox()
{
    bool first = true;
    for (auto it = buffers.constBegin(); it != buffers.constEnd(); ++it) {
        const OrvDrawObject* o = it.key();
        const OrvBufferObject* b = it.value();
        if (o->type == ORV_DRAW_SCENECENTER || !o->visible || !b)
            continue;
        // A buffer whose geometry was never attached has an empty box.
        if (b->box[0] > b->box[1] || b->box[2] > b->box[3] || b->box[4] > b->box[5])
            continue;
        if (first) {
            memcpy(sceneBox, b->box, sizeof sceneBox);
            first = false;
        }
        orv_MergeBox(sceneBox, b->box);
    }
    orv_BoxNormalisation(sceneBox, sceneCenter, &sceneSize, &sceneScaling);
    setRotationCenter(rotationCenter);
}

void OrvSceneWindow::computeSceneBoundingBox(bool compute)
{
    if (compute)
        computeSceneBoundingBox();
}

// Returns what the buffer's render returns, which the passes add to the next picking id. Palette
// objects skip the scaling uniforms because the bar is drawn unscaled. Patches receive the pick
// list and the id counter.
int OrvSceneWindow::drawObject(int mode, OrvDrawObject* obj, GLSLProgram* program)
{
    if (!obj)
        return 0;
    auto it = buffers.constFind(obj);
    if (it == buffers.constEnd()) {
        printf(" warning : no attachData to object of type %s with ref %d\n",
               drawTypeName(obj->type), obj->ref);
        fflush(stdout);
        return 0;
    }
    OrvBufferObject* b = it.value();
    if (!b)
        return 0;
    if (obj->type != ORV_DRAW_PALETTE)
        setScalingUniforms(program, b->box);
    if (obj->type == ORV_DRAW_PATCH)
        return b->render(mode, obj, gl, program, &pickList, &nextPickId);
    return b->render(mode, obj, gl, program);
}

// Programs are built lazily on first use. A slot is marked built even without a name, so an empty
// slot is not looked up again.
void OrvSceneWindow::ensureProgram(int slot)
{
    if (slot < 0 || slot >= ORV_NBR_PROGRAMS || programBuilt[slot])
        return;
    const SceneProgram& p = kScenePrograms[slot];
    if (p.name) {
        // A null path is a stage the program does not have.
        auto path = [](const char* s) { return s ? QString::fromLatin1(s) : QString(); };
        programs[slot].buildFromResources(p.name, path(p.vs), path(p.fs), path(p.gs), path(p.tcs),
                                          path(p.tes));
    }
    programBuilt[slot] = true;
}

// The order matters: the flag is raised first, and the render state and scene box are refreshed
// before the matrices are updated from them. The banner prints on the first frame only.
void OrvSceneWindow::render()
{
    FrameScope scope(inFrame);
    propagateRenderState();
    computeSceneBoundingBox();
    const int w = width(), h = height();
    trackball.setWindowSize(w, h);
    if (bannerPending) {
        printBanner();
        bannerPending = false;
    }
    if (!gl)
        initGLFunctions();
    // A context without the GL 4.0 table draws nothing, not even the
    // viewport; a pending screenshot waits for a frame that draws.
    if (!gl)
        return;
    // The viewport is in device pixels, while w and h are logical.
    gl->glViewport(0, 0, devicePixels(w), devicePixels(h));
    // A picking pass clears to zero, so a pixel that no object covers reads as id 0; ids start
    // from 1.
    if (pickingPass)
        gl->glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    else
        setClearColor();
    gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    updateMatrices();
    nextPickId = 1;
    pickList.clear();
    drawPasses();
    // The screenshot is taken after every pass and before glFinish, and its result is kept in
    // lastScreenshotWritten.
    if (screenshotRequested) {
        lastScreenshotWritten = takeScreenshot(screenshotNamed ? screenshotName.c_str() : nullptr);
        screenshotRequested = false;
    }
    gl->glFinish();
}

// Line widths and point sizes are scaled to device pixels, so WireSiz 1.5 on a ratio-2 screen
// gives 3. The palette bar runs only when solutions or iso-lines are on, the palette is on and a
// field is attached.
void OrvSceneWindow::drawPasses()
{
    const double r = devicePixelRatio();
    const float thickness = static_cast<float>(renderState.WireSiz * r);
    const float pointSize = static_cast<float>(renderState.PointSize * r);
    const QVector4D cutPlane = trackball.cutPlane();
    const bool paletteBar =
        (renderState.SolOn || renderState.IsoOn) && renderState.PalOn && hasSolution;
    bool clipping = false;
    for (int p = ORV_PASS_NONE + 1; p < ORV_NBR_PASSES; p++) {
        const ScenePass& pass = kScenePasses[p];
        // The shown cut plane clips every pass from the vertices to the patches.
        if (cutPlaneShown && pass.clipped != clipping) {
            // Clip distance 0 is toggled only when a pass's clipped flag differs from the state
            // the previous pass left, and only while the plane is shown.
            clipping = pass.clipped;
            if (clipping)
                gl->glEnable(GL_CLIP_DISTANCE0);
            else
                gl->glDisable(GL_CLIP_DISTANCE0);
        }
        bool run = true;
        switch (pass.condition) {
        case ORV_WHEN_PALETTE_BAR:
            run = paletteBar;
            break;
        case ORV_WHEN_CUT_PLANE:
            run = cutPlaneShown;
            break;
        case ORV_WHEN_CUT_FACES:
            run = cutPlaneShown && trackball.m_mode == 1;
            break;
        case ORV_WHEN_VERTICES:
            run = drawVertices;
            break;
        case ORV_WHEN_CORNERS:
            run = drawCorners;
            break;
        default:
            break;
        }
        if (!run || pass.step == ORV_STEP_NONE)
            continue;
        // Unclipped draws get a plane that no point falls behind, so drivers that clip anyway keep
        // every point.
        const QVector4D plane = clipping ? cutPlane : kKeepEverything;
        for (int type : typesOfPass(p)) {
            auto entry = objects.constFind(type);
            if (entry == objects.constEnd())
                continue;
            // Types without a program slot are skipped before any program is built.
            const int slot = DrawTypes[type].program;
            if (slot < 0)
                continue;
            ensureProgram(slot);
            GLSLProgram* prog = &programs[slot];
            const int own = kScenePrograms[slot].own;
            // Iso-lines take the common uniforms once for all of them.
            const bool commonOnce = pass.step == ORV_STEP_EDGES && type == ORV_DRAW_ISOLINE;
            if (commonOnce) {
                prog->use();
                setCommonUniforms(renderState, prog);
            }
            int position = 0;
            for (OrvDrawObject* o : *entry) {
                switch (pass.step) {
                case ORV_STEP_PALETTE:
                    prog->use();
                    prog->setUniform("Line.Width", static_cast<float>(2.0 * r));
                    prog->setUniform("Line.Color", scene_uniforms::kLineColor);
                    drawObject(1, o, prog);
                    break;
                case ORV_STEP_CUTPLANE: {
                    // Position counts the cut-plane objects in order: the first is the section,
                    // later ones the box.
                    const int i = position++;
                    // The section always; the box edges only while the plane moves.
                    if (i > 0 && trackball.m_mode != 2)
                        break;
                    prog->use();
                    setCommonUniforms(renderState, prog);
                    prog->setUniform("CutPlane", kKeepEverything);
                    if (auto* cut = dynamic_cast<OrvDrawCutPlane*>(o)) {
                        const float pl[4] = {cutPlane.x(), cutPlane.y(), cutPlane.z(),
                                             cutPlane.w()};
                        // The outline is rebuilt each frame from the current scene box and plane,
                        // since either may have changed; that attach refuses positions beyond 1.
                        attachData(cut, sceneBox, pl, i);
                    }
                    // The colour index is 6 for the section and 3 for the box; the absolute value
                    // and the modulo 9 keep later positions inside the table.
                    const int k = 6 - 3 * i;
                    prog->setUniform("Material.Kd",
                                     toVector(ReferenceColors[(k < 0 ? -k : k) % 9]));
                    setHighLightUniform(prog, o);
                    prog->setUniform("WIN_SCALE", windowScale());
                    prog->setUniform("THICKNESS", thickness);
                    drawObject(1, o, prog);
                    break;
                }
                case ORV_STEP_PATCH:
                    prog->use();
                    setPatchUniforms(renderState, prog);
                    setRenderModeUniforms(renderState, prog, o->ref);
                    setHighLightUniform(prog, o);
                    prog->setUniform("BasePicking", nextPickId);
                    prog->setUniform("CutPlane", plane);
                    prog->setUniform("trans_world", toVector(o->trans_world));
                    prog->setUniform("rot_world", o->rot_world);
                    // Only visible objects enter the pick list, but every object advances the
                    // counter.
                    if (o->visible)
                        pickList.append(PickingEntry{nextPickId, o});
                    // The count that drawObject returns moves the counter past this object's ids,
                    // so the next object's ids never overlap them.
                    nextPickId += drawObject(1, o, prog);
                    break;
                default:
                    if (!commonOnce) {
                        prog->use();
                        setCommonUniforms(renderState, prog);
                    }
                    setRenderModeUniforms(renderState, prog, o->ref);
                    setHighLightUniform(prog, o);
                    if (own & ORV_OWN_POINTS)
                        prog->setUniform("Material.Kd", toVector(pass.kd));
                    prog->setUniform("BasePicking", nextPickId);
                    if (own & ORV_OWN_TESS)
                        prog->setUniform("tess_level", static_cast<int>(renderState.TessLevel));
                    if (own & ORV_OWN_LINES) {
                        prog->setUniform("WIN_SCALE", windowScale());
                        prog->setUniform("THICKNESS", thickness);
                    }
                    if (own & ORV_OWN_POINTS)
                        prog->setUniform("PointSize", pointSize);
                    prog->setUniform("CutPlane", plane);
                    if (o->visible)
                        pickList.append(PickingEntry{nextPickId, o});
                    // Same id rule as for the patches.
                    nextPickId += drawObject(1, o, prog);
                    break;
                }
            }
        }
    }
    // The last pass may leave clipping on, so it is turned off and the next frame starts with it
    // disabled.
    if (clipping)
        gl->glDisable(GL_CLIP_DISTANCE0);
}
