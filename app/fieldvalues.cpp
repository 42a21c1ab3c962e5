// Choice and reduction of the displayed field on the viewer's face objects.
#include "app/fieldvalues.h"

#include <cfloat>
#include <cmath>
#include <cstring>

namespace {

// Field `field` of the list of solution type solTyp, with its description;
// null when the list has no such field.
struct FieldRef {
    // This holds null when the solution list has no field of that number. Every caller tests it
    // before using the other members.
    const double* values = nullptr;
    // nbrEnt is the entity count of the solution list and type its field type (scalar, vector or
    // matrix). degree is the solution degree and nodes the number of values per entity.
    int nbrEnt = 0, type = 0, degree = 0, nodes = 0;
};

FieldRef findField(OrvObject* mesh, int solTyp, int field, char* status)
{
    FieldRef f;
    int iteration = 0;
    double time = 0;
    // The iteration and the time are read but not used. Only the values and their description are
    // returned.
    f.values = orv_GetSolutionArray(mesh, solTyp, field, &f.nbrEnt, &f.type, &iteration, &time,
                                    &f.degree, &f.nodes, status);
    return f;
}

// Degree of a triangle or quadrilateral field from its values per face.
int faceDegree(int faceType, int nodes)
{
    // Triangle node counts run 1, 3, 6, 10, … and quadrilateral counts 1, 4, 9, 16, …. For
    // example, a triangle with 6 values per face gives degree 2, and a quadrilateral with 9 gives
    // degree 2.
    for (int d = 0; d <= 10; d++) {
        const int n = faceType == ORV_TYP_TRIANGLE ? (d + 1) * (d + 2) / 2 : (d + 1) * (d + 1);
        if (n == nodes)
            return d;
    }
    // A count that matches no degree from 0 to 10 also gives 0, the same as a single node.
    return 0;
}

} // namespace

CArray<double> reduceField(OrvObject* mesh, int fieldType, const double* values, int n, int p)
{
    // A null array or a negative count gives no values, as does an unknown type below.
    if (!values || n < 0 || p < 0)
        return nullptr;
    switch (fieldType) {
    case ORV_SOL_SCALAR: {
        // n + 1 entities are copied because slot 0 is kept. For example, n = 2 and p = 3 copy 9
        // doubles.
        const size_t count = (static_cast<size_t>(n) + 1) * static_cast<size_t>(p);
        // A zero count still allocates one double, so a null result always means the allocation
        // failed.
        CArray<double> copy(static_cast<double*>(malloc((count ? count : 1) * sizeof(double))));
        if (copy)
            memcpy(copy.get(), values, count * sizeof(double));
        return copy;
    }
    case ORV_SOL_VECTOR:
        // A vector is reduced to one number per node, its Euclidean norm, computed by the library.
        return CArray<double>(orv_SolutionNorm(mesh, values, n, p));
    case ORV_SOL_SYMMAT:
    case ORV_SOL_MATRIX:
        // Both matrix kinds reduce to their determinant. fieldType tells the library which storage
        // it reads.
        return CArray<double>(orv_SolutionDeterminant(mesh, values, n, p, fieldType));
    default:
        return nullptr;
    }
}

EntityValues surfaceKindValues(OrvObject* mesh, int field, int entityType, int nbrVer, int nbrElt,
                               const SurfaceFaceLink* faceLinks, const int volumeCounts[4],
                               const int volumeTypes[4], const int volumeSolutionTypes[4],
                               char* status)
{
    EntityValues out;
    const int solTyp = orv_EntTyp2SolTyp(entityType, nullptr);

    // The kind's own field.
    const FieldRef own = findField(mesh, solTyp, field, status);
    // The kind's own field comes first. If its size does not match, the result is one error and no
    // values. The vertex and volume sources are then not tried.
    if (own.values) {
        if (own.nbrEnt != nbrElt) {
            out.errors = 1;
            return out;
        }
        out.values = reduceField(mesh, own.type, own.values, nbrElt, own.nodes);
        out.nodes = own.nodes;
        out.degree = own.degree;
        return out;
    }

    // The field at the vertices, spread to the nodes of every element.
    const FieldRef atVertices = findField(mesh, ORV_SOL_VERTEX, field, status);
    if (atVertices.values) {
        if (atVertices.nbrEnt != nbrVer) {
            out.errors = 1;
            return out;
        }
        int n = 0, stride = 0;
        const int* nodes =
            static_cast<const int*>(orv_GetIndicesArray(mesh, entityType, &n, &stride, status));
        const int p = orv_Typ2Siz(entityType, nullptr);
        // If the node array is missing or does not match the kind, the result has no values and no
        // error.
        if (!nodes || n != nbrElt || stride != p)
            return out;
        // The spread array is released when spread goes out of scope, once reduceField has copied
        // or reduced it.
        CArray<double> spread(orv_SpreadVertexSolution(mesh, atVertices.values, nbrVer,
                                                       atVertices.type, nodes, p, n));
        // The reduced values keep the same layout, p per element with slot 0 unused.
        out.values = reduceField(mesh, atVertices.type, spread.get(), n, p);
        out.nodes = p;
        out.degree = orv_Typ2Deg(entityType);
        return out;
    }

    // The fields of the volume elements whose faces the elements are. Kinds
    // of another degree than the highest are skipped by the face solution.
    CArray<double> reduced[4];
    // A volume kind without the field, or whose reduction failed, keeps a null entry here and is
    // not used.
    const double* values[4] = {nullptr, nullptr, nullptr, nullptr};
    int degrees[4] = {0, 0, 0, 0};
    int degree = -1;
    for (int s = 0; s < 4; s++) {
        const FieldRef vol = findField(mesh, volumeSolutionTypes[s], field, status);
        if (!vol.values)
            continue;
        // A size mismatch is counted as one error per volume kind, and the loop goes on with the
        // other kinds.
        if (vol.nbrEnt != volumeCounts[s]) {
            out.errors++;
            continue;
        }
        reduced[s] = reduceField(mesh, vol.type, vol.values, vol.nbrEnt, vol.nodes);
        values[s] = reduced[s].get();
        degrees[s] = vol.degree;
        // degree becomes the highest degree among the kinds that have values. For example,
        // tetrahedra of degree 2 and hexahedra of degree 3 give 3.
        if (values[s] && vol.degree > degree)
            degree = vol.degree;
    }
    // If no volume kind gave values, or there are no face links, the result is empty. The errors
    // counted above are kept.
    if (degree < 0 || !faceLinks)
        return out;
    out.values.reset(orv_GetOrientedFaceSolution(degree, volumeSolutionTypes, values, degrees,
                                                 volumeTypes, 4, entityType, nbrElt, faceLinks,
                                                 status));
    // The node count follows the chosen degree and not the degree of any one volume kind.
    out.nodes = orv_SolTyp2NbrNod(solTyp, degree);
    out.degree = degree;
    return out;
}

