/*
 * Each call here goes one of two ways depending on m_Physics: while it is set, velocities and
 * poses are read from and written to the Bullet body, otherwise the component's own fields or its
 * node answer. Forces, torques and moves are stored in pending members, which PhysicsWorld, a
 * friend, takes up at its next step. Enabling and disabling bring the body into that world and out
 * of it. The codec at the top turns constraint flags into JSON and back through one name table.
 */
#include "engine/physics/Rigidbody.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"
#include "engine/physics/BulletBridge.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include <array>
#include <btBulletDynamicsCommon.h>
#include <nlohmann/json.hpp>
#include <string_view>

namespace engine {

using bullet::ToBt;
using bullet::ToGlm;

namespace {

struct NamedConstraint {
    std::string_view name;
    RigidbodyConstraints value;
};
// Combined names first, so writing prefers them.
constexpr std::array<NamedConstraint, 10> kConstraintNames{{
    {"None", RigidbodyConstraints::None},
    {"FreezeAll", RigidbodyConstraints::FreezeAll},
    {"FreezePosition", RigidbodyConstraints::FreezePosition},
    {"FreezeRotation", RigidbodyConstraints::FreezeRotation},
    {"FreezePositionX", RigidbodyConstraints::FreezePositionX},
    {"FreezePositionY", RigidbodyConstraints::FreezePositionY},
    {"FreezePositionZ", RigidbodyConstraints::FreezePositionZ},
    {"FreezeRotationX", RigidbodyConstraints::FreezeRotationX},
    {"FreezeRotationY", RigidbodyConstraints::FreezeRotationY},
    {"FreezeRotationZ", RigidbodyConstraints::FreezeRotationZ},
}};

// Names must match exactly, case included. On failure `out` keeps its value and the message goes
// to the context.
bool ReadOneConstraint(const nlohmann::json& j, RigidbodyConstraints& out, ReadContext& ctx) {
    if (j.is_number_integer()) {
        const auto bits = j.get<int64_t>();
        // The flags start at bit 1, so FreezeAll is 126: 80 (64 + 16, FreezeRotationX and Z)
        // passes, while 1, 128 and negatives are refused.
        if (bits < 0 || (bits & ~int64_t(RigidbodyConstraints::FreezeAll)) != 0)
            return ctx.Fail("constraint bits out of range: " + std::to_string(bits));
        out = static_cast<RigidbodyConstraints>(bits);
        return true;
    }
    if (j.is_string()) {
        const std::string& name = j.get_ref<const std::string&>();
        for (const NamedConstraint& n : kConstraintNames) {
            if (n.name == name) {
                out = n.value;
                return true;
            }
        }
        std::string all;
        for (const NamedConstraint& n : kConstraintNames) all += (all.empty() ? "" : ", ") + std::string(n.name);
        return ctx.Fail("unknown constraint \"" + name + "\" (one of: " + all + ")");
    }
    return ctx.Fail("expected a constraint name, an array of them or a number, found " + codec::Describe(j));
}

} // namespace

// Array elements may mix names and numbers but not nest arrays; an empty array gives None. One bad
// element fails the whole read and leaves `out` as it was.
bool FieldCodec<RigidbodyConstraints>::Read(const nlohmann::json& j, RigidbodyConstraints& out, ReadContext& ctx) {
    if (!j.is_array()) return ReadOneConstraint(j, out, ctx);
    RigidbodyConstraints all = RigidbodyConstraints::None;
    for (const nlohmann::json& element : j) {
        RigidbodyConstraints one = RigidbodyConstraints::None;
        if (!ReadOneConstraint(element, one, ctx)) return false;
        all |= one;
    }
    out = all;
    return true;
}

// A value equal to a table entry becomes one string. Anything else is split into single flags:
// FreezeRotation with FreezePositionY (116) is written as four names, which read back to 116.
void FieldCodec<RigidbodyConstraints>::Write(RigidbodyConstraints c, nlohmann::json& out) {
    for (const NamedConstraint& n : kConstraintNames)
        if (n.value == c) { out = std::string(n.name); return; }
    nlohmann::json names = nlohmann::json::array();
    for (const NamedConstraint& n : kConstraintNames) {
        const auto bits = static_cast<uint32_t>(n.value);
        // Clearing the lowest set bit leaves zero for a single flag, so FreezeRotation (112 & 111
        // = 96) is skipped. None needs its own test, since HasAll holds for it with every value.
        if ((bits & (bits - 1)) == 0 && bits != 0 && HasAll(c, n.value)) names.push_back(std::string(n.name));
    }
    out = names;
}

Rigidbody::Rigidbody() = default;

// The world lists bodies by raw pointer, so this one has to leave before its members, the Bullet
// body among them, are destroyed.
Rigidbody::~Rigidbody() {
    if (m_Physics) m_Physics->RemoveBody(*this);
}

void Rigidbody::OnEnable() {
    if (PhysicsWorld* physics = GetWorld().Service<PhysicsWorld>())
        physics->AddBody(*this);
    else
        PhysicsWorld::WarnMissing(*this);
}

void Rigidbody::OnDisable() {
    if (m_Physics) m_Physics->RemoveBody(*this);
}

glm::vec3 Rigidbody::Velocity() const {
    return m_Physics ? ToGlm(m_Body->getLinearVelocity()) : m_Velocity;
}

// Tests the public flag, so setting isKinematic blocks this at once, even before a step applies
// it. Impulses already queued by AddForce stay queued and add to the new velocity.
void Rigidbody::SetVelocity(const glm::vec3& velocity) {
    if (isKinematic) return;
    if (!m_Physics) {
        m_Velocity = velocity;
        return;
    }
    m_Body->setLinearVelocity(ToBt(velocity));
    // A sleeping body is not integrated, so without this the new velocity would have no effect.
    m_Body->activate(true);
}

glm::vec3 Rigidbody::AngularVelocity() const {
    return m_Physics ? ToGlm(m_Body->getAngularVelocity()) : m_AngularVelocity;
}

void Rigidbody::SetAngularVelocity(const glm::vec3& velocity) {
    if (isKinematic) return;
    if (!m_Physics) {
        m_AngularVelocity = velocity;
        return;
    }
    m_Body->setAngularVelocity(ToBt(velocity));
    m_Body->activate(true);
}

// Calls before a step add up, and calls while not simulated are dropped. With a 0.02 s step, a
// Force of 10 queues an impulse of 0.2, which gives 0.1 m/s at mass 2; an Acceleration of 10
// queues 0.2 m/s whatever the mass.
void Rigidbody::AddForce(const glm::vec3& force, ForceMode mode) {
    if (!m_Physics || isKinematic) return;
    // The mass is applied at the step, so a mass change in between counts.
    const float dt = GetWorld().GetClock().FixedDeltaTime();
    switch (mode) {
    case ForceMode::Force: m_PendingImpulse += force * dt; break;
    case ForceMode::Acceleration: m_PendingVelocity += force * dt; break;
    case ForceMode::Impulse: m_PendingImpulse += force; break;
    case ForceMode::VelocityChange: m_PendingVelocity += force; break;
    }
}

void Rigidbody::AddTorque(const glm::vec3& torque, ForceMode mode) {
    if (!m_Physics || isKinematic) return;
    const float dt = GetWorld().GetClock().FixedDeltaTime();
    switch (mode) {
    case ForceMode::Force: m_PendingAngularImpulse += torque * dt; break;
    case ForceMode::Acceleration: m_PendingAngularVelocity += torque * dt; break;
    case ForceMode::Impulse: m_PendingAngularImpulse += torque; break;
    case ForceMode::VelocityChange: m_PendingAngularVelocity += torque; break;
    }
}

// Unlike forces, a later call replaces the earlier target. Position and rotation have separate
// flags, so either can be moved alone.
void Rigidbody::MovePosition(const glm::vec3& position) {
    if (!m_Physics) return;
    m_HasMovePosition = true;
    m_MovePosition = position;
}

void Rigidbody::MoveRotation(const glm::quat& rotation) {
    if (!m_Physics) return;
    m_HasMoveRotation = true;
    m_MoveRotation = glm::normalize(rotation);
}

// Undoes the centre-of-mass offset, which turns with the node. With offset (0, 1, 0) and the node
// turned 90 degrees about z, a body origin of (4, 0, 0) gives 4 - (-1) = 5, so the node is at (5,
// 0, 0).
glm::vec3 Rigidbody::Position() const {
    if (!m_Physics) return GetNode().Position();
    return ToGlm(m_Body->getWorldTransform().getOrigin()) - Rotation() * m_FramePosition;
}

// The body's rotation is the node's times the frame's, so the inverse must multiply on the right.
// Normalising removes rounding drift.
glm::quat Rigidbody::Rotation() const {
    if (!m_Physics) return GetNode().Rotation();
    return glm::normalize(ToGlm(m_Body->getWorldTransform().getRotation()) * glm::inverse(m_FrameRotation));
}

glm::vec3 Rigidbody::WorldCenterOfMass() const {
    if (!m_Physics) return GetNode().Position();
    return ToGlm(m_Body->getWorldTransform().getOrigin());
}

bool Rigidbody::IsSleeping() const { return m_Physics && !m_Body->isActive(); }

void Rigidbody::WakeUp() {
    // A forced activate would also act on a kinematic object, hence the check of the flag the
    // simulation last received rather than the public one.
    if (m_Physics && !m_AppliedKinematic) m_Body->activate(true);
}

PURRVALE_REGISTER(Rigidbody) {
    type.Field("mass", &Rigidbody::mass);
    type.Field("useGravity", &Rigidbody::useGravity);
    type.Field("isKinematic", &Rigidbody::isKinematic);
    type.Field("drag", &Rigidbody::drag);
    type.Field("angularDrag", &Rigidbody::angularDrag);
    type.Field("constraints", &Rigidbody::constraints);
    type.Field("interpolate", &Rigidbody::interpolate);
    type.Operation("WakeUp", &Rigidbody::WakeUp);
}

} // namespace engine
