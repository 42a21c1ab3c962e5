// belune-probe mesh FILE [SOLUTION] [--groups] [--elements CODE]... [--field CODE N]...
//                  [--write OUT] [--write-sol OUTSOL]
//
// Loads a mesh and its solution the way the viewer does before it sets up
// its scene (open line or failure line, summary, solution line, degrees),
// then optionally prints (--elements and --field may be repeated, and are
// printed in the order given):
//   --groups          per entity kind, the references with their valid and
//                     invalid entity counts;
//   --elements CODE   the nodes (1-based vertex numbers) and the reference
//                     of every element of entity type CODE;
//   --field CODE N    field N on the elements of entity type CODE, one value
//                     per element node (value, norm or determinant by the
//                     field's type; a vertex field is spread to the nodes);
//   --write OUT       writes the loaded mesh to OUT (".mesh" ASCII, ".meshb"
//                     binary) through the mesh writer;
//   --write-sol OUTSOL  writes every loaded solution field to OUTSOL.
// Without SOLUTION the mesh name is tried as solution, as the viewer does;
// its absence is then no failure. Exit 0, or 2 when the mesh (or a given
// solution) fails to load or an option is wrong.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "meshlib/meshlib.h"
#include "probe_util.h"

namespace {

int usage()
{
    fprintf(stderr, "usage: belune-probe mesh FILE [SOLUTION] [--groups] [--elements CODE]... "
                    "[--field CODE N]... [--write OUT] [--write-sol OUTSOL]\n");
    return 2;
}

// The kinds the viewer groups: corners, then edges, triangles and
// quadrilaterals of degree 1 to 4, then the volume kinds.
const int kGroupedKinds[] = {2,  3,  11, 18, 25, 4,  12, 19, 26, 6,  13, 20, 27, 7, 14,
                             21, 28, 8,  16, 23, 30, 9,  17, 24, 31, 10, 15, 22, 29};

// Printed name of an entity kind; corners have none in the type table.
const char* kindName(int typ) { return typ == 2 ? " Corner           " : orv_Typ2Name(typ); }

void printGroups(OrvObject* mesh, char* status)
{
    int nbrVer = 0;
    orv_GetNumberOfVertices(mesh, &nbrVer, status);
    for (int typ : kGroupedKinds) {
        int n = 0, nbrNod = 0;
        const int* nodes =
            static_cast<const int*>(orv_GetIndicesArray(mesh, typ, &n, &nbrNod, status));
        const int* refs = orv_GetReferenceArray(mesh, typ, status);
        if (n < 1 || !nodes || !refs)
            continue;
        int nbrRef = 0;
        int* refList = nullptr;
        ReferenceGroup* groups =
            orv_SortEntitiesByReference(typ, nbrVer, n, &nodes[nbrNod], &nodes[(size_t)n * nbrNod],
                                        &refs[1], &refs[n], &nbrRef, &refList, status);
        if (!groups) {
            printf("%s: grouping failed: %s", kindName(typ), status);
            continue;
        }
        printf("%s: %d references\n", kindName(typ), nbrRef);
        for (int i = 0; i < nbrRef; i++)
            printf("  reference %d: %d valid, %d invalid\n", refList[i], groups[i].nbrValid,
                   groups[i].nbrInvalid);
        orv_FreeReferenceGroups(groups, nbrRef);
        free(refList);
    }
}

int printElements(OrvObject* mesh, int typ, char* status)
{
    int n = 0, nbrNod = 0;
    if (typ < 2 || typ > 31) {
        fprintf(stderr, "belune-probe mesh: --elements takes an element code 2 to 31\n");
        return 2;
    }
    const int* nodes = static_cast<const int*>(orv_GetIndicesArray(mesh, typ, &n, &nbrNod, status));
    const int* refs = orv_GetReferenceArray(mesh, typ, status);
    if (!nodes || !refs) {
        fprintf(stderr, "belune-probe mesh: %s", status);
        return 2;
    }
    printf("%s: %d elements of %d nodes\n", kindName(typ), n, nbrNod);
    for (int e = 1; e <= n; e++) {
        printf("%d:", e);
        for (int k = 0; k < nbrNod; k++)
            printf(" %d", nodes[(size_t)e * nbrNod + k]);
        printf(" ref %d\n", refs[e]);
    }
    return 0;
}

int printField(OrvObject* mesh, int typ, int field, char* status)
{
    int n = 0, nbrNod = 0;
    const int* nodes =
        typ >= 3 ? static_cast<const int*>(orv_GetIndicesArray(mesh, typ, &n, &nbrNod, status))
                 : nullptr;
    int solTyp = typ == 1 ? 99 : orv_EntTyp2SolTyp(typ, status);
    if (solTyp == 0) {
        fprintf(stderr, "belune-probe mesh: %s", status);
        return 2;
    }
    int nbrEnt, fldTyp, iteration = 0, degree, nbrNodes;
    double time;
    double* values = orv_GetSolutionArray(mesh, solTyp, field, &nbrEnt, &fldTyp, &iteration, &time,
                                          &degree, &nbrNodes, status);
    double* spread = nullptr;
    if (!values && typ >= 3 && nodes) {
        // no field of the kind: spread the vertex field to the element nodes
        int nbrVer;
        double* verValues = orv_GetSolutionArray(mesh, 99, field, &nbrVer, &fldTyp, &iteration,
                                                 &time, &degree, &nbrNodes, status);
        if (verValues) {
            spread = orv_SpreadVertexSolution(mesh, verValues, nbrVer, fldTyp, nodes, nbrNod, n);
            values = spread;
            nbrEnt = n;
            nbrNodes = nbrNod;
            degree = orv_Typ2Deg(typ);
        }
    }
    if (!values) {
        fprintf(stderr, "belune-probe mesh: %s", status);
        return 2;
    }
    double* derived = nullptr;
    const double* shown = values;
    if (fldTyp == 2)
        shown = derived = orv_SolutionNorm(mesh, values, nbrEnt, nbrNodes);
    else if (fldTyp == 3 || fldTyp == 4)
        shown = derived = orv_SolutionDeterminant(mesh, values, nbrEnt, nbrNodes, fldTyp);
    if (!shown) {
        free(spread);
        fprintf(stderr, "belune-probe mesh: out of memory\n");
        return 2;
    }
    printf("field %d: type %d degree %d nodes %d entities %d iteration %d time %.17g\n", field,
           fldTyp, degree, nbrNodes, nbrEnt, iteration, time);
    for (int e = 1; e <= nbrEnt; e++) {
        printf("%d:", e);
        for (int k = 0; k < nbrNodes; k++)
            printf(" %.17g", shown[(size_t)e * nbrNodes + k]);
        printf("\n");
    }
    free(derived);
    free(spread);
    return 0;
}

} // namespace

