// A two-legged body's hand effectors: each arm reaches for its target with a two-bone solve bent towards a pole.
#pragma once
#include "engine/ik/IkSolver.h"
#include <glm/glm.hpp>

namespace engine {

template <class T>
class TypeBuilder;

/// What one hand reaches for: the target node, how far the hand goes there (position weight) and how
/// far it takes the target's rotation (rotation weight), each from 0 to 1.
struct HandEffector {
    Ref<Node> target;
    float positionWeight = 0.0f;
    float rotationWeight = 0.0f;
};

/// The arms are upper arm -> forearm -> hand. Each frame, after animation and the look-at solvers, an
/// arm with a target and a non-zero weight is solved: the wrist moves towards the target by the position
/// weight, the elbow bending in the plane that holds the shoulder, the wrist and the pole (the bend goal
/// node when one is set, else the bend direction in the body's own frame: elbows bend out, down and
/// back), so they never bend the wrong way; a target out of reach is reached for in a straight arm.
/// Then the hand turns towards the target's rotation by the rotation weight.
///
/// Designer fields: "leftUpperArm", "leftForearm", "leftHand", "rightUpperArm", "rightForearm",
/// "rightHand", "leftBendGoal", "rightBendGoal" (optional), "leftBendDirection" ([-0.5, -1, -0.6]),
/// "rightBendDirection" ([0.5, -1, -0.6]). The effectors are set by code (LeftHandEffector, RightHandEffector).
class BipedIK : public IkSolver {
public:
    Ref<Node> leftUpperArm, leftForearm, leftHand, leftBendGoal;
    glm::vec3 leftBendDirection{-0.5f, -1.0f, -0.6f};
    HandEffector leftHandEffector;
    Ref<Node> rightUpperArm, rightForearm, rightHand, rightBendGoal;
    glm::vec3 rightBendDirection{0.5f, -1.0f, -0.6f};
    HandEffector rightHandEffector;

    HandEffector& LeftHandEffector() { return leftHandEffector; }
    HandEffector& RightHandEffector() { return rightHandEffector; }

    Stage SolveStage() const override { return Stage::Limbs; }
    void Solve() override;
    void ReleaseJoints() override;

    static void Describe(TypeBuilder<BipedIK>& type);

private:
    struct Arm {
        const Ref<Node>& upperArm;
        const Ref<Node>& forearm;
        const Ref<Node>& hand;
        const Ref<Node>& bendGoal;
        const glm::vec3& bendDirection;
        const HandEffector& effector;
    };
    struct ArmJoints {
        IkJoint upper, fore, hand;
    };
    void SolveArm(const Arm& arm, ArmJoints& joints);
    static void Sync(const Arm& arm, ArmJoints& joints);
    ArmJoints m_Left, m_Right;
};

} // namespace engine
