// Word-by-word reading of the viewer's small text files (the parameter file,
// the view-state file): blank-separated words of bounded length, keywords
// compared in lower case, integers and reals taken from whole words, and the
// one-line messages for a value that is missing or cannot be converted.
// Also the opening that these files and the frame list share: regular files
// only.
#ifndef BELUNE_SCENE_TEXTWORDS_H
#define BELUNE_SCENE_TEXTWORDS_H

#include <cstdio>
#include <string>

// No word of these files comes near this length (names are bounded by the
// file system's path length); a longer word ends the reading of the file.
constexpr size_t kMaxTextWord = 8192;
// The same for a line of the frame list, which holds two names.
constexpr size_t kMaxTextLine = 16384;

// Opens name for reading when it is a regular file. A folder, device, fifo
// or socket is refused before a byte is read and without blocking (a fifo
// without a writer would block the open, a device could be read for ever):
// null is returned with *notRegular set. Null with *notRegular false when
// the name cannot be opened at all. notRegular may be null.
FILE* orv_OpenRegularFile(const char* name, bool* notRegular);

// Reads blank-separated words from an open file (not owned, not closed).
class WordReader {
public:
    explicit WordReader(FILE* file)
        : m_file(file)
    { }

    // Next word into w. False at the end of the file when no character of a
    // word was left; a word that the end of the file ends counts as read. A
    // word longer than kMaxTextWord prints "  ## ERROR: ORVEX: WORD LONGER
    // THAN <n> CHARACTERS: READING STOPS " once and ends the reading: this
    // call and every later one return false.
    bool next(std::string& w);

    // Outcome of reading one value.
    enum Result { kOk, kMissing, kBad };

    // Reads the next word as a base-10 integer of the whole word that fits an
    // int. On failure prints "  ## ERROR: ORVEX: <keyword>: MISSING INTEGER
    // VALUE " or "... ERROR WHILE READING INTEGER VALUE(<word>)" and leaves
    // value unchanged. After an over-long word nothing more is printed and
    // kMissing is returned.
    Result readInt(const std::string& keyword, int& value);
    // The same for a real of the whole word (strtod in the "C" locale), with
    // the DOUBLE lines. Every real of these files ends in single precision:
    // "nan", "inf" and a magnitude beyond the largest float are errors.
    Result readReal(const std::string& keyword, double& value);

    // True once an over-long word has ended the reading.
    bool stopped() const { return m_stopped; }

private:
    FILE* m_file;
    bool m_stopped = false;
};

// Whole-word conversions: false for an empty word, trailing characters, or
// (integers) a value outside the range of int.
bool parseWholeInt(const std::string& w, int& value);
bool parseWholeReal(const std::string& w, double& value);

// w with every character turned to lower case (C locale).
std::string lowerCase(const std::string& w);

#endif
