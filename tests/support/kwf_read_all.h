// Opens a keyword file and reads every keyword it indexes, as the fuzz
// target and the corpus replay test both do; also the wide-slot block read
// that those, the reader tests and belune-probe share. Header-only.
#pragma once

#include "kwfile/kwfile.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace kwf_fuzz {

struct ReadAllResult {
    bool opened = false;
    int keywords = 0; // keywords present
    int failed = 0;   // keywords whose reading returned 0
};

// Reads lines first..last of a keyword through the block reader into out,
// one 8-byte slot per value of a line: reals as double, every other value as
// int64. Returns kwf_GetBlock's result.
inline int readWideLines(KwfMesh* msh, int code, int64_t first, int64_t last, void* out)
{
    const KwfKeyword* k = &msh->Kwd[code];
    const int nv = k->NmbVal;
    std::vector<int> types((size_t)nv), counts((size_t)nv, 1);
    std::vector<void*> begs((size_t)nv), ends((size_t)nv);
    for (int j = 0; j < nv; j++) {
        types[(size_t)j] = k->Fmt[j] == 'r' ? KWF_DOUBLE : KWF_INT64;
        begs[(size_t)j] = (char*)out + 8 * j;
        ends[(size_t)j] = (char*)out + 8 * ((last - first) * nv + j);
    }
    return kwf_GetBlock(msh, code, first, last, 0, nullptr, nullptr, KWF_ARRAY_FORM, types.data(),
                        counts.data(), begs.data(), ends.data());
}

// Reads one keyword: blocks of lines for counted keywords without strings,
// else line by line (surplus pointers given to kwf_GetLine are not read).
inline bool readKeyword(KwfMesh* msh, int code)
{
    const KwfKeyword* k = &msh->Kwd[code];
    const int nv = k->NmbVal;
    const bool strings = memchr(k->Fmt, 'c', (size_t)nv) != nullptr;
    if ((k->Typ == 2 || k->Typ == 3) && !strings) {
        if (nv == 0)
            return true;
        const int64_t chunk = k->NmbLin < 256 ? k->NmbLin : 256;
        std::vector<double> buf((size_t)(chunk * nv));
        for (int64_t first = 1; first <= k->NmbLin; first += chunk) {
            int64_t last = first + chunk - 1 < k->NmbLin ? first + chunk - 1 : k->NmbLin;
            if (!readWideLines(msh, code, first, last, buf.data()))
                return false;
        }
        return true;
    }
    if (nv > 32 && k->Typ != 3)
        return true; // no keyword of the table has such lines
    if (!kwf_GotoKeyword(msh, code))
        return false;
    std::vector<double> sol((size_t)(nv > 0 ? nv : 1));
    static char slots[32][264];
    void* p[32];
    for (int j = 0; j < 32; j++)
        p[j] = slots[j];
    for (int64_t l = 0; l < k->NmbLin && l < 100000; l++) {
        int ok = k->Typ == 3
                     ? kwf_GetLine(msh, code, sol.data())
                     : kwf_GetLine(msh, code, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8],
                                   p[9], p[10], p[11], p[12], p[13], p[14], p[15], p[16], p[17],
                                   p[18], p[19], p[20], p[21], p[22], p[23], p[24], p[25], p[26],
                                   p[27], p[28], p[29], p[30], p[31]);
        if (!ok)
            return false;
    }
    return true;
}

inline ReadAllResult readAll(const char* path)
{
    ReadAllResult res;
    int ver = 0, dim = 0;
    KwfMesh* msh = kwf_OpenMesh(path, 1, &ver, &dim);
    if (!msh)
        return res;
    res.opened = true;
    for (int code = 1; code < KWF_NMB_KWD; code++) {
        if (!kwf_StatKeyword(msh, code, nullptr, nullptr, nullptr, nullptr, nullptr))
            continue;
        res.keywords++;
        if (!readKeyword(msh, code))
            res.failed++;
    }
    kwf_CloseMesh(msh);
    return res;
}

} // namespace kwf_fuzz
