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

// Reads frames from an open file (not owned, not closed). Lines may be of
// any length; further words of a line are ignored; lines without a word are
// skipped.
class FrameListReader {
public:
    explicit FrameListReader(FILE* file)
        : m_file(file)
    { }
    ~FrameListReader();
    FrameListReader(const FrameListReader&) = delete;
    FrameListReader& operator=(const FrameListReader&) = delete;

    // The next frame; false at the end of the file or on a read error.
    bool next(MovieFrame& frame);

private:
    FILE* m_file;
    char* m_line = nullptr; // getline's buffer, grown as needed
    size_t m_capacity = 0;
};

// Image of a frame: the solution file's own name cut at its first ".sol" or
// its first ".mesh", whichever comes first, with ".png" appended, in the
// solution's folder.
std::string frameImageName(const std::string& solution);

#endif
