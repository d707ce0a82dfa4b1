// Moves a pet character over the ground: the player locomotion's steps with a simpler body and a designer speed.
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

/// Follows GroundMechanics step for step, with these differences: the request is flattened against the
/// ground normal under the front probe before it is read; there is no lean, no slope pitching and no
/// upright correction in the air; the ground-following weight is left alone; "JumpHeight" is the
/// direction of the body's velocity (its vertical part, -1 to 1, damped 0.1 s) and "JumpForward" is
/// damped 0.1 s. Without root motion in the animations the ground speed is the "Forward" parameter times
/// Speed, or times half of Speed up to "Forward" 0.8 (the slow band); the vertical velocity is kept.
///
/// Designer fields, with their defaults: "m_MovingTurnSpeed" (360), "m_StationaryTurnSpeed" (180),
/// "m_JumpPower" (12), "m_JumpPowerForward" (5), "m_GravityMultiplier" (2), "m_MoveSpeedMultiplier" (1),
/// "m_AnimSpeedMultiplier" (1), "m_GroundCheckDistance" (0.2), "m_GroundCheckDistanceOffset" (0.1),
/// "MinDistance" (0.2), "MaxDistance" (0.5), "GroundMask" and "ForwardMask" (every layer but "Ignore
/// Raycast"), "ForwarCastHeight" (0), "ForwarCastDistance" (0), "Speed" (5).
class PetGroundMechanics : public engine::Component {
public:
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
    /// Ground speed in units per second at "Forward" 1 when the animations carry no root motion.
    float Speed = 5.0f;

    engine::Ref<engine::Rigidbody> m_Rigidbody;
    engine::Ref<engine::Animator> m_Animator;
    bool m_IsGrounded = false;
    float m_TurnAmount = 0.0f;
    float m_ForwardAmount = 0.0f;
    float m_OrigGroundCheckDistance = 0.0f;
    float m_OrigGroundCheckOffsetDistance = 0.0f;
    glm::vec3 m_GroundNormal{0.0f};
    engine::Ref<engine::CapsuleCollider> m_Capsule;
    engine::Ref<engine::Node> m_Transform;
    glm::vec3 m_Gravity{0.0f};
    glm::vec3 ForwardPosition{0.0f};
    glm::vec3 BackwardPositon{0.0f};
    /// The full-body (biped) ground follower among the children; found, not driven.
    engine::Ref<engine::GroundFollower> m_GroundIK;

    /// One frame of locomotion. Virtual so that a character type may add to the move around it.
    virtual void Move(glm::vec3 move, bool jump);

    void Start() override;
    void OnAnimatorMove() override;

    void Grounded();
    void HandleGroundedMovement(bool jump);
    void HandleAirborneMovement();
    bool CanMove(const glm::vec3& direction);
    void ApplyExtraTurnRotation();
    void UpdateAnimator(const glm::vec3& move);
};

} // namespace game
