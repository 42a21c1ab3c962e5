// Draw types, the base draw object, its families and the factory.
#include "render/drawobject.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "render/palette.h"

const int8_t DrawTypeNodeCount[ORV_NBR_DRAW_TYPES] = {
    1, 1, 2, 3, 4, 0, 3, 6, 10, 0,      // 0..9
    0, 4, 9, 16, 4, 0, 0, 0, 8, 0,      // 10..19
    0, 0, 6, 0, 0, 0, 5, 0, 0, 0,       // 20..29
    0, 0, 4, 3, 0, 5, 15, 25, 3, 6,     // 30..39
    10, 15, 4, 9, 16, 25, 3, 6, 10, 15, // 40..49
    4, 9, 16, 25, 3, 6, 10, 15, 4, 9,   // 50..59
    16, 25};                            // 60..61

const int8_t DrawTypeDegree[ORV_NBR_DRAW_TYPES - 2] = {
    1, 2, 3, 0, 1, 2, 3, 0,           // 2..9
    0, 1, 2, 3, 1, 0, 0, 0, 1, 0,     // 10..19
    0, 0, 1, 0, 0, 0, 1, 0, 0, 0,     // 20..29
    0, 0, 0, 0, 0, 4, 4, 4, 1, 2,     // 30..39
    3, 4, 1, 2, 3, 4, 1, 2, 3, 4,     // 40..49
    1, 2, 3, 4, 1, 2, 3, 4, 1, 2,     // 50..59
    3, 4};                            // 60..61

static const char* const k_drawTypeNames[ORV_NBR_DRAW_TYPES] = {
    "Vertex ", "Corner ", "Edge ", "EdgeP2 ", "EdgeP3 ", "NormalAtVertex ", "Triangle ",
    "TriangleP2 ", "TriangleP3 ", "Unknown ", "SceneCenter ", "Quadrilateral ",
    "QuadrilateralQ2 ", "QuadrilateralQ3 ", "Tetrahedron ", "TetrahedronP2 ",
    "TetrahedronP3 ", "TetrahedronP4 ", "Hexahedron ", "HexahedronQ2 ", "HexahedronQ3 ",
    "HexahedronQ4 ", "Prism ", "PrismP2 ", "PrismP3 ", "PrismP4 ", "Pyramid ", "PyramidP2 ",
    "PyramidP3 ", "PyramidP4 ", "CutPlane ", "Solution ", "Palette ", "Patch ", "Unknown ",
    "EdgeP4 ", "TriangleP4 ", "QuadrilateralQ4 ", "CutTriangle ", "CutTriangleP2 ",
    "CutTriangleP3 ", "CutTriangleP4 ", "CutQuadrilateral ", "CutQuadrilateralQ2 ",
    "CutQuadrilateralQ3 ", "CutQuadrilateralQ4 ", "UsrCutTriangle ", "UsrCutTriangleP2 ",
    "UsrCutTriangleP3 ", "UsrCutTriangleP4 ", "UsrCutQuadrilateral ",
    "UsrCutQuadrilateralQ2 ", "UsrCutQuadrilateralQ3 ", "UsrCutQuadrilateralQ4 ",
    "SrfTriangle ", "SrfTriangleP2 ", "SrfTriangleP3 ", "SrfTriangleP4 ",
    "SrfQuadrilateral ", "SrfQuadrilateralQ2 ", "SrfQuadrilateralQ3 ",
    "SrfQuadrilateralQ4 "};

const char* drawTypeName(int type) {
  if (type < 0 || type >= ORV_NBR_DRAW_TYPES) return "Unknown ";
  return k_drawTypeNames[type];
}

// ---------------------------------------------------------------- base ----

OrvDrawObject::OrvDrawObject(int t, int r) : type(t), ref(r) {
  rot_world.setToIdentity();
}

OrvDrawObject::~OrvDrawObject() = default;

OrvDrawPalette* OrvDrawObject::getPalette() { return nullptr; }
void OrvDrawObject::setPalette(OrvDrawPalette*) {}
int OrvDrawObject::getNbrPatch() { return 0; }
OrvDrawObject** OrvDrawObject::getPatches() { return nullptr; }
OrvDrawObject* OrvDrawObject::leaf() { return this; }
void OrvDrawObject::setParents(const int*) {}
void OrvDrawObject::getParent(int, int&, int&, int&) {}

void OrvDrawObject::setGLfunc(QOpenGLFunctions_4_0_Core* f) {
  gl = f;
  if (!f)
    printf("  ## warning : openGL context is not active (recall setGLfunc after "
           "initialization of the graphics window) \n");
}

bool OrvDrawObject::hasGL() {
  if (gl) return true;
  if (warnNoGL) printf("  ## warning: OrvDrawObject: openGL functions are unset ==> no display !\n");
  return false;
}

// ------------------------------------------------------- face family ----

OrvDrawVolumeFace::~OrvDrawVolumeFace() {
  free(parentElements);
  free(parentTypes);
  free(parentFaces);
}

void OrvDrawVolumeFace::setParents(const int* parents) {
  free(parentElements);
  free(parentTypes);
  free(parentFaces);
  parentElements = parentTypes = parentFaces = nullptr;
  nbrParents = 0;
  const int n = nbrEntities;
  if (n < 1 || !parents) return;
  parentTypes = static_cast<int*>(malloc(sizeof(int) * n));
  parentElements = static_cast<int*>(malloc(sizeof(int) * n));
  parentFaces = static_cast<int*>(malloc(sizeof(int) * n));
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
  nbrParents = n;
}

