// Moves a pet character over the ground: the player locomotion's steps with a simpler body and a designer speed.
#pragma once
#include "game/character/GroundLocomotion.h"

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
class PetGroundMechanics : public GroundLocomotion {
public:
    /// Ground speed in units per second at "Forward" 1 when the animations carry no root motion.
    float Speed = 5.0f;

    /// One frame of locomotion. Virtual so that a character type may add to the move around it.
    virtual void Move(glm::vec3 move, bool jump);

    void Start() override;
    void OnAnimatorMove() override;

    void Grounded();

protected:
    /// "JumpHeight" and "JumpForward" are the vertical and local forward parts of the velocity's
    /// direction in the air, eased back to 0 on the ground.
    void SetJumpParameters(engine::Animator& animator, const glm::vec3& velocity, float dt) override;
};

} // namespace game
