// The view-state file: the names of hidden objects, and the scene window's
// writer and reader.
#include "scene/viewstate.h"

#include <QOpenGLFunctions_4_0_Core>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "render/drawobject.h"
#include "render/drawtypes.h"
#include "scene/scenewindow.h"
#include "scene/screenshot.h"
#include "scene/textwords.h"
#include "scene/wholefile.h"

int orv_DrawTypeOfName(const std::string& name)
{
    for (int t = 0; t < ORV_NBR_DRAW_TYPES; t++) {
        const char* n = drawTypeName(t);
        const size_t len = strlen(n) - 1; // without the trailing blank
        if (strcmp(n, "Unknown ") != 0 && name.size() == len && name.compare(0, len, n, len) == 0)
            return t;
    }
    return -1;
}

void orv_ReadViewStateWords(FILE* file, ViewStateValues& v)
{
    orv_ReadViewStateWords(file, v, orv_DrawTypeOfName);
}

// ----------------------------------------------------- the scene window ----

void OrvSceneWindow::writeViewState()
{
    renderNow();
    printf("  writing orvex.data\n");
    fflush(stdout);
    const char* name = "orvex.data";
    // The lines are made in memory, then the file is replaced whole: a write
    // that fails part-way (a full disk, a file-size limit) leaves the view
    // saved earlier as it was.
    char* text = nullptr;
    size_t size = 0;
    FILE* f = open_memstream(&text, &size);
    std::string why = f ? "" : strerror(errno);
    bool made = false;
    if (f) {
        const QRect g = geometry();
        const QVector3D c = trackball.pivot(), a = trackball.axis(), t = trackball.translation();
        const QQuaternion q = trackball.rotation();
        const QVector4D p = trackball.cutPlane();
        const RenderState& s = renderState;
        auto d = [](float x) { return static_cast<double>(x); };
        fprintf(f, "WindowSize\n%d %d\n", g.right() - g.left() + 1, g.bottom() - g.top() + 1);
        fprintf(f, "Center\n%f %f %f\n", d(c.x()), d(c.y()), d(c.z()));
        fprintf(f, "Rotation\n%f %f %f %f\n", d(q.scalar()), d(q.x()), d(q.y()), d(q.z()));
        fprintf(f, "Axis\n%f %f %f\n", d(a.x()), d(a.y()), d(a.z()));
        fprintf(f, "Translation\n%f %f %f\n", d(t.x()), d(t.y()), d(t.z()));
        fprintf(f, "ShowCutPlane\n%d\n", cutPlaneShown ? 1 : 0);
        fprintf(f, "CutPlaneEquation\n%f %f %f %f\n", d(p.x()), d(p.y()), d(p.z()), d(p.w()));
        fprintf(f, "Fovy\n%f\n", fovy);
        fprintf(f, "SolOn\n%d\n", s.SolOn ? 1 : 0);
        fprintf(f, "IsoOn\n%d\n", s.IsoOn ? 1 : 0);
        fprintf(f, "PalOn\n%d\n", s.PalOn ? 1 : 0);
        fprintf(f, "LineOn\n%d\n", s.LineOn ? 1 : 0);
        fprintf(f, "TessOn\n%d\n", s.TessOn ? 1 : 0);
        fprintf(f, "TessLevel\n%d\n", static_cast<int>(s.TessLevel));
        fprintf(f, "ShaMod\n%d\n", static_cast<int>(s.ShaMod));
        fprintf(f, "RenMod\n%d\n", s.RenMod);
        fprintf(f, "WireSiz\n%f\n", d(s.WireSiz));
        fprintf(f, "NumberOfHiddenObjects\n%d\n", static_cast<int>(hiddenObjects.size()));
        for (const OrvDrawObject* o : hiddenObjects)
            fprintf(f, "%s %d\n", drawTypeName(o->type), o->ref);
        // text and size hold every line once the stream is flushed and closed.
        made = fflush(f) == 0 && ferror(f) == 0;
        if (!made)
            why = strerror(errno);
        if (fclose(f) != 0 && made) {
            made = false;
            why = strerror(errno);
        }
    }
    if (!made || !orv_WriteFileWhole(name, text, size, &why))
        fprintf(stderr, "ERROR: could not write view-state file %s: %s; the view was not saved\n",
                name, why.c_str());
    free(text);
}

void OrvSceneWindow::readViewState(const char* path)
{
    printf("  opening %s \n", path);
    // Read only: a file that may not be written is still a view to restore.
    bool notRegular = false;
    FILE* f = orv_OpenRegularFile(path, &notRegular);
    if (!f) {
        if (notRegular)
            printf("error while loading %s : not a regular file \n", path);
        else
            printf("error while loading %s \n", path);
        fflush(stdout);
        return;
    }
    ViewStateValues v;
    orv_ReadViewStateWords(f, v);
    fclose(f);
    fflush(stdout);
    applyViewState(v);
}

void OrvSceneWindow::applyViewState(const ViewStateValues& v)
{
    if (v.windowSize) {
        // Bounded by what the context can draw and by what a screenshot of
        // it can hold, before any buffer of that size exists.
        // Without a context to ask, the sides every OpenGL 4.5 context can
        // draw (its smallest allowed viewport and renderbuffer limits).
        int side = 16384;
        if (gl && makeContextCurrent()) {
            side = INT_MAX;
            GLint viewport[2] = {0, 0}, renderbuffer = 0;
            gl->glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
            gl->glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
            for (GLint limit : {viewport[0], viewport[1], renderbuffer})
                if (limit > 0)
                    side = std::min(side, static_cast<int>(limit));
        }
        const QSize kept = orv_DrawableWindowSize(*v.windowSize, side, devicePixelRatio());
        if (kept != *v.windowSize) {
            printf("  ## WARNING: ORVEX: windowsize: %d %d cannot be drawn, size kept %d %d\n",
                   v.windowSize->width(), v.windowSize->height(), kept.width(), kept.height());
            fflush(stdout);
        }
        resize(kept);
    }
    if (v.center)
        trackball.setPivot(*v.center);
    if (v.rotation)
        trackball.setRotation(*v.rotation);
    if (v.axis)
        trackball.setAxis(*v.axis);
    if (v.translation)
        trackball.setTranslation(*v.translation);
    if (v.cutPlane)
        trackball.setCutPlane(*v.cutPlane);
    if (v.showCutPlane)
        cutPlaneShown = *v.showCutPlane;
    if (v.fovy)
        fovy = *v.fovy;
    RenderState& s = renderState;
    if (v.solOn)
        s.SolOn = *v.solOn;
    if (v.isoOn)
        s.IsoOn = *v.isoOn;
    if (v.palOn)
        s.PalOn = *v.palOn;
    if (v.lineOn)
        s.LineOn = *v.lineOn;
    if (v.tessOn)
        s.TessOn = *v.tessOn;
    if (v.tessLevel)
        s.TessLevel = static_cast<int8_t>(*v.tessLevel);
    if (v.shaMod)
        s.ShaMod = static_cast<int8_t>(*v.shaMod);
    if (v.renMod)
        s.RenMod = *v.renMod;
    if (v.wireSiz)
        s.WireSiz = *v.wireSiz;
    for (const auto& [type, ref] : v.hidden) {
        OrvDrawObject* o = findObject(type, ref);
        if (!o)
            continue;
        o->visible = false;
        hiddenObjects.append(o);
    }
}