void OrvDrawVolumeFace::getParent(int i, int& a, int& b, int& c) {
  // A pick can name an entity of a face object whose parents were never
  // set, or an index beyond them: leave the outputs as they are.
  if (!parentTypes || !parentElements || !parentFaces || i < 0 || i >= nbrParents) return;
  a = parentTypes[i];
  b = parentElements[i];
  c = parentFaces[i];
}

// -------------------------------------------------- patch, composite ----

OrvDrawObject* OrvDrawPatch::leaf() {
  if (nbrPatch < 1 || !patches) return this;
  return nullptr;
}

OrvDrawComposite::OrvDrawComposite(int k, int n, int r) : OrvDrawObject(ORV_DRAW_COMPOSITE, r), kind(k) {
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

OrvDrawComposite::~OrvDrawComposite() {
  free(items);
  free(objects);
}

// ------------------------------------------------------------ factory ----

OrvDrawObject* createDrawObject(int type, int ref) {
  switch (type) {
    case ORV_DRAW_VERTEX: return new OrvDrawPoint(ref);
    case ORV_DRAW_CORNER: return new OrvDrawCorner(ref);
    case ORV_DRAW_EDGE: return new OrvDrawEdge(ref);
    case ORV_DRAW_EDGEP2: return new OrvDrawEdgeP2(ref);
    case ORV_DRAW_EDGEP3: return new OrvDrawEdgeP3(ref);
    case ORV_DRAW_EDGEP4: return new OrvDrawEdgeP4(ref);
    case ORV_DRAW_TRIANGLE: return new OrvDrawTriangle(ref);
    case ORV_DRAW_TRIANGLEP2: return new OrvDrawTriangleP2(ref);
    case ORV_DRAW_TRIANGLEP3: return new OrvDrawTriangleP3(ref);
    case ORV_DRAW_TRIANGLEP4: return new OrvDrawTriangleP4(ref);
    case ORV_DRAW_ISOLINE: return new OrvDrawIsoLine(ref);
    case ORV_DRAW_SCENECENTER: return new OrvDrawSceneCenter(ref);
    case ORV_DRAW_QUAD: return new OrvDrawQuad(ref);
    case ORV_DRAW_QUADQ2: return new OrvDrawQuadQ2(ref);
    case ORV_DRAW_QUADQ3: return new OrvDrawQuadQ3(ref);
    case ORV_DRAW_QUADQ4: return new OrvDrawQuadQ4(ref);
    case ORV_DRAW_CUTPLANE: return new OrvDrawCutPlane(ref);
    case ORV_DRAW_SOLUTION: return new OrvDrawSolution(ref);
    case ORV_DRAW_PATCH: return new OrvDrawPatch(ref);
    case ORV_DRAW_CUTTRIANGLE: return new OrvDrawCutTriangle(ref);
    case ORV_DRAW_CUTTRIANGLEP2: return new OrvDrawCutTriangleP2(ref);
    case ORV_DRAW_CUTTRIANGLEP3: return new OrvDrawCutTriangleP3(ref);
    case ORV_DRAW_CUTTRIANGLEP4: return new OrvDrawCutTriangleP4(ref);
    case ORV_DRAW_CUTQUAD: return new OrvDrawCutQuad(ref);
    case ORV_DRAW_CUTQUADQ2: return new OrvDrawCutQuadQ2(ref);
    case ORV_DRAW_CUTQUADQ3: return new OrvDrawCutQuadQ3(ref);
    case ORV_DRAW_CUTQUADQ4: return new OrvDrawCutQuadQ4(ref);
    case ORV_DRAW_USRCUTTRIANGLE: return new OrvDrawUsrCutTriangle(ref);
    case ORV_DRAW_USRCUTTRIANGLEP2: return new OrvDrawUsrCutTriangleP2(ref);
    case ORV_DRAW_USRCUTTRIANGLEP3: return new OrvDrawUsrCutTriangleP3(ref);
    case ORV_DRAW_USRCUTTRIANGLEP4: return new OrvDrawUsrCutTriangleP4(ref);
    case ORV_DRAW_USRCUTQUAD: return new OrvDrawUsrCutQuad(ref);
    case ORV_DRAW_USRCUTQUADQ2: return new OrvDrawUsrCutQuadQ2(ref);
    case ORV_DRAW_USRCUTQUADQ3: return new OrvDrawUsrCutQuadQ3(ref);
    case ORV_DRAW_USRCUTQUADQ4: return new OrvDrawUsrCutQuadQ4(ref);
    case ORV_DRAW_SRFTRIANGLE: return new OrvDrawSrfTriangle(ref);
    case ORV_DRAW_SRFTRIANGLEP2: return new OrvDrawSrfTriangleP2(ref);
    case ORV_DRAW_SRFTRIANGLEP3: return new OrvDrawSrfTriangleP3(ref);
    case ORV_DRAW_SRFTRIANGLEP4: return new OrvDrawSrfTriangleP4(ref);
    case ORV_DRAW_SRFQUAD: return new OrvDrawSrfQuad(ref);
    case ORV_DRAW_SRFQUADQ2: return new OrvDrawSrfQuadQ2(ref);
    case ORV_DRAW_SRFQUADQ3: return new OrvDrawSrfQuadQ3(ref);
    case ORV_DRAW_SRFQUADQ4: return new OrvDrawSrfQuadQ4(ref);
    default: break;
  }
  printf("Warning no OrvDrawObject created !\n");
  return nullptr;
}
