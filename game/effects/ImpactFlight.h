// The flight of the simple missiles: explode and go at once on expiry, on arrival or on touching any solid.
#pragma once
#include "game/effects/TracerFlight.h"

namespace game {

/// Base of Missile and Tracer, which differ only in where their aim point comes from. Each frame:
/// its age grows, the aim point is refreshed (UpdateAim), past TimeTillExpire it dies, it steps
/// forward and turns (TracerFlight), and within DistanceTillStopLooking of the aim point it stops
/// turning and dies. Dying explodes once and destroys the object at once.
class ImpactFlight : public TracerFlight {
public:
    void Update() override;
    void OnTriggerEnter(engine::Component& other) override;
    void OnCollisionEnter(engine::Component& other) override;

protected:
    ImpactFlight() = default; // only the missiles themselves are placed

    /// Called each frame before the expiry test; moves Target where the missile should head.
    virtual void UpdateAim() {}

private:
    void End();
    bool m_Ended = false;
};

} // namespace game
