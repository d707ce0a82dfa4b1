// A simulated body: mass, gravity, kinematic flag, velocity, constraints and forces.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/reflect/FieldCodec.h"
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <vector>

class btRigidBody;
class btCompoundShape;

namespace engine {

class Collider;
class PhysicsWorld;

/// How a force given to AddForce or AddTorque turns into a velocity change at the next step
/// (DT = the physics step, m = mass): Force F·DT/m, Acceleration F·DT, Impulse F/m, VelocityChange F.
enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

/// Degrees of freedom the solver keeps unchanged; flags combine.
enum class RigidbodyConstraints : uint32_t {
    None = 0,
    FreezePositionX = 1u << 1,
    FreezePositionY = 1u << 2,
    FreezePositionZ = 1u << 3,
    FreezeRotationX = 1u << 4,
    FreezeRotationY = 1u << 5,
    FreezeRotationZ = 1u << 6,
    FreezePosition = (1u << 1) | (1u << 2) | (1u << 3),
    FreezeRotation = (1u << 4) | (1u << 5) | (1u << 6),
    FreezeAll = FreezePosition | FreezeRotation,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<uint32_t>(a) & static_cast<uint32_t>(b));
}
constexpr RigidbodyConstraints operator~(RigidbodyConstraints a) {
    return static_cast<RigidbodyConstraints>(~static_cast<uint32_t>(a) & static_cast<uint32_t>(RigidbodyConstraints::FreezeAll));
}
inline RigidbodyConstraints& operator|=(RigidbodyConstraints& a, RigidbodyConstraints b) { return a = a | b; }
inline RigidbodyConstraints& operator&=(RigidbodyConstraints& a, RigidbodyConstraints b) { return a = a & b; }
/// True when every flag of `flags` is set in `set`.
constexpr bool HasAll(RigidbodyConstraints set, RigidbodyConstraints flags) { return (set & flags) == flags; }

/// Scene files write constraints as a flag name ("FreezeRotation"), an array of names
/// (["FreezeRotation", "FreezePositionY"]), "None", or the number of the bits.
template <>
struct FieldCodec<RigidbodyConstraints> {
    static constexpr const char* kName = "rigid-body constraints";
    static bool Read(const nlohmann::json& j, RigidbodyConstraints& out, ReadContext& ctx);
    static void Write(RigidbodyConstraints c, nlohmann::json& out);
};

/// The body moves its object's node; it collides through the colliders on its object and on child
/// objects that have no body of their own. The public settings may be changed at any time and take
/// effect at the next physics step. Forces, velocity changes and moves act at the next step too.
class Rigidbody : public Component {
public:
    Rigidbody();
    ~Rigidbody() override;

    float mass = 1.0f;
    bool useGravity = true;
    /// Moved by its node (or MovePosition) only: no forces, no collisions push it, but it pushes others.
    bool isKinematic = false;
    /// Velocity lost per second: each step scales the velocity by 1 / (1 + drag * DT).
    float drag = 0.0f;
    float angularDrag = 0.05f;
    RigidbodyConstraints constraints = RigidbodyConstraints::None;
    /// For the cameras and the drawing of each frame the node shows the body part of the way from its
    /// pose before the last physics step to its pose after it, as far as the frame's time has gone past
    /// that step: motion looks smooth at any frame rate. The simulation, and game code in the frame's
    /// steps and per-frame calls, see the exact poses. A dynamic body's only.
    bool interpolate = false;

    glm::vec3 Velocity() const;
    /// Has no effect on a kinematic body.
    void SetVelocity(const glm::vec3& velocity);
    /// Radians per second about each world axis.
    glm::vec3 AngularVelocity() const;
    void SetAngularVelocity(const glm::vec3& velocity);

    /// Accumulates a force applied at the next step (see ForceMode). No effect on kinematic bodies
    /// or bodies that are not simulated (inactive object, disabled component, no physics world).
    void AddForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
    /// As AddForce, about the centre of mass; Force and Impulse go through the inertia.
    void AddTorque(const glm::vec3& torque, ForceMode mode = ForceMode::Force);

