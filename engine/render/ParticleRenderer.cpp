/*
 * Expands particles into camera-facing quads on the CPU and draws them blended. Init makes the
 * shader, the fallback dot texture and the buffers; each Draw refills the vertex list, merges
 * neighbouring systems with the same texture into runs, uploads everything once and makes one draw
 * call per run. The index buffer holds a fixed quad pattern that is rewritten only when it grows.
 * Everything here, the destructor included, needs the GL context to be current.
 */
#include "engine/render/ParticleRenderer.h"
#include "engine/render/MeshData.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/ShaderSources.h"
#include "engine/render/VertexArray.h"
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <epoxy/gl.h>

namespace engine {

ParticleRenderer::~ParticleRenderer() { Destroy(); }

bool ParticleRenderer::Init(const char* versionLine, std::string& error) {
    if (!m_Program.Build("particles", versionLine, ShaderSources::ParticleVertex, ShaderSources::ParticleFragment, error))
        return false;
    m_ViewProjectionLocation = m_Program.Uniform("uViewProjection");
    m_Program.SetSampler("uTexture", 0);

    constexpr int size = 64;
    std::vector<uint8_t> dot(static_cast<size_t>(size * size * 4));
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Samples the pixel's centre and maps it to -1..1, so columns 0 and 63 give -0.984 and
            // 0.984 and the dot is symmetric.
            const float dx = (static_cast<float>(x) + 0.5f) / size * 2.0f - 1.0f;
            const float dy = (static_cast<float>(y) + 0.5f) / size * 2.0f - 1.0f;
            const float r = std::sqrt(dx * dx + dy * dy);
            // Corner pixels lie farther than 1 from the middle, so without the clamp their value
            // would be negative.
            const float a = std::clamp(1.0f - r, 0.0f, 1.0f);
            uint8_t* p = &dot[static_cast<size_t>((y * size + x) * 4)];
            p[0] = p[1] = p[2] = 255;
            // A smoothstep curve, flat at both ends, so neither the middle nor the rim shows an
            // edge. Halfway out, a = 0.5 gives 0.5 and is stored as 128.
            p[3] = static_cast<uint8_t>(std::lround(a * a * (3.0f - 2.0f * a) * 255.0f));
        }
    }
    m_Soft.Create(size, size, TextureFormat::Rgba8, dot.data(), false, true, false);

    using Type = VertexAttribute::Type;
    CreateVertexArray(sizeof(ParticleVertex),
                      {{0, 3, Type::Float, offsetof(ParticleVertex, position)},
                       {1, 2, Type::Float, offsetof(ParticleVertex, uv)},
                       {2, 4, Type::NormalizedBytes, offsetof(ParticleVertex, color)}},
                      m_Vao, m_Vbo, m_Ibo);
    m_Vertices.reserve(4096);
    m_Runs.reserve(16);
    return true;
}

void ParticleRenderer::Destroy() {
    DestroyVertexArray(m_Vao, m_Vbo, m_Ibo);
    // The capacities describe the deleted buffers. If m_QuadCapacity were kept, GrowQuads would
    // return early after another Init and the new index buffer would stay empty.
    m_VertexCapacity = 0;
    m_QuadCapacity = 0;
    m_Soft.Destroy();
    m_Program.Destroy();
}

// Grows to at least double: with room for 100 quads, asking for 120 gives 200. When it does grow,
// m_Vao is left bound, which Reserve undoes and Draw relies on.
void ParticleRenderer::GrowQuads(uint32_t quads) {
    if (quads <= m_QuadCapacity) return;
    // Indices never change for a given count: grow them, don't rewrite them each frame.
    m_QuadCapacity = std::max(quads, m_QuadCapacity * 2);
    m_QuadIndices.resize(static_cast<size_t>(m_QuadCapacity) * 6);
    for (uint32_t q = 0; q < m_QuadCapacity; ++q) {
        const uint32_t v = q * 4;
        // Two triangles sharing the diagonal from corner 0 to corner 2. Quad 1 gets 4, 6, 5 and 4,
        // 7, 6.
        const uint32_t quad[6] = {v, v + 2, v + 1, v, v + 3, v + 2};
        std::copy(quad, quad + 6, m_QuadIndices.begin() + static_cast<std::ptrdiff_t>(q) * 6);
    }
    // The element buffer binding is part of the vertex array, so this bind decides which buffer
    // the upload reaches.
    glBindVertexArray(m_Vao);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_QuadIndices.size() * sizeof(uint32_t)),
                 m_QuadIndices.data(), GL_STATIC_DRAW);
}

