// The house scene's cut-scene owner: its player, the list of cut-scenes, the shared skip button and cut-scene mode.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/cutscenes/Cutscene.h"
#include <string>
#include <vector>

namespace engine {
class Button;
class PlayableDirector;
} // namespace engine

namespace game {

class TimelineHandler;

/// One per scene; the first one created stays the instance (Instance does not search). Initialised by
/// the game manager unless InitFromGameManager is off.
///
/// Cut-scene mode is a plain switch written by TimelineEvents: on, the current player's character is
/// handed to its TimelineHandler and hidden, the heads-up display's focus flag is set (its controls fade
/// out) and the player's input reader loses control; off undoes all of it in the same order.
///
/// Designer fields: "InitFromGameManager" (true), "SkipButton", "playableDirector", "Custscens"
/// (timeline names, indexed by Cutscene).
class TimelineManager : public engine::Component {
public:
    /// Seconds before the end that a skip puts the playhead at: the end still plays.
    static constexpr double kSkipMargin = 0.1;

    static TimelineManager* Instance();
    static engine::Ref<TimelineManager> _Instance;

    bool InitFromGameManager = true;
    engine::Ref<engine::Button> SkipButton;
    engine::Ref<engine::PlayableDirector> playableDirector;
    std::vector<std::string> Custscens;
    engine::Ref<TimelineHandler> Player;

    void Init();
    /// Plays the list entry (the last one for an index past the end) on playableDirector and binds the
    /// skip button to this manager's skip alone.
    void PlayFromTimelines(Cutscene CurrentCutscene);
    void PlayFromTimelines(int index);
    /// Puts the playhead kSkipMargin before the end of what playableDirector plays.
    void SkipCutscene();
    void isTimeLine(bool status);
    /// Takes no action (the cut-scene's own content shows or hides the skip button).
    void SkipButtonHandler(bool skiable);

    void Awake() override;
    void Start() override;
};

} // namespace game
