// Moves a player character over the ground: ground probes, turning, jumps, extra gravity, obstacle stop, lean and the animation parameters.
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

/// The character is a rigid body with a capsule and an animation controller on the same object. Once a
/// frame its input reader calls Move with a world-space request (length = speed fraction) and a jump
/// flag. Two downward probes, ahead of and behind the centre, keep it on the ground: its height glides
/// towards the mean of their hits and, while grounded, the body's rotation and height are locked.
/// On the ground the body moves by root motion (HasRootMotion) or at m_NoRootMoveSpeedMultiplier units
/// per second at full forward amount while the animation is in its "Grounded" state.
///
/// Animation contract: float "Forward", "Turn", "JumpHeight", "JumpForward"; bool "OnGround", "CanMove";
/// a state "Grounded" on layer 0 (jumps start only from it).
///
/// Designer fields, with their defaults: "Character" (the leaning model node, required), "IsAnimal"
/// (false), "HasRootMotion" (false), "Lean" (40), "m_MovingTurnSpeed" (360), "m_StationaryTurnSpeed" (180),
/// "m_JumpPower" (12), "m_JumpPowerForward" (5), "m_GravityMultiplier" (2), "m_MoveSpeedMultiplier" (1),
/// "m_NoRootMoveSpeedMultiplier" (1), "m_AnimSpeedMultiplier" (1), "m_GroundCheckDistance" (0.2),
/// "m_GroundCheckDistanceOffset" (0.1), "MinDistance" (0.2), "MaxDistance" (0.5), "GroundMask" and
/// "ForwardMask" (every layer but "Ignore Raycast"), "ForwarCastHeight" (0), "ForwarCastDistance" (0: the
/// obstacle probe never hits).
class GroundMechanics : public engine::Component {
public:
    engine::Ref<engine::Node> Character;
    bool IsAnimal = false;
    bool HasRootMotion = false;
    /// This frame's obstacle probe: true when the way ahead is free.
    bool CanMoveForward = true;
    float Lean = 40.0f;
    float m_MovingTurnSpeed = 360.0f;
    float m_StationaryTurnSpeed = 180.0f;
    float m_JumpPower = 12.0f;
    float m_JumpPowerForward = 5.0f;
    float m_GravityMultiplier = 2.0f;
    float m_MoveSpeedMultiplier = 1.0f;
    float m_NoRootMoveSpeedMultiplier = 1.0f;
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
    engine::Ref<engine::GroundFollower> m_GroundIKHuman;

    /// One frame of locomotion. Virtual so that a character type may add to the move around it.
    virtual void Move(glm::vec3 move, bool jump);

    void Start() override;
    /// Root-motion step: sets the horizontal velocity while grounded.
    void OnAnimatorMove() override;

    // The steps of Move.
    void Grounded();
    void HandleGroundedMovement(bool jump);
    void HandleAirborneMovement();
    /// True when nothing on ForwardMask lies within ForwarCastDistance along `direction`.
    bool CanMove(const glm::vec3& direction);
    void ApplyExtraTurnRotation();
    void UpdateAnimator(const glm::vec3& move);
    void ClampRotation();
};

} // namespace game
