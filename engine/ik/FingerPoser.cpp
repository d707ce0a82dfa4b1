/*
 * Pairs the nodes below the hand with the same-named nodes below the pose root, then blends each
 * pair's local rotation every solve. The pair list is kept until the pose root changes; each solve
 * restores, blends and commits through it.
 */
#include "engine/ik/FingerPoser.h"
#include "engine/core/GameObject.h"
#include "engine/core/Mathf.h"
#include "engine/core/Node.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"

namespace engine {

using namespace Mathf;

void FingerPoser::SetPoseRoot(Node* root) { poseRoot.Reset(root); }

void FingerPoser::ReleaseJoints() {
    for (Pair& p : m_Pairs) p.joint.Release();
}

void FingerPoser::MatchChildren(const Node& hand, const Node& reference) {
    for (Node* child : hand.Children()) {
        for (Node* candidate : reference.Children()) {
            // The first candidate with the name wins, and a child without one is skipped together
            // with everything below it.
            if (candidate->GetGameObject().Name() != child->GetGameObject().Name()) continue;
            Pair pair;
            pair.joint.node.Reset(child);
            pair.reference.Reset(candidate);
            m_Pairs.push_back(pair);
            MatchChildren(*child, *candidate);
            break;
        }
    }
}

void FingerPoser::Match() {
    // Fingers of the old pairs get their base pose back before the records that hold it are
    // dropped.
    ReleaseJoints();
    m_Pairs.clear();
    m_MatchedRoot = poseRoot;
    m_Matched = true;
    if (Node* reference = poseRoot.Get(); reference && reference != &GetNode()) MatchChildren(GetNode(), *reference);
}

void FingerPoser::Solve() {
    if (!m_Matched || !(m_MatchedRoot == poseRoot)) Match();
    const float w = Clamp01(weight);
    for (Pair& p : m_Pairs) {
        Node* finger = p.joint.Restore();
        Node* reference = p.reference.Get();
        if (finger && reference && w > 0.0f) finger->SetLocalRotation(Slerp(finger->LocalRotation(), reference->LocalRotation(), w));
        // Commits at zero weight too, so the restored pose counts as the last one written.
        p.joint.Commit();
    }
}

void FingerPoser::Describe(TypeBuilder<FingerPoser>& type) {
    type.Field("poseRoot", &FingerPoser::poseRoot);
    type.Field("weight", &FingerPoser::weight);
}

PURRVALE_REGISTER(FingerPoser) { FingerPoser::Describe(type); }

} // namespace engine
