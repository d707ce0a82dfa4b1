/*
 * Owns the shader, the font atlas texture and one set of buffers, and draws a finished UiDrawList
 * with them. Init must succeed before Draw does anything. Draw uploads all vertices and indices,
 * sets the blending state, then goes through the batches in order, switching scissor and texture
 * for each. It does not change the list, so the caller must clear that before filling it again.
 * All of it, the destructor after Init included, needs the GL context to be current.
 */
#include "engine/render/UiRenderer.h"
#include "engine/render/Font.h"
#include "engine/render/ShaderSources.h"
#include "engine/render/UiDrawList.h"
#include "engine/render/VertexArray.h"
#include <cstddef>
#include <epoxy/gl.h>
#include <algorithm>
#include <cmath>

namespace engine {

UiRenderer::~UiRenderer() { Destroy(); }

bool UiRenderer::Init(const char* versionLine, const Font* font, std::string& error) {
    // Built first, so a failure returns before any texture or buffer is made.
    if (!m_Program.Build("ui", versionLine, ShaderSources::UiVertex, ShaderSources::UiFragment, error)) return false;
    m_ScreenSizeLocation = m_Program.Uniform("uScreenSize");
    // Texture unit 0 is the one Draw makes active before binding.
    m_Program.SetSampler("uTexture", 0);
    if (font) {
        m_Atlas.Create(Font::AtlasSize, Font::AtlasSize, TextureFormat::R8, font->AtlasPixels().data(), false, false, false);
    } else {
        // One white pixel stands in for the atlas, so shapes sampled at any uv get full coverage.
        const uint8_t white = 255;
        m_Atlas.Create(1, 1, TextureFormat::R8, &white, false, false, false);
    }
    using Type = VertexAttribute::Type;
    // The first number of each entry is the slot, which must agree with the shader's inputs. The
    // colour is four bytes read as 0..1, so it takes one uint32_t in the vertex.
    CreateVertexArray(sizeof(UiVertex),
                      {{0, 2, Type::Float, offsetof(UiVertex, position)},
                       {1, 2, Type::Float, offsetof(UiVertex, uv)},
                       {2, 4, Type::NormalizedBytes, offsetof(UiVertex, color)},
                       {3, 4, Type::Float, offsetof(UiVertex, shape)},
                       {4, 2, Type::Float, offsetof(UiVertex, params)}},
                      m_Vao, m_Vbo, m_Ibo);
    return true;
}

void UiRenderer::Destroy() {
    DestroyVertexArray(m_Vao, m_Vbo, m_Ibo);
    // New buffers have no storage, so the capacities start again from 0 after another Init.
    m_VertexCapacity = m_IndexCapacity = 0;
    m_Atlas.Destroy();
    m_Program.Destroy();
}

int UiRenderer::Draw(const UiDrawList& list, glm::ivec2 screenSize, glm::ivec2 origin) {
    if (!m_Program.IsBuilt() || list.Indices().empty() || screenSize.x <= 0 || screenSize.y <= 0) return 0;
    // Bound before the uploads because the index buffer binding belongs to the vertex array, which
    // is why only the vertex buffer is bound by hand below.
    glBindVertexArray(m_Vao);
    // Orphan and refill: the driver hands a fresh buffer rather than waiting for last frame's draws.
    const size_t vertexBytes = list.Vertices().size() * sizeof(UiVertex);
    const size_t indexBytes = list.Indices().size() * sizeof(uint32_t);
    glBindBuffer(GL_ARRAY_BUFFER, m_Vbo);
    // At least doubles, so slow growth does not resize every frame: from 1000 bytes, a need of
    // 1100 gives 2000 and a need of 5000 gives 5000.
    if (vertexBytes > m_VertexCapacity) m_VertexCapacity = std::max(vertexBytes, m_VertexCapacity * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_VertexCapacity), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vertexBytes), list.Vertices().data());
    if (indexBytes > m_IndexCapacity) m_IndexCapacity = std::max(indexBytes, m_IndexCapacity * 2);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_IndexCapacity), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(indexBytes), list.Indices().data());

    m_Program.Use();
    glUniform2f(m_ScreenSizeLocation, static_cast<float>(screenSize.x), static_cast<float>(screenSize.y));
    glViewport(origin.x, origin.y, screenSize.x, screenSize.y);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that a half transparent shape over an opaque pixel leaves alpha
    // at 0.5 + 0.5 = 1; with the colour factors it would drop to 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glActiveTexture(GL_TEXTURE0);
    int calls = 0;
    // Follows the scissor test from here on, taking it to be off when Draw is called.
    bool scissorOn = false;
    for (const UiBatch& batch : list.Batches()) {
        if (batch.indexCount == 0) continue;
        if (batch.scissored) {
            // Pushed scissors that do not overlap leave nothing to draw.
            if (batch.scissor.IsEmpty()) continue;
            if (!scissorOn) glEnable(GL_SCISSOR_TEST);
            scissorOn = true;
            // Rounded outwards, so pixels partly inside are kept: 10.4 to 20.2 becomes 10 to 21, a
            // width of 11.
            const int x0 = static_cast<int>(std::floor(batch.scissor.x)), y0 = static_cast<int>(std::floor(batch.scissor.y));
            const int x1 = static_cast<int>(std::ceil(batch.scissor.Right())), y1 = static_cast<int>(std::ceil(batch.scissor.Top()));
            glScissor(origin.x + x0, origin.y + y0, x1 - x0, y1 - y0);
        } else if (scissorOn) {
            glDisable(GL_SCISSOR_TEST);
            scissorOn = false;
        }
        glBindTexture(GL_TEXTURE_2D, batch.texture ? batch.texture->Id() : m_Atlas.Id());
        // The last argument is an offset in bytes: firstIndex 6 starts at byte 24.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(batch.indexCount), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<uintptr_t>(batch.firstIndex) * sizeof(uint32_t)));
        ++calls;
    }
    if (scissorOn) glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(0);
    // Depth writes must come back on, or a later glClear would leave the depth buffer as it is.
    // Depth test, culling, blending, viewport and program stay as set here, so the next pass must
    // choose its own.
    glDepthMask(GL_TRUE);
    return calls;
}

} // namespace engine
