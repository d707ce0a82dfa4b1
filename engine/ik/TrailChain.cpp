#include "engine/ik/TrailChain.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"
#include <algorithm>
#include <cmath>

namespace engine {

namespace {

/// The root moving further than this in one frame is a teleport, not motion to react to.
constexpr float kTeleportDistance = 1.0f;
/// How quickly the root's measured speed follows the frames' displacements (seconds): it smooths the
/// frame-to-frame unevenness of interpolated bodies, which would otherwise shake the chain.
constexpr float kVelocitySmoothing = 0.05f;

glm::vec3 SafeNormalize(const glm::vec3& v, const glm::vec3& fallback) {
    const float len = glm::length(v);
    return len > 1e-6f && std::isfinite(len) ? v / len : fallback;
}

} // namespace

void TrailChain::Awake() { Sync(); }

void TrailChain::OnEnable() { m_Started = false; }

void TrailChain::OnDisable() {
    for (Link& link : m_Links) link.joint.Release();
    m_Started = false;
}

void TrailChain::Sync() {
    if (m_Links.size() == joints.size()) return;
    m_Links.clear();
    m_Links.resize(joints.size());
    for (size_t i = 0; i < joints.size(); ++i) m_Links[i].joint.node = joints[i];
    m_Started = false;
}

void TrailChain::LateUpdate() { Step(GetWorld().GetClock().DeltaTime()); }

void TrailChain::Step(float dt) {
    Sync();
    if (m_Links.empty() || !std::isfinite(dt) || dt < 0.0f) return;
    const glm::vec3 localAxis = SafeNormalize(axis, glm::vec3(0.0f, 1.0f, 0.0f));

    // Every joint back in its animated pose first, root to tip, so each reads its parent as it stands.
    Node* root = m_Links[0].joint.Restore();
    if (!root) return;
    const glm::vec3 rootPosition = root->Position();

    glm::vec3 kick(0.0f);
    if (!m_Started || glm::length(rootPosition - m_RootPosition) > kTeleportDistance) {
        m_Started = false;
        m_RootVelocity = glm::vec3(0.0f);
    } else if (dt > 0.0f) {
        const glm::vec3 measured = (rootPosition - m_RootPosition) / dt;
        const float follow = 1.0f - std::exp(-dt / kVelocitySmoothing);
        const glm::vec3 smoothed = m_RootVelocity + (measured - m_RootVelocity) * follow;
        // The segments keep going where the root was going: a change of its speed swings them the other way.
        kick = -(smoothed - m_RootVelocity) * inertia;
        m_RootVelocity = smoothed;
    }
    m_RootPosition = rootPosition;

    const float omega = 2.0f * Mathf::kPi * std::max(frequency, 0.0f);
    const float zeta = std::max(damping, 0.0f);
    const float limit = std::clamp(maxAngle, 0.0f, 179.0f) * Mathf::kDeg2Rad;
    const int slices = dt > 0.0f ? std::max(1, static_cast<int>(std::ceil(dt / kMaxStep - 1e-4f))) : 0;
    const float h = slices > 0 ? dt / static_cast<float>(slices) : 0.0f;

    for (size_t i = 0; i < m_Links.size(); ++i) {
        Link& link = m_Links[i];
        Node* n = i == 0 ? root : link.joint.Restore();
        if (!n) continue;
        const glm::quat animated = n->Rotation();
        const glm::vec3 target = SafeNormalize(animated * localAxis, glm::vec3(0.0f, 1.0f, 0.0f));
        if (!m_Started) {
            link.direction = target;
            link.velocity = glm::vec3(0.0f);
            if (i + 1 < m_Links.size())
                if (const Node* next = m_Links[i + 1].joint.node.Get())
                    link.length = std::max(glm::length(next->Position() - n->Position()), 1e-3f);
        }

        glm::vec3 d = link.direction, v = link.velocity;
        v += kick - glm::dot(kick, d) * d;
        for (int s = 0; s < slices; ++s) {
            const glm::vec3 a = omega * omega * (target - d) - 2.0f * zeta * omega * v;
            v += a * h;
            d = SafeNormalize(d + v * h, target);
            v -= glm::dot(v, d) * d;  // the tip moves on the sphere round the joint
        }
        // Never further from the pose than the limit: slide back along the great circle.
        const float angle = std::acos(std::clamp(glm::dot(d, target), -1.0f, 1.0f));
        if (angle > limit) {
            const glm::vec3 side = SafeNormalize(d - glm::dot(d, target) * target, glm::vec3(0.0f));
            d = SafeNormalize(target * std::cos(limit) + side * std::sin(limit), target);
            v -= std::max(glm::dot(v, side), 0.0f) * side;
        }
        if (!std::isfinite(d.x + d.y + d.z + v.x + v.y + v.z)) {
            d = target;
            v = glm::vec3(0.0f);
        }
        link.direction = d;
        link.velocity = v;

        n->SetRotation(Mathf::FromToRotation(target, d) * animated);
        link.joint.Commit();
    }
    m_Started = true;
}

void TrailChain::Describe(TypeBuilder<TrailChain>& type) {
    type.Field("joints", &TrailChain::joints);
    type.Field("axis", &TrailChain::axis);
    type.Field("frequency", &TrailChain::frequency);
    type.Field("damping", &TrailChain::damping);
    type.Field("inertia", &TrailChain::inertia);
    type.Field("maxAngle", &TrailChain::maxAngle);
}

PURRVALE_REGISTER(TrailChain) { TrailChain::Describe(type); }

} // namespace engine
