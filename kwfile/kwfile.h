/* kwfile: the keyword mesh-file reader and writer, and the integer containers.
 *
 * Keyword files hold meshes (".mesh" ASCII, ".meshb" binary) and solutions
 * (".sol" ASCII, ".solb" binary) in format versions 1 to 4. A file is opened
 * with kwf_OpenMesh, which checks its header and builds an index of every
 * keyword present; keywords are then tested with kwf_StatKeyword and read
 * line by line (kwf_GotoKeyword + kwf_GetLine) or in blocks (kwf_GetBlock),
 * and the handle is released with kwf_CloseMesh.
 *
 * Writing: kwf_OpenMesh in mode 2 creates a file and writes its header; each
 * keyword is then a kwf_SetKeyword followed by its lines (one kwf_SetLine
 * per line, or one kwf_SetBlock for all of them); kwf_CloseMesh writes the
 * "End" keyword. Binary files are written in the byte order of the machine.
 *
 * Errors: public operations never end the process. Bad input makes them
 * return null or 0; nothing is printed except the diagnostic lines of a
 * failed binary block transfer.
 *
 * The containers IntBlockList (an append-only list of ints in blocks) and
 * HashTable (pooled integer-key hash table) are used by the mesh, geometry
 * and rendering layers. */
#ifndef BELUNE_KWFILE_H
#define BELUNE_KWFILE_H

#include <stdint.h>
#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ------------------------------------------------------------------------ */
/* Keyword table                                                            */
/* ------------------------------------------------------------------------ */

/* Number of keyword codes (0 to 198). */
#define KWF_NMB_KWD 199
/* Largest number of solution fields in one keyword. */
#define KWF_MAX_TYP 1000
/* Largest number of values in one expanded line. */
#define KWF_MAX_VAL 9000
/* Longest ASCII word accepted while scanning headers and the index. */
#define KWF_MAX_WRD 1023
/* Longest accepted file name (its length plus 7 must not exceed 1023). */
#define KWF_MAX_NAM 1016

/* Keyword codes that the rest of the system names often. */
enum {
    KWF_MeshVersionFormatted = 1,
    KWF_Dimension = 3,
    KWF_Vertices = 4,
    KWF_Edges = 5,
    KWF_Triangles = 6,
    KWF_Quadrilaterals = 7,
    KWF_Tetrahedra = 8,
    KWF_Prisms = 9,
    KWF_Hexahedra = 10,
    KWF_Corners = 13,
    KWF_Ridges = 14,
    KWF_TrianglesP2 = 24,
    KWF_EdgesP2 = 25,
    KWF_QuadrilateralsQ2 = 27,
    KWF_TetrahedraP2 = 30,
    KWF_HexahedraQ2 = 33,
    KWF_Pyramids = 49,
    KWF_End = 54,
    KWF_Normals = 60,
    KWF_SolAtVertices = 62,
    KWF_Iterations = 77,
    KWF_Time = 78,
    KWF_Comments = 81,
    KWF_ByteFlow = 126,
    KWF_FloatingPointPrecision = 155
};

/* The constant keyword table, indexed by keyword code 0..198. Entry [c][0] is
 * the name as written in ASCII files, [c][1] the count flag ("i" when the
 * header carries a line count, "" for a one-line keyword) and [c][2] the
 * line format (letters i r c n, and d/s/h followed by a letter). Codes 0, 2,
 * 11, 12 and 51 are "Reserved". */
extern const char* const kwf_KeywordTable[KWF_NMB_KWD][3];

/* ------------------------------------------------------------------------ */
/* File handle                                                              */
/* ------------------------------------------------------------------------ */

/* File kind bits of KwfMesh.Typ. */
enum { KWF_ASCII = 1, KWF_BINARY = 2, KWF_MESH = 4, KWF_SOL = 8 };

/* Failure codes that a caller tells apart in KwfMesh.ErrCod; kwf_ErrorText
 * says what these and the library's other codes mean. */
