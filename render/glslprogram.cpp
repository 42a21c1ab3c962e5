// Shader program: compile, link, use and uniforms.
#include "render/glslprogram.h"

#include <QFile>
#include <QOpenGLContext>
#include <QOpenGLFunctions_4_0_Core>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>

#include "render/resources.h"

// Maps the stage constants taken by the compile methods to GL shader types. Any other value gives
// 0, which compileShaderFromString treats as a refusal before it creates a shader.
static GLenum stageType(int stage)
{
    switch (stage) {
    case Vertex:
        return GL_VERTEX_SHADER;
    case Fragment:
        return GL_FRAGMENT_SHADER;
    case Geometry:
        return GL_GEOMETRY_SHADER;
    case TessControl:
        return GL_TESS_CONTROL_SHADER;
    case TessEvaluation:
        return GL_TESS_EVALUATION_SHADER;
    default:
        return 0;
    }
}

// Info log of a shader or program object (empty when there is none); the
// query functions select which of the two.
using ObjectQuery = void (QOpenGLFunctions_4_0_Core::*)(GLuint, GLenum, GLint*);
using LogQuery = void (QOpenGLFunctions_4_0_Core::*)(GLuint, GLsizei, GLsizei*, GLchar*);

// GL's reported length counts the terminating zero, so length bytes hold the whole log. The buffer
// adds one more zero so the string built from it is terminated even if fewer bytes are written. A
// length of 0 or less skips the second query and gives an empty string.
static std::string infoLog(QOpenGLFunctions_4_0_Core* gl, GLuint object, ObjectQuery getiv,
                           LogQuery getLog)
{
    GLint length = 0;
    (gl->*getiv)(object, GL_INFO_LOG_LENGTH, &length);
    if (length <= 0)
        return std::string();
    std::vector<char> buffer(static_cast<size_t>(length) + 1, '\0');
    GLsizei written = 0;
    (gl->*getLog)(object, length, &written, buffer.data());
    return std::string(buffer.data());
}

// Deletes the program only while the context recorded in ensureProgram is current. Program names
// belong to a context, so under another context, or under none, the handle is left untouched.
GLSLProgram::~GLSLProgram()
{
    if (m_gl && m_handle > 0 && m_context && QOpenGLContext::currentContext() == m_context)
        m_gl->glDeleteProgram(static_cast<GLuint>(m_handle));
}

// A successful stat is the whole test. Any existing path counts, a directory included, and
// readability is not checked.
bool GLSLProgram::fileExists(const std::string& path) const
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// An uncached lookup. It returns 0 when there are no GL functions, whereas location returns -1 in
// that case.
int GLSLProgram::uniformLocation(const char* name)
{
    if (!m_gl)
        return 0;
    return m_gl->glGetUniformLocation(static_cast<GLuint>(m_handle), name);
}

// Creates the GL program on first need, so the compile methods need no separate setup call. A
// handle above 0 returns at once. If creation fails, m_handle stays 0 and the next call tries
// again.
bool GLSLProgram::ensureProgram()
{
    if (m_handle > 0)
        return true;
    m_handle = static_cast<int>(m_gl->glCreateProgram());
    // The context is recorded even when creation fails, and it is what the destructor later
    // compares against.
    m_context = QOpenGLContext::currentContext();
    if (m_handle == 0) {
        m_log = "Unable to create shader program.";
        return false;
    }
    return true;
}

// The steps run in order: GL functions, then the program, then the stage type, then the compile.
// The program must exist before the shader is created so that a successful shader has something to
// attach to.
bool GLSLProgram::compileShaderFromString(const std::string& source, int stage)
{
    if (!m_gl)
        return false;
    if (!ensureProgram())
        return false;
    const GLenum type = stageType(stage);
    if (type == 0)
        return false;
    const GLuint shader = m_gl->glCreateShader(type);
    const char* text = source.c_str();
    m_gl->glShaderSource(shader, 1, &text, nullptr);
    m_gl->glCompileShader(shader);
    GLint ok = GL_FALSE;
    m_gl->glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok) {
        // Flagged for deletion while attached: GL frees it with the program.
        m_gl->glAttachShader(static_cast<GLuint>(m_handle), shader);
        // A shader deleted while attached is only flagged; GL frees it when the program is
        // deleted. The caller therefore has no shader name to track.
        m_gl->glDeleteShader(shader);
        return true;
    }
    // The shader's log replaces m_log, which buildSequence prints on failure. The failed shader is
    // deleted without ever being attached, so the program is unchanged.
    m_log = infoLog(m_gl, shader, &QOpenGLFunctions_4_0_Core::glGetShaderiv,
                    &QOpenGLFunctions_4_0_Core::glGetShaderInfoLog);
    m_gl->glDeleteShader(shader);
    return false;
}

