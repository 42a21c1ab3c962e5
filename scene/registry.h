// The object registry of a scene: every draw object of the scene by draw
// type and reference, one GPU buffer object per registered object, the
// scene palette, the solution attached to each element object and the
// viewer's five keyed registers. The scene window is a registry; the
// registry alone (no window, no GL) is what the tests of its rules use.
#ifndef BELUNE_SCENE_REGISTRY_H
#define BELUNE_SCENE_REGISTRY_H

#include <QHash>
#include <QMap>
#include <QMultiHash>

class OrvBufferObject;
class OrvDrawObject;
class OrvDrawPalette;
class OrvDrawSolution;

// Key of the cut and boundary-surface registers: shape (0 tetrahedra,
// 1 pyramids, 2 prisms, 3 hexahedra) + 4 x degree (1..4) + 16 x slot.
int orv_CutKey(int degree, int shape, int slot);
// Key of the surface register: entity type + 62 x degree + 248 x slot.
int orv_SurfaceKey(int degree, int entityType, int slot);

class OrvSceneRegistry {
public:
    OrvSceneRegistry() = default;
    // Deletes the buffer objects it still holds; draw objects, the palette
    // and solutions belong to their creator.
    virtual ~OrvSceneRegistry();
    OrvSceneRegistry(const OrvSceneRegistry&) = delete;
    OrvSceneRegistry& operator=(const OrvSceneRegistry&) = delete;

    // ---- registration ----
    // Registers obj and makes its buffer object. A second add of the same
    // object changes nothing and prints " warning : addObject: object ... already
    // in scene " (silently for cut-plane objects). Null is ignored.
    void addObject(OrvDrawObject* obj);
    // Unregisters obj and frees its buffer object with its GL names. An
    // object that is not in the scene prints " warning : removeObject: object
    // ... is not present in the scene ". The draw object itself, its entry
    // in solutionOf and in the registers stay. Null is ignored.
    void removeObject(OrvDrawObject* obj);
    // Stores the scene palette and registers it (draw type 32).
    void setPalette(OrvDrawPalette* pal);
    // The object of that type and reference added last, or null.
    OrvDrawObject* findObject(int type, int ref) const;
    // Buffer object of a registered object, or null.
    OrvBufferObject* bufferOf(OrvDrawObject* obj) const { return buffers.value(obj, nullptr); }

    // ---- the viewer's registers; nothing is stored for a degree outside
    // 1..4 or a negative slot, and a second store under a key replaces ----
    void registerCutTriangleObject(int degree, int shape, int slot, OrvDrawObject* obj);
    void registerCutQuadObject(int degree, int shape, int slot, OrvDrawObject* obj);
    void registerSrfTriangleObject(int degree, int shape, int slot, OrvDrawObject* obj);
    void registerSrfQuadObject(int degree, int shape, int slot, OrvDrawObject* obj);
    void registerSurfaceObject(int degree, int entityType, int slot, OrvDrawObject* obj);

    // ---- state ----
    OrvDrawPalette* palette = nullptr;            // scene palette, not owned
    QMap<int, OrvDrawObject*> cutTriangleObjects; // cut triangles 38..41, cut key
    QMap<int, OrvDrawObject*> cutQuadObjects;     // cut quadrilaterals 42..45, cut key
    QMap<int, OrvDrawObject*> srfTriangleObjects; // boundary-surface triangles 54..57, cut key
    QMap<int, OrvDrawObject*> srfQuadObjects;     // boundary-surface quadrilaterals 58..61, cut key
    QMap<int, OrvDrawObject*> surfaceObjects;     // mesh surface elements, surface key
    QMap<OrvDrawObject*, OrvDrawSolution*>
        solutionOf; // solution shown by each element object (until new elements)
    // Every registered object: draw type, then reference; the object added
    // last comes first among those of one reference. An entry of a draw type
    // stays once made, even empty (the frame builds its program).
    QHash<int, QMultiHash<int, OrvDrawObject*>> objects;
    // Buffer object of each registered object, owned.
    QHash<OrvDrawObject*, OrvBufferObject*> buffers;

protected:
    // Puts obj into objects under its draw type and reference, in front of
    // the objects already there under that reference (no buffer is made).
    void insertEntry(OrvDrawObject* obj);
    // Releases the GL names of a buffer that is about to be deleted. The
    // registry alone has no GL; the scene window makes its context current
    // and releases them.
    virtual void releaseBufferNames(OrvBufferObject* buffer);
};

#endif
