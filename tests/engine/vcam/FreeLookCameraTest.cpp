/*
 * Steps a FreeLookCamera in a small world and compares its place and rotation with values worked
 * out from its orbits. The vertical axis picks a point on a spline through three orbits, the
 * horizontal axis turns that point about the target, and damping lets the centre trail a moving
 * target. A test sets fields first, calls Step, then reads State(), as the results show up only
 * after a frame. The expected numbers rest on a frame of 0.125 s (kStep).
 */
#include "tests/engine/vcam/VcamTestWorld.h"
#include "tests/support/Probe.h"

using engine::FreeLookCamera;
using engine::Input;
using engine::Mathf::Euler;
using vcam_test::ExpectNear;
using vcam_test::ExpectSameRotation;
using vcam_test::kStep;
using vcam_test::VcamWorld;

namespace {

// A rig around a player standing at (1, 0, 2), with its axes unbound so tests drive them.
struct Rig : VcamWorld {
    engine::GameObject& player = AddTarget("Player", {1, 0, 2});
    FreeLookCamera& rig = world.BaseScene().CreateObject("MainCamera").AddComponent<FreeLookCamera>();

    // Zero damping puts the camera at its exact place within the same step, so positions can be
    // compared directly. With the axis names cleared, an InputAxisValue set by a test is not
    // overwritten by named input.
    Rig() {
        rig.Follow = &player.GetNode();
        rig.LookAt = &player.GetNode();
        rig.PositionDamping = 0.0f;
        rig.m_XAxis.InputAxisName.clear();
        rig.m_YAxis.InputAxisName.clear();
    }
    glm::vec3 Target() const { return player.GetNode().Position(); }
};

// Heading 0 looks along +Z, so the radius goes to -Z: the default middle orbit (height 2.5, radius
// 3) gives (0, 2.5, -3).
glm::vec3 OrbitOffset(const engine::Orbit& o) { return {0, o.Height, -o.Radius}; }

} // namespace

TEST(VcamFreeLook, TheVerticalAxisPutsTheCameraOnTheBottomMiddleAndTopOrbit) {
    struct Case { float vertical; int orbit; };
    const Case cases[] = {{0.0f, FreeLookCamera::BottomRig}, {0.5f, FreeLookCamera::MiddleRig}, {1.0f, FreeLookCamera::TopRig}};
    for (const Case& c : cases) {
        SCOPED_TRACE("vertical " + std::to_string(c.vertical));
        // A new rig for each case keeps the axis and camera state of the last one out of the
        // result.
        Rig w;
        w.rig.m_YAxis.Value = c.vertical;
        w.Step();
        // For vertical 0.5 this is (1, 0, 2) + (0, 2.5, -3) = (1, 2.5, -1).
        const glm::vec3 expected = w.Target() + OrbitOffset(w.rig.m_Orbits[static_cast<size_t>(c.orbit)]);
        ExpectNear(w.rig.State().Position, expected);
        ExpectNear(w.Shown(), expected);
        // It aims at the look-at target.
        ExpectSameRotation(w.rig.State().Rotation, engine::Mathf::LookRotation(w.Target() - expected), 0.05f);
    }
}

TEST(VcamFreeLook, DefaultOrbitsAreTheDesignedOnes) {
    // Built without a world or object, so the values are the bare member defaults. Index 0 is the
    // top orbit, 1 the middle and 2 the bottom, while the vertical axis runs the other way, from 0
    // at the bottom to 1 at the top.
    FreeLookCamera rig;
    EXPECT_FLOAT_EQ(rig.m_Orbits[0].Height, 4.5f);
    EXPECT_FLOAT_EQ(rig.m_Orbits[0].Radius, 1.75f);
    EXPECT_FLOAT_EQ(rig.m_Orbits[1].Height, 2.5f);
    EXPECT_FLOAT_EQ(rig.m_Orbits[1].Radius, 3.0f);
    EXPECT_FLOAT_EQ(rig.m_Orbits[2].Height, 0.4f);
    EXPECT_FLOAT_EQ(rig.m_Orbits[2].Radius, 1.3f);
    EXPECT_EQ(rig.Priority, 10);
    EXPECT_EQ(rig.m_XAxis.InputAxisName, "Mouse X");
    EXPECT_TRUE(rig.m_XAxis.InvertInput && rig.m_XAxis.Wrap);
    EXPECT_EQ(rig.m_YAxis.InputAxisName, "Mouse Y");
    EXPECT_FALSE(rig.m_YAxis.Wrap);
    EXPECT_FLOAT_EQ(rig.m_YAxis.Value, 0.5f);
    EXPECT_FLOAT_EQ(rig.m_XAxis.Value, 0.0f);
}

