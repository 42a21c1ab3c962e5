// Object registry.
#include "scene/registry.h"

#include <iostream>

#include "render/bufferobject.h"
#include "render/drawobject.h"
#include "render/palette.h"

// With degree 1..4 and shape 0..3 the keys of slot s span 4 + 16s to 19 + 16s, so stored triples
// never collide. For example, degree 2 with prisms (2) in slot 1 gives 2 + 8 + 16 = 26.
int orv_CutKey(int degree, int shape, int slot) { return shape + 4 * degree + 16 * slot; }

int orv_SurfaceKey(int degree, int entityType, int slot)
{
    // 248 is 4 x 62, one band of 62 per degree; degree 1, entity type 5, slot 0 gives 67.
    return entityType + 62 * degree + 248 * slot;
}

// Only the buffers are deleted, not their GL names; the window's destructor runs first and
// releases those when it can.
OrvSceneRegistry::~OrvSceneRegistry()
{
    for (OrvBufferObject* b : buffers)
        delete b;
}

// The bare registry has no GL, so nothing is released; removeObject calls this before it deletes
// each buffer.
void OrvSceneRegistry::releaseBufferNames(OrvBufferObject*) { }

void OrvSceneRegistry::addObject(OrvDrawObject* obj)
{
    if (!obj)
        return;
    // Membership is judged by buffers alone, so an object entered only by insertEntry still gets a
    // buffer here and a second entry in objects.
    if (buffers.contains(obj)) {
        if (obj->type != ORV_DRAW_CUTPLANE)
            std::cout << " warning : addObject: object " << static_cast<const void*>(obj)
                      << " of type " << drawTypeName(obj->type) << " already in scene "
                      << std::endl;
        return;
    }
    // release() hands the new buffer to buffers, which owns it until removeObject or the
    // destructor.
    buffers.insert(obj, createBufferObject(obj).release());
    insertEntry(obj);
}

// QMultiHash puts the newest value first under a key, which is why findObject returns the object
// added last. operator[] creates the draw-type entry when it is missing.
void OrvSceneRegistry::insertEntry(OrvDrawObject* obj) { objects[obj->type].insert(obj->ref, obj); }

void OrvSceneRegistry::removeObject(OrvDrawObject* obj)
{
    if (!obj)
        return;
    auto it = buffers.find(obj);
    if (it == buffers.end()) {
        std::cout << " warning : removeObject: object " << static_cast<const void*>(obj)
                  << " of type " << drawTypeName(obj->type) << " is not present in the scene "
                  << std::endl;
        return;
    }
    OrvBufferObject* buffer = it.value();
    buffers.erase(it);
    if (buffer) {
        releaseBufferNames(buffer);
        delete buffer;
    }
    // Removes only this object's pair; other objects under the same reference stay, as does the
    // draw-type entry even when it is now empty.
    objects[obj->type].remove(obj->ref, obj);
}

void OrvSceneRegistry::setPalette(OrvDrawPalette* pal)
{
    palette = pal;
    // The pointer is stored even when addObject ignores pal as null or as a duplicate.
    addObject(pal);
}

OrvDrawObject* OrvSceneRegistry::findObject(int type, int ref) const
{
    // find rather than operator[], so a lookup never creates a draw-type entry.
    auto it = objects.find(type);
    if (it == objects.end())
        return nullptr;
    return it->value(ref, nullptr);
}

static bool storable(int degree, int slot) { return degree >= 1 && degree <= 4 && slot >= 0; }

void OrvSceneRegistry::registerCutTriangleObject(int degree, int shape, int slot,
                                                 OrvDrawObject* obj)
{
    if (storable(degree, slot))
        cutTriangleObjects.insert(orv_CutKey(degree, shape, slot), obj);
}

void OrvSceneRegistry::registerCutQuadObject(int degree, int shape, int slot, OrvDrawObject* obj)
{
    if (storable(degree, slot))
        cutQuadObjects.insert(orv_CutKey(degree, shape, slot), obj);
}

void OrvSceneRegistry::registerSrfTriangleObject(int degree, int shape, int slot,
                                                 OrvDrawObject* obj)
{
    if (storable(degree, slot))
        srfTriangleObjects.insert(orv_CutKey(degree, shape, slot), obj);
}

void OrvSceneRegistry::registerSrfQuadObject(int degree, int shape, int slot, OrvDrawObject* obj)
{
    if (storable(degree, slot))
        srfQuadObjects.insert(orv_CutKey(degree, shape, slot), obj);
}

void OrvSceneRegistry::registerSurfaceObject(int degree, int entityType, int slot,
                                             OrvDrawObject* obj)
{
    if (storable(degree, slot))
        surfaceObjects.insert(orv_SurfaceKey(degree, entityType, slot), obj);
}
