/*
 * Ties cut-scene mode to the enabled state of one object. Both callbacks reach the manager before
 * they fire their event list, so listeners run with the mode already switched. A missing manager
 * costs only the mode change: the start and end lists still fire.
 */
#include "game/cutscenes/TimelineEvents.h"
#include "engine/core/Log.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"
#include "game/cutscenes/TimelineManager.h"

namespace game {

void TimelineEvents::OnEnable() {
    if (TimelineManager* manager = TimelineManager::Instance()) {
        manager->SkipButtonHandler(SkipAble);
        manager->isTimeLine(true);
    } else {
        engine::Log::Error("TimelineEvents needs a TimelineManager in the scene: cut-scene mode stays off", this);
    }
    if (!OnTimelineStart.Empty()) OnTimelineStart.Invoke();
}

void TimelineEvents::OnDisable() {
    if (TimelineManager* manager = TimelineManager::Instance()) manager->isTimeLine(false);
    if (!OnTimelineEnd.Empty()) OnTimelineEnd.Invoke();
    engine::Log::Info("asdasdasd", this);
}

PURRVALE_REGISTER(TimelineEvents) {
    type.Field("SkipAble", &TimelineEvents::SkipAble);
    type.Field("OnTimelineStart", &TimelineEvents::OnTimelineStart);
    type.Field("OnTimelineEnd", &TimelineEvents::OnTimelineEnd);
}

} // namespace game
