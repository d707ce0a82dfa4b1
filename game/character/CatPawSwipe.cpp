/*
 * Splits a paw swipe into two moments. An accepted request plays the clip at once and stores a
 * strike time; a later Update that finds the game clock past that time runs the sphere query and
 * pushes the bodies it finds. m_StrikeAt and m_StrikePending hold a single strike, so HitDelay has
 * to stay shorter than Cooldown, or a new swipe replaces one that has not landed yet.
 */
#include "game/character/CatPawSwipe.h"
#include "engine/core/GameObject.h"
#include "engine/core/Mathf.h"
#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include <algorithm>
#include <glm/glm.hpp>

namespace game {

CatPawSwipe::CatPawSwipe() : CatAction(engine::Input::SwipeButton, "Swipe") {
    for (const char* name : {"Default", "Props", "SmallProps"}) {
        const int layer = engine::Layers::NameToLayer(name);
        if (layer >= 0) Layers.value |= 1u << layer;
    }
}

// Without this, a swipe cut short by disabling would land on the first Update after the component
// comes back, its time long past.
void CatPawSwipe::OnDisable() { m_StrikePending = false; }

void CatPawSwipe::Start() {
    CatAction::Start();
    Preload(Clip);
}

void CatPawSwipe::Update() {
    // A due strike lands before the button is read, so a new swipe in the same frame cannot
    // overwrite its time.
    if (m_StrikePending && GetWorld().GetClock().Time() >= m_StrikeAt) {
        m_StrikePending = false;
        Strike();
    }
    if (Pressed()) TrySwipe();
}

bool CatPawSwipe::TrySwipe() {
    if (!Begin(Cooldown)) return false;
    m_StrikeAt = GetWorld().GetClock().Time() + HitDelay;
    m_StrikePending = true;
    m_LastHits = 0;
    ++m_Count;
    Show(Clip, Volume);
    return true;
}

void CatPawSwipe::Strike() {
    engine::PhysicsWorld* physics = GetWorld().Service<engine::PhysicsWorld>();
    if (!physics) return;
    const engine::Node& cat = GetNode();
    const glm::vec3 feet = cat.Position();
    glm::vec3 forward = cat.Forward();
    forward.y = 0.0f;
    forward = engine::Mathf::Normalize(forward);
    if (glm::dot(forward, forward) < 0.5f) return; // a cat on its nose has no forward to swipe along
    const float scale = cat.LossyScale().y;
    const glm::vec3 centre = feet + forward * (Reach * scale) + glm::vec3(0.0f, PawHeight * scale, 0.0f);
    physics->OverlapSphere(centre, Radius * scale, m_Touching, Layers, engine::QueryTriggers::Ignore);

    // Lift tilts the push without adding speed: 0.3 normalises to about 0.96 forward and 0.29 up.
    const glm::vec3 along = engine::Mathf::Normalize(forward + glm::vec3(0.0f, Lift, 0.0f));
    const engine::Rigidbody* own = GetGameObject().GetComponent<engine::Rigidbody>();
    m_Knocked.clear();
    for (engine::Collider* collider : m_Touching) {
        engine::Rigidbody* body = collider->AttachedRigidbody();
        if (!body || body == own || body->isKinematic || body->mass <= 0.0f || body->mass > MaxMass) continue;
        // A body with several colliders in the sphere turns up once for each, and must be pushed
        // just once.
        if (std::find(m_Knocked.begin(), m_Knocked.end(), body) != m_Knocked.end()) continue;
        if (glm::dot(body->Position() - feet, forward) <= 0.0f) continue; // behind the paw
        m_Knocked.push_back(body);
        body->WakeUp();
        // The cap works on light bodies: 0.1 kg would get 0.6 / 0.1 = 6 m/s and is held to 2.5,
        // while 0.5 kg gets its full 1.2.
        body->AddForce(along * std::min(Push / body->mass, MaxSpeed), engine::ForceMode::VelocityChange);
    }
    m_LastHits = static_cast<int>(m_Knocked.size());
}

PURRVALE_REGISTER(CatPawSwipe) {
    type.Field("Cooldown", &CatPawSwipe::Cooldown);
    type.Field("HitDelay", &CatPawSwipe::HitDelay);
    type.Field("Reach", &CatPawSwipe::Reach);
    type.Field("PawHeight", &CatPawSwipe::PawHeight);
    type.Field("Radius", &CatPawSwipe::Radius);
    type.Field("Push", &CatPawSwipe::Push);
    type.Field("MaxSpeed", &CatPawSwipe::MaxSpeed);
    type.Field("MaxMass", &CatPawSwipe::MaxMass);
    type.Field("Lift", &CatPawSwipe::Lift);
    type.Field("Layers", &CatPawSwipe::Layers);
    type.Field("Clip", &CatPawSwipe::Clip);
    type.Field("Volume", &CatPawSwipe::Volume);
    type.Operation("Swipe", &CatPawSwipe::Swipe);
}

} // namespace game
