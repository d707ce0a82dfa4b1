/*
 * Runs the heads-up display of a house level. Start fills the texts from the save and prepares the
 * skateboard levels. After that two ticks share the object: Update counts Timer down and fails the
 * mission once at zero, while TickUpdate, reached through the game manager's broadcast, fades the
 * controls according to isFocus. Ending a mission sets isFocus through Focus, and the buttons that
 * leave the level settle the saved level before LeaveTo, because the number announced there is
 * read back from the save.
 */
#include "game/progression/UIManager.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"
#include "engine/data/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/ads/AddsCalling.h"
#include "game/core/GameManager.h"
#include "game/core/StoredInstance.h"
#include "game/core/HandlerList.h"
#include "game/progression/ActivityManager.h"
#include "game/progression/SavedProgress.h"
#include "game/progression/SceneSwitch.h"
#include "game/progression/TargetChanger.h"
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace game {

UIManager::LevelNext UIManager::OnLevelNext;
engine::Ref<UIManager> UIManager::_Instance;

namespace {

// An empty reference is skipped here and in SetText, so a scene can leave out panels and labels it
// does not use.
void SetShown(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (engine::GameObject* o = object.Get()) o->SetActive(shown);
}

void SetText(const engine::Ref<engine::Text>& label, std::string_view text) {
    if (engine::Text* t = label.Get()) t->SetText(text);
}

// Takes null, so the joystick knob's parent can be passed without a check.
void SwitchOffImage(engine::Node* node) {
    if (!node) return;
    if (auto* image = node->GetGameObject().GetComponent<engine::Image>()) image->SetEnabled(false);
}

// Alpha moves by at most `step` and stops at the target. With the frame time as step, a full fade
// from 0 to 1 takes one second on the world's clock, and one from 0.5 takes half a second.
void FadeTowards(const engine::Ref<engine::CanvasGroup>& group, float target, float step) {
    if (engine::CanvasGroup* g = group.Get()) g->SetAlpha(engine::Mathf::MoveTowards(g->alpha, target, step));
}

} // namespace

UIManager* UIManager::Instance() { return StoredOrFound(_Instance); }

// ---------------------------------------------------------------- lifecycle

void UIManager::Awake() {
    // An instance already stored or found in the loaded scenes keeps its place; this one is stored
    // only when there is none.
    if (!Instance()) _Instance = this;
    // With the flag off nothing is queued and Start calls Init itself, so Init comes by one route
    // or the other, not both.
    if (!InitFromGameManager) return;
    GameManager::QueueInit<&UIManager::Init>(*this, "initialise the heads-up display");
}

void UIManager::OnEnable() { AddUpdate(); }
void UIManager::OnDisable() { RemoveUpdate(); }

void UIManager::AddUpdate() {
    GameManager* manager = GameManager::Instance();
    if (!manager) {
        // Only the fading depends on the manager; the countdown runs from Update and carries on
        // without it.
        engine::Log::Warning("no GameManager in the loaded scenes: the on-screen controls will not fade", this);
        return;
    }
    manager->m_TickUpdate.Add(HandlerList::Bind<&UIManager::TickUpdate>(this));
}

// The handler is found again by binding the same method and object, so this pair must stay the
// same as in AddUpdate.
void UIManager::RemoveUpdate() {
    if (GameManager* manager = GameManager::Instance())
        manager->m_TickUpdate.Remove(HandlerList::Bind<&UIManager::TickUpdate>(this));
}

void UIManager::TickUpdate() { HudFader(); }

void UIManager::Init() {
    gameManager = GameManager::Instance();
    // Starts the controls transparent, so the first ticks of HudFader fade them in instead of
    // showing them at once.
    if (engine::CanvasGroup* group = ControlsGroup.Get()) group->SetAlpha(0.0f);
}

void UIManager::Start() {
    SetShown(Ene, true);
    // The starter grant can write the cat and the balance, so it has to run before the balance is
    // read into Coins below.
    CatWithOutFirstLevel();
    if (!InitFromGameManager) Init();
    Coins = SavedProgress::Coins();
    SetText(RewardCoinsTxt, std::to_string(Coins) + " $");
    const int level = SavedProgress::Activity();
    // Activity is never negative, so only the upper end needs a check. With five texts in
    // TaskInfo, level 5 is already past the list and the label keeps its text.
    if (level < static_cast<int>(TaskInfo.size())) SetText(InfoText, TaskInfo[static_cast<size_t>(level)]);
    else engine::Log::Warning("no goal text for level " + std::to_string(level) + " in TaskInfo", this);
    if (level == kSkateLevel || level == kHardSkateLevel) {
        SetShown(SkateBoard, true);
        FillSkateTargets(level);
    }
    if (std::find(CatButtonsHiddenIn.begin(), CatButtonsHiddenIn.end(), level) != CatButtonsHiddenIn.end())
        for (const engine::Ref<engine::GameObject>& button : CatButtons) SetShown(button, false);
}

void UIManager::FillSkateTargets(int level) {
    TargetChanger* targets = TC.Get();
    ActivityManager* activities = ActivityManager::Instance();
    engine::GameObject* activity = activities ? activities->ActivityObject(level) : nullptr;
    if (!targets || !activity) {
        engine::Log::Warning("the skateboard level needs the TargetChanger (TC) and its activity to list the targets", this);
        return;
    }
    const engine::Node& node = activity->GetNode();
    // Both lengths are checked before anything is written, so the list gets all three targets or
    // stays as it was.
    if (static_cast<int>(targets->Targets.size()) < kSkateTargets || node.ChildCount() < kSkateTargets) {
        engine::Log::Warning("the skateboard level needs three target entries and three children on its activity", this);
        return;
    }
    // The order of the activity's children becomes the shooting order: child 0 lands in
    // Targets[0], the next target while ShootCount is 0.
    for (int i = 0; i < kSkateTargets; ++i) targets->Targets[static_cast<size_t>(i)] = &node.GetChild(i)->GetGameObject();
}

std::string UIManager::CountdownText(float seconds) {
    // The cast drops the fraction before the division. For 200 seconds that gives 3 minutes and a
    // rest of 20, shown as "3 : 20"; the rest is not padded, so 65 shows as "1 : 5".
    const int minutes = static_cast<int>(seconds) / 60;
    char rest[engine::Mathf::kFormatF0MaxLength + 1];
    engine::Mathf::FormatF0(std::fmod(seconds, 60.0f), rest, sizeof rest);
    // The extra 32 characters hold the minutes (at most 11 for an int), the three of the separator
    // and the terminator.
    char text[engine::Mathf::kFormatF0MaxLength + 32];
    std::snprintf(text, sizeof text, "%d : %s", minutes, rest);
    return text;
}

void UIManager::Update() {
    const engine::GameObject* complete = MissionCompletePanel.Get();
    const bool completeShown = complete && complete->ActiveInHierarchy();
    // Time stands still while the complete panel is visible, so a mission finished with seconds
    // left cannot run out afterwards.
    if (!completeShown && timerr) Timer -= GetWorld().GetClock().DeltaTime();

    // Timer stays at 0 after the time-out, so Gameover is what keeps this branch from running
    // again every frame. A last step can overshoot, say from 0.01 to -0.006, which is why Timer is
    // put back to 0.
    if (Timer <= 0.0f && Gameover) {
        SetText(timertxt, "0:0");
        Timer = 0.0f;
        MissionFailed();
        if (auto* audio = GetWorld().Service<engine::AudioSystem>()) audio->SetListenerVolume(0.0f);
        Gameover = false;
    } else if (engine::Text* label = timertxt.Get()) {
        label->SetText(CountdownText(Timer));
    }
    if (engine::Text* reward = MissionRewardTxt.Get()) {
        char text[24];
        std::snprintf(text, sizeof text, "%d X", Coins);
        reward->SetText(text);
    }
}

void UIManager::HudFader() {
    const float target = isFocus ? 0.0f : 1.0f;
    const float step = GetWorld().GetClock().DeltaTime();
    // A player on a gamepad has no use for the joystick and buttons drawn over the house; they come
    // back with the next touch (and still take that touch while faded: the group keeps its hits).
    const engine::Input* input = GetWorld().Service<engine::Input>();
    // With no input service the player counts as not using a gamepad, and the controls stay
    // visible.
    const bool padInUse = input && input->LastDevice() == engine::InputDevice::Gamepad;
    FadeTowards(ControlsGroup, padInUse ? 0.0f : target, step);
    // The indicators follow isFocus alone, so a gamepad player keeps them.
    FadeTowards(HUDIndicatorGroup, target, step);
    // Controls fading out under a story or a panel take no more taps: a finger on the dialogue's
    // button must not also jump, and nothing is pressed that the player can no longer see.
    if (engine::CanvasGroup* controls = ControlsGroup.Get()) {
        controls->blocksRaycasts = !isFocus;
        controls->interactable = !isFocus;
    }
}

// ---------------------------------------------------------------- operations

void UIManager::Focus(bool focus) {
    isFocus = focus;
    GameManager* manager = gameManager.Get();
    // gameManager is only filled by Init; a call that comes earlier falls back to the look-up.
    if (!manager) manager = GameManager::Instance();
    if (manager) manager->SetControlls(!focus);
}

void UIManager::FirstTime() {
    if (SavedProgress::GuideShown()) {
        SetShown(InfoPanel, true);
        TimeHandle(1.0f);
    } else {
        SetShown(GuidePanel, true);
        TimeHandle(0.0f);
        // Saved as soon as the guide opens, not when it is closed, so quitting halfway still leads
        // to the info panel next time.
        SavedProgress::MarkGuideShown();
    }
}

void UIManager::InfoOkBtn() {
    const int level = SavedProgress::Activity();
    if (level == kGoalsLevel) {
        SetShown(GoalsPanel, true);
    } else if (level == kSkateLevel || level == kHardSkateLevel) {
        SetShown(GoPanel, true);
        SetShown(Skate_Cam, true);
        SetShown(SkateCon, true);
        if (engine::Node* knob = JoyStick.Get()) {
            // Only the images of the pad and knob are switched off and their objects stay active,
            // whereas RunBtn and Cat below are deactivated whole.
            SwitchOffImage(knob->Parent());
            SwitchOffImage(knob);
        }
        SetShown(RunBtn, false);
        SetShown(Cat, false);
    } else {
        engine::Log::Info("do nothing");
    }
}

void UIManager::CatWithOutFirstLevel() { SavedProgress::GrantStarter(); }

void UIManager::TimerOn(bool t) { timerr = t; }

void UIManager::TimeHandle(float t) { GetWorld().GetClock().SetTimeScale(t); }

void UIManager::PauseBtn() {
    // The pause slows the clock instead of stopping it: at 0.001 a real second moves the game by
    // about a thousandth of one. FirstTime uses a true 0.
    TimeHandle(kPausedTimeScale);
    AddsCalling::Show_Ads();
}

void UIManager::ResumeBtn() {
    TimeHandle(1.0f);
    // The call goes by name, so this spelling must match the operation registered at the end.
    Invoke("pasue", 1.0f);
}

void UIManager::pasue() { SetShown(PasuePanel, false); }

// The parameter hides the member of the same name: the award goes to the saved balance and the
// member keeps its value. An award of 250 on a saved 1000 leaves 1250 in the store.
void UIManager::MissionComplete(int Coins) {
    SetShown(MissionCompletePanel, true);
    SavedProgress::AddCoins(Coins);
    SetText(MissionRewardTxt, std::to_string(Coins) + " X");
    Focus(true);
    AddsCalling::Show_Ads();
}

void UIManager::MissionFailed() {
    SetShown(MissionFailedPanel, true);
    // Update holds the countdown only for the complete panel, so a failure has to stop it here.
    // Failing with 30 seconds left keeps Timer at 30 unless TimerOn starts it again.
    timerr = false;
    Focus(true);
    AddsCalling::Show_Ads();
}

void UIManager::Restart() {
    // The time scale belongs to the world, not to the scene, so a slowed clock would carry over
    // into the reloaded level.
    TimeHandle(1.0f);
    LeaveTo(kHouseScene);
}

void UIManager::Home() { LeaveTo(kMenuScene); }

void UIManager::Next() {
    TimeHandle(1.0f);
    const int level = SavedProgress::Activity();
    // After level 9 comes a random level from 1 to 9, possibly 9 again; level 0, the pet store, is
    // left out. Otherwise level 4 is followed by 5. Only the level to play changes here, not what
    // is unlocked.
    if (level == SavedProgress::kLastLevel) SavedProgress::SetActivity(engine::Mathf::RandomRange(1, SavedProgress::kLastLevel + 1));
    else SavedProgress::SetActivity(level + 1);
    LeaveTo(kHouseScene);
}

void UIManager::SkipLevel() {
    // The rule judges the level in Activity, so it must run while that is still the skipped one,
    // before Next moves it on. MissionComplete pays the award but unlocks nothing.
    SavedProgress::RunUnlockRule();
    MissionComplete(kSkipAward);
}

void UIManager::LeaveTo(std::string_view scene) {
    // Through the base scene's loader like every other screen change: only its load announces the
    // arrival that takes down the overlay raised below, and it must keep naming the scene on top.
    operation = SceneSwitch::To(*this, scene);
    // The level is read after the buttons have changed it: leaving level 4 raises 5 through Next,
    // but 4 through Restart.
    if (OnLevelNext.HasListeners()) OnLevelNext.Raise(SavedProgress::Activity());
}

// The strings are what by-name users such as Invoke rely on, so they have to survive a renamed
// member. Coins, isFocus, operation and gameManager are not registered; the code sets them while
// running.
PURRVALE_REGISTER(UIManager) {
    type.Field("InitFromGameManager", &UIManager::InitFromGameManager);
    type.Field("SkateCon", &UIManager::SkateCon);
    type.Field("Skate_Cam", &UIManager::Skate_Cam);
    type.Field("SkateBoard", &UIManager::SkateBoard);
    type.Field("JoyStick", &UIManager::JoyStick);
    type.Field("RunBtn", &UIManager::RunBtn);
    type.Field("CatButtons", &UIManager::CatButtons);
    type.Field("CatButtonsHiddenIn", &UIManager::CatButtonsHiddenIn);
    type.Field("ControlsGroup", &UIManager::ControlsGroup);
    type.Field("HUDIndicatorGroup", &UIManager::HUDIndicatorGroup);
    type.Field("RewardCoinsTxt", &UIManager::RewardCoinsTxt);
    type.Field("MissionRewardTxt", &UIManager::MissionRewardTxt);
    type.Field("MissionCompletePanel", &UIManager::MissionCompletePanel);
    type.Field("MissionFailedPanel", &UIManager::MissionFailedPanel);
    type.Field("GoPanel", &UIManager::GoPanel);
    type.Field("GuidePanel", &UIManager::GuidePanel);
    type.Field("InfoPanel", &UIManager::InfoPanel);
    type.Field("Ene", &UIManager::Ene);
    type.Field("PasuePanel", &UIManager::PasuePanel);
    type.Field("Loading", &UIManager::Loading);
    type.Field("LoadingSlider", &UIManager::LoadingSlider);
    type.Field("LoadingText", &UIManager::LoadingText);
    type.Field("timerr", &UIManager::timerr);
    type.Field("Gameover", &UIManager::Gameover);
    type.Field("Timer", &UIManager::Timer);
    type.Field("timertxt", &UIManager::timertxt);
    type.Field("InfoText", &UIManager::InfoText);
    type.Field("TaskInfo", &UIManager::TaskInfo);
    type.Field("GoalsPanel", &UIManager::GoalsPanel);
    type.Field("InfoAnim", &UIManager::InfoAnim);
    type.Field("Cat", &UIManager::Cat);
    type.Field("DoubleCoins", &UIManager::DoubleCoins);
    type.Field("TC", &UIManager::TC);
    type.Operation("Focus", &UIManager::Focus);
    type.Operation("FirstTime", &UIManager::FirstTime);
    type.Operation("InfoOkBtn", &UIManager::InfoOkBtn);
    type.Operation("CatWithOutFirstLevel", &UIManager::CatWithOutFirstLevel);
    type.Operation("TimerOn", &UIManager::TimerOn);
    type.Operation("TimeHandle", &UIManager::TimeHandle);
    type.Operation("PauseBtn", &UIManager::PauseBtn);
    type.Operation("ResumeBtn", &UIManager::ResumeBtn);
    type.Operation("MissionComplete", &UIManager::MissionComplete);
    type.Operation("MissionFailed", &UIManager::MissionFailed);
    type.Operation("Restart", &UIManager::Restart);
    type.Operation("Home", &UIManager::Home);
    type.Operation("Next", &UIManager::Next);
    type.Operation("SkipLevel", &UIManager::SkipLevel);
    type.Operation("pasue", &UIManager::pasue);
}

} // namespace game
