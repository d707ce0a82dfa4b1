// Draws a UiDrawList on the GPU: one vertex upload per frame, one draw call per batch.
#pragma once
#include "engine/render/ShaderProgram.h"
#include "engine/render/Texture.h"
#include <glm/vec2.hpp>
#include <string>

namespace engine {

class Font;
class UiDrawList;

class UiRenderer {
public:
    UiRenderer() = default;
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    /// Builds the shader and uploads the font's atlas (none: text is skipped, shapes still draw).
    bool Init(const char* versionLine, const Font* font, std::string& error);
    void Destroy();

    /// Draws over whatever is in the framebuffer; returns the number of draw calls.
    /// `origin`: where the list's (0, 0) is in the window's pixels (a letterboxed view's corner).
    int Draw(const UiDrawList& list, glm::ivec2 screenSize, glm::ivec2 origin = glm::ivec2(0));
    const Texture& Atlas() const { return m_Atlas; }

private:
    ShaderProgram m_Program;
    int m_ScreenSizeLocation = -1;
    Texture m_Atlas;
    unsigned m_Vao = 0, m_Vbo = 0, m_Ibo = 0;
    size_t m_VertexCapacity = 0, m_IndexCapacity = 0;
};

} // namespace engine
