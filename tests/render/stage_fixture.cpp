// Fixture of the GL tests of the stage files.
#include "stage_fixture.h"

#include <map>
#include <string>

#include "stage_programs.h"

// Called by the destructor and by move assignment. Does nothing without a buffer or GL functions,
// as for an element whose object could not be made.
void TestElement::release()
{
    if (buffer && gl)
        buffer->releaseGL(gl);
}

TestElement& TestElement::operator=(TestElement&& other)
{
    // Without the self check, release() would free the GL objects of the very buffer being kept.
    if (this != &other) {
        release();
        object = std::move(other.object);
        buffer = std::move(other.buffer);
        // gl moves with the buffer, so a later release uses the functions the buffer was uploaded
        // with. other's buffer pointer is left null, so its destructor frees nothing.
        gl = other.gl;
    }
    return *this;
}

GLSLProgram& StageFixture::program(const char* name, int width, int height)
{
    // Programs live as long as the shared context (the whole binary); the
    // GL objects are never deleted, like the viewer's.
    static std::map<std::string, std::unique_ptr<GLSLProgram>> built;
    // operator[] inserts a null entry on the first use of a name, so each name is built at most
    // once, even when it is not in the table.
    std::unique_ptr<GLSLProgram>& p = built[name];
    if (!p) {
        p.reset(new GLSLProgram);
        p->setFunctions(gl);
        const SceneProgram* s = findStageProgram(name);
        EXPECT_NE(s, nullptr) << name;
        if (s)
            buildStageProgram(*p, *s);
    }
    p->use();
    setPlainUniforms(*p, width, height);
    return *p;
}

TestElement StageFixture::element(int drawType, const std::vector<float>& xyz, int nElt)
{
    // Default indices number the nodes in order: for a type with k = 3 and nElt = 2 they are 0..5,
    // and element 1 uses 3, 4 and 5.
    const int k = DrawTypeNodeCount[drawType];
    std::vector<unsigned> idx(static_cast<size_t>(k) * nElt);
    for (size_t i = 0; i < idx.size(); i++)
        idx[i] = static_cast<unsigned>(i);
    return element(drawType, xyz, nElt, idx);
}

TestElement StageFixture::element(int drawType, const std::vector<float>& xyz, int nElt,
                                  const std::vector<unsigned>& idx)
{
    TestElement e;
    e.gl = gl;
    // Output of createDrawObject, such as its warning for a type without a class, is captured and
    // dropped.
    testing::internal::CaptureStdout();
    e.object = createDrawObject(drawType, 1);
    testing::internal::GetCapturedStdout();
    EXPECT_NE(e.object, nullptr) << drawType;
    if (!e.object)
        return e;
    e.buffer = createBufferObject(e.object.get());
    EXPECT_NE(e.buffer, nullptr) << drawType;
    if (e.buffer)
        e.buffer->updateVao(gl, static_cast<int>(xyz.size() / 3), xyz.data(), nElt, idx.data());
    return e;
}

void StageFixture::attachField(TestElement& e, OrvDrawPalette* palette, int degree,
                               const std::vector<float>& values)
{
    // e must hold a buffer.
    e.buffer->palette = palette;
    e.buffer->solDeg = degree;
    e.buffer->setupTextures(gl, static_cast<int>(values.size()), values.data());
}

int StageFixture::draw(TestElement& e, GLSLProgram& p)
{
    return e.buffer ? e.buffer->render(0, e.object.get(), gl, &p) : 0;
}

unsigned StageFixture::generated(TestElement& e, GLSLProgram& p)
{
    return countPrimitives(gl, [&] { draw(e, p); });
}
