// Tells a character's animator how hard it just landed, so the body squashes and the ears flatten by the fall.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Animator;
class Rigidbody;
} // namespace engine

namespace game {

class GroundLocomotion;

/// On a character with a ground locomotion (GroundMechanics or PetGroundMechanics), a Rigidbody and an
/// Animator. While airborne it keeps the fastest downward speed the body reached (read every physics
/// step, since the floor stops the body before the ground probes report the landing); on the frame
/// the locomotion is grounded again it sets the float "LandImpact", 0 at MinFallSpeed or slower to 1
/// at MaxFallSpeed or faster, and the trigger "Land"; a drop slower than MinFallSpeed (a stair, a
/// flicker of the probes) sets nothing. How the body answers is the controller's.
///
/// Designer fields: "MinFallSpeed" (2 m/s), "MaxFallSpeed" (10 m/s).
class CatLanding : public engine::Component {
public:
    float MinFallSpeed = 2.0f;
    float MaxFallSpeed = 10.0f;

    /// The last touch-down: how fast the body was falling (m/s) and the impact handed to the animator.
    float LastFallSpeed() const { return m_LastFallSpeed; }
    float LastImpact() const { return m_LastImpact; }
    /// Landings handed to the animator so far.
    int Landings() const { return m_Landings; }
    /// The impact for a fall speed (0 to 1).
    float ImpactFor(float fallSpeed) const;

    void Start() override;
    void FixedUpdate() override;
    void Update() override;

private:
    engine::Ref<GroundLocomotion> m_Locomotion;
    engine::Ref<engine::Rigidbody> m_Body;
    engine::Ref<engine::Animator> m_Animator;
    bool m_Airborne = false;
    float m_FallSpeed = 0.0f;
    float m_LastFallSpeed = 0.0f;
    float m_LastImpact = 0.0f;
    int m_Landings = 0;
};

} // namespace game
