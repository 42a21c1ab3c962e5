// Screenshot names, image sizes and the PNG writer, on pixels made by the
// test, and the whole-file writer it shares with the view-state file.
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "scene/screenshot.h"
#include "scene/wholefile.h"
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

// A fresh empty folder under the test's temporary folder, with a slash.
std::string freshFolder()
{
    std::string t = testing::TempDir() + "shotXXXXXX";
    return mkdtemp(&t[0]) ? t + "/" : std::string();
}

std::vector<std::string> entries(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* d = opendir(folder.c_str())) {
        while (const dirent* e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                names.push_back(e->d_name);
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string contents(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Pixels that do not compress: the PNG is about as large as the image.
std::vector<unsigned char> noise(int w, int h)
{
    std::vector<unsigned char> px(static_cast<size_t>(w) * h * 4);
    unsigned x = 12345;
    for (unsigned char& c : px) {
        x = x * 1103515245u + 12345u;
        c = static_cast<unsigned char>(x >> 16);
    }
    return px;
}

TEST(ScreenshotFile, ImagesTheWriterCannotEncodeAreRefused)
{
    // The writer's filtered copy, (4 w + 1) h bytes, within INT_MAX / 4.
    EXPECT_TRUE(orv_ScreenshotFits(1, 1));
    EXPECT_TRUE(orv_ScreenshotFits(11585, 11585));
    EXPECT_FALSE(orv_ScreenshotFits(11586, 11586));
    EXPECT_TRUE(orv_ScreenshotFits(16384, 8191));
    EXPECT_FALSE(orv_ScreenshotFits(40000, 30000));
    EXPECT_FALSE(orv_ScreenshotFits(INT_MAX, 1));
    EXPECT_FALSE(orv_ScreenshotFits(1, LONG_MAX));
    EXPECT_FALSE(orv_ScreenshotFits(0, 10));
    // Such a size is refused before a pixel is read: the buffer here holds one.
    const std::string path = freshFolder() + "huge.png";
    const unsigned char px[4] = {1, 2, 3, 4};
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(orv_WriteScreenshot(path, 40000, 30000, px));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "ERROR: could not write screenshot file " + path + "\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_NE(access(path.c_str(), F_OK), 0);
}

TEST(ScreenshotFile, WindowSizesAreBroughtToWhatCanBeDrawn)
{
    struct Case {
        int w, h, maxSide;
        double ratio;
        int keptW, keptH;
    } cases[] = {
        {800, 600, 16384, 1.0, 800, 600},         // drawable: kept as it is
        {16384, 8191, 16384, 1.0, 16384, 8191},   // at both bounds
        {40000, 30000, 16384, 1.0, 13377, 10032}, // the image bound, same shape
        {32766, 32766, 16384, 1.0, 11585, 11585}, // largest square image
        {20000, 100, 16384, 1.0, 16384, 81},      // the side bound
        {INT_MAX, 1, 16384, 1.0, 16384, 1},       // a side never below 1
        {800, 600, 1000, 2.0, 500, 375},          // device pixels: 1000 x 750
        {20000, 10000, 16384, 1.5, 10923, 5461},  // 16384 x 8191 device pixels
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h) + " ratio " +
                     std::to_string(c.ratio));
        const QSize kept = orv_DrawableWindowSize(QSize(c.w, c.h), c.maxSide, c.ratio);
        EXPECT_EQ(kept, QSize(c.keptW, c.keptH));
    }
}

// Writing over targets that no image may replace: the error line only, and
// the target as it was; nothing is left beside it.
TEST(ScreenshotFile, TargetsThatAreNoRegularFileAreNotWritten)
{
    const std::string folder = freshFolder();
    ASSERT_FALSE(folder.empty());
    const std::string full = folder + "full.png", fifo = folder + "fifo.png",
                      sub = folder + "sub.png", dangling = folder + "dangling.png";
    ASSERT_EQ(symlink("/dev/full", full.c_str()), 0);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(mkdir(sub.c_str(), 0700), 0);
    ASSERT_EQ(symlink((folder + "nowhere/x.png").c_str(), dangling.c_str()), 0);
    const std::vector<std::string> before = entries(folder);
    const std::vector<unsigned char> px = noise(8, 8);
    for (const std::string& path : {full, fifo, sub, dangling}) {
        SCOPED_TRACE(path);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        EXPECT_FALSE(orv_WriteScreenshot(path, 8, 8, px.data()));
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "ERROR: could not write screenshot file " + path + "\n");
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    }
    EXPECT_EQ(entries(folder), before);
    struct stat st;
    ASSERT_EQ(stat("/dev/full", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    ASSERT_EQ(lstat(full.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// A write that fails part-way (the file-size limit stands in for a full
// disk) leaves the earlier image whole; a later write replaces it, through a
// symbolic link too, whose file is replaced while the link stays. The signal
// of the limit is ignored here as the program ignores it from its start;
// tests/app runs the program itself under a limit.
TEST(ScreenshotFile, AnImageIsDoneOnlyWhenWhole)
{
    const std::string folder = freshFolder();
    ASSERT_FALSE(folder.empty());
    const std::string path = folder + "shot.png", link = folder + "link.png";
    {
        std::ofstream(path) << "earlier image";
    }
    ASSERT_EQ(symlink("shot.png", link.c_str()), 0);
    const std::vector<unsigned char> px = noise(64, 64); // a PNG of about 16 KiB
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 4096;
    void (*previous)(int) = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const bool written = orv_WriteScreenshot(path, 64, 64, px.data());
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string out = testing::internal::GetCapturedStdout();
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, previous);
    EXPECT_FALSE(written);
    EXPECT_EQ(err, "ERROR: could not write screenshot file " + path + "\n");
    EXPECT_EQ(out, "");
    EXPECT_EQ(contents(path), "earlier image");
    EXPECT_EQ(entries(folder), (std::vector<std::string>{"link.png", "shot.png"}));

    testing::internal::CaptureStdout();
    EXPECT_TRUE(orv_WriteScreenshot(link, 64, 64, px.data()));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "\n  screen shot done in file : " + link + " \n");
    struct stat st;
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    // The mode of the file replaced, which the test made as any new file.
    const mode_t mask = umask(0);
    umask(mask);
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
    const StbImage img(path);
    ASSERT_TRUE(img.ok());
    EXPECT_EQ(img.width(), 64);
    EXPECT_EQ(img.at(0, 63)[0], px[0]); // the first pixel read back is the bottom left
    EXPECT_EQ(entries(folder), (std::vector<std::string>{"link.png", "shot.png"}));
}

// A replaced file keeps its permission bits, also when it is reached
// through a symbolic link, which stays; a new file gets those of any new
// file.
TEST(ScreenshotFile, ReplacedFilesKeepTheirPermissionBits)
{
    const std::string folder = freshFolder();
    ASSERT_FALSE(folder.empty());
    const mode_t mask = umask(0);
    umask(mask);
    struct Case {
        const char* name;
        const char* link; // written through this link to name, when not null
        mode_t before;    // 0: no earlier file
        mode_t after;
    } cases[] = {
        {"private", nullptr, 0600, 0600},  // the owner's only
        {"group", nullptr, 0640, 0640},    // read by the group
        {"program", nullptr, 0751, 0751},  // executable bits too
        {"linked", "link", 0600, 0600},    // the link's target
        {"new", nullptr, 0, 0666 & ~mask}, // as any new file
    };
    const std::string text = "new content";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder + c.name;
        if (c.before) {
            std::ofstream(path) << "earlier content";
            ASSERT_EQ(chmod(path.c_str(), c.before), 0);
        }
        const std::string written = c.link ? folder + c.link : path;
        if (c.link) {
            ASSERT_EQ(symlink(c.name, written.c_str()), 0);
        }
        std::string why = "unset";
        EXPECT_TRUE(orv_WriteFileWhole(written, text.data(), text.size(), &why));
        EXPECT_EQ(why, "");
        EXPECT_EQ(contents(path), text);
        struct stat st;
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.after);
        ASSERT_EQ(lstat(written.c_str(), &st), 0);
        EXPECT_EQ(S_ISLNK(st.st_mode), c.link != nullptr);
    }
    EXPECT_EQ(entries(folder),
              (std::vector<std::string>{"group", "link", "linked", "new", "private", "program"}));
}

} // namespace
