/*
 * Turns the saved level number into one enabled activity object. Set-up comes either from the game
 * manager's queue or from Start, and must fill the list of container children before NextActivity
 * indexes it. CurrentActivityComplete then acts on the component remembered there. The unlock
 * calls write to the saved progress without switching activities; the change takes effect when
 * NextActivity next runs.
 */
#include "game/progression/ActivityManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"
#include "game/core/GameManager.h"
#include "game/core/HandlerList.h"
#include "game/progression/Activity.h"
#include "game/progression/SavedProgress.h"

namespace game {

engine::Ref<ActivityManager> ActivityManager::_Instance;

ActivityManager* ActivityManager::Instance() { return _Instance.Get(); }

void ActivityManager::Awake() {
    // The first live manager keeps the slot; a later one takes it only when the stored reference
    // has gone empty.
    if (!_Instance.Get()) _Instance = this;
    if (!InitFromGameManager) return;
    GameManager::QueueInit<&ActivityManager::Init>(*this, "set up the activities");
}

void ActivityManager::Start() {
    // Mirrors the test in Awake, so that exactly one of the two routes does the set-up.
    if (InitFromGameManager) return;
    GetActivites();
    NextActivity();
}

void ActivityManager::Init() {
    GetActivites();
    NextActivity();
}

void ActivityManager::GetActivites() {
    // Clearing first keeps a repeated set-up from listing the children twice. Without a container
    // the list stays empty, and NextActivity then logs its own error as well.
    Activity.clear();
    engine::GameObject* container = Activities.Get();
    if (!container) {
        engine::Log::Error("ActivityManager has no Activities container: no level can start", this);
        return;
    }
    for (engine::Node* child : container->GetNode().Children()) Activity.emplace_back(&child->GetGameObject());
}

void ActivityManager::NextActivity() {
    // Everything is switched off first, including the activity about to be chosen: replaying the
    // same level thus goes from disabled to enabled and starts its mission afresh.
    for (auto& entry : Activity)
        if (engine::GameObject* object = entry.Get()) object->SetActive(false);
    const int level = SavedProgress::Activity();
    // With 10 children, levels 0 to 9 pass; a saved 10 ends here with every activity off and no
    // current one. The last test catches an object that has since gone.
    if (level < 0 || level >= static_cast<int>(Activity.size()) || !Activity[static_cast<size_t>(level)]) {
        engine::Log::Error("no activity for level " + std::to_string(level) + " under the container", this);
        currentActivity = nullptr;
        return;
    }
    engine::GameObject* object = Activity[static_cast<size_t>(level)].Get();
    object->SetActive(true);
    // The member list named Activity hides the class inside this scope, hence the qualified
    // game::Activity.
    currentActivity = object->GetComponent<game::Activity>();
    if (!currentActivity) engine::Log::Error("activity object " + object->Name() + " has no Activity component", this);
}

void ActivityManager::CurrentActivityComplete() {
    game::Activity* current = currentActivity.Get();
    if (!current) {
        engine::Log::Warning("no current activity to complete", this);
        return;
    }
    current->ActivityComplete();
    const std::string line = current->GetGameObject().Name() + kSkipSuffix;
    if (GameManager* manager = GameManager::Instance()) manager->ReportAnalytic(line);
    else engine::Log::Info(line);
}

void ActivityManager::NexActivityUnlock() { SavedProgress::RunUnlockRule(); }

void ActivityManager::NexActivityUnlock(int level) { SavedProgress::SetActivity(level); }

engine::GameObject* ActivityManager::ActivityObject(int level) const {
    if (level < 0) return nullptr;
    // Once the list is filled it alone decides: a level beyond it gives null and does not fall
    // back to the container.
    if (!Activity.empty()) return level < static_cast<int>(Activity.size()) ? Activity[static_cast<size_t>(level)].Get() : nullptr;
    engine::GameObject* container = Activities.Get();
    if (!container || level >= container->GetNode().ChildCount()) return nullptr;
    return &container->GetNode().GetChild(level)->GetGameObject();
}

PURRVALE_REGISTER(ActivityManager) {
    type.Field("InitFromGameManager", &ActivityManager::InitFromGameManager);
    type.Field("Activities", &ActivityManager::Activities);
    type.Operation("NextActivity", &ActivityManager::NextActivity);
    type.Operation("CurrentActivityComplete", &ActivityManager::CurrentActivityComplete);
    type.Operation("NexActivityUnlock", static_cast<void (ActivityManager::*)()>(&ActivityManager::NexActivityUnlock));
    type.Operation("NexActivityUnlock", static_cast<void (ActivityManager::*)(int)>(&ActivityManager::NexActivityUnlock));
}

} // namespace game
