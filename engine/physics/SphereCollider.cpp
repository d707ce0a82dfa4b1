/*
 * Supplies the sphere's shape, volume and distance test to Collider. Volume and Distance use the
 * radius stored by CreateShape, so a changed field or scale counts once the shape is made again.
 */
#include "engine/physics/SphereCollider.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"
#include <btBulletCollisionCommon.h>
#include <glm/gtc/constants.hpp>

namespace engine {

// Radius 0.5 at scale (1, -3, 2) gives 1.5. The floor keeps a zero radius or scale from making an
// empty shape.
float SphereCollider::ScaledRadius(const glm::vec3& scale) const {
    const glm::vec3 s = glm::abs(scale);
    return std::max(std::abs(radius) * std::max(s.x, std::max(s.y, s.z)), 1e-4f);
}

std::unique_ptr<btCollisionShape> SphereCollider::CreateShape(const glm::vec3& scale, bool) {
    m_Simulated = ScaledRadius(scale);
    return std::make_unique<btSphereShape>(m_Simulated);
}

Collider::ShapeKey SphereCollider::Key() const { return {center.x, center.y, center.z, radius, 0.0f, 0.0f, 0.0f, 0.0f}; }

float SphereCollider::Volume() const {
    const float r = m_Simulated;
    return 4.0f / 3.0f * glm::pi<float>() * r * r * r;
}

// Negative inside the sphere. The exact centre has no outward direction, so up is used there
// instead of dividing by zero.
bool SphereCollider::Distance(const glm::vec3& p, float& distance, glm::vec3& normal) const {
    const float length = glm::length(p);
    distance = length - m_Simulated;
    normal = length > 0.0f ? p / length : glm::vec3(0, 1, 0);
    return true;
}

PURRVALE_REGISTER(SphereCollider) {
    type.Base<Collider>();
    type.Field("center", &SphereCollider::center);
    type.Field("radius", &SphereCollider::radius);
}

} // namespace engine
