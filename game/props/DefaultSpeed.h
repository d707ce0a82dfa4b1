// A speed zone of the skateboard course: a board rolling into it gets the slow profile.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/vehicle/VehicleController.h"

namespace engine {
class GameObject;
}

namespace game {

/// On a trigger volume. When a collider tagged "skate" enters, the vehicle on `Skate` (whatever object
/// entered) gets the zone's profile: maximum speed, current speed, gears, maximum engine speed,
/// torque, nitrous and turbo.
class DefaultSpeed : public engine::Component {
public:
    static constexpr const char* kSkateTag = "skate";
    static constexpr engine::VehicleSettings kSlow{10.0f, 7.0f, 1, 250.0f, 200.0f, false, false};

    engine::Ref<engine::GameObject> Skate;

    void OnTriggerEnter(engine::Component& other) override;

protected:
    virtual engine::VehicleSettings Profile() const { return kSlow; }
};

} // namespace game