TEST(VcamFreeLook, TheSplineBendsBetweenOrbitsAndPassesTheMiddleSmoothly) {
    FreeLookCamera rig;
    const glm::vec3 bottom = OrbitOffset(rig.m_Orbits[2]), middle = OrbitOffset(rig.m_Orbits[1]);
    rig.SplineCurvature = 0.0f;
    // Vertical 0.25 is halfway from bottom to middle. With no curvature that is the plain average
    // of (0, 0.4, -1.3) and (0, 2.5, -3), which is (0, 1.45, -2.15).
    ExpectNear(rig.SplinePoint(0.25f), 0.5f * (bottom + middle));
    rig.SplineCurvature = 0.2f;
    const glm::vec3 bent = rig.SplinePoint(0.25f);
    EXPECT_GT(glm::length(bent - 0.5f * (bottom + middle)), 0.01f) << "a curvature leaves the straight line";
    // One direction through the middle orbit, from both sides.
    const float h = 1e-3f;
    // One-sided slopes just below and just above 0.5. If the two spline halves met at a corner,
    // the camera's path would kink at the middle orbit and these would differ.
    const glm::vec3 below = (rig.SplinePoint(0.5f) - rig.SplinePoint(0.5f - h)) / h;
    const glm::vec3 above = (rig.SplinePoint(0.5f + h) - rig.SplinePoint(0.5f)) / h;
    ExpectNear(below, above, 0.05f);
    // Clamped outside [0, 1].
    ExpectNear(rig.SplinePoint(-1.0f), bottom);
    ExpectNear(rig.SplinePoint(2.0f), OrbitOffset(rig.m_Orbits[0]));
}

TEST(VcamFreeLook, TheHeadingTurnsThePositionAboutTheTarget) {
    Rig w;
    w.rig.m_XAxis.Value = 90.0f;
    w.Step();
    const engine::Orbit& middle = w.rig.m_Orbits[1];
    // Heading 90 looks along +X, so the camera stands on the -X side.
    ExpectNear(w.rig.State().Position, w.Target() + glm::vec3(-middle.Radius, middle.Height, 0));

    // Locked to the target's heading, heading 0 stays behind the target.
    w.rig.Binding = engine::CameraBinding::LockToTargetWithWorldUp;
    w.rig.m_XAxis.Value = 0.0f;
    // Yaw -90 makes the target face -X, so behind it is +X. The offset changes sign against the
    // first half although the heading axis went back to 0.
    w.player.GetNode().SetRotation(Euler(0, -90, 0));
    w.Step();
    ExpectNear(w.rig.State().Position, w.Target() + glm::vec3(middle.Radius, middle.Height, 0));
}

TEST(VcamFreeLook, InputOrbitsTheCameraAtTheRampedSpeed) {
    Rig w;
    // With no ramp, full speed is reached in the first frame: 0.5 of 300 degrees per second,
    // inverted, is -150, and two frames of 0.125 s give -37.5.
    w.rig.m_XAxis.AccelTime = 0.0f;
    w.rig.m_XAxis.InputAxisValue = 0.5f;  // inverted: heading goes down at 150 degrees per second
    w.Step(2);
    EXPECT_FLOAT_EQ(w.rig.m_XAxis.Value, -37.5f);
    // The position already uses this frame's heading, so the axes have to move before the camera
    // is placed.
    ExpectNear(w.rig.State().Position, w.Target() + Euler(0, -37.5f, 0) * w.rig.SplinePoint(0.5f));
    w.rig.m_YAxis.InputAxisValue = 1.0f;
    w.rig.m_YAxis.AccelTime = 0.0f;
    w.Step();
    // Full input moves the vertical axis by 2 per second: 0.5 + 2 * 0.125 = 0.75.
    EXPECT_FLOAT_EQ(w.rig.m_YAxis.Value, 0.75f);
}

