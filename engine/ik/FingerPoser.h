// A finger-pose matcher: while enabled, the fingers under its hand copy the pose of a reference hand.
#pragma once
#include "engine/ik/IkSolver.h"
#include <vector>

namespace engine {

template <class T>
class TypeBuilder;

/// Sits on a hand. Every node under its own node takes the local rotation of the node with the same
/// path under `poseRoot` (the reference hand: a posed copy of the hand's finger tree), by `weight`.
/// Nodes without a counterpart keep their pose. Disabling it, or a null pose root, gives the fingers
/// back to the animation. The pairs are found once per pose root, not every frame.
///
/// Designer fields: "poseRoot" (optional), "weight" (1).
class FingerPoser : public IkSolver {
public:
    Ref<Node> poseRoot;
    float weight = 1.0f;

    void SetPoseRoot(Node* root);
    Node* PoseRoot() const { return poseRoot.Get(); }
    /// How many finger joints are matched to the reference hand.
    int MatchedCount() const { return static_cast<int>(m_Pairs.size()); }

    Stage SolveStage() const override { return Stage::Fingers; }
    void Solve() override;
    void ReleaseJoints() override;

    static void Describe(TypeBuilder<FingerPoser>& type);

private:
    struct Pair {
        IkJoint joint;
        Ref<Node> reference;
    };
    void Match();
    void MatchChildren(const Node& hand, const Node& reference);
    std::vector<Pair> m_Pairs;
    Ref<Node> m_MatchedRoot;
    bool m_Matched = false;
};

} // namespace engine
