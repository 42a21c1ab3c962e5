// Reader of the batch mode's frame list.
#include "app/framelist.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "app/filenames.h"

FrameListReader::~FrameListReader() { free(m_line); }

bool FrameListReader::next(MovieFrame& frame)
{
    for (;;) {
        errno = 0;
        const ssize_t n = getline(&m_line, &m_capacity, m_file);
        if (n < 0) {
            if (ferror(m_file))
                m_error = errno != 0 ? errno : EIO;
            return false;
        }
        m_lineNumber++;
        if (memchr(m_line, '\0', static_cast<size_t>(n))) {
            fprintf(stderr, "ERROR: frame list line %d holds a NUL byte: line skipped\n",
                    m_lineNumber);
            m_refused++;
            continue;
        }
        std::string words[2];
        int count = 0;
        for (ssize_t i = 0; i < n && count < 2;) {
            while (i < n && isspace(static_cast<unsigned char>(m_line[i])))
                i++;
            const ssize_t start = i;
            while (i < n && !isspace(static_cast<unsigned char>(m_line[i])))
                i++;
            if (i > start)
                words[count++].assign(m_line + start, static_cast<size_t>(i - start));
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
    return derivedFileName(solution, {".sol", ".mesh"}, ".png");
}
