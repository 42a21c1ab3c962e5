// The frame list "orvex.movie" of the batch mode: one frame per line, a mesh
// name and an optional solution name.
#ifndef BELUNE_APP_FRAMELIST_H
#define BELUNE_APP_FRAMELIST_H

#include <cstdio>
#include <string>

struct MovieFrame {
    std::string mesh;     // mesh name
    std::string solution; // solution name (the mesh name when the line has one word)
};

// Reads frames from an open file (not owned, not closed). Further words of a
// line are ignored; lines without a word are skipped. A line holding a NUL
// byte is refused: a name cut at that byte would name another file. Its
// error line goes to standard error and it is skipped. A line longer than
// kMaxTextLine (scene/textwords.h) prints "  ## ERROR: orvex.movie: LINE
// LONGER THAN <n> CHARACTERS: READING STOPS " and ends the reading.
class FrameListReader {
public:
    explicit FrameListReader(FILE* file)
        : m_file(file)
    { }

    // The next frame; false at the end of the file, on a read error, or at
    // an over-long line.
    bool next(MovieFrame& frame);
    // Lines refused so far.
    int refusedLines() const { return m_refused; }
    // The error number of a read that failed (reading a folder gives
    // EISDIR); 0 when every read succeeded.
    int readError() const { return m_error; }

    // True once an over-long line has ended the reading: the list was not
    // read whole.
    bool failed() const { return m_failed; }

private:
    FILE* m_file;
    int m_lineNumber = 0; // lines read so far
    int m_refused = 0;
    int m_error = 0;
    std::string m_line; // the line being read, its room kept between lines
    bool m_failed = false;
};

// Image of a frame: the solution file's own name cut at its first ".sol" or
// its first ".mesh", whichever comes first, with ".png" appended, in the
// solution's folder.
std::string frameImageName(const std::string& solution);

#endif