enum {
    KWF_ERR_SURPLUS_VALUES = -41, /* ASCII values after a keyword's last line (kwf_SurplusValues) */
    KWF_ERR_WRITE_INT_RANGE = -42 /* a 64-bit integer given for a 32-bit slot does not fit */
};

/* Destination type codes of kwf_GetBlock field descriptors. */
enum {
    KWF_FLOAT = 1,
    KWF_DOUBLE = 2,
    KWF_INT32 = 3,
    KWF_INT64 = 4,
    KWF_FLOAT_VEC = 5,
    KWF_DOUBLE_VEC = 6,
    KWF_INT32_VEC = 7,
    KWF_INT64_VEC = 8,
    KWF_ARRAY_FORM = 100
};

/* One section of the keyword index; all zero while the keyword is absent. */
typedef struct KwfKeyword {
    int32_t Typ;                 /* 0 absent, 1 without count, 2 counted, 3 solution */
    int32_t Deg;                 /* degree of a "hr" keyword, 0 for "sr" */
    int32_t NmbNod;              /* nodes per entity of a "hr" keyword, 1 for "sr" */
    int32_t NmbVal;              /* values per line (letters of Fmt) */
    int32_t NmbWrd;              /* 4-byte words per binary line */
    int32_t NmbTyp;              /* number of solution fields */
    int32_t TypTab[KWF_MAX_TYP]; /* field types: 1 scalar, 2 vector, 3 sym. matrix, 4 matrix */
    int32_t* NodOrd;             /* node renumbering (owned), null when none */
    int64_t NmbLin;              /* line count; 1 for a one-line keyword; 0 when absent */
    int64_t Pos;                 /* file position of the first data line */
    char Fmt[KWF_MAX_VAL];       /* expanded format, NmbVal letters, not terminated */
} KwfKeyword;

/* Internal state of a reading handle: the ASCII read buffer, positions
 * (opaque). */
struct KwfTextReader;

/* Handle of one open keyword file. Allocated by kwf_OpenMesh, released by
 * kwf_CloseMesh. Fields are read-only for callers. */
typedef struct KwfMesh {
    int32_t Dim;       /* space dimension, 2 or 3 */
    int32_t Ver;       /* format version, 1 to 4 */
    int32_t Mod;       /* 1 reading, 2 writing */
    int32_t Typ;       /* KWF_ASCII or KWF_BINARY, plus KWF_MESH or KWF_SOL */
    int32_t Cod;       /* binary: code word as read (1, or 16777216 = reversed) */
    int32_t FltSiz;    /* width of a real in bits: 32 (version 1) or 64 */
    int64_t NexKwdPos; /* write side: position of the last next-record field */
    int64_t WrtBufSiz; /* write side: bytes waiting in WrtBuf */
    int64_t FilSiz;    /* size of the file being read, in bytes */
    int32_t ErrCod;    /* code of the last failed line or block read (negative), 0 when none */
    KwfKeyword Kwd[KWF_NMB_KWD]; /* one section per keyword code */
    FILE* Hdl;                   /* the open file, null until opened */
    struct KwfTextReader* Txt;   /* reader state, null until the file is opened */
    char FilNam[1024];           /* the file name given to kwf_OpenMesh */
    unsigned char LinBuf[1008];  /* write side: one binary line */
    unsigned char WrtBuf[11008]; /* write side: output buffer */
} KwfMesh;

/* Opens a keyword file. For reading it checks the header and indexes every
 * keyword; for writing it creates the file (replacing one of that name) and
 * writes the header. The kind is told from the file's own name (not its
 * folders): ".meshb" binary mesh, ".mesh" ASCII mesh, ".solb" binary
 * solution, ".sol" ASCII solution, tested in that order. Only regular files
 * are read: a folder, device, fifo or socket is refused before any byte is
 * read.
 * Returns the new handle, or null on any failure (missing, unreadable,
 * non-regular or uncreatable file, bad header, out-of-bound header value,
 * broken record chain, a line count larger than its record, version or
 * dimension out of range for writing); kwf_LastOpenError then tells why.
 *
 * name: a terminated file name of at most 1016 characters.
 * mode: 1 to read, followed by two int* receiving the version and the
 *       dimension (either may be null); 2 to write, followed by two int: the
 *       version (1 to 4) and the dimension (2 or 3). */
