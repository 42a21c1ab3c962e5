// Damaged and hostile files: each is refused at open with the expected code,
// or opens and reads within bounds. Also replays every test file the way the
// fuzz target reads it, and opens every prefix of valid binary files.
#include "kwf_test_util.h"
#include "tests/support/kwf_read_all.h"

#include <dirent.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace kwf_test;

namespace {

TEST(KwfHostile, ManifestOutcomes)
{
    std::ifstream in(file("hostile/MANIFEST"));
    std::string line;
    int count = 0;
    while (std::getline(in, line)) {
        std::istringstream ls(line);
        std::string name, outcome;
        int code = 0;
        ls >> name >> outcome;
        bool hasCode = static_cast<bool>(ls >> code);
        SCOPED_TRACE(line);
        count++;
        const std::string path = file("hostile/" + name);
        KwfMesh* m = kwf_OpenMesh(path.c_str(), 1, nullptr, nullptr);
        if (outcome == "refuse") {
            EXPECT_EQ(m, nullptr);
            EXPECT_LT(kwf_LastOpenError(), 0);
            if (hasCode) {
                EXPECT_EQ(kwf_LastOpenError(), code);
            }
        } else {
            EXPECT_NE(m, nullptr) << kwf_LastOpenError();
        }
        kwf_CloseMesh(m);
        kwf_fuzz::ReadAllResult r = kwf_fuzz::readAll(path.c_str());
        EXPECT_EQ(r.opened, outcome == "open");
    }
    EXPECT_GT(count, 40);
}

TEST(KwfHostile, DamagedFilesThatOpenStillReadTheirGoodKeywords)
{
    struct Case {
        const char* name;
        int code;
        int64_t lines;
    };
    const Case cases[] = {{"unknowncode_v2.meshb", KWF_Triangles, 4}, // record of Edges renamed 250
                          {"codezero_v4.meshb", KWF_Tetrahedra, 5},
                          {"noend_v2.meshb", KWF_Vertices, 27},
                          {"comments.mesh", KWF_Vertices, 27}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KwfMesh* m =
            kwf_OpenMesh(file(std::string("hostile/") + c.name).c_str(), 1, nullptr, nullptr);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(kwf_StatKeyword(m, c.code), c.lines);
        EXPECT_EQ(kwf_StatKeyword(m, KWF_Edges),
                  std::string(c.name).find("code") != std::string::npos ? 0 : 4);
        EXPECT_EQ(kwf_StatKeyword(m, KWF_Tetrahedra), 5); // not 1000 from the comment
        std::vector<Value> vals;
        EXPECT_TRUE(readKeyword(m, c.code, vals));
        kwf_CloseMesh(m);
    }
}

TEST(KwfHostile, EveryStrictPrefixOfABinaryFileIsRefused)
{
    struct Case {
        const char* name;
        size_t step;
    };
    for (const Case& c :
         {Case{"cube_v2.meshb", 1}, Case{"cube_v4_swap.meshb", 37}, Case{"cube_v3.solb", 29}}) {
        const char* name = c.name;
        SCOPED_TRACE(name);
        const std::string bytes = readBytes(file(name));
        ASSERT_GT(bytes.size(), 100u);
        const std::string path = ::testing::TempDir() + "prefix.meshb";
        for (size_t len = 0; len < bytes.size(); len += c.step) {
            FILE* f = fopen(path.c_str(), "wb");
            ASSERT_NE(f, nullptr);
            fwrite(bytes.data(), 1, len, f);
            fclose(f);
            KwfMesh* m = kwf_OpenMesh(path.c_str(), 1, nullptr, nullptr);
            ASSERT_EQ(m, nullptr) << "prefix of " << len << " bytes";
        }
        kwf_fuzz::ReadAllResult whole = kwf_fuzz::readAll(file(name).c_str());
        EXPECT_TRUE(whole.opened);
        EXPECT_EQ(whole.failed, 0);
    }
}

// A high-order solution whose only field type carries no value has empty
// lines; a huge node count must not make the index repeat them node by node.
TEST(KwfHostile, EmptyHighOrderLinesWithHugeNodeCountOpenAtOnce)
{
    const int32_t words[] = {1,   2,            // code word, version 2
                             3,   20,        3, // Dimension, next record, 3
                             104, 0,            // high-order edge solution, last record
                             1,   1,         9, // one line, one field of unknown type
                             1,   2147483647};  // degree 1, node count
    std::string bytes(reinterpret_cast<const char*>(words), sizeof words);
    const std::string path = writeTemp("empty_lines.solb", bytes);
    const auto start = std::chrono::steady_clock::now();
    KwfMesh* m = kwf_OpenMesh(path.c_str(), 1, nullptr, nullptr);
    // A hostile file must end within seconds, not after billions of steps.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    ASSERT_NE(m, nullptr);
    int nbrTyp = 0, nbrVal = -1, typTab[4] = {0}, deg = 0, nbrNod = 0;
    EXPECT_EQ(kwf_StatKeyword(m, 104, &nbrTyp, &nbrVal, typTab, &deg, &nbrNod), 1);
    EXPECT_EQ(nbrVal, 0);
    EXPECT_EQ(nbrNod, 2147483647);
    kwf_CloseMesh(m);
}

TEST(KwfHostile, AsciiPrefixesOpenOrFailCleanly)
{
    const std::string bytes = readBytes(file("cube_v2.mesh"));
    const std::string path = ::testing::TempDir() + "prefix.mesh";
    int opened = 0, readFully = 0;
    for (size_t len = 0; len <= bytes.size(); len += 3) {
        FILE* f = fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        fwrite(bytes.data(), 1, len, f);
        fclose(f);
        kwf_fuzz::ReadAllResult r = kwf_fuzz::readAll(path.c_str());
        opened += r.opened;
        readFully += r.opened && r.failed == 0;
    }
    // Cuts before "Dimension 3" are refused; later cuts open, and most of
    // them end inside a keyword whose read then fails.
    EXPECT_GT(opened, 100);
    EXPECT_LT(readFully, opened);
}

std::vector<std::string> listDir(const std::string& dir)
{
    std::vector<std::string> out;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.' && e->d_type != DT_DIR)
                out.push_back(dir + "/" + e->d_name);
        closedir(d);
    }
    return out;
}

// The fuzz corpus is the test-file set: replaying it reads every file as the
// fuzz target does; valid files read completely.
TEST(KwfHostile, CorpusReplay)
{
    int files = 0;
    for (const std::string& dir : {file(""), file("hostile")})
        for (const std::string& path : listDir(dir)) {
            if (path.find("MANIFEST") != std::string::npos ||
                path.find("expect") != std::string::npos || path.find("MADE") != std::string::npos)
                continue;
            SCOPED_TRACE(path);
            kwf_fuzz::ReadAllResult r = kwf_fuzz::readAll(path.c_str());
            files++;
            if (path.find("/hostile/") == std::string::npos) {
                EXPECT_TRUE(r.opened);
                EXPECT_EQ(r.failed, 0);
            }
        }
    EXPECT_GT(files, 80);
}

} // namespace
