// A trigger volume that fires scene event lists when colliders with listed tags enter or leave it.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/data/EventList.h"
#include <string>
#include <vector>

namespace game {

class ConditionalTriggerEvents;

class TriggerEvents : public engine::Component {
public:
    std::vector<std::string> TriggerTags{"Player"};
    engine::EventList OnTriggerEnterEvent;
    engine::EventList OnTriggerExitEvent;
    engine::Ref<ConditionalTriggerEvents> OnEnterConditionalEvents;
    engine::Ref<ConditionalTriggerEvents> OnExitConditionalEvents;

    /// Sets the global time scale (0 freezes timed play, 1 is normal speed).
    void TimeScale(float i);
    void AddOnEnterConditionalEvent(ConditionalTriggerEvents* events);
    void AddOnExitConditionalEvent(ConditionalTriggerEvents* events);
    void RemoveOnEnterConditionalEvent();
    void RemoveOnExitConditionalEvent();

    void OnTriggerEnter(engine::Component& other) override;
    void OnTriggerExit(engine::Component& other) override;
};

} // namespace game