KwfMesh* kwf_OpenMesh(const char* name, int mode, ...);

/* Code of the last failure of kwf_OpenMesh on the calling thread (negative),
 * 0 after a successful open. Codes -8 (binary) and -13 (ASCII) mean that the
 * file could not be opened at all (missing, no permission); -5 that the name
 * tells no file kind; every other code that the file itself was refused. */
int kwf_LastOpenError(void);

/* A short lower-case text saying what a failure code of the library means
 * ("truncated file", "not a regular file", ...), without a line end; a
 * generic text for codes it does not know. Never null. */
const char* kwf_ErrorText(int code);

/* Closes the file and frees the handle and its node renumbering tables; a
 * writing handle first writes out what is pending and the "End" keyword.
 * Returns 1 when the file was (written out and) closed properly, else 0:
 * also when any write through the handle failed before, and for a null
 * handle.
 *
 * msh: a handle from kwf_OpenMesh, or null; invalid after the call. */
int kwf_CloseMesh(KwfMesh* msh);

/* Line count of a keyword, 0 when it is absent or the code is outside
 * 1..198. For a present solution keyword (format "sr" or "hr") it also
 * stores, through the following pointers, the field count, the values per
 * line and the field types, then for "hr" the degree and nodes per entity;
 * for other keywords those arguments are not touched.
 *
 * msh: an open handle (null returns 0).
 * code: keyword code.
 * ...: for solution keywords int* NmbTyp, int* NmbVal, int* TypTab (room for
 *      NmbTyp entries, at most 1000), and for "hr" int* Deg, int* NmbNod. */
int64_t kwf_StatKeyword(KwfMesh* msh, int code, ...);

/* Positions the file at the first data line of a keyword.
 * Returns 1 on success; 0 when the code is outside 1..198, the keyword is
 * absent or the seek fails.
 *
 * msh: an open reading handle (null returns 0). */
int kwf_GotoKeyword(KwfMesh* msh, int code);

/* Reads one line of a keyword at the current file position.
 * Returns 1 when the line was read, and also when the keyword is absent
 * (nothing is read); 0 when the code is outside 1..198 or the line could not
 * be read (destinations then hold what was read before the failure).
 *
 * msh: an open reading handle positioned by kwf_GotoKeyword or a previous
 *      kwf_GetLine (null returns 0).
 * ...: solution keyword: one float* (FltSiz 32) or double* array of NmbVal
 *      values. Other keywords: one pointer per format letter: "r" float* or
 *      double* by FltSiz, "i" int32_t* (versions 1-3) or int64_t* (version
 *      4), "c" char* with room for 256 bytes; "n" takes none. */
int kwf_GetLine(KwfMesh* msh, int code, ...);

/* Progress callback of kwf_GetBlock: first and last line of the lines just
 * decoded (counted from 1 at BegLin) and the caller's argument. Its result
 * is ignored. */
typedef int64_t (*KwfProgress)(int64_t beg, int64_t end, void* arg);

