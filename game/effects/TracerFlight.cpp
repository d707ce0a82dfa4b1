/*
 * Supplies the movement, turning, explosion and contact test that the concrete missiles call, and
 * keeps a static list of the tagged objects in flight. Enabling adds an object to that list and
 * disabling takes it out, so InFlight can be read without searching the world. Timer and Target
 * are only read here: a derived missile has to update them before it calls TurnTowardsTarget.
 */
#include "game/effects/TracerFlight.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/World.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"
#include "engine/data/SceneManager.h"
#include "engine/physics/Collider.h"
#include <algorithm>

namespace game {

std::vector<engine::Ref<engine::GameObject>> TracerFlight::s_InFlight;

const std::vector<engine::Ref<engine::GameObject>>& TracerFlight::InFlight() {
    // Objects that went away without a disable call (never the case in a running world) drop out here.
    std::erase_if(s_InFlight, [](const engine::Ref<engine::GameObject>& o) { return !o.Get(); });
    return s_InFlight;
}

void TracerFlight::OnEnable() {
    if (GetGameObject().Tag() != kTag) return;
    engine::GameObject* self = &GetGameObject();
    // One entry per object, however many missile components it carries.
    if (std::none_of(s_InFlight.begin(), s_InFlight.end(), [&](const auto& o) { return o.Get() == self; }))
        s_InFlight.emplace_back(self);
    // Remembers that this component registered its object, so OnDisable does not depend on the tag
    // still being the same by then.
    m_Counted = true;
}

void TracerFlight::OnDisable() {
    if (!m_Counted) return;
    m_Counted = false;
    engine::GameObject* self = &GetGameObject();
    std::erase_if(s_InFlight, [&](const auto& o) { return o.Get() == self || !o.Get(); });
}

void TracerFlight::StepForward() {
    engine::Node& node = GetNode();
    // The default Speed of 10 gives 0.1 units a call, so 60 calls a second cover 6 units.
    node.Translate(node.Forward() * (Speed / 100.0f));
}

void TracerFlight::TurnTowardsTarget(float deltaTime) {
    if (!(Timer > TimeTillTrack) || stopTurning) return;
    engine::Node& node = GetNode();
    const glm::vec3 toTarget = Target - node.Position();
    // A direction of almost no length gives no usable rotation. The limit is a squared length, so
    // within 0.00001 units of Target the missile keeps its heading.
    if (glm::dot(toTarget, toTarget) < 1e-10f) return;
    targetRotation = engine::Mathf::LookRotation(toTarget);
    // The share applies to the turn still left: at 60 frames a second and LookSpeed 2 it is about
    // 0.033 a frame, so the turn slows as it closes in.
    node.SetRotation(engine::Mathf::Slerp(node.Rotation(), targetRotation, deltaTime * static_cast<float>(LookSpeed)));
}

void TracerFlight::SpawnExplosion() {
    // Having no explosion is a valid setting and passes silently; only a missing scene manager is
    // logged.
    if (!Explosion.IsSet()) return;
    engine::SceneManager* scenes = GetWorld().Service<engine::SceneManager>();
    if (!scenes) {
        engine::Log::Warning("no scene manager to make the explosion \"" + Explosion.name + "\"", this);
        return;
    }
    const engine::Node& node = GetNode();
    scenes->Instantiate(Explosion.name, node.Position(), node.Rotation());
}

bool TracerFlight::IsSolid(const engine::Component& other) {
    const auto* collider = dynamic_cast<const engine::Collider*>(&other);
    // Anything that is not a Collider counts as solid, since it has no trigger flag to exempt it.
    return !collider || !collider->isTrigger;
}

PURRVALE_REGISTER(TracerFlight) {
    type.Field("Speed", &TracerFlight::Speed);
    type.Field("LookSpeed", &TracerFlight::LookSpeed);
    type.Field("TimeTillTrack", &TracerFlight::TimeTillTrack);
    type.Field("Timer", &TracerFlight::Timer);
    type.Field("DistanceTillStopLooking", &TracerFlight::DistanceTillStopLooking);
    type.Field("CalculatedDistance", &TracerFlight::CalculatedDistance);
    type.Field("Target", &TracerFlight::Target);
    type.Field("targetRotation", &TracerFlight::targetRotation);
    type.Field("Explosion", &TracerFlight::Explosion);
    type.Field("stopTurning", &TracerFlight::stopTurning);
    type.Field("TimeTillExpire", &TracerFlight::TimeTillExpire);
    type.Field("Die", &TracerFlight::Die);
}

} // namespace game
