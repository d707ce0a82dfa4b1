/*
 * Turns radius, height and direction into a scaled Bullet capsule. ScaledShape reduces them to an
 * axis, a radius and half the length between the cap centres. CreateShape keeps that result in
 * m_Simulated, where Volume and Distance read it, so both describe the shape last made.
 */
#include "engine/physics/CapsuleCollider.h"
#include "engine/core/Log.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"
#include <algorithm>
#include <btBulletCollisionCommon.h>
#include <glm/gtc/constants.hpp>

namespace engine {

CapsuleCollider::Scaled CapsuleCollider::ScaledShape(const glm::vec3& scale) const {
    const int axis = std::clamp(direction, 0, 2);
    const glm::vec3 s = glm::abs(scale);
    // The radius follows the larger of the two scales across the axis.
    const float across = axis == 0 ? std::max(s.y, s.z) : axis == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y);
    const float r = std::max(std::abs(radius) * across, 1e-4f);
    const float half = std::abs(height) * s[axis] * 0.5f;
    // The caps come out of the total height: radius 0.5 and height 2 at scale 1 leave 1 - 0.5 =
    // 0.5. With height 0.8 the result is clamped to 0, a sphere of radius 0.5.
    return {axis, r, std::max(half - r, 0.0f)};
}

std::unique_ptr<btCollisionShape> CapsuleCollider::CreateShape(const glm::vec3& scale, bool) {
    if (direction < 0 || direction > 2)
        Log::Warning("CapsuleCollider direction must be 0 (X), 1 (Y) or 2 (Z), got " + std::to_string(direction), this);
    // Works on the clamped direction, so a value of 5 warns above and still builds a Z capsule.
    const Scaled c = ScaledShape(scale);
    m_Simulated = c;
    // Bullet's capsules take the distance between the cap centres, not the total height.
    const float segment = c.halfSegment * 2.0f;
    if (c.axis == 0) return std::make_unique<btCapsuleShapeX>(c.radius, segment);
    if (c.axis == 2) return std::make_unique<btCapsuleShapeZ>(c.radius, segment);
    return std::make_unique<btCapsuleShape>(c.radius, segment);
}

Collider::ShapeKey CapsuleCollider::Key() const {
    return {center.x, center.y, center.z, radius, height, float(direction), 0.0f, 0.0f};
}

float CapsuleCollider::Volume() const {
    const Scaled& c = m_Simulated;
    const float pi = glm::pi<float>();
    return pi * c.radius * c.radius * (2.0f * c.halfSegment) + 4.0f / 3.0f * pi * c.radius * c.radius * c.radius;
}

bool CapsuleCollider::Distance(const glm::vec3& p, float& distance, glm::vec3& normal) const {
    const Scaled& c = m_Simulated;
    glm::vec3 nearest(0.0f);
    // Taking the nearest point of the centre segment reduces the capsule to a sphere around that
    // point.
    nearest[c.axis] = std::clamp(p[c.axis], -c.halfSegment, c.halfSegment);
    const glm::vec3 away = p - nearest;
    const float length = glm::length(away);
    distance = length - c.radius;
    if (length > 0.0f) {
        normal = away / length;
    } else {
        normal = glm::vec3(0.0f);
        // On the segment itself no direction is nearest. The next axis is perpendicular to it and
        // gives a unit normal, with a distance of -radius.
        normal[(c.axis + 1) % 3] = 1.0f;
    }
    return true;
}

PURRVALE_REGISTER(CapsuleCollider) {
    type.Base<Collider>();
    type.Field("center", &CapsuleCollider::center);
    type.Field("radius", &CapsuleCollider::radius);
    type.Field("height", &CapsuleCollider::height);
    type.Field("direction", &CapsuleCollider::direction);
}

} // namespace engine