bool GLSLProgram::compileShaderFromFile(const char* path, int stage)
{
    // The existence check comes before the GL-function check, so a missing file reports "File not
    // found." even when there are no GL functions.
    if (!path || !fileExists(path)) {
        m_log = "File not found.";
        return false;
    }
    if (!m_gl)
        return false;
    if (!ensureProgram())
        return false;
    std::string text;
    // If fopen fails, text stays empty and the empty source is still passed to
    // compileShaderFromString, which decides the outcome.
    if (FILE* f = fopen(path, "rb")) {
        char chunk[4096];
        size_t n;
        // Reads in 4096-byte chunks until fread returns 0. The file size is not needed in advance,
        // and the bytes are appended unchanged.
        while ((n = fread(chunk, 1, sizeof(chunk), f)) > 0)
            text.append(chunk, n);
        fclose(f);
    }
    return compileShaderFromString(text, stage);
}

bool GLSLProgram::compileShaderFromResource(const QString& path, int stage)
{
    // Runs on every call, before the path is checked with QFile.
    orv_InitShaderResources();
    QFile file(path);
    if (!file.exists()) {
        m_log = "File not found.";
        return false;
    }
    if (!m_gl)
        return false;
    if (!ensureProgram())
        return false;
    QByteArray bytes;
    // If open fails, bytes stays empty and an empty source goes to the compiler.
    if (file.open(QIODevice::ReadOnly)) {
        bytes = file.readAll();
        file.close();
    }
    // The text ends at the first zero byte, if any.
    return compileShaderFromString(std::string(bytes.constData()), stage);
}

// Links at most once. After a success, a second call returns true at once without calling
// glLinkProgram. With no program created, meaning before any compile, it returns false and leaves
// m_log unchanged.
bool GLSLProgram::link()
{
    if (!m_gl)
        return false;
    if (m_linked)
        return true;
    if (m_handle <= 0)
        return false;
    const GLuint prog = static_cast<GLuint>(m_handle);
    m_gl->glLinkProgram(prog);
    GLint ok = GL_FALSE;
    m_gl->glGetProgramiv(prog, GL_LINK_STATUS, &ok);
    if (ok) {
        // m_linked gates both use() and the caching of uniform locations.
        m_linked = true;
        return true;
    }
    m_log = infoLog(m_gl, prog, &QOpenGLFunctions_4_0_Core::glGetProgramiv,
                    &QOpenGLFunctions_4_0_Core::glGetProgramInfoLog);
    return false;
}

// Does nothing until link has succeeded, so an unbuilt or failed program leaves whatever program
// was bound before.
void GLSLProgram::use()
{
    if (m_gl && m_handle >= 1 && m_linked)
        m_gl->glUseProgram(static_cast<GLuint>(m_handle));
}

// Ends the process after a failed stage of a build.
[[noreturn]] static void buildFailed(const char* format, const char* name, const char* path,
                                     const std::string& log)
{
    // Only the link step passes a null path, and its format has one %s fewer. The arguments
    // printed must match the format chosen.
    if (path)
        printf(format, name, path, log.c_str());
    else
        printf(format, name, log.c_str());
    fflush(stdout);
    exit(1);
}

// Shared sequence of the two build forms. Compile(path, stage) compiles one
// stage; a path is "given" when present(path).
template <typename Path, typename Present, typename Compile, typename Text>
static bool buildSequence(GLSLProgram& p, const char* name, const Path& vs, const Path& fs,
                          const Path& gs, const Path& tcs, const Path& tes, Present present,
                          Compile compile, Text text)
{
    // This is the only way to get false. Every other failure ends the process, so true means the
    // vertex and fragment stages compiled and the program linked.
    if (!p.hasFunctions())
        return false;
    // A missing vertex or fragment stage is fatal before anything is compiled.
    if (!present(vs) || !present(fs)) {
        printf("  GLSL programm error: %s: vertex and fragment shaders are mandatory to compile a "
               "GLSL programm \n",
               name);
        fflush(stdout);
        exit(1);
    }
    // Stages compile in a fixed order: vertex, tessellation control and evaluation, geometry, then
    // fragment. All of them attach to the same program before the single link.
    if (!compile(vs, Vertex))
        buildFailed("  GLSL programm error: %s: Vertex shader(%s) failed to compile !\n%s", name,
                    text(vs).c_str(), p.log());
    // Tessellation is compiled only when both of its stages are given. If just one is given,
    // neither is compiled and no message is printed.
    if (present(tcs) && present(tes)) {
        if (!compile(tcs, TessControl))
            buildFailed(
                "  GLSL programm error: %s: Tesselation control shader(%s) failed to compile !\n%s",
                name, text(tcs).c_str(), p.log());
        if (!compile(tes, TessEvaluation))
            buildFailed(
                "  GLSL programm error: %s: Tesselation evaluation shader(%s) failed to compile !\n%s",
                name, text(tes).c_str(), p.log());
    }
    if (present(gs) && !compile(gs, Geometry))
        buildFailed("  GLSL programm error: %s: Geometry shader(%s) failed to compile !\n%s", name,
                    text(gs).c_str(), p.log());
    if (!compile(fs, Fragment))
        buildFailed("  GLSL programm error: %s: Fragment shader(%s) failed to compile !\n%s", name,
                    text(fs).c_str(), p.log());
    // A link failure prints the program's log from link(), not a shader log.
    if (!p.link())
        buildFailed("  GLSL programm error: %s: Shader failed to link!\n%s", name, nullptr,
                    p.log());
    return true;
}

