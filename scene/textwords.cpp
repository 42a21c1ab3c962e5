// Word reading and value conversion shared by the viewer's text readers, and
// the opening of their files.
#include "scene/textwords.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>

FILE* orv_OpenRegularFile(const char* name, bool* notRegular)
{
    bool refused = false;
    FILE* f = nullptr;
    struct stat st;
    // The name is looked at first, so that no device is even opened; the
    // descriptor is checked again, since the name may have changed in
    // between, and it is opened without waiting so that a fifo put there
    // cannot block.
    if (name && stat(name, &st) == 0) {
        refused = !S_ISREG(st.st_mode);
        const int fd = refused ? -1 : open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
                refused = true;
                close(fd);
            } else {
                const int flags = fcntl(fd, F_GETFL);
                if (flags >= 0)
                    fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
                f = fdopen(fd, "r");
                if (!f)
                    close(fd);
            }
        }
    }
    if (notRegular)
        *notRegular = refused;
    return f;
}

bool WordReader::next(std::string& w)
{
    w.clear();
    if (m_stopped)
        return false;
    int c;
    do {
        c = fgetc(m_file);
    } while (c != EOF && isspace(c));
    while (c != EOF && !isspace(c)) {
        if (w.size() == kMaxTextWord) {
            printf("  ## ERROR: ORVEX: WORD LONGER THAN %zu CHARACTERS: READING STOPS \n",
                   kMaxTextWord);
            m_stopped = true;
            w.clear();
            return false;
        }
        w.push_back(static_cast<char>(c));
        c = fgetc(m_file);
    }
    return !w.empty();
}

WordReader::Result WordReader::readInt(const std::string& keyword, int& value)
{
    std::string w;
    if (!next(w)) {
        if (!m_stopped)
            printf("  ## ERROR: ORVEX: %s: MISSING INTEGER VALUE \n", keyword.c_str());
        return kMissing;
    }
    if (!parseWholeInt(w, value)) {
        printf("  ## ERROR: ORVEX: %s: ERROR WHILE READING INTEGER VALUE(%s)\n", keyword.c_str(),
               w.c_str());
        return kBad;
    }
    return kOk;
}

WordReader::Result WordReader::readReal(const std::string& keyword, double& value)
{
    std::string w;
    if (!next(w)) {
        if (!m_stopped)
            printf("  ## ERROR: ORVEX: %s: MISSING DOUBLE VALUE \n", keyword.c_str());
        return kMissing;
    }
    double v = 0;
    // NaN fails the comparison.
    if (!parseWholeReal(w, v) || !(std::fabs(v) <= FLT_MAX)) {
        printf("  ## ERROR: ORVEX: %s: ERROR WHILE READING DOUBLE VALUE(%s)\n", keyword.c_str(),
               w.c_str());
        return kBad;
    }
    value = v;
    return kOk;
}

bool parseWholeInt(const std::string& w, int& value)
{
    if (w.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    const long v = strtol(w.c_str(), &end, 10);
    // The whole word, NUL bytes included, must be the number.
    if (end != w.c_str() + w.size() || errno == ERANGE || v < INT_MIN || v > INT_MAX)
        return false;
    value = static_cast<int>(v);
    return true;
}

bool parseWholeReal(const std::string& w, double& value)
{
    if (w.empty())
        return false;
    char* end = nullptr;
    const double v = strtod(w.c_str(), &end);
    if (end != w.c_str() + w.size())
        return false;
    value = v;
    return true;
}

std::string lowerCase(const std::string& w)
{
    std::string out(w);
    for (char& c : out)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return out;
}
