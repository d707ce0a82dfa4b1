// On an object switched on for the span of a cut-scene: turns cut-scene mode on and off with it and fires the scene's start and end lists.
#pragma once
#include "engine/core/Component.h"
#include "engine/data/EventList.h"

namespace game {

/// Enabled: cut-scene mode on, then OnTimelineStart. Disabled: cut-scene mode off, then OnTimelineEnd.
/// Needs a TimelineManager in the scene. Its object must be inactive when the scene loads (a timeline's
/// activation track switches it).
///
/// Designer fields: "SkipAble" (bool, handed to the manager's SkipButtonHandler), "OnTimelineStart",
/// "OnTimelineEnd".
class TimelineEvents : public engine::Component {
public:
    bool SkipAble = false;
    engine::EventList OnTimelineStart;
    engine::EventList OnTimelineEnd;

    void OnEnable() override;
    void OnDisable() override;
};

} // namespace game