/* Reads lines BegLin..EndLin (1-based, inclusive) of a counted or solution
 * keyword straight into the caller's strided arrays, converting from the
 * file's widths, renumbering destination slots through an optional map and
 * high-order nodes through the keyword's node ordering table.
 * Returns 1 when all lines were read; 0 for a code outside 1..198, an absent
 * or one-line keyword, a bad line range, bad descriptors, a format holding
 * strings, a failed allocation, a truncated/damaged file (after printing
 * the transfer diagnostics on standard output), a file integer that does
 * not fit a 32-bit destination (ASCII or binary alike, never wrapped), or,
 * in an ASCII file, when a read that reaches the keyword's last line finds
 * values after it before the next word that begins with a letter (lines
 * longer than the keyword's format, read shifted: kwf_SurplusValues tells
 * how many);
 * msh->ErrCod then tells why.
 * After a failure the values before the failing one are stored; a large
 * ASCII read may have stored values of later lines too.
 *
 * Reading the lines that follow the last block read of a keyword starts
 * where that read ended, so a keyword read in consecutive chunks is read
 * once. Large ASCII reads without map or callback are split over the cores;
 * the values and the errors do not depend on that.
 *
 * msh: an open reading handle (null returns 0).
 * MapTyp: 3 (MapTab is int32_t*) or 4 (int64_t*) to map line t (t=1 at
 *         BegLin) to slot MapTab[t]-1; any other value: slot t-1.
 * prc: progress callback or null; when not null one void* argument follows.
 * ...: field descriptors until they cover the keyword's values: per field
 *      the type code (int, KWF_FLOAT..KWF_INT64_VEC), for vector codes the
 *      element count (int), the address for line BegLin and the address for
 *      line EndLin. Or KWF_ARRAY_FORM (100) then four arrays: int types[],
 *      int counts[], void* begins[], void* ends[]. */
int kwf_GetBlock(KwfMesh* msh, int code, int64_t BegLin, int64_t EndLin, int MapTyp, void* MapTab,
                 KwfProgress prc, ...);

/* Values that an ASCII file holds between the last line of a keyword and
 * the next word that begins with a letter, whether that word names a
 * keyword or not (comments are not values; numbers after a word of no
 * keyword belong to that word and are ignored), as found by the last block
 * read of that keyword that reached its last line; such a read is refused.
 * 0 when none were found, for a keyword not read that far, and for binary
 * files.
 *
 * msh: an open reading handle (null returns 0). */
int64_t kwf_SurplusValues(const KwfMesh* msh, int code);

/* Builds the node renumbering of a high-order element keyword from the
 * system's reference nodes and the file's node-ordering lines; later block
 * reads of that keyword put the value standing j-th in a file line into node
 * slot NodOrd[j] (the trailing reference is never moved).
 * Returns 1 when the table was attached; 0 when the code is not an element
 * keyword, the file ordering is not a permutation of the reference nodes
 * (no table is attached then) or memory runs out.
 *
 * msh: an open handle (null returns 0).
 * code: element keyword code (5-10, 24, 25, 27, 30, 33, 49, 86-93, 96-103).
 * BasTab, OrdTab: nodes x coordinates int32 values each, node after node. */
int kwf_SetHONodesOrdering(KwfMesh* msh, int code, const int* BasTab, const int* OrdTab);

/* ------------------------------------------------------------------------ */
/* Writing                                                                  */
/* ------------------------------------------------------------------------ */

/* Every write operation returns 1 on success and 0 on failure. A failed
 * write (a full disk, a position a version 1 or 2 file cannot hold, an
 * integer a version 1 to 3 file cannot hold) leaves the file incomplete:
 * the handle refuses every later write, and kwf_CloseMesh returns 0.
 * Arguments outside the rules below give 0 and write nothing. */

/* Writes the header of keyword code (1..198) after writing out the lines of
 * the previous keyword. The lines of the keyword must follow: NmbLin of
 * them (one for a keyword without count, whose NmbLin is ignored).
 *
 * msh: a writing handle (null returns 0).
 * NmbLin: 0 or more; at most 2^31 - 1 in versions 1 to 3.
 * ...: solution keywords ("sr", "hr" formats): int32 NmbTyp (0..1000) and
 *      const int32_t* TypTab (field types), then for "hr" int32 Deg and int32
 *      NmbNod (both 0 or more). Other keywords take nothing. */
int kwf_SetKeyword(KwfMesh* msh, int code, int64_t NmbLin, ...);

