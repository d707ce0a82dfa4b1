/*
 * Turns trigger contacts into event lists: the other object's tag is compared with TriggerTags,
 * and each match invokes the list for entering or leaving, then the conditional events set for
 * that direction. Leaving also hides the button bound by a ButtonEventsAssign on this trigger's
 * own object. The conditional references can be swapped at run time through the registered
 * operations, which changes what a later contact does.
 */
#include "game/scripting/TriggerEvents.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"
#include "engine/ui/Button.h"
#include "game/scripting/ButtonEventsAssign.h"
#include "game/scripting/ConditionalTriggerEvents.h"

namespace game {

void TriggerEvents::TimeScale(float i) { GetWorld().GetClock().SetTimeScale(i); }

// There is one reference per direction, so adding replaces the earlier one instead of queuing
// behind it.
void TriggerEvents::AddOnEnterConditionalEvent(ConditionalTriggerEvents* events) { OnEnterConditionalEvents.Reset(events); }
void TriggerEvents::AddOnExitConditionalEvent(ConditionalTriggerEvents* events) { OnExitConditionalEvents.Reset(events); }
void TriggerEvents::RemoveOnEnterConditionalEvent() { OnEnterConditionalEvents.Reset(); }
void TriggerEvents::RemoveOnExitConditionalEvent() { OnExitConditionalEvents.Reset(); }

// Every matching entry fires, so a tag listed twice fires twice: designers use that on purpose.
void TriggerEvents::OnTriggerEnter(engine::Component& other) {
    const std::string tag = other.GetGameObject().Tag(); // copied: the lists may retag the object
    // The size is read again on every pass and entries are reached by index, so an event that
    // edits TriggerTags leaves no dangling iterator here.
    for (size_t i = 0; i < TriggerTags.size(); ++i) {
        if (TriggerTags[i] != tag) continue;
        OnTriggerEnterEvent.Invoke();
        // Looked up after the list has run, so a list that adds or removes the conditional events
        // takes effect in this same pass.
        if (ConditionalTriggerEvents* conditional = OnEnterConditionalEvents.Get()) conditional->OnEvent();
    }
}

void TriggerEvents::OnTriggerExit(engine::Component& other) {
    const std::string tag = other.GetGameObject().Tag();
    for (size_t i = 0; i < TriggerTags.size(); ++i) {
        if (TriggerTags[i] != tag) continue;
        OnTriggerExitEvent.Invoke();
        if (ConditionalTriggerEvents* conditional = OnExitConditionalEvents.Get()) conditional->OnEvent();
        // Walking away must take the action button with it; its handler stays until the next binding.
        if (auto* binding = GetGameObject().GetComponent<ButtonEventsAssign>()) {
            // Reached only on a tag match, so a collider whose tag is not listed leaves the button
            // showing.
            if (engine::Button* button = binding->Button.Get()) button->GetGameObject().SetActive(false);
        }
    }
}

PURRVALE_REGISTER(TriggerEvents) {
    type.Field("TriggerTags", &TriggerEvents::TriggerTags);
    type.Field("OnTriggerEnterEvent", &TriggerEvents::OnTriggerEnterEvent);
    type.Field("OnTriggerExitEvent", &TriggerEvents::OnTriggerExitEvent);
    type.Field("OnEnterConditionalEvents", &TriggerEvents::OnEnterConditionalEvents);
    type.Field("OnExitConditionalEvents", &TriggerEvents::OnExitConditionalEvents);
    type.Operation("TimeScale", &TriggerEvents::TimeScale);
    type.Operation("AddOnEnterConditionalEvent", &TriggerEvents::AddOnEnterConditionalEvent);
    type.Operation("AddOnExitConditionalEvent", &TriggerEvents::AddOnExitConditionalEvent);
    type.Operation("RemoveOnEnterConditionalEvent", &TriggerEvents::RemoveOnEnterConditionalEvent);
    type.Operation("RemoveOnExitConditionalEvent", &TriggerEvents::RemoveOnExitConditionalEvent);
}

} // namespace game
