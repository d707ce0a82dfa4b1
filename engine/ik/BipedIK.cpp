/*
 * Solves both arms in a fixed order, each through the same steps and with its own kept joint
 * state. The joint records are first matched to the designer's nodes, then put back in their base
 * pose, so positions are measured on the unsolved arm. The upper arm is turned to place the elbow,
 * the forearm to bring the wrist onto the goal, and the hand's own rotation comes last. Committing
 * at the end records the result, which the next Restore compares against.
 */
#include "engine/ik/BipedIK.h"
#include "engine/core/Mathf.h"
#include "engine/core/Node.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"
#include <algorithm>
#include <cmath>

namespace engine {

using namespace Mathf;

// Matches the kept joints to the nodes now assigned. A replaced node gets its base pose back
// before its record is reset, or it would stay in the last solved pose.
void BipedIK::Sync(const Arm& arm, ArmJoints& joints) {
    auto one = [](IkJoint& joint, const Ref<Node>& node) {
        if (joint.node == node) return;
        joint.Release();
        joint = IkJoint{};
        joint.node = node;
    };
    one(joints.upper, arm.upperArm);
    one(joints.fore, arm.forearm);
    one(joints.hand, arm.hand);
}

void BipedIK::ReleaseJoints() {
    for (ArmJoints* j : {&m_Left, &m_Right}) {
        j->upper.Release();
        j->fore.Release();
        j->hand.Release();
    }
}

void BipedIK::Solve() {
    SolveArm({leftUpperArm, leftForearm, leftHand, leftBendGoal, leftBendDirection, leftHandEffector}, m_Left);
    SolveArm({rightUpperArm, rightForearm, rightHand, rightBendGoal, rightBendDirection, rightHandEffector}, m_Right);
}

void BipedIK::SolveArm(const Arm& arm, ArmJoints& joints) {
    Sync(arm, joints);
    Node* upper = joints.upper.Restore();
    Node* fore = joints.fore.Restore();
    Node* hand = joints.hand.Restore();
    Node* goal = arm.effector.target.Get();
    const float pw = Clamp01(arm.effector.positionWeight);
    const float rw = Clamp01(arm.effector.rotationWeight);
    if (!upper || !fore || !hand || !goal || (pw <= 0.0f && rw <= 0.0f)) {
        // Restore has already put the base pose back, so an arm without a goal or weight shows the
        // animation alone; Commit records that pose as the last one written.
        joints.upper.Commit();
        joints.fore.Commit();
        joints.hand.Commit();
        return;
    }

    if (pw > 0.0f) {
        const glm::vec3 shoulder = upper->Position();
        const glm::vec3 elbow = fore->Position();
        const glm::vec3 wrist = hand->Position();
        const float a = glm::length(elbow - shoulder);
        const float b = glm::length(wrist - elbow);
        const glm::vec3 wanted = Lerp(wrist, goal->Position(), pw);
        glm::vec3 toGoal = wanted - shoulder;
        float reach = glm::length(toGoal);
        if (a > 1e-5f && b > 1e-5f && reach > 1e-5f) {
            const glm::vec3 dir = toGoal / reach;
            // Keeps the three lengths a real triangle. With bones of 0.3 and 0.25 the reach stays
            // between 0.0501 and 0.5499, so the arm never goes quite straight or folds flat.
            reach = std::clamp(reach, std::fabs(a - b) + 1e-4f, a + b - 1e-4f);
            // The bend plane: the pole's part across the shoulder-to-goal line.
            glm::vec3 pole = arm.bendGoal ? arm.bendGoal->Position() - shoulder
                                          : GetNode().TransformDirection(arm.bendDirection);
            glm::vec3 bend = pole - dir * glm::dot(pole, dir);
            if (glm::dot(bend, bend) < 1e-10f) { // pole along the line: keep the elbow's own side
                const glm::vec3 side = elbow - shoulder;
                bend = side - dir * glm::dot(side, dir);
            }
            bend = Normalize(bend);
            // Law of cosines for the angle at the shoulder. With a, b and reach all 0.3 the cosine
            // is 0.5 and the sine about 0.866, which puts the elbow 0.15 along the line and 0.26
            // out to the bend side.
            const float cosA = std::clamp((a * a + reach * reach - b * b) / (2.0f * a * reach), -1.0f, 1.0f);
            const float sinA = std::sqrt(std::max(0.0f, 1.0f - cosA * cosA));
            const glm::vec3 newElbow = shoulder + dir * (a * cosA) + bend * (a * sinA);
            upper->SetRotation(glm::normalize(FromToRotation(elbow - shoulder, newElbow - shoulder) * upper->Rotation()));
            // Read again, because turning the upper arm has carried the forearm and hand along.
            const glm::vec3 e = fore->Position();
            const glm::vec3 w = hand->Position();
            const glm::vec3 end = shoulder + dir * reach;
            fore->SetRotation(glm::normalize(FromToRotation(w - e, end - e) * fore->Rotation()));
        }
    }
    // Done after the arm has turned, since those turns also rotate the hand below them.
    if (rw > 0.0f) hand->SetRotation(Slerp(hand->Rotation(), goal->Rotation(), rw));
    joints.upper.Commit();
    joints.fore.Commit();
    joints.hand.Commit();
}

void BipedIK::Describe(TypeBuilder<BipedIK>& type) {
    type.Field("leftUpperArm", &BipedIK::leftUpperArm);
    type.Field("leftForearm", &BipedIK::leftForearm);
    type.Field("leftHand", &BipedIK::leftHand);
    type.Field("leftBendGoal", &BipedIK::leftBendGoal);
    type.Field("leftBendDirection", &BipedIK::leftBendDirection);
    type.Field("rightUpperArm", &BipedIK::rightUpperArm);
    type.Field("rightForearm", &BipedIK::rightForearm);
    type.Field("rightHand", &BipedIK::rightHand);
    type.Field("rightBendGoal", &BipedIK::rightBendGoal);
    type.Field("rightBendDirection", &BipedIK::rightBendDirection);
}

PURRVALE_REGISTER(BipedIK) { BipedIK::Describe(type); }

} // namespace engine
