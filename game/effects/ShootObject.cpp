/*
 * Turns a touch or click into a missile launch at the point it hits. Update calls PointerHit,
 * which recounts the missiles and casts the ray, then tests the limit, moves the marker and calls
 * Launch. The marker must move before the launch, because a Missile copies its position once at
 * its start. PointerHit and Launch are kept apart from Update so that ShootTracer can reuse them
 * with its own targeting.
 */
#include "game/effects/ShootObject.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"
#include "engine/data/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/render/Ray.h"
#include "game/effects/Missile.h"
#include "game/effects/TracerFlight.h"

namespace game {

void ShootObject::Start() {
    TargetPos = GetWorld().FindWithTag(Missile::kTargetTag);
    Missiles.reserve(8);
}

bool ShootObject::PointerHit(engine::RaycastHit& hit) {
    // The recount comes before every early return, so MissileCount is current even when there is
    // no press. The hit is meant to be read only after a true result.
    const auto& flying = TracerFlight::InFlight();
    Missiles.assign(flying.begin(), flying.end());
    MissileCount = static_cast<int>(Missiles.size());

    const engine::Input* input = GetWorld().Service<engine::Input>();
    if (!input) return false;
    bool pressed = false;
    glm::vec2 pointer{0.0f};
    // The first touch that began this frame wins; fingers already held down are passed over.
    for (int i = 0; i < input->TouchCount() && !pressed; ++i) {
        const engine::Touch& touch = input->GetTouch(i);
        if (touch.phase == engine::TouchPhase::Began) {
            pressed = true;
            pointer = touch.position;
        }
    }
    // A mouse that also reports its button as a touch was handled above.
    if (!pressed && !input->MouseEmulatesTouch() && input->GetMouseButtonDown(0)) {
        pressed = true;
        pointer = input->MousePosition();
    }
    if (!pressed) return false;
    engine::Camera* camera = engine::Camera::Main(GetWorld());
    engine::PhysicsWorld* physics = GetWorld().Service<engine::PhysicsWorld>();
    if (!camera || !physics) return false;
    const engine::Ray ray = camera->ScreenPointToRay(glm::vec3(pointer, 0.0f));
    // Aim at what can be seen and hit, not at the invisible trigger volumes in between.
    return physics->Raycast(ray.origin, ray.direction, hit, engine::PhysicsWorld::kInfinity, engine::LayerMask::DefaultRaycast(),
                            engine::QueryTriggers::Ignore);
}

void ShootObject::Launch() {
    engine::SceneManager* scenes = GetWorld().Service<engine::SceneManager>();
    if (!scenes || !Miss.IsSet()) return;
    const engine::Node& self = GetNode();
    // This increment is provisional: the next PointerHit replaces the number with a fresh count.
    if (scenes->Instantiate(Miss.name, self.Position(), self.Rotation())) ++MissileCount;
}

void ShootObject::Update() {
    engine::RaycastHit hit;
    // PointerHit must stay on the left, since it refreshes the count. With the operands swapped
    // and a limit of 1, a count of 1 would skip the recount every frame and block the launcher for
    // good.
    if (!PointerHit(hit) || MissileCount >= MissileLimit) return;
    if (engine::GameObject* marker = TargetPos.Get()) marker->GetNode().SetPosition(hit.point);
    Launch();
}

PURRVALE_REGISTER(ShootObject) {
    type.Field("TargetPos", &ShootObject::TargetPos);
    type.Field("Miss", &ShootObject::Miss);
    type.Field("MissileLimit", &ShootObject::MissileLimit);
    type.Field("MissileCount", &ShootObject::MissileCount);
    type.Field("Missiles", &ShootObject::Missiles);
}

} // namespace game
