/*
 * Turns a world-space request into ground contact, turning, animation parameters and velocity for
 * a pet. Move makes the request local, probes the ground, handles the jump or the fall, then turns
 * the body and feeds the animator. OnAnimatorMove is a separate step that relies on what Move left
 * behind: the grounded flag and the "Forward" parameter. It sets the horizontal velocity on the
 * ground, while in the air Move applies a push instead. Start has to run first, as it finds the
 * components these steps use.
 */
#include "game/character/PetGroundMechanics.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/World.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"
#include "engine/ik/GroundFollower.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "game/character/LocomotionIds.h"
#include <cmath>

namespace game {

using engine::Mathf::Lerp;
using engine::RigidbodyConstraints;
namespace ids = locomotion_ids;

namespace {

constexpr RigidbodyConstraints kRotationLock = RigidbodyConstraints::FreezeRotation;
const glm::vec3 kDown(0.0f, -1.0f, 0.0f);
/// Above this "Forward" value the pet moves at full Speed, at or below it at half.
constexpr float kSlowBandEdge = 0.8f;


/// `v` without its part along `normal`; unchanged for a (nearly) zero normal.
glm::vec3 ProjectOnPlane(const glm::vec3& v, const glm::vec3& normal) {
    const float n2 = glm::dot(normal, normal);
    if (n2 < engine::Mathf::Epsilon()) return v;
    // Dividing by n2 makes this work for a normal of any length. Example: v = (0, 0, 1) and normal
    // (0, 0.8, -0.6) have a dot of -0.6, which gives (0, 0.48, 0.64), so a slope ahead lowers the
    // forward part.
    return v - normal * (glm::dot(v, normal) / n2);
}

} // namespace

void PetGroundMechanics::Start() {
    engine::GameObject& self = GetGameObject();
    m_Animator = self.GetComponent<engine::Animator>();
    m_Rigidbody = self.GetComponent<engine::Rigidbody>();
    m_Capsule = self.GetComponent<engine::CapsuleCollider>();
    m_GroundIK = engine::GroundFollower::FindInChildren(self, engine::GroundFollowerBody::Biped);
    if (!m_Rigidbody) engine::Log::Error("PetGroundMechanics needs a Rigidbody on its object; the character will not move", this);
    if (!m_Animator) engine::Log::Error("PetGroundMechanics needs an Animator on its object", this);

    if (engine::Rigidbody* body = m_Rigidbody.Get()) {
        body->useGravity = true;
        body->constraints = kRotationLock;
    }
    m_Transform = &GetNode();
    // Copies of the designer's probe lengths as they stand at start; Grounded reads the working
    // fields, not these.
    m_OrigGroundCheckDistance = m_GroundCheckDistance;
    m_OrigGroundCheckOffsetDistance = m_GroundCheckDistanceOffset;
}

void PetGroundMechanics::Move(glm::vec3 move, bool jump) {
    engine::Node& self = GetNode();

    // Only longer requests are cut, so a walking request of 0.5 stays 0.5 and a zero vector is
    // never normalised.
    if (glm::length(move) > 1.0f) move = glm::normalize(move);
    move = glm::inverse(self.Rotation()) * move;
    // Has to come before the projection and the branch below, which read the normal and the
    // grounded flag it refreshes. Its probe spread still uses the forward amount of the previous
    // frame.
    Grounded();
    // The local request against the stored world-space normal, as the body never pitches to the slope.
    move = ProjectOnPlane(move, m_GroundNormal);

    if (m_IsGrounded) HandleGroundedMovement(jump);
    else HandleAirborneMovement();

    // An obstacle ahead zeroes the forward amount only. The turn is taken from the request itself,
    // so the pet can still turn away.
    CanMoveForward = CanMove(self.Forward());
    m_ForwardAmount = CanMoveForward ? move.z : 0.0f;
    // An angle in radians from straight ahead: a local move of (1, 0, 1) gives about 0.785, (1, 0,
    // 0) about 1.571.
    m_TurnAmount = std::atan2(move.x, move.z);

    ApplyExtraTurnRotation();
    UpdateAnimator(move);
    if (!m_IsGrounded) {
        SetAirPush(self.Forward() * (m_JumpPowerForward * m_ForwardAmount));
    }
}

void PetGroundMechanics::Grounded() {
    const float dt = GetWorld().GetClock().DeltaTime();
    engine::Node& self = GetNode();
    engine::PhysicsWorld* physics = GetWorld().Service<engine::PhysicsWorld>();

    glm::vec3 p = self.Position();
    const float spread = Lerp(MinDistance, MaxDistance, m_ForwardAmount);
    // The rays start m_GroundCheckDistance above the position, so with the defaults they run 0.3
    // from 0.2 up and reach 0.1 below it.
    const float length = m_GroundCheckDistance + m_GroundCheckDistanceOffset;
    const glm::vec3 forward = self.Forward();
    const glm::vec3 lift(0.0f, m_GroundCheckDistance, 0.0f);

    // A probe that misses leaves the body's own height in the mean: at height 1 with a front hit
    // at 1.1 and no rear hit, the target is 1.05.
    ForwardPosition = p;
    BackwardPositon = p;
    engine::RaycastHit hit;
    const bool frontHit = physics && physics->Raycast(p + lift + forward * spread, kDown, hit, length, GroundMask);
    if (frontHit) {
        ForwardPosition = hit.point;
        // Only the front probe sets the normal; when it misses, the previous normal stays in use.
        m_GroundNormal = hit.normal;
    }
    const bool rearHit = physics && physics->Raycast(p + lift - forward * spread, kDown, hit, length, GroundMask);
    if (rearHit) BackwardPositon = hit.point;

    bool supported = frontHit || rearHit;
    if (!supported && ProbeUnderBody(p, length, ForwardPosition)) {
        BackwardPositon = ForwardPosition;   // on a top narrower than the probes' spread
        supported = true;
    }

    if (supported) {
        // Closes a share of the gap per frame, a quarter of it at a dt of 1/60, so steps and bumps
        // do not jolt the body.
        p.y = Lerp(p.y, (ForwardPosition.y + BackwardPositon.y) * 0.5f, dt * 15.0f);
        self.SetPosition(p);
        m_IsGrounded = true;
    } else {
        m_IsGrounded = false;
    }

    ApplyGroundedState();
}

void PetGroundMechanics::SetJumpParameters(engine::Animator& animator, const glm::vec3& velocity, float dt) {
    float jumpHeight = 0.0f, jumpForward = 0.0f;
    if (!m_IsGrounded) {
        // Only the direction counts, not the speed: a velocity of (0, 3, 4) gives 0.6 here and,
        // facing along +z, 0.8 for the forward part.
        jumpHeight = engine::Mathf::Normalize(velocity).y;
        jumpForward = engine::Mathf::Normalize(glm::inverse(GetNode().Rotation()) * velocity).z;
    }
    animator.SetFloat(ids::kJumpHeight, jumpHeight, 0.1f, dt);
    animator.SetFloat(ids::kJumpForward, jumpForward, 0.1f, dt);
}

void PetGroundMechanics::OnAnimatorMove() {
    const float dt = GetWorld().GetClock().DeltaTime();
    // In the air the velocity is left alone so that a jump keeps its momentum. The dt test guards
    // the division below.
    if (!m_IsGrounded || !(dt > 0.0f)) return;
    engine::Rigidbody* body = m_Rigidbody.Get();
    engine::Animator* animator = m_Animator.Get();
    if (!body || !animator) return;
    glm::vec3 v(0.0f);
    // Decided from what the animations report each update, not from a designer flag.
    if (animator->HasRootMotion()) {
        // The animation reports a distance for this frame; dividing by dt makes it a velocity, so
        // 0.05 units in 0.02 s become 2.5 units per second.
        v = animator->DeltaPosition() * m_MoveSpeedMultiplier / dt;
    } else {
        const float f = animator->GetFloat(ids::kForward);
        // The speed jumps at the band's edge: with Speed 5, a value of 0.8 gives 0.8 * 2.5 = 2,
        // while 0.81 gives 0.81 * 5 = 4.05.
        const float speed = f <= kSlowBandEdge ? Speed * 0.5f : Speed;
        v = GetNode().Forward() * (f * speed);
    }
    // Any vertical part of the root motion is dropped here, so gravity keeps working on the body's
    // own fall speed.
    body->SetVelocity(glm::vec3(v.x, body->Velocity().y, v.z));
}

PURRVALE_REGISTER(PetGroundMechanics) {
    type.Base<GroundLocomotion>();
    type.Field("Speed", &PetGroundMechanics::Speed);
}

} // namespace game
