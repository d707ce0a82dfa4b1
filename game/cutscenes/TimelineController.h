// Starts a cut-scene where the scene needs one: an entry of the manager's list, or a timeline of its own on a given player.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/cutscenes/Cutscene.h"
#include <string>

namespace engine {
class Button;
class PlayableDirector;
} // namespace engine

namespace game {

/// Designer fields: "Cutscene" (the manager's list entry Play starts), "OverideThisTimeline" (the
/// timeline PlayThisTimeline plays), "SkipButton" (optional), "playableDirector".
class TimelineController : public engine::Component {
public:
    /// Seconds before the end that this controller's skip puts the playhead at.
    static constexpr double kSkipMargin = 0.2;

    game::Cutscene Cutscene = game::Cutscene::Level1;
    std::string OverideThisTimeline;
    engine::Ref<engine::Button> SkipButton;
    engine::Ref<engine::PlayableDirector> playableDirector;

    /// The manager's PlayFromTimelines with Cutscene.
    void Play();
    /// Plays OverideThisTimeline on `playable`, which becomes playableDirector, and binds SkipButton (when
    /// set) to this controller's skip alone.
    void PlayThisTimeline(engine::PlayableDirector* playable);
    void SkipCutscene();
};

} // namespace game
