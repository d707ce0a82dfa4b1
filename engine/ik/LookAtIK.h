// A look-at solver: bends a chain of joints (spine, neck, head) and turns the eyes towards a target, by a weight.
#pragma once
#include "engine/ik/IkSolver.h"
#include <glm/glm.hpp>
#include <vector>

namespace engine {

template <class T>
class TypeBuilder;

/// `bones` run from the root of the chain to the head; the head's `headForward` axis (its local +Z by
/// default) is the direction it looks. Each frame, after animation, the look direction is turned from
/// where the animation points it towards `target` by `weight` (0: the animation alone, 1: straight at
/// the target as far as the limits allow). Every joint takes its share of what is left of the turn, by
/// `boneWeights` (1 where none is given; the head takes all that remains), and no joint turns further
/// than its `maxAngles` entry (degrees away from its animated pose; 60 where none is given), so a head
/// never turns past what a neck can. `eyes` then turn on their own by `eyesWeight`, at most `eyesMaxAngle`.
///
/// Designer fields: "target", "weight" (1), "bones", "boneWeights", "maxAngles", "headForward"
/// ([0, 0, 1]), "eyes", "eyesWeight" (1), "eyesMaxAngle" (25).
class LookAtIK : public IkSolver {
public:
    Ref<Node> target;
    float weight = 1.0f;
    std::vector<Ref<Node>> bones;
    std::vector<float> boneWeights;
    std::vector<float> maxAngles;
    glm::vec3 headForward{0.0f, 0.0f, 1.0f};
    std::vector<Ref<Node>> eyes;
    float eyesWeight = 1.0f;
    float eyesMaxAngle = 25.0f;

    /// The look-at weight, kept within 0 to 1.
    void SetWeight(float w);
    float Weight() const { return weight; }
    void SetTarget(Node* node);
    Node* Target() const { return target.Get(); }
    /// The head (last joint of the chain), or null.
    Node* Head() const;

    Stage SolveStage() const override { return Stage::LookAt; }
    void Solve() override;
    void ReleaseJoints() override;
    void Awake() override;

    static void Describe(TypeBuilder<LookAtIK>& type);

private:
    void SyncJoints();
    std::vector<IkJoint> m_Chain;
    std::vector<IkJoint> m_Eyes;
};

} // namespace engine
