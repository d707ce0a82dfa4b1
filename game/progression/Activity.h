// One level of the house scene: puts its character at the start point, fires its start event, and hands a success or failure to the HUD.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/data/EventList.h"

namespace engine {
class Node;
}

namespace game {

class UIManager;

/// Lives under the activity manager's container, one per level number, and stays disabled until the
/// manager enables the one being played: it switches itself off when created, so an activity object
/// must be active when the scene loads. Every enabling is one start of the mission.
///
/// Nothing guards against repeats: each ActivityComplete shows the panel and credits Cash again.
class Activity : public engine::Component {
public:
    /// Log suffixes behind the activity object's name (the leading blank is the only separator).
    static constexpr const char* kStartSuffix = " Activity Start";
    static constexpr const char* kCompletedSuffix = " Activity Completed";

    /// The last activity created.
    static engine::Ref<Activity> instance;

    /// Index into the game manager's AllPlayers of the character played in this mission.
    int Character = 0;
    /// Optional: where that character is put, position and rotation, when the mission starts.
    engine::Ref<engine::Node> PlayerInitPosition;
    /// Coins credited on completion.
    int Cash = 100;
    /// Seconds of game time between the start and OnInit.
    float OnInitDelayTimer = 0.0f;
    /// Kept for designers; the completion delay is ActivityComplete's argument.
    float OnCompleteDelayTimer = 0.0f;
    engine::EventList OnInit;
    engine::EventList OnComplete;
    engine::EventList OnFailed;
    engine::Ref<UIManager> UI;

    void Awake() override;
    void OnEnable() override;

    /// Fires OnInit once more after OnInitDelayTimer; a wait already running still fires too.
    void OnActivityInit();
    /// The mission-complete hand-over after `delay` seconds of game time.
    void ActivityComplete(float delay);
    /// The mission-complete hand-over now: panel and coins, the log line, then OnComplete.
    void ActivityComplete();
    /// The failure panel, then OnFailed.
    void ActivityFailed();

private:
    void Init();
    engine::Routine FireInitAfter(float delay);
    engine::Routine CompleteAfter(float delay);
};

} // namespace game
