/*
 * Turns a world-space move request into a character that walks, jumps and follows slopes. Move
 * brings the request into the character's own axes, checks the ground, runs the jump or the
 * airborne step, then turns, feeds the animator and leans the model. The ground check comes first
 * because m_IsGrounded decides the steps after it. On the ground OnAnimatorMove sets the body's
 * speed from the stored amounts; in the air the velocity is left to physics and the inherited
 * FixedUpdate.
 */
#include "game/character/GroundMechanics.h"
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
const glm::vec3 kUp(0.0f, 1.0f, 0.0f);


} // namespace

void GroundMechanics::Start() {
    engine::GameObject& self = GetGameObject();
    m_Animator = self.GetComponent<engine::Animator>();
    m_Rigidbody = self.GetComponent<engine::Rigidbody>();
    m_Capsule = self.GetComponent<engine::CapsuleCollider>();
    m_GroundIK = engine::GroundFollower::FindInChildren(self, engine::GroundFollowerBody::Quadruped);
    m_GroundIKHuman = engine::GroundFollower::FindInChildren(self, engine::GroundFollowerBody::Biped);
    if (!m_Rigidbody) engine::Log::Error("GroundMechanics needs a Rigidbody on its object; the character will not move", this);
    if (!m_Animator) engine::Log::Error("GroundMechanics needs an Animator on its object", this);
    if (!Character) engine::Log::Error("GroundMechanics: \"Character\" (the model that leans into turns) is not set", this);

    if (engine::Rigidbody* body = m_Rigidbody.Get()) {
        body->useGravity = true;
        // Physics must not topple the body; its heading is turned through the node instead. The
        // height stays free until the first ground check finds support.
        body->constraints = kRotationLock;
    }
    m_Transform = &GetNode();
    // Jumping and falling overwrite the live lengths, so the designer's values are saved here for
    // the next fall to restore.
    m_OrigGroundCheckDistance = m_GroundCheckDistance;
    m_OrigGroundCheckOffsetDistance = m_GroundCheckDistanceOffset;
}

void GroundMechanics::Move(glm::vec3 move, bool jump) {
    const float dt = GetWorld().GetClock().DeltaTime();
    engine::Node& self = GetNode();

    if (glm::length(move) > 1.0f) move = glm::normalize(move);
    // In local axes z is ahead and x is to the side, which the amounts below rely on. A request 45
    // degrees to the right becomes about (0.71, 0, 0.71): a forward amount of 0.71 and a turn of
    // 0.79 radians. No request gives atan2(0, 0) = 0, so no turn.
    move = glm::inverse(self.Rotation()) * move;
    Grounded();

    if (m_IsGrounded) HandleGroundedMovement(jump);
    else HandleAirborneMovement();

    CanMoveForward = CanMove(self.Forward());
    m_ForwardAmount = CanMoveForward ? move.z : 0.0f;
    // Also while blocked: the character keeps turning towards the request.
    m_TurnAmount = std::atan2(move.x, move.z);

    ApplyExtraTurnRotation();
    UpdateAnimator(move);
    // Asked again rather than joined to the branch above, because a jump clears m_IsGrounded
    // there: the take-off frame already gets its forward push. The rotation is levelled first, so
    // that the push follows the levelled heading.
    if (!m_IsGrounded) {
        ClampRotation();
        SetAirPush(self.Forward() * (m_JumpPowerForward * m_ForwardAmount));
    }

    if (engine::Node* model = Character.Get()) {
        // The product of forward and sideways request means no lean when turning on the spot or
        // when blocked; the model then eases back upright.
        const glm::quat leanTo = engine::Mathf::Euler(0.0f, 0.0f, -(Lean * m_ForwardAmount * move.x));
        model->SetLocalRotation(engine::Mathf::Slerp(model->LocalRotation(), leanTo, dt * 5.0f));
    }
}

