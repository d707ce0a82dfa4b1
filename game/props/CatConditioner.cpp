/*
 * Counts distinct tagged objects entering a trigger and completes one activity when the count
 * reaches kFishToWin. m_Counted remembers who has been counted, and f holds the number.
 */
#include "game/props/CatConditioner.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/reflect/Registry.h"
#include "game/progression/Activity.h"
#include "game/progression/ActivityManager.h"
#include <string>

namespace game {

void CatConditioner::Awake() { m_Counted.reserve(kFishToWin + 3); }

void CatConditioner::OnTriggerEnter(engine::Component& other) {
    engine::GameObject& entering = other.GetGameObject();
    if (!entering.CompareTag("fish")) return;
    for (const engine::Ref<engine::GameObject>& seen : m_Counted)
        if (seen.Get() == &entering) return;
    m_Counted.emplace_back(&entering);
    ++f;
    engine::Log::Info(std::to_string(f), this);
    // Testing for equality keeps a sixth fish from completing the activity again. If the
    // container, child or Activity is missing at the fifth, nothing completes and no later fish
    // tries again.
    if (f != kFishToWin) return;
    ActivityManager* activities = ActivityManager::Instance();
    engine::GameObject* container = activities ? activities->Activities.Get() : nullptr;
    engine::Node* child = container ? container->GetNode().GetChild(kFishActivity) : nullptr;
    if (Activity* activity = child ? child->GetGameObject().GetComponent<Activity>() : nullptr)
        activity->ActivityComplete(kCompleteDelay);
}

PURRVALE_REGISTER(CatConditioner) {}

} // namespace game
