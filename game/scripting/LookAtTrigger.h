// Turns a set of objects about the vertical towards a collider of a listed tag that enters its trigger volume.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/data/EventList.h"
#include <string>
#include <vector>

namespace engine {
class Node;
}

namespace game {

/// Every looker gets the same turn: the heading of the line from this trigger's centre to the
/// entering object (not from the looker's own place), reached from this trigger's own rotation by
/// a factor of 100 x the frame's game time (so at once below 100 frames per second). Every matching
/// entry of `TriggerTags` counts, a tag listed twice turns and fires twice.
///
/// Designer fields: "TriggerTags" (["Player"]), "Looker", "OnTriggerEnterEvent", "OnTriggerExitEvent".
class LookAtTrigger : public engine::Component {
public:
    std::vector<std::string> TriggerTags{"Player"};
    std::vector<engine::Ref<engine::Node>> Looker;
    engine::EventList OnTriggerEnterEvent;
    engine::EventList OnTriggerExitEvent;

    void LookAt(engine::Node* t, engine::Node* looker);

    void OnTriggerEnter(engine::Component& other) override;
    void OnTriggerExit(engine::Component& other) override;
};

} // namespace game
