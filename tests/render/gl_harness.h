// Real-GL test harness: one GL 4.5 core context per test binary, an
// off-screen single-sample framebuffer to draw into, pixel read-back and a
// PNG of the frame under the build folder when a pixel check fails.
#ifndef BELUNE_TESTS_RENDER_GL_HARNESS_H
#define BELUNE_TESTS_RENDER_GL_HARNESS_H

#include <gtest/gtest.h>

#include <QOpenGLFunctions_4_0_Core>
#include <cstdint>
#include <string>
#include <vector>

class QOpenGLContext;
class QOffscreenSurface;

// Creates the application object once (GL needs one) and returns it.
void ensureGuiApplication();

class GLHarness {
public:
    // The shared context, made current; null functions when GL is missing.
    static GLHarness& instance();

    QOpenGLFunctions_4_0_Core* gl() { return m_gl; }
    bool ok() const { return m_gl != nullptr; }
    std::string failure() const { return m_failure; }

    // Binds the test framebuffer (width x height, RGBA8, 32-bit float depth,
    // one sample), sets the viewport and clears to clearColour.
    void beginFrame(int width, int height, const float clearColour[4]);
    // Reads the whole framebuffer back, bottom row first, 4 bytes per pixel.
    std::vector<uint8_t> readPixels();
    // RGBA bytes of one pixel (x, y from the bottom-left corner).
    void pixel(int x, int y, uint8_t rgba[4]);
    // Writes the last frame read (or the current one) as
    // <build>/test-frames/<name>.png; returns the path, or "" on failure.
    std::string saveFrame(const std::string& name);
    int width() const { return m_width; }
    int height() const { return m_height; }

private:
    GLHarness();
    void makeFramebuffer(int width, int height);

    QOffscreenSurface* m_surface = nullptr;
    QOpenGLContext* m_context = nullptr;
    QOpenGLFunctions_4_0_Core* m_gl = nullptr;
    std::string m_failure;
    GLuint m_fbo = 0, m_colour = 0, m_depth = 0;
    int m_width = 0, m_height = 0;
};

// Fixture of the GL tests: skips nothing, fails clearly when there is no
// context; checks glGetError after each test; saves the frame of a test
// whose checks failed.
class GLTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    QOpenGLFunctions_4_0_Core* gl = nullptr;
    GLHarness* harness = nullptr;
    bool framed = false; // the test drew into the harness framebuffer
};

// Number of primitives that draw() generates, counted by a
// GL_PRIMITIVES_GENERATED query.
template <typename Draw>
GLuint countPrimitives(QOpenGLFunctions_4_0_Core* gl, Draw draw)
{
    GLuint query = 0;
    gl->glGenQueries(1, &query);
    gl->glBeginQuery(GL_PRIMITIVES_GENERATED, query);
    draw();
    gl->glEndQuery(GL_PRIMITIVES_GENERATED);
    GLuint count = 0;
    gl->glGetQueryObjectuiv(query, GL_QUERY_RESULT, &count);
    gl->glDeleteQueries(1, &query);
    return count;
}

#endif
