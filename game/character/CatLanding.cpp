/*
 * Turns the fastest fall of each airborne spell into an impact for the animator. FixedUpdate
 * collects the peak speed while the locomotion is off the ground, and Update waits for the change
 * from airborne to grounded, then consumes and clears that peak.
 */
#include "game/character/CatLanding.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"
#include "engine/physics/Rigidbody.h"
#include "game/character/GroundLocomotion.h"
#include <algorithm>

namespace game {

namespace {
constexpr int kLand = engine::AnimatorHash("Land");
constexpr int kLandImpact = engine::AnimatorHash("LandImpact");
} // namespace

void CatLanding::Start() {
    engine::GameObject& self = GetGameObject();
    m_Locomotion = self.GetComponent<GroundLocomotion>();
    m_Body = self.GetComponent<engine::Rigidbody>();
    m_Animator = self.GetComponent<engine::Animator>();
}

float CatLanding::ImpactFor(float fallSpeed) const {
    const float span = MaxFallSpeed - MinFallSpeed;
    // With equal or reversed limits the division makes no sense, so the impact becomes a plain
    // switch at MaxFallSpeed.
    if (!(span > 0.0f)) return fallSpeed >= MaxFallSpeed ? 1.0f : 0.0f;
    // With limits of 2 and 10, a fall at 6 gives 4 / 8 = 0.5.
    return std::clamp((fallSpeed - MinFallSpeed) / span, 0.0f, 1.0f);
}

void CatLanding::FixedUpdate() {
    const GroundLocomotion* locomotion = m_Locomotion.Get();
    const engine::Rigidbody* body = m_Body.Get();
    if (!locomotion || !body || locomotion->m_IsGrounded) return;
    // Rising gives a negative value here, which the maximum ignores.
    m_FallSpeed = std::max(m_FallSpeed, -body->Velocity().y);
}

void CatLanding::Update() {
    const GroundLocomotion* locomotion = m_Locomotion.Get();
    if (!locomotion || !locomotion->IsActiveAndEnabled()) return;
    if (!locomotion->m_IsGrounded) {
        m_Airborne = true;
        return;
    }
    // A character that begins on the ground has not been airborne, so it shows no landing.
    if (!m_Airborne) return;
    m_Airborne = false;
    m_LastFallSpeed = m_FallSpeed;
    m_LastImpact = ImpactFor(m_FallSpeed);
    // Cleared before the small-drop test, so an ignored drop cannot pass its speed on to the next
    // landing.
    m_FallSpeed = 0.0f;
    // A step down a stair or a flicker of the probes is no landing to show.
    if (m_LastFallSpeed < MinFallSpeed) return;
    ++m_Landings;
    // A controller without the trigger is left alone, though the landing still counts.
    if (engine::Animator* animator = m_Animator.Get(); animator && animator->HasParameter(kLand)) {
        animator->SetFloat(kLandImpact, m_LastImpact);
        animator->SetTrigger(kLand);
    }
}

PURRVALE_REGISTER(CatLanding) {
    type.Field("MinFallSpeed", &CatLanding::MinFallSpeed);
    type.Field("MaxFallSpeed", &CatLanding::MaxFallSpeed);
}

} // namespace game