int probe_mesh(int argc, char** argv)
{
    const char* meshName = nullptr;
    const char* solName = nullptr;
    bool groups = false;
    // What to print after the groups, in the order given.
    struct Print {
        bool field; // --field, else --elements
        int typ, num;
    };
    std::vector<Print> prints;
    const char* writeName = nullptr;
    const char* writeSolName = nullptr;
    for (int i = 1; i < argc; i++) {
        if (!strcmp(argv[i], "--groups")) {
            groups = true;
        } else if (!strcmp(argv[i], "--write")) {
            if (i + 1 >= argc)
                return usage();
            writeName = argv[++i];
        } else if (!strcmp(argv[i], "--write-sol")) {
            if (i + 1 >= argc)
                return usage();
            writeSolName = argv[++i];
        } else if (!strcmp(argv[i], "--elements")) {
            Print p = {false, 0, 0};
            if (i + 1 >= argc || !probeParseInt(argv[i + 1], -2147483647L, 2147483647L, &p.typ))
                return usage();
            prints.push_back(p);
            i++;
        } else if (!strcmp(argv[i], "--field")) {
            Print p = {true, 0, 0};
            if (i + 2 >= argc || !probeParseInt(argv[i + 1], -2147483647L, 2147483647L, &p.typ) ||
                !probeParseInt(argv[i + 2], -2147483647L, 2147483647L, &p.num))
                return usage();
            prints.push_back(p);
            i += 2;
        } else if (argv[i][0] == '-' && argv[i][1] == '-') {
            return usage();
        } else if (!meshName) {
            meshName = argv[i];
        } else if (!solName) {
            solName = argv[i];
        } else {
            return usage();
        }
    }
    if (!meshName)
        return usage();

    OrvStatus status;
    memset(status, 0, sizeof(status));
    OrvObject* mesh = nullptr;
    int res = orv_NewInterface(&mesh);
    if (res) {
        printf(" orv_NewInterface  status %d \n", res);
        return 2;
    }
    int exitCode = 0;
    std::string failure; // the one line written on standard error
    res = orv_OpenMesh(mesh, meshName, status);
    if (res) {
        printf(" orv_OpenMesh failed error %3d : %s\n", res, status);
        failure = status;
        exitCode = 2;
    } else {
        printf("  %%%% %s OPENED\n", orv_StatusName(status));
    }
    orv_PrintMeshInfo(mesh, status);
    int nbrVer = 0;
    orv_GetNumberOfEntities(mesh, 1, &nbrVer, status);
    if (nbrVer < 1) {
        printf(" orv_OpenMesh : Mesh with no vertices\n");
        orv_FreeInterface(&mesh);
        fflush(stdout);
        fprintf(stderr, "belune-probe mesh: %s",
                failure.empty() ? "mesh with no vertices\n" : failure.c_str());
        return 2;
    }
    res = orv_OpenSolution(mesh, solName ? solName : meshName, status);
    if (res) {
        printf(" orv_OpenSolution failed error %3d : %s\n", res, status);
        if (solName) {
            failure = status;
            exitCode = 2;
        }
    } else {
        printf("  %%%% %s OPENED\n", orv_StatusName(status));
    }
    orv_PrintSolutionDegrees(mesh, status);
    printf("  Number of solution fields %d\n", orv_GetNumberOfSolutions(mesh));

    if (groups)
        printGroups(mesh, status);
    for (const Print& p : prints)
        if (p.typ >= 0 &&
            (p.field ? printField(mesh, p.typ, p.num, status) : printElements(mesh, p.typ, status)))
            exitCode = 2;
    if (writeName && orv_WriteMesh(mesh, writeName, status)) {
        failure = status;
        exitCode = 2;
    }
    if (writeSolName && orv_WriteSolution(mesh, writeSolName, -1, status)) {
        failure = status;
        exitCode = 2;
    }
    orv_FreeInterface(&mesh);
    if (!failure.empty()) {
        fflush(stdout);
        fprintf(stderr, "belune-probe mesh: %s", failure.c_str());
    }
    return exitCode;
}
