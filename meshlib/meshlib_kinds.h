/* Internal to meshlib: the table of element kinds that the loaders, the
 * getters and the solution code share. Not part of the public interface. */
#ifndef BELUNE_MESHLIB_KINDS_H
#define BELUNE_MESHLIB_KINDS_H

#include "bezier/bezier.h"
#include "meshlib/meshlib.h"

/* One element kind of the record (28 of them: 7 shapes x degree 1 to 4). */
struct OrvKind {
    int typ;    /* entity type code */
    int nbrNod; /* nodes per element */
    int shape;  /* OrvShape, which is also the shape's rank in the solution codes */
    int degree; /* geometric degree 1..4 */
    int32_t OrvObject::*nbr;
    int32_t OrvObject::*max;
    int32_t* OrvObject::*nod;
    int32_t* OrvObject::*ref;
    OrvSolution* OrvObject::*sol;
    int meshKwd;           /* element keyword code of the file */
    const char* allocText; /* text when its arrays cannot be allocated */
    const char* word;      /* word of the out-of-range message */
    const char* Word;      /* word of the missing-array message */
};

/* The 28 kinds in the order orv_OpenMesh reads them (corners, read after
 * the edges, are not in the table). */
extern const OrvKind orvKinds[28];

/* The kind of an entity code 3..31, or null. */
const OrvKind* orv_KindOfType(int typ);

/* The kind of a shape (OrvShape) and degree 1..4, or null. */
const OrvKind* orv_KindOfShape(int shape, int degree);

/* False when a keyword announces more lines than the rest of the file can
 * hold (counted before anything is allocated from that count). */
bool orv_KeywordFitsFile(const KwfMesh* msh, int code, int64_t lines);

/* Name of a file keyword code, as the file spells it. */
const char* orv_KeywordName(int code);

/* The file's own name: the part of path after its last "/". */
const char* orv_FileName(const char* path);

/* Opens name for reading as the mesh and solution opens do: name as it
 * stands, then, when the file's own name holds no marker (".mesh",
 * ".sol"), name followed by each suffix in turn (suffixes ends with a null).
 * *opened receives name or completed, whichever was opened. Returns the
 * open file. When every try fails it returns null and writes the status
 * text: "Cannot open <what> file <file>: <reason>\n" for the first file tried
 * that exists but that the reader refused (truncated, damaged header, too
 * large a count, not a regular file, ...), else notFound formatted with
 * shown.
 *
 * completed has room for size characters; a completed name that does not
 * fit is not tried */
KwfMesh* orv_OpenWithSuffixes(const char* name, const char* marker, const char* const* suffixes,
                              char* completed, size_t size, int* ver, int* dim, const char** opened,
                              const char* what, const char* notFound, const char* shown,
                              char* status);

/* Result of the line readers below when the file's lines were refused (a
 * value that cannot be read, values left after the last line, ...): the
 * status holds the read failure text and the kind got no arrays. */
enum { ORV_LINES_REFUSED = 3 };

/* Writes the text of a keyword whose block read failed: "Keyword %s
 * announces %lld lines, but %lld more values follow them\n" when an ASCII
 * file holds values after its last line, else "Cannot read keyword %s of
 * <what> file %s\n" with the file's name. */
void orv_SetReadFailure(char* status, const KwfMesh* msh, int code, const char* what);

/* The same text into out (size characters, terminated); returns its length
 * as snprintf does. */
int orv_ReadFailureText(char* out, size_t size, const KwfMesh* msh, int code, const char* what);

/* Reads lines first..last (1-based, first <= last + 1) of the element
 * keyword of kind k into records 1..n of new arrays of the kind, which take
 * the place of the record's (not released). Returns 0, 2 with the kind's
 * allocation text, or ORV_LINES_REFUSED with the read failure text. */
int orv_ReadElementLines(OrvObject* obj, KwfMesh* msh, const OrvKind& k, int64_t first,
                         int64_t last, char* status);

/* The same for "Vertices" into new verCrdFlt and verRef arrays (single
 * precision, z = 0 in a planar file); sets nbrVer and maxVer. */
int orv_ReadVertexLinesFloat(OrvObject* obj, KwfMesh* msh, int64_t first, int64_t last,
                             char* status);

/* The same for "Normals" into a new nor array; sets nbrNor. */
int orv_ReadNormalLines(OrvObject* obj, KwfMesh* msh, int64_t first, int64_t last, char* status);

#endif
