/*
 * Compiles a vertex and a fragment shader, links them into a program and keeps only the program's
 * GL name. Build runs Compile for each stage, and the first failure stops it with the GL log in
 * the error text. m_Program is zero until a link succeeds, and the other methods treat zero as not
 * built. Uniform and SetSampler are meant for use after Build, since a rebuild can change the
 * locations.
 */
#include "engine/render/ShaderProgram.h"
#include <epoxy/gl.h>
#include <vector>

namespace engine {

namespace {

// GLSL ES gives sampler2DShadow no default precision and sampler2D only a low one, so both are
// stated for every source.
constexpr const char* kPrecision =
    "precision highp float;\n"
    "precision highp int;\n"
    "precision highp sampler2D;\n"
    "precision highp sampler2DShadow;\n";

// Returns the shader's name, or 0 with `error` filled and the shader already deleted.
GLuint Compile(GLenum stage, std::string_view name, std::string_view versionLine, std::string_view source,
               std::string& error) {
    // The version directive has to come before anything else in the shader, so the precision lines
    // follow it.
    const std::string header = std::string(versionLine) + "\n" + kPrecision;
    const char* parts[2] = {header.c_str(), source.data()};
    // Lengths are passed because a string_view need not end in a zero byte.
    const GLint lengths[2] = {static_cast<GLint>(header.size()), static_cast<GLint>(source.size())};
    GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 2, parts, lengths);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        // At least one zeroed byte, so log.data() is a valid empty string even when the driver
        // gives no log.
        std::vector<char> log(static_cast<size_t>(length > 1 ? length : 1), '\0');
        glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
        error = std::string(name) + (stage == GL_VERTEX_SHADER ? " vertex shader: " : " fragment shader: ") + log.data();
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

} // namespace

ShaderProgram::~ShaderProgram() { Destroy(); }

bool ShaderProgram::Build(std::string_view name, std::string_view versionLine, std::string_view vertexSource,
                          std::string_view fragmentSource, std::string& error) {
    // The old program goes first, so a failed rebuild leaves the object unbuilt rather than
    // running the former shaders.
    Destroy();
    GLuint vs = Compile(GL_VERTEX_SHADER, name, versionLine, vertexSource, error);
    if (!vs) return false;
    GLuint fs = Compile(GL_FRAGMENT_SHADER, name, versionLine, fragmentSource, error);
    if (!fs) {
        glDeleteShader(vs);
        return false;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Attached shaders are only marked for deletion here and go when the program does, so nothing
    // else has to track them.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
        std::vector<char> log(static_cast<size_t>(length > 1 ? length : 1), '\0');
        glGetProgramInfoLog(program, static_cast<GLsizei>(log.size()), nullptr, log.data());
        error = std::string(name) + " program: " + log.data();
        glDeleteProgram(program);
        return false;
    }
    m_Program = program;
    return true;
}

void ShaderProgram::Destroy() {
    if (m_Program) glDeleteProgram(m_Program);
    m_Program = 0;
}

void ShaderProgram::Use() const { glUseProgram(m_Program); }

int ShaderProgram::Uniform(const char* name) const { return m_Program ? glGetUniformLocation(m_Program, name) : -1; }

// Leaves this program in use, because glUniform1i writes to the current one. An unbuilt program or
// an unknown name returns first and leaves the binding alone.
void ShaderProgram::SetSampler(const char* name, int unit) const {
    const int location = Uniform(name);
    if (location < 0) return;
    glUseProgram(m_Program);
    glUniform1i(location, unit);
}

} // namespace engine
