#include "game/scripting/EventTriggers.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"

namespace game {

void EventTriggers::Awake() { OnAwakeEvent.Invoke(); }
void EventTriggers::OnEnable() { OnEnableEvent.Invoke(); }
void EventTriggers::Start() { OnStartEvent.Invoke(); }
void EventTriggers::OnDisable() { OnDisableEvents.Invoke(); }

PURRVALE_REGISTER(EventTriggers) {
    type.Field("OnAwakeEvent", &EventTriggers::OnAwakeEvent);
    type.Field("OnEnableEvent", &EventTriggers::OnEnableEvent);
    type.Field("OnStartEvent", &EventTriggers::OnStartEvent);
    type.Field("OnDisableEvents", &EventTriggers::OnDisableEvents);
}

} // namespace game
