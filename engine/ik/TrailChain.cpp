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

    // Every joint back in its animated pose, root to tip; what the animation puts between each joint
    // and the one before it (intermediate nodes included) is then held for the whole frame.
    Node* root = m_Links[0].joint.Restore();
    if (!root) return;
    const Node* rootParent = root->Parent();
    const glm::quat frame = rootParent ? rootParent->Rotation() : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    glm::quat previous = frame;
    for (size_t i = 0; i < m_Links.size(); ++i) {
        Node* n = i == 0 ? root : m_Links[i].joint.Restore();
        if (!n) return;
        const glm::quat animated = n->Rotation();
        m_Links[i].relative = glm::inverse(previous) * animated;
        previous = animated;
    }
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
    const float cosLimit = std::cos(limit), sinLimit = std::sin(limit);
    const int slices = dt > 0.0f ? std::max(1, static_cast<int>(std::ceil(dt / kMaxStep - 1e-4f))) : 0;
    const float h = slices > 0 ? dt / static_cast<float>(slices) : 0.0f;

    if (!m_Started) {
        m_PreviousFrame = frame;
        for (Link& link : m_Links) link.previous = link.relative;
    }
    // The world rotation each joint ends a slice with: its animated pose swung onto its lagged
    // direction. The pose is eased from last frame's to this one's across the slices, so a long frame
    // follows a quick sway as a short one would rather than jumping to its end at once.
    auto solve = [&](bool step, float along) {
        glm::quat parent = Mathf::Slerp(m_PreviousFrame, frame, along);
        for (Link& link : m_Links) {
            const glm::quat animated = parent * Mathf::Slerp(link.previous, link.relative, along);
            const glm::vec3 target = SafeNormalize(animated * localAxis, glm::vec3(0.0f, 1.0f, 0.0f));
            glm::vec3 d = link.direction, v = link.velocity;
            if (!m_Started) {
                d = target;
                v = glm::vec3(0.0f);
            } else if (step) {
                const glm::vec3 a = omega * omega * (target - d) - 2.0f * zeta * omega * v;
                v += a * h;
                d = SafeNormalize(d + v * h, target);
                v -= glm::dot(v, d) * d;  // the tip moves on the sphere round the joint
            }
            // Never further from the pose than the limit: slide back along the great circle.
            if (glm::dot(d, target) < cosLimit) {
                const glm::vec3 side = SafeNormalize(d - glm::dot(d, target) * target, glm::vec3(0.0f));
                d = SafeNormalize(target * cosLimit + side * sinLimit, target);
                v -= std::max(glm::dot(v, side), 0.0f) * side;
            }
            if (!std::isfinite(d.x + d.y + d.z + v.x + v.y + v.z)) {
                d = target;
                v = glm::vec3(0.0f);
            }
            link.direction = d;
            link.velocity = v;
            link.world = Mathf::FromToRotation(target, d) * animated;
            parent = link.world;
        }
    };
    for (Link& link : m_Links) link.velocity += kick - glm::dot(kick, link.direction) * link.direction;
    if (slices == 0) solve(false, 1.0f);
    for (int s = 1; s <= slices; ++s) solve(true, static_cast<float>(s) / static_cast<float>(slices));
    m_PreviousFrame = frame;
    for (Link& link : m_Links) link.previous = link.relative;

    for (Link& link : m_Links) {
        if (Node* n = link.joint.node.Get()) {
            n->SetRotation(link.world);
            link.joint.Commit();
        }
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