/* Writes one line of the keyword whose header was written last.
 *
 * ...: counted keywords and keywords without count: one argument per letter
 *      of the expanded format: "i" int32_t (versions 1-3) or int64_t
 *      (version 4), "r" double (also for 32-bit reals), "c" a terminated
 *      string (its first 256 bytes are kept); "n" takes none. In ASCII a
 *      string is followed by a line end when values follow it, so that it
 *      reads back as the rest of its line. Solution keywords: one pointer to
 *      the line's NmbVal reals, floats when the real width is 32 bits, else
 *      doubles. */
int kwf_SetLine(KwfMesh* msh, int code, ...);

/* Writes all NmbLin lines of the keyword whose header was written last
 * (counted and solution keywords, no string letter) from the caller's
 * strided arrays, converting each value to the file's width.
 *
 * BegLin, EndLin: not used (their place mirrors kwf_GetBlock).
 * MapTyp: 3 (MapTab int32_t*) or 4 (int64_t*) takes line k from slot
 *         MapTab[k] - 1 (k from 1); any other value from slot k - 1.
 * prc: called with the first and last line of each block (binary files,
 *      blocks of 10000 lines, the last one possibly empty) or once with 1
 *      and NmbLin (ASCII files), then prcArg; or null (no argument follows).
 * ...: field descriptors as for kwf_GetBlock, the addresses being those of
 *      line 1 and line NmbLin. Integers go to "i" values, reals to "r"
 *      values (mixed kinds are converted, saturating). In versions 1 to 3
 *      every int64 given for an "i" value must fit in 32 bits: one that
 *      does not fails the call before any line is written (it is never cut
 *      to its low bits), and the handle then refuses further writes. A
 *      failed block transfer prints the request (aio_fildes, aio_buf,
 *      aio_offset, aio_nbytes, errno) on standard output and returns 0. */
int kwf_SetBlock(KwfMesh* msh, int code, int64_t BegLin, int64_t EndLin, int MapTyp, void* MapTab,
                 KwfProgress prc, ...);

/* Writes NmbByt opaque bytes as the keyword "ByteFlow": a line with NmbByt,
 * then NmbByt / 4 + 1 lines of one word each.
 *
 * BytTab: at least NmbByt / 4 + 1 words, only read. NmbByt >= 0. */
int kwf_WriteByteFlow(KwfMesh* msh, const int32_t* BytTab, int32_t NmbByt);

/* Reads the keyword "ByteFlow" of a reading handle: *NmbByt receives the
 * byte count and the result holds the words, their bytes in the order the
 * writer held them (caller frees). Null when the keyword is absent, cannot
 * be read, its count does not fit its lines, or memory runs out (*NmbByt is
 * then untouched). */
int32_t* kwf_ReadByteFlow(KwfMesh* msh, int32_t* NmbByt);

/* Writes "FloatingPointPrecision" with FltSiz (32 or 64) and makes every
 * real written afterwards that wide; call it before the first keyword
 * holding reals. Returns 1; 0 (nothing written) for another width. */
int kwf_SetFloatPrecision(KwfMesh* msh, int32_t FltSiz);

/* Real width of the handle in bits. A reading handle first takes the value
 * of its "FloatingPointPrecision" keyword (32 or 64) when present, so that
 * later reads use it. 0 for a null handle. */
int kwf_GetFloatPrecision(KwfMesh* msh);

/* ------------------------------------------------------------------------ */
/* IntBlockList: append-only list of ints in blocks of 1024, newest first   */
/* ------------------------------------------------------------------------ */

#define INTLIST_BLOCK 1024

typedef struct IntBlockList {
    int32_t NmbInt;             /* values held in this block, 0..1024 */
    int32_t Tab[INTLIST_BLOCK]; /* values in push order */
    struct IntBlockList* Nxt;   /* next older block, null for the oldest */
} IntBlockList;

/* Returns a new empty block, or null when memory runs out. */
IntBlockList* intlist_New(void);

/* Appends a value and returns the list's new head (the same block while it
 * holds fewer than 1024 values, else a new head block). A null list starts a
 * new one. When memory runs out the value is dropped and the list returned
 * unchanged (null for a null list).
 *
 * lst: a list head or null; store the result back. */
