// Word reading and value conversion shared by the viewer's text readers.
#include "app/textwords.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>

bool WordReader::next(std::string& w) {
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

WordReader::Result WordReader::readInt(const std::string& keyword, int& value) {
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

WordReader::Result WordReader::readReal(const std::string& keyword, double& value) {
  std::string w;
  if (!next(w)) {
    printf("  ## ERROR: ORVEX: %s: MISSING DOUBLE VALUE \n", keyword.c_str());
    return kMissing;
  }
  if (!parseWholeReal(w, value)) {
    printf("  ## ERROR: ORVEX: %s: ERROR WHILE READING DOUBLE VALUE(%s)\n", keyword.c_str(),
           w.c_str());
    return kBad;
  }
  return kOk;
}

bool parseWholeInt(const std::string& w, int& value) {
  if (w.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const long v = strtol(w.c_str(), &end, 10);
  // The whole word, NUL bytes included, must be the number.
  if (end != w.c_str() + w.size() || errno == ERANGE || v < INT_MIN || v > INT_MAX) return false;
  value = static_cast<int>(v);
  return true;
}

bool parseWholeReal(const std::string& w, double& value) {
  if (w.empty()) return false;
  char* end = nullptr;
  const double v = strtod(w.c_str(), &end);
  if (end != w.c_str() + w.size()) return false;
  value = v;
  return true;
}

std::string lowerCase(const std::string& w) {
  std::string out(w);
  for (char& c : out) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  return out;
}
