// The view-state file: reading its words, and the scene window's writer
// and reader.
#include "scene/viewstate.h"

#include <QOpenGLFunctions_4_0_Core>
#include <algorithm>
#include <cfloat>
#include <climits>
#include <cstring>

#include "render/drawobject.h"
#include "render/drawtypes.h"
#include "scene/scenewindow.h"
#include "scene/screenshot.h"
#include "scene/textwords.h"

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

namespace {

// Every real of the file ends in a float (the field of view is clamped to
// 179), so single precision bounds them all.
constexpr double kRealBound = FLT_MAX;

class ViewStateReader {
public:
    ViewStateReader(FILE* f, ViewStateValues& v)
        : m_words(f)
        , m_v(v)
    { }

    void run()
    {
        std::string word;
        while (m_words.next(word))
            if (handle(lowerCase(word)) == kStop)
                return;
    }

private:
    enum Next { kGoOn, kStop };

    Next handle(const std::string& key)
    {
        if (key == "windowsize")
            return windowSize(key);
        if (key == "center")
            return vector3(key, m_v.center);
        if (key == "rotation")
            return rotation(key);
        if (key == "axis")
            return vector3(key, m_v.axis);
        if (key == "translation")
            return vector3(key, m_v.translation);
        if (key == "cutplaneequation")
            return cutPlane(key);
        if (key == "showcutplane")
            return flag(key, m_v.showCutPlane);
        if (key == "solon")
            return flag(key, m_v.solOn);
        if (key == "isoon")
            return flag(key, m_v.isoOn);
        if (key == "palon")
            return flag(key, m_v.palOn);
        if (key == "lineon")
            return flag(key, m_v.lineOn);
        if (key == "tesson")
            return flag(key, m_v.tessOn);
        if (key == "tesslevel")
            return integer(key, m_v.tessLevel, 1, 125);
        if (key == "shamod")
            return integer(key, m_v.shaMod, 0, 3);
        if (key == "renmod")
            return integer(key, m_v.renMod, INT_MIN, INT_MAX);
        if (key == "fovy")
            return fovy(key);
        if (key == "wiresiz")
            return wireSize(key);
        if (key == "numberofhiddenobjects")
            return hiddenObjects(key);
        return kGoOn; // not a keyword: skipped
    }

    // n reals into x; false (the values read so far dropped) on the first
    // that fails, after its error line.
    bool reals(const std::string& key, int n, double* x)
    {
        for (int i = 0; i < n; i++)
            if (m_words.readBoundedReal(key, x[i], kRealBound) != WordReader::kOk)
                return false;
        return true;
    }

    Next windowSize(const std::string& key)
    {
        int w = 0, h = 0;
        if (m_words.readInt(key, w) != WordReader::kOk)
            return kGoOn;
        if (m_words.readInt(key, h) != WordReader::kOk)
            return kGoOn;
        // A window of no pixel cannot be shown: such a size is ignored.
        if (w >= 1 && h >= 1)
            m_v.windowSize = QSize(w, h);
        return kGoOn;
    }

    Next vector3(const std::string& key, std::optional<QVector3D>& out)
    {
        double x[3];
        if (reals(key, 3, x))
            out = QVector3D(static_cast<float>(x[0]), static_cast<float>(x[1]),
                            static_cast<float>(x[2]));
        return kGoOn;
    }

    Next rotation(const std::string& key)
    {
        double x[4];
        if (!reals(key, 4, x))
            return kGoOn;
        const QQuaternion q(static_cast<float>(x[0]), static_cast<float>(x[1]),
                            static_cast<float>(x[2]), static_cast<float>(x[3]));
        // A rotation must be a unit quaternion; a zero one names no rotation.
        if (q.length() > 0.0f)
            m_v.rotation = q.normalized();
        return kGoOn;
    }

    Next cutPlane(const std::string& key)
    {
        double x[4];
        if (reals(key, 4, x))
            m_v.cutPlane = QVector4D(static_cast<float>(x[0]), static_cast<float>(x[1]),
                                     static_cast<float>(x[2]), static_cast<float>(x[3]));
        return kGoOn;
    }

    Next flag(const std::string& key, std::optional<bool>& out)
    {
        int v = 0;
        if (m_words.readInt(key, v) != WordReader::kOk)
            return kStop;
        out = v != 0;
        return kGoOn;
    }

    Next integer(const std::string& key, std::optional<int>& out, int lo, int hi)
    {
        int v = 0;
        if (m_words.readInt(key, v) != WordReader::kOk)
            return kStop;
        out = std::clamp(v, lo, hi);
        return kGoOn;
    }

    Next fovy(const std::string& key)
    {
        double v = 0;
        if (m_words.readBoundedReal(key, v, kRealBound) != WordReader::kOk)
            return kStop;
        m_v.fovy = std::clamp(v, 1e-7, 179.0);
        return kGoOn;
    }

    Next wireSize(const std::string& key)
    {
        double v = 0;
        if (m_words.readBoundedReal(key, v, kRealBound) != WordReader::kOk)
            return kStop;
        m_v.wireSiz = std::max(static_cast<float>(v), 0.0f);
        return kGoOn;
    }

    // A count, then up to that many pairs of a draw-type name and a
    // reference. The list ends early, silently, at a pair that cannot be read
    // or a name that names no draw type; the words after it are read as
    // keywords again. Nothing is sized by the count.
    Next hiddenObjects(const std::string& key)
    {
        int n = 0;
        if (m_words.readInt(key, n) != WordReader::kOk)
            return kStop;
        std::string name, word;
        for (int i = 0; i < n; i++) {
            int ref = 0;
            if (!m_words.next(name) || !m_words.next(word) || !parseWholeInt(word, ref))
                break;
            const int type = orv_DrawTypeOfName(name);
            if (type < 0)
                break;
            m_v.hidden.emplace_back(type, ref);
        }
        return kGoOn;
    }

    WordReader m_words;
    ViewStateValues& m_v;
};

} // namespace

void orv_ReadViewStateWords(FILE* file, ViewStateValues& v)
{
    if (file)
        ViewStateReader(file, v).run();
}

// ----------------------------------------------------- the scene window ----

void OrvSceneWindow::writeViewState()
{
    renderNow();
    printf("  writing orvex.data\n");
    fflush(stdout);
    const char* name = "orvex.data";
    FILE* f = fopen(name, "w+");
    if (!f) {
        fprintf(stderr, "ERROR: could not write view-state file %s\n", name);
        return;
    }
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
    // A full disk shows only when the buffered lines are flushed.
    const bool failed = ferror(f) != 0;
    if (fclose(f) != 0 || failed)
        fprintf(stderr, "ERROR: could not write view-state file %s\n", name);
}

void OrvSceneWindow::readViewState(const char* path)
{
    printf("  opening %s \n", path);
    // Read only: a file that may not be written is still a view to restore.
    FILE* f = fopen(path, "r");
    if (!f) {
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
        int side = INT_MAX;
        if (gl && makeContextCurrent()) {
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