// `particles` is a total, not an addition. The GPU vertex buffer is sized later, in Draw.
void ParticleRenderer::Reserve(uint32_t particles) {
    if (!m_Program.IsBuilt()) return;
    m_Vertices.reserve(static_cast<size_t>(particles) * 4);
    GrowQuads(particles);
    glBindVertexArray(0);
}

int ParticleRenderer::Draw(const std::vector<ParticleSystem*>& systems, const glm::mat4& viewProjection,
                           const glm::vec3& right, const glm::vec3& up, int& drawn) {
    drawn = 0;
    if (!m_Program.IsBuilt()) return 0;
    m_Vertices.clear();
    m_Runs.clear();
    for (const ParticleSystem* system : systems) {
        if (system->Particles().empty()) continue;
        const Texture* texture = system->ResolvedTexture() ? system->ResolvedTexture() : &m_Soft;
        const uint32_t first = static_cast<uint32_t>(m_Vertices.size() / 4);
        for (const ParticleSystem::Particle& p : system->Particles()) {
            Color c = p.color;
            // A particle aged 1 of 4 seconds keeps 0.75 of its alpha.
            if (system->fadeOut) c.a *= 1.0f - std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
            const uint32_t packed = PackColor(c);
            const glm::vec3 r = right * (p.size * 0.5f), u = up * (p.size * 0.5f);
            m_Vertices.push_back({p.position - r - u, {0.0f, 0.0f}, packed});
            m_Vertices.push_back({p.position + r - u, {1.0f, 0.0f}, packed});
            m_Vertices.push_back({p.position + r + u, {1.0f, 1.0f}, packed});
            m_Vertices.push_back({p.position - r + u, {0.0f, 1.0f}, packed});
        }
        const uint32_t quads = static_cast<uint32_t>(m_Vertices.size() / 4) - first;
        // Only neighbours merge, which keeps the given order: textures A, A, B, A make three runs.
        if (!m_Runs.empty() && m_Runs.back().texture == texture)
            m_Runs.back().quads += quads;
        else
            m_Runs.push_back({texture, first, quads});
    }
    const uint32_t quadCount = static_cast<uint32_t>(m_Vertices.size() / 4);
    // Leaves before any GL state is touched.
    if (quadCount == 0) return 0;
    drawn = static_cast<int>(quadCount);

    // Bound here because GrowQuads binds nothing when the capacity is already enough.
    glBindVertexArray(m_Vao);
    GrowQuads(quadCount);
    const size_t bytes = m_Vertices.size() * sizeof(ParticleVertex);
    glBindBuffer(GL_ARRAY_BUFFER, m_Vbo);
    if (bytes > m_VertexCapacity) m_VertexCapacity = std::max(bytes, m_VertexCapacity * 2);
    // Asking for new storage each frame lets the driver keep the old one for draws still in flight
    // instead of waiting for them.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_VertexCapacity), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), m_Vertices.data());

    m_Program.Use();
    glUniformMatrix4fv(m_ViewProjectionLocation, 1, GL_FALSE, &viewProjection[0][0]);
    glEnable(GL_DEPTH_TEST);
    // Particles are hidden by nearer solid things but write no depth, so they do not cut holes in
    // each other.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has its own source factor of one: 0.5 drawn over 0 stores 0.5, where the colour
    // factors would store 0.25.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glActiveTexture(GL_TEXTURE0);
    int calls = 0;
    for (const Run& run : m_Runs) {
        glBindTexture(GL_TEXTURE_2D, run.texture->Id());
        // The last argument is a byte offset: a run starting at quad 10 begins at 10 * 6 * 4 =
        // 240.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(run.quads * 6), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<uintptr_t>(run.firstQuad) * 6 * sizeof(uint32_t)));
        ++calls;
    }
    // A later depth clear would have no effect with depth writes off. Culling is left disabled.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
    return calls;
}

} // namespace engine
