/*
 * Checks the noise function on its own, then the shake it gives to virtual cameras. Each frame
 * adds frame time times FrequencyGain to a noise time, a profile is sampled at that time, and the
 * offsets, scaled by AmplitudeGain, are applied to the camera's state. The random phases are drawn
 * at first use from the shared generator, so tests that compare two shakes seed it before each
 * one. The expected noise times rest on a frame of 0.125 s.
 */
#include "tests/engine/vcam/VcamTestWorld.h"
#include <cmath>
#include <nlohmann/json.hpp>

using engine::NoiseProfile;
using engine::PerlinNoise;
using engine::VirtualCamera;
using engine::Mathf::Euler;
using vcam_test::ExpectNear;
using vcam_test::ExpectSameRotation;
using vcam_test::kStep;
using vcam_test::VcamWorld;

TEST(VcamNoise, PerlinNoiseIsHalfOnTheLatticeBoundedSmoothAndVaried) {
    float low = 1.0f, high = 0.0f;
    for (int i = -20; i <= 20; ++i)
        for (int j = -3; j <= 3; ++j) EXPECT_FLOAT_EQ(PerlinNoise::Noise(static_cast<float>(i), static_cast<float>(j)), 0.5f);
    // The walk covers 20 units in steps of 0.001, so a largest step under 0.005 means a slope
    // below 5 per unit, also where one cell meets the next.
    float largestStep = 0.0f;
    // A y between whole numbers keeps the walk off the lattice points, where the noise is 0.5 and
    // would say little about its range.
    float previous = PerlinNoise::Noise(0.0f, 0.37f);
    for (int i = 1; i <= 20000; ++i) {
        const float x = static_cast<float>(i) * 0.001f;
        const float n = PerlinNoise::Noise(x, 0.37f);
        ASSERT_GE(n, 0.0f);
        ASSERT_LE(n, 1.0f);
        low = std::min(low, n);
        high = std::max(high, n);
        largestStep = std::max(largestStep, std::abs(n - previous));
        previous = n;
    }
    EXPECT_LT(largestStep, 0.005f) << "no jumps between cells";
    EXPECT_GT(high - low, 0.3f) << "it wanders over a good part of its range";
    // Along the y = 0 line it is still noise (the camera channels read it there).
    EXPECT_NE(PerlinNoise::Noise(0.5f, 0.0f), PerlinNoise::Noise(1.5f, 0.0f));
    // Halfway between lattice points the value has to leave 0.5, or a channel read along y = 0
    // would never move.
    EXPECT_NE(PerlinNoise::Noise(0.5f, 0.0f), 0.5f);
    // Repeats every 256 units (up to the rounding of the larger coordinate).
    EXPECT_NEAR(PerlinNoise::Noise(3.3f, 1.7f), PerlinNoise::Noise(3.3f + 256.0f, 1.7f), 1e-4f);
    EXPECT_NEAR(PerlinNoise::Noise(3.3f, 1.7f), PerlinNoise::Noise(3.3f, 1.7f + 256.0f), 1e-4f);
}

TEST(VcamNoise, TheShakeMovesAlongTheCamerasOwnAxesAndTurnsAfterItsRotation) {
    engine::CameraState s;
    s.Position = {1, 2, 3};
    s.Rotation = Euler(0, 90, 0);
    PerlinNoise::Apply(s, {1, 0, 0}, {0, 10, 0});
    ExpectNear(s.Position, {1, 2, 2});  // the camera's right is world -Z
    ExpectSameRotation(s.Rotation, Euler(0, 100, 0));

    // The case above turns twice about the same axis, where order makes no difference. Pitch after
    // yaw does tell the orders apart, and the last check makes sure that the two results differ by
    // more than a degree.
    engine::CameraState pitched;
    pitched.Rotation = Euler(0, 90, 0);
    PerlinNoise::Apply(pitched, {0, 0, 0}, {10, 0, 0});
    ExpectSameRotation(pitched.Rotation, Euler(0, 90, 0) * Euler(10, 0, 0));
    EXPECT_GT(engine::Mathf::Angle(pitched.Rotation, Euler(10, 0, 0) * Euler(0, 90, 0)), 1.0f);
}

