#include "game/scripting/ConditionalTriggerEvents.h"
#include "engine/data/Registry.h"

namespace game {

void ConditionalTriggerEvents::OnEvent() { OnTriggerEvent.Invoke(); }

PURRVALE_REGISTER(ConditionalTriggerEvents) {
    type.Field("OnTriggerEvent", &ConditionalTriggerEvents::OnTriggerEvent);
    type.Operation("OnEvent", &ConditionalTriggerEvents::OnEvent);
}

} // namespace game
