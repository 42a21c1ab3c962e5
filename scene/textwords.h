// Word-by-word reading of the viewer's small text files (the parameter file,
// the view-state file): blank-separated words of any length, keywords
// compared in lower case, integers and reals taken from whole words, and the
// one-line messages for a value that is missing or cannot be converted.
#ifndef BELUNE_SCENE_TEXTWORDS_H
#define BELUNE_SCENE_TEXTWORDS_H

#include <cstdio>
#include <string>

// Reads blank-separated words from an open file (not owned, not closed).
class WordReader {
public:
    explicit WordReader(FILE* file)
        : m_file(file)
    { }

    // Next word into w. False at the end of the file when no character of a
    // word was left; a word that the end of the file ends counts as read.
    bool next(std::string& w);

    // Outcome of reading one value.
    enum Result { kOk, kMissing, kBad };

    // Reads the next word as a base-10 integer of the whole word that fits an
    // int. On failure prints "  ## ERROR: ORVEX: <keyword>: MISSING INTEGER
    // VALUE " or "... ERROR WHILE READING INTEGER VALUE(<word>)" and leaves
    // value unchanged.
    Result readInt(const std::string& keyword, int& value);
    // The same for a real of the whole word (strtod in the "C" locale), with
    // the DOUBLE lines.
    Result readReal(const std::string& keyword, double& value);
    // The same for a real of magnitude at most bound: "nan", and "inf" with a
    // finite bound, are errors as well.
    Result readBoundedReal(const std::string& keyword, double& value, double bound);

private:
    // readReal, with the bound checked when check is set.
    Result readRealWord(const std::string& keyword, double& value, bool check, double bound);
    FILE* m_file;
};

// Whole-word conversions: false for an empty word, trailing characters, or
// (integers) a value outside the range of int.
bool parseWholeInt(const std::string& w, int& value);
bool parseWholeReal(const std::string& w, double& value);

// w with every character turned to lower case (C locale).
std::string lowerCase(const std::string& w);

#endif
