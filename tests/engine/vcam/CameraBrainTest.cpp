/*
 * Runs a CameraBrain in a small test world and checks which virtual camera it shows and how it
 * blends between them. Tests change priorities, enable or disable cameras, step the world by fixed
 * frames, then compare the brain's node, field of view and blend state with values worked out by
 * hand. The frame that notices a switch starts the blend at weight 0, so Step(1 + n) means the
 * switch and then n frames of blending. Later tests interrupt, reverse, pause and orphan a running
 * blend, and the last one counts allocations.
 */
#include "engine/render/Camera.h"
#include "tests/engine/vcam/VcamTestWorld.h"
#include <utility>
#include <vector>

using engine::BlendDefinition;
using engine::BlendStyle;
using engine::CameraBrain;
using engine::CustomBlend;
using engine::Mathf::Euler;
using engine::VirtualCamera;
using engine::VirtualCameraBase;
using vcam_test::ExpectNear;
using vcam_test::ExpectSameRotation;
using vcam_test::kStep;
using vcam_test::VcamWorld;

namespace {

// A shown alone, B ready to take over with a higher priority; every blend linear over 1 s unless a test
// says otherwise.
struct TwoShots : VcamWorld {
    // A and B differ in position, field of view and heading, so the weight can be read from any of
    // them: half way is x = 5, 50 degrees of view and a heading of 45.
    VirtualCamera& a = AddCamera("A", {0, 0, 0}, 10, 40.0f);
    VirtualCamera& b = AddCamera("B", {10, 0, 0}, 10, 60.0f, Euler(0, 90, 0));

    // B is disabled before the first step, so A is the camera shown when a test begins.
    TwoShots() {
        brain.DefaultBlend = BlendDefinition(BlendStyle::Linear, 1.0f);
        b.SetEnabled(false);
        Step();
    }
    // B goes live in the next frame.
    void BringInB(int priority = 20) {
        // Any priority above A's 10 makes B win. The change shows only after the next Step.
        b.Priority = priority;
        b.SetEnabled(true);
    }
};

} // namespace

TEST(VcamBrain, TheFirstCameraIsShownAtOnce) {
    TwoShots w;
    EXPECT_EQ(w.brain.ActiveVirtualCamera(), &w.a);
    // The default blend is one second long, but with no earlier picture there is nothing to blend
    // from.
    EXPECT_FALSE(w.brain.IsBlending());
    ExpectNear(w.Shown(), {0, 0, 0});
    EXPECT_FLOAT_EQ(w.brain.OutputFieldOfView(), 40.0f);
}

TEST(VcamBrain, ALinearBlendMovesTheOutputEvenlyAndEndsOnTime) {
    TwoShots w;
    w.BringInB();
    w.Step();  // the switch: the blend starts at weight 0
    EXPECT_EQ(w.brain.ActiveVirtualCamera(), &w.b);
    ASSERT_TRUE(w.brain.IsBlending());
    ExpectNear(w.Shown(), {0, 0, 0});
    // A step is an eighth of a second, so eight frames after the switch make up the whole blend.
    for (int frame = 1; frame <= 8; ++frame) {
        w.Step();
        const float elapsed = static_cast<float>(frame * kStep);
        SCOPED_TRACE("elapsed " + std::to_string(elapsed));
        ExpectNear(w.Shown(), {10.0f * elapsed, 0, 0});
        EXPECT_NEAR(w.brain.OutputFieldOfView(), 40.0f + 20.0f * elapsed, 1e-4f);
        ExpectSameRotation(w.brainObject.GetNode().Rotation(), Euler(0, 90.0f * elapsed, 0));
        // On frame 8 the elapsed time is exactly 1, and the blend must already be over in that
        // frame rather than one later.
        EXPECT_EQ(w.brain.IsBlending(), elapsed < 1.0f);
        if (frame == 4) {
            auto info = w.brain.ActiveBlend();
            ASSERT_TRUE(info.has_value());
            EXPECT_EQ(info->From, &w.a);
            EXPECT_EQ(info->To, &w.b);
            EXPECT_FALSE(info->FromIsBlend);
            EXPECT_FLOAT_EQ(info->Elapsed, 0.5f);
            EXPECT_FLOAT_EQ(info->Duration, 1.0f);
            EXPECT_FLOAT_EQ(info->Weight, 0.5f);
            // Both ends count as live during the blend, including A, which has lost on priority.
            // Once the blend ends, A stops being live.
            EXPECT_TRUE(w.a.IsLive());
            EXPECT_TRUE(w.b.IsLive());
        }
    }
    EXPECT_FALSE(w.brain.ActiveBlend().has_value());
    EXPECT_FALSE(w.a.IsLive());
}

