// The picking report of the mesh viewer: its lines for every kind of picked
// object, and what it remembers for the key "V" (no window needed).
#include <gtest/gtest.h>

#include <sstream>

#include "app/pickreport.h"
#include "render/drawobject.h"
#include "render/drawtypes.h"
#include "render/typetables.h"
#include "scratchdir.h"

namespace {

// Six vertices with references 1 to 6; three triangles of references 7, 3,
// 3; one P2 triangle; two tetrahedra.
const char kMesh[] = "MeshVersionFormatted 2\nDimension 3\n"
                     "Vertices\n6\n0 0 0 1\n1 0 0 2\n0 1 0 3\n0 0 1 4\n1 1 0 5\n0.5 0.5 0.5 6\n"
                     "Triangles\n3\n1 2 3 7\n2 5 3 3\n1 2 4 3\n"
                     "TrianglesP2\n1\n1 2 3 5 4 6 9\n"
                     "Tetrahedra\n2\n1 2 3 4 5\n2 5 3 6 5\n"
                     "End\n";

// Each test gets the same mesh: SetUp writes kMesh and opens it, and a failed open stops the test
// before any pick, with the status in the message.
class PickReport : public ScratchDir {
protected:
    void SetUp() override
    {
        ScratchDir::SetUp();
        writeFile("pick.mesh", kMesh);
        OrvStatus st;
        orv_NewInterface(&mesh);
        ASSERT_EQ(orv_OpenMesh(mesh, "pick.mesh", st), 0) << st;
    }
    void TearDown() override
    {
        // The interface is released before ScratchDir's own teardown.
        orv_FreeInterface(&mesh);
        ScratchDir::TearDown();
    }
    OrvObject* mesh = nullptr;
};

TEST_F(PickReport, LinesOfEveryKind)
{
    // type and ref select the drawn group, and index a position within it counted from 0. The
    // triangles of reference 3 are numbers 2 and 3, so index 1 reports triangle 3 [1, 2, 4]. Index
    // 2 is outside that group, and reference 4 has no triangles at all.
    struct Case {
        const char* name;
        int type, ref, index;
        // Each triple is an entity type (7 is reported as a tetrahedron), a 1-based element number
        // and a face counted from 0. With index 1, the triple 7, 2, 1 gives face 2 of tetrahedron
        // 2. A face value of 1000 marks a capping subelement. An element past the two tetrahedra,
        // or an index past the triples, is an error.
        std::vector<int> parents; // one triple per entity for faces of volume elements
        const char* lines;
        int element, rememberedType; // what is remembered (unchanged: 0, -1)
    } cases[] = {
        {"vertex with its own reference",
         ORV_DRAW_VERTEX,
         0,
         5,
         {},
         "Vertex number 6 picked\nwhose coordinates are [0.5, 0.5, 0.5]\nReference 6\n",
         6,
         ORV_DRAW_VERTEX},
        {"second triangle of reference 3",
         ORV_DRAW_TRIANGLE,
         3,
         1,
         {},
         "Triangle number 3 picked\nwhose vertices are [1, 2, 4]\nReference 3\n",
         3,
         ORV_DRAW_TRIANGLE},
        {"P2 triangle: all six nodes",
         ORV_DRAW_TRIANGLEP2,
         9,
         0,
         {},
         "TriangleP2 number 1 picked\nwhose vertices are [1, 2, 3, 5, 4, 6]\nReference 9\n",
         1,
         ORV_DRAW_TRIANGLEP2},
        {"cut face with its parent",
         ORV_DRAW_CUTTRIANGLE,
         5,
         1,
         {7, 1, 0, 7, 2, 1},
         "Picking of face 2 of the following volume element: \nTetrahedron number 2\n"
         "whose vertices are [2, 5, 3, 6]\nReference 5\n",
         2,
         orv_EntityToDrawType(7)},
        {"cap face",
         ORV_DRAW_CUTTRIANGLE,
         0,
         0,
         {7, 1, 1000},
         "Picking of a capping subelement associated to the following volume element: \n"
         "Tetrahedron number 1\nwhose vertices are [1, 2, 3, 4]\nReference 0\n",
         1,
         orv_EntityToDrawType(7)},
        {"parent beyond the volume elements",
         ORV_DRAW_CUTTRIANGLE,
         0,
         0,
         {7, 9, 0},
         "error with a surface element deduced from volume\n",
         0,
         -1},
        {"face without a parent",
         ORV_DRAW_CUTTRIANGLE,
         0,
         3,
         {7, 1, 0},
         "error with a surface element deduced from volume\n",
         0,
         -1},
        {"index beyond its reference group",
         ORV_DRAW_TRIANGLE,
         3,
         2,
         {},
         "error with a picked element outside the mesh\n",
         0,
         -1},
        {"reference without a group",
         ORV_DRAW_TRIANGLE,
         4,
         0,
         {},
         "error with a picked element outside the mesh\n",
         0,
         -1},
        {"vertex beyond the mesh",
         ORV_DRAW_VERTEX,
         0,
         6,
         {},
         "error with a picked element outside the mesh\n",
         0,
         -1},
        {"scene-centre marker", ORV_DRAW_SCENECENTER, 1, 0, {}, "SceneCenter picked\n", 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<OrvDrawObject> obj = createDrawObject(c.type, c.ref);
        ASSERT_NE(obj, nullptr);
        if (!c.parents.empty()) {
            // One entity per triple, set before the parents are handed over.
            obj->nbrEntities = static_cast<int>(c.parents.size() / 3);
            obj->setParents(c.parents.data());
        }
        obj->pickedIndex = c.index;
        // A fresh memory for each case: its 0 and -1 stay when the report remembers nothing.
        PickMemory memory;
        std::ostringstream out;
        orv_ReportPicking(mesh, obj.get(), memory, out);
        EXPECT_EQ(out.str(), c.lines);
        EXPECT_EQ(memory.lastPickedElement, c.element);
        EXPECT_EQ(memory.lastPickedType, c.rememberedType);
    }
}

TEST_F(PickReport, NullObjectOrMeshPrintsNothing)
{
    std::unique_ptr<OrvDrawObject> obj = createDrawObject(ORV_DRAW_TRIANGLE, 3);
    obj->pickedIndex = 0;
    PickMemory memory;
    std::ostringstream out;
    // A null object, then a null mesh with a valid object: neither prints anything nor changes the
    // memory.
    orv_ReportPicking(mesh, nullptr, memory, out);
    orv_ReportPicking(nullptr, obj.get(), memory, out);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(memory.lastPickedElement, 0);
}

} // namespace
