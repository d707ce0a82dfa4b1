/*
 * Makes a Bullet box from size and the node's scale and answers volume and distance questions
 * about it. CreateShape stores the half extents in m_Simulated, and Volume and Distance read
 * those, so a later change of size has no effect on them until the next shape is made.
 */
#include "engine/physics/BoxCollider.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"
#include "engine/physics/BulletBridge.h"
#include <btBulletCollisionCommon.h>

namespace engine {

glm::vec3 BoxCollider::HalfExtents(const glm::vec3& scale) const {
    // A negative scale gives the same box, and a flat side is held at 0.0001 so that no extent is
    // zero.
    return glm::max(glm::abs(size * scale) * 0.5f, glm::vec3(1e-4f));
}

std::unique_ptr<btCollisionShape> BoxCollider::CreateShape(const glm::vec3& scale, bool) {
    const glm::vec3 half = HalfExtents(scale);
    m_Simulated = half;
    auto box = std::make_unique<btBoxShape>(bullet::ToBt(half));
    // The margin rounds the corners (the faces stay exact); a thin one keeps queries near true corners.
    box->setMargin(std::min(0.01f, 0.1f * std::min(half.x, std::min(half.y, half.z))));
    return box;
}

Collider::ShapeKey BoxCollider::Key() const { return {center.x, center.y, center.z, size.x, size.y, size.z, 0.0f, 0.0f}; }

float BoxCollider::Volume() const {
    const glm::vec3& h = m_Simulated;
    return 8.0f * h.x * h.y * h.z;
}

bool BoxCollider::Distance(const glm::vec3& p, float& distance, glm::vec3& normal) const {
    // How far p lies beyond the face on each axis. With half extents of 0.5, (2, 0, 0) gives (1.5,
    // -0.5, -0.5): distance 1.5, normal +X.
    const glm::vec3 d = glm::abs(p) - m_Simulated;
    if (d.x > 0.0f || d.y > 0.0f || d.z > 0.0f) {
        const glm::vec3 out = glm::max(d, glm::vec3(0.0f));
        distance = glm::length(out);
        normal = glm::sign(p) * out / distance;
        return true;
    }
    // Inside: the nearest face.
    const int axis = d.x >= d.y && d.x >= d.z ? 0 : d.y >= d.z ? 1 : 2;
    // No entry of d is above zero here, and the largest belongs to the closest face: (0.2, 0, 0)
    // gives -0.3 on X.
    distance = d[axis];
    normal = glm::vec3(0.0f);
    normal[axis] = p[axis] < 0.0f ? -1.0f : 1.0f;
    return true;
}

PURRVALE_REGISTER(BoxCollider) {
    type.Base<Collider>();
    type.Field("center", &BoxCollider::center);
    type.Field("size", &BoxCollider::size);
}

} // namespace engine