TEST(VcamBrain, TheRenderingCameraOnItsObjectGetsTheFieldOfView) {
    TwoShots w;
    auto& lens = w.brainObject.AddComponent<engine::Camera>();  // added after the brain started
    w.BringInB();
    w.Step(1 + 4);
    // Four frames give a weight of 0.5, so 40 and 60 mix to 50. The brain has to find this lens
    // although it did not exist when the brain started.
    EXPECT_FLOAT_EQ(lens.fieldOfView, 50.0f);
    w.Step(4);
    EXPECT_FLOAT_EQ(lens.fieldOfView, 60.0f);
}

TEST(VcamBrain, TheBlendCurveShapesTheWeight) {
    TwoShots w;
    w.brain.DefaultBlend = BlendDefinition(BlendStyle::HardIn, 1.0f);
    w.BringInB();
    w.Step(1 + 4);
    ExpectNear(w.Shown(), {10.0f * 0.125f, 0, 0});  // t^3 at 0.5
}

TEST(VcamBrain, CutsAndZeroDurationsSwitchInTheSameFrame) {
    // The first blend has a length but is a cut by style, and the second has a smooth style but no
    // length. Both must skip the frame at weight 0.
    for (BlendDefinition blend : {BlendDefinition(BlendStyle::Cut, 2.0f), BlendDefinition(BlendStyle::EaseInOut, 0.0f)}) {
        TwoShots w;
        w.brain.DefaultBlend = blend;
        w.BringInB();
        w.Step();
        EXPECT_FALSE(w.brain.IsBlending());
        ExpectNear(w.Shown(), {10, 0, 0});
        EXPECT_FLOAT_EQ(w.brain.OutputFieldOfView(), 60.0f);
    }
}

TEST(VcamBrain, TheBlendIsChosenAtTheSwitchAndKeptAfterwards) {
    TwoShots w;
    w.BringInB();
    w.Step(1 + 2);
    // Game code changes the default for the next switch; the running blend carries on.
    w.brain.DefaultBlend = BlendDefinition(BlendStyle::Cut, 0.0f);
    w.Step(2);
    ASSERT_TRUE(w.brain.IsBlending());
    // Two frames before the change and two after it add up to 0.5 s of the original one-second
    // blend.
    ExpectNear(w.Shown(), {5, 0, 0});
    w.b.SetEnabled(false);
    w.Step();
    ExpectNear(w.Shown(), {0, 0, 0});  // the new default: a cut back to A
}

TEST(VcamBrain, ACustomBlendForThePairBeatsTheDefault) {
    TwoShots w;
    w.brain.CustomBlends.push_back({"A", "B", BlendDefinition(BlendStyle::Cut, 0.0f)});
    w.BringInB();
    w.Step();
    ExpectNear(w.Shown(), {10, 0, 0});
    // The pair is directed: B back to A uses the default.
    w.b.SetEnabled(false);
    w.Step(1 + 4);
    // Half way through a one-second blend, which shows that the default was used and not the cut
    // listed for A to B.
    ExpectNear(w.Shown(), {5, 0, 0});
}

TEST(VcamBrain, AnyCameraMatchesEitherEnd) {
    {
        TwoShots w;
        w.brain.CustomBlends.push_back({std::string(CameraBrain::kAnyCamera), "B", BlendDefinition(BlendStyle::Linear, 0.5f)});
        w.BringInB();
        w.Step(1 + 2);
        // Two frames are 0.25 s, half of this entry's 0.5 s. The one-second default would only
        // have reached 2.5.
        ExpectNear(w.Shown(), {5, 0, 0});
    }
    {
        TwoShots w;
        w.brain.CustomBlends.push_back({"A", std::string(CameraBrain::kAnyCamera), BlendDefinition(BlendStyle::Cut, 0.0f)});
        w.BringInB();
        w.Step();
        ExpectNear(w.Shown(), {10, 0, 0});
    }
}

