// A reusable bundle of scene calls that trigger volumes and button bindings plug in and fire alongside their own lists.
#pragma once
#include "engine/core/Component.h"
#include "engine/data/EventList.h"

namespace game {

class ConditionalTriggerEvents : public engine::Component {
public:
    engine::EventList OnTriggerEvent;

    void OnEvent();
};

} // namespace game