bool GLSLProgram::buildFromFiles(const char* name, const char* vs, const char* fs, const char* gs,
                                 const char* tcs, const char* tes)
{
    // A stage is given when its pointer is non-null. A null name prints as an empty string in any
    // error.
    return buildSequence(
        *this, name ? name : "", vs, fs, gs, tcs, tes, [](const char* p) { return p != nullptr; },
        [this](const char* p, int stage) { return compileShaderFromFile(p, stage); },
        [](const char* p) { return std::string(p); });
}

bool GLSLProgram::buildFromResources(const char* name, const QString& vs, const QString& fs,
                                     const QString& gs, const QString& tcs, const QString& tes)
{
    // A QString counts as given when it is not null. An empty but non-null string such as
    // QString("") therefore reaches compileShaderFromResource, fails its existence check, and ends
    // the build.
    return buildSequence(
        *this, name ? name : "", vs, fs, gs, tcs, tes, [](const QString& p) { return !p.isNull(); },
        [this](const QString& p, int stage) { return compileShaderFromResource(p, stage); },
        [](const QString& p) { return p.toStdString(); });
}

// GL applies attribute bindings at the next link, and link runs only once. Call this after a
// compile has created the handle and before link.
void GLSLProgram::bindAttribLocation(int index, const char* name)
{
    if (m_gl)
        m_gl->glBindAttribLocation(static_cast<GLuint>(m_handle), static_cast<GLuint>(index), name);
}

// Like attribute bindings, fragment-output bindings take effect only at the next link, so the same
// ordering applies.
void GLSLProgram::bindFragDataLocation(int colour, const char* name)
{
    if (m_gl)
        m_gl->glBindFragDataLocation(static_cast<GLuint>(m_handle), static_cast<GLuint>(colour),
                                     name);
}

// -------------------------------------------------------------- uniforms ----

int GLSLProgram::location(const char* name)
{
    if (!m_gl || !name)
        return -1;
    // A cached entry is used only after its stored name is checked against name.
    auto it = m_locations.find(name);
    if (it != m_locations.end() && it->second.name == name)
        return it->second.location;
    // GL returns -1 for a name that is not an active uniform. After link, that -1 is cached as
    // well, so repeated sets of an unknown name cost only one map lookup.
    const int loc = m_gl->glGetUniformLocation(static_cast<GLuint>(m_handle), name);
    // Locations are fixed once the program is linked, and it links once.
    if (m_linked)
        m_locations[name] = CachedLocation{name, loc};
    return loc;
}

// glUniform calls write to the program currently in use, so use() must already have been called on
// this program. A location below 0 is skipped silently, as in every overload.
void GLSLProgram::setUniform(const char* name, float x, float y, float z)
{
    const int loc = location(name);
    if (loc >= 0)
        m_gl->glUniform3f(loc, x, y, z);
}

void GLSLProgram::setUniform(const char* name, float x, float y, float z, float w)
{
    const int loc = location(name);
    if (loc >= 0)
        m_gl->glUniform4f(loc, x, y, z, w);
}

void GLSLProgram::setUniform(const char* name, int count, const float* values)
{
    const int loc = location(name);
    if (loc < 0 || !values || count < 1)
        return;
    // At most 10 floats are sent. A count of 12 sends 10.
    m_gl->glUniform1fv(loc, count < 10 ? count : 10, values);
}

void GLSLProgram::setUniform(const char* name, int count, const int* values)
{
    const int loc = location(name);
    if (loc < 0 || !values || count < 1)
        return;
    // The count is passed through unchanged.
    m_gl->glUniform1iv(loc, count, values);
}

void GLSLProgram::setUniform(const char* name, int count, const std::vector<int>& values)
{
    const int loc = location(name);
    if (loc < 0)
        return;
    // Never read beyond what the vector holds.
    int n = count < 10 ? count : 10;
    // The count is capped at 10 and then at the vector's size. For example, count 12 with 8
    // elements gives 10, then 8. A count below 1 or an empty vector sends nothing.
    if (n > static_cast<int>(values.size()))
        n = static_cast<int>(values.size());
    if (n < 1)
        return;
    m_gl->glUniform1iv(loc, n, values.data());
}