TEST(VcamBrain, ExactPairsWinOverWildcardsWhateverTheListOrder) {
    TwoShots w;
    const std::string any(CameraBrain::kAnyCamera);
    // Times tell the entries apart.
    w.brain.CustomBlends = {{any, any, BlendDefinition(BlendStyle::Linear, 1)},
                            {"A", any, BlendDefinition(BlendStyle::Linear, 2)},
                            {any, "B", BlendDefinition(BlendStyle::Linear, 3)},
                            {"A", "B", BlendDefinition(BlendStyle::Linear, 4)},
                            {"B", "A", BlendDefinition(BlendStyle::Linear, 5)}};
    // The list runs from general to exact, so a search that took the first match would return 1
    // here.
    EXPECT_FLOAT_EQ(w.brain.LookupBlend(&w.a, w.b).Time, 4);
    // Removes the current winner each time, from the back, so the indexes of the entries before it
    // stay valid. The order that comes out is exact pair, then a named target, then a named
    // source, then both wildcards, then the default.
    w.brain.CustomBlends.erase(w.brain.CustomBlends.begin() + 3);
    EXPECT_FLOAT_EQ(w.brain.LookupBlend(&w.a, w.b).Time, 3);
    w.brain.CustomBlends.erase(w.brain.CustomBlends.begin() + 2);
    EXPECT_FLOAT_EQ(w.brain.LookupBlend(&w.a, w.b).Time, 2);
    w.brain.CustomBlends.erase(w.brain.CustomBlends.begin() + 1);
    EXPECT_FLOAT_EQ(w.brain.LookupBlend(&w.a, w.b).Time, 1);
    w.brain.CustomBlends.erase(w.brain.CustomBlends.begin());
    EXPECT_FLOAT_EQ(w.brain.LookupBlend(&w.a, w.b).Time, w.brain.DefaultBlend.Time);
    EXPECT_FLOAT_EQ(w.brain.LookupBlend(&w.b, w.a).Time, 5);
    // With no camera before, only wildcard entries can match.
    EXPECT_FLOAT_EQ(w.brain.LookupBlend(nullptr, w.a).Time, w.brain.DefaultBlend.Time);
}

TEST(VcamBrain, SwitchingDuringABlendBlendsFromTheFrozenBlend) {
    TwoShots w;
    VirtualCamera& c = w.AddCamera("C", {0, 0, 10}, 30, 20.0f);
    c.SetEnabled(false);
    w.BringInB();
    w.Step(1 + 4);  // A -> B at weight 0.5: (5, 0, 0)
    c.SetEnabled(true);
    // C outranks B, so this is a switch frame: weight 0, with the picture staying where the
    // interrupted blend had brought it.
    w.Step();
    ExpectNear(w.Shown(), {5, 0, 0});
    auto info = w.brain.ActiveBlend();
    ASSERT_TRUE(info.has_value());
    EXPECT_TRUE(info->FromIsBlend);
    // The source is a mix of two cameras, so there is no single one to report. Check FromIsBlend
    // before using From.
    EXPECT_EQ(info->From, nullptr);
    EXPECT_EQ(info->To, &c);
    w.Step(4);
    // The interrupted blend stays at weight 0.5 (it would be at 0.75 had it kept running).
    ExpectNear(w.Shown(), {2.5f, 0, 5});
    // The frozen half holds (40 + 60) / 2 = 50 degrees, which is then mixed evenly with C's 20 to
    // give 35.
    EXPECT_NEAR(w.brain.OutputFieldOfView(), 0.5f * 50.0f + 0.5f * 20.0f, 1e-4f);
    EXPECT_TRUE(w.a.IsLive() && w.b.IsLive() && c.IsLive());
    // Its cameras still move: B steps away and the picture follows it by its weight.
    w.b.GetNode().SetPosition({14, 0, 0});
    w.Step();
    const float wc = 5 * static_cast<float>(kStep);
    // The frozen weight of 0.5 puts the source at x = 7 now that B is at 14. With C at 0.625 the
    // picture is (2.625, 0, 6.25).
    ExpectNear(w.Shown(), glm::vec3(7, 0, 0) * (1 - wc) + glm::vec3(0, 0, 10) * wc);
    w.Step(3);
    // Five frames had passed, so these three complete C's second. Only then are A and B released.
    EXPECT_FALSE(w.brain.IsBlending());
    ExpectNear(w.Shown(), {0, 0, 10});
    EXPECT_FALSE(w.a.IsLive() || w.b.IsLive());
}

