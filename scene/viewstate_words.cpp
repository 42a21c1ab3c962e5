// Reading the words of a view-state file into the values it sets. No window
// and no GL: the scene window applies the values.
#include "scene/viewstate.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "scene/textwords.h"

namespace {

class ViewStateReader {
public:
    ViewStateReader(FILE* f, ViewStateValues& v, int (*typeOfName)(const std::string&))
        : m_words(f)
        , m_v(v)
        , m_typeOfName(typeOfName)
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
            if (m_words.readReal(key, x[i]) != WordReader::kOk)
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
        // A rotation must be a unit quaternion. The components are scaled
        // by the largest magnitude before normalising, in double precision,
        // so that neither tiny nor huge ones vanish or overflow on the way;
        // a zero quaternion names no rotation.
        double m = 0;
        for (double c : x)
            m = std::max(m, std::fabs(c));
        if (!(m > 0))
            return kGoOn;
        double len = 0;
        for (double& c : x) {
            c /= m;
            len += c * c;
        }
        len = std::sqrt(len);
        m_v.rotation = QQuaternion(static_cast<float>(x[0] / len), static_cast<float>(x[1] / len),
                                   static_cast<float>(x[2] / len), static_cast<float>(x[3] / len));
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
        if (m_words.readReal(key, v) != WordReader::kOk)
            return kStop;
        m_v.fovy = std::clamp(v, 1e-7, 179.0);
        return kGoOn;
    }

    Next wireSize(const std::string& key)
    {
        double v = 0;
        if (m_words.readReal(key, v) != WordReader::kOk)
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
            const int type = m_typeOfName(name);
            if (type < 0)
                break;
            m_v.hidden.emplace_back(type, ref);
        }
        return kGoOn;
    }

    WordReader m_words;
    ViewStateValues& m_v;
    int (*m_typeOfName)(const std::string&);
};

} // namespace

void orv_ReadViewStateWords(FILE* file, ViewStateValues& v, int (*typeOfName)(const std::string&))
{
    if (file && typeOfName)
        ViewStateReader(file, v, typeOfName).run();
}
