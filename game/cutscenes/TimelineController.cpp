/*
 * Starts a cut-scene by one of two routes: Play passes the Cutscene index to the TimelineManager,
 * while PlayThisTimeline drives a given director itself. The second route also stores that
 * director, which SkipCutscene later needs to move the playhead.
 */
#include "game/cutscenes/TimelineController.h"
#include "engine/core/Log.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"
#include "engine/timeline/PlayableDirector.h"
#include "engine/ui/Button.h"
#include "game/cutscenes/TimelineManager.h"

namespace game {

void TimelineController::Play() {
    if (TimelineManager* manager = TimelineManager::Instance()) manager->PlayFromTimelines(Cutscene);
    else engine::Log::Error("no TimelineManager in this scene: the cut-scene does not play", this);
}

void TimelineController::PlayThisTimeline(engine::PlayableDirector* playable) {
    if (!playable) {
        engine::Log::Error("PlayThisTimeline needs a PlayableDirector", this);
        return;
    }
    playable->PlayTimeline(OverideThisTimeline);
    playableDirector = playable;
    if (engine::Button* button = SkipButton.Get()) {
        // Drops every listener added to the button before, so repeated plays do not stack up skips
        // and one click skips once.
        button->onClick.RemoveAllListeners();
        // Captures a Ref rather than `this`, so a click after the controller is destroyed does
        // nothing.
        button->onClick.AddListener([self = engine::Ref<TimelineController>(this)] {
            if (TimelineController* controller = self.Get()) controller->SkipCutscene();
        });
    } else {
        engine::Log::Error("NoSkipButtton", this);
    }
}

void TimelineController::SkipCutscene() {
    engine::PlayableDirector* director = playableDirector.Get();
    if (!director || !director->Asset()) return;
    // Jumps close to the end, not onto it: a 10 s timeline goes to 9.8 s.
    director->SetTime(director->Duration() - kSkipMargin);
}

PURRVALE_REGISTER(TimelineController) {
    type.Field("Cutscene", &TimelineController::Cutscene);
    type.Field("OverideThisTimeline", &TimelineController::OverideThisTimeline);
    type.Field("SkipButton", &TimelineController::SkipButton);
    type.Field("playableDirector", &TimelineController::playableDirector);
    type.Operation("Play", &TimelineController::Play);
    type.Operation("PlayThisTimeline", &TimelineController::PlayThisTimeline);
    type.Operation("SkipCutscene", &TimelineController::SkipCutscene);
}

} // namespace game
