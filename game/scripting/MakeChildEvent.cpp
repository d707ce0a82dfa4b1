#include "game/scripting/MakeChildEvent.h"
#include "engine/core/GameObject.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"

namespace game {

// The collider's own node is carried, not its character's root: a collider on a child node rides alone.
void MakeChildEvent::OnTriggerEnter(engine::Component& other) {
    const std::string tag = other.GetGameObject().Tag();
    for (size_t i = 0; i < TriggerTags.size(); ++i) {
        if (TriggerTags[i] != tag) continue;
        other.GetNode().SetParent(&GetNode(), true);
        OnTriggerEnterEvent.Invoke();
    }
}

// Detaches from whatever parent it has by then, not only from this object.
void MakeChildEvent::OnTriggerExit(engine::Component& other) {
    const std::string tag = other.GetGameObject().Tag();
    for (size_t i = 0; i < TriggerTags.size(); ++i) {
        if (TriggerTags[i] != tag) continue;
        other.GetNode().SetParent(nullptr, true);
        OnTriggerExitEvent.Invoke();
    }
}

PURRVALE_REGISTER(MakeChildEvent) {
    type.Field("TriggerTags", &MakeChildEvent::TriggerTags);
    type.Field("OnTriggerEnterEvent", &MakeChildEvent::OnTriggerEnterEvent);
    type.Field("OnTriggerExitEvent", &MakeChildEvent::OnTriggerExitEvent);
}

} // namespace game
