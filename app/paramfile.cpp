// Reader of the parameter file. Values are read one word at a time; the
// lists of cut planes and iso values grow as their items are read, so a
// count in the file sizes nothing.
#include "app/paramfile.h"

#include <cstdio>

#include "app/filenames.h"
#include "scene/textwords.h"

// Only ".mesh" is cut, so by the header's rule a mesh named "run/a.mesh" gets "run/a.orvex".
std::string parameterFileName(const std::string& meshName)
{
    return derivedFileName(meshName, {".mesh"}, ".orvex");
}

namespace {

// The line printed when a colour map is chosen, by colour-map number.
const char* const kColorMapLines[ORV_NBR_COLORMAPS] = {
    "  Rainbow colormap used",        "  Grayscale colormap used",
    "  Coolwarm colormap used",       "  Magma colormap used",
    "  Inferno colormap used",        "  Plasma colormap used",
    "  Viridis colormap used",        "  Jet colormap used",
    "  Cubehelix blue colormap used", "  Reverse cubehelix blue colormap used",
    "  Rainbow desaturated used",
};

// Whether reading goes on after a keyword has been handled.
enum Next { kGoOn, kStop };

class ParameterReader {
public:
    // The settings and the displayed field are held by reference: the reader writes straight into
    // the caller's objects, which must outlive it.
    ParameterReader(FILE* f, LoadSettings& s, int& displayField)
        : m_words(f)
        , m_s(s)
        , m_displayField(displayField)
    { }

    // Reads words until the end of the file or until a handler returns kStop; keywords are matched
    // after lowering their case, so "CutPlane" and "cutplane" are the same.
    void run()
    {
        std::string word;
        while (m_words.next(word)) {
            if (handle(lowerCase(word)) == kStop)
                return;
        }
    }

private:
    // Any other word, a stray value included, is skipped, and the next word is tried as a keyword.
    Next handle(const std::string& key)
    {
        if (key == "cutplane")
            return cutPlanes(key);
        if (key == "numberofsubisolines")
            return subIsoLines(key);
        if (key == "isolines")
            return isoValues(key);
        if (key == "isolineswidth")
            return isoWidth(key);
        if (key == "palette")
            return palette(key);
        if (key == "displayfield")
            return displayField(key);
        if (key == "boundingbox")
            return boundingBox(key);
        if (key == "colormap")
            return colorMap();
        return kGoOn; // not a keyword: skipped
    }

    // N, then N planes of a point and a normal. Only planes read whole count.
    Next cutPlanes(const std::string& key)
    {
        // Earlier planes are dropped first, so a second cutplane keyword replaces the list instead
        // of adding to it.
        m_s.ctr.clear();
        m_s.nor.clear();
        int n = 0;
        // An unreadable count ends the whole file, while a failed value below only ends this
        // keyword.
        if (m_words.readInt(key, n) != WordReader::kOk)
            return kStop;
        for (int i = 0; i < n; i++) {
            double v[6];
            for (double& x : v) {
                if (m_words.readReal(key, x) != WordReader::kOk)
                    return kGoOn;
                // Rounds each coordinate to single precision, though it is kept as a double.
                x = static_cast<float>(x);
            }
            m_s.ctr.push_back({v[0], v[1], v[2]});
            m_s.nor.push_back({v[3], v[4], v[5]});
        }
        return kGoOn;
    }

    Next subIsoLines(const std::string& key)
    {
        int n = 0;
        if (m_words.readInt(key, n) != WordReader::kOk) {
            // An unreadable count restores the default of 9 and ends reading; a readable one above
            // 9 is clamped, e.g. 12 gives 9.
            m_s.nbrIso = 9;
            return kStop;
        }
        m_s.nbrIso = n > 9 ? 9 : n;
        return kGoOn;
    }

    // N, then N values; the first kMaxUserIsoValues are kept.
    Next isoValues(const std::string& key)
    {
        // As with cut planes, a repeated keyword replaces the earlier values.
        m_s.UsrIsoVal.clear();
        int n = 0;
        if (m_words.readInt(key, n) != WordReader::kOk)
            return kStop;
        bool warned = false;
        for (int i = 0; i < n; i++) {
            double v = 0;
            if (m_words.readReal(key, v) != WordReader::kOk)
                return kGoOn;
            // Values past the ninth are still read, so the words that follow line up with the next
            // keyword; the warning is printed once per keyword.
            if (m_s.NbrUsrIso() < kMaxUserIsoValues) {
                m_s.UsrIsoVal.push_back(static_cast<float>(v));
            } else if (!warned) {
                printf("  ## WARNING: ORVEX: %s: only the first %d values are kept \n", key.c_str(),
                       kMaxUserIsoValues);
                warned = true;
            }
        }
        return kGoOn;
    }

