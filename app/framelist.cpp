// Reader of the batch mode's frame list.
#include "app/framelist.h"

#include <cctype>
#include <cerrno>
#include <cstring>

#include "app/filenames.h"
#include "scene/textwords.h"

bool FrameListReader::next(MovieFrame& frame)
{
    for (;;) {
        // Once an over-long line has stopped the reading, every later call returns false at once.
        if (m_failed)
            return false;
        m_line.clear();
        // errno is cleared so that a read failure can be told apart. A failure that leaves errno
        // at 0 is recorded as EIO.
        errno = 0;
        int c = getc(m_file);
        if (c == EOF) {
            if (ferror(m_file))
                m_error = errno != 0 ? errno : EIO;
            return false;
        }
        for (; c != EOF && c != '\n'; c = getc(m_file)) {
            // The test comes before the push, so a line of exactly kMaxTextLine characters is read
            // whole. One character more stops the reading.
            if (m_line.size() == kMaxTextLine) {
                printf("  ## ERROR: orvex.movie: LINE LONGER THAN %zu CHARACTERS: READING STOPS \n",
                       kMaxTextLine);
                fflush(stdout);
                m_failed = true;
                return false;
            }
            m_line.push_back(static_cast<char>(c));
        }
        // A last line without a newline still yields a frame, unless the read itself failed.
        if (c == EOF && ferror(m_file)) {
            m_error = errno != 0 ? errno : EIO;
            return false;
        }
        m_lineNumber++;
        const size_t n = m_line.size();
        if (memchr(m_line.data(), '\0', n)) {
            fprintf(stderr, "ERROR: frame list line %d holds a NUL byte: line skipped\n",
                    m_lineNumber);
            m_refused++;
            continue;
        }
        // Only the first two words are collected. For example, "a.mesh b.sol c" gives mesh a.mesh
        // and solution b.sol.
        std::string words[2];
        int count = 0;
        for (size_t i = 0; i < n && count < 2;) {
            while (i < n && isspace(static_cast<unsigned char>(m_line[i])))
                i++;
            const size_t start = i;
            while (i < n && !isspace(static_cast<unsigned char>(m_line[i])))
                i++;
            if (i > start)
                words[count++] = m_line.substr(start, i - start);
        }
        if (count == 0)
            continue; // a line without a word names no frame
        frame.mesh = words[0];
        frame.solution = count == 2 ? words[1] : words[0];
        return true;
    }
}

std::string frameImageName(const std::string& solution)
{
    // For example, "out/run.sol" gives "out/run.png". "a.mesh.sol" is cut at ".mesh", which comes
    // first, and also gives "a.png".
    return derivedFileName(solution, {".sol", ".mesh"}, ".png");
}
