// One OpenGL program object: compiles stages from text, files or the
// embedded bundle (":/glsl/..."), links, makes itself current and sets its
// uniforms by name. Every GL call goes through a GL 4.0 core function table
// given with setFunctions; until then every operation does nothing and
// reports failure. The object owns its GL program: the shaders attached to
// it are freed with it, and the destructor deletes it when the context it
// was created in is current (a context that is gone took it along).
#ifndef BELUNE_RENDER_GLSLPROGRAM_H
#define BELUNE_RENDER_GLSLPROGRAM_H

#include <QMatrix3x3>
#include <QMatrix4x4>
#include <QPointer>
#include <QString>
#include <QVector2D>
#include <QVector3D>
#include <QVector4D>
#include <string>
#include <unordered_map>
#include <vector>

class QOpenGLContext;
class QOpenGLFunctions_4_0_Core;

// Shader stages taken by the compile operations.
enum GLSLShaderStage {
    Vertex = 0,
    Fragment = 1,
    Geometry = 2,
    TessControl = 3,
    TessEvaluation = 4
};

class GLSLProgram {
public:
    GLSLProgram() = default;
    ~GLSLProgram();
    GLSLProgram(const GLSLProgram&) = delete;
    GLSLProgram& operator=(const GLSLProgram&) = delete;

    // ---- set-up and queries ----
    void setFunctions(QOpenGLFunctions_4_0_Core* f) { m_gl = f; }
    bool hasFunctions() const { return m_gl != nullptr; }
    bool isReady() const { return m_gl != nullptr && m_linked; }
    int handle() const { return m_handle; }
    bool isLinked() const { return m_linked; }
    std::string log() const { return m_log; }
    // True when a status query on the path succeeds.
    bool fileExists(const std::string& path) const;
    // GL location of the uniform in this program (0 without the function table).
    int uniformLocation(const char* name);

    // ---- compiling and linking ----
    // Compile one stage (0..4) and attach it (the shader is freed with the
    // program); false with the GL log in log() on a compile error (the failed
    // shader is deleted), false for another stage value.
    bool compileShaderFromString(const std::string& source, int stage);
    // As above from a file; "File not found." in log() when it does not exist.
    bool compileShaderFromFile(const char* path, int stage);
    // As above through QFile, so ":/glsl/..." names a file of the bundle.
    bool compileShaderFromResource(const QString& path, int stage);
    // Links once; later calls return true without touching GL.
    bool link();
    // Makes the program current when it is linked.
    void use();
    // Whole builds: vertex and fragment are mandatory; tessellation stages are
    // compiled only when both are given. Any failure prints
    // "  GLSL programm error: <name>: ..." on standard output and ends the
    // process with exit code 1. Returns false (silently) without functions.
    bool buildFromFiles(const char* name, const char* vs, const char* fs, const char* gs = nullptr,
                        const char* tcs = nullptr, const char* tes = nullptr);
    bool buildFromResources(const char* name, const QString& vs, const QString& fs,
                            const QString& gs = QString(), const QString& tcs = QString(),
                            const QString& tes = QString());
    void bindAttribLocation(int index, const char* name);
    void bindFragDataLocation(int colour, const char* name);

    // ---- uniforms: silently skipped when the name is not in the program ----
    void setUniform(const char* name, float x, float y, float z);
    void setUniform(const char* name, float x, float y, float z, float w);
    // Sends min(count, 10) values.
    void setUniform(const char* name, int count, const float* values);
    // Sends count values as given.
    void setUniform(const char* name, int count, const int* values);
    // Sends at most min(count, 10, values.size()) values.
    void setUniform(const char* name, int count, const std::vector<int>& values);
    void setUniform(const char* name, const QVector2D& v);
    void setUniform(const char* name, const QVector3D& v);
    void setUniform(const char* name, const QVector4D& v);
    void setUniform(const char* name, const QMatrix4x4& m);
    void setUniform(const char* name, const QMatrix3x3& m);
    void setUniform(const char* name, float value);
    void setUniform(const char* name, int value);
    void setUniform(const char* name, bool value);

    // ---- printing (standard output) ----
    void printActiveUniforms();
    void printActiveAttribs();

private:
    bool ensureProgram();
    int location(const char* name);

    // Uniform locations of the linked program, keyed by the address of the
    // name given (checked against the text kept beside it, so a reused
    // address is looked up again). A frame sets the same few dozen names on
    // every object: one GL query per name instead of one per setting.
    struct CachedLocation {
        std::string name;
        int location;
    };
    std::unordered_map<const char*, CachedLocation> m_locations;

    int m_handle = 0;                          // GL program name, created by the first compile
    bool m_linked = false;                     // set by a successful link; never cleared
    std::string m_log;                         // last error text
    QOpenGLFunctions_4_0_Core* m_gl = nullptr; // not owned
    QPointer<QOpenGLContext> m_context;        // current when the program was made
};

#endif
