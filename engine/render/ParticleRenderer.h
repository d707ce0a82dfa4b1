// Draws the particles of every registered particle system as camera-facing quads, blended, in few calls.
#pragma once
#include "engine/render/ShaderProgram.h"
#include "engine/render/Texture.h"
#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <vector>

namespace engine {

class ParticleSystem;

class ParticleRenderer {
public:
    ParticleRenderer() = default;
    ~ParticleRenderer();
    ParticleRenderer(const ParticleRenderer&) = delete;
    ParticleRenderer& operator=(const ParticleRenderer&) = delete;

    bool Init(const char* versionLine, std::string& error);
    void Destroy();

    /// Makes room for `particles` at once, so frames never grow buffers (called as systems register).
    void Reserve(uint32_t particles);
    /// `right` and `up` are the camera's world axes. Returns the draw calls made; `drawn` gets the
    /// particle count.
    int Draw(const std::vector<ParticleSystem*>& systems, const glm::mat4& viewProjection, const glm::vec3& right,
             const glm::vec3& up, int& drawn);

private:
    struct ParticleVertex {
        glm::vec3 position;
        glm::vec2 uv;
        uint32_t color;
    };
    void GrowQuads(uint32_t quads);
    struct Run {
        const Texture* texture;
        uint32_t firstQuad, quads;
    };

    ShaderProgram m_Program;
    int m_ViewProjectionLocation = -1;
    Texture m_Soft; // a round dot that fades at its rim: particles without a texture
    unsigned m_Vao = 0, m_Vbo = 0, m_Ibo = 0;
    size_t m_VertexCapacity = 0;
    uint32_t m_QuadCapacity = 0;
    std::vector<ParticleVertex> m_Vertices;
    std::vector<uint32_t> m_QuadIndices;
    std::vector<Run> m_Runs;
};

} // namespace engine
