// Fires scene event lists on its own creation, each enabling, its start and each disabling.
#pragma once
#include "engine/core/Component.h"
#include "engine/data/EventList.h"

namespace game {

class EventTriggers : public engine::Component {
public:
    engine::EventList OnAwakeEvent;
    engine::EventList OnEnableEvent;
    engine::EventList OnStartEvent;
    engine::EventList OnDisableEvents;

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;
};

} // namespace game
