/*
 * Answers colliders with a listed tag. On entry each looker is turned through LookAt and then the
 * enter list fires; on exit only the exit list does. The turn is made once per matching entry and
 * not continued on later frames, so the lookers do not track the object.
 */
#include "game/scripting/LookAtTrigger.h"
#include "engine/core/GameObject.h"
#include "engine/core/Mathf.h"
#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"
#include <algorithm>

namespace game {

void LookAtTrigger::LookAt(engine::Node* t, engine::Node* looker) {
    // Covers an empty looker slot and an entering object that no longer exists.
    if (!t || !looker) return;
    const engine::Node& self = GetNode();
    const glm::vec3 d = t->Position() - self.Position();
    const glm::quat look = engine::Mathf::LookRotation(d);
    // Only the turn about the vertical: the heading, without pitch or roll.
    const glm::quat heading = glm::normalize(glm::quat(look.w, 0.0f, look.y, 0.0f));
    // The cap makes a longer frame a full turn: 0.016 s gives 1.6, cut to 1, while 0.004 s gives
    // 0.4 and stops part of the way.
    const float factor = std::min(1.0f, GetWorld().GetClock().DeltaTime() * 100.0f);
    looker->SetRotation(engine::Mathf::Slerp(self.Rotation(), heading, factor));
}

void LookAtTrigger::OnTriggerEnter(engine::Component& other) {
    const std::string tag = other.GetGameObject().Tag(); // copied: the lists may retag the object
    // Kept as a reference because the enter list may destroy the object before the next matching
    // tag is handled; it is resolved again for each looker.
    const engine::Ref<engine::GameObject> entering(&other.GetGameObject());
    for (size_t i = 0; i < TriggerTags.size(); ++i) {
        if (TriggerTags[i] != tag) continue;
        for (size_t j = 0; j < Looker.size(); ++j) {
            engine::GameObject* o = entering.Get();
            LookAt(o ? &o->GetNode() : nullptr, Looker[j].Get());
        }
        OnTriggerEnterEvent.Invoke();
    }
}

void LookAtTrigger::OnTriggerExit(engine::Component& other) {
    const std::string tag = other.GetGameObject().Tag();
    for (size_t i = 0; i < TriggerTags.size(); ++i)
        if (TriggerTags[i] == tag) OnTriggerExitEvent.Invoke();
}

PURRVALE_REGISTER(LookAtTrigger) {
    type.Field("TriggerTags", &LookAtTrigger::TriggerTags);
    type.Field("Looker", &LookAtTrigger::Looker);
    type.Field("OnTriggerEnterEvent", &LookAtTrigger::OnTriggerEnterEvent);
    type.Field("OnTriggerExitEvent", &LookAtTrigger::OnTriggerExitEvent);
}

} // namespace game
