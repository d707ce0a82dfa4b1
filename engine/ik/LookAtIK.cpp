/*
 * Turns a chain of bones, root to head, so the head's forward axis points at an aim point, then
 * turns the eyes separately. Each solve matches the joint records to the designer lists, restores
 * the base poses, spreads the turn over the chain and commits what is left on the joints. Eyes
 * come after the chain because its turns can move them. Without a target or weight the joints
 * simply stay in their base pose.
 */
#include "engine/ik/LookAtIK.h"
#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/Node.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"
#include <algorithm>

namespace engine {

using namespace Mathf;

namespace {

constexpr float kDefaultMaxAngle = 60.0f;

/// Turns `node` by the world-space rotation `delta`, then pulls it back within `maxDegrees` of `base`.
void TurnLimited(Node& node, const glm::quat& delta, const glm::quat& base, float maxDegrees) {
    node.SetRotation(glm::normalize(delta * node.Rotation()));
    const glm::quat local = node.LocalRotation();
    // The limit is measured in local space, against the base pose. With a limit of 60, a joint
    // turned 80 degrees away is set to 60 degrees along the same turn.
    if (Angle(base, local) > maxDegrees) node.SetLocalRotation(RotateTowards(base, local, std::max(0.0f, maxDegrees)));
}

} // namespace

// Code that writes the field directly skips this clamp, so Solve clamps the weight again.
void LookAtIK::SetWeight(float w) { weight = Clamp01(w); }
void LookAtIK::SetTarget(Node* node) { target.Reset(node); }

Node* LookAtIK::Head() const { return bones.empty() ? nullptr : bones.back().Get(); }

void LookAtIK::Awake() { SyncJoints(); }

// The joint lists follow the designer lists; they are rebuilt only when those change length or targets.
void LookAtIK::SyncJoints() {
    auto sync = [](std::vector<IkJoint>& joints, const std::vector<Ref<Node>>& nodes) {
        bool same = joints.size() == nodes.size();
        for (size_t i = 0; same && i < nodes.size(); ++i) same = joints[i].node == nodes[i];
        if (same) return;
        // Old joints get their base pose back before the records are replaced, or nodes dropped
        // from the list would stay turned.
        for (IkJoint& j : joints) j.Release();
        joints.assign(nodes.size(), IkJoint{});
        for (size_t i = 0; i < nodes.size(); ++i) joints[i].node = nodes[i];
    };
    sync(m_Chain, bones);
    sync(m_Eyes, eyes);
}

void LookAtIK::ReleaseJoints() {
    for (IkJoint& j : m_Chain) j.Release();
    for (IkJoint& j : m_Eyes) j.Release();
}

void LookAtIK::Solve() {
    SyncJoints();
    // Back to the animated pose first, root to tip, so every world placement read below is the animation's.
    for (IkJoint& j : m_Chain) j.Restore();
    for (IkJoint& j : m_Eyes) j.Restore();

    Node* goal = target.Get();
    Node* head = m_Chain.empty() ? nullptr : m_Chain.back().node.Get();
    const float w = Clamp01(weight);
    if (goal && w > 0.0f) {
        const glm::vec3 goalPoint = goal->Position();
        if (head) {
            // Where the head should end up looking: the animated look direction turned by the weight.
            const glm::vec3 from = Normalize(head->Rotation() * headForward);
            const glm::vec3 to = Normalize(goalPoint - head->Position());
            if (from != glm::vec3(0.0f) && to != glm::vec3(0.0f)) {
                // With the target 100 degrees off and a weight of 0.5, the aim is 50 degrees from
                // the animated look.
                const glm::vec3 aim = Normalize(RotateTowards(from, to, glm::radians(Angle(from, to)) * w, 0.0f));
                const float reach = glm::length(goalPoint - head->Position());
                // A point at the target's distance rather than a bare direction: bending the lower
                // bones moves the head, and each bone can then aim again from where the head has
                // come to.
                const glm::vec3 aimPoint = head->Position() + aim * reach;
                float remaining = 0.0f;
                // Sums the shares of the whole chain; negative weights count as zero.
                for (size_t i = 0; i < m_Chain.size(); ++i) remaining += i < boneWeights.size() ? std::max(0.0f, boneWeights[i]) : 1.0f;
                for (size_t i = 0; i < m_Chain.size(); ++i) {
                    const float share = i < boneWeights.size() ? std::max(0.0f, boneWeights[i]) : 1.0f;
                    Node* bone = m_Chain[i].node.Get();
                    const bool last = i + 1 == m_Chain.size();
                    if (bone && remaining > 0.0f && share > 0.0f) {
                        // Measured anew for every bone, so what an earlier joint lost to its limit
                        // is passed on to the later ones.
                        const glm::vec3 look = Normalize(head->Rotation() * headForward);
                        const glm::vec3 want = Normalize(aimPoint - head->Position());
                        if (look != glm::vec3(0.0f) && want != glm::vec3(0.0f)) {
                            // Weights 1, 1 and 2 give 1/4 of the turn, then 1/3 of what is left,
                            // then all of the rest.
                            const float t = last ? 1.0f : share / remaining;
                            const glm::quat delta = Slerp(glm::quat(1, 0, 0, 0), FromToRotation(look, want), t);
                            const float limit = i < maxAngles.size() ? maxAngles[i] : kDefaultMaxAngle;
                            TurnLimited(*bone, delta, m_Chain[i].base, limit);
                        }
                    }
                    // Taken off for skipped bones too, so the later fractions still fit the shares
                    // that remain.
                    remaining -= share;
                }
            }
        }
        // The eyes also fade with the overall weight: 0.5 for both weights gives a quarter of the
        // turn.
        const float eyeWeight = w * Clamp01(eyesWeight);
        for (IkJoint& j : m_Eyes) {
            Node* eye = j.node.Get();
            if (!eye || eyeWeight <= 0.0f) continue;
            const glm::vec3 look = Normalize(eye->Rotation() * headForward);
            const glm::vec3 want = Normalize(goalPoint - eye->Position());
            if (look == glm::vec3(0.0f) || want == glm::vec3(0.0f)) continue;
            TurnLimited(*eye, Slerp(glm::quat(1, 0, 0, 0), FromToRotation(look, want), eyeWeight), j.base, eyesMaxAngle);
        }
    }
    // Commits run on every path, after the limits, so the next Restore compares against the final
    // rotations.
    for (IkJoint& j : m_Chain) j.Commit();
    for (IkJoint& j : m_Eyes) j.Commit();
}

void LookAtIK::Describe(TypeBuilder<LookAtIK>& type) {
    type.Field("target", &LookAtIK::target);
    type.Field("weight", &LookAtIK::weight);
    type.Field("bones", &LookAtIK::bones);
    type.Field("boneWeights", &LookAtIK::boneWeights);
    type.Field("maxAngles", &LookAtIK::maxAngles);
    type.Field("headForward", &LookAtIK::headForward);
    type.Field("eyes", &LookAtIK::eyes);
    type.Field("eyesWeight", &LookAtIK::eyesWeight);
    type.Field("eyesMaxAngle", &LookAtIK::eyesMaxAngle);
    type.Operation("SetWeight", &LookAtIK::SetWeight);
}

PURRVALE_REGISTER(LookAtIK) { LookAtIK::Describe(type); }

} // namespace engine
