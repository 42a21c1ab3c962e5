// The base draw object, its families and the factory.
#include "render/drawobject.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "render/palette.h"

// ---------------------------------------------------------------- base ----

OrvDrawObject::OrvDrawObject(int t, int r)
    : type(t)
    , ref(r)
{
    // The uniform rot_world starts as the identity, so an object whose rotation is never set is
    // drawn unrotated.
    rot_world.setToIdentity();
}

OrvDrawObject::~OrvDrawObject() = default;

OrvDrawPalette* OrvDrawObject::getPalette() { return nullptr; }
void OrvDrawObject::setPalette(OrvDrawPalette*) { }
int OrvDrawObject::getNbrPatch() { return 0; }
OrvDrawObject** OrvDrawObject::getPatches() { return nullptr; }
OrvDrawObject* OrvDrawObject::leaf() { return this; }
void OrvDrawObject::setParents(const int*) { }
void OrvDrawObject::getParent(int, int&, int&, int&) { }

void OrvDrawObject::setGLfunc(QOpenGLFunctions_4_0_Core* f)
{
    gl = f;
    if (!f)
        printf("  ## warning : openGL context is not active (recall setGLfunc after "
               "initialization of the graphics window) \n");
}

// Warns only when warnNoGL is set, so a repeated check without GL functions stays silent by
// default.
bool OrvDrawObject::hasGL()
{
    if (gl)
        return true;
    if (warnNoGL)
        printf("  ## warning: OrvDrawObject: openGL functions are unset ==> no display !\n");
    return false;
}

// ------------------------------------------------------- face family ----

OrvDrawVolumeFace::~OrvDrawVolumeFace()
{
    free(parentElements);
    free(parentTypes);
    free(parentFaces);
}

// Frees any earlier arrays first, so a repeated call does not leak. It reads nbrEntities triples,
// so nbrEntities must be set before the call. For example, parents {2,7,1, 2,8,3} with nbrEntities
// 2 gives types {2,2}, elements {7,8} and faces {1,3}.
void OrvDrawVolumeFace::setParents(const int* parents)
{
    free(parentElements);
    free(parentTypes);
    free(parentFaces);
    parentElements = parentTypes = parentFaces = nullptr;
    nbrParents = 0;
    const int n = nbrEntities;
    if (n < 1 || !parents)
        return;
    parentTypes = static_cast<int*>(malloc(sizeof(int) * n));
    parentElements = static_cast<int*>(malloc(sizeof(int) * n));
    parentFaces = static_cast<int*>(malloc(sizeof(int) * n));
    // If any allocation fails, all three arrays are released and nbrParents stays 0, so getParent
    // leaves its outputs unchanged.
    if (!parentTypes || !parentElements || !parentFaces) {
        free(parentElements);
        free(parentTypes);
        free(parentFaces);
        parentElements = parentTypes = parentFaces = nullptr;
        return;
    }
    for (int i = 0; i < n; i++) {
        parentTypes[i] = parents[3 * i];
        parentElements[i] = parents[3 * i + 1];
        parentFaces[i] = parents[3 * i + 2];
    }
    // The count is set only after the copy, so nbrParents never exceeds the arrays' filled length.
    nbrParents = n;
}

void OrvDrawVolumeFace::getParent(int i, int& a, int& b, int& c)
{
    // A pick can name an entity of a face object whose parents were never
    // set, or an index beyond them: leave the outputs as they are.
    if (!parentTypes || !parentElements || !parentFaces || i < 0 || i >= nbrParents)
        return;
    a = parentTypes[i];
    b = parentElements[i];
    c = parentFaces[i];
}

// -------------------------------------------------- patch, composite ----

OrvDrawObject* OrvDrawPatch::leaf()
{
    // A patch without sub-objects is its own leaf. A split patch returns null, since its
    // sub-objects hold the drawable pieces.
    if (nbrPatch < 1 || !patches)
        return this;
    return nullptr;
}

OrvDrawComposite::OrvDrawComposite(int k, int n, int r)
    : OrvDrawObject(ORV_DRAW_COMPOSITE, r)
    , kind(k)
{
    // When n < 1 the composite stays empty. If either calloc fails, both arrays are released and
    // count goes back to 0, so count always matches the arrays.
    if (n >= 1) {
        count = n;
        items = static_cast<int*>(calloc(n, sizeof(int)));
        objects = static_cast<OrvDrawObject**>(calloc(n, sizeof(OrvDrawObject*)));
        if (!items || !objects) {
            free(items);
            free(objects);
            items = nullptr;
            objects = nullptr;
            count = 0;
        }
    }
}

OrvDrawComposite::~OrvDrawComposite()
{
    free(items);
    free(objects);
}

// ------------------------------------------------------------ factory ----

std::unique_ptr<OrvDrawObject> createDrawObject(int type, int ref)
{
    // Returns null when the type has no table entry or its entry has no constructor.
    const OrvDrawTypeInfo* info = orv_DrawTypeInfo(type);
    if (info && info->newObject)
        return info->newObject(ref);
    printf("Warning no OrvDrawObject created !\n");
    return nullptr;
}
