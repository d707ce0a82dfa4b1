// The simple tracking missile: chases the object its shooter last picked and explodes on arrival or on any contact.
#pragma once
#include "game/effects/ImpactFlight.h"

namespace game {

class ShootTracer;

/// Made by ShootTracer. At start it takes the shooter (the object tagged "Shooter"); each frame its aim
/// point is the position of that shooter's TargetObject, or, once that object is gone, the last
/// position it had. Past TimeTillExpire, within DistanceTillStopLooking of the aim point, or on
/// touching any solid, it explodes and is gone at once (ImpactFlight).
class Tracer : public ImpactFlight {
public:
    engine::Ref<ShootTracer> Shooter;

    void Start() override;

protected:
    void UpdateAim() override;
};

} // namespace game
