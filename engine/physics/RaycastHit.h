// What a ray or sphere cast found: the point, the surface normal, the distance and what was hit.
#pragma once
#include <cstdint>
#include <glm/glm.hpp>

namespace engine {

class Collider;
class GameObject;
class Rigidbody;

/// Whether a query reports trigger colliders; UseGlobal follows PhysicsWorld::QueriesHitTriggers.
enum class QueryTriggers : uint8_t { UseGlobal, Ignore, Collide };

/// Valid for the rest of the frame it was made in: the pointers are not kept alive by it.
struct RaycastHit {
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    float distance = 0.0f;
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr; // the body the collider moves with, if any
    GameObject* gameObject = nullptr; // the collider's object
};

} // namespace engine
