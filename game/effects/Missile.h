// The simple missile: flies at the position the target marker had when it was launched and explodes on arrival or on any contact.
#pragma once
#include "game/effects/ImpactFlight.h"

namespace game {

/// Made by ShootObject. At start it reads the position of the object tagged "Target" once (the aim
/// point). Past TimeTillExpire, within DistanceTillStopLooking of the aim point, or on touching any
/// solid, it explodes and is gone at once (ImpactFlight).
class Missile : public ImpactFlight {
public:
    static constexpr const char* kTargetTag = "Target";

    engine::Ref<engine::GameObject> FoundTargetObject;

    void Start() override;
};

} // namespace game
