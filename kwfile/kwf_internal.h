/* Internal declarations of the keyword-file library, shared by its sources
 * and its tests. Not part of the public interface. */
#ifndef BELUNE_KWF_INTERNAL_H
#define BELUNE_KWF_INTERNAL_H

#include "kwfile/kwfile.h"

/* Failure codes raised inside the library (kwf_LastOpenError, ErrCod of
 * the handle). Codes -1 to -33 follow the
 * documented error table; the codes from -34 on refuse header values that
 * lie outside the handle's fixed bounds or the file. */
enum {
    KWF_ERR_ASCII_NUMBER = -1, /* a number cannot be read, or an integer does not fit its slot */
    KWF_ERR_ASCII_STRING = -2,
    KWF_ERR_BIN_CODEWORD = -3,
    KWF_ERR_NAME_LENGTH = -4,
    KWF_ERR_NAME_KIND = -5,
    KWF_ERR_BIN_OPEN = -8,
    KWF_ERR_BIN_CODE = -9,
    KWF_ERR_BIN_VERSION = -10,
    KWF_ERR_BIN_DIMENSION_RECORD = -12,
    KWF_ERR_ASCII_OPEN = -13,
    KWF_ERR_ASCII_NO_VERSION = -14,
    KWF_ERR_ASCII_VERSION = -15,
    KWF_ERR_ASCII_NO_DIMENSION = -16,
    KWF_ERR_DIMENSION = -17,
    KWF_ERR_WRITE_VERSION = -18,
    KWF_ERR_WRITE_DIMENSION = -20,
    KWF_ERR_BIN_CREATE = -22,
    KWF_ERR_ASCII_CREATE = -23,
    KWF_ERR_CHAIN_BEYOND_END = -24,
    KWF_ERR_CHAIN_SEEK = -25,
    KWF_ERR_READ_WORD = -26,
    KWF_ERR_READ_DOUBLE_WORD = -27,
    KWF_ERR_WRITE_WORD = -28,
    KWF_ERR_WRITE_DOUBLE_WORD = -29,
    KWF_ERR_WRITE_BUFFER = -30,
    KWF_ERR_SEEK_END = -32,
    KWF_ERR_SEEK_BACK = -33,
    KWF_ERR_HEADER_VALUE = -34,     /* negative count, too many fields, negative degree/nodes */
    KWF_ERR_LINE_TOO_LONG = -35,    /* more than 9000 values per line */
    KWF_ERR_WORD_TOO_LONG = -36,    /* ASCII word over 1023 characters */
    KWF_ERR_CHAIN_BACKWARD = -37,   /* next-record position not after the record */
    KWF_ERR_COUNT_BEYOND_END = -38, /* the lines cannot fit in the rest of the file or record */
    KWF_ERR_POSITION_RANGE = -39,   /* a record position beyond 2 GiB in a version 1 or 2 file */
    KWF_ERR_NOT_REGULAR = -40       /* a folder, device, fifo or socket, not a regular file */
    /* -41 and -42, which callers tell apart, are in kwfile.h. */
};

#ifdef __cplusplus
extern "C" {
#endif

/* Sets how the index and the block reads of large ASCII files use the
 * cores: the number of threads (1: no threads), the bytes of text in a
 * piece that one thread takes at a time (a window holds 4 pieces per
 * thread, at most 64), and the fewest values a block read must hold to be
 * split (the index is split from 64 bytes per such value on). Results never
 * depend on these settings; tests and benchmarks vary them. A value of 0
 * restores the default (one thread per core, 1 MB, 262144 values: 16 MB for
 * the index), a value below 0 keeps the current setting. */
void kwf_SetParallelRead(int threads, int64_t pieceBytes, int64_t minValues);

/* Applies the expansion rule of the keyword formats to section code of msh
 * (kind, values and words per line, expanded format) from the handle's
 * dimension, version, real width and the section's solution header.
 * Returns 1, or 0 when a line would hold more than 9000 values. */
int kwf_ExpandFormat(KwfMesh* msh, int code);

/* Write side of kwf_OpenMesh: stores version and dimension, creates the
 * file msh->FilNam and writes its header. Returns 0, or the negative code
 * of the failure (the file, when created, is left open for the caller to
 * close). */
int kwf_OpenForWriting(KwfMesh* msh, int ver, int dim);

/* Write side of kwf_CloseMesh: writes out what is pending and the "End"
 * keyword. Returns 1 when everything written through the handle reached the
 * file, 0 when a write failed now or before. The file stays open. */
int kwf_FinishWriting(KwfMesh* msh);

#ifdef __cplusplus
}
#endif

#endif
