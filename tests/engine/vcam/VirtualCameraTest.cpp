/*
 * Steps a small world and compares a virtual camera's computed shot with poses worked out by hand.
 * Chase sets up a camera that follows and looks at one player node; its tests move that node or
 * change the camera's settings, then read State() after a frame. Damped moves are measured against
 * Share, which leaves 1% of a gap after the damping time. The first update jumps to its goal, so
 * tests of damping run one step before they move the target.
 */
#include "tests/engine/vcam/VcamTestWorld.h"
#include <cmath>

using engine::CameraBinding;
using engine::VirtualCamera;
using engine::Mathf::Euler;
using vcam_test::ExpectNear;
using vcam_test::ExpectSameRotation;
using vcam_test::kStep;
using vcam_test::VcamWorld;

namespace {

struct Chase : VcamWorld {
    engine::GameObject& player = AddTarget("Player", {0, 0, 0});
    // Starts far from the expected {0, 2, -6}, so a first update that eased in instead of jumping
    // would be caught.
    VirtualCamera& cam = AddCamera("Chase", {50, 50, 50});
    Chase() {
        cam.Follow = &player.GetNode();
        cam.LookAt = &player.GetNode();
    }
};

// Share of the gap a damped follower closes in one step.
float Share(float dampTime, double dt = kStep) { return 1.0f - std::pow(0.01f, static_cast<float>(dt) / dampTime); }

glm::vec3 Forward(const glm::quat& q) { return q * glm::vec3(0, 0, 1); }

} // namespace

TEST(VcamVirtualCamera, TheFollowOffsetTurnsWithTheTargetsHeadingOrStaysInWorldAxes) {
    Chase w;
    // The yaw of 90 degrees turns the offset {0, 2, -6} into {-6, 2, 0}.
    w.player.GetNode().SetPositionAndRotation({1, 0, 1}, Euler(20, 90, 0));  // pitch does not tip the camera
    w.Step();
    ExpectNear(w.cam.State().Position, glm::vec3(1, 0, 1) + glm::vec3(-6, 2, 0));
    ExpectNear(w.cam.GetNode().Position(), w.cam.State().Position);

    w.cam.Binding = CameraBinding::WorldSpace;
    w.cam.PositionDamping = 0.0f;
    w.Step();
    ExpectNear(w.cam.State().Position, glm::vec3(1, 0, 1) + glm::vec3(0, 2, -6));
}

TEST(VcamVirtualCamera, FollowingIsDampedAfterTheFirstUpdate) {
    Chase w;
    w.Step();
    ExpectNear(w.cam.State().Position, {0, 2, -6});  // the first update after enabling jumps
    w.player.GetNode().SetPosition({1, 0, 0});
    w.Step();
    ExpectNear(w.cam.State().Position, {Share(1.0f), 2, -6});
    // After the damping time, 1% of the gap is left.
    w.Step(7);
    // Eight steps of 0.125 s make up the 1 s damping time, so x has reached 1 - 0.01 = 0.99.
    EXPECT_NEAR(w.cam.State().Position.x, 0.99f, 1e-3f);

    w.cam.PositionDamping = 0.0f;
    w.player.GetNode().SetPosition({5, 0, 0});
    w.Step();
    ExpectNear(w.cam.State().Position, {5, 2, -6});
}

TEST(VcamVirtualCamera, AimIsDampedTowardTheLookAtPoint) {
    Chase w;
    w.cam.LookAtOffset = {0, 1, 0};
    w.Step();
    const glm::vec3 eye = w.cam.State().Position;
    ExpectNear(Forward(w.cam.State().Rotation), glm::normalize(glm::vec3(0, 1, 0) - eye));
    // The aim point jumps sideways: the camera turns part of the way this frame.
    w.cam.PositionDamping = 0.0f;
    // With no follow target the eye stays put, so the measured turn comes from aiming alone.
    w.cam.Follow = nullptr;
    const glm::quat before = w.cam.State().Rotation;
    w.player.GetNode().SetPosition({4, 0, 0});
    w.Step();
    const glm::quat wanted = engine::Mathf::LookRotation(glm::vec3(4, 1, 0) - eye);
    const float turned = engine::Mathf::Angle(before, w.cam.State().Rotation);
    // Share(0.5f) is 1 - 0.01^0.25, about 0.68 of the whole angle.
    EXPECT_NEAR(turned, engine::Mathf::Angle(before, wanted) * Share(0.5f), 0.05f);
    ExpectSameRotation(w.cam.GetNode().Rotation(), w.cam.State().Rotation);
}

TEST(VcamVirtualCamera, WithoutTargetsTheShotIsTheNodesPose) {
    VcamWorld w;
    VirtualCamera& cam = w.AddCamera("Still", {1, 2, 3}, 10, 55.0f, Euler(10, 20, 0));
    w.Step();
    ExpectNear(cam.State().Position, {1, 2, 3});
    ExpectSameRotation(cam.State().Rotation, Euler(10, 20, 0));
    EXPECT_FLOAT_EQ(cam.State().FieldOfView, 55.0f);
    // Moved by game code: the shot follows at once.
    cam.GetNode().SetPosition({4, 5, 6});
    w.Step();
    ExpectNear(w.Shown(), {4, 5, 6});
}

TEST(VcamVirtualCamera, TimeScaleZeroHoldsTheDampedFollowAndReenablingJumps) {
    Chase w;
    w.Step();
    w.world.GetClock().SetTimeScale(0.0f);
    w.player.GetNode().SetPosition({3, 0, 0});
    w.Step(4);
    ExpectNear(w.cam.State().Position, {0, 2, -6});
    // The clock is still stopped, so only the jump after enabling, not damping, can bring x to 3.
    w.cam.SetEnabled(false);
    w.cam.SetEnabled(true);
    w.Step();
    ExpectNear(w.cam.State().Position, {3, 2, -6});
}

TEST(VcamVirtualCamera, ADestroyedTargetLeavesTheCameraWhereItWas) {
    Chase w;
    w.Step();
    w.world.Destroy(&w.player);
    w.Step(2);
    ExpectNear(w.cam.State().Position, {0, 2, -6});
    EXPECT_FALSE(w.cam.Follow);
}