TEST(VcamFreeLook, ABoundAxisFollowsTheNamedInputUntilTheNameIsCleared) {
    Rig w;
    Input input;
    w.world.SetService<Input>(&input);
    w.rig.m_YAxis.InputAxisName = "Mouse Y";
    w.rig.m_YAxis.AccelTime = 0.0f;
    input.SetAxis(Input::MouseYAxis, engine::InputSource::Mouse, 1.0f);
    // Had this value been used, the axis would have ended at 0.25 instead of 0.75.
    w.rig.m_YAxis.InputAxisValue = -1.0f;  // overwritten
    w.Step();
    EXPECT_FLOAT_EQ(w.rig.m_YAxis.InputAxisValue, 1.0f);
    EXPECT_FLOAT_EQ(w.rig.m_YAxis.Value, 0.75f);

    // The camera manager's way: clear the name, then write the value itself.
    w.rig.m_YAxis.InputAxisName.clear();
    w.rig.m_YAxis.InputAxisValue = -1.0f;
    // The axis is still moving up at full speed. Without this, the turn to -1 would first have to
    // slow down, and one frame would not bring 0.75 back to 0.5.
    w.rig.m_YAxis.DecelTime = 0.0f;
    w.Step();
    EXPECT_FLOAT_EQ(w.rig.m_YAxis.InputAxisValue, -1.0f);
    EXPECT_FLOAT_EQ(w.rig.m_YAxis.Value, 0.5f);
    // input is declared after w and so is destroyed first. Clearing the service keeps the world
    // from holding a pointer to a dead object.
    w.world.SetService<Input>(nullptr);
}

TEST(VcamFreeLook, AxesMoveOnceAFrameEvenWhenGameCodeAsksToo) {
    Rig w;
    w.rig.m_XAxis.AccelTime = 0.0f;
    w.rig.m_XAxis.InvertInput = false;
    w.rig.m_XAxis.InputAxisValue = 1.0f;
    auto& early = w.world.BaseScene().CreateObject("Early").AddComponent<testing_support::Probe>();
    // Moves the axes from a game script in the same frame as the rig's own update. If both calls
    // counted, the heading would reach 75 instead of 37.5.
    early.onUpdate = [&](testing_support::Probe&) { w.rig.UpdateAxes(static_cast<float>(kStep)); };
    w.Step();
    EXPECT_FLOAT_EQ(w.rig.m_XAxis.Value, 37.5f) << "300 degrees per second for one frame, not two";
}

TEST(VcamFreeLook, DampingLetsTheCentreLagAMovingTargetButNeverTheOrbit) {
    Rig w;
    w.rig.PositionDamping = 1.0f;
    // This first step has to land on the target with no lag, since the expected position below
    // adds only the lag of the later move.
    w.Step();
    const glm::vec3 start = w.rig.State().Position;
    w.player.GetNode().SetPosition(w.Target() + glm::vec3(1, 0, 0));
    w.Step();
    // The share of the gap closed in one frame, where 1% of it is left after the damping time. For
    // 0.125 s and a damping of 1 s, 0.01^0.125 is about 0.562, so the centre covers about 0.438 of
    // the 1 unit move.
    const float share = 1.0f - std::pow(0.01f, static_cast<float>(kStep) / 1.0f);
    ExpectNear(w.rig.State().Position, start + glm::vec3(share, 0, 0));
}

TEST(VcamFreeLook, TimeScaleZeroHoldsTheAxes) {
    Rig w;
    w.rig.m_XAxis.InputAxisValue = 1.0f;
    // Set before the first step, so neither heading nor speed can build up. A leftover speed would
    // make the camera drift once time runs again.
    w.world.GetClock().SetTimeScale(0.0f);
    w.Step(3);
    EXPECT_FLOAT_EQ(w.rig.m_XAxis.Value, 0.0f);
    EXPECT_FLOAT_EQ(w.rig.m_XAxis.Speed(), 0.0f);
}
