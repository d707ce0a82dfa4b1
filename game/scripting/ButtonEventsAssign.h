// Borrows a shared on-screen button on request and fires scene calls on its next press, then lets it go.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/data/EventList.h"

namespace engine {
class Button;
}

namespace game {

class ConditionalTriggerEvents;

class ButtonEventsAssign : public engine::Component {
public:
    engine::Ref<engine::Button> Button;
    engine::EventList OnButtonClick;
    engine::Ref<ConditionalTriggerEvents> ConditionalEvents;

    /// Shows the button and makes its next press this component's.
    void AssignEvents();
    /// Hides the button and drops every run-time handler on it.
    void CancelAssignEvents();
    void AddConditionalEvent(ConditionalTriggerEvents* events);
    void RemoveConditionalEvent();

private:
    void Events();
};

} // namespace game
