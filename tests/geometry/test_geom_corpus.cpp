// Replays the seed corpus of the geometry fuzz target: every seed (a mesh
// and its solution) is loaded and run through everything the viewer derives
// from a mesh, under the sanitizers, as the fuzz target does.
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/geom_run_all.h"

namespace {

TEST(GeometryCorpus, EverySeedRunsThrough)
{
    std::vector<std::string> seeds;
    if (DIR* d = opendir(GEOM_CORPUS_DIR)) {
        while (dirent* e = readdir(d))
            if (std::string(e->d_name).find(".seed") != std::string::npos)
                seeds.push_back(std::string(GEOM_CORPUS_DIR) + "/" + e->d_name);
        closedir(d);
    }
    ASSERT_GE(seeds.size(), 30u);
    const std::string base =
        ::testing::TempDir() + "belune-geom-replay-" + std::to_string((long)getpid());
    int opened = 0;
    for (const std::string& path : seeds) {
        SCOPED_TRACE(path);
        std::ifstream in(path, std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                      std::istreambuf_iterator<char>());
        testing::internal::CaptureStdout();
        const bool ok = geom_fuzz::runInput((const uint8_t*)bytes.data(), bytes.size(), base);
        testing::internal::GetCapturedStdout();
        opened += ok;
        // The geometry meshes and the library's meshes of every version open.
        if (path.find("/geom-") != std::string::npos ||
            path.find("/lib-allkinds") != std::string::npos) {
            EXPECT_TRUE(ok);
        }
    }
    EXPECT_GE(opened, 20);
}

} // namespace
