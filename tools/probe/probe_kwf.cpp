// belune-probe kwf: lists the keywords of a keyword mesh or solution file,
// prints every line of one keyword as the block reader gives it, or copies
// the file through the write side into another version or variant.
//
//   belune-probe kwf FILE
//   belune-probe kwf --values CODE[,CODE...] FILE
//   belune-probe kwf --copy OUT [--version V] FILE
//
// Several codes are read one after the other, each from its own opening of
// the file, as so many runs with one code would read them; the lines of
// each then follow a line "values CODE". The file checks start one process
// per file instead of one per keyword.
#include "kwfile/kwfile.h"
#include "tests/support/kwf_copy.h"
#include "tests/support/kwf_read_all.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

int usage()
{
    fprintf(stderr, "usage: belune-probe kwf [--values CODE[,CODE...]] FILE\n"
                    "       belune-probe kwf --copy OUT [--version V] FILE\n");
    return 2;
}

void listKeywords(KwfMesh* msh)
{
    std::vector<int> types(KWF_MAX_TYP);
    for (int code = 1; code < KWF_NMB_KWD; code++) {
        // Degree and nodes are only stored for "hr" keywords: 0 and 1 otherwise.
        int nt = 0, nv = 0, deg = 0, nn = 1;
        int64_t n = kwf_StatKeyword(msh, code, &nt, &nv, types.data(), &deg, &nn);
        if (!n)
            continue;
        printf("%d %s %" PRId64, code, kwf_KeywordTable[code][0], n);
        if (msh->Kwd[code].Typ == 3) {
            printf(" types");
            for (int i = 0; i < nt; i++)
                printf(" %d", types[(size_t)i]);
            printf(" degree %d nodes %d", deg, nn);
        }
        printf("\n");
    }
}

// One value slot wide enough for any destination type.
union Slot {
    double d;
    float f;
    int64_t l;
    int32_t i;
};

void printValue(char letter, const Slot& s)
{
    if (letter == 'r')
        printf("%.17g", s.d);
    else
        printf("%" PRId64, s.l);
}

// Reads a one-line keyword or a string keyword line by line. GetLine takes
// one pointer per value; surplus pointers are never read.
int printByLines(KwfMesh* msh, int code)
{
    const KwfKeyword* k = &msh->Kwd[code];
    if (k->NmbVal > 32 && k->Typ != 3)
        return 0;
    if (!kwf_GotoKeyword(msh, code))
        return 0;
    std::vector<Slot> vals((size_t)(k->NmbVal > 32 ? k->NmbVal : 32));
    std::vector<std::vector<char>> strs(32, std::vector<char>(257, 0));
    // Pointers follow the letters that take one ("n" takes none).
    void* args[32];
    int q = 0;
    for (int j = 0; j < k->NmbVal && j < 32; j++)
        if (k->Fmt[j] != 'n') {
            args[q] = k->Fmt[j] == 'c' ? (void*)strs[(size_t)q].data() : (void*)&vals[(size_t)q];
            q++;
        }
    for (; q < 32; q++)
        args[q] = &vals[(size_t)q];
    for (int64_t l = 0; l < k->NmbLin; l++) {
        int ok =
            k->Typ == 3
                ? kwf_GetLine(msh, code, vals.data())
                : kwf_GetLine(msh, code, args[0], args[1], args[2], args[3], args[4], args[5],
                              args[6], args[7], args[8], args[9], args[10], args[11], args[12],
                              args[13], args[14], args[15], args[16], args[17], args[18], args[19],
                              args[20], args[21], args[22], args[23], args[24], args[25], args[26],
                              args[27], args[28], args[29], args[30], args[31]);
        if (!ok)
            return 0;
        int a = 0;
        for (int j = 0; j < k->NmbVal; j++) {
            char letter = k->Fmt[j];
            if (j)
                printf(" ");
            if (letter == 'n') {
                printf("0");
                continue;
            }
            if (k->Typ == 3) {
                printf("%.17g", msh->FltSiz == 32 ? (double)((float*)vals.data())[j]
                                                  : ((double*)vals.data())[j]);
                continue;
            }
            Slot* s = (Slot*)args[a++];
            if (letter == 'c') {
                std::string str(((char*)s), strnlen((char*)s, 256));
                while (!str.empty() &&
                       (str.back() == '\n' || str.back() == '\r' || str.back() == ' '))
                    str.pop_back();
                printf("%s", str.c_str());
            } else if (letter == 'r') {
                printf("%.17g", msh->FltSiz == 32 ? (double)s->f : s->d);
            } else {
                printf("%" PRId64, msh->Ver >= 4 ? s->l : (int64_t)s->i);
            }
        }
        printf("\n");
    }
    return 1;
}

// Reads a counted keyword in chunks through the block reader: reals as
// doubles, integers as 64-bit integers.
int printByBlocks(KwfMesh* msh, int code)
{
    const KwfKeyword* k = &msh->Kwd[code];
    const int nv = k->NmbVal;
    const int64_t chunk = 1024;
    std::vector<Slot> buf((size_t)(chunk * (nv > 0 ? nv : 1)));
    for (int64_t first = 1; first <= k->NmbLin; first += chunk) {
        int64_t last = first + chunk - 1 < k->NmbLin ? first + chunk - 1 : k->NmbLin;
        for (Slot& s : buf)
            s.l = 0;
        if (nv > 0 && !kwf_fuzz::readWideLines(msh, code, first, last, buf.data()))
            return 0;
        for (int64_t l = 0; l <= last - first; l++) {
            for (int j = 0; j < nv; j++) {
                if (j)
                    printf(" ");
                printValue(k->Fmt[j], buf[(size_t)(l * nv + j)]);
            }
            printf("\n");
        }
    }
    return 1;
}

