#include "game/props/CatConditioner.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/data/Registry.h"
#include "game/progression/Activity.h"
#include "game/progression/ActivityManager.h"
#include <string>

namespace game {

void CatConditioner::OnTriggerEnter(engine::Component& other) {
    if (!other.GetGameObject().CompareTag("fish")) return;
    ++f;
    engine::Log::Info(std::to_string(f), this);
    if (f != kFishToWin) return;
    ActivityManager* activities = ActivityManager::Instance();
    engine::GameObject* container = activities ? activities->Activities.Get() : nullptr;
    engine::Node* child = container ? container->GetNode().GetChild(kFishActivity) : nullptr;
    if (Activity* activity = child ? child->GetGameObject().GetComponent<Activity>() : nullptr)
        activity->ActivityComplete(kCompleteDelay);
}

PURRVALE_REGISTER(CatConditioner) {}

} // namespace game