    Next isoWidth(const std::string& key)
    {
        double v = 0;
        if (m_words.readReal(key, v) != WordReader::kOk) {
            // An unreadable width restores the default 1.0 and ends reading.
            m_s.IsoWid = 1.0;
            return kStop;
        }
        m_s.IsoWid = static_cast<float>(v);
        return kGoOn;
    }

    Next palette(const std::string& key)
    {
        double v[5];
        for (double& x : v) {
            if (m_words.readReal(key, x) != WordReader::kOk) {
                // The palette is forced only when all five values read; on a failure Pal goes back
                // to 0 and usrPal keeps whatever it held.
                m_s.Pal = 0;
                return kGoOn;
            }
        }
        m_s.Pal = 1;
        for (int i = 0; i < 5; i++)
            m_s.usrPal[i] = static_cast<float>(v[i]);
        return kGoOn;
    }

    Next displayField(const std::string& key)
    {
        int n = 0;
        if (m_words.readInt(key, n) != WordReader::kOk) {
            m_displayField = 1;
            return kStop;
        }
        // Values below 1 are raised to 1, e.g. 0 prints "Display Solution Field 1".
        m_displayField = n < 1 ? 1 : n;
        printf("  Display Solution Field %d \n", m_displayField);
        return kGoOn;
    }

    // Six values; those read before a failure replace the box's.
    Next boundingBox(const std::string& key)
    {
        // Values pass through float, so the box keeps single precision like the cut planes.
        for (double& b : m_s.bbox) {
            double v = 0;
            if (m_words.readReal(key, v) != WordReader::kOk)
                return kGoOn;
            b = static_cast<float>(v);
        }
        return kGoOn;
    }

    Next colorMap()
    {
        std::string word;
        // The name is the next word, whatever it is; only the end of the file stops reading here.
        if (!m_words.next(word))
            return kStop;
        const std::string name = lowerCase(word);
        for (int i = 0; i < ORV_NBR_COLORMAPS; i++) {
            // ColorMapNames and kColorMapLines are indexed alike, so position i gives both the
            // enum value and its line; an unknown name leaves cm unchanged.
            if (name == ColorMapNames[i]) {
                m_s.cm = static_cast<colormap>(i);
                printf("%s\n", kColorMapLines[i]);
                return kGoOn;
            }
        }
        printf("  unknow colormap ! %s\n", name.c_str());
        return kGoOn;
    }

    WordReader m_words;
    LoadSettings& m_s;
    int& m_displayField;
};

} // namespace

void readParameterWords(FILE* file, LoadSettings& settings, int& displayField)
{
    // A null file is ignored; an open one is read but left for the caller to close.
    if (file)
        ParameterReader(file, settings, displayField).run();
}

void readParameterFile(const std::string& meshName, LoadSettings& settings, int& displayField)
{
    const std::string own = parameterFileName(meshName);
    // The candidates are tried in order and the first that opens as a regular file wins; own
    // outlives the loop, so its c_str pointer stays valid.
    const char* candidates[] = {own.c_str(), "DEFAULT.orvex", "Default.orvex"};
    FILE* f = nullptr;
    const char* opened = nullptr;
    for (const char* name : candidates) {
        bool notRegular = false;
        if ((f = orv_OpenRegularFile(name, &notRegular))) {
            opened = name;
            break;
        }
        // A folder, device or fifo of that name is no parameter file.
        if (notRegular)
            printf("  ## ERROR: ORVEX: %s: NOT A REGULAR FILE \n", name);
    }
    if (!f) {
        // In a printf format "%%%%" prints as "%%".
        printf("  %%%% WARNING: NO PARAMETER FILE FOUND.");
        printf(" USE DEFAULT VALUES\n");
        fflush(stdout);
        return;
    }
    printf("  %% %s OPENED\n", opened);
    readParameterWords(f, settings, displayField);
    fclose(f);
    // Output is flushed so these lines appear before any output that follows, even when stdout is
    // buffered.
    fflush(stdout);
}
