/*
 * Plays a sound scaled by how hard the body hits, working across two physics callbacks.
 * FixedUpdate stores the body's speed before each step, and OnCollisionEnter takes that stored
 * value as the impact. Start must first find the body; without one the stored speed stays at 0.
 */
#include "game/props/LightProp.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"
#include "engine/physics/Rigidbody.h"
#include <algorithm>
#include <glm/glm.hpp>

namespace game {

void LightProp::Start() {
    m_Body.Reset(GetGameObject().GetComponent<engine::Rigidbody>());
    m_Sound.Reset(GetGameObject().GetComponent<engine::AudioSource>());
    if (const engine::AudioSource* sound = m_Sound.Get()) sound->Preload(LandingClip);
    if (!m_Body) engine::Log::Error("LightProp: no Rigidbody on this object; it makes no landing sound", this);
}

void LightProp::FixedUpdate() {
    // The contact calls of a step come after it, when the collision has already stopped the body:
    // the speed it hit at is the one from before the step.
    if (const engine::Rigidbody* body = m_Body.Get()) m_SpeedBefore = glm::length(body->Velocity());
}

void LightProp::OnCollisionEnter(engine::Component& /*other*/) {
    const float impact = m_SpeedBefore;
    if (impact < MinImpactSpeed) return;
    const double now = GetWorld().GetClock().Time();
    // The count lets the first landing through whatever the clock reads, since no quiet time has
    // been set yet.
    if (m_Landings > 0 && now < m_QuietUntil) return;
    m_QuietUntil = now + QuietSeconds;
    // The floor keeps the divisor above zero when FullImpactSpeed is not greater than
    // MinImpactSpeed.
    const float range = std::max(FullImpactSpeed - MinImpactSpeed, 1e-3f);
    // With the default speeds an impact of 2.15 lies halfway from 0.8 to 3.5, which gives 0.2 +
    // 0.8 * 0.5 = 0.6.
    const float loudness = std::clamp(0.2f + 0.8f * (impact - MinImpactSpeed) / range, 0.2f, 1.0f);
    ++m_Landings;
    m_LastVolume = loudness;
    m_LastImpact = impact;
    if (engine::AudioSource* sound = m_Sound.Get(); sound && !LandingClip.empty()) sound->PlayOneShot(LandingClip, loudness * Volume);
}

PURRVALE_REGISTER(LightProp) {
    type.Field("LandingClip", &LightProp::LandingClip);
    type.Field("Volume", &LightProp::Volume);
    type.Field("MinImpactSpeed", &LightProp::MinImpactSpeed);
    type.Field("FullImpactSpeed", &LightProp::FullImpactSpeed);
    type.Field("QuietSeconds", &LightProp::QuietSeconds);
}

} // namespace game
