// Screenshots of a scene window: the file name, the sizes an image may
// have, and the PNG writer.
#ifndef BELUNE_SCENE_SCREENSHOT_H
#define BELUNE_SCENE_SCREENSHOT_H

#include <QSize>
#include <cstddef>
#include <ctime>
#include <string>

// name when it is not null, else "screenshot_<seconds since 1970>.png"
// with the calendar time now.
std::string orv_ScreenshotName(const char* name, time_t now);

// True when a width x height RGBA image can be encoded: both sides at least
// 1, and the PNG writer's filtered copy of the image ((4 width + 1) height
// bytes) within a quarter of INT_MAX, since the writer counts that copy and
// the compressed stream it grows from it (up to about twice as large) in int.
bool orv_ScreenshotFits(long width, long height);

// The window size (logical pixels) kept for a requested one: requested when
// its image (each side times ratio, truncated, in device pixels) is at most
// maxSide on each side and orv_ScreenshotFits; otherwise the largest size of
// the same shape, each side scaled by the same factor and at least 1, that
// is. maxSide is what the GL context can draw (viewport and renderbuffer).
QSize orv_DrawableWindowSize(QSize requested, int maxSide, double ratio);

// Writes width x height RGBA pixels, rows from the bottom up as glReadPixels
// returns them, as an upright PNG, whole or not at all (orv_WriteFileWhole):
// a failure leaves an earlier file of that name as it was, and a replaced
// file keeps its permission bits. name may be a symbolic link: the file it
// points to is replaced. A target that exists but is not a writable regular
// file (a device, a fifo, a folder) is not written.
// Prints "\n  screen shot done in file : <name> \n" on standard output on
// success; on failure prints only "ERROR: could not write screenshot file
// <name>\n" on standard error. Returns true on success.
//
// pixels may be null (the buffer could not be allocated): the error line.
bool orv_WriteScreenshot(const std::string& name, int width, int height,
                         const unsigned char* pixels);

#endif
