#include "game/effects/Missile.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"

namespace game {

void Missile::Start() {
    FoundTargetObject = GetWorld().FindWithTag(kTargetTag);
    if (engine::GameObject* found = FoundTargetObject.Get()) Target = found->GetNode().Position();
}

void Missile::Update() {
    if (m_Ended) return;
    const float dt = GetWorld().GetClock().DeltaTime();
    Timer += dt;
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

void Missile::OnTriggerEnter(engine::Component& other) {
    if (IsSolid(other)) Die = true;
}

void Missile::OnCollisionEnter(engine::Component& other) { Die = true; }

void Missile::End() {
    m_Ended = true;
    SpawnExplosion();
    GetWorld().Destroy(&GetGameObject());
}

PURRVALE_REGISTER(Missile) {
    type.Base<TracerFlight>();
    type.Field("FoundTargetObject", &Missile::FoundTargetObject);
}

} // namespace game
