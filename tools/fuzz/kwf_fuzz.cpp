// libFuzzer target: arbitrary bytes as a keyword file, opened and read in
// full (every keyword the index finds). The bytes go through a temporary
// file because the reader works on files; a binary code word at the start
// selects a binary name, anything else an ASCII name. A file read without
// failure is then copied through the write side into a binary file, which
// must open and read back whole. One ASCII input in four is also indexed and
// read with threads taking pieces of a few bytes, which must give the
// one-thread results: the same open result, the same result and error code
// per keyword, the same values wherever one thread stored one.
#include "kwfile/kwf_internal.h"
#include "tests/support/kwf_copy.h"
#include "tests/support/kwf_read_all.h"

#include <cstdlib>

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct KeywordRead {
    int code, result, error;
    std::vector<int64_t> values;
};

constexpr int64_t kUnset = INT64_MIN + 12345;

// The open's result first (code 0, the reader's failure code), then every
// keyword read.
std::vector<KeywordRead> readEveryKeyword(const char* path)
{
    std::vector<KeywordRead> out;
    KwfMesh* m = kwf_OpenMesh(path, 1, nullptr, nullptr);
    out.push_back(KeywordRead{0, m != nullptr, kwf_LastOpenError(), {}});
    if (!m)
        return out;
    for (int code = 1; code < KWF_NMB_KWD; code++) {
        const KwfKeyword* k = &m->Kwd[code];
        // The table's keywords have at most 9000 values per line; a few
        // lines of each are enough to compare.
        if (!k->NmbLin || (k->Typ != 2 && k->Typ != 3) || k->NmbVal == 0 ||
            memchr(k->Fmt, 'c', (size_t)k->NmbVal))
            continue;
        const int64_t lines = k->NmbLin < 4096 ? k->NmbLin : 4096;
        KeywordRead r{code, 0, 0, std::vector<int64_t>((size_t)(lines * k->NmbVal), kUnset)};
        m->ErrCod = 0;
        r.result = kwf_fuzz::readWideLines(m, code, 1, lines, r.values.data());
        r.error = m->ErrCod;
        out.push_back(std::move(r));
    }
    kwf_CloseMesh(m);
    return out;
}

void compareThreads(const char* path)
{
    kwf_SetParallelRead(1, -1, -1);
    const std::vector<KeywordRead> one = readEveryKeyword(path);
    kwf_SetParallelRead(3, 7, 1);
    const std::vector<KeywordRead> many = readEveryKeyword(path);
    kwf_SetParallelRead(0, 0, 0);
    if (one.size() != many.size())
        __builtin_trap();
    for (size_t i = 0; i < one.size(); i++) {
        if (one[i].code != many[i].code || one[i].result != many[i].result ||
            one[i].error != many[i].error)
            __builtin_trap();
        for (size_t v = 0; v < one[i].values.size(); v++)
            if (one[i].values[v] != kUnset && one[i].values[v] != many[i].values[v])
                __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string base = "/tmp/belune-kwf-fuzz-" + std::to_string((long)getpid());
    const bool binary =
        size >= 4 && ((data[0] == 1 && data[1] == 0 && data[2] == 0 && data[3] == 0) ||
                      (data[0] == 0 && data[1] == 0 && data[2] == 0 && data[3] == 1));
    const std::string path = base + (binary ? ".meshb" : ".mesh");
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    fwrite(data, 1, size, f);
    fclose(f);
    kwf_fuzz::ReadAllResult read = kwf_fuzz::readAll(path.c_str());
    if (read.opened && read.failed == 0) {
        const std::string copy = base + "-copy.meshb";
        kwf_fuzz::CopyResult c = kwf_fuzz::copyFile(path.c_str(), copy.c_str(), 0);
        if (c.closed && c.skipped == 0) {
            // The copy ends with "End", which the index lists too.
            kwf_fuzz::ReadAllResult again = kwf_fuzz::readAll(copy.c_str());
            if (!again.opened || again.failed || again.keywords != c.copied + 1)
                abort();
        }
        remove(copy.c_str());
    }
    if (!binary && size % 4 == 0)
        compareThreads(path.c_str());
    remove(path.c_str());
    return 0;
}
