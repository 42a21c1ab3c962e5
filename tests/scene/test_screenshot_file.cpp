// Screenshot names and the PNG writer, on pixels made by the test.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "scene/screenshot.h"
#include "stb_reader.h"

namespace {

TEST(ScreenshotFile, NamesAreGivenOnesOrTheCalendarSecond)
{
    EXPECT_EQ(orv_ScreenshotName("frame_0007.png", 5), "frame_0007.png");
    EXPECT_EQ(orv_ScreenshotName(nullptr, 1700000000), "screenshot_1700000000.png");
    // Two requests within one second share the name: the second replaces the first.
    EXPECT_EQ(orv_ScreenshotName(nullptr, 42), orv_ScreenshotName(nullptr, 42));
    const std::string longName(3000, 'x');
    EXPECT_EQ(orv_ScreenshotName(longName.c_str(), 0), longName); // no fixed-size buffer
}

TEST(ScreenshotFile, RowsReadBottomUpAreWrittenUpright)
{
    // 2 x 3 pixels, bottom row first as GL reads them: red at the bottom.
    const int w = 2, h = 3;
    std::vector<unsigned char> px(w * h * 4, 255);
    for (int x = 0; x < w; x++) {
        px[4 * x + 1] = 0;
        px[4 * x + 2] = 0;
    }
    const std::string path = testing::TempDir() + "upright.png";
    testing::internal::CaptureStdout();
    EXPECT_TRUE(orv_WriteScreenshot(path, w, h, px.data()));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "\n  screen shot done in file : " + path + " \n");
    const StbImage img(path);
    ASSERT_TRUE(img.ok());
    EXPECT_EQ(img.width(), w);
    EXPECT_EQ(img.height(), h);
    const unsigned char* top = img.at(0, 0);
    const unsigned char* bottom = img.at(0, h - 1);
    EXPECT_EQ(top[1], 255);
    EXPECT_EQ(bottom[0], 255);
    EXPECT_EQ(bottom[1], 0);
    remove(path.c_str());
}

TEST(ScreenshotFile, FailuresGiveTheErrorLineAndNoDoneLine)
{
    const unsigned char px[4] = {1, 2, 3, 4};
    struct Case {
        std::string path;
        const unsigned char* pixels;
    } cases[] = {
        {"/nonexistent-folder/shot.png", px},           // cannot be written
        {testing::TempDir() + "nopixels.png", nullptr}, // no pixel buffer
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        EXPECT_FALSE(orv_WriteScreenshot(c.path, 1, 1, c.pixels));
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "ERROR: could not write screenshot file " + c.path + "\n");
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    }
}

} // namespace
