/*
 * Probes upwards on each physics step and moves the object it hits into or out of the layout by
 * its tag. Nothing is remembered between steps: the hit object's parent and its collider state
 * carry the result, and the latter affects what the next cast can find.
 */
#include "game/progression/MentainLevelSelection.h"
#include "engine/core/GameObject.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace game {

void MentainLevelSelection::Start() { rb2D = GetGameObject().GetComponent<engine::Rigidbody>(); }

void MentainLevelSelection::FixedUpdate() {
    auto* physics = GetWorld().Service<engine::PhysicsWorld>();
    if (!physics) return;
    engine::RaycastHit hit;
    if (!physics->Raycast(GetNode().Position(), glm::vec3(0.0f, 1.0f, 0.0f), hit, engine::PhysicsWorld::kInfinity,
                          engine::LayerMask::All()))
        return;
    engine::GameObject* found = hit.gameObject;
    if (!found) return;
    engine::Log::Info("MentainLevelSelection hit " + found->Path(), this);

    auto* box = found->GetComponent<engine::BoxCollider>();
    if (found->CompareTag("UI")) {
        engine::GameObject* middle = MiddlePoint.Get();
        // Taking MiddlePoint's parent makes the two siblings. Without a MiddlePoint the object
        // stays where it is in the tree, but its collider is still switched off.
        if (middle) found->GetNode().SetParent(middle->GetNode().Parent(), true);
        if (box) box->SetEnabled(false);
    } else {
        found->GetNode().SetParent(nullptr, true);
        // With its collider on, this object can be hit again on the next step, and the same
        // release is then simply repeated.
        if (box) box->SetEnabled(true);
    }
}

PURRVALE_REGISTER(MentainLevelSelection) {
    type.Field("floatHeight", &MentainLevelSelection::floatHeight);
    type.Field("liftForce", &MentainLevelSelection::liftForce);
    type.Field("damping", &MentainLevelSelection::damping);
    type.Field("MiddlePoint", &MentainLevelSelection::MiddlePoint);
}

} // namespace game
