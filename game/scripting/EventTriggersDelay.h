// Fires a scene event list a fixed time of game time after each enabling.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/data/EventList.h"

namespace game {

class EventTriggersDelay : public engine::Component {
public:
    float EnableDelay = 0.0f;
    engine::EventList OnEnableEvent;

    void OnEnable() override;

private:
    engine::Routine FireAfterDelay();
};

} // namespace game
