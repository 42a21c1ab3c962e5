// Word reading and value conversion shared by the viewer's text readers.
#include "scene/textwords.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

bool WordReader::next(std::string& w)
{
    w.clear();
    int c;
    do {
        c = fgetc(m_file);
    } while (c != EOF && isspace(c));
    while (c != EOF && !isspace(c)) {
        w.push_back(static_cast<char>(c));
        c = fgetc(m_file);
    }
    return !w.empty();
}

WordReader::Result WordReader::readInt(const std::string& keyword, int& value)
{
    std::string w;
    if (!next(w)) {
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

WordReader::Result WordReader::readRealWord(const std::string& keyword, double& value, bool check,
                                            double bound)
{
    std::string w;
    if (!next(w)) {
        printf("  ## ERROR: ORVEX: %s: MISSING DOUBLE VALUE \n", keyword.c_str());
        return kMissing;
    }
    double v = 0;
    // NaN fails the comparison.
    if (!parseWholeReal(w, v) || (check && !(std::fabs(v) <= bound))) {
        printf("  ## ERROR: ORVEX: %s: ERROR WHILE READING DOUBLE VALUE(%s)\n", keyword.c_str(),
               w.c_str());
        return kBad;
    }
    value = v;
    return kOk;
}

WordReader::Result WordReader::readReal(const std::string& keyword, double& value)
{
    return readRealWord(keyword, value, false, 0);
}

WordReader::Result WordReader::readBoundedReal(const std::string& keyword, double& value,
                                               double bound)
{
    return readRealWord(keyword, value, true, bound);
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
