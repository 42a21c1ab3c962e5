// The object registry on its own: keys, registration rules and warnings.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "render/bufferobject.h"
#include "render/drawobject.h"
#include "render/palette.h"
#include "scene/registry.h"

namespace {

// Formats an address the way operator<< prints a const void*, so the expected warning text can be
// built from the object's own address.
std::string pointer(const void* p)
{
    std::ostringstream s;
    s << p;
    return s.str();
}

TEST(RegistryKeys, CutAndSurfaceKeysDoNotCollide)
{
    EXPECT_EQ(orv_CutKey(1, 3, 0), 7);
    EXPECT_EQ(orv_CutKey(4, 0, 0), 16);
    EXPECT_EQ(orv_CutKey(1, 0, 1), 20);
    EXPECT_EQ(orv_SurfaceKey(2, 12, 3), 880);
    // Every (shape, degree) of one slot has its own key, and slots do not meet.
    std::set<int> seen;
    for (int slot = 0; slot < 3; slot++)
        for (int degree = 1; degree <= 4; degree++)
            for (int shape = 0; shape < 4; shape++)
                EXPECT_TRUE(seen.insert(orv_CutKey(degree, shape, slot)).second);
}

TEST(Registry, AddingTwiceKeepsOneBufferAndWarnsOnce)
{
    OrvSceneRegistry reg;
    OrvDrawTriangle tri(3);
    OrvDrawCutPlane plane(0);
    testing::internal::CaptureStdout();
    reg.addObject(&tri);
    OrvBufferObject* first = reg.bufferOf(&tri);
    // A second add of the same triangle must print the one warning and leave its first buffer in
    // place.
    reg.addObject(&tri);
    reg.addObject(&plane);
    reg.addObject(&plane); // cut planes are added again every load, silently
    // A null object adds nothing and prints nothing: the captured output holds the triangle's
    // warning alone and the buffer count stays 2.
    reg.addObject(nullptr);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, " warning : addObject: object " + pointer(&tri) +
                       " of type Triangle  already in scene \n");
    EXPECT_EQ(reg.bufferOf(&tri), first);
    EXPECT_NE(dynamic_cast<OrvBufferTriangle*>(first), nullptr);
    // One buffer per distinct object, the triangle's and the plane's, so neither repeat adds
    // another.
    EXPECT_EQ(reg.buffers.size(), 2);
    // Objects are kept by type, then by reference; a count of 1 shows the repeated add did not
    // insert a second entry.
    EXPECT_EQ(reg.objects[ORV_DRAW_TRIANGLE].count(3), 1);
}

TEST(Registry, ObjectsSharingTypeAndReferenceAreAllKept)
{
    OrvSceneRegistry reg;
    OrvDrawCutPlane a(0), b(0), c(0);
    reg.addObject(&a);
    reg.addObject(&b);
    reg.addObject(&c);
    EXPECT_EQ(reg.findObject(ORV_DRAW_CUTPLANE, 0), &c); // the one added last
    // Values of one key come back newest first, so the list runs c, b, a.
    EXPECT_EQ(reg.objects[ORV_DRAW_CUTPLANE].values(0), (QList<OrvDrawObject*>{&c, &b, &a}));
    // Removing any one of them, whatever its position, removes it alone.
    for (OrvDrawObject* gone : {static_cast<OrvDrawObject*>(&b), static_cast<OrvDrawObject*>(&c)}) {
        reg.removeObject(gone);
        EXPECT_FALSE(reg.objects[ORV_DRAW_CUTPLANE].values(0).contains(gone));
        EXPECT_FALSE(reg.buffers.contains(gone));
    }
    EXPECT_EQ(reg.objects[ORV_DRAW_CUTPLANE].values(0), (QList<OrvDrawObject*>{&a}));
    EXPECT_EQ(reg.findObject(ORV_DRAW_TRIANGLE, 0), nullptr);
}

TEST(Registry, RemovingAnAbsentObjectWarnsAndChangesNothing)
{
    OrvSceneRegistry reg;
    OrvDrawQuad quad(1), other(1);
    reg.addObject(&other);
    // Round 0 removes an object never added; the add and remove at the end of the round make round
    // 1 remove one already removed.
    for (int round = 0; round < 2; round++) { // never added, then already removed
        SCOPED_TRACE(round);
        testing::internal::CaptureStdout();
        reg.removeObject(&quad);
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  " warning : removeObject: object " + pointer(&quad) +
                      " of type Quadrilateral  is not present in the scene \n");
        // The failed removal leaves the other quad, its single buffer and its lookup untouched.
        EXPECT_EQ(reg.buffers.size(), 1);
        EXPECT_EQ(reg.findObject(ORV_DRAW_QUAD, 1), &other);
        reg.addObject(&quad);
        reg.removeObject(&quad);
    }
}

