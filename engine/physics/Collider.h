// Base of the shapes objects collide with: trigger flag, the body it belongs to, its world bounds.
#pragma once
#include "engine/core/Component.h"
#include "engine/physics/Bounds.h"
#include <array>
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>

class btCollisionShape;
class btCollisionObject;

namespace engine {

class PhysicsWorld;
class Rigidbody;

/// A collider belongs to the nearest simulated Rigidbody on its object or its ancestors and moves
/// with it; without one it is static and follows its node. The node's scale applies to the shape.
/// A disabled collider (or one on an inactive object) is out of the simulation and of all queries.
/// Public settings may change at any time; the simulation picks them up at the next physics step.
class Collider : public Component {
public:
    ~Collider() override;

    /// A trigger reports overlaps (OnTriggerEnter / OnTriggerExit) and never pushes anything.
    bool isTrigger = false;

    /// The simulated body this collider moves with, or null for a static collider.
    Rigidbody* AttachedRigidbody() const { return m_Physics ? m_Body : nullptr; }
    /// World-space box around the shape as last simulated; empty at the node when not simulated.
    Bounds GetBounds() const;
    /// True while the collider takes part in the simulation.
    bool IsSimulated() const { return m_Physics != nullptr; }

    void OnEnable() override;
    void OnDisable() override;

protected:
    Collider(); // out of line: the members hold types only the source knows

    /// Everything the shape is built from; a change rebuilds it.
    using ShapeKey = std::array<float, 8>;

    /// The offset of the shape from the node, in the node's local (unscaled) space.
    virtual glm::vec3 Center() const { return glm::vec3(0.0f); }
    /// The simulation shape for a node of world scale `scale`, centred on Center() and turned with
    /// the node; `onBody` asks for one a moving body can carry (convex). Null for an empty shape.
    virtual std::unique_ptr<btCollisionShape> CreateShape(const glm::vec3& scale, bool onBody) = 0;
    virtual ShapeKey Key() const = 0;
    /// Volume of the shape last made by CreateShape, to spread a body's mass over its colliders.
    virtual float Volume() const = 0;
    /// Exact distance from a point in shape space (centred, node axes, scaled) to the surface of the
    /// shape last made by CreateShape (not the fields as they are now), negative inside, and the outward
    /// direction at the nearest surface point. False for shapes that have no inside (triangle meshes):
    /// queries then rely on the simulation's own tests alone.
    virtual bool Distance(const glm::vec3& shapePoint, float& distance, glm::vec3& normal) const = 0;
    /// Called before the key is read each step; may load data named by fields.
    virtual void Prepare() {}

private:
    friend class PhysicsWorld;
    friend class Rigidbody;

    PhysicsWorld* m_Physics = nullptr;
    int32_t m_Slot = -1;
    Rigidbody* m_Body = nullptr;   // set while simulated
    int32_t m_ChildIndex = -1;     // in the body's compound shape (solid colliders on a body)
    std::unique_ptr<btCollisionShape> m_Shape;
    std::unique_ptr<btCollisionObject> m_Object; // own simulation object: static colliders and triggers

    // As last given to the simulation.
    ShapeKey m_AppliedKey{};
    glm::vec3 m_AppliedScale{1.0f};
    bool m_AppliedTrigger = false;
    int m_AppliedLayer = 0;
    glm::vec3 m_SyncedPosition{0.0f};  // world pose of the own object, or the pose relative to the body
    glm::quat m_SyncedRotation{1.0f, 0.0f, 0.0f, 0.0f};
};

} // namespace engine
