// The house scene's heads-up display: goal text, countdown, control fading, pause, and the mission's complete and failed panels with the buttons that leave the level.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Signal.h"
#include "game/core/UpdateOptimizer.h"
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Animator;
class AsyncLoad;
class CanvasGroup;
class GameObject;
class Node;
class Slider;
class Text;
} // namespace engine

namespace game {

class GameManager;
class TargetChanger;

/// Ticks twice over: the engine's per-frame call runs the countdown and rewrites its texts, the game
/// manager's broadcast (while enabled) fades the on-screen controls (out while the player has no
/// control or uses a gamepad, in again otherwise). Initialised by the game manager
/// unless InitFromGameManager is off. Every scene reference is optional; a missing one is skipped.
///
/// A level is left by unloading the active scene, starting a background load of the next one and
/// raising OnLevelNext with the saved level number, which the loading overlay listens to.
class UIManager : public engine::Component, public IUpdateOptimizer {
public:
    /// Raised (only when someone listens) with the saved level as a level is left.
    using LevelNext = engine::Signal<int>;
    static LevelNext OnLevelNext;

    static constexpr std::string_view kHouseScene = "BabyHouseScene";
    static constexpr std::string_view kMenuScene = "Menu";
    static constexpr float kPausedTimeScale = 0.001f;
    static constexpr int kSkipAward = 250;
    /// The skateboard levels and the level with the goals panel.
    static constexpr int kGoalsLevel = 3;
    static constexpr int kSkateLevel = 5;
    static constexpr int kHardSkateLevel = 9;
    /// How many children of a skateboard level's activity are its targets.
    static constexpr int kSkateTargets = 3;

    /// The stored instance, or the first one found in the loaded scenes when none is stored.
    static UIManager* Instance();
    static engine::Ref<UIManager> _Instance;

    bool InitFromGameManager = true;
    /// The skateboard's controls, kept inside ControlsGroup so that they fade with the cat's.
    engine::Ref<engine::GameObject> SkateCon;
    engine::Ref<engine::GameObject> Skate_Cam;
    engine::Ref<engine::GameObject> SkateBoard;
    /// The virtual joystick's knob; its image and its pad's are switched off on the skateboard.
    engine::Ref<engine::Node> JoyStick;
    engine::Ref<engine::GameObject> RunBtn;
    /// The cat's own buttons (meow, swipe), hidden at start in the levels of `CatButtonsHiddenIn`: those
    /// where the cat does not roam and the mission's own controls take their place on the screen.
    std::vector<engine::Ref<engine::GameObject>> CatButtons;
    std::vector<int> CatButtonsHiddenIn;
    engine::Ref<engine::CanvasGroup> ControlsGroup;
    engine::Ref<engine::CanvasGroup> HUDIndicatorGroup;
    engine::Ref<engine::Text> RewardCoinsTxt;
    engine::Ref<engine::Text> MissionRewardTxt;
    /// The balance read at start.
    int Coins = 0;
    engine::Ref<engine::GameObject> MissionCompletePanel;
    engine::Ref<engine::GameObject> MissionFailedPanel;
    engine::Ref<engine::GameObject> GoPanel;
    engine::Ref<engine::GameObject> GuidePanel;
    engine::Ref<engine::GameObject> InfoPanel;
    engine::Ref<engine::GameObject> Ene;
    engine::Ref<engine::GameObject> PasuePanel;
    engine::Ref<engine::GameObject> Loading;
    engine::Ref<engine::Slider> LoadingSlider;
    engine::Ref<engine::Text> LoadingText;
    /// The countdown runs.
    bool timerr = false;
    /// The time-out has not been handled yet.
    bool Gameover = true;
    /// Seconds left on the countdown.
    float Timer = 200.0f;
    engine::Ref<engine::Text> timertxt;
    engine::Ref<engine::Text> InfoText;
    /// Goal text per level number.
    std::vector<std::string> TaskInfo;
    engine::Ref<engine::GameObject> GoalsPanel;
    /// The background load started by the last restart, home or next.
    std::shared_ptr<engine::AsyncLoad> operation;
    engine::Ref<GameManager> gameManager;
    engine::Ref<engine::Animator> InfoAnim;
    engine::Ref<engine::GameObject> Cat;
    /// A panel, cut-scene or dialogue owns the screen: controls faded out, no player control.
    bool isFocus = false;
    int DoubleCoins = 0;
    engine::Ref<TargetChanger> TC;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;

    void AddUpdate() override;
    void RemoveUpdate() override;
    void TickUpdate() override;

    void Init();
    void Focus(bool focus);
    /// The guide panel with the game stopped on a first start, the info panel afterwards.
    void FirstTime();
    /// The info panel's button: the set-up a few levels need before play.
    void InfoOkBtn();
    /// The starter grant for a player who reaches a house level without a cat.
    void CatWithOutFirstLevel();
    void TimerOn(bool t);
    void TimeHandle(float t);
    void PauseBtn();
    void ResumeBtn();
    void MissionComplete(int Coins);
    void MissionFailed();
    void Restart();
    void Home();
    void Next();
    void SkipLevel();
    /// Hides the pause panel; ResumeBtn calls it by name a second after resuming.
    void pasue();

    /// What the countdown label shows for `seconds` left: whole minutes, " : ", the rest rounded.
    static std::string CountdownText(float seconds);

private:
    void HudFader();
    void LeaveTo(std::string_view scene);
    void FillSkateTargets(int level);
};

} // namespace game