TEST(Registry, RemovalKeepsTheTypeEntryTheSolutionAndTheRegisters)
{
    OrvSceneRegistry reg;
    OrvDrawSrfTriangleP2 face(5);
    OrvDrawSolution sol(5);
    reg.addObject(&face);
    reg.solutionOf[&face] = &sol;
    reg.registerSrfTriangleObject(2, 0, 1, &face);
    reg.removeObject(&face);
    EXPECT_TRUE(reg.objects.contains(ORV_DRAW_SRFTRIANGLEP2)); // the frame still builds its program
    EXPECT_TRUE(reg.objects[ORV_DRAW_SRFTRIANGLEP2].isEmpty());
    // Removal does not clear the object's solution mapping.
    EXPECT_EQ(reg.solutionOf.value(&face), &sol);
    // The register entry under key (2, 0, 1) still points at the removed face.
    EXPECT_EQ(reg.srfTriangleObjects.value(orv_CutKey(2, 0, 1)), &face);
}

TEST(Registry, RegistersRefuseBadDegreesAndSlotsAndReplaceByKey)
{
    OrvSceneRegistry reg;
    OrvDrawCutTriangle a(1), b(2);
    // Degrees 0 and 5, slot -1 and a surface of degree 5 are each refused, so both maps stay
    // empty.
    reg.registerCutTriangleObject(0, 0, 0, &a);
    reg.registerCutTriangleObject(5, 0, 0, &a);
    reg.registerCutTriangleObject(1, 0, -1, &a);
    reg.registerSurfaceObject(5, 4, 0, &a);
    EXPECT_TRUE(reg.cutTriangleObjects.isEmpty());
    EXPECT_TRUE(reg.surfaceObjects.isEmpty());
    reg.registerCutTriangleObject(1, 2, 0, &a);
    // A second object under the same key replaces the first rather than adding an entry.
    reg.registerCutTriangleObject(1, 2, 0, &b);
    EXPECT_EQ(reg.cutTriangleObjects.size(), 1);
    EXPECT_EQ(reg.cutTriangleObjects.value(orv_CutKey(1, 2, 0)), &b);
    // Each register has its own map.
    reg.registerCutQuadObject(1, 2, 0, &a);
    reg.registerSrfQuadObject(1, 2, 0, &a);
    reg.registerSurfaceObject(1, 4, 0, &a);
    EXPECT_EQ(reg.cutQuadObjects.value(orv_CutKey(1, 2, 0)), &a);
    EXPECT_EQ(reg.srfQuadObjects.value(orv_CutKey(1, 2, 0)), &a);
    EXPECT_EQ(reg.surfaceObjects.value(orv_SurfaceKey(1, 4, 0)), &a);
    EXPECT_EQ(reg.cutTriangleObjects.value(orv_CutKey(1, 2, 0)), &b);
}

TEST(Registry, PaletteIsStoredAndRegisteredWithTheBarBuffer)
{
    OrvSceneRegistry reg;
    OrvDrawPalette pal;
    reg.setPalette(&pal);
    EXPECT_EQ(reg.palette, &pal);
    // Setting the palette both stores the pointer and registers a palette buffer for it.
    EXPECT_NE(dynamic_cast<OrvBufferPalette*>(reg.bufferOf(&pal)), nullptr);
}

TEST(Registry, TypesWithoutABufferClassAreRegisteredWithoutOne)
{
    OrvSceneRegistry reg;
    OrvDrawObject normals(ORV_DRAW_NORMALATVERTEX, 0);
    reg.addObject(&normals);
    // The object has an entry whose buffer is null, so contains() tells a registered object from
    // an absent one where bufferOf() cannot.
    EXPECT_TRUE(reg.buffers.contains(&normals));
    EXPECT_EQ(reg.bufferOf(&normals), nullptr);
    reg.removeObject(&normals);
    EXPECT_FALSE(reg.buffers.contains(&normals));
}

} // namespace
