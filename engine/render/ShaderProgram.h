// A linked GLSL program, built from sources written for both "#version 330 core" and "#version 300 es".
#pragma once
#include <string>
#include <string_view>

namespace engine {

/// Sources leave out the version line: Build puts the context's in front, with default precisions
/// (which desktop GLSL accepts and ignores). Vertex inputs use explicit locations, so nothing is
/// bound by name. Look uniforms up once after building and keep the locations.
class ShaderProgram {
public:
    ShaderProgram() = default;
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    /// False with `error` ("NAME vertex shader: 0:12(3): error: ...") when a stage does not compile
    /// or the program does not link.
    bool Build(std::string_view name, std::string_view versionLine, std::string_view vertexSource,
               std::string_view fragmentSource, std::string& error);
    void Destroy();

    unsigned Id() const { return m_Program; }
    bool IsBuilt() const { return m_Program != 0; }
    void Use() const;
    /// The uniform's location, -1 when the program has none by that name (or the compiler dropped it).
    int Uniform(const char* name) const;
    /// Points a sampler uniform at a texture unit (once, after building).
    void SetSampler(const char* name, int unit) const;

private:
    unsigned m_Program = 0;
};

} // namespace engine
