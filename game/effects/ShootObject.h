// A launcher aimed by touch or click: the pointer's hit point becomes the target marker's position and a missile flies at it.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/data/PrefabRef.h"
#include <glm/glm.hpp>
#include <vector>

namespace engine {
class GameObject;
struct RaycastHit;
}

namespace game {

/// Each frame it counts the missiles in flight. When the primary pointer (a finger, or the left mouse
/// button) goes down, a ray from the main camera through it looks for a solid collider (trigger volumes
/// are passed through); on a hit, and while
/// fewer than MissileLimit missiles fly, TargetPos (the object tagged "Target", found at start) moves to
/// the hit point and a copy of Miss starts here, turned as this object is.
class ShootObject : public engine::Component {
public:
    engine::Ref<engine::GameObject> TargetPos;
    engine::PrefabRef Miss;
    int MissileLimit = 1;
    int MissileCount = 0;
    std::vector<engine::Ref<engine::GameObject>> Missiles;

    void Start() override;
    void Update() override;

protected:
    /// Counts the missiles, then, for a pointer press that hits something, fills `hit`.
    bool PointerHit(engine::RaycastHit& hit);
    void Launch();
};

} // namespace game
