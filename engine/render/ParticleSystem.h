// A CPU particle emitter: emits over time and in bursts from a cone, moves particles under gravity, and
// is drawn as camera-facing quads.
#pragma once
#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <vector>

namespace engine {

class RenderSystem;
class Texture;

/// Designer fields: "duration" (seconds of one cycle), "looping", "playOnAwake", "startColor",
/// "startSize", "startSpeed", "startLifetime", "emissionRate" (particles per second), "bursts"
/// ([[time, count], ...] within a cycle), "gravityModifier" (times 9.81 downwards), "maxParticles",
/// "shapeAngle" (degrees the cone opens around the node's forward), "shapeRadius" (of the disc
/// particles start on), "fadeOut" (alpha falls to 0 over each particle's life), "texture".
///
/// It simulates in game time whether or not a renderer exists, so windowless runs see the same
/// IsPlaying and particle counts. Particles live in world space: moving the emitter leaves them behind.
class ParticleSystem : public Component {
public:
    struct Particle {
        glm::vec3 position;
        glm::vec3 velocity;
        float age;
        float lifetime;
        float size;
        Color color;
    };

    float duration = 5.0f;
    bool looping = true;
    bool playOnAwake = true;
    Color startColor = Color::White();
    float startSize = 1.0f;
    float startSpeed = 5.0f;
    float startLifetime = 5.0f;
    float emissionRate = 10.0f;
    std::vector<glm::vec2> bursts;
    float gravityModifier = 0.0f;
    int maxParticles = 1000;
    float shapeAngle = 25.0f;
    float shapeRadius = 1.0f;
    bool fadeOut = true;
    std::string texture;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    /// Starts (or restarts after Stop) a cycle from its beginning. Particles alive stay.
    void Play();
    /// Stops emitting; particles alive live out their lifetime.
    void Stop();
    /// Stops and removes every particle.
    void StopAndClear();
    void Clear();
    /// Emits `count` particles at once, playing or not.
    void Emit(int count);

    /// True from Play until Stop, or for a cycle that does not loop, until its last particle died.
    bool IsPlaying() const { return m_Playing; }
    bool IsEmitting() const { return m_Emitting; }
    /// True while particles are alive or more are coming.
    bool IsAlive() const { return m_Emitting || !m_Particles.empty(); }
    /// Seconds into the current cycle.
    float Time() const { return m_Time; }
    float Duration() const { return duration; }
    int ParticleCount() const { return static_cast<int>(m_Particles.size()); }
    const std::vector<Particle>& Particles() const { return m_Particles; }
    /// The texture named by "texture", once a renderer looked it up; null draws soft dots.
    const Texture* ResolvedTexture() const { return m_Texture; }

    /// Advances by `dt` seconds (Update does this with the frame's game time).
    void Simulate(float dt);

private:
    friend class RenderSystem;
    void EmitOne();
    float Random01();

    std::vector<Particle> m_Particles;
    bool m_Playing = false;
    bool m_Emitting = false;
    float m_Time = 0.0f;
    float m_EmitCredit = 0.0f;
    size_t m_NextBurst = 0;
    uint32_t m_Random = 0x9e3779b9u;
    const Texture* m_Texture = nullptr;
    int m_RenderSlot = -1;
};

} // namespace engine
