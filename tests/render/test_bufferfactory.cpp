// The buffer-object factory and the defaults of the base class (no GL).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "render/bufferobject.h"
#include "render/drawobject.h"
#include "render/palette.h"

namespace {

// Codes from -2 to 63 go past both ends of the class table, so negative and out-of-range types
// must also give no buffer.
TEST(BufferFactory, ClassOfEveryDrawType)
{
    // Class printed by printType and the draw types it serves; no class for
    // every other type.
    const struct {
        const char* name;
        std::vector<int> types;
    } classes[] = {{"OrvBufferPoint", {0, 1, 10}},
                   {"OrvBufferEdge", {2}},
                   {"OrvBufferEdgeP2", {3}},
                   {"OrvBufferEdgeP3", {4}},
                   {"OrvBufferEdgeP4", {35}},
                   {"OrvBufferIsoLine", {9}},
                   {"OrvBufferTriangle", {6, 38, 46, 54}},
                   {"OrvBufferTriangleP2", {7, 39, 47, 55}},
                   {"OrvBufferTriangleP3", {8, 40, 48, 56}},
                   {"OrvBufferTriangleP4", {36, 41, 49, 57}},
                   {"OrvBufferQuad", {11, 42, 50, 58}},
                   {"OrvBufferQuadQ2", {12, 43, 51, 59}},
                   {"OrvBufferQuadQ3", {13, 44, 52, 60}},
                   {"OrvBufferQuadQ4", {37, 45, 53, 61}},
                   {"OrvBufferCutPlane", {30}},
                   {"OrvBufferSolution", {31}},
                   {"OrvBufferPalette", {32}},
                   {"OrvBufferPatch", {33}}};
    // An empty name marks a type in no row, for which the factory must return null.
    auto expected = [&](int t) -> std::string {
        for (const auto& c : classes)
            for (int type : c.types)
                if (type == t)
                    return c.name;
        return "";
    };
    int made = 0;
    for (int t = -2; t < 64; t++) {
        SCOPED_TRACE(t);
        // Any object will do: the factory reads only the type.
        OrvDrawObject obj(t, 0);
        std::unique_ptr<OrvBufferObject> buf(createBufferObject(&obj));
        const std::string want = expected(t);
        if (want.empty()) {
            EXPECT_EQ(buf, nullptr);
            continue;
        }
        ASSERT_NE(buf, nullptr);
        made++;
        testing::internal::CaptureStdout();
        buf->printType();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), want + "\n");
        // A fresh buffer has an inverted box, with minimum +HUGE_VAL and maximum -HUGE_VAL.
        EXPECT_EQ(buf->nbrVertices, 0);
        EXPECT_EQ(buf->nbrElements, 0);
        EXPECT_EQ(buf->vaoHandle, 0u);
        EXPECT_EQ(buf->palette, nullptr);
        EXPECT_EQ(buf->box[0], HUGE_VAL);
        EXPECT_EQ(buf->box[1], -HUGE_VAL);
    }
    // 44 is the sum of the table's type lists: 8 for points, edges and iso-lines, 16 each for the
    // triangle and quadrilateral classes, and 4 single types.
    EXPECT_EQ(made, 44);
    EXPECT_EQ(createBufferObject(nullptr), nullptr);
}

// The solution's buffer prints the base message for both updateVao forms, and its render returns
// 0. The triangle buffer still prints it for the six-argument form.
TEST(BufferFactory, FormsNotOverriddenSayWhatHappened)
{
    OrvDrawSolution sol(0);
    std::unique_ptr<OrvBufferObject> buf(createBufferObject(&sol));
    ASSERT_NE(buf, nullptr);
    const float xyz[3] = {0, 0, 0};
    const unsigned idx[1] = {0};
    testing::internal::CaptureStdout();
    buf->updateVao(nullptr, 1, xyz, 1, idx);
    buf->updateVao(nullptr, 1, xyz, xyz, 1, idx);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              " Virtual function called !!!! \n Virtual function called !!!! \n");
    EXPECT_EQ(buf->render(0, &sol, nullptr, nullptr), 0);
    OrvBufferTriangle tri;
    testing::internal::CaptureStdout();
    tri.updateVao(nullptr, 1, xyz, xyz, 1, idx);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), " Virtual function called !!!! \n");
}

TEST(BufferBox, SettersAndComputedBoxes)
{
    OrvBufferTriangle b;
    const double box[6] = {1, 2, 3, 4, 5, 6};
    b.setBox(box);
    for (int i = 0; i < 6; i++)
        EXPECT_EQ(b.box[i], box[i]);
    const double pts[9] = {1, -2, 3, 4, 5, -6, 0, 0, 0};
    // The box is laid out as x min, x max, y min, y max, z min, z max, and it is rebuilt from the
    // points alone. The points (1,-2,3), (4,5,-6) and (0,0,0) give 0..4, -2..5 and -6..3, even
    // though the earlier z max of 6 was larger.
    b.computeBox(3, pts);
    const double want[6] = {0, 4, -2, 5, -6, 3};
    for (int i = 0; i < 6; i++)
        EXPECT_EQ(b.box[i], want[i]) << i;
    b.computeBox(0, pts); // unchanged
    // A null array of points is ignored in the same way as a zero count.
    b.computeBox(3, static_cast<const double*>(nullptr));
    for (int i = 0; i < 6; i++)
        EXPECT_EQ(b.box[i], want[i]) << i;
    const float fpts[6] = {2, 2, 2, -1, 7, 0.5f};
    // The float points (2,2,2) and (-1,7,0.5) give x -1..2, y 2..7 and z 0.5..2.
    b.computeBox(2, fpts);
    const double fwant[6] = {-1, 2, 2, 7, 0.5, 2};
    for (int i = 0; i < 6; i++)
        EXPECT_EQ(b.box[i], fwant[i]) << i;
    const float xy[4] = {3, 4, -3, 8};
    // The 2D form sets only x and y: (3,4) and (-3,8) give x -3..3 and y 4..8.
    b.computeBox2D(2, xy);
    EXPECT_EQ(b.box[0], -3);
    EXPECT_EQ(b.box[3], 8);
    EXPECT_EQ(b.box[4], 0.5); // z untouched
    const double p[3] = {9, 8, 7};
    b.setBoxFromPoint(p);
    // A single point gives a degenerate box whose min and max are equal on each axis.
    const double pwant[6] = {9, 9, 8, 8, 7, 7};
    for (int i = 0; i < 6; i++)
        EXPECT_EQ(b.box[i], pwant[i]) << i;
    // A null point leaves the box at the last point.
    b.setBoxFromPoint(nullptr);
    EXPECT_EQ(b.box[0], 9);
}

TEST(BufferBox, TriplesCompareBySmallestEntry)
{
    const int a[3] = {5, 2, 9}, b[3] = {7, 4, 3}, c[3] = {2, 8, 6};
    // The smallest entries are 2, 3 and 2. So a comes before b, b comes after a, and a ties with c
    // even though every other entry differs.
    EXPECT_EQ(OrvBufferObject::compareTriples(a, b), -1);
    EXPECT_EQ(OrvBufferObject::compareTriples(b, a), 1);
    EXPECT_EQ(OrvBufferObject::compareTriples(a, c), 0);
}

} // namespace
