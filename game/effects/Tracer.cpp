#include "game/effects/Tracer.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"
#include "game/effects/Improved_Tracer.h"
#include "game/effects/ShootTracer.h"

namespace game {

void Tracer::Start() {
    if (engine::GameObject* shooter = GetWorld().FindWithTag(Improved_Tracer::kShooterTag))
        Shooter = shooter->GetComponent<ShootTracer>();
}

void Tracer::Update() {
    if (m_Ended) return;
    const float dt = GetWorld().GetClock().DeltaTime();
    Timer += dt;
    if (ShootTracer* shooter = Shooter.Get())
        if (engine::GameObject* target = shooter->TargetObject.Get()) Target = target->GetNode().Position();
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

void Tracer::OnTriggerEnter(engine::Component& other) {
    if (IsSolid(other)) Die = true;
}

void Tracer::OnCollisionEnter(engine::Component& other) { Die = true; }

void Tracer::End() {
    m_Ended = true;
    SpawnExplosion();
    GetWorld().Destroy(&GetGameObject());
}

PURRVALE_REGISTER(Tracer) {
    type.Base<TracerFlight>();
    type.Field("Shooter", &Tracer::Shooter);
}

} // namespace game
