// What the player locomotion and the pet locomotion share: designer values, probe state, and the steps they run alike.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Ref.h"
#include <glm/vec3.hpp>

namespace engine {
class Animator;
class CapsuleCollider;
class GroundFollower;
class Node;
class Rigidbody;
} // namespace engine

namespace game {

/// Not placed in scenes itself: GroundMechanics and PetGroundMechanics derive from it (neither is the
/// other, so a reader that looks for one never drives the other). The fields registered here are
/// inherited by both types' scene fields.
class GroundLocomotion : public engine::Component {
public:
    /// This frame's obstacle probe: true when the way ahead is free.
    bool CanMoveForward = true;
    float m_MovingTurnSpeed = 360.0f;
    float m_StationaryTurnSpeed = 180.0f;
    float m_JumpPower = 12.0f;
    float m_JumpPowerForward = 5.0f;
    float m_GravityMultiplier = 2.0f;
    float m_MoveSpeedMultiplier = 1.0f;
    float m_AnimSpeedMultiplier = 1.0f;
    float m_GroundCheckDistance = 0.2f;
    float m_GroundCheckDistanceOffset = 0.1f;
    float MinDistance = 0.2f;
    float MaxDistance = 0.5f;
    engine::LayerMask GroundMask = engine::LayerMask::DefaultRaycast();
    engine::LayerMask ForwardMask = engine::LayerMask::DefaultRaycast();
    float ForwarCastHeight = 0.0f;
    float ForwarCastDistance = 0.0f;

    // Found at start and run-time state.
    engine::Ref<engine::Rigidbody> m_Rigidbody;
    engine::Ref<engine::Animator> m_Animator;
    bool m_IsGrounded = false;
    /// Requested turn in radians, -pi to pi.
    float m_TurnAmount = 0.0f;
    /// Requested forward speed fraction; 0 while blocked.
    float m_ForwardAmount = 0.0f;
    float m_OrigGroundCheckDistance = 0.0f;
    float m_OrigGroundCheckOffsetDistance = 0.0f;
    /// Ground normal under the front probe at its last hit.
    glm::vec3 m_GroundNormal{0.0f};
    engine::Ref<engine::CapsuleCollider> m_Capsule;
    engine::Ref<engine::Node> m_Transform;
    glm::vec3 m_Gravity{0.0f};
    /// Ground points under the front and rear probes this frame (the own position where a probe missed).
    glm::vec3 ForwardPosition{0.0f};
    glm::vec3 BackwardPositon{0.0f};
    engine::Ref<engine::GroundFollower> m_GroundIK;
    /// Continuous airborne pulls, applied each physics step while in the air: extra gravity (a force)
    /// and the forward push (an acceleration).
    glm::vec3 m_AirForce{0.0f};
    glm::vec3 m_AirPush{0.0f};

    /// Takes off when asked, grounded and in the "Grounded" animation state.
    void HandleGroundedMovement(bool jump);
    /// Extra gravity, and probe lengths for rising (a hair) or falling (the designer's).
    void HandleAirborneMovement();
    /// The forward push in the air this frame asks for (cleared on the ground).
    void SetAirPush(const glm::vec3& acceleration);
    /// When both ground probes miss: a sweep of the body's width straight down under its centre, so a
    /// top narrower than the probes' spread (a wall, a fence) still holds the character. True on a hit,
    /// with the support's point.
    bool ProbeUnderBody(const glm::vec3& position, float length, glm::vec3& point);
    /// Applies the airborne pulls once per physics step: they are asked for per frame, but a per-frame
    /// force applied per step would make the jump depend on the frame rate and pile up while paused.
    void FixedUpdate() override;
    /// True when nothing on ForwardMask lies within ForwarCastDistance along `direction`.
    bool CanMove(const glm::vec3& direction);
    void ApplyExtraTurnRotation();

    /// Whether layer 0 of `animator` is in its "Grounded" state, or a state tagged "Grounded", now.
    static bool InGroundedState(const engine::Animator& animator);

    /// Hands this frame to the animator: forward, turn, on-ground and can-move, the jump values (each
    /// type's own), and the playback speed, the designer's multiplier while moving on the ground.
    void UpdateAnimator(const glm::vec3& move);
    /// The end of a ground check: root motion only on the ground, where the body is also held at its
    /// height and upright; in the air it may rise and fall.
    void ApplyGroundedState();

protected:
    GroundLocomotion() = default;
    /// The jump values of UpdateAnimator from the body's velocity.
    virtual void SetJumpParameters(engine::Animator& animator, const glm::vec3& velocity, float dt) = 0;
};

} // namespace game
