/*
 * Offers one event list to the scene, both as a field that other components invoke directly and
 * through the operation OnEvent.
 */
#include "game/scripting/ConditionalTriggerEvents.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"

namespace game {

void ConditionalTriggerEvents::OnEvent() { OnTriggerEvent.Invoke(); }

PURRVALE_REGISTER(ConditionalTriggerEvents) {
    type.Field("OnTriggerEvent", &ConditionalTriggerEvents::OnTriggerEvent);
    type.Operation("OnEvent", &ConditionalTriggerEvents::OnEvent);
}

} // namespace game
