#include "game/scripting/EventTriggers.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"

namespace game {

void EventTriggers::Awake() { OnAwakeEvent.Invoke(); }
void EventTriggers::OnEnable() { OnEnableEvent.Invoke(); }
void EventTriggers::Start() { OnStartEvent.Invoke(); }
void EventTriggers::OnDisable() {
    // A scene being unloaded switches everything off on its way out; that is not a switch-off the
    // level reacts to (a counted target would count again, and complete a mission being left).
    if (GetGameObject().GetScene().IsUnloading()) return;
    OnDisableEvents.Invoke();
}

PURRVALE_REGISTER(EventTriggers) {
    type.Field("OnAwakeEvent", &EventTriggers::OnAwakeEvent);
    type.Field("OnEnableEvent", &EventTriggers::OnEnableEvent);
    type.Field("OnStartEvent", &EventTriggers::OnStartEvent);
    type.Field("OnDisableEvents", &EventTriggers::OnDisableEvents);
}

} // namespace game
