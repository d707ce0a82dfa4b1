/*
 * Emits particles from a cone, moves them and removes them when their lifetime ends. OnEnable
 * makes room, registers with the renderer and may call Play; Update then hands the frame time to
 * Simulate, which moves the living particles first and emits new ones by rate and by burst. The
 * cycle time, the emission credit and the next burst index carry over between steps, and Play
 * resets them. Emitting can end while playing goes on, until the last particle has died.
 */
#include "engine/render/ParticleSystem.h"
#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"
#include "engine/render/RenderSystem.h"
#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>

namespace engine {

namespace {
constexpr float kGravity = 9.81f;
}

void ParticleSystem::Awake() {
    // Seeded per instance so neighbouring emitters do not move in step.
    m_Random ^= HandleIndex() * 0x85ebca6bu + 0x165667b1u;
    // Xorshift turns 0 into 0, so from a zero state every random number would be 0.
    if (m_Random == 0) m_Random = 1;
}

void ParticleSystem::OnEnable() {
    // A negative limit counts as 0; cast directly to size_t it would become a huge request.
    m_Particles.reserve(static_cast<size_t>(std::max(maxParticles, 0)));
    if (RenderSystem* render = GetWorld().Service<RenderSystem>()) render->Add(*this);
    if (playOnAwake) Play();
}

void ParticleSystem::OnDisable() {
    StopAndClear();
    if (RenderSystem* render = GetWorld().Service<RenderSystem>()) render->Remove(*this);
}

void ParticleSystem::Update() { Simulate(GetWorld().GetClock().DeltaTime()); }

void ParticleSystem::Play() {
    // The limit may have been raised since OnEnable.
    if (m_Particles.capacity() < static_cast<size_t>(std::max(maxParticles, 0)))
        m_Particles.reserve(static_cast<size_t>(maxParticles));
    // A cycle that has finished emitting but still has particles alive passes this test and starts
    // again.
    if (m_Playing && m_Emitting) return;
    m_Playing = true;
    m_Emitting = true;
    m_Time = 0.0f;
    m_EmitCredit = 0.0f;
    m_NextBurst = 0;
    // Simulate walks the bursts in one direction only. Unsorted times 2 and 0.5 would hold the
    // second burst back until 2.
    std::sort(bursts.begin(), bursts.end(), [](const glm::vec2& a, const glm::vec2& b) { return a.x < b.x; });
    // Bursts at time 0 go off at once, not a frame late.
    Simulate(0.0f);
}

// Update does not look at these flags, so the remaining particles keep moving and ageing.
void ParticleSystem::Stop() {
    m_Playing = false;
    m_Emitting = false;
}

void ParticleSystem::StopAndClear() {
    Stop();
    Clear();
}

void ParticleSystem::Clear() { m_Particles.clear(); }

void ParticleSystem::Emit(int count) {
    for (int i = 0; i < count; ++i) EmitOne();
}

float ParticleSystem::Random01() {
    // xorshift32: cheap, and the same sequence on every platform.
    m_Random ^= m_Random << 13;
    m_Random ^= m_Random >> 17;
    m_Random ^= m_Random << 5;
    // The top 24 bits fit a float exactly, so the result is at least 0 and always below 1.
    return static_cast<float>(m_Random >> 8) * (1.0f / 16777216.0f);
}

void ParticleSystem::EmitOne() {
    // At the limit a particle is dropped, not postponed; the credit for it is already spent.
    if (static_cast<int>(m_Particles.size()) >= maxParticles) return;
    const Node& node = GetNode();
    // A point on the disc, and a direction leaning out by the cone's angle at the disc's rim.
    const float angle = Random01() * glm::two_pi<float>();
    // The square root spreads points evenly over the disc's area: a quarter of them fall within
    // half the radius. Without it they would crowd the middle.
    const float radial = std::sqrt(Random01());
    const glm::vec2 disc(std::cos(angle) * radial, std::sin(angle) * radial);
    // The tangent grows without bound towards 90 degrees, hence the limit of 89. At 45 degrees it
    // is 1, so a rim particle moves as far outwards as forwards.
    const float lean = std::tan(glm::radians(std::clamp(shapeAngle, 0.0f, 89.0f)));
    const glm::vec3 localOffset(disc.x * shapeRadius, disc.y * shapeRadius, 0.0f);
    glm::vec3 localDirection(disc.x * lean, disc.y * lean, 1.0f);
    localDirection = glm::normalize(localDirection);
    const glm::quat rotation = node.Rotation();
    Particle p;
    p.position = node.Position() + rotation * localOffset;
    p.velocity = rotation * localDirection * startSpeed;
    p.age = 0.0f;
    // The renderer divides age by lifetime, so it must not be 0.
    p.lifetime = std::max(startLifetime, 1e-3f);
    p.size = startSize;
    p.color = startColor;
    m_Particles.push_back(p);
}

void ParticleSystem::Simulate(float dt) {
    dt = std::max(dt, 0.0f);
    // Age and move what exists first, so particles emitted this step start where they are made.
    const float fall = gravityModifier * kGravity * dt;
    for (size_t i = 0; i < m_Particles.size();) {
        Particle& p = m_Particles[i];
        p.age += dt;
        if (p.age >= p.lifetime) {
            // The last particle fills the gap, so removal is cheap but order is not kept. The
            // index stays put because the particle moved here has not been aged yet.
            p = m_Particles.back();
            m_Particles.pop_back();
            continue;
        }
        p.velocity.y -= fall;
        p.position += p.velocity * dt;
        ++i;
    }
    if (m_Emitting) {
        float remaining = dt;
        // A duration of 0 or less would otherwise keep the loop below from using up the step.
        const float cycle = std::max(duration, 1e-3f);
        // A long step may cross the end of the cycle; emit what each part of it is due.
        while (true) {
            // With a cycle of 5, time 4.9 and dt 0.3, this takes 0.1 up to the end and leaves 0.2
            // for the next cycle.
            const float step = std::min(remaining, cycle - m_Time);
            // Fractions are saved up: rate 10 at 0.016 s adds 0.16 a step, so the seventh step
            // reaches 1.12, emits one particle and keeps 0.12.
            m_EmitCredit += std::max(emissionRate, 0.0f) * step;
            m_Time += step;
            remaining -= step;
            const int whole = static_cast<int>(m_EmitCredit);
            m_EmitCredit -= static_cast<float>(whole);
            Emit(whole);
            while (m_NextBurst < bursts.size() && bursts[m_NextBurst].x <= m_Time) {
                Emit(static_cast<int>(bursts[m_NextBurst].y));
                ++m_NextBurst;
            }
            if (m_Time < cycle) break;
            if (!looping) {
                m_Emitting = false;
                break;
            }
            m_Time -= cycle;
            m_NextBurst = 0;
            // With time left, the next pass would fire these bursts; a step ending exactly on the
            // boundary must do it here.
            if (remaining <= 0.0f) {
                // Bursts at the start of the new cycle.
                while (m_NextBurst < bursts.size() && bursts[m_NextBurst].x <= m_Time) {
                    Emit(static_cast<int>(bursts[m_NextBurst].y));
                    ++m_NextBurst;
                }
                break;
            }
        }
    }
    // Only after the last particle is gone does a finished cycle stop counting as playing.
    if (m_Playing && !m_Emitting && m_Particles.empty()) m_Playing = false;
}

PURRVALE_REGISTER(ParticleSystem) {
    type.Field("duration", &ParticleSystem::duration);
    type.Field("looping", &ParticleSystem::looping);
    type.Field("playOnAwake", &ParticleSystem::playOnAwake);
    type.Field("startColor", &ParticleSystem::startColor);
    type.Field("startSize", &ParticleSystem::startSize);
    type.Field("startSpeed", &ParticleSystem::startSpeed);
    type.Field("startLifetime", &ParticleSystem::startLifetime);
    type.Field("emissionRate", &ParticleSystem::emissionRate);
    type.Field("bursts", &ParticleSystem::bursts);
    type.Field("gravityModifier", &ParticleSystem::gravityModifier);
    type.Field("maxParticles", &ParticleSystem::maxParticles);
    type.Field("shapeAngle", &ParticleSystem::shapeAngle);
    type.Field("shapeRadius", &ParticleSystem::shapeRadius);
    type.Field("fadeOut", &ParticleSystem::fadeOut);
    type.Field("texture", &ParticleSystem::texture);
    type.Operation("Play", &ParticleSystem::Play);
    type.Operation("Stop", &ParticleSystem::Stop);
    type.Operation("Clear", &ParticleSystem::Clear);
    type.Operation("Emit", &ParticleSystem::Emit);
}

} // namespace engine
