// A box-shaped collider: centre and size in the node's local space.
#pragma once
#include "engine/physics/Collider.h"

namespace engine {

class BoxCollider : public Collider {
public:
    glm::vec3 center{0.0f};
    glm::vec3 size{1.0f};

protected:
    glm::vec3 Center() const override { return center; }
    std::unique_ptr<btCollisionShape> CreateShape(const glm::vec3& scale, bool onBody) override;
    ShapeKey Key() const override;
    float Volume() const override;
    bool Distance(const glm::vec3& shapePoint, float& distance, glm::vec3& normal) const override;

private:
    glm::vec3 HalfExtents(const glm::vec3& scale) const;
    glm::vec3 m_Simulated{0.5f}; // half extents of the shape last made
};

} // namespace engine
