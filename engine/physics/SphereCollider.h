// A sphere-shaped collider: centre and radius in the node's local space (the largest scale axis applies).
#pragma once
#include "engine/physics/Collider.h"

namespace engine {

class SphereCollider : public Collider {
public:
    glm::vec3 center{0.0f};
    float radius = 0.5f;

protected:
    glm::vec3 Center() const override { return center; }
    std::unique_ptr<btCollisionShape> CreateShape(const glm::vec3& scale, bool onBody) override;
    ShapeKey Key() const override;
    float Volume() const override;
    bool Distance(const glm::vec3& shapePoint, float& distance, glm::vec3& normal) const override;

private:
    float ScaledRadius(const glm::vec3& scale) const;
    float m_Simulated = 0.5f; // radius of the shape last made
};

} // namespace engine
