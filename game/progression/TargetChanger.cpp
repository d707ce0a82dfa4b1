/*
 * Publishes the most recently started TargetChanger through a static reference and registers its
 * target list and shot count by name.
 */
#include "game/progression/TargetChanger.h"
#include "engine/core/GameObject.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"

namespace game {

engine::Ref<TargetChanger> TargetChanger::instance;

void TargetChanger::Start() { instance = this; }

PURRVALE_REGISTER(TargetChanger) {
    type.Field("Targets", &TargetChanger::Targets);
    type.Field("ShootCount", &TargetChanger::ShootCount);
}

} // namespace game
