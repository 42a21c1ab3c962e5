// Loads a mesh and its solution from one input and runs on them everything
// the viewer derives from a mesh: the grouping by reference, the fields and
// their norms and determinants, the boundary surfaces with the surface
// records, the cuts with the skins of their layers, the caps (flat and
// curved), and the solutions on faces, surface elements and caps. The
// geometry fuzz target and the replay of its corpus share it. Header-only.
//
// Input layout: byte 0 holds the file kinds (bit 0: the mesh is binary,
// bit 1: the solution is binary), bytes 1 to 4 the mesh's length (little
// endian); then the mesh's bytes, then the solution's (possibly none).
#pragma once

#include "geometry/geometry.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace geom_fuzz {

// The two files of an input, written beside base ("base.meshb" or
// "base.mesh", and "base.solb" or "base.sol"). Returns false when the input
// is too short to hold the header.
inline bool writeFiles(const uint8_t* data, size_t size, const std::string& base, std::string& mesh,
                       std::string& sol)
{
    if (size < 5)
        return false;
    const uint32_t len = (uint32_t)data[1] | (uint32_t)data[2] << 8 | (uint32_t)data[3] << 16 |
                         (uint32_t)data[4] << 24;
    const size_t meshLen = len < size - 5 ? len : size - 5;
    mesh = base + ((data[0] & 1) ? ".meshb" : ".mesh");
    sol = base + ((data[0] & 2) ? ".solb" : ".sol");
    const uint8_t* parts[2] = {data + 5, data + 5 + meshLen};
    const size_t lens[2] = {meshLen, size - 5 - meshLen};
    const std::string* names[2] = {&mesh, &sol};
    for (int i = 0; i < 2; i++) {
        FILE* f = fopen(names[i]->c_str(), "wb");
        if (!f)
            return false;
        const bool ok = fwrite(parts[i], 1, lens[i], f) == lens[i];
        if (fclose(f) != 0 || !ok)
            return false;
    }
    return true;
}

// Volume kinds by degree (tetrahedra, pyramids, prisms, hexahedra) and the
// surface kinds of each degree.
const int kVolume[4][4] = {{7, 8, 9, 10}, {14, 16, 17, 15}, {21, 23, 24, 22}, {28, 30, 31, 29}};
const int kTriangle[4] = {4, 12, 19, 26}, kQuadrilateral[4] = {6, 13, 20, 27};

// Field i of a solution list, one scalar per node (value, norm or
// determinant by the field's type), as the viewer shows it.
struct Field {
    double* values = nullptr; // entity e's nodes at e * nodes
    double* owned = nullptr;
    int nbrEnt = 0, nodes = 0, degree = 0;
    Field() = default;
    Field(const Field&) = delete;
    Field& operator=(const Field&) = delete;
    ~Field() { free(owned); }

    bool read(OrvObject* obj, int solTyp, int i)
    {
        OrvStatus st;
        int typ = 0, iteration = 0;
        double time = 0;
        values = orv_GetSolutionArray(obj, solTyp, i, &nbrEnt, &typ, &iteration, &time, &degree,
                                      &nodes, st);
        if (!values || nbrEnt < 0 || nodes < 1)
            return false;
        if (typ == 2)
            values = owned = orv_SolutionNorm(obj, values, nbrEnt, nodes);
        else if (typ == 3 || typ == 4)
            values = owned = orv_SolutionDeterminant(obj, values, nbrEnt, nodes, typ);
        return values != nullptr;
    }
};

inline int count(OrvObject* obj, int typ)
{
    OrvStatus st;
    int n = 0;
    orv_GetNumberOfEntities(obj, typ, &n, st);
    return n;
}

// Grouping by reference of every kind that has elements.
inline void groupAll(OrvObject* obj, int nbrVer)
{
    OrvStatus st;
    for (int typ = 2; typ <= 31; typ++) {
        if (typ == 5)
            continue;
        int n = 0, npe = 0;
        const int* rows =
            typ == 2 ? obj->corVer : (const int*)orv_GetIndicesArray(obj, typ, &n, &npe, st);
        if (typ == 2)
            n = count(obj, 2), npe = 1;
        const int* refs = orv_GetReferenceArray(obj, typ, st);
        if (!rows || !refs || n < 1)
            continue;
        int nbrRef = 0, *refList = nullptr;
        ReferenceGroup* g =
            orv_SortEntitiesByReference(typ, nbrVer, n, rows + npe, rows + (size_t)n * npe,
                                        refs + 1, refs + n, &nbrRef, &refList, st);
        orv_FreeReferenceGroups(g, nbrRef);
        free(refList);
    }
}

