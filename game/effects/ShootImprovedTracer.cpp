/*
 * Turns each press into a homing missile with its own marker, taking targets in list order. Shoot
 * stores SelectedObject and TargetObject before it makes the missile, because an Improved_Tracer
 * copies both from here, through instacne, when it starts. The limit is tested against a count
 * rebuilt from the missiles in flight, and Wait plays the effects on its own delay.
 */
#include "game/effects/ShootImprovedTracer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"
#include "engine/data/SceneManager.h"
#include "engine/render/ParticleSystem.h"
#include "game/camera/CameraShaker.h"
#include "game/effects/TracerFlight.h"
#include "game/progression/TargetChanger.h"

namespace game {

engine::Ref<ShootImprovedTracer> ShootImprovedTracer::instacne;

void ShootImprovedTracer::Start() {
    instacne = this;
    Missiles.reserve(8);
}

void ShootImprovedTracer::CountMissiles() {
    const auto& flying = TracerFlight::InFlight();
    // Rebuilding from the flight list, instead of counting up and down, lets missiles that have
    // gone drop out without reporting back here.
    Missiles.assign(flying.begin(), flying.end());
    MissileCount = static_cast<int>(Missiles.size());
}

void ShootImprovedTracer::Update() { CountMissiles(); }

void ShootImprovedTracer::Shoot() {
    // Scheduled ahead of the early returns below, so a press that launches nothing still gets its
    // shake and effect.
    Invoke("Wait", kWaitSeconds);
    if (MissileCount >= MissileLimit) return;

    TargetChanger* list = TargetChanger::instance.Get();
    if (!list) {
        engine::Log::Warning("no TargetChanger in the scene: nothing to shoot at", this);
        return;
    }
    // With three targets and ShootCount at 2, this press takes the last entry and moves the count
    // to 3; the next press finds 3 outside the list, warns about shot 4 and leaves the count
    // alone.
    const int index = list->ShootCount;
    engine::GameObject* target =
        index >= 0 && index < static_cast<int>(list->Targets.size()) ? list->Targets[static_cast<size_t>(index)].Get() : nullptr;
    if (!target) {
        // Past the end of the list (or an empty entry): there is nothing to aim at, so nothing flies.
        engine::Log::Warning("no target left for shot " + std::to_string(index + 1), this);
        return;
    }
    NewTarget = target;
    ++list->ShootCount;
    SelectedObject = target;

    engine::SceneManager* scenes = GetWorld().Service<engine::SceneManager>();
    if (!scenes) {
        engine::Log::Warning("no scene manager to make the missile", this);
        return;
    }
    const engine::Node& self = GetNode();
    // The marker is attached to the target, so a missile following it keeps up with a target that
    // moves. It has to exist before the missile does. If Target_ is not set, TargetObject becomes
    // null, and an Improved_Tracer without a marker ends on its first Update.
    TargetObject = Target_.IsSet() ? scenes->Instantiate(Target_.name, target->GetNode().Position(), self.Rotation(), target)
                                   : nullptr;
    if (Miss.IsSet() && scenes->Instantiate(Miss.name, self.Position(), self.Rotation())) {
        // Counted at once, so that a second press in this frame respects the limit too.
        CountMissiles();
    }
    engine::Log::Info("You Selected " + target->Name() + ", A Tracking Missile Has Been Deployed.", this);
}

void ShootImprovedTracer::Wait() {
    // The shaker, the particles and the sound are each optional, and a missing one does not hold
    // back the others.
    if (CameraShaker* shaker = ShakeOye.Get()) shaker->Noise_Shake_virtual_Cam(kShakeSeconds);
    if (engine::GameObject* effect = MeWowPartical.Get()) {
        if (auto* particles = effect->GetComponentInChildren<engine::ParticleSystem>()) particles->Play();
        if (auto* sound = effect->GetComponentInChildren<engine::AudioSource>()) sound->Play();
    }
}

PURRVALE_REGISTER(ShootImprovedTracer) {
    type.Field("TargetObject", &ShootImprovedTracer::TargetObject);
    type.Field("Miss", &ShootImprovedTracer::Miss);
    type.Field("Target_", &ShootImprovedTracer::Target_);
    type.Field("SelectedObject", &ShootImprovedTracer::SelectedObject);
    type.Field("MissileLimit", &ShootImprovedTracer::MissileLimit);
    type.Field("MissileCount", &ShootImprovedTracer::MissileCount);
    type.Field("Missiles", &ShootImprovedTracer::Missiles);
    type.Field("ShakeOye", &ShootImprovedTracer::ShakeOye);
    type.Field("NewTarget", &ShootImprovedTracer::NewTarget);
    type.Field("MeWowPartical", &ShootImprovedTracer::MeWowPartical);
    type.Operation("Shoot", &ShootImprovedTracer::Shoot);
    type.Operation("Wait", &ShootImprovedTracer::Wait);
}

} // namespace game
