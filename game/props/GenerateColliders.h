// An authoring tool: gives a model's meshes colliders (or takes all its colliders away), then removes itself.
#pragma once
#include "engine/core/Component.h"
namespace game {

/// Works on its object and its active descendants. Run from a scene's event list, or on a prefab
/// file from the command line (`purrvale --generate-colliders FILE`), which writes the result back.
class GenerateColliders : public engine::Component {
public:
    /// Every object with a mesh renderer and no collider of any kind gets a mesh collider of the
    /// renderer's shape; a console line names each. Objects with any collider are left as they are.
    void GanerateColliders();
    /// Every collider goes: for each collider found, the first collider of its object is removed,
    /// so an object with several loses them all.
    void RemoveColliders();
};

} // namespace game
