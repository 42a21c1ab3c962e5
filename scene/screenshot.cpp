// Screenshot names, image sizes and the PNG writer.
#include "scene/screenshot.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "scene/wholefile.h"

// Static, so that a program may hold another copy of the writer; the
// formats this file does not use are then unused functions.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace {

// Bytes of the PNG writer's filtered copy of an image, at most.
constexpr long kMaxFilteredBytes = INT_MAX / 4;

// At least one device pixel: only sizes too large are brought down.
long devicePixels(long logical, double ratio)
{
    return std::max(1L, static_cast<long>(logical * ratio));
}

bool drawable(long w, long h, int maxSide, double ratio)
{
    const long dw = devicePixels(w, ratio), dh = devicePixels(h, ratio);
    return dw <= maxSide && dh <= maxSide && orv_ScreenshotFits(dw, dh);
}

} // namespace

std::string orv_ScreenshotName(const char* name, time_t now)
{
    if (name)
        return name;
    return "screenshot_" + std::to_string(static_cast<long>(now)) + ".png";
}

bool orv_ScreenshotFits(long width, long height)
{
    if (width < 1 || height < 1 || width > kMaxFilteredBytes || height > kMaxFilteredBytes)
        return false;
    return (4 * width + 1) * height <= kMaxFilteredBytes;
}

QSize orv_DrawableWindowSize(QSize requested, int maxSide, double ratio)
{
    const long w = std::max(requested.width(), 1), h = std::max(requested.height(), 1);
    if (drawable(w, h, maxSide, ratio))
        return QSize(static_cast<int>(w), static_cast<int>(h));
    // Each side scaled by k / longest: the largest k that can be drawn.
    const long longest = std::max(w, h);
    auto side = [longest](long s, long k) { return std::max(1L, s * k / longest); };
    long lo = 1, hi = longest;
    while (hi - lo > 1) {
        const long mid = lo + (hi - lo) / 2;
        if (drawable(side(w, mid), side(h, mid), maxSide, ratio))
            lo = mid;
        else
            hi = mid;
    }
    return QSize(static_cast<int>(side(w, lo)), static_cast<int>(side(h, lo)));
}

bool orv_WriteScreenshot(const std::string& name, int width, int height,
                         const unsigned char* pixels)
{
    bool ok = false;
    if (pixels && orv_ScreenshotFits(width, height)) {
        // The last row read back is the top of the window: write it first.
        const int stride = 4 * width;
        const unsigned char* top = pixels + static_cast<size_t>(stride) * (height - 1);
        int length = 0;
        unsigned char* png = stbi_write_png_to_mem(top, -stride, width, height, 4, &length);
        ok = png && length > 0 && orv_WriteFileWhole(name, png, static_cast<size_t>(length));
        free(png);
    }
    if (!ok) {
        fprintf(stderr, "ERROR: could not write screenshot file %s\n", name.c_str());
        return false;
    }
    printf("\n  screen shot done in file : %s \n", name.c_str());
    fflush(stdout);
    return true;
}
