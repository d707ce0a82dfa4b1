#include "game/props/GenerateColliders.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/core/reflect/Registry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/MeshRenderer.h"
#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

namespace game {

namespace {

// Walks own flags rather than the live activity, so the tool also works on a prefab built for
// editing that was never switched on.
template <class T>
void Collect(engine::GameObject& object, std::vector<T*>& out) {
    if (!object.ActiveSelf()) return;
    object.GetComponents(out);
    for (engine::Node* child : object.GetNode().Children()) Collect(child->GetGameObject(), out);
}

} // namespace

void GenerateColliders::GanerateColliders() {
    std::vector<engine::MeshRenderer*> renderers;
    Collect(GetGameObject(), renderers);
    std::vector<glm::vec3> vertices;
    std::vector<uint32_t> indices;
    for (engine::MeshRenderer* renderer : renderers) {
        engine::GameObject& object = renderer->GetGameObject();
        if (object.GetComponent<engine::Collider>()) continue;
        // A mesh collider takes the built-in shapes only; one naming anything else would be an
        // empty collider reported as broken every time the scene loads.
        if (!engine::MeshCollider::PrimitiveMesh(renderer->mesh, vertices, indices)) {
            engine::Log::Warning("No collider for " + object.Path() + ": its mesh \"" + renderer->mesh +
                                     "\" is not a built-in shape a mesh collider can take",
                                 &object);
            continue;
        }
        auto& collider = object.AddComponent<engine::MeshCollider>();
        collider.mesh = renderer->mesh;
        engine::Log::Info("Collider added to " + object.Path(), &object);
    }
    GetWorld().Destroy(this);
}

void GenerateColliders::RemoveColliders() {
    std::vector<engine::Collider*> colliders;
    Collect(GetGameObject(), colliders);
    for (engine::Collider* collider : colliders) {
        engine::GameObject& object = collider->GetGameObject();
        // Destroy requests are carried out at the end of the frame; the ones made here are skipped
        // by the look-up, so each entry takes the next collider of its object.
        if (engine::Collider* first = object.GetComponent<engine::Collider>()) {
            GetWorld().Destroy(first);
            }
    }
    GetWorld().Destroy(this);
}

PURRVALE_REGISTER(GenerateColliders) {
    type.Operation("GanerateColliders", &GenerateColliders::GanerateColliders);
    type.Operation("RemoveColliders", &GenerateColliders::RemoveColliders);
}

} // namespace game
