/*
 * Carries the steps of walking, jumping and falling that the derived types share, and applies the
 * airborne pulls in the physics step. Two pieces of state link the methods: m_IsGrounded, which
 * picks the branch in most of them, and the live probe lengths, which take-off zeroes, rising
 * shortens and falling restores from the saved originals. A derived type therefore has to save
 * those originals before its first move. Per-frame code just stores m_AirForce and m_AirPush;
 * FixedUpdate turns them into forces.
 */
#include "game/character/GroundLocomotion.h"
#include "engine/anim/Animator.h"
#include "engine/core/Mathf.h"
#include "engine/core/World.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "game/character/LocomotionIds.h"

namespace game {

namespace ids = locomotion_ids;
using engine::RigidbodyConstraints;

namespace {
constexpr RigidbodyConstraints kRotationAndHeightLock = RigidbodyConstraints::FreezeRotation | RigidbodyConstraints::FreezePositionY;
} // namespace

// Expects the frame's ground check and its forward and turn amounts to be settled, since it passes
// them on as they are.
void GroundLocomotion::UpdateAnimator(const glm::vec3& move) {
    engine::Animator* animator = m_Animator.Get();
    if (!animator) return;
    const float dt = GetWorld().GetClock().DeltaTime();
    // The 0.1 s damping smooths sudden changes of the request, while the two flags below go over
    // at once.
    animator->SetFloat(ids::kForward, m_ForwardAmount, 0.1f, dt);
    animator->SetFloat(ids::kTurn, m_TurnAmount, 0.1f, dt);
    animator->SetBool(ids::kOnGround, m_IsGrounded);
    animator->SetBool(ids::kCanMove, CanMoveForward);

    const engine::Rigidbody* body = m_Rigidbody.Get();
    SetJumpParameters(*animator, body ? body->Velocity() : glm::vec3(0.0f), dt);

    animator->SetSpeed(m_IsGrounded && glm::length(move) > 0.0f ? m_AnimSpeedMultiplier : 1.0f);
}

void GroundLocomotion::ApplyGroundedState() {
    if (engine::Animator* animator = m_Animator.Get()) animator->SetApplyRootMotion(m_IsGrounded);
    // Landing replaces the whole constraint set; leaving the ground lifts just the height lock, so
    // the rotation stays as frozen as it was.
    if (engine::Rigidbody* body = m_Rigidbody.Get())
        body->constraints = m_IsGrounded ? kRotationAndHeightLock : (body->constraints & ~RigidbodyConstraints::FreezePositionY);
}

bool GroundLocomotion::InGroundedState(const engine::Animator& animator) {
    const engine::AnimatorStateInfo info = animator.GetCurrentAnimatorStateInfo(0);
    // A state tagged "Grounded" (a rest on the spot: sitting, washing) counts too, so the first push of
    // the stick or the jump button acts at once while the pose blends back.
    return info.fullPathHash != 0 && (info.shortNameHash == ids::kGroundedState || info.fullPathHash == ids::kGroundedState ||
                                      info.tagHash == ids::kGroundedState);
}

void GroundLocomotion::HandleGroundedMovement(bool jump) {
    engine::Animator* animator = m_Animator.Get();
    // A request that fails here is dropped, not stored for a later frame.
    if (!jump || !animator || !InGroundedState(*animator) || !m_IsGrounded) return;
    // Zero-length probes for the next check, so the take-off is not undone by the ground below.
    m_GroundCheckDistance = 0.0f;
    m_GroundCheckDistanceOffset = 0.0f;
    if (engine::Rigidbody* body = m_Rigidbody.Get()) {
        // The height lock has to go first, or the take-off speed set below could not lift the
        // body. Horizontal speed is kept; the vertical speed is replaced, not added to, so every
        // jump starts at m_JumpPower.
        body->constraints = body->constraints & ~RigidbodyConstraints::FreezePositionY;
        const glm::vec3 v = body->Velocity();
        body->SetVelocity(glm::vec3(v.x, m_JumpPower, v.z));
    }
    m_IsGrounded = false;
    animator->SetApplyRootMotion(false);
    // Airborne from the next physics step on, which comes before the next frame's Move: the extra pull
    // starts with the flight, however long the frame.
    if (const engine::PhysicsWorld* physics = GetWorld().Service<engine::PhysicsWorld>())
        m_AirForce = physics->Gravity() * m_GravityMultiplier - physics->Gravity();
}

void GroundLocomotion::HandleAirborneMovement() {
    engine::Rigidbody* body = m_Rigidbody.Get();
    if (!body) return;
    const engine::PhysicsWorld* physics = GetWorld().Service<engine::PhysicsWorld>();
    const glm::vec3 gravity = physics ? physics->Gravity() : glm::vec3(0.0f);
    // The body's own gravity acts as well, so just the surplus is stored: with a multiplier of 2
    // and a gravity of -9.81 that is -19.62 + 9.81 = -9.81.
    m_AirForce = gravity * m_GravityMultiplier - gravity;
    if (body->Velocity().y < 0.0f) {
        m_GroundCheckDistance = m_OrigGroundCheckDistance;
        m_GroundCheckDistanceOffset = m_OrigGroundCheckOffsetDistance;
    } else {
        // While rising, look only a hair below the feet.
        m_GroundCheckDistance = 0.01f;
        m_GroundCheckDistanceOffset = 0.01f;
    }
}

void GroundLocomotion::SetAirPush(const glm::vec3& acceleration) { m_AirPush = acceleration; }

void GroundLocomotion::FixedUpdate() {
    // The ground clears both pulls, so that none is left over for the next flight.
    if (m_IsGrounded) {
        m_AirForce = glm::vec3(0.0f);
        m_AirPush = glm::vec3(0.0f);
        return;
    }
    engine::Rigidbody* body = m_Rigidbody.Get();
    if (!body) return;
    // Force is divided by the body's mass and Acceleration is not, so a heavier body feels less of
    // the extra gravity but the same forward push.
    body->AddForce(m_AirForce, engine::ForceMode::Force);
    body->AddForce(m_AirPush, engine::ForceMode::Acceleration);
}

// `point` is written only on a hit, so the caller's value survives a miss. A zero length is turned
// down, which keeps the check right after a take-off from finding ground here.
bool GroundLocomotion::ProbeUnderBody(const glm::vec3& position, float length, glm::vec3& point) {
    engine::PhysicsWorld* physics = GetWorld().Service<engine::PhysicsWorld>();
    const engine::CapsuleCollider* capsule = m_Capsule.Get();
    if (!physics || !capsule || !(length > 0.0f)) return false;
    // A sphere a little narrower than the body, started where the probes start, swept as far as they reach.
    const float radius = capsule->radius * 0.9f;
    // The added radius puts the sphere's lowest point, not its centre, at the height where the ray
    // probes start.
    const glm::vec3 origin = position + glm::vec3(0.0f, m_GroundCheckDistance + radius, 0.0f);
    engine::RaycastHit hit;
    if (!physics->SphereCast(origin, radius, glm::vec3(0.0f, -1.0f, 0.0f), hit, length, GroundMask)) return false;
    point = hit.point;
    return true;
}

bool GroundLocomotion::CanMove(const glm::vec3& direction) {
    engine::PhysicsWorld* physics = GetWorld().Service<engine::PhysicsWorld>();
    // With no physics world nothing can be hit, so the way counts as free.
    if (!physics) return true;
    const glm::vec3 origin = GetNode().Position() + glm::vec3(0.0f, ForwarCastHeight, 0.0f);
    return !physics->Raycast(origin, direction, ForwarCastDistance, ForwardMask);
}

void GroundLocomotion::ApplyExtraTurnRotation() {
    if (!m_IsGrounded) return;
    const float dt = GetWorld().GetClock().DeltaTime();
    // The angle still to turn scales the rate, so turning slows as the heading nears the request.
    // For a request straight to the side, m_TurnAmount is 1.57 and m_ForwardAmount 0, which gives
    // 1.57 * 180, about 283 a second with the default speeds.
    const float turnSpeed = engine::Mathf::Lerp(m_StationaryTurnSpeed, m_MovingTurnSpeed, m_ForwardAmount);
    GetNode().Rotate(glm::vec3(0.0f, m_TurnAmount * turnSpeed * dt, 0.0f));
}

PURRVALE_REGISTER(GroundLocomotion) {
    type.Field("m_MovingTurnSpeed", &GroundLocomotion::m_MovingTurnSpeed);
    type.Field("m_StationaryTurnSpeed", &GroundLocomotion::m_StationaryTurnSpeed);
    type.Field("m_JumpPower", &GroundLocomotion::m_JumpPower);
    type.Field("m_JumpPowerForward", &GroundLocomotion::m_JumpPowerForward);
    type.Field("m_GravityMultiplier", &GroundLocomotion::m_GravityMultiplier);
    type.Field("m_MoveSpeedMultiplier", &GroundLocomotion::m_MoveSpeedMultiplier);
    type.Field("m_AnimSpeedMultiplier", &GroundLocomotion::m_AnimSpeedMultiplier);
    type.Field("m_GroundCheckDistance", &GroundLocomotion::m_GroundCheckDistance);
    type.Field("m_GroundCheckDistanceOffset", &GroundLocomotion::m_GroundCheckDistanceOffset);
    type.Field("MinDistance", &GroundLocomotion::MinDistance);
    type.Field("MaxDistance", &GroundLocomotion::MaxDistance);
    type.Field("GroundMask", &GroundLocomotion::GroundMask);
    type.Field("ForwardMask", &GroundLocomotion::ForwardMask);
    type.Field("ForwarCastHeight", &GroundLocomotion::ForwarCastHeight);
    type.Field("ForwarCastDistance", &GroundLocomotion::ForwarCastDistance);
}

} // namespace game
