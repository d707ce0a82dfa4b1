// The inverse-kinematics layer on small rigs in a real world: a look-at chain, an arm reaching for a
// target, finger poses copied from a reference hand, the order the system solves them in, and what
// the solvers leave behind when another writer (the animation) owns a joint.
#include "engine/core/GameObject.h"
#include "engine/core/Mathf.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/ik/BipedIK.h"
#include "engine/ik/FingerPoser.h"
#include "engine/ik/IkSystem.h"
#include "engine/ik/LookAtIK.h"
#include "tests/support/AllocationCounter.h"
#include <gtest/gtest.h>

using namespace engine;
using Mathf::Angle;

namespace {

// A standing figure facing +Z: hips at 1 m, spine, neck and head above, a right arm hanging from the
// chest (upper arm 0.3 m, forearm 0.25 m) with a hand that has fingers and a thumb.
struct Rig {
    World world;
    IkSystem ik{world};
    GameObject* root = nullptr;
    Node *spine = nullptr, *neck = nullptr, *head = nullptr, *eye = nullptr;
    Node *upper = nullptr, *fore = nullptr, *hand = nullptr, *fingers = nullptr, *thumb = nullptr;
    Node* target = nullptr;

    Node* Add(const char* name, Node* parent, glm::vec3 local) {
        GameObject& o = world.BaseScene().CreateObject(name, parent ? &parent->GetGameObject() : root);
        o.GetNode().SetLocalPosition(local);
        return &o.GetNode();
    }
    Rig() {
        root = &world.BaseScene().CreateObject("Figure");
        Node* hips = Add("Hips", nullptr, {0, 1.0f, 0});
        spine = Add("Spine", hips, {0, 0.2f, 0});
        neck = Add("Neck", spine, {0, 0.3f, 0});
        head = Add("Head", neck, {0, 0.1f, 0});
        eye = Add("EyeL", head, {-0.04f, 0.1f, 0.1f});
        upper = Add("UpperArmR", spine, {0.2f, 0.25f, 0});
        fore = Add("ForearmR", upper, {0, -0.3f, 0});
        hand = Add("HandR", fore, {0, -0.25f, 0});
        fingers = Add("Fingers", hand, {0, -0.08f, 0});
        thumb = Add("Thumb", hand, {0, -0.03f, 0.02f});
        target = &world.BaseScene().CreateObject("Target").GetNode();
    }
    LookAtIK& Look(std::vector<float> limits = {10, 35, 45}, std::vector<float> shares = {0.2f, 0.4f, 1}) {
        auto& look = root->AddComponent<LookAtIK>();
        look.bones = {spine, neck, head};
        look.boneWeights = std::move(shares);
        look.maxAngles = std::move(limits);
        look.eyes = {eye};
        look.target = target;
        return look;
    }
    BipedIK& Body() {
        auto& body = root->AddComponent<BipedIK>();
        body.rightUpperArm = upper;
        body.rightForearm = fore;
        body.rightHand = hand;
        return body;
    }
    void Frame() { world.Frame(1.0 / 60.0); }
};

glm::vec3 Facing(const Node& n) { return n.Rotation() * glm::vec3(0, 0, 1); }

} // namespace

