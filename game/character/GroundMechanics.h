// Moves a player character over the ground: ground probes, turning, jumps, extra gravity, obstacle stop, lean and the animation parameters.
#pragma once
#include "game/character/GroundLocomotion.h"

namespace game {

/// The character is a rigid body with a capsule and an animation controller on the same object. Once a
/// frame its input reader calls Move with a world-space request (length = speed fraction) and a jump
/// flag. Two downward probes, ahead of and behind the centre, keep it on the ground: its height glides
/// towards the mean of their hits and, while grounded, the body's rotation and height are locked.
/// On the ground the body moves by root motion (HasRootMotion) or at m_NoRootMoveSpeedMultiplier units
/// per second at full forward amount while the animation is in its "Grounded" state.
///
/// Animation contract: float "Forward", "Turn", "JumpHeight", "JumpForward"; bool "OnGround", "CanMove";
/// a state "Grounded" on layer 0 (jumps start only from it or from a state tagged "Grounded").
///
/// Designer fields, with their defaults: "Character" (the leaning model node, required), "IsAnimal"
/// (false), "HasRootMotion" (false), "Lean" (40), "m_MovingTurnSpeed" (360), "m_StationaryTurnSpeed" (180),
/// "m_JumpPower" (12), "m_JumpPowerForward" (5), "m_GravityMultiplier" (2), "m_MoveSpeedMultiplier" (1),
/// "m_NoRootMoveSpeedMultiplier" (1), "m_AnimSpeedMultiplier" (1), "m_GroundCheckDistance" (0.2),
/// "m_GroundCheckDistanceOffset" (0.1), "MinDistance" (0.2), "MaxDistance" (0.5), "GroundMask" and
/// "ForwardMask" (every layer but "Ignore Raycast"), "ForwarCastHeight" (0), "ForwarCastDistance" (0: the
/// obstacle probe never hits).
class GroundMechanics : public GroundLocomotion {
public:
    engine::Ref<engine::Node> Character;
    bool IsAnimal = false;
    bool HasRootMotion = false;
    float Lean = 40.0f;
    float m_NoRootMoveSpeedMultiplier = 1.0f;

    // Found at start and run-time state.
    engine::Ref<engine::GroundFollower> m_GroundIKHuman;

    /// One frame of locomotion. Virtual so that a character type may add to the move around it.
    virtual void Move(glm::vec3 move, bool jump);

    void Start() override;
    /// Root-motion step: sets the horizontal velocity while grounded.
    void OnAnimatorMove() override;

    // The steps of Move.
    void Grounded();
    void ClampRotation();

protected:
    /// "JumpHeight" is the vertical speed itself; "JumpForward" the local forward part of the velocity
    /// in the air.
    void SetJumpParameters(engine::Animator& animator, const glm::vec3& velocity, float dt) override;
};

} // namespace game