namespace {
// A camera at (0, 1, 0) with no rotation and nothing to follow, so whatever takes its state off
// that pose is the shake.
struct ShakyShot : VcamWorld {
    VirtualCamera& cam = AddCamera("Shaky", {0, 1, 0});
    ShakyShot() { cam.Noise.SetProfile(&NoiseProfile::Shake()); }
    bool Shaken() const {
        const auto& s = cam.State();
        return glm::length(s.Position - glm::vec3(0, 1, 0)) > 1e-4f || engine::Mathf::Angle(s.Rotation, glm::quat(1, 0, 0, 0)) > 1e-3f;
    }
};
} // namespace

TEST(VcamNoise, ZeroAmplitudeRemovesTheShakeWhileNoiseTimeRuns) {
    ShakyShot w;
    w.Step(2);
    EXPECT_TRUE(w.Shaken());
    EXPECT_FLOAT_EQ(w.cam.Noise.NoiseTime(), 0.25f);
    w.cam.Noise.AmplitudeGain = 0.0f;
    w.Step(3);
    EXPECT_FALSE(w.Shaken());
    // The tolerance is zero because an amplitude of 0 must leave the position exactly as it was,
    // not merely close.
    ExpectNear(w.Shown(), {0, 1, 0}, 0.0f);
    // All five frames count, 5 * 0.125 = 0.625, including the three without visible shake.
    EXPECT_FLOAT_EQ(w.cam.Noise.NoiseTime(), 0.625f);
    w.cam.Noise.AmplitudeGain = 1.0f;
    w.Step();
    EXPECT_TRUE(w.Shaken());
}

TEST(VcamNoise, FrequencyGainScalesNoiseTime) {
    ShakyShot w;
    w.cam.Noise.FrequencyGain = 10.0f;
    w.Step(2);
    EXPECT_FLOAT_EQ(w.cam.Noise.NoiseTime(), 2.5f);
    w.cam.Noise.FrequencyGain = 0.5f;
    w.Step(2);
    // The gain scales each frame's addition, not the total: 2 * 0.125 * 10 = 2.5, then 2 * 0.125 *
    // 0.5 = 0.125 more. Applying the new gain to all the time so far would make the noise jump
    // back.
    EXPECT_FLOAT_EQ(w.cam.Noise.NoiseTime(), 2.625f);
}

TEST(VcamNoise, TheSameNoiseTimeGivesTheSameShakeWhateverTheGainThatGotThere) {
    // Same random phases for both (drawn at first use), different frequency gains.
    engine::CameraState fast, slow;
    {
        engine::Mathf::SeedRandom(1234);
        ShakyShot w;
        w.cam.Noise.FrequencyGain = 2.0f;
        // Four frames at gain 2 and eight frames at gain 1 both reach a noise time of 1.
        w.Step(4);
        fast = w.cam.State();
        EXPECT_FLOAT_EQ(w.cam.Noise.NoiseTime(), 1.0f);
    }
    {
        // The same seed again, as the first shot has already drawn from the shared generator and a
        // second draw would give other phases.
        engine::Mathf::SeedRandom(1234);
        ShakyShot w;
        w.Step(8);
        slow = w.cam.State();
        EXPECT_FLOAT_EQ(w.cam.Noise.NoiseTime(), 1.0f);
    }
    ExpectNear(fast.Position, slow.Position, 1e-6f);
    ExpectSameRotation(fast.Rotation, slow.Rotation, 1e-3f);
}

TEST(VcamNoise, TimeScaleZeroFreezesTheShake) {
    ShakyShot w;
    w.Step(2);
    // A copy, since State() would show the later frames too if it were held by reference.
    const engine::CameraState before = w.cam.State();
    w.world.GetClock().SetTimeScale(0.0f);
    w.Step(3);
    EXPECT_FLOAT_EQ(w.cam.Noise.NoiseTime(), 0.25f);
    ExpectNear(w.cam.State().Position, before.Position, 0.0f);
}