TEST(LookAtIK, TurnsTheChainTowardsTheTargetByItsWeightWithinEachJointsLimit) {
    // The head is at (0, 1.6, 0) looking along +Z; targets at head height, some angle to the right.
    struct Case {
        const char* what;
        float targetDegrees, weight;
        float expectHeadOff;  // degrees between the head's look and the target afterwards
    };
    const Case cases[] = {
        {"weight 0 leaves the animation alone", 60, 0.0f, 60},
        {"a target the neck can reach is looked straight at", 60, 1.0f, 0},
        {"half the weight turns half the way", 60, 0.5f, 30},
        {"behind the shoulder the limits stop the turn at their sum", 150, 1.0f, 150 - (10 + 35 + 45)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        LookAtIK& look = rig.Look();
        look.SetWeight(c.weight);
        const float rad = glm::radians(c.targetDegrees);
        rig.target->SetPosition(glm::vec3(0, 1.6f, 0) + 3.0f * glm::vec3(std::sin(rad), 0, std::cos(rad)));
        const glm::vec3 faceBefore = rig.eye->Position();
        rig.Frame();
        const glm::vec3 toTarget = rig.target->Position() - rig.head->Position();
        EXPECT_NEAR(Angle(Facing(*rig.head), toTarget), c.expectHeadOff, 1.0f);
        // The face (the eye's place on the head, in the world) has come round to the right.
        if (c.weight > 0.0f) EXPECT_GT(rig.eye->Position().x - faceBefore.x, 0.03f);
        else EXPECT_LT(glm::length(rig.eye->Position() - faceBefore), 1e-5f);
        EXPECT_LE(Angle(glm::quat(1, 0, 0, 0), rig.spine->LocalRotation()), 10.0f + 0.01f);
        EXPECT_LE(Angle(glm::quat(1, 0, 0, 0), rig.neck->LocalRotation()), 35.0f + 0.01f);
        EXPECT_LE(Angle(glm::quat(1, 0, 0, 0), rig.head->LocalRotation()), 45.0f + 0.01f);
        // The eyes finish the aim where the head could not, within their own limit.
        if (c.weight == 1.0f && c.expectHeadOff == 0) { EXPECT_LT(Angle(Facing(*rig.eye), rig.target->Position() - rig.eye->Position()), 1.0f); }
    }
}

TEST(LookAtIK, LookingDownAtSomethingOnTheFloorBendsTheSpineAndMovesTheHead) {
    Rig rig;
    rig.Look({10, 35, 45}, {1, 1, 1});
    rig.target->SetPosition({0, 0, 1.2f});
    const glm::vec3 headBefore = rig.head->Position();
    rig.Frame();
    EXPECT_LT(Angle(Facing(*rig.head), rig.target->Position() - rig.head->Position()), 1.0f);
    EXPECT_GT(headBefore.y - rig.head->Position().y, 0.01f) << "the spine's bend lowers the head";
    EXPECT_GT(rig.head->Position().z - headBefore.z, 0.05f) << "and brings it forward";
}

TEST(LookAtIK, StartsFromTheAnimatedPoseEveryFrameAndGivesItBackWhenSwitchedOff) {
    Rig rig;
    LookAtIK& look = rig.Look();
    rig.target->SetPosition({2, 1.6f, 2});
    for (int i = 0; i < 5; ++i) rig.Frame();
    const glm::quat solved = rig.head->Rotation();
    rig.Frame();
    EXPECT_TRUE(Mathf::QuatEquals(rig.head->Rotation(), solved)) << "the turn piled up over frames";

    // Another writer (the animation) sets the neck every frame: the solve builds on what it wrote.
    const glm::quat nod = Mathf::Euler(20, 0, 0);
    for (int i = 0; i < 3; ++i) {
        rig.neck->SetLocalRotation(nod);
        rig.Frame();
    }
    EXPECT_LT(Angle(Facing(*rig.head), rig.target->Position() - rig.head->Position()), 1.0f);
    EXPECT_GT(Angle(nod, rig.neck->LocalRotation()), 1.0f);

    look.SetEnabled(false);
    EXPECT_TRUE(Mathf::QuatEquals(rig.neck->LocalRotation(), nod)) << "the animated pose comes back";
    EXPECT_TRUE(Mathf::QuatEquals(rig.head->LocalRotation(), glm::quat(1, 0, 0, 0))) << "and the unanimated one";
    EXPECT_EQ(rig.ik.SolverCount(), 0);
}

TEST(BipedIK, TheHandReachesItsTargetWithTheElbowBentTowardsThePole) {
    struct Case {
        const char* what;
        glm::vec3 target;
        float positionWeight;
    };
    // The shoulder is at (0.2, 1.45, 0); the arm is 0.55 m long.
    const Case cases[] = {
        {"in front of the chest", {0.25f, 1.3f, 0.35f}, 1.0f},
        {"up at the face", {0.05f, 1.55f, 0.2f}, 1.0f},
        {"halfway by the weight", {0.25f, 1.3f, 0.35f}, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        BipedIK& body = rig.Body();
        rig.target->SetPosition(c.target);
        rig.Frame(); // weights are 0: nothing moves
        const glm::vec3 rest = rig.hand->Position();
        EXPECT_NEAR(rest.y, 1.45f - 0.55f, 1e-4f);
        body.RightHandEffector().target = rig.target;
        body.RightHandEffector().positionWeight = c.positionWeight;
        rig.Frame();
        const glm::vec3 wanted = Mathf::Lerp(rest, c.target, c.positionWeight);
        EXPECT_LT(glm::length(rig.hand->Position() - wanted), 2e-3f);
        // The bones keep their lengths, and the elbow points out, down and back, the default pole.
        const glm::vec3 shoulder = rig.upper->Position(), elbow = rig.fore->Position();
        EXPECT_NEAR(glm::length(elbow - shoulder), 0.3f, 1e-4f);
        EXPECT_NEAR(glm::length(rig.hand->Position() - elbow), 0.25f, 1e-4f);
        const glm::vec3 mid = (shoulder + rig.hand->Position()) * 0.5f;
        const glm::vec3 bend = elbow - mid;
        EXPECT_GT(glm::dot(bend, glm::vec3(0.5f, -1.0f, -0.6f)), 0.0f) << "the elbow bends the wrong way";
    }
}

TEST(BipedIK, OutOfReachStretchesTowardsTheTargetAndRotationWeightTurnsTheHand) {
    Rig rig;
    BipedIK& body = rig.Body();
    rig.target->SetPosition({0.2f, 1.45f, 2.0f});
    rig.target->SetRotation(Mathf::Euler(0, 90, 0));
    body.RightHandEffector().target = rig.target;
    body.RightHandEffector().positionWeight = 1.0f;
    body.RightHandEffector().rotationWeight = 1.0f;
    rig.Frame();
    const glm::vec3 shoulder = rig.upper->Position();
    EXPECT_NEAR(glm::length(rig.hand->Position() - shoulder), 0.55f, 1e-3f) << "a straight arm";
    EXPECT_LT(Angle(rig.hand->Position() - shoulder, rig.target->Position() - shoulder), 1.0f);
    EXPECT_LT(Mathf::Angle(rig.hand->Rotation(), rig.target->Rotation()), 0.1f);

    body.RightHandEffector().positionWeight = 0.0f;
    body.RightHandEffector().rotationWeight = 0.0f;
    rig.Frame();
    EXPECT_NEAR(rig.hand->Position().y, 0.9f, 1e-4f) << "weights of 0 give the arm back";
}

TEST(FingerPoser, CopiesTheReferenceHandsFingersByNameWhileEnabled) {
    Rig rig;
    GameObject& grip = rig.world.BaseScene().CreateObject("Grip");
    GameObject& curled = rig.world.BaseScene().CreateObject("Fingers", &grip);
    curled.GetNode().SetLocalRotation(Mathf::Euler(-70, 0, 0));
    rig.world.BaseScene().CreateObject("Pinkie", &grip); // no such finger on the hand: ignored
    auto& poser = rig.hand->GetGameObject().AddComponent<FingerPoser>();
    poser.SetPoseRoot(&grip.GetNode());
    rig.Frame();
    EXPECT_EQ(poser.MatchedCount(), 1);
    EXPECT_TRUE(Mathf::QuatEquals(rig.fingers->LocalRotation(), curled.GetNode().LocalRotation()));
    EXPECT_TRUE(Mathf::QuatEquals(rig.thumb->LocalRotation(), glm::quat(1, 0, 0, 0))) << "the thumb has no counterpart";

    poser.SetEnabled(false);
    EXPECT_TRUE(Mathf::QuatEquals(rig.fingers->LocalRotation(), glm::quat(1, 0, 0, 0))) << "the fingers are let go";
    poser.SetEnabled(true);
    poser.SetPoseRoot(nullptr);
    rig.Frame();
    EXPECT_EQ(poser.MatchedCount(), 0);
    EXPECT_TRUE(Mathf::QuatEquals(rig.fingers->LocalRotation(), glm::quat(1, 0, 0, 0)));
}

TEST(IkSystem, LooksBeforeItReachesSoAHandOnATurnedSpineStillLandsOnItsTargetWithoutAllocating) {
    Rig rig;
    LookAtIK& look = rig.Look({40, 35, 45}, {1, 0.4f, 1});
    Node& lookAt = rig.world.BaseScene().CreateObject("LookHere").GetNode();
    lookAt.SetPosition({-3, 1.6f, 1});
    look.target = &lookAt;
    BipedIK& body = rig.Body();
    rig.target->SetPosition({0.1f, 1.3f, 0.3f});
    body.RightHandEffector().target = rig.target;
    body.RightHandEffector().positionWeight = 1.0f;
    // Created in the other order: the system still bends the spine first.
    rig.root->GetComponent<LookAtIK>()->SetEnabled(false);
    rig.root->GetComponent<LookAtIK>()->SetEnabled(true);
    for (int i = 0; i < 3; ++i) rig.Frame();
    EXPECT_GT(Angle(glm::quat(1, 0, 0, 0), rig.spine->LocalRotation()), 5.0f);
    EXPECT_LT(glm::length(rig.hand->Position() - rig.target->Position()), 2e-3f);

    if (!testing_support::CountingAvailable()) GTEST_SKIP() << "allocations are not counted in this build";
    testing_support::CountAllocations count;
    for (int i = 0; i < 60; ++i) rig.Frame();
    EXPECT_EQ(count.NewCount(), 0);
}
