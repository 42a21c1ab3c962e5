// The lighting defaults that go with the camera.
#include <gtest/gtest.h>

#include <climits>

#include "render/renderstate.h"
#include "scene/camera.h"

namespace {

// A reference's material differs from the plain one by its diffuse colour
// only: the reference colour of |ref| mod 9, with alpha 0.
TEST(Lighting, MaterialOfAReferenceTakesItsColour)
{
    SceneMaterial plain;
    defaultMaterial(plain);
    EXPECT_EQ(plain.diffuse, QVector4D(0.6f, 0.6f, 0.6f, 1));
    EXPECT_EQ(plain.shininess, 200.0f);
    const struct {
        int ref, index;
    } cases[] = {{0, 0}, {4, 4}, {13, 4}, {-13, 4}, {INT_MIN, 2}, {INT_MAX, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ref);
        SceneMaterial m;
        defaultMaterial(m, c.ref);
        const float* rgb = ReferenceColors[c.index];
        EXPECT_EQ(m.diffuse, QVector4D(rgb[0], rgb[1], rgb[2], 0));
        EXPECT_EQ(m.ambient, plain.ambient);
        EXPECT_EQ(m.specular, plain.specular);
        EXPECT_EQ(m.shininess, plain.shininess);
    }
}

} // namespace