void GroundMechanics::Grounded() {
    const float dt = GetWorld().GetClock().DeltaTime();
    engine::Node& self = GetNode();
    engine::PhysicsWorld* physics = GetWorld().Service<engine::PhysicsWorld>();

    glm::vec3 p = self.Position();
    // From last frame's forward amount: the probes reach further ahead and behind the faster it goes.
    const float spread = Lerp(MinDistance, MaxDistance, m_ForwardAmount);
    // The rays start m_GroundCheckDistance above the position, so they reach
    // m_GroundCheckDistanceOffset below it: with the defaults, 0.3 long from 0.2 above to 0.1
    // below. After a take-off both are 0 and nothing is found.
    const float length = m_GroundCheckDistance + m_GroundCheckDistanceOffset;
    const glm::vec3 forward = self.Forward();
    const glm::vec3 lift(0.0f, m_GroundCheckDistance, 0.0f);
    const glm::vec3 frontOrigin = p + lift + forward * spread;
    const glm::vec3 rearOrigin = p + lift - forward * spread;

    // A probe that misses keeps the character's own height in the average below: one hit 0.1
    // higher and one miss aim for a rise of 0.05.
    ForwardPosition = p;
    BackwardPositon = p;
    glm::vec3 normal(0.0f);
    engine::RaycastHit hit;
    const bool frontHit = physics && physics->Raycast(frontOrigin, kDown, hit, length, GroundMask);
    if (frontHit) {
        ForwardPosition = hit.point;
        m_GroundNormal = hit.normal;
        normal = hit.normal;
    }
    const bool rearHit = physics && physics->Raycast(rearOrigin, kDown, hit, length, GroundMask);
    if (rearHit) {
        BackwardPositon = hit.point;
        normal += hit.normal;
    }

    bool supported = frontHit || rearHit;
    if (!supported && ProbeUnderBody(p, length, ForwardPosition)) {
        // On a top narrower than the probes' spread: stands on it, level.
        BackwardPositon = ForwardPosition;
        normal = kUp;
        supported = true;
    }

    if (supported) {
        // Glides rather than snaps: landings and steps ease in over a few frames.
        p.y = Lerp(p.y, (ForwardPosition.y + BackwardPositon.y) * 0.5f, dt * 15.0f);
        // At 60 frames a second the factor is 15 / 60, so each frame closes a quarter of the gap.
        self.SetPosition(p);
        m_IsGrounded = true;
        if (IsAnimal) {
            // The cross product of the right axis and the ground normal points ahead along the
            // slope. Just its direction counts, so the sum of two normals needs no averaging.
            const glm::vec3 slopeForward = glm::cross(self.Right(), normal);
            // Normals that cancel, or one along the right axis, give no direction: keep the pitch as it is.
            if (glm::dot(slopeForward, slopeForward) > 1e-10f)
                self.SetRotation(engine::Mathf::Slerp(self.Rotation(), engine::Mathf::LookRotation(slopeForward, kUp), dt * 2.5f));
        }
    } else {
        m_IsGrounded = false;
    }

    // Foot placement fades almost out in the air, where there is no ground to fit. At 10 a second
    // the change between 1 and 0.1 takes 0.09 s.
    const float weightTarget = m_IsGrounded ? 1.0f : 0.1f;
    if (engine::GroundFollower* ik = m_GroundIK.Get()) ik->weight = engine::Mathf::MoveTowards(ik->weight, weightTarget, dt * 10.0f);
    if (engine::GroundFollower* ik = m_GroundIKHuman.Get())
        ik->weight = engine::Mathf::MoveTowards(ik->weight, weightTarget, dt * 10.0f);

    // Comes last, as it sets root motion and the height lock from the m_IsGrounded just decided.
    ApplyGroundedState();
}

void GroundMechanics::SetJumpParameters(engine::Animator& animator, const glm::vec3& velocity, float dt) {
    animator.SetFloat(ids::kJumpHeight, velocity.y);
    float jumpForward = 0.0f;
    if (!m_IsGrounded) {
        const glm::vec3 local = glm::inverse(GetNode().Rotation()) * velocity;
        // Normalising leaves the share of the motion that points ahead, whatever the speed: a
        // local velocity of (0, 3, 4) gives 0.8. On the ground the target is 0, and the damping
        // eases towards it.
        jumpForward = engine::Mathf::Normalize(local).z;
    }
    animator.SetFloat(ids::kJumpForward, jumpForward, 0.25f, dt);
}

void GroundMechanics::ClampRotation() {
    const float dt = GetWorld().GetClock().DeltaTime();
    engine::Node& self = GetNode();
    const glm::quat q = self.Rotation();
    // Heading only: the yaw part of the rotation, renormalised.
    const glm::quat upright = glm::normalize(glm::quat(q.w, 0.0f, q.y, 0.0f));
    // The factor reaches 1 at a frame of 10 ms, so a pitch taken over from a slope is gone almost
    // at once after leaving the ground.
    self.SetRotation(engine::Mathf::Slerp(q, upright, dt * 100.0f));
}

void GroundMechanics::OnAnimatorMove() {
    const float dt = GetWorld().GetClock().DeltaTime();
    // In the air this would overwrite the jump's velocity, and with game time stopped the division
    // by dt below has no valid result.
    if (!m_IsGrounded || !(dt > 0.0f)) return;
    engine::Rigidbody* body = m_Rigidbody.Get();
    engine::Animator* animator = m_Animator.Get();
    if (!body) return;
    glm::vec3 v(0.0f);
    if (HasRootMotion) {
        // The clip's movement this frame becomes a speed: 0.02 m in a frame of 0.016 s is 1.25 m/s
        // before the multiplier.
        if (animator) v = animator->DeltaPosition() * m_MoveSpeedMultiplier / dt;
    } else if (animator && InGroundedState(*animator)) {
        // In any other animation state v stays zero, so the body stands still; a blocked way does
        // the same through a forward amount of 0.
        v = GetNode().Forward() * (m_NoRootMoveSpeedMultiplier * m_MoveSpeedMultiplier * m_ForwardAmount);
    }
    // Height belongs to the ground check: no vertical speed on the ground.
    body->SetVelocity(glm::vec3(v.x, 0.0f, v.z));
}

PURRVALE_REGISTER(GroundMechanics) {
    // Brings in the shared movement and probe fields, which are registered with the base type and
    // not repeated here.
    type.Base<GroundLocomotion>();
    type.Field("Character", &GroundMechanics::Character);
    type.Field("IsAnimal", &GroundMechanics::IsAnimal);
    type.Field("HasRootMotion", &GroundMechanics::HasRootMotion);
    type.Field("Lean", &GroundMechanics::Lean);
    type.Field("m_NoRootMoveSpeedMultiplier", &GroundMechanics::m_NoRootMoveSpeedMultiplier);
}

} // namespace game
