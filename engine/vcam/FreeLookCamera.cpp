#include "engine/vcam/FreeLookCamera.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include <algorithm>
#include <nlohmann/json.hpp>

namespace engine {

namespace {
glm::vec3 OrbitPoint(const Orbit& o) { return {0.0f, o.Height, -o.Radius}; }

glm::vec3 Bezier(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& d, float u) {
    const float v = 1.0f - u;
    return v * v * v * a + 3.0f * v * v * u * b + 3.0f * v * u * u * c + u * u * u * d;
}
} // namespace

PerlinNoise& FreeLookCamera::RigNoise(int rig) { return Noise[static_cast<size_t>(std::clamp(rig, 0, 2))]; }

glm::vec3 FreeLookCamera::SplinePoint(float t) const {
    t = Mathf::Clamp01(t);
    const glm::vec3 top = OrbitPoint(m_Orbits[TopRig]);
    const glm::vec3 middle = OrbitPoint(m_Orbits[MiddleRig]);
    const glm::vec3 bottom = OrbitPoint(m_Orbits[BottomRig]);
    // Tangents as in a Catmull-Rom spline (the ends lean on their one neighbour); the curvature
    // scales how far the control points reach along them, so 0 gives straight segments and the
    // middle orbit is passed smoothly, with one direction, whatever the value.
    const glm::vec3 tangentBottom = middle - bottom;
    const glm::vec3 tangentMiddle = 0.5f * (top - bottom);
    const glm::vec3 tangentTop = top - middle;
    const float c = SplineCurvature;
    if (t > 0.5f) {
        return Bezier(middle, middle + tangentMiddle * c, top - tangentTop * c, top, (t - 0.5f) * 2.0f);
    }
    return Bezier(bottom, bottom + tangentBottom * c, middle - tangentMiddle * c, middle, t * 2.0f);
}

void FreeLookCamera::UpdateAxes(float deltaTime) {
    World& world = GetWorld();
    Input* input = world.Service<Input>();
    const uint64_t frame = world.FrameCount();
    m_XAxis.Update(deltaTime, input, frame);
    m_YAxis.Update(deltaTime, input, frame);
}

void FreeLookCamera::ComputeState(float deltaTime, bool snap, CameraState& state) {
    UpdateAxes(deltaTime);
    Node& node = GetNode();
    const Node* follow = Follow.Get();
    const Node* lookAt = LookAt.Get();
    const float t = m_YAxis.NormalizedValue();

    float heading = m_XAxis.Value;
    glm::vec3 position = node.Position();
    // The camera aims from the rig's own place even where a wall moved it: the view (and the stick,
    // which moves the cat relative to it) keeps its direction, and a camera brought right up to the
    // cat does not spin about it.
    glm::vec3 aimFrom = position;
    if (follow) {
        if (Binding == CameraBinding::LockToTargetWithWorldUp) heading += HeadingOf(*follow);
        const glm::vec3 target = follow->Position();
        m_Centre = snap ? target : m_Centre + (target - m_Centre) * DampFactor(PositionDamping, deltaTime);
        position = m_Centre + Mathf::Euler(0.0f, heading, 0.0f) * SplinePoint(t);
        aimFrom = position;
        if (CollideAgainst.value != 0u) {
            const glm::vec3 pivot = lookAt ? lookAt->Position() + LookAtOffset : target;
            position = KeepOutOfColliders(pivot, position, deltaTime, snap);
        }
    }

    glm::quat rotation = node.Rotation();
    const glm::vec3 toAim = lookAt ? lookAt->Position() + LookAtOffset - aimFrom : glm::vec3(0.0f);
    if (lookAt && glm::dot(toAim, toAim) > 1e-10f) rotation = Mathf::LookRotation(toAim);
    else if (follow) rotation = Mathf::Euler(0.0f, heading, 0.0f);

    if (follow || lookAt) node.SetPositionAndRotation(position, rotation);

    state.Position = position;
    state.Rotation = rotation;
    state.FieldOfView = FieldOfView;

    // Every rig keeps its own noise time; the two around t share the shake.
    glm::vec3 shake(0.0f), turn(0.0f);
    const int upper = t > 0.5f ? TopRig : MiddleRig;
    const float upperWeight = t > 0.5f ? (t - 0.5f) * 2.0f : t * 2.0f;
    for (int rig = 0; rig < 3; ++rig) {
        PerlinNoise& noise = Noise[static_cast<size_t>(rig)];
        noise.Advance(deltaTime);
        const float weight = rig == upper ? upperWeight : rig == upper + 1 ? 1.0f - upperWeight : 0.0f;
        if (weight <= 0.0f) continue;
        glm::vec3 p, r;
        noise.Sample(p, r);
        shake += p * weight;
        turn += r * weight;
    }
    PerlinNoise::Apply(state, shake, turn);
}

glm::vec3 FreeLookCamera::KeepOutOfColliders(const glm::vec3& pivot, const glm::vec3& wanted, float deltaTime, bool snap) {
    const glm::vec3 offset = wanted - pivot;
    const float wantedDistance = glm::length(offset);
    m_WantedDistance = wantedDistance;
    PhysicsWorld* physics = GetWorld().Service<PhysicsWorld>();
    if (!physics || wantedDistance < 1e-4f) {
        m_Ball = m_LastWanted = wanted;
        m_Distance = wantedDistance;
        return wanted;
    }

    // Where the camera should be: the rig's place, or in front of whatever stands between it and the aim.
    const glm::vec3 direction = offset / wantedDistance;
    glm::vec3 goal = wanted;
    RaycastHit hit;
    if (physics->SphereCast(pivot, CameraRadius, direction, hit, wantedDistance, CollideAgainst, QueryTriggers::Ignore))
        goal = pivot + direction * hit.distance;

    if (snap) {
        m_Ball = goal;
    } else {
        // The rig's own motion is carried whole; only the correction toward the goal is limited.
        const glm::vec3 carried = m_Ball + (wanted - m_LastWanted);
        glm::vec3 correction = goal - carried;
        if (glm::length(goal - pivot) > glm::length(carried - pivot)) correction *= DampFactor(ReturnDamping, deltaTime);
        const float limit = CorrectionSpeed * deltaTime;
        const float length = glm::length(correction);
        if (length > limit) correction *= limit / length;
        m_Ball = SweepBall(*physics, m_Ball, carried + correction - m_Ball);
    }
    // A collider that moved onto the ball (a door, a pushed prop) is not swept against: fall back to
    // the cast's stop, which is clear by construction.
    if (physics->OverlapSphere(m_Ball, CameraRadius * 0.5f, m_Overlaps, CollideAgainst, QueryTriggers::Ignore) > 0) m_Ball = goal;
    // A thinner ball than the camera's, so one resting against a wall beside the line of sight still
    // sees past it.
    const glm::vec3 toBall = m_Ball - pivot;
    const float ballDistance = glm::length(toBall);
    const bool hidden = ballDistance > 1e-4f && physics->SphereCast(pivot, CameraRadius * 0.5f, toBall / ballDistance, hit,
                                                                    ballDistance, CollideAgainst, QueryTriggers::Ignore);
    m_OutOfSight = hidden && !snap ? m_OutOfSight + deltaTime : 0.0f;
    m_CutBack = m_OutOfSight >= LostSightCut;
    if (m_CutBack) {
        m_Ball = goal;
        m_OutOfSight = 0.0f;
    }
    m_LastWanted = wanted;
    m_Distance = glm::length(m_Ball - pivot);
    return m_Ball;
}

glm::vec3 FreeLookCamera::SweepBall(PhysicsWorld& physics, const glm::vec3& from, glm::vec3 move) const {
    // The ball stops this far short of a surface, so the next sweep does not start touching it (a
    // sweep ignores what its start already overlaps).
    constexpr float kSkin = 0.01f;
    glm::vec3 at = from;
    for (int pass = 0; pass < 3; ++pass) {
        const float length = glm::length(move);
        if (length < 1e-5f) break;
        const glm::vec3 direction = move / length;
        RaycastHit hit;
        if (!physics.SphereCast(at, CameraRadius, direction, hit, length + kSkin, CollideAgainst, QueryTriggers::Ignore)) {
            at += move;
            break;
        }
        const float travel = std::max(0.0f, hit.distance - kSkin);
        at += direction * travel;
        // Slide the rest along the surface.
        move = direction * (length - travel);
        move -= hit.normal * glm::dot(move, hit.normal);
    }
    return at;
}

bool FieldCodec<FreeLookOrbits>::Read(const nlohmann::json& j, FreeLookOrbits& out, ReadContext& ctx) {
    if (!j.is_array() || j.size() != 3)
        return ctx.Fail("expected three orbits (top, middle, bottom) as [height, radius], found " + codec::Describe(j));
    FreeLookOrbits read = out;
    for (size_t i = 0; i < 3; ++i) {
        const nlohmann::json& e = j[i];
        Orbit& o = read[i];
        if (e.is_array()) {
            float v[2];
            if (!codec::ReadFloats(e, v, 2, ctx)) {
                std::string inner = ctx.Error();
                ctx.ClearError();
                return ctx.Fail("orbit " + std::to_string(i) + ": " + inner);
            }
            o = {v[0], v[1]};
        } else if (e.is_object()) {
            for (auto it = e.begin(); it != e.end(); ++it) {
                float* slot = it.key() == "Height" ? &o.Height : it.key() == "Radius" ? &o.Radius : nullptr;
                if (!slot) return ctx.Fail("orbit " + std::to_string(i) + ": unknown key \"" + it.key() + "\" (keys: Height, Radius)");
                if (!it.value().is_number()) return ctx.Fail("orbit " + std::to_string(i) + ": " + it.key() + " must be a number");
                *slot = it.value().get<float>();
            }
        } else {
            return ctx.Fail("orbit " + std::to_string(i) + ": expected [height, radius], found " + codec::Describe(e));
        }
        if (o.Radius < 0.0f) return ctx.Fail("orbit " + std::to_string(i) + ": the radius cannot be negative");
    }
    out = read;
    return true;
}

void FieldCodec<FreeLookOrbits>::Write(const FreeLookOrbits& o, nlohmann::json& out) {
    nlohmann::json a = nlohmann::json::array();
    for (const Orbit& orbit : o) a.push_back({orbit.Height, orbit.Radius});
    out = a;
}

bool FieldCodec<FreeLookNoise>::Read(const nlohmann::json& j, FreeLookNoise& out, ReadContext& ctx) {
    FreeLookNoise read = out;
    if (j.is_object()) {
        for (PerlinNoise& n : read)
            if (!FieldCodec<PerlinNoise>::Read(j, n, ctx)) return false;
    } else if (j.is_array() && j.size() == 3) {
        for (size_t i = 0; i < 3; ++i) {
            if (!FieldCodec<PerlinNoise>::Read(j[i], read[i], ctx)) {
                std::string inner = ctx.Error();
                ctx.ClearError();
                return ctx.Fail("rig " + std::to_string(i) + ": " + inner);
            }
        }
    } else {
        return ctx.Fail("expected one noise stage or three (top, middle, bottom), found " + codec::Describe(j));
    }
    out = read;
    return true;
}

void FieldCodec<FreeLookNoise>::Write(const FreeLookNoise& n, nlohmann::json& out) {
    nlohmann::json a = nlohmann::json::array();
    for (const PerlinNoise& stage : n) a.push_back(codec::WriteValue(stage));
    out = a;
}

PURRVALE_REGISTER(FreeLookCamera) {
    type.Base<VirtualCameraBase>();
    type.Field("m_XAxis", &FreeLookCamera::m_XAxis);
    type.Field("m_YAxis", &FreeLookCamera::m_YAxis);
    type.Field("m_Orbits", &FreeLookCamera::m_Orbits);
    type.Field("SplineCurvature", &FreeLookCamera::SplineCurvature);
    type.Field("Binding", &FreeLookCamera::Binding);
    type.Field("PositionDamping", &FreeLookCamera::PositionDamping);
    type.Field("LookAtOffset", &FreeLookCamera::LookAtOffset);
    type.Field("Noise", &FreeLookCamera::Noise);
    type.Field("CollideAgainst", &FreeLookCamera::CollideAgainst);
    type.Field("LostSightCut", &FreeLookCamera::LostSightCut);
    type.Field("CameraRadius", &FreeLookCamera::CameraRadius);
    type.Field("CorrectionSpeed", &FreeLookCamera::CorrectionSpeed);
    type.Field("ReturnDamping", &FreeLookCamera::ReturnDamping);
}

} // namespace engine
