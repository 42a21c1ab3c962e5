// libFuzzer target: arbitrary bytes as a view-state file and as a parameter
// file, each read word by word from memory as the viewer reads the file it
// opened. What the readers keep must be what the viewer can use: reals
// finite in single precision, a unit rotation, values in their ranges, at
// most nine iso values. The readers' console lines are closed off
// (-close_fd_mask=1).
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/paramfile.h"
#include "scene/viewstate.h"

namespace {

// The hidden-object names of a few draw types: the whole name table lives
// with the draw objects, which this target does not build.
int typeOfName(const std::string& name)
{
    if (name == "Vertex")
        return 0;
    if (name == "Edge")
        return 2;
    if (name == "Triangle")
        return 6;
    if (name == "Quadrilateral")
        return 11;
    return -1;
}

bool finite(double v) { return std::isfinite(v) && std::fabs(v) <= 3.4028234663852886e38; }

void check(bool ok)
{
    if (!ok)
        abort();
}

// A copy of the bytes as a file; null for no byte (an empty buffer cannot
// be opened in memory).
FILE* openBytes(std::string& copy)
{
    return copy.empty() ? nullptr : fmemopen(&copy[0], copy.size(), "r");
}

void readViewState(const std::string& bytes)
{
    std::string copy = bytes;
    FILE* f = openBytes(copy);
    if (!f)
        return;
    ViewStateValues v;
    orv_ReadViewStateWords(f, v, typeOfName);
    fclose(f);
    if (v.windowSize)
        check(v.windowSize->width() >= 1 && v.windowSize->height() >= 1);
    for (const auto* o : {&v.center, &v.axis, &v.translation})
        if (*o)
            check(finite((*o)->x()) && finite((*o)->y()) && finite((*o)->z()));
    if (v.rotation) {
        const QQuaternion& q = *v.rotation;
        const double len = std::sqrt(double(q.scalar()) * q.scalar() + double(q.x()) * q.x() +
                                     double(q.y()) * q.y() + double(q.z()) * q.z());
        check(std::fabs(len - 1) < 1e-5);
    }
    if (v.cutPlane)
        check(finite(v.cutPlane->x()) && finite(v.cutPlane->y()) && finite(v.cutPlane->z()) &&
              finite(v.cutPlane->w()));
    if (v.fovy)
        check(*v.fovy >= 1e-7 && *v.fovy <= 179);
    if (v.tessLevel)
        check(*v.tessLevel >= 1 && *v.tessLevel <= 125);
    if (v.shaMod)
        check(*v.shaMod >= 0 && *v.shaMod <= 3);
    if (v.wireSiz)
        check(finite(*v.wireSiz) && *v.wireSiz >= 0);
    for (const auto& h : v.hidden)
        check(h.first >= 0);
}

void readParameters(const std::string& bytes)
{
    std::string copy = bytes;
    FILE* f = openBytes(copy);
    if (!f)
        return;
    LoadSettings s;
    int field = 1;
    readParameterWords(f, s, field);
    fclose(f);
    check(field >= 1);
    check(s.ctr.size() == s.nor.size());
    for (size_t i = 0; i < s.ctr.size(); i++)
        for (int k = 0; k < 3; k++)
            check(finite(s.ctr[i][k]) && finite(s.nor[i][k]));
    check(s.nbrIso <= 9);
    check(finite(s.IsoWid));
    check(s.cm >= 0 && s.cm < ORV_NBR_COLORMAPS);
    for (double b : s.bbox)
        check(finite(b));
    for (float p : s.usrPal)
        check(finite(p));
    check(s.NbrUsrIso() <= kMaxUserIsoValues);
    for (float x : s.UsrIsoVal)
        check(finite(x));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    readViewState(bytes);
    readParameters(bytes);
    return 0;
}
