// The level-selection screen: shows which levels can be played, offers the watch-video unlock and starts a level.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/core/Signal.h"
#include <string_view>
#include <vector>

namespace engine {
class Button;
class CanvasGroup;
class GameObject;
} // namespace engine

namespace game {

/// Level entry i is child i of child 0 of `levels`: the entry carries a canvas group, its child 0 is
/// the level's button (its click calls PlayLevel with i) and its child 1 the lock overlay. Entries
/// that do not exist are skipped, so the screen survives progress beyond its list (level 9 finished).
///
/// Every value it shows is read from the saved progress: it keeps copies only so the watch-video
/// button under the finger is known between frames.
class LevelSelection : public engine::Component {
public:
    /// Raised with the level number when a level is started from this screen (the loading overlay
    /// listens).
    using LevelStart = engine::Signal<int>;

    static engine::Ref<LevelSelection> instance;

    int unlockLevelNum = 0;
    engine::Ref<engine::Node> levels;
    std::vector<engine::Ref<engine::GameObject>> WatchVideosBtns;
    int index = 0;
    static LevelStart OnLevelStart;

    // Scene names this screen leads to.
    static constexpr std::string_view kPetShopScene = "PetShop";
    static constexpr std::string_view kHouseScene = "BabyHouseScene";
    static constexpr std::string_view kMenuScene = "Menu";

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    /// The visible watch-video button: unlocks the level under it before the video is asked for, so
    /// a video that never shows cannot take the unlock back.
    void watchvv();
    /// Starts level `lvl`. Only the buttons' interactable state keeps locked levels out.
    void PlayLevel(int lvl);
    void BackButton();

    /// Entries in the level list (0 without a list).
    int EntryCount() const;
    engine::GameObject* Entry(int level) const;
    engine::Button* EntryButton(int level) const;
    engine::GameObject* EntryLock(int level) const;

private:
    void SetPlayable(int level);
    void SetButtonInteractable(int level);
    void HideLock(int level);
    void SetEntryAlpha(int level, float alpha);
    void ShowWatchVideo(int level, bool shown);
    void HideAllWatchVideos();
};

} // namespace game
