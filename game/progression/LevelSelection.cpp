/*
 * Shows the saved progress as open or locked level entries and turns clicks into unlocks and scene
 * changes. Start opens the entries and places the watch-video button, storing its position on a
 * first visit; Update then reloads both numbers from the save each frame. The entry helpers all go
 * through Entry, which returns null for a level outside the list, so callers need no range checks
 * of their own. PlayLevel stores the chosen level, which the activity manager reads when it picks
 * an activity.
 */
#include "game/progression/LevelSelection.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "game/ads/AddsCalling.h"
#include "game/ads/ScreenHitReporter.h"
#include "game/progression/SavedProgress.h"
#include "game/progression/SceneSwitch.h"
#include <algorithm>
#include <string>

namespace game {

engine::Ref<LevelSelection> LevelSelection::instance;
LevelSelection::LevelStart LevelSelection::OnLevelStart;

namespace {
// The watch-video unlock is offered up to level 8; level 9 only opens by finishing level 8.
constexpr int kLastWatchVideoLevel = 9;
constexpr int kWatchVideoButtonCount = 10;
} // namespace

// A missing root or list counts as 0 entries, which makes the last playable index in Start -1 and
// skips its loop.
int LevelSelection::EntryCount() const {
    engine::Node* root = levels.Get();
    engine::Node* list = root ? root->GetChild(0) : nullptr;
    return list ? list->ChildCount() : 0;
}

engine::GameObject* LevelSelection::Entry(int level) const {
    engine::Node* root = levels.Get();
    if (!root || level < 0) return nullptr;
    engine::Node* list = root->GetChild(0);
    if (!list || level >= list->ChildCount()) return nullptr;
    return &list->GetChild(level)->GetGameObject();
}

engine::Button* LevelSelection::EntryButton(int level) const {
    engine::GameObject* entry = Entry(level);
    if (!entry) return nullptr;
    engine::Node* child = entry->GetNode().GetChild(0);
    return child ? child->GetGameObject().GetComponent<engine::Button>() : nullptr;
}

engine::GameObject* LevelSelection::EntryLock(int level) const {
    engine::GameObject* entry = Entry(level);
    // The overlay is the second child, so an entry with fewer than two children has no lock to
    // return.
    if (!entry || entry->GetNode().ChildCount() < 2) return nullptr;
    return &entry->GetNode().GetChild(1)->GetGameObject();
}

void LevelSelection::SetButtonInteractable(int level) {
    if (engine::Button* button = EntryButton(level)) button->SetInteractable(true);
}

void LevelSelection::HideLock(int level) {
    if (engine::GameObject* lock = EntryLock(level)) lock->SetActive(false);
}

void LevelSelection::SetEntryAlpha(int level, float alpha) {
    engine::GameObject* entry = Entry(level);
    if (!entry) return;
    if (auto* group = entry->GetComponent<engine::CanvasGroup>()) group->SetAlpha(alpha);
}

void LevelSelection::SetPlayable(int level) {
    SetButtonInteractable(level);
    HideLock(level);
    SetEntryAlpha(level, 1.0f);
}

void LevelSelection::ShowWatchVideo(int level, bool shown) {
    // The button list is filled by the scene and may be shorter than the fixed count that
    // HideAllWatchVideos walks; the extra numbers end here.
    if (level < 0 || level >= static_cast<int>(WatchVideosBtns.size())) return;
    if (engine::GameObject* button = WatchVideosBtns[level].Get()) button->SetActive(shown);
}

void LevelSelection::HideAllWatchVideos() {
    for (int i = 0; i < kWatchVideoButtonCount; ++i) ShowWatchVideo(i, false);
}

void LevelSelection::Start() {
    instance = this;
    unlockLevelNum = SavedProgress::UnlockLevel();
    index = SavedProgress::WatchVideoLevel();
    engine::Log::Info("Unlocked Level : " + std::to_string(unlockLevelNum), this);

    // Walks the entries that exist, whatever the save says: a level past the list has nothing to open.
    const int lastPlayable = std::min(unlockLevelNum, EntryCount() - 1);
    // The bound is inclusive because the highest unlocked level is itself playable: with 10
    // entries and 3 unlocked, levels 0 to 3 open.
    for (int i = 0; i <= lastPlayable; ++i) {
        SetPlayable(i);
        engine::Log::Info("Value : " + std::to_string(i), this);
    }

    if (!SavedProgress::HasWatchVideoLevel()) {
        // First visit: the button sits just above the highest unlocked level (level 1 on a new save).
        // Hiding it first restarts whatever it plays on show.
        index = unlockLevelNum + 1;
        ShowWatchVideo(index, false);
        ShowWatchVideo(index, true);
        // Must be stored before the read below, which would otherwise miss the position just
        // chosen.
        SavedProgress::SetWatchVideoLevel(index);
    }

    const int watchVideo = SavedProgress::WatchVideoLevel();
    ShowWatchVideo(watchVideo, true);
    // The saved number is the level the button sits on, so the level before it is already open: a
    // value of 3 opens level 2.
    SetButtonInteractable(watchVideo - 1);
    HideLock(watchVideo - 1);

    // Runs last so that it overrides the button shown a few lines above.
    if (watchVideo >= kLastWatchVideoLevel) HideAllWatchVideos();
}

void LevelSelection::Update() {
    // Reloading each frame picks up progress saved elsewhere, and also replaces the index that
    // watchvv works with.
    unlockLevelNum = SavedProgress::UnlockLevel();
    index = SavedProgress::WatchVideoLevel();

    if (index >= kLastWatchVideoLevel) HideAllWatchVideos();

    if (unlockLevelNum >= SavedProgress::kLastLevel) {
        const int last = std::min(unlockLevelNum, EntryCount());
        for (int i = 0; i < last; ++i) {
            SetButtonInteractable(i);
            // When i is the last entry, i + 1 lies past the list; Entry returns null for it and
            // nothing happens.
            HideLock(i + 1);
            SetEntryAlpha(i, 1.0f);
        }
    }
}

void LevelSelection::OnDestroy() {
    // A newer screen may have taken the slot in its own Start, and its reference must survive this
    // one's end.
    if (instance.Get() == this) instance.Reset();
}

// With the button on level 2, it is hidden, index becomes 3, level 2 opens and the button
// reappears on level 3. The old button must be hidden before index moves on. The same step has to
// reach the save too, since Update overwrites index from there on its next run.
void LevelSelection::watchvv() {
    ShowWatchVideo(index, false);
    ++index;
    SetButtonInteractable(index - 1);
    HideLock(index - 1);
    if (index <= kLastWatchVideoLevel) ShowWatchVideo(index, true);

    // The saved rule: one more level unlocked, the button one level on ("Wv" is `index` now).
    SavedProgress::WatchVideoUnlock();

    AddsCalling::Show_Rewarded_Ads();
    ScreenHitReporter::Report(ScreenHitReporter::kWatchVideoScreen);
}

void LevelSelection::PlayLevel(int lvl) {
    // Stored before the scene change, because the next scene's activity manager looks up its
    // activity by this number. Level 0 leads to the pet shop, every other number to the house
    // scene.
    SavedProgress::SetActivity(lvl);
    SceneSwitch::To(*this, lvl == 0 ? kPetShopScene : kHouseScene);
    // Listeners are told only after the level is stored and the scene change requested.
    if (OnLevelStart.HasListeners()) OnLevelStart.Raise(lvl);
    AddsCalling::Show_Ads();
    ScreenHitReporter::Report(ScreenHitReporter::LevelStartedScreen(lvl));
}

void LevelSelection::BackButton() { SceneSwitch::To(*this, kMenuScene); }

PURRVALE_REGISTER(LevelSelection) {
    type.Field("levels", &LevelSelection::levels);
    type.Field("WatchVideosBtns", &LevelSelection::WatchVideosBtns);
    type.Operation("watchvv", &LevelSelection::watchvv);
    type.Operation("PlayLevel", &LevelSelection::PlayLevel);
    type.Operation("BackButton", &LevelSelection::BackButton);
}

} // namespace game
