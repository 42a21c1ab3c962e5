// Screenshot names and the PNG writer.
#include "scene/screenshot.h"

#include <cstdio>

// Static, so that a program may hold another copy of the writer; the
// formats this file does not use are then unused functions.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

std::string orv_ScreenshotName(const char* name, time_t now)
{
    if (name)
        return name;
    return "screenshot_" + std::to_string(static_cast<long>(now)) + ".png";
}

bool orv_WriteScreenshot(const std::string& name, int width, int height,
                         const unsigned char* pixels)
{
    bool ok = false;
    if (pixels && width > 0 && height > 0) {
        // The last row read back is the top of the window: write it first.
        const int stride = 4 * width;
        const unsigned char* top = pixels + static_cast<size_t>(stride) * (height - 1);
        ok = stbi_write_png(name.c_str(), width, height, 4, top, -stride) != 0;
    }
    if (!ok) {
        fprintf(stderr, "ERROR: could not write screenshot file %s\n", name.c_str());
        return false;
    }
    printf("\n  screen shot done in file : %s \n", name.c_str());
    fflush(stdout);
    return true;
}
