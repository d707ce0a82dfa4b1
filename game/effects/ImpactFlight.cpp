/*
 * Runs a missile's flight frame by frame and ends it in one place. The contact callbacks only set
 * Die, and Update acts on it, so expiry, arrival and touch all pass through the same End.
 */
#include "game/effects/ImpactFlight.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/core/reflect/Registry.h"

namespace game {

void ImpactFlight::Update() {
    // Stops any further Update from exploding and destroying a second time after End.
    if (m_Ended) return;
    const float dt = GetWorld().GetClock().DeltaTime();
    Timer += dt;
    UpdateAim();
    if (Timer > static_cast<float>(TimeTillExpire)) Die = true;
    CalculatedDistance = glm::distance(GetNode().Position(), Target);
    StepForward();
    TurnTowardsTarget(dt);
    if (CalculatedDistance < DistanceTillStopLooking) {
        stopTurning = true;
        Die = true;
    }
    if (Die) End();
}

void ImpactFlight::OnTriggerEnter(engine::Component& other) {
    if (IsSolid(other)) Die = true;
}

void ImpactFlight::OnCollisionEnter(engine::Component& /*other*/) { Die = true; }

void ImpactFlight::End() {
    m_Ended = true;
    SpawnExplosion();
    GetWorld().Destroy(&GetGameObject());
}

PURRVALE_REGISTER(ImpactFlight) { type.Base<TracerFlight>(); }

} // namespace game
