/*
 * Reads the pointer in two separate ways each frame. A ray through it records the point hit and
 * the direction to that point, for mouse or touch. A single finger is also followed from start to
 * end, and Classify names the gesture from those two positions; only a tap goes on to Tap, which
 * plays a reaction on the selected cat.
 */
#include "game/props/Swip.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "game/progression/PetStore.h"
#include <cmath>

namespace game {

namespace {
const int kReactState = engine::Animator::StringToHash("CtoA");
}

void Swip::Start() {
    engine::Camera* view = camera.Get();
    if (!view) view = engine::Camera::Main(GetWorld());
    const int height = view ? static_cast<int>(view->PixelSize().y) : 0;
    // The swipe threshold is 15 % of the view height in whole pixels: 1334 gives 200. Without a
    // camera it is 0, so the slightest movement is a swipe. It is worked out once, here.
    dragDistance = static_cast<float>(height * 15 / 100);
    t = &GetGameObject().GetScene().CreateObject("CuttingHelper").GetNode();
}

const char* Swip::Classify(const glm::vec3& from, const glm::vec3& to, float dragDistance) {
    const float dx = to.x - from.x, dy = to.y - from.y;
    // The comparison is strict, so with a threshold of 200 a travel of exactly 200 pixels is still
    // a tap.
    if (!(std::abs(dx) > dragDistance || std::abs(dy) > dragDistance)) return "Tap";
    if (std::abs(dx) > std::abs(dy)) return to.x > from.x ? "Right Swipe" : "Left Swipe";
    return to.y > from.y ? "Up Swipe" : "Down Swipe";
}

void Swip::Update() {
    engine::World& world = GetWorld();
    const engine::Input* input = world.Service<engine::Input>();
    if (!input) return;

    engine::Camera* view = camera.Get();
    auto* physics = world.Service<engine::PhysicsWorld>();
    if (view && physics) {
        const glm::vec2 pointer = input->TouchCount() > 0 ? input->GetTouch(0).position : input->MousePosition();
        const engine::Ray ray = view->ScreenPointToRay(glm::vec3(pointer, 0.0f));
        engine::RaycastHit hit;
        if (physics->Raycast(ray.origin, ray.direction, hit, engine::PhysicsWorld::kInfinity, Mask)) {
            DirectionFromCamera = hit.point;
            const glm::vec3 to = hit.point - GetNode().Position();
            // A hit exactly at this object's position has no direction, and normalizing it would
            // divide by zero; the previous direction is kept.
            if (glm::length(to) > 0.0f) TouchPosition = glm::normalize(to);
        }
    }

    // The mouse can steer the ray above but makes no gestures.
    if (input->TouchCount() != 1) return;
    const engine::Touch& touch = input->GetTouch(0);
    const glm::vec3 at(touch.position, 0.0f);
    switch (touch.phase) {
    // Both ends are reset, so a finger that lifts without moving is not measured against the
    // previous touch.
    case engine::TouchPhase::Began: fp = lp = at; break;
    case engine::TouchPhase::Moved: lp = at; break;
    case engine::TouchPhase::Ended: {
        lp = at;
        const char* gesture = Classify(fp, lp, dragDistance);
        engine::Log::Info(gesture, this);
        // "Tap" is the only name Classify returns that begins with T, so the first letter is
        // enough.
        if (gesture[0] == 'T') Tap();
        break;
    }
    default: break;
    }
}

void Swip::Tap() {
    PetStore* store = PetStore::instance.Get();
    // The index must be checked before it is cast: a negative value would become a huge unsigned
    // one. An empty slot or a cat without an Animator also ends in no reaction.
    if (!store || store->Index < 0 || store->Index >= static_cast<int>(store->Cats.size())) return;
    engine::GameObject* cat = store->Cats[static_cast<size_t>(store->Index)].Get();
    engine::Animator* animator = cat ? cat->GetComponentInChildren<engine::Animator>() : nullptr;
    if (animator) animator->CrossFade(kReactState, 0.1f);
}

PURRVALE_REGISTER(Swip) {
    type.Field("Mask", &Swip::Mask);
    type.Field("camera", &Swip::camera);
}

} // namespace game