void GLSLProgram::setUniform(const char* name, const QVector2D& v)
{
    const int loc = location(name);
    if (loc >= 0)
        m_gl->glUniform2f(loc, v.x(), v.y());
}

void GLSLProgram::setUniform(const char* name, const QVector3D& v)
{
    // Delegates to the three-float overload and shares its location lookup.
    setUniform(name, v.x(), v.y(), v.z());
}

void GLSLProgram::setUniform(const char* name, const QVector4D& v)
{
    const int loc = location(name);
    if (loc >= 0)
        m_gl->glUniform4f(loc, v.x(), v.y(), v.z(), v.w());
}

void GLSLProgram::setUniform(const char* name, const QMatrix4x4& m)
{
    const int loc = location(name);
    // QMatrix4x4 stores its data column-major, which is GL's layout, so no transpose is requested.
    if (loc >= 0)
        m_gl->glUniformMatrix4fv(loc, 1, GL_FALSE, m.constData());
}

void GLSLProgram::setUniform(const char* name, const QMatrix3x3& m)
{
    const int loc = location(name);
    // QGenericMatrix also stores its data column-major, so this matches GL's layout without a
    // transpose.
    if (loc >= 0)
        m_gl->glUniformMatrix3fv(loc, 1, GL_FALSE, m.constData());
}

void GLSLProgram::setUniform(const char* name, float value)
{
    const int loc = location(name);
    if (loc >= 0)
        m_gl->glUniform1f(loc, value);
}

void GLSLProgram::setUniform(const char* name, int value)
{
    const int loc = location(name);
    if (loc >= 0)
        m_gl->glUniform1i(loc, value);
}

void GLSLProgram::setUniform(const char* name, bool value)
{
    const int loc = location(name);
    // GL booleans are set through the integer call, so true goes out as 1 and false as 0.
    if (loc >= 0)
        m_gl->glUniform1i(loc, value ? 1 : 0);
}

// -------------------------------------------------------------- printing ----

// Prints one line per active uniform or attribute of prog: its location
// right-aligned to the header's first column, then its name. The query
// enums and functions select uniforms or attributes.
using ActiveQuery = void (QOpenGLFunctions_4_0_Core::*)(GLuint, GLuint, GLsizei, GLsizei*, GLint*,
                                                        GLenum*, GLchar*);
using LocationQuery = GLint (QOpenGLFunctions_4_0_Core::*)(GLuint, const GLchar*);

// Both counts come from the program. The name buffer holds maxLen plus one bytes, and at least 2,
// so a program with no active entries prints only the header and the rule.
static void printActive(QOpenGLFunctions_4_0_Core* gl, GLuint prog, GLenum countEnum,
                        GLenum maxLenEnum, ActiveQuery getActive, LocationQuery getLocation,
                        const char* header, int width)
{
    GLint count = 0, maxLen = 0;
    gl->glGetProgramiv(prog, countEnum, &count);
    gl->glGetProgramiv(prog, maxLenEnum, &maxLen);
    std::vector<char> nameBuf(static_cast<size_t>(maxLen > 0 ? maxLen : 1) + 1, '\0');
    printf(" %s | Name\n", header);
    printf("------------------------------------------------\n");
    for (GLint i = 0; i < count; i++) {
        GLsizei written = 0;
        GLint size = 0;
        GLenum type = 0;
        (gl->*getActive)(prog, static_cast<GLuint>(i), maxLen, &written, &size, &type,
                         nameBuf.data());
        // The location is looked up again by name instead of using i, because an active index is
        // not a location. The width pads the number to the header word: 8 for "Location", 5 for
        // "Index".
        printf(" %-*d | %s\n", width, (gl->*getLocation)(prog, nameBuf.data()), nameBuf.data());
    }
}

void GLSLProgram::printActiveUniforms()
{
    // Prints nothing until a program has been created.
    if (!m_gl || m_handle <= 0)
        return;
    printActive(m_gl, static_cast<GLuint>(m_handle), GL_ACTIVE_UNIFORMS,
                GL_ACTIVE_UNIFORM_MAX_LENGTH, &QOpenGLFunctions_4_0_Core::glGetActiveUniform,
                &QOpenGLFunctions_4_0_Core::glGetUniformLocation, "Location", 8);
}

void GLSLProgram::printActiveAttribs()
{
    if (!m_gl || m_handle <= 0)
        return;
    printActive(m_gl, static_cast<GLuint>(m_handle), GL_ACTIVE_ATTRIBUTES,
                GL_ACTIVE_ATTRIBUTE_MAX_LENGTH, &QOpenGLFunctions_4_0_Core::glGetActiveAttrib,
                &QOpenGLFunctions_4_0_Core::glGetAttribLocation, "Index", 5);
}