    /// Moves the body to a world position at the next step; a kinematic body sweeps there and pushes
    /// what is in the way, a dynamic one is placed there.
    void MovePosition(const glm::vec3& position);
    void MoveRotation(const glm::quat& rotation);

    /// The pose of the body's node as the simulation knows it (the node's pose when not simulated).
    glm::vec3 Position() const;
    glm::quat Rotation() const;
    /// The centre of mass in world space (from the volumes of its colliders).
    glm::vec3 WorldCenterOfMass() const;

    /// True while the body takes part in the simulation.
    bool IsSimulated() const { return m_Physics != nullptr; }
    /// The simulated body while simulated (null otherwise), for engine subsystems built on the physics
    /// layer; its frame is the centre of mass, not the node. It stays the same object for the life of
    /// this component.
    btRigidBody* SimulationBody() const { return m_Physics ? m_Body.get() : nullptr; }
    /// Where SimulationBody's frame sits in the node's (unscaled) frame.
    glm::vec3 SimulationFramePosition() const { return m_FramePosition; }
    glm::quat SimulationFrameRotation() const { return m_FrameRotation; }
    bool IsSleeping() const;
    void WakeUp();

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    friend class Collider;

    PhysicsWorld* m_Physics = nullptr;
    int32_t m_Slot = -1;
    std::unique_ptr<btCompoundShape> m_Compound;
    std::unique_ptr<btRigidBody> m_Body;
    std::vector<Collider*> m_Solids;   // children of m_Compound, in child order
    std::vector<Collider*> m_Triggers; // trigger colliders that follow this body
    bool m_InWorld = false;
    int32_t m_PendingSlot = -1; // in the physics world's list of bodies waiting to go in
    // The simulated body's frame in the node's (unscaled) frame: at the centre of mass, and turned
    // as the collider when there is only one, whose shape the body then carries directly.
    glm::vec3 m_FramePosition{0.0f};
    glm::quat m_FrameRotation{1.0f, 0.0f, 0.0f, 0.0f};

    // Settings as last given to the simulation, to notice changes of the public fields.
    float m_AppliedMass = -1.0f;
    bool m_AppliedKinematic = false;
    bool m_AppliedGravity = true;
    float m_AppliedDrag = -1.0f, m_AppliedAngularDrag = -1.0f, m_AppliedStep = -1.0f;
    RigidbodyConstraints m_AppliedConstraints = RigidbodyConstraints::None;
    int m_AppliedLayer = 0;

    // The node pose the simulation last agreed with; a different pose means the node was moved.
    glm::vec3 m_SyncedPosition{0.0f};
    glm::quat m_SyncedRotation{1.0f, 0.0f, 0.0f, 0.0f};

    // Kept while not simulated, handed over when the body joins the simulation.
    glm::vec3 m_Velocity{0.0f}, m_AngularVelocity{0.0f};

    // Waiting for the next step.
    glm::vec3 m_PendingVelocity{0.0f};      // added as is
    glm::vec3 m_PendingImpulse{0.0f};       // divided by the mass
    glm::vec3 m_PendingAngularVelocity{0.0f};
    glm::vec3 m_PendingAngularImpulse{0.0f}; // through the inverse inertia
    bool m_HasMovePosition = false, m_HasMoveRotation = false;

    // Interpolated showing: the node's pose when the last step began and when it ended, and, while the
    // node shows a pose between them, its exact pose and the pose shown.
    glm::vec3 m_StepFromPosition{0.0f}, m_StepToPosition{0.0f}, m_ExactPosition{0.0f}, m_ShownPosition{0.0f};
    glm::quat m_StepFromRotation{1.0f, 0.0f, 0.0f, 0.0f}, m_StepToRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::quat m_ExactRotation{1.0f, 0.0f, 0.0f, 0.0f}, m_ShownRotation{1.0f, 0.0f, 0.0f, 0.0f};
    bool m_HasStep = false, m_Shown = false;
    glm::vec3 m_MovePosition{0.0f};
    glm::quat m_MoveRotation{1.0f, 0.0f, 0.0f, 0.0f};
};

} // namespace engine
