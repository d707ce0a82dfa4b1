#include "game/scripting/EventTriggersDelay.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"

namespace game {

// Deactivating the object ends the wait without firing; the next enabling starts a fresh one.
void EventTriggersDelay::OnEnable() { StartRoutine(FireAfterDelay()); }

engine::Routine EventTriggersDelay::FireAfterDelay() {
    co_await engine::WaitSeconds(EnableDelay);
    OnEnableEvent.Invoke();
}

PURRVALE_REGISTER(EventTriggersDelay) {
    type.Field("EnableDelay", &EventTriggersDelay::EnableDelay);
    type.Field("OnEnableEvent", &EventTriggersDelay::OnEnableEvent);
}

} // namespace game
