/*
 * Carries one mission from its enabling to its result. Enabling fetches the HUD, passes the
 * character and start point to the game manager and starts the timed wait for OnInit. Completion
 * and failure use the HUD reference fetched then, so before the first enabling they find none
 * unless something else has set UI.
 */
#include "game/progression/Activity.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"
#include "game/core/GameManager.h"
#include "game/progression/UIManager.h"

namespace game {

engine::Ref<Activity> Activity::instance;

void Activity::Awake() {
    GetGameObject().SetActive(false);
    instance = this;
}

void Activity::OnEnable() {
    Init();
    StartRoutine(FireInitAfter(OnInitDelayTimer));
}

void Activity::Init() {
    UI = UIManager::Instance();
    GameManager* manager = GameManager::Instance();
    if (manager) {
        // The character is chosen before the placement, because PlayerInitPosition is meant for
        // the one played in this mission.
        manager->ChangeCharacter(Character);
        if (engine::Node* start = PlayerInitPosition.Get()) manager->SetPlayerPosition(start);
        manager->ReportAnalytic(GetGameObject().Name() + kStartSuffix);
    } else {
        engine::Log::Warning("no GameManager in the loaded scenes: the activity cannot place its character", this);
        engine::Log::Info(GetGameObject().Name() + kStartSuffix);
    }
}

void Activity::OnActivityInit() { StartRoutine(FireInitAfter(OnInitDelayTimer)); }

engine::Routine Activity::FireInitAfter(float delay) {
    co_await engine::WaitSeconds(delay);
    if (!OnInit.Empty()) OnInit.Invoke();
}

// Each call starts its own wait and ends in the overload without arguments, so two calls complete
// the mission twice.
void Activity::ActivityComplete(float delay) { StartRoutine(CompleteAfter(delay)); }

engine::Routine Activity::CompleteAfter(float delay) {
    co_await engine::WaitSeconds(delay);
    ActivityComplete();
}

void Activity::ActivityComplete() {
    // Cash travels with the panel call, so without a HUD no coins are handed over, yet the report
    // and OnComplete still follow.
    if (UIManager* ui = UI.Get()) ui->MissionComplete(Cash);
    else engine::Log::Warning("no heads-up display to show the mission's completion", this);
    // An object named "Level3" yields "Level3 Activity Completed".
    const std::string line = GetGameObject().Name() + kCompletedSuffix;
    if (GameManager* manager = GameManager::Instance()) manager->ReportAnalytic(line);
    else engine::Log::Info(line);
    // Comes last, so listeners run after the coins and the report have been handed on.
    if (!OnComplete.Empty()) OnComplete.Invoke();
}

void Activity::ActivityFailed() {
    if (UIManager* ui = UI.Get()) ui->MissionFailed();
    else engine::Log::Warning("no heads-up display to show the mission's failure", this);
    if (!OnFailed.Empty()) OnFailed.Invoke();
}

PURRVALE_REGISTER(Activity) {
    type.Field("Character", &Activity::Character);
    type.Field("PlayerInitPosition", &Activity::PlayerInitPosition);
    type.Field("Cash", &Activity::Cash);
    type.Field("OnInitDelayTimer", &Activity::OnInitDelayTimer);
    type.Field("OnCompleteDelayTimer", &Activity::OnCompleteDelayTimer);
    type.Field("OnInit", &Activity::OnInit);
    type.Field("OnComplete", &Activity::OnComplete);
    type.Field("OnFailed", &Activity::OnFailed);
    type.Operation("OnActivityInit", &Activity::OnActivityInit);
    // The name is overloaded, so the cast is needed to select which member function's address is
    // taken.
    type.Operation("ActivityComplete", static_cast<void (Activity::*)(float)>(&Activity::ActivityComplete));
    type.Operation("ActivityComplete", static_cast<void (Activity::*)()>(&Activity::ActivityComplete));
    type.Operation("ActivityFailed", &Activity::ActivityFailed);
}

} // namespace game
