// Fires a scene event list a given time after being asked, optionally counting the seconds down on a label.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/data/EventList.h"

namespace engine {
class Text;
}

namespace game {

class DelayTriggerEvent : public engine::Component {
public:
    engine::EventList Events;
    engine::Ref<engine::Text> TimerText;

    /// Starts one more independent delay of `time` seconds of game time.
    void TriggerEvent(float time);

private:
    engine::Routine Delay(float time);
};

} // namespace game
