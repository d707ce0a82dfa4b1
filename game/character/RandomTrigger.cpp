/*
 * Counts down a random wait while its animation state updates, then sets a randomly picked trigger
 * and draws the next wait. Entering the state prepares the ids and starts a fresh wait.
 */
#include "game/character/RandomTrigger.h"
#include "engine/anim/Animator.h"
#include "engine/anim/BehaviourRegistry.h"
#include "engine/core/Mathf.h"
#include "engine/core/World.h"
#include <algorithm>

namespace game {

// Fields are applied after construction, so the names are hashed on the first entry.
void RandomTrigger::Hash() {
    // 0 stands for no restriction.
    m_During = OnlyDuring.empty() ? 0 : engine::Animator::StringToHash(OnlyDuring);
    if (m_Ids.size() == Triggers.size()) return;
    m_Ids.clear();
    for (const std::string& name : Triggers) m_Ids.push_back(engine::Animator::StringToHash(name));
}

void RandomTrigger::Wait() {
    // The 0.05 floor keeps zero intervals from firing every frame. Swapped fields, 8 and 2.5, make
    // both ends 2.5, a fixed wait.
    const float lo = std::max(0.05f, std::min(MinInterval, MaxInterval));
    m_Left = engine::Mathf::RandomRange(lo, std::max(lo, MaxInterval));
}

void RandomTrigger::OnStateEnter(engine::Animator&, const engine::AnimatorStateInfo&, int) {
    Hash();
    Wait();
}

void RandomTrigger::OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo&, int) {
    if (m_Ids.empty()) return;
    if (m_During != 0) {
        const engine::AnimatorStateInfo base = animator.GetCurrentAnimatorStateInfo(0);
        // Leaves before the countdown, so the wait is paused and not restarted.
        if (base.shortNameHash != m_During && base.tagHash != m_During) return;
    }
    const engine::Clock& clock = animator.GetWorld().GetClock();
    const bool unscaled = animator.UpdateMode() == engine::AnimatorUpdateMode::UnscaledTime;
    // Follows the animator's speed: at 2 the wait passes twice as fast, and a negative speed
    // counts as 0.
    m_Left -= (unscaled ? clock.UnscaledDeltaTime() : clock.DeltaTime()) * std::max(animator.Speed(), 0.0f);
    if (m_Left > 0.0f) return;
    animator.SetTrigger(m_Ids[static_cast<size_t>(engine::Mathf::RandomRange(0, static_cast<int>(m_Ids.size())))]);
    Wait();
}

PURRVALE_REGISTER_BEHAVIOUR(RandomTrigger) {
    type.Field("Triggers", &RandomTrigger::Triggers);
    type.Field("MinInterval", &RandomTrigger::MinInterval);
    type.Field("MaxInterval", &RandomTrigger::MaxInterval);
    type.Field("OnlyDuring", &RandomTrigger::OnlyDuring);
}

} // namespace game
