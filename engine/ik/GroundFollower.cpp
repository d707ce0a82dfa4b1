/*
 * Registers the follower's fields and finds a follower by body kind with a depth-first search, an
 * object's own components before its children.
 */
#include "engine/ik/GroundFollower.h"
#include "engine/core/GameObject.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"

namespace engine {

GroundFollower* GroundFollower::FindInChildren(const GameObject& object, GroundFollowerBody body) {
    // An inactive object ends the search for its whole subtree, so followers below it are not
    // found.
    if (!object.ActiveInHierarchy()) return nullptr;
    for (const auto& c : object.Components())
        if (auto* f = dynamic_cast<GroundFollower*>(c.get()); f && f->body == body && !f->IsDestroyPending()) return f;
    for (Node* child : object.GetNode().Children())
        if (GroundFollower* f = FindInChildren(child->GetGameObject(), body)) return f;
    return nullptr;
}

PURRVALE_REGISTER(GroundFollower) {
    type.Field("body", &GroundFollower::body);
    type.Field("weight", &GroundFollower::weight);
}

} // namespace engine
