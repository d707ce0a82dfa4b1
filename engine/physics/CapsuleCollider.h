// A capsule-shaped collider: centre, radius, total height and the local axis it stands along.
#pragma once
#include "engine/physics/Collider.h"

namespace engine {

class CapsuleCollider : public Collider {
public:
    glm::vec3 center{0.0f};
    float radius = 0.5f;
    /// End to end, caps included; below 2 * radius the capsule is a sphere.
    float height = 2.0f;
    /// 0, 1 or 2: the local X, Y or Z axis.
    int direction = 1;

protected:
    glm::vec3 Center() const override { return center; }
    std::unique_ptr<btCollisionShape> CreateShape(const glm::vec3& scale, bool onBody) override;
    ShapeKey Key() const override;
    float Volume() const override;
    bool Distance(const glm::vec3& shapePoint, float& distance, glm::vec3& normal) const override;

private:
    struct Scaled {
        int axis;
        float radius;
        float halfSegment; // half the distance between the centres of the caps
    };
    Scaled ScaledShape(const glm::vec3& scale) const;
    Scaled m_Simulated{1, 0.5f, 0.5f}; // the shape last made
};

} // namespace engine
