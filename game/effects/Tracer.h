// The simple tracking missile: chases the object its shooter last picked and explodes on arrival or on any contact.
#pragma once
#include "game/effects/TracerFlight.h"

namespace game {

class ShootTracer;

/// Made by ShootTracer. At start it takes the shooter (the object tagged "Shooter"); each frame its aim
/// point is the position of that shooter's TargetObject, or, once that object is gone, the last
/// position it had. Past TimeTillExpire, within DistanceTillStopLooking of the aim point, or on
/// touching any solid, it explodes and is gone at once.
class Tracer : public TracerFlight {
public:
    engine::Ref<ShootTracer> Shooter;

    void Start() override;
    void Update() override;
    void OnTriggerEnter(engine::Component& other) override;
    void OnCollisionEnter(engine::Component& other) override;

private:
    void End();
    bool m_Ended = false;
};

} // namespace game
