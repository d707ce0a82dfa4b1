// A speed zone of the skateboard course: a board rolling into it gets the fast profile.
#pragma once
#include "game/props/DefaultSpeed.h"

namespace game {

/// As DefaultSpeed, with five gears, more revs and torque, nitrous and turbo, and a push to 100.
class SpeedTriggers : public DefaultSpeed {
public:
    static constexpr engine::VehicleSettings kFast{200.0f, 100.0f, 5, 300.0f, 300.0f, true, true};

protected:
    engine::VehicleSettings Profile() const override { return kFast; }
};

} // namespace game
