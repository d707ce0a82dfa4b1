#include "engine/vcam/FreeLookCamera.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"
#include "engine/input/Input.h"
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
    if (follow) {
        if (Binding == CameraBinding::LockToTargetWithWorldUp) heading += HeadingOf(*follow);
        const glm::vec3 target = follow->Position();
        m_Centre = snap ? target : m_Centre + (target - m_Centre) * DampFactor(PositionDamping, deltaTime);
        position = m_Centre + Mathf::Euler(0.0f, heading, 0.0f) * SplinePoint(t);
    }

    glm::quat rotation = node.Rotation();
    const glm::vec3 toAim = lookAt ? lookAt->Position() + LookAtOffset - position : glm::vec3(0.0f);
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
}

} // namespace engine