TEST(VcamBrain, GoingBackToTheCameraBeingLeftTakesTheShareOfTimeAlreadySpent) {
    TwoShots w;
    w.BringInB();
    w.Step(1 + 4);  // half way from A to B
    w.b.SetEnabled(false);
    w.Step();
    auto info = w.brain.ActiveBlend();
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->To, &w.a);
    // Half of the way out had been covered, so the way back gets half of the one-second blend and
    // the camera does not crawl over the shorter distance.
    EXPECT_FLOAT_EQ(info->Duration, 0.5f);
    ExpectNear(w.Shown(), {5, 0, 0});
    w.Step(2);
    // Two frames are 0.25 s of the shortened 0.5 s, so half of the remaining 5 units are gone.
    ExpectNear(w.Shown(), {2.5f, 0, 0});
    w.Step(2);
    EXPECT_FALSE(w.brain.IsBlending());
    ExpectNear(w.Shown(), {0, 0, 0});
}

TEST(VcamBrain, OnlyASameOrLongerReturnBlendIsShortened) {
    struct Case { float returnTime; float expectedDuration; };
    // Half of a 1 s blend done when B goes away.
    const Case cases[] = {{1.0f, 0.5f}, {2.0f, 1.0f}, {0.5f, 0.5f}, {0.25f, 0.25f}};
    for (const Case& c : cases) {
        SCOPED_TRACE("return blend " + std::to_string(c.returnTime));
        TwoShots w;
        w.brain.CustomBlends.push_back({"B", "A", BlendDefinition(BlendStyle::Linear, c.returnTime)});
        w.BringInB();
        w.Step(1 + 4);
        w.b.SetEnabled(false);
        w.Step();
        auto info = w.brain.ActiveBlend();
        ASSERT_TRUE(info.has_value());
        EXPECT_FLOAT_EQ(info->Duration, c.expectedDuration);
    }
}

TEST(VcamBrain, ReturningToACameraThatIsNotTheOneBeingLeftIsNotShortened) {
    TwoShots w;
    VirtualCamera& c = w.AddCamera("C", {0, 0, 10}, 30);
    c.SetEnabled(false);
    w.BringInB();
    w.Step(1 + 4);
    c.SetEnabled(true);
    w.Step(1 + 2);
    // C leaves while a blend from the A -> B blend runs: back to B, which is no plain "from" camera.
    c.SetEnabled(false);
    w.Step();
    auto info = w.brain.ActiveBlend();
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->To, &w.b);
    // B was part of the frozen source but not its single starting camera, so the default's full
    // second applies.
    EXPECT_FLOAT_EQ(info->Duration, 1.0f);
}

TEST(VcamBrain, TimeScaleZeroFreezesTheBlendUnlessTheBrainIgnoresIt) {
    TwoShots w;
    w.BringInB();
    w.Step(1 + 2);
    w.world.GetClock().SetTimeScale(0.0f);
    w.Step(5);
    ASSERT_TRUE(w.brain.IsBlending());
    // Two frames had run before the clock stopped, and the five frames at scale 0 add nothing to
    // their 0.25 s.
    EXPECT_FLOAT_EQ(w.brain.ActiveBlend()->Elapsed, 0.25f);
    ExpectNear(w.Shown(), {2.5f, 0, 0});

    w.brain.IgnoreTimeScale = true;
    w.Step(2);
    // With the scale ignored, two frames count in full although the clock is still at zero: 0.25 +
    // 2 * 0.125.
    EXPECT_FLOAT_EQ(w.brain.ActiveBlend()->Elapsed, 0.5f);
    ExpectNear(w.Shown(), {5, 0, 0});

    // Slow motion slows the blend down in real time.
    w.brain.IgnoreTimeScale = false;
    w.world.GetClock().SetTimeScale(0.5f);
    w.Step(2);
    // At half speed two frames add only 0.125 s to the 0.5 s reached so far.
    EXPECT_FLOAT_EQ(w.brain.ActiveBlend()->Elapsed, 0.625f);
}

TEST(VcamBrain, ActivationIsAnnouncedWithTheNewAndTheOldCamera) {
    VcamWorld w;
    std::vector<std::pair<VirtualCameraBase*, VirtualCameraBase*>> seen;
    // Connected before any camera exists, so the very first activation, with no earlier camera, is
    // recorded too.
    w.brain.CameraActivated.Connect([&](VirtualCameraBase* now, VirtualCameraBase* before) { seen.emplace_back(now, before); });
    VirtualCamera& a = w.AddCamera("A", {0, 0, 0});
    w.Step();
    VirtualCamera& b = w.AddCamera("B", {1, 0, 0});
    // Three frames pass here but B appears once in the list: the signal marks the switch, not each
    // frame of the blend.
    w.Step(3);
    b.SetEnabled(false);
    w.Step();
    using Pair = std::pair<VirtualCameraBase*, VirtualCameraBase*>;
    EXPECT_EQ(seen, (std::vector<Pair>{{&a, nullptr}, {&b, &a}, {&a, &b}}));
}