// Values of a field on listed faces of one kind (4 triangles, 6
// quadrilaterals), and of the vertex field spread to their nodes.
inline void faceValues(OrvObject* obj, int solTyp, const Field* kindField, const Field* vertexField,
                       int nbrVer, int surfTyp, int nbrFac, const int* nod, int nodPer,
                       const FaceLink* lnk)
{
    OrvStatus st;
    if (nbrFac < 1)
        return;
    if (kindField)
        free(orv_GetFaceSolution(kindField->degree, solTyp, kindField->values, surfTyp, nbrFac, lnk,
                                 st));
    if (vertexField && nodPer > 0)
        free(orv_SpreadVertexSolutionPacked(obj, vertexField->values, nbrVer, 1, nod, nodPer,
                                            nbrFac));
}

// Everything of one volume kind (degree d from 1, shape s).
inline void volumeKind(OrvObject* obj, int d, int s, const double planes[][4], int nbrPlanes,
                       const Field* vertexField, int nbrVer)
{
    OrvStatus st;
    const int typ = kVolume[d - 1][s], nbrEnt = count(obj, typ);
    if (nbrEnt < 1)
        return;
    // The fields of the kinds of this degree whose counts match.
    Field fields[4];
    const Field* kindField[4] = {nullptr, nullptr, nullptr, nullptr};
    int solTyps[4], volTyps[4], solDegs[4];
    const double* kindValues[4] = {nullptr, nullptr, nullptr, nullptr};
    for (int k = 0; k < 4; k++) {
        solTyps[k] = 103 + k + 7 * (d - 1);
        volTyps[k] = kVolume[d - 1][k];
        solDegs[k] = -1;
        if (fields[k].read(obj, solTyps[k], 1) && fields[k].nbrEnt == count(obj, volTyps[k])) {
            kindField[k] = &fields[k];
            kindValues[k] = fields[k].values;
            solDegs[k] = fields[k].degree;
        }
    }

    // Boundary surfaces per reference, with the records of the surface
    // elements and the fields on both.
    const int nbrSurf[2] = {count(obj, kTriangle[d - 1]), count(obj, kQuadrilateral[d - 1])};
    std::vector<SurfaceFaceLink> rec[2] = {
        std::vector<SurfaceFaceLink>((size_t)nbrSurf[0] + 1, SurfaceFaceLink()),
        std::vector<SurfaceFaceLink>((size_t)nbrSurf[1] + 1, SurfaceFaceLink())};
    int nbrRef = 0, zero, *refs = nullptr, *nTri = nullptr, *nQua = nullptr, perTri = 0, perQua = 0;
    int **triNod = nullptr, **quaNod = nullptr;
    FaceLink **triLnk = nullptr, **quaLnk = nullptr;
    if (orv_ExtractSurfaceFromVolumeByReference(obj, typ, &nbrRef, &zero, &refs, &nTri, &triNod,
                                                &triLnk, rec[0].data(), &perTri, &nQua, &quaNod,
                                                &quaLnk, rec[1].data(), &perQua, st) == 0) {
        for (int r = 0; r < nbrRef; r++) {
            faceValues(obj, solTyps[s], kindField[s], vertexField, nbrVer, 4, nTri[r], triNod[r],
                       perTri, triLnk[r]);
            faceValues(obj, solTyps[s], kindField[s], vertexField, nbrVer, 6, nQua[r], quaNod[r],
                       perQua, quaLnk[r]);
            free(triNod[r]), free(quaNod[r]), free(triLnk[r]), free(quaLnk[r]);
        }
        free(refs), free(nTri), free(nQua), free(triNod), free(quaNod), free(triLnk), free(quaLnk);
    }
    for (int kind = 0; kind < 2; kind++)
        for (int p = 0; p <= 10; p++) {
            bool any = false;
            for (int k = 0; k < 4; k++)
                any = any || solDegs[k] == p;
            if (any)
                free(orv_GetOrientedFaceSolution(p, solTyps, kindValues, solDegs, volTyps, 4,
                                                 kind ? kQuadrilateral[0] : kTriangle[0],
                                                 nbrSurf[kind], rec[kind].data(), st));
        }

    for (int pl = 0; pl < nbrPlanes; pl++) {
        const double* plane = planes[pl];
        // The cut: elements per reference and the skin of each layer.
        int nRef = 0, *cutRefs = nullptr, *cnt = nullptr, **lst = nullptr;
        if (orv_GetCutEntitiesByReference(obj, plane, typ, &nRef, &cutRefs, &cnt, &lst, st) == 0) {
            for (int r = 0; r < nRef; r++) {
                int nt = 0, nq = 0, pt = 0, pq = 0, *tn = nullptr, *qn = nullptr;
                FaceLink *tl = nullptr, *ql = nullptr;
                if (orv_GetBoundaryFacesOfEntities(obj, typ, cnt[r], lst[r], &nt, &tn, &tl, &pt,
                                                   &nq, &qn, &ql, &pq, st) == 0) {
                    faceValues(obj, solTyps[s], kindField[s], vertexField, nbrVer, 4, nt, tn, pt,
                               tl);
                    faceValues(obj, solTyps[s], kindField[s], vertexField, nbrVer, 6, nq, qn, pq,
                               ql);
                }
                free(tn), free(qn), free(tl), free(ql), free(lst[r]);
            }
            free(cutRefs), free(cnt), free(lst);
        }
        // The caps and their solutions.
        if (d > 1 && typ != 14)
            continue;
        int n = 0, *capLst = nullptr;
        orv_GetCapEntities(obj, plane, typ, &n, &capLst, st);
        if (n > 0) {
            int nt = 0, nq = 0;
            double *tri = nullptr, *tp = nullptr, *qua = nullptr, *qp = nullptr;
            CapLink *tl = nullptr, *ql = nullptr;
            const int ier = typ == 14 ? orv_CutHOTetrahedra(obj, plane, typ, n, capLst, &nt, &tri,
                                                            &tp, &tl, &nq, &qua, &qp, &ql, st)
                                      : orv_capping(obj, plane, typ, n, capLst, &nt, &tri, &tp, &tl,
                                                    &nq, &qua, &qp, &ql, st);
            if (ier == 0 && typ != 14) {
                double *tv = nullptr, *qv = nullptr;
                const Field* f = kindField[s];
                if (f && f->degree >= 0 && f->degree <= 10) {
                    orv_EvaluateCappingSolution(obj, 0, f->nodes, f->values, f->degree, f->degree,
                                                nt, tp, tl, &tv, nq, qp, ql, &qv, st);
                    free(tv), free(qv);
                }
                if (vertexField) {
                    orv_EvaluateCappingSolution(obj, 1, 1, vertexField->values, 1, 1, nt, tp, tl,
                                                &tv, nq, qp, ql, &qv, st);
                    free(tv), free(qv);
                }
            }
            free(tri), free(tp), free(qua), free(qp), free(tl), free(ql);
        }
        free(capLst);
    }
}

