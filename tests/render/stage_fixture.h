// Fixture of the GL tests of the stage files: the programs of the bundle,
// built once per test binary, and single draw objects with their buffer,
// drawn the way the scene window draws them (program current, uniforms set
// by the test, then the buffer's render).
#ifndef BELUNE_TESTS_RENDER_STAGE_FIXTURE_H
#define BELUNE_TESTS_RENDER_STAGE_FIXTURE_H

#include <memory>
#include <vector>

#include "gl_harness.h"
#include "render/bufferobject.h"
#include "render/drawobject.h"
#include "render/glslprogram.h"
#include "render/palette.h"

// One draw object and the buffer object that uploads and draws it.
struct TestElement {
    std::unique_ptr<OrvDrawObject> object;
    std::unique_ptr<OrvBufferObject> buffer;
    QOpenGLFunctions_4_0_Core* gl = nullptr;
    TestElement() = default;
    TestElement(TestElement&&) = default;
    TestElement& operator=(TestElement&& other);
    ~TestElement() { release(); }
    void release(); // frees the buffer's GL objects
};

class StageFixture : public GLTest {
protected:
    // The named program of the bundle (built on first use, kept for the
    // whole binary), made current with the plain uniforms of a
    // width x height frame (stage_programs.h).
    GLSLProgram& program(const char* name, int width, int height);

    // A draw object of drawType holding nElt elements whose nodes are the
    // vertices xyz (3 floats each) in order: element e uses vertices
    // e * k .. e * k + k - 1, k the nodes per element of the type.
    TestElement element(int drawType, const std::vector<float>& xyz, int nElt = 1);
    // Same, with explicit 0-based indices.
    TestElement element(int drawType, const std::vector<float>& xyz, int nElt,
                        const std::vector<unsigned>& idx);

    // Attaches a field: palette (kept by the caller), degree and control
    // values, as attaching a solution does.
    void attachField(TestElement& e, OrvDrawPalette* palette, int degree,
                     const std::vector<float>& values);

    // Draws the element with the program current; returns what render returns.
    int draw(TestElement& e, GLSLProgram& p);

    // Primitives generated while drawing the element.
    unsigned generated(TestElement& e, GLSLProgram& p);
};

#endif
