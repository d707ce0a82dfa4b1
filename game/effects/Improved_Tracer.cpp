#include "game/effects/Improved_Tracer.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"
#include "engine/physics/Rigidbody.h"
#include "game/effects/ShootImprovedTracer.h"
#include <glm/gtx/norm.hpp>

namespace game {

engine::Ref<Improved_Tracer> Improved_Tracer::instance;

void Improved_Tracer::Start() {
    Shooter = GetWorld().FindWithTag(kShooterTag);
    if (ShootImprovedTracer* shooter = ShootImprovedTracer::instacne.Get()) {
        TargetObject = shooter->TargetObject;
        SelectedObject = shooter->SelectedObject;
    }
    if (engine::GameObject* marker = TargetObject.Get()) Target = marker->GetNode().Position();
    instance = this;
}

std::string Improved_Tracer::TargetName() const {
    const engine::GameObject* selected = SelectedObject.Get();
    return selected ? selected->Name() : std::string("(none)");
}

void Improved_Tracer::Update() {
    if (m_Exploded) return; // waiting to go
    if (Die) {
        // A contact ended it during the physics step: it has hit or been stopped already.
        End();
        return;
    }
    const float dt = GetWorld().GetClock().DeltaTime();
    Timer += dt;
    if (Shooter.Get()) {
        if (engine::GameObject* marker = TargetObject.Get()) Target = marker->GetNode().Position();
        if (Timer > static_cast<float>(TimeTillExpire)) {
            engine::Log::Info("The Tracer Has Been Termniated due to a Failure to Hit it's Target on Time", this);
            Die = true;
        }
        CalculatedDistance = glm::distance(GetNode().Position(), Target);
        StepForward();
        TurnTowardsTarget(dt);
        if (CalculatedDistance < DistanceTillStopLooking) {
            stopTurning = true;
            HitTarget();
            Die = true;
        }
    } else {
        Die = true;
        engine::Log::Info("Tracer Has Been Terminated Because It's Spawner Has Returned A Null", this);
    }
    // A marker that went away (its target destroyed) ends the missile as well: it would fly on for ever.
    if (!TargetObject.Get()) Die = true;
    if (Die) End();
}

void Improved_Tracer::HitTarget() {
    engine::Log::Info("The Tracer Has Been Termniated Successfully Hitting the Specified Target: <" + TargetName() + ">", this);
    // The missile's own target: with several missiles in flight the latest shot's entry may be another.
    if (engine::GameObject* target = SelectedObject.Get()) target->SetActive(false);
}

void Improved_Tracer::Touch(engine::Component& other) {
    if (m_Exploded || !Shooter.Get() || !IsSolid(other)) return;
    engine::GameObject& hit = other.GetGameObject();
    // The launcher and the body carrying it (the board) are where every missile starts: never an
    // obstruction.
    if (engine::GameObject* shooter = Shooter.Get()) {
        const engine::GameObject* carrier = shooter;
        for (const engine::GameObject* o = shooter; o; o = o->Parent())
            if (o->GetComponent<engine::Rigidbody>()) {
                carrier = o;
                break;
            }
        if (&hit == carrier || hit.GetNode().IsChildOf(carrier->GetNode())) return;
    }
    engine::GameObject* selected = SelectedObject.Get();
    if (selected && (&hit == selected || hit.GetNode().IsChildOf(selected->GetNode()))) {
        HitTarget();
    } else {
        engine::Log::Info("The Tracer Has Been Termniated Failing to Hit the Specified Target <" + TargetName() + "> Because " +
                              hit.Name() + " Obstructed it's Path.",
                          this);
    }
    Die = true;
}

void Improved_Tracer::End() {
    // One explosion, then the missile stays put, unseen, until it goes with its marker.
    m_Exploded = true;
    SpawnExplosion();
    for (engine::Node* child : GetNode().Children()) child->GetGameObject().SetActive(false);
    GetWorld().Destroy(&GetGameObject(), kDyingSeconds);
    if (engine::GameObject* marker = TargetObject.Get()) GetWorld().Destroy(marker, kDyingSeconds);
}

PURRVALE_REGISTER(Improved_Tracer) {
    type.Base<TracerFlight>();
    type.Field("Shooter", &Improved_Tracer::Shooter);
    type.Field("TargetObject", &Improved_Tracer::TargetObject);
    type.Field("SelectedObject", &Improved_Tracer::SelectedObject);
}

} // namespace game
