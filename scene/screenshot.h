// Screenshots of a scene window: the file name and the PNG writer.
#ifndef BELUNE_SCENE_SCREENSHOT_H
#define BELUNE_SCENE_SCREENSHOT_H

#include <ctime>
#include <string>

// name when it is not null, else "screenshot_<seconds since 1970>.png"
// with the calendar time now.
std::string orv_ScreenshotName(const char* name, time_t now);

// Writes width x height RGBA pixels, rows from the bottom up as glReadPixels
// returns them, as an upright PNG. Prints
// "\n  screen shot done in file : <name> \n" on standard output on success;
// on failure prints "ERROR: could not write screenshot file <name>\n" on
// standard error. Returns true on success.
//
// pixels may be null (the buffer could not be allocated): the error line.
bool orv_WriteScreenshot(const std::string& name, int width, int height,
                         const unsigned char* pixels);

#endif