// Everything the viewer derives from a loaded mesh.
inline void runMesh(OrvObject* obj)
{
    OrvStatus st;
    int nbrVer = 0;
    orv_GetNumberOfVertices(obj, &nbrVer, st);
    if (nbrVer < 1)
        return;
    double box[6] = {0, 0, 0, 0, 0, 0};
    orv_GetBoundingBox(obj, box, st);
    const double* v1 = obj->verCrd ? obj->verCrd + 3 : box;
    const double planes[3][4] = {
        {1, 0, 0, 0.5 * (box[0] + box[1])}, // the viewer's default cut
        {1, 0.3, 0.2, 0.5 * (box[0] + box[1]) + 0.15 * (box[2] + box[3]) + 0.1 * (box[4] + box[5])},
        {0.2, 0.3, 1, 0.2 * v1[0] + 0.3 * v1[1] + v1[2]}, // through vertex 1
    };
    groupAll(obj, nbrVer);
    Field vertexFields[3];
    const Field* vertexField = nullptr;
    for (int i = 0; i < 3; i++)
        if (vertexFields[i].read(obj, 99, i + 1) && vertexFields[i].nbrEnt == nbrVer &&
            vertexFields[i].nodes == 1 && !vertexField)
            vertexField = &vertexFields[i];
    for (int d = 1; d <= 4; d++) {
        for (int s = 0; s < 4; s++)
            volumeKind(obj, d, s, planes, 3, vertexField, nbrVer);
        int n = 0, *lst = nullptr, *typ = nullptr;
        orv_GetCutEntitiesOfDegree(obj, planes[1], d, &n, &lst, &typ, st);
        free(lst), free(typ);
    }
}

// Opens the mesh and its solution and runs everything; returns true when
// the mesh opened with vertices.
inline bool runFiles(const char* mesh, const char* sol)
{
    OrvObject* obj = nullptr;
    OrvStatus st;
    if (orv_NewInterface(&obj) != 0)
        return false;
    int nbrVer = 0;
    const bool opened = orv_OpenMesh(obj, mesh, st) == 0 &&
                        orv_GetNumberOfVertices(obj, &nbrVer, st) == 0 && nbrVer > 0;
    if (opened) {
        orv_OpenSolution(obj, sol, st);
        runMesh(obj);
    }
    orv_FreeInterface(&obj);
    return opened;
}

// One input (layout above) through files beside base.
inline bool runInput(const uint8_t* data, size_t size, const std::string& base)
{
    std::string mesh, sol;
    const bool written = writeFiles(data, size, base, mesh, sol);
    const bool opened = written && runFiles(mesh.c_str(), sol.c_str());
    if (!mesh.empty())
        remove(mesh.c_str());
    if (!sol.empty())
        remove(sol.c_str());
    return opened;
}

} // namespace geom_fuzz