VolumeField volumeKindField(OrvObject* mesh, int field, int solutionType, int count, char* status)
{
    VolumeField out;
    out.solutionType = solutionType;
    const FieldRef vol = findField(mesh, solutionType, field, status);
    // found stays false, so faceSetValues falls back to the field at the vertices.
    if (!vol.values)
        return out;
    out.found = true;
    // The kind has the field but not one value set per element. The caller reports this as an
    // error and does not try the vertices.
    if (vol.nbrEnt != count) {
        out.sizeError = true;
        return out;
    }
    out.values = reduceField(mesh, vol.type, vol.values, vol.nbrEnt, vol.nodes);
    out.degree = vol.degree;
    out.nodes = vol.nodes;
    return out;
}

EntityValues faceSetValues(OrvObject* mesh, int field, const VolumeField& volume, int nbrVer,
                           int faceType, int nbrFaces, const int* faceNodes, int nodesPerFace,
                           const FaceLink* links, char* status)
{
    EntityValues out;
    if (volume.found) {
        // A volume field that does not match its kind ends the search with one error, without
        // falling back to the vertices.
        if (volume.sizeError) {
            out.errors = 1;
            return out;
        }
        // The field was found but could not be reduced. The result is empty with no error.
        if (!volume.values)
            return out;
        out.values.reset(orv_GetFaceSolution(volume.degree, volume.solutionType,
                                             volume.values.get(), faceType, nbrFaces, links,
                                             status));
        const int faceSolution =
            faceType == ORV_TYP_TRIANGLE ? ORV_SOL_TRIANGLE : ORV_SOL_QUADRILATERAL;
        out.nodes = orv_SolTyp2NbrNod(faceSolution, volume.degree);
        out.degree = volume.degree;
        return out;
    }
    const FieldRef atVertices = findField(mesh, ORV_SOL_VERTEX, field, status);
    if (!atVertices.values)
        return out;
    if (atVertices.nbrEnt != nbrVer) {
        out.errors = 1;
        return out;
    }
    CArray<double> spread(orv_SpreadVertexSolutionPacked(
        mesh, atVertices.values, nbrVer, atVertices.type, faceNodes, nodesPerFace, nbrFaces));
    out.values = reduceField(mesh, atVertices.type, spread.get(), nbrFaces, nodesPerFace);
    out.nodes = nodesPerFace;
    // The degree is inferred from the number of nodes per face, because the values at the vertices
    // carry no face degree of their own.
    out.degree = faceDegree(faceType, nodesPerFace);
    return out;
}

int unshownFieldValues(OrvObject* mesh, int field, char* status)
{
    int bad = 0;
    // The vertex list, then the lists of the element kinds of degree 1 to 4.
    for (int solTyp = ORV_SOL_VERTEX; solTyp <= ORV_SOL_VERTEX + 28; solTyp++) {
        const FieldRef f = findField(mesh, solTyp, field, status);
        // Lists that are missing or empty add nothing to the count.
        if (!f.values || f.nbrEnt < 1 || f.nodes < 1)
            continue;
        // A scalar field is looked at where it lies; the others through the
        // scalar that is displayed of them.
        CArray<double> reduced;
        const double* v = f.values;
        if (f.type != ORV_SOL_SCALAR) {
            // A reduction that fails (unknown type or no memory) skips the list, so its values are
            // not counted.
            reduced = reduceField(mesh, f.type, f.values, f.nbrEnt, f.nodes);
            if (!reduced)
                continue;
            v = reduced.get();
        }
        // Entity 0 is not used.
        const size_t first = static_cast<size_t>(f.nodes);
        // The scan runs from the first value of entity 1 up to the end of entity nbrEnt. For
        // nbrEnt = 3 and nodes = 2 it checks indices 2 to 7.
        const size_t end = (static_cast<size_t>(f.nbrEnt) + 1) * static_cast<size_t>(f.nodes);
        for (size_t i = first; i < end; i++)
            if (!(std::fabs(v[i]) <= FLT_MAX))
                bad++;
    }
    return bad;
}

CArray<double> selectEntities(const EntityValues& all, int n, const int* list)
{
    // The extraction relies on all.nodes to step through the entities, so a count below 1 gives no
    // values.
    if (!all.values || all.nodes < 1)
        return nullptr;
    return CArray<double>(orv_ExtractEntityValues(all.values.get(), all.nodes, n, list));
}
