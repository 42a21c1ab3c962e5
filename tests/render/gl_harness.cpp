// Real-GL test harness.
#include "gl_harness.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QSurfaceFormat>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

// Both objects live for the whole process and are never deleted.
static QGuiApplication* g_app = nullptr;
static GLHarness* g_harness = nullptr;

void ensureGuiApplication()
{
    // An application created elsewhere is reused as is.
    if (QGuiApplication::instance())
        return;
    // The software rasteriser draws in the calling thread: no driver threads
    // are left running when the leak checker stops the process at exit.
    setenv("LP_NUM_THREADS", "0", 0);
    // Static storage, because the application keeps using argc and argv after its constructor
    // returns.
    static int argc = 1;
    static char name[] = "render_gl_tests";
    static char* argv[] = {name, nullptr};
    // Lives as long as the process, like the shared context: tearing either
    // down unloads the driver, after which its allocations cannot be told
    // apart from ours by the leak checker.
    g_app = new QGuiApplication(argc, argv);
}

GLHarness& GLHarness::instance()
{
    // Created on first use. A harness whose setup failed is still returned, with m_failure set and
    // gl() null.
    if (!g_harness)
        g_harness = new GLHarness;
    // Made current again on every call, so this context is current for whatever the test draws
    // next.
    if (g_harness->m_context)
        g_harness->m_context->makeCurrent(g_harness->m_surface);
    return *g_harness;
}

GLHarness::GLHarness()
{
    ensureGuiApplication();
    QSurfaceFormat format;
    // Version 4.5 is requested, but only a major version of at least 4 is checked below, and the
    // tests use the 4.0 core functions.
    format.setVersion(4, 5);
    format.setProfile(QSurfaceFormat::CoreProfile);
    format.setDepthBufferSize(24);
    m_surface = new QOffscreenSurface;
    m_surface->setFormat(format);
    m_surface->create();
    m_context = new QOpenGLContext;
    m_context->setFormat(format);
    // Each early return leaves m_gl null, so ok() is false and GLTest::SetUp fails with this text.
    if (!m_context->create()) {
        m_failure = "no OpenGL context could be created";
        return;
    }
    if (!m_context->makeCurrent(m_surface)) {
        m_failure = "the OpenGL context could not be made current";
        return;
    }
    if (m_context->format().majorVersion() < 4) {
        m_failure = "the OpenGL context is older than 4.0";
        return;
    }
    m_gl = m_context->versionFunctions<QOpenGLFunctions_4_0_Core>();
    if (!m_gl || !m_gl->initializeOpenGLFunctions()) {
        m_gl = nullptr;
        m_failure = "no OpenGL 4.0 core functions";
    }
}

void GLHarness::makeFramebuffer(int width, int height)
{
    // A framebuffer of the same size is kept. Otherwise the old framebuffer and its two
    // renderbuffers are deleted before new ones are made.
    if (m_fbo && width == m_width && height == m_height)
        return;
    if (m_fbo) {
        m_gl->glDeleteFramebuffers(1, &m_fbo);
        m_gl->glDeleteRenderbuffers(1, &m_colour);
        m_gl->glDeleteRenderbuffers(1, &m_depth);
    }
    m_width = width;
    m_height = height;
    m_gl->glGenFramebuffers(1, &m_fbo);
    m_gl->glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
    m_gl->glGenRenderbuffers(1, &m_colour);
    m_gl->glBindRenderbuffer(GL_RENDERBUFFER, m_colour);
    m_gl->glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    m_gl->glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                    m_colour);
    m_gl->glGenRenderbuffers(1, &m_depth);
    m_gl->glBindRenderbuffer(GL_RENDERBUFFER, m_depth);
    m_gl->glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT32F, width, height);
    m_gl->glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_depth);
    // Only the renderbuffer is unbound; the framebuffer stays bound for beginFrame.
    m_gl->glBindRenderbuffer(GL_RENDERBUFFER, 0);
}

void GLHarness::beginFrame(int width, int height, const float c[4])
{
    makeFramebuffer(width, height);
    m_gl->glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
    m_gl->glViewport(0, 0, width, height);
    m_gl->glClearColor(c[0], c[1], c[2], c[3]);
    m_gl->glClearDepth(1.0);
    m_gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

std::vector<uint8_t> GLHarness::readPixels()
{
    // Sized from the last framebuffer made; before any frame the vector is empty.
    std::vector<uint8_t> px(static_cast<size_t>(m_width) * m_height * 4);
    if (!m_fbo)
        return px;
    m_gl->glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
    // A pack alignment of 1 makes the rows tightly packed, so a row is exactly 4*m_width bytes.
    m_gl->glPixelStorei(GL_PACK_ALIGNMENT, 1);
    m_gl->glReadPixels(0, 0, m_width, m_height, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    return px;
}

void GLHarness::pixel(int x, int y, uint8_t rgba[4])
{
    m_gl->glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
    m_gl->glPixelStorei(GL_PACK_ALIGNMENT, 1);
    m_gl->glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}

std::string GLHarness::saveFrame(const std::string& name)
{
    if (!m_fbo || m_width < 1 || m_height < 1)
        return "";
    std::vector<uint8_t> px = readPixels();
    // The result is not checked; a folder that already exists is fine.
    mkdir(BELUNE_TEST_FRAME_DIR, 0755);
    const std::string path = std::string(BELUNE_TEST_FRAME_DIR) + "/" + name + ".png";
    // GL rows start at the bottom: write them top first with a negative stride.
    const int stride = 4 * m_width;
    // For width 4 and height 2, the stride is 16 and last points at byte 16. The writer then steps
    // back 16 bytes per row, so the top row comes out first.
    const uint8_t* last = px.data() + static_cast<size_t>(stride) * (m_height - 1);
    if (!stbi_write_png(path.c_str(), m_width, m_height, 4, last, -stride)) {
        fprintf(stderr, "ERROR: could not write test frame %s\n", path.c_str());
        return "";
    }
    return path;
}

void GLTest::SetUp()
{
    harness = &GLHarness::instance();
    ASSERT_TRUE(harness->ok()) << harness->failure();
    gl = harness->gl();
    // Drains errors left over from earlier calls, so the check in TearDown only sees this test's
    // errors.
    while (gl->glGetError() != GL_NO_ERROR) { }
}

void GLTest::TearDown()
{
    // gl is still null when SetUp stopped early; there is nothing to check or reset then.
    if (!gl)
        return;
    EXPECT_EQ(gl->glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "GL error after the test";
    if (framed && HasFailure()) {
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        // Parameterised test names contain '/', which would otherwise make the frame name a path.
        for (char& ch : name)
            if (ch == '/')
                ch = '_';
        const std::string path = harness->saveFrame(name);
        if (!path.empty())
            fprintf(stderr, "frame saved as %s\n", path.c_str());
    }
    // Unbinds the framebuffer and the program so that the next test starts from the default state.
    gl->glBindFramebuffer(GL_FRAMEBUFFER, 0);
    gl->glUseProgram(0);
}
