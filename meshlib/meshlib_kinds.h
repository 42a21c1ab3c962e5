/* Internal to meshlib: the table of element kinds that the loaders, the
 * getters and the solution code share. Not part of the public interface. */
#ifndef BELUNE_MESHLIB_KINDS_H
#define BELUNE_MESHLIB_KINDS_H

#include "meshlib/meshlib.h"

/* Shape numbers in the order of the solution type codes. */
enum { ORV_SOLSHAPE_EDGE = 0, ORV_SOLSHAPE_TRI, ORV_SOLSHAPE_QUA, ORV_SOLSHAPE_TET,
       ORV_SOLSHAPE_PYR, ORV_SOLSHAPE_PRI, ORV_SOLSHAPE_HEX };

/* One element kind of the record (28 of them: 7 shapes x degree 1 to 4). */
struct OrvKind {
    int typ;       /* entity type code */
    int nbrNod;    /* nodes per element */
    int solShape;  /* shape in solution-code order (ORV_SOLSHAPE_*) */
    int bezShape;  /* shape number of the node-ordering tables */
    int degree;    /* geometric degree 1..4 */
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

/* The kind of a solution shape (ORV_SOLSHAPE_*) and degree 1..4, or null. */
const OrvKind* orv_KindOfSolShape(int solShape, int degree);

/* False when a keyword announces more lines than the rest of the file can
 * hold (counted before anything is allocated from that count). */
bool orv_KeywordFitsFile(const KwfMesh* msh, int code, int64_t lines);

#endif