IntBlockList* intlist_Push(int32_t val, IntBlockList* lst);

/* Frees every block. Returns 0. lst may be null. */
int intlist_Free(IntBlockList* lst);

/* Total number of values; 0 for null. */
int32_t intlist_Count(const IntBlockList* lst);

/* Returns a new array (caller frees with free) of every value in push order
 * and stores their number in *count; a null or empty list (or a failed
 * allocation) stores 0 and returns null.
 *
 * count must not be null. */
int32_t* intlist_ToArray(const IntBlockList* lst, int32_t* count);

/* ------------------------------------------------------------------------ */
/* HashTable: integer-key hash table with pooled nodes and keys             */
/* ------------------------------------------------------------------------ */

typedef struct HashNode {
    int8_t Typ;           /* caller's type tag: 1..127, 0 untyped */
    int8_t NmbHsh;        /* leading ints of Key that are hashed and compared */
    uint8_t NmbInt;       /* ints stored in Key: the key, then payload */
    int32_t* Key;         /* stored ints; payload may be changed in place */
    IntBlockList* Dat;    /* caller's list (owned by the table), null at first */
    struct HashNode* Nxt; /* next node of the bucket or of the free list */
} HashNode;

typedef struct HashNodePool {
    HashNode* Tab;
    struct HashNodePool* Nxt;
} HashNodePool;

typedef struct HashKeyPool {
    int32_t Use; /* ints handed out */
    int32_t Fre; /* ints still free */
    int32_t* Tab;
    struct HashKeyPool* Nxt;
} HashKeyPool;

typedef struct HashTable {
    int32_t Siz;          /* bucket count, a power of two */
    int32_t NmbPol;       /* node pools allocated */
    int32_t NmbObj;       /* entries added (removal does not lower it) */
    int32_t KeyFac;       /* growth factor of key pools */
    int32_t ObjFac;       /* growth factor of node pools */
    HashNodePool* PolLst; /* node pools, newest first */
    HashKeyPool* KeyPol;  /* key pool in use, older behind */
    HashNode** Buc;       /* Siz bucket heads */
    HashNode* FreLst;     /* free nodes */
} HashTable;

/* Creates a table with 2^floor(log2 NmbObj) buckets and first pools of
 * PolSiz+1 nodes and PolSiz ints (1001 and 1000 when PolSiz < 1).
 * Returns the table, or null when NmbObj < 1 or memory runs out. */
HashTable* hash_New(int32_t NmbObj, int32_t PolSiz);

/* Stores a new entry (no duplicate check) and returns its node; null for a
 * null table or when a further pool cannot be allocated (a one-line message
 * goes to standard error; the table stays usable).
 *
 * typ: 0 untyped or 1..127. NmbInt: ints stored (1..255), the first NmbHsh
 * (1..127) of which form the key. ints: NmbInt values. */
HashNode* hash_Add(HashTable* tab, int8_t typ, int32_t NmbInt, int32_t NmbHsh, const int32_t* ints);

/* Returns the most recently added node whose type equals typ (any type when
 * typ <= 0), whose NmbHsh equals NmbHsh and whose key equals ints; null when
 * none or the table is null. */
HashNode* hash_Find(HashTable* tab, int8_t typ, int32_t NmbHsh, const int32_t* ints);

/* Removes every entry of type typ, freeing their lists; returns how many
 * (0 for a null table). */
int32_t hash_RemoveType(HashTable* tab, int32_t typ);

/* Prints five statistics lines on standard output (nothing for null). */
void hash_PrintStats(const HashTable* tab);

/* Frees the table, its pools and every entry's list. Returns 0. */
int hash_Free(HashTable* tab);

/* Ascending comparison of two int32 for qsort: -1, 0 or 1. */
int compareInts(const void* a, const void* b);

#ifdef __cplusplus
}
#endif

#endif