TEST(VcamBrain, ADestroyedCameraIsBlendedFromItsLastPicture) {
    TwoShots w;
    w.BringInB();
    w.Step(1 + 4);
    // A is the camera being blended from. The reference w.a must not be used after this.
    w.world.Destroy(&w.a.GetGameObject());
    w.Step(2);
    ExpectNear(w.Shown(), {7.5f, 0, 0});
    ASSERT_TRUE(w.brain.ActiveBlend().has_value());
    // The brain keeps A's last picture but not the pointer, so listeners and callers are never
    // handed a destroyed camera.
    EXPECT_EQ(w.brain.ActiveBlend()->From, nullptr);
    w.Step(2);
    ExpectNear(w.Shown(), {10, 0, 0});
}

TEST(VcamBrain, WithNothingQueuedTheLastPictureStaysAndTheNextCameraBlendsFromIt) {
    TwoShots w;
    w.a.SetEnabled(false);
    w.Step(3);
    ExpectNear(w.Shown(), {0, 0, 0});
    // A is disabled but stays the active camera until another one takes over, so being active does
    // not imply being enabled.
    EXPECT_EQ(w.brain.ActiveVirtualCamera(), &w.a);
    w.BringInB();
    w.Step(1 + 4);
    ExpectNear(w.Shown(), {5, 0, 0});
}

TEST(VcamBrain, ABrainWithoutCamerasLeavesItsNodeAlone) {
    VcamWorld w;
    w.brainObject.GetNode().SetPosition({3, 4, 5});
    w.Step(2);
    // Code that reads the brain's output should check this first, since no camera has supplied a
    // picture yet.
    EXPECT_FALSE(w.brain.HasOutput());
    ExpectNear(w.Shown(), {3, 4, 5});
}

TEST(VcamBrain, SteadyFramesAllocateNothing) {
    if (!testing_support::CountingAvailable()) GTEST_SKIP() << "allocation counting is off in this build";
    VcamWorld w;
    engine::Input input;
    w.world.SetService<engine::Input>(&input);
    engine::GameObject& player = w.AddTarget("Player", {0, 0, 0});
    auto& rig = w.world.BaseScene().CreateObject("Rig").AddComponent<engine::FreeLookCamera>();
    rig.Follow = &player.GetNode();
    rig.LookAt = &player.GetNode();
    for (engine::PerlinNoise& n : rig.Noise) n.SetProfile(&engine::NoiseProfile::Handheld());
    VirtualCamera& focus = w.AddCamera("Focus", {5, 2, 5}, 5);
    focus.Follow = &player.GetNode();
    focus.LookAt = &player.GetNode();
    focus.Noise.SetProfile(&engine::NoiseProfile::Shake());
    // At 100 seconds the blend outlasts the 30 measured frames by far, so both cameras and the
    // mixing are at work in each of them.
    w.brain.DefaultBlend = BlendDefinition(BlendStyle::EaseInOut, 100.0f);
    // These frames run before the count starts, so one-time set-up work is kept out of the
    // measurement.
    w.Step(3);
    focus.Priority = 50;
    w.Step(3);  // a long blend runs through the measured frames
    ASSERT_TRUE(w.brain.IsBlending());
    input.SetAxis(engine::Input::MouseXAxis, engine::InputSource::Script, 1.0f);
    long allocations;
    {
        testing_support::CountAllocations count;
        for (int i = 0; i < 30; ++i) {
            // Moving the player gives the following and aiming code real work in each frame.
            player.GetNode().SetPosition({0.1f * static_cast<float>(i), 0, 0});
            w.Step();
        }
        // Read while the counter is still in scope, and compared after it has gone, so the test
        // macros do not add to the count.
        allocations = count.Count();
    }
    EXPECT_EQ(allocations, 0);
    // The world holds only a pointer to input, and input, declared later, is destroyed before the
    // world. Clearing the service keeps that pointer from outliving it.
    w.world.SetService<engine::Input>(nullptr);
}
