/*
 * Hands a fixed set of vehicle settings to the referenced skateboard when a tagged collider enters
 * the trigger.
 */
#include "game/props/DefaultSpeed.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"

namespace game {

void DefaultSpeed::OnTriggerEnter(engine::Component& other) {
    if (other.GetGameObject().Tag() != kSkateTag) return;
    engine::GameObject* skate = Skate.Get();
    engine::VehicleController* vehicle = skate ? skate->GetComponent<engine::VehicleController>() : nullptr;
    if (!vehicle) {
        engine::Log::Warning("the speed zone's Skate has no vehicle to set", this);
        return;
    }
    // Profile is virtual, so a derived zone can supply other settings and keep this entry test and
    // look-up.
    vehicle->ApplySettings(Profile());
}

PURRVALE_REGISTER(DefaultSpeed) { type.Field("Skate", &DefaultSpeed::Skate); }

} // namespace game
