/*
 * Gives the shared impact flight a fixed aim point: the marker's position is copied once in Start,
 * so moving the marker later does not redirect this missile.
 */
#include "game/effects/Missile.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"

namespace game {

void Missile::Start() {
    FoundTargetObject = GetWorld().FindWithTag(kTargetTag);
    if (engine::GameObject* found = FoundTargetObject.Get()) Target = found->GetNode().Position();
}

PURRVALE_REGISTER(Missile) {
    type.Base<ImpactFlight>();
    type.Field("FoundTargetObject", &Missile::FoundTargetObject);
}

} // namespace game
