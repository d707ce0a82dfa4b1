// A trigger volume that carries colliders with listed tags along as its children while they are inside.
#pragma once
#include "engine/core/Component.h"
#include "engine/data/EventList.h"
#include <string>
#include <vector>

namespace game {

class MakeChildEvent : public engine::Component {
public:
    std::vector<std::string> TriggerTags{"Player"};
    engine::EventList OnTriggerEnterEvent;
    engine::EventList OnTriggerExitEvent;

    void OnTriggerEnter(engine::Component& other) override;
    void OnTriggerExit(engine::Component& other) override;
};

} // namespace game
