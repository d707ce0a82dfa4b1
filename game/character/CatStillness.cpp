#include "game/character/CatStillness.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Mathf.h"
#include "engine/core/World.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"
#include "game/character/ControllerInputManager.h"
#include "game/character/GroundMechanics.h"
#include "game/character/LocomotionIds.h"
#include <algorithm>
#include <cmath>

namespace game {

namespace {
constexpr int kStillTime = engine::AnimatorHash("StillTime");
constexpr int kIdleVariant = engine::AnimatorHash("IdleVariant");
} // namespace

void CatStillness::Start() {
    engine::GameObject& self = GetGameObject();
    m_Reader = self.GetComponent<ControllerInputManager>();
    m_Locomotion = self.GetComponent<GroundMechanics>();
    m_Animator = self.GetComponent<engine::Animator>();
    PickVariant();
}

void CatStillness::PickVariant() {
    const int count = std::max(Variations, 1);
    if (count == 1) {
        m_Variant = 0;
        return;
    }
    // One of the others: a cat rarely does the same thing twice in a row.
    const int next = engine::Mathf::RandomRange(0, count - 1);
    m_Variant = next >= m_Variant ? next + 1 : next;
    m_Variant = std::min(m_Variant, count - 1);
}

void CatStillness::Update() {
    const ControllerInputManager* reader = m_Reader.Get();
    const GroundMechanics* locomotion = m_Locomotion.Get();
    engine::Animator* animator = m_Animator.Get();
    // A copy of the cat that nobody steers (the skateboard's rider) has nothing to rest from.
    if (!reader || !locomotion || !animator || !reader->IsActiveAndEnabled() || !locomotion->IsActiveAndEnabled())
        return;
    const float dt = GetWorld().GetClock().DeltaTime();

    const glm::vec3 position = GetNode().Position();
    const glm::vec3 moved = m_HasPosition ? position - m_LastPosition : glm::vec3(0.0f);
    m_LastPosition = position;
    m_HasPosition = true;
    const float speed = dt > 0.0f ? std::hypot(moved.x, moved.z) / dt : 0.0f;
    const bool asked = reader->m_Jump || glm::dot(reader->m_Move, reader->m_Move) > 1e-4f;
    const bool still = !asked && locomotion->m_IsGrounded && speed <= MoveSpeed;

    // A rest is over as soon as the layer starts blending back to "Grounded": were the count still
    // high when the blend ends, the layer would go straight into the next rest.
    const engine::AnimatorStateInfo state = animator->GetCurrentAnimatorStateInfo(0);
    const bool leaving = animator->IsInTransition(0) &&
                         animator->GetNextAnimatorStateInfo(0).shortNameHash == locomotion_ids::kGroundedState;
    const bool inRest = !leaving && state.tagHash == locomotion_ids::kGroundedState &&
                        state.shortNameHash != locomotion_ids::kGroundedState;
    if (m_InVariation && !inRest) {
        // Back from a variation: wait the whole delay again before the next one.
        m_SinceVariation = 0.0f;
        PickVariant();
    }
    m_InVariation = inRest;

    if (still) {
        m_Still += dt;
        m_SinceVariation += dt;
    } else {
        if (m_Still > 0.0f) PickVariant();
        m_Still = 0.0f;
        m_SinceVariation = 0.0f;
    }
    if (animator->HasParameter(kStillTime)) animator->SetFloat(kStillTime, m_SinceVariation);
    if (animator->HasParameter(kIdleVariant)) animator->SetInteger(kIdleVariant, m_Variant);
}

PURRVALE_REGISTER(CatStillness) {
    type.Field("Variations", &CatStillness::Variations);
    type.Field("MoveSpeed", &CatStillness::MoveSpeed);
}

} // namespace game
