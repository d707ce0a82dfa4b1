/*
 * Routes scene events and two tester keys to the countdown, the briefing and the outcome of the
 * current activity. Each call looks up its singleton afresh, so no pointer is held between calls,
 * and a missing display is logged and skipped. Update feeds the keys into the same complete and
 * fail calls that events use.
 */
#include "game/progression/MissionShortcuts.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"
#include "engine/input/Input.h"
#include "game/progression/Activity.h"
#include "game/progression/ActivityManager.h"
#include "game/progression/UIManager.h"

namespace game {

namespace {
bool s_TesterKeys = false;

UIManager* Display(const engine::Component* asking) {
    UIManager* ui = UIManager::Instance();
    if (!ui) engine::Log::Warning("no heads-up display in the loaded scenes", asking);
    return ui;
}
} // namespace

void MissionShortcuts::SetTesterKeys(bool allowed) { s_TesterKeys = allowed; }

bool MissionShortcuts::TesterKeys() { return s_TesterKeys; }

void MissionShortcuts::StartCountdown(float seconds) {
    if (UIManager* ui = Display(this)) {
        // Timer is set before TimerOn, so the countdown starts from the new value and not from
        // what an earlier one left.
        ui->Timer = seconds;
        ui->TimerOn(true);
    }
}

void MissionShortcuts::StopCountdown() {
    if (UIManager* ui = Display(this)) ui->TimerOn(false);
}

void MissionShortcuts::ShowBriefing() {
    if (UIManager* ui = Display(this)) ui->FirstTime();
}

void MissionShortcuts::CompleteCurrent() {
    if (ActivityManager* manager = ActivityManager::Instance()) manager->CurrentActivityComplete();
    else engine::Log::Warning("no activity manager: nothing to complete", this);
}

void MissionShortcuts::FailCurrent() {
    ActivityManager* manager = ActivityManager::Instance();
    // With no manager or no current activity, the display is told of the failure directly;
    // otherwise the activity handles it and the display is not called from here.
    if (Activity* current = manager ? manager->currentActivity.Get() : nullptr) current->ActivityFailed();
    else if (UIManager* ui = Display(this)) ui->MissionFailed();
}

void MissionShortcuts::Update() {
    // Both switches must be on: DebugKeys for this instance and s_TesterKeys for the whole
    // program.
    if (!DebugKeys || !s_TesterKeys) return;
    const engine::Input* input = GetWorld().Service<engine::Input>();
    if (!input) return;
    if (input->GetKeyDown(engine::KeyCode::F9)) CompleteCurrent();
    if (input->GetKeyDown(engine::KeyCode::F10)) FailCurrent();
}

PURRVALE_REGISTER(MissionShortcuts) {
    type.Field("DebugKeys", &MissionShortcuts::DebugKeys);
    type.Operation("StartCountdown", &MissionShortcuts::StartCountdown);
    type.Operation("StopCountdown", &MissionShortcuts::StopCountdown);
    type.Operation("ShowBriefing", &MissionShortcuts::ShowBriefing);
    type.Operation("CompleteCurrent", &MissionShortcuts::CompleteCurrent);
    type.Operation("FailCurrent", &MissionShortcuts::FailCurrent);
}

} // namespace game