// Removes a copy that failed, so that no file is left that reads back
// different from its source: only a regular file (a name that leads to a
// device is left alone).
void removeFailedCopy(const char* out)
{
    struct stat st;
    if (lstat(out, &st) == 0 && S_ISREG(st.st_mode))
        remove(out);
}

// --copy OUT [--version V] FILE: every keyword read and written again.
// A copy that cannot be made whole fails with one line and leaves no file.
int copy(int argc, char** argv)
{
    int ver = 0;
    if (argc == 6 && !strcmp(argv[3], "--version")) {
        char* end = nullptr;
        long v = strtol(argv[4], &end, 10);
        if (!*argv[4] || *end || v < 1 || v > 4)
            return usage();
        ver = (int)v;
    } else if (argc != 4) {
        return usage();
    }
    const char* out = argv[2];
    const char* file = argv[argc - 1];
    kwf_fuzz::CopyResult res = kwf_fuzz::copyFile(file, out, ver);
    if (!res.opened) {
        fprintf(stderr, "belune-probe kwf: cannot open %s (error %d)\n", file, kwf_LastOpenError());
        return 2;
    }
    printf("copied %d keywords\n", res.copied);
    fflush(stdout);
    if (res.closed && !res.skipped)
        return 0;
    removeFailedCopy(out);
    if (res.failed && res.error == KWF_ERR_SURPLUS_VALUES)
        fprintf(stderr,
                "belune-probe kwf: cannot copy %s into %s: keyword %s announces %" PRId64
                " lines, but %" PRId64 " more values follow them (error %d)\n",
                file, out, kwf_KeywordTable[res.failed][0], res.lines, res.surplus, res.error);
    else if (res.failed && res.error)
        fprintf(stderr, "belune-probe kwf: cannot copy %s into %s: keyword %s: %s (error %d)\n",
                file, out, kwf_KeywordTable[res.failed][0], kwf_ErrorText(res.error), res.error);
    else if (res.failed)
        fprintf(stderr, "belune-probe kwf: cannot copy %s into %s: keyword %s cannot be copied\n",
                file, out, kwf_KeywordTable[res.failed][0]);
    else
        fprintf(stderr, "belune-probe kwf: cannot write %s: %s (error %d)\n", out,
                kwf_ErrorText(res.error), res.error);
    return 2;
}

// Prints the listing (code 0) or the lines of one keyword of file, opened
// for this alone; 2 with one line on standard error when that fails.
int readOnce(const char* file, int code)
{
    int ver = 0, dim = 0;
    KwfMesh* msh = kwf_OpenMesh(file, 1, &ver, &dim);
    if (!msh) {
        const int err = kwf_LastOpenError();
        fprintf(stderr, "belune-probe kwf: cannot open %s: %s (error %d)\n", file,
                kwf_ErrorText(err), err);
        return 2;
    }
    int ok = 1;
    if (!code) {
        printf("version %d dimension %d\n", ver, dim);
        listKeywords(msh);
    } else if (kwf_StatKeyword(msh, code, nullptr, nullptr, nullptr, nullptr, nullptr)) {
        const KwfKeyword* k = &msh->Kwd[code];
        bool lines = k->Typ == 1 || memchr(k->Fmt, 'c', (size_t)k->NmbVal) != nullptr;
        ok = lines ? printByLines(msh, code) : printByBlocks(msh, code);
    }
    fflush(stdout);
    if (!ok && msh->ErrCod == KWF_ERR_SURPLUS_VALUES) {
        fprintf(stderr,
                "belune-probe kwf: cannot read keyword %d of %s: keyword %s announces %" PRId64
                " lines, but %" PRId64 " more values follow them (error %d)\n",
                code, file, kwf_KeywordTable[code][0], msh->Kwd[code].NmbLin,
                kwf_SurplusValues(msh, code), msh->ErrCod);
        kwf_CloseMesh(msh);
        return 2;
    }
    if (!ok) {
        fprintf(stderr, "belune-probe kwf: cannot read keyword %d of %s: %s (error %d)\n", code,
                file, kwf_ErrorText(msh->ErrCod), msh->ErrCod);
        kwf_CloseMesh(msh);
        return 2;
    }
    kwf_CloseMesh(msh);
    return 0;
}

// The codes of "CODE[,CODE...]", each in 1 .. KWF_NMB_KWD - 1; empty when
// any is not.
std::vector<int> parseCodes(const char* list)
{
    std::vector<int> codes;
    const char* p = list;
    for (;;) {
        char* end = nullptr;
        const long c = strtol(p, &end, 10);
        if (end == p || c < 1 || c >= KWF_NMB_KWD || (*end && *end != ','))
            return {};
        codes.push_back((int)c);
        if (!*end)
            return codes;
        p = end + 1;
    }
}

} // namespace

int probe_kwf(int argc, char** argv)
{
    if (argc >= 4 && !strcmp(argv[1], "--copy"))
        return copy(argc, argv);
    if (argc == 2)
        return readOnce(argv[1], 0);
    if (argc != 4 || strcmp(argv[1], "--values"))
        return usage();
    const std::vector<int> codes = parseCodes(argv[2]);
    if (codes.empty())
        return usage();
    for (int code : codes) {
        if (codes.size() > 1) {
            printf("values %d\n", code);
            fflush(stdout);
        }
        const int res = readOnce(argv[3], code);
        if (res)
            return res;
    }
    return 0;
}
