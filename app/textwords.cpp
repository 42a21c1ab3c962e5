// Word reading and value conversion shared by the viewer's text readers.
#include "app/textwords.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>

// Leading whitespace is skipped, then characters are read up to the next whitespace or end of
// file. It returns false only when the file ends before any word.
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

// Reads one value of the next word; kind names it in the error lines.
template <typename T>
WordReader::Result WordReader::readValue(const std::string& keyword, T& value,
                                         bool (*parse)(const std::string&, T&), const char* kind) {
  std::string w;
  if (!next(w)) {
    printf("  ## ERROR: ORVEX: %s: MISSING %s VALUE \n", keyword.c_str(), kind);
    return kMissing;
  }
  // A missing word and a word that is not a value are told apart: kMissing versus kBad.
  if (!parse(w, value)) {
    printf("  ## ERROR: ORVEX: %s: ERROR WHILE READING %s VALUE(%s)\n", keyword.c_str(), kind,
           w.c_str());
    return kBad;
  }
  return kOk;
}

WordReader::Result WordReader::readInt(const std::string& keyword, int& value) {
  return readValue(keyword, value, parseWholeInt, "INTEGER");
}

WordReader::Result WordReader::readReal(const std::string& keyword, double& value) {
  return readValue(keyword, value, parseWholeReal, "DOUBLE");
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
  // The word must be wholly the number: "1.5e3" is accepted, "1.5," is not.
  if (end != w.c_str() + w.size()) return false;
  value = v;
  return true;
}

std::string lowerCase(const std::string& w) {
  std::string out(w);
  // Cast to unsigned char because tolower takes only values of unsigned char or EOF.
  for (char& c : out) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  return out;
}
