// The displayed field on the viewer's face objects: which solution of the
// mesh gives the values of a kind of surface elements or of a set of faces
// of volume elements, reduced to one number per node (the value of a
// scalar, the Euclidean norm of a vector, the determinant of a matrix).
// No GL and no window: the viewer attaches what these functions return.
#ifndef BELUNE_APP_FIELDVALUES_H
#define BELUNE_APP_FIELDVALUES_H

#include <cstdlib>
#include <memory>

#include "geometry/geometry.h"
#include "meshlib/meshlib.h"

// An array from the C allocator, freed with free().
struct CFree {
    void operator()(void* p) const { free(p); }
};
template <typename T>
using CArray = std::unique_ptr<T[], CFree>;

// Values of a field on a list of entities: entity e (from 1) holds its
// `nodes` values at e * nodes (slot 0 unused). `errors` counts the lines
// "error" owed for sources whose size did not match the mesh.
struct EntityValues {
    CArray<double> values; // null when there is no field
    int nodes = 0;         // values per entity
    int degree = 0;        // solution degree of the values
    int errors = 0;
};

// One number per node of n entities of p nodes (entity e from 1 at e * p)
// of a field of type fieldType (1 scalar, 2 vector, 3 and 4 matrices).
// Null for another type, a null array, or when memory runs out.
CArray<double> reduceField(OrvObject* mesh, int fieldType, const double* values, int n, int p);

// Field `field` on every element of the surface kind entityType (triangles
// or quadrilaterals of one degree, nbrElt of them): the kind's own field,
// else the field at the vertices spread to the element nodes, else the
// fields of the volume kinds of the same degree (count, entity type and
// solution type of tetrahedra, pyramids, prisms, hexahedra) carried onto
// the elements through their face links. A source whose entity count does
// not match the mesh gives no values and one error.
EntityValues surfaceKindValues(OrvObject* mesh, int field, int entityType, int nbrVer, int nbrElt,
                               const SurfaceFaceLink* faceLinks, const int volumeCounts[4],
                               const int volumeTypes[4], const int volumeSolutionTypes[4],
                               char* status);

// Field `field` of one volume kind, reduced and checked against count.
struct VolumeField {
    bool found = false;     // the kind has field `field`
    bool sizeError = false; // ... but not one value set per element
    CArray<double> values;  // reduced values, element e at e * nodes
    int degree = 0;         // solution degree
    int nodes = 0;          // values per element
    int solutionType = 0;   // the kind's solution type
};
VolumeField volumeKindField(OrvObject* mesh, int field, int solutionType, int count, char* status);

// Field on a set of nbrFaces faces of volume elements of that kind
// (faceType 4 triangles or 6 quadrilaterals; nodes packed, nodesPerFace per
// face; one link per face): the volume kind's field carried onto the
// faces, else the field at the vertices spread to the face nodes.
EntityValues faceSetValues(OrvObject* mesh, int field, const VolumeField& volume, int nbrVer,
                           int faceType, int nbrFaces, const int* faceNodes, int nodesPerFace,
                           const FaceLink* links, char* status);

// Values of field `field` in every solution list of the mesh, each reduced
// to one number per node as the faces show it, that are not finite in
// single precision (not a number, infinite or beyond the largest float):
// no palette can span them.
int unshownFieldValues(OrvObject* mesh, int field, char* status);

// The values of the listed entities (numbers from 1) of `all`, renumbered
// from 1 in list order. Null when all has no values.
CArray<double> selectEntities(const EntityValues& all, int n, const int* list);

#endif