TEST(VcamNoise, AmplitudeGainScalesTheOffsetLinearly) {
    PerlinNoise one;
    one.SetProfile(&NoiseProfile::Handheld());
    one.SetNoiseTime(3.7f);
    // Copied before either has been sampled, so each still draws its own phases. Hence the seeding
    // before both Sample calls below.
    PerlinNoise three = one;
    three.AmplitudeGain = 3.0f;
    glm::vec3 p1, r1, p3, r3;
    engine::Mathf::SeedRandom(99);  // the same phases for both
    one.Sample(p1, r1);
    engine::Mathf::SeedRandom(99);
    three.Sample(p3, r3);
    ExpectNear(p3, 3.0f * p1, 1e-6f);
    ExpectNear(r3, 3.0f * r1, 1e-5f);
    EXPECT_GT(glm::length(r1), 0.0f);
    PerlinNoise none;
    none.SetNoiseTime(3.7f);
    // p1 and r1 still hold the values from above, so this also shows that a noise without a
    // profile writes zeros rather than leaving its outputs alone.
    none.Sample(p1, r1);
    ExpectNear(p1, {0, 0, 0}, 0.0f);
    ExpectNear(r1, {0, 0, 0}, 0.0f);
}

TEST(VcamNoise, OnlyTheRigsAroundTheVerticalPlaceShakeTheFreeLook) {
    VcamWorld w;
    engine::GameObject& player = w.AddTarget("Player", {0, 0, 0});
    auto& rig = w.world.BaseScene().CreateObject("Rig").AddComponent<engine::FreeLookCamera>();
    rig.Follow = &player.GetNode();
    rig.LookAt = &player.GetNode();
    rig.m_XAxis.InputAxisName.clear();
    rig.m_YAxis.InputAxisName.clear();
    // The top rig is left without a profile, so the amount of shake shows how far the other two
    // are weighted in.
    rig.RigNoise(engine::FreeLookCamera::MiddleRig).SetProfile(&NoiseProfile::Shake());
    rig.RigNoise(engine::FreeLookCamera::BottomRig).SetProfile(&NoiseProfile::Shake());
    rig.m_YAxis.Value = 1.0f;  // all top, and the top rig has no noise
    w.Step();
    ExpectNear(rig.State().Position, rig.SplinePoint(1.0f), 1e-5f);
    // Vertical 0.75 lies halfway between middle (0.5) and top (1), so the middle rig's shake comes
    // through in part.
    rig.m_YAxis.Value = 0.75f;  // half top, half middle
    w.Step();
    EXPECT_GT(glm::length(rig.State().Position - rig.SplinePoint(0.75f)), 1e-4f);
    // Every rig's noise time runs, weighted in or not.
    for (int r = 0; r < 3; ++r) EXPECT_FLOAT_EQ(rig.RigNoise(r).NoiseTime(), 0.25f);
}

TEST(VcamNoise, DesignerFormNamesABuiltInProfile) {
    PerlinNoise n;
    engine::ReadContext ctx;
    ASSERT_TRUE(engine::FieldCodec<PerlinNoise>::Read(
        nlohmann::json::parse(R"({"Profile": "Handheld", "AmplitudeGain": 0.1})"), n, ctx)) << ctx.Error();
    EXPECT_EQ(n.Profile(), &NoiseProfile::Handheld());
    EXPECT_FLOAT_EQ(n.AmplitudeGain, 0.1f);
    EXPECT_FLOAT_EQ(n.FrequencyGain, 1.0f);
    engine::ReadContext none;
    // n still holds Handheld from the first read, so the null below shows that "None" clears a
    // profile and is not just the default left in place.
    ASSERT_TRUE(engine::FieldCodec<PerlinNoise>::Read(nlohmann::json::parse(R"({"Profile": "None"})"), n, none));
    EXPECT_EQ(n.Profile(), nullptr);
    engine::ReadContext bad;
    EXPECT_FALSE(engine::FieldCodec<PerlinNoise>::Read(nlohmann::json::parse(R"({"Profile": "Earthquake"})"), n, bad));
    EXPECT_NE(bad.Error().find("Handheld"), std::string::npos) << "lists the known profiles: " << bad.Error();
}
