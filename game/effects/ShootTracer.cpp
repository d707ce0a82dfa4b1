/*
 * Launches at the object under the pointer instead of at a point: TargetObject is set before
 * Launch, so it is in place when the missile is made.
 */
#include "game/effects/ShootTracer.h"
#include "engine/core/GameObject.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"
#include "engine/physics/RaycastHit.h"

namespace game {

void ShootTracer::Update() {
    engine::RaycastHit hit;
    if (!PointerHit(hit) || MissileCount >= MissileLimit) return;
    TargetObject = hit.gameObject;
    Launch();
}

PURRVALE_REGISTER(ShootTracer) {
    type.Base<ShootObject>();
    type.Field("TargetObject", &ShootTracer::TargetObject);
}

} // namespace game
