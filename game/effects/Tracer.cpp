/*
 * Binds a missile to the launcher on the tagged object and follows that launcher's chosen target.
 */
#include "game/effects/Tracer.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"
#include "game/effects/Improved_Tracer.h"
#include "game/effects/ShootTracer.h"

namespace game {

void Tracer::Start() {
    // Without a tagged object, Shooter keeps whatever its registered field was loaded with;
    // UpdateAim then works from that reference.
    if (engine::GameObject* shooter = GetWorld().FindWithTag(Improved_Tracer::kShooterTag))
        Shooter = shooter->GetComponent<ShootTracer>();
}

void Tracer::UpdateAim() {
    if (ShootTracer* shooter = Shooter.Get())
        if (engine::GameObject* target = shooter->TargetObject.Get()) Target = target->GetNode().Position();
}

PURRVALE_REGISTER(Tracer) {
    type.Base<ImpactFlight>();
    type.Field("Shooter", &Tracer::Shooter);
}

} // namespace game
