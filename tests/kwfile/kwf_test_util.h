// Helpers of the keyword-file tests: test file paths, expectations written
// by the test-file maker, and whole-keyword reads through the block reader.
#pragma once

#include "kwfile/kwf_internal.h"
#include "tests/support/kwf_read_all.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace kwf_test {

inline std::string file(const std::string& name)
{
    return std::string(KWF_TESTFILE_DIR) + "/" + name;
}

// Lines of one keyword as the maker wrote them: values as text.
struct Expected {
    int code = 0;
    int64_t lines = 0;
    int values = 0;
    std::vector<std::vector<std::string>> rows;
};

inline std::vector<Expected> loadExpected(const std::string& name)
{
    std::vector<Expected> out;
    std::ifstream in(file(name));
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream hs(line);
        Expected e;
        hs >> e.code >> e.lines >> e.values;
        for (int64_t l = 0; l < e.lines; l++) {
            std::getline(in, line);
            std::istringstream vs(line);
            std::vector<std::string> row;
            std::string w;
            while (vs >> w)
                row.push_back(w);
            e.rows.push_back(row);
        }
        out.push_back(e);
    }
    return out;
}

// One value read by the block reader: reals as double, the rest as int64.
union Value {
    double d;
    int64_t l;
};

// Reads lines 1..NmbLin of a keyword with one scalar descriptor per value.
inline bool readKeyword(KwfMesh* msh, int code, std::vector<Value>& out)
{
    const KwfKeyword* k = &msh->Kwd[code];
    out.assign((size_t)(k->NmbLin * k->NmbVal), Value{0});
    return kwf_fuzz::readWideLines(msh, code, 1, k->NmbLin, out.data()) == 1;
}

// Compares a keyword read in full with its expected lines; reals of
// version 1 files are single precision.
inline void expectKeyword(KwfMesh* msh, const Expected& e)
{
    SCOPED_TRACE(std::string("keyword ") + kwf_KeywordTable[e.code][0]);
    ASSERT_EQ(kwf_StatKeyword(msh, e.code, nullptr, nullptr, nullptr, nullptr, nullptr), e.lines);
    const KwfKeyword* k = &msh->Kwd[e.code];
    ASSERT_EQ(k->NmbVal, e.values);
    std::vector<Value> got;
    if (k->Typ == 1) {
        // One-line keywords are read with the line reader (at most 8 values here).
        ASSERT_LE(e.values, 8);
        Value s[8] = {};
        ASSERT_EQ(kwf_GotoKeyword(msh, e.code), 1);
        ASSERT_EQ(kwf_GetLine(msh, e.code, &s[0], &s[1], &s[2], &s[3], &s[4], &s[5], &s[6], &s[7]),
                  1);
        for (int j = 0; j < e.values; j++) {
            Value v = {};
            if (k->Fmt[j] == 'r') {
                float f;
                memcpy(&f, &s[j], 4);
                v.d = msh->FltSiz == 32 ? (double)f : s[j].d;
            } else {
                int32_t i;
                memcpy(&i, &s[j], 4);
                v.l = msh->Ver >= 4 ? s[j].l : i;
            }
            got.push_back(v);
        }
    } else {
        ASSERT_TRUE(readKeyword(msh, e.code, got));
    }
    for (int64_t l = 0; l < e.lines; l++)
        for (int j = 0; j < e.values; j++) {
            const std::string& want = e.rows[(size_t)l][(size_t)j];
            const Value& v = got[(size_t)(l * e.values + j)];
            if (k->Fmt[j] == 'r') {
                double w = std::stod(want);
                if (msh->Ver == 1)
                    ASSERT_NEAR(v.d, w, 1e-6 * (std::fabs(w) > 1 ? std::fabs(w) : 1.0))
                        << "line " << l + 1;
                else
                    ASSERT_EQ(v.d, w) << "line " << l + 1 << " value " << j;
            } else {
                ASSERT_EQ(v.l, std::stoll(want)) << "line " << l + 1 << " value " << j;
            }
        }
}

// Writes a text file for a test and returns its path.
inline std::string writeTemp(const std::string& name, const std::string& text)
{
    std::string path = ::testing::TempDir() + name;
    FILE* f = fopen(path.c_str(), "wb");
    EXPECT_NE(f, nullptr);
    if (f) {
        fwrite(text.data(), 1, text.size(), f);
        fclose(f);
    }
    return path;
}

inline std::string readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace kwf_test
