/*
 * Binds a button to this component for a single press. AssignEvents shows the button and installs
 * a handler that leads to Events, which fires the component's own list, then the plugged-in
 * conditional list, and finally unbinds and hides the button. CancelAssignEvents ends the binding
 * without firing anything. The conditional list is looked up at the press, so it can be exchanged
 * while the button is waiting.
 */
#include "game/scripting/ButtonEventsAssign.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"
#include "engine/ui/Button.h"
#include "game/scripting/ConditionalTriggerEvents.h"

namespace game {

namespace {
// Logs the error here so that callers only have to return on null.
engine::Button* RequireButton(const engine::Ref<engine::Button>& button, const engine::Component& owner) {
    engine::Button* b = button.Get();
    if (!b) engine::Log::Error("ButtonEventsAssign has no Button", &owner);
    return b;
}
} // namespace

void ButtonEventsAssign::AssignEvents() {
    engine::Button* button = RequireButton(Button, *this);
    if (!button) return;
    button->GetGameObject().SetActive(true);
    // The button is shared: whoever bound it last owns the next press, earlier bindings are dropped.
    button->onClick.RemoveAllListeners();
    // Held by reference so a destroyed component is skipped rather than called.
    button->onClick.AddListener([self = engine::Ref<ButtonEventsAssign>(this)] {
        if (ButtonEventsAssign* owner = self.Get()) owner->Events();
    });
}

// Does not check who bound the button: if another component has assigned itself since, its binding
// is dropped and the button hidden as well.
void ButtonEventsAssign::CancelAssignEvents() {
    engine::Button* button = RequireButton(Button, *this);
    if (!button) return;
    button->GetGameObject().SetActive(false);
    button->onClick.RemoveAllListeners();
}

// There is one slot, not a list: a second call replaces the first set.
void ButtonEventsAssign::AddConditionalEvent(ConditionalTriggerEvents* events) { ConditionalEvents.Reset(events); }
void ButtonEventsAssign::RemoveConditionalEvent() { ConditionalEvents.Reset(); }

void ButtonEventsAssign::Events() {
    OnButtonClick.Invoke();
    // Read after the first list has run, so a call in that list that plugs in or removes a set
    // already counts for this press.
    if (ConditionalTriggerEvents* conditional = ConditionalEvents.Get()) conditional->OnTriggerEvent.Invoke();
    // One binding serves one press; the lists above may have destroyed the button.
    if (engine::Button* button = Button.Get()) {
        button->onClick.RemoveAllListeners();
        button->GetGameObject().SetActive(false);
    }
}

PURRVALE_REGISTER(ButtonEventsAssign) {
    type.Field("Button", &ButtonEventsAssign::Button);
    type.Field("OnButtonClick", &ButtonEventsAssign::OnButtonClick);
    type.Field("ConditionalEvents", &ButtonEventsAssign::ConditionalEvents);
    type.Operation("AssignEvents", &ButtonEventsAssign::AssignEvents);
    type.Operation("CancelAssignEvents", &ButtonEventsAssign::CancelAssignEvents);
    type.Operation("AddConditionalEvent", &ButtonEventsAssign::AddConditionalEvent);
    type.Operation("RemoveConditionalEvent", &ButtonEventsAssign::RemoveConditionalEvent);
}

} // namespace game
