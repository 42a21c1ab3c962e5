/*
 * Builds small in-memory meshes for tests. A Builder collects vertex coordinates and, for each
 * element code, a flat node list and one reference per element. build() then copies them into a
 * newly allocated OrvObject whose arrays are numbered from 1. kKinds maps each element code to its
 * node count and to the OrvObject members that hold its count, nodes and references, so addElement
 * and build treat every kind alike. The grid generators lay out (n+1)^3 vertices with makeGrid,
 * and forCells hands each cell's eight corner numbers to a lambda that splits the cell. toP2 and
 * addBoundarySurface derive new elements from an existing Builder.
 */
#include "testmesh.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace testmesh {

namespace {

// One row per element code: typ is the code, npe the nodes per element, and nbr, nod and ref point
// at the OrvObject members for the element count, node array and reference array.
struct KindField {
    int typ;
    int npe;
    int32_t OrvObject::*nbr;
    int32_t* OrvObject::*nod;
    int32_t* OrvObject::*ref;
};

// build writes through these member pointers. A code missing from this table makes kindOf throw in
// both addElement and build.
const KindField kKinds[] = {
    {3, 2, &OrvObject::nbrEdg, &OrvObject::edgNod, &OrvObject::edgRef},
    {4, 3, &OrvObject::nbrTri, &OrvObject::triNod, &OrvObject::triRef},
    {6, 4, &OrvObject::nbrQua, &OrvObject::quaNod, &OrvObject::quaRef},
    {7, 4, &OrvObject::nbrTet, &OrvObject::tetNod, &OrvObject::tetRef},
    {8, 5, &OrvObject::nbrPyr, &OrvObject::pyrNod, &OrvObject::pyrRef},
    {9, 6, &OrvObject::nbrPri, &OrvObject::priNod, &OrvObject::priRef},
    {10, 8, &OrvObject::nbrHex, &OrvObject::hexNod, &OrvObject::hexRef},
    {11, 3, &OrvObject::nbrEdgP2, &OrvObject::edgP2Nod, &OrvObject::edgP2Ref},
    {12, 6, &OrvObject::nbrTriP2, &OrvObject::triP2Nod, &OrvObject::triP2Ref},
    {13, 9, &OrvObject::nbrQuaQ2, &OrvObject::quaQ2Nod, &OrvObject::quaQ2Ref},
    {14, 10, &OrvObject::nbrTetP2, &OrvObject::tetP2Nod, &OrvObject::tetP2Ref},
    {15, 27, &OrvObject::nbrHexQ2, &OrvObject::hexQ2Nod, &OrvObject::hexQ2Ref},
    {16, 14, &OrvObject::nbrPyrP2, &OrvObject::pyrP2Nod, &OrvObject::pyrP2Ref},
    {17, 18, &OrvObject::nbrPriP2, &OrvObject::priP2Nod, &OrvObject::priP2Ref},
    {18, 4, &OrvObject::nbrEdgP3, &OrvObject::edgP3Nod, &OrvObject::edgP3Ref},
    {19, 10, &OrvObject::nbrTriP3, &OrvObject::triP3Nod, &OrvObject::triP3Ref},
    {20, 16, &OrvObject::nbrQuaQ3, &OrvObject::quaQ3Nod, &OrvObject::quaQ3Ref},
    {21, 20, &OrvObject::nbrTetP3, &OrvObject::tetP3Nod, &OrvObject::tetP3Ref},
    {22, 64, &OrvObject::nbrHexQ3, &OrvObject::hexQ3Nod, &OrvObject::hexQ3Ref},
    {23, 30, &OrvObject::nbrPyrP3, &OrvObject::pyrP3Nod, &OrvObject::pyrP3Ref},
    {24, 40, &OrvObject::nbrPriP3, &OrvObject::priP3Nod, &OrvObject::priP3Ref},
    {25, 5, &OrvObject::nbrEdgP4, &OrvObject::edgP4Nod, &OrvObject::edgP4Ref},
    {26, 15, &OrvObject::nbrTriP4, &OrvObject::triP4Nod, &OrvObject::triP4Ref},
    {27, 25, &OrvObject::nbrQuaQ4, &OrvObject::quaQ4Nod, &OrvObject::quaQ4Ref},
    {28, 35, &OrvObject::nbrTetP4, &OrvObject::tetP4Nod, &OrvObject::tetP4Ref},
    {29, 125, &OrvObject::nbrHexQ4, &OrvObject::hexQ4Nod, &OrvObject::hexQ4Ref},
    {30, 55, &OrvObject::nbrPyrP4, &OrvObject::pyrP4Nod, &OrvObject::pyrP4Ref},
    {31, 75, &OrvObject::nbrPriP4, &OrvObject::priP4Nod, &OrvObject::priP4Ref},
};

// Linear search over kKinds. Any code absent from the table, such as 5, throws
// std::invalid_argument.
const KindField& kindOf(int typ)
{
    for (const KindField& k : kKinds)
        if (k.typ == typ)
            return k;
    throw std::invalid_argument("testmesh: unknown element code");
}

// Corner (i, j, k) of the unit cell, hexahedron vertex order.
const int kCell[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                         {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};

// Outward faces of the hexahedron (local vertices).
const int kHexFaces[6][4] = {{0, 3, 2, 1}, {0, 1, 5, 4}, {0, 4, 7, 3},
                             {6, 2, 3, 7}, {6, 5, 1, 2}, {6, 7, 4, 5}};

// vertex() numbers from 1 with i varying fastest, e.g. n = 2, (1, 1, 1) gives 1 + 1 + 3 * (1 + 3 *
// 1) = 14.
struct Grid {
    Builder b;
    int n;
    double h;
    int vertex(int i, int j, int k) const { return 1 + i + (n + 1) * (j + (n + 1) * k); }
};

// The k, j, i loop nesting adds vertices in the same i-fastest order that Grid::vertex assumes, so
// the numbers it computes match the numbers addVertex returns.
Grid makeGrid(int n, double size)
{
    Grid g{Builder(), n, size / n};
    for (int k = 0; k <= n; k++)
        for (int j = 0; j <= n; j++)
            for (int i = 0; i <= n; i++)
                g.b.addVertex(i * g.h, j * g.h, k * g.h);
    return g;
}

// For each cell, gathers the corner numbers in kCell order and calls f with the cell's reference.
// The reference is refOf(i, j, k), or 1 when refOf is empty.
template <class F>
void forCells(Grid& g, const RefFn& refOf, F f)
{
    for (int k = 0; k < g.n; k++)
        for (int j = 0; j < g.n; j++)
            for (int i = 0; i < g.n; i++) {
                int v[8];
                for (int c = 0; c < 8; c++)
                    v[c] = g.vertex(i + kCell[c][0], j + kCell[c][1], k + kCell[c][2]);
                f(v, refOf ? refOf(i, j, k) : 1, i, j, k);
            }
}

// Triple product (p1 - p0) · ((p2 - p0) × (p3 - p0)), six times the signed tetrahedron volume.
// Entries of t are vertex numbers from 1, hence the - 1. For the unit tetrahedron, u, v and w are
// the unit axes and the result is 1.
double signedVolume(const Builder& b, const std::vector<int>& t)
{
    const auto& p0 = b.ver[t[0] - 1];
    const auto& p1 = b.ver[t[1] - 1];
    const auto& p2 = b.ver[t[2] - 1];
    const auto& p3 = b.ver[t[3] - 1];
    const double u[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
    const double v[3] = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
    const double w[3] = {p3[0] - p0[0], p3[1] - p0[1], p3[2] - p0[2]};
    return u[0] * (v[1] * w[2] - v[2] * w[1]) - u[1] * (v[0] * w[2] - v[2] * w[0]) +
           u[2] * (v[0] * w[1] - v[1] * w[0]);
}

} // namespace

// Returns the new vertex's number counted from 1, the number elements use to refer to it.
int Builder::addVertex(double x, double y, double z)
{
    ver.push_back({x, y, z});
    return (int)ver.size();
}

// Only the node count is checked, against npe from kKinds; node numbers are not checked against
// ver. The returned number is the element count of that code after appending, so the first element
// of a code is 1.
int Builder::addElement(int typ, const std::vector<int>& nod, int ref)
{
    const KindField& k = kindOf(typ);
    if ((int)nod.size() != k.npe)
        throw std::invalid_argument("testmesh: wrong node count");
    auto& v = nodes[typ];
    v.insert(v.end(), nod.begin(), nod.end());
    refs[typ].push_back(ref);
    return (int)refs[typ].size();
}

// Codes never added give 0.
int Builder::count(int typ) const
{
    auto it = refs.find(typ);
    return it == refs.end() ? 0 : (int)it->second.size();
}

// Throws if orv_NewInterface fails. calloc leaves slot 0 of every array zero because records start
// at slot 1: vertex v sits at verCrd[3v], and element e's nodes at npe * e. verRef stays all zero.
// Codes without elements are left as orv_NewInterface set them.
OrvObject* Builder::build() const
{
    OrvObject* obj = nullptr;
    if (orv_NewInterface(&obj) != 0 || !obj)
        throw std::runtime_error("testmesh: orv_NewInterface failed");
    obj->dim = 3;
    const int nv = (int)ver.size();
    obj->nbrVer = nv;
    obj->verCrd = (double*)calloc((size_t)(nv + 1) * 3, sizeof(double));
    obj->verRef = (int32_t*)calloc((size_t)nv + 1, sizeof(int32_t));
    for (int v = 0; v < nv; v++)
        for (int c = 0; c < 3; c++)
            obj->verCrd[3 * (v + 1) + c] = ver[v][c];
    // nodes.at cannot miss here because addElement always fills nodes and refs for the same code
    // together.
    for (const auto& kv : refs) {
        const KindField& k = kindOf(kv.first);
        const int n = (int)kv.second.size();
        const std::vector<int>& nod = nodes.at(kv.first);
        int32_t* a = (int32_t*)calloc((size_t)(n + 1) * k.npe, sizeof(int32_t));
        int32_t* r = (int32_t*)calloc((size_t)n + 1, sizeof(int32_t));
        std::copy(nod.begin(), nod.end(), a + k.npe);
        std::copy(kv.second.begin(), kv.second.end(), r + 1);
        obj->*(k.nbr) = n;
        obj->*(k.nod) = a;
        obj->*(k.ref) = r;
    }
    return obj;
}

// One hexahedron per cell, with nodes in kCell order.
Builder hexGrid(int n, double size, RefFn refOf)
{
    Grid g = makeGrid(n, size);
    forCells(g, refOf, [&](const int* v, int ref, int, int, int) {
        g.b.addElement(10, std::vector<int>(v, v + 8), ref);
    });
    return g.b;
}

// Every tetrahedron contains corners 0 and 6, the cell's main diagonal. Swapping the last two
// nodes flips orientation so that signedVolume is positive. For {0, 1, 2, 6}, u = (h, 0, 0), v =
// (h, h, 0), w = (h, h, h) gives h^3 > 0, so it is kept as is.
Builder tetGrid(int n, double size, RefFn refOf)
{
    static const int kTets[6][4] = {{0, 1, 2, 6}, {0, 2, 3, 6}, {0, 3, 7, 6},
                                    {0, 7, 4, 6}, {0, 4, 5, 6}, {0, 5, 1, 6}};
    Grid g = makeGrid(n, size);
    forCells(g, refOf, [&](const int* v, int ref, int, int, int) {
        for (const auto& t : kTets) {
            std::vector<int> tet = {v[t[0]], v[t[1]], v[t[2]], v[t[3]]};
            if (signedVolume(g.b, tet) < 0)
                std::swap(tet[2], tet[3]);
            g.b.addElement(7, tet, ref);
        }
    });
    return g.b;
}

// Bottom triangles 0-1-2 and 0-2-3 under top triangles 4-5-6 and 4-6-7, so both xy faces are split
// along the same diagonal.
Builder prismGrid(int n, double size, RefFn refOf)
{
    Grid g = makeGrid(n, size);
    forCells(g, refOf, [&](const int* v, int ref, int, int, int) {
        g.b.addElement(9, {v[0], v[1], v[2], v[4], v[5], v[6]}, ref);
        g.b.addElement(9, {v[0], v[2], v[3], v[4], v[6], v[7]}, ref);
    });
    return g.b;
}

// Each cell's centre vertex is added after all grid vertices, so its number exceeds (n+1)^3 and
// Grid::vertex stays valid. Each of the six pyramids has one cell face as its base, in the reverse
// of kHexFaces order, with the centre as apex.
Builder pyramidGrid(int n, double size, RefFn refOf)
{
    Grid g = makeGrid(n, size);
    forCells(g, refOf, [&](const int* v, int ref, int i, int j, int k) {
        const int c = g.b.addVertex((i + 0.5) * g.h, (j + 0.5) * g.h, (k + 0.5) * g.h);
        for (const auto& f : kHexFaces) // base seen from the apex: reversed outward face
            g.b.addElement(8, {v[f[3]], v[f[2]], v[f[1]], v[f[0]], c}, ref);
    });
    return g.b;
}

// Its signedVolume is 1, so it is positively oriented.
Builder unitTetrahedron()
{
    Builder b;
    b.addVertex(0, 0, 0);
    b.addVertex(1, 0, 0);
    b.addVertex(0, 1, 0);
    b.addVertex(0, 0, 1);
    b.addElement(7, {1, 2, 3, 4});
    return b;
}

// Only vertices are copied. Only code 7 elements are converted and every other code is dropped, so
// with no code 7 only the vertices come back. Midpoints are keyed by the sorted vertex pair, so
// edges (5, 2) and (2, 5) share one node. bend is applied only when a midpoint is first created.
Builder toP2(const Builder& b, std::function<std::array<double, 3>(std::array<double, 3>)> bend)
{
    static const int kEdges[6][2] = {{0, 1}, {1, 2}, {2, 0}, {0, 3}, {1, 3}, {2, 3}};
    Builder out;
    out.ver = b.ver;
    std::map<std::pair<int, int>, int> mid;
    auto it = b.nodes.find(7);
    if (it == b.nodes.end())
        return out;
    const std::vector<int>& nod = it->second;
    const std::vector<int>& ref = b.refs.at(7);
    // Element e's corners are nod[4e .. 4e+3]. The six midpoints follow them in kEdges order: 01,
    // 12, 20, 03, 13, 23.
    for (size_t e = 0; e < ref.size(); e++) {
        std::vector<int> p2(nod.begin() + 4 * e, nod.begin() + 4 * e + 4);
        for (const auto& ed : kEdges) {
            int a = p2[ed[0]], c = p2[ed[1]];
            auto key = std::make_pair(std::min(a, c), std::max(a, c));
            auto m = mid.find(key);
            if (m == mid.end()) {
                std::array<double, 3> p;
                for (int k = 0; k < 3; k++)
                    p[k] = 0.5 * (out.ver[a - 1][k] + out.ver[c - 1][k]);
                if (bend)
                    p = bend(p);
                m = mid.emplace(key, out.addVertex(p[0], p[1], p[2])).first;
            }
            p2.push_back(m->second);
        }
        out.addElement(14, p2, ref[e]);
    }
    return out;
}

// Only codes 7 and 10 are handled; any other code returns with b unchanged. Row f of kTetFaces is
// the face opposite vertex f. A face is identified by its sorted vertex numbers and counts as
// boundary when exactly one element has it. std::map order makes the output order fixed.
void addBoundarySurface(Builder& b, int typ, int rot, bool flip, int ref)
{
    static const int kTetFaces[4][3] = {{1, 2, 3}, {3, 2, 0}, {3, 0, 1}, {1, 0, 2}};
    auto it = b.nodes.find(typ);
    if (it == b.nodes.end() || (typ != 7 && typ != 10))
        return;
    const int npe = typ == 7 ? 4 : 8;
    const std::vector<int> nod = it->second;
    std::map<std::vector<int>, std::pair<int, std::vector<int>>> seen;
    // Element count is nod.size() / npe. nf is faces per element and nk vertices per face.
    for (size_t e = 0; e < nod.size() / npe; e++) {
        const int nf = typ == 7 ? 4 : 6, nk = typ == 7 ? 3 : 4;
        for (int f = 0; f < nf; f++) {
            std::vector<int> face;
            for (int k = 0; k < nk; k++)
                face.push_back(nod[e * npe + (typ == 7 ? kTetFaces[f][k] : kHexFaces[f][k])]);
            std::vector<int> key = face;
            std::sort(key.begin(), key.end());
            auto& s = seen[key];
            s.first++;
            s.second = face;
        }
    }
    for (const auto& kv : seen) {
        if (kv.second.first != 1)
            continue;
        std::vector<int> face = kv.second.second;
        // For example, face {a, b, c} with rot = 1 becomes {b, c, a}. flip then reverses all but
        // the first vertex, giving {b, a, c}.
        std::rotate(face.begin(), face.begin() + (rot % (int)face.size()), face.end());
        if (flip)
            std::reverse(face.begin() + 1, face.end());
        b.addElement(face.size() == 3 ? 4 : 6, face, ref);
    }
}

} // namespace testmesh
