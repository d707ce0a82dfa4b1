/*
 * Drives an animator through world frames and checks its parameters, blending, fades, transitions,
 * callbacks, layers, root motion, timing, lifecycle and loading from scene data. A test typically
 * builds a rig, sets parameters or requests states, runs frames and then reads state infos and
 * node poses. Requests are applied by the next frame's animation step, so their results are read
 * after a frame. The first evaluation only enters the start state: after n frames its time has
 * moved n - 1 steps. The clips put the body at known x positions (Idle 0, Walk 1, Run 4, Wave 5),
 * so a pose reveals the blend weights.
 */
#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/World.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/SceneLoader.h"
#include "tests/engine/anim/AnimTestRig.h"
#include "tests/support/Probe.h"
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using anim_test::Rig;
using engine::Animator;

namespace {

constexpr double kDt = 0.125; // exact in binary, so sums of frame times hit durations exactly

glm::vec3 Yaw(float degrees) { return {0.0f, degrees, 0.0f}; }

// Degrees between the tail's rest rotation (identity) and its current local one. The axis of the
// turn is not part of the result.
float TailYaw(const Rig& rig) {
    return engine::Mathf::Angle(glm::quat(1, 0, 0, 0), rig.tail.GetNode().LocalRotation());
}

/// Collects what the journal behaviours note while it lives.
struct JournalScope {
    // Declare it before the rig: the first enter is then noted, and the list outlives the
    // behaviours that write to it. Scopes must not be nested, since the end of one detaches the
    // journal altogether.
    JournalScope() { anim_test::g_Journal = &entries; }
    ~JournalScope() { anim_test::g_Journal = nullptr; }
    std::vector<std::string> entries;
};

} // namespace

// ---------------------------------------------------------------- parameters

TEST(AnimParameters, DampedSetterMatchesMeasuredSteps) {
    Rig rig;
    const int forward = Animator::StringToHash("Forward");
    // One call from 0 toward 1 at dt = 0.02: the measured steps this setter must reproduce (values as
    // quoted, with the tolerance of their rounding).
    struct Case {
        float dampTime, expected, tolerance;
    };
    // The values fit a step of dt / (dampTime + dt) of the remaining distance: 0.02 / 1.02 =
    // 0.0196, 0.02 / 0.03 = 0.667, 0.02 / 0.021 = 0.952.
    const Case cases[] = {{1.0f, 0.0196f, 0.0001f}, {0.01f, 0.66f, 0.01f}, {0.001f, 0.95f, 0.01f}, {0.0001f, 0.99f, 0.01f}};
    for (const Case& c : cases) {
        // The undamped setter puts the value back to 0, so each case measures a single step from
        // the same start.
        rig.animator.SetFloat(forward, 0.0f);
        rig.animator.SetFloat(forward, 1.0f, c.dampTime, 0.02f);
        EXPECT_NEAR(rig.animator.GetFloat(forward), c.expected, c.tolerance) << "dampTime " << c.dampTime;
    }
}

TEST(AnimParameters, DampedSetterIsAMemorylessStepPerCall) {
    Rig rig;
    const int forward = Animator::StringToHash("Forward");
    rig.animator.SetFloat(forward, 0.0f);
    rig.animator.SetFloat(forward, 1.0f, 1.0f, 0.02f);
    rig.animator.SetFloat(forward, 1.0f, 1.0f, 0.02f);
    // Each call covers the share k of what is left, so (1 - k) squared remains after two calls:
    // about 0.0388 has been covered.
    const float k = 0.02f / 1.02f;
    EXPECT_NEAR(rig.animator.GetFloat(forward), 1.0f - (1.0f - k) * (1.0f - k), 1e-6f) << "two calls, two steps";

    // No velocity is carried over: aiming at the current value holds it (a spring would overshoot).
    const float held = rig.animator.GetFloat(forward);
    rig.animator.SetFloat(forward, held, 0.1f, 0.02f);
    EXPECT_FLOAT_EQ(rig.animator.GetFloat(forward), held);

    rig.animator.SetFloat(forward, 0.7f, 0.5f, 0.0f);
    EXPECT_FLOAT_EQ(rig.animator.GetFloat(forward), held) << "a zero delta does not move it";
    rig.animator.SetFloat(forward, 0.7f, 0.0f, 0.02f);
    EXPECT_FLOAT_EQ(rig.animator.GetFloat(forward), 0.7f) << "no damping time sets the value";
}

TEST(AnimParameters, TypedAccessAndUnknownNamesWarnOnce) {
    Rig rig;
    engine::Log::ClearHistory();
    EXPECT_TRUE(rig.animator.GetBool("OnGround")) << "defaults come from the controller file";
    rig.animator.SetInteger("Mood", 3);
    EXPECT_EQ(rig.animator.GetInteger("Mood"), 3);
    rig.animator.SetFloat("Mood", 1.0f); // wrong type: ignored
    EXPECT_EQ(rig.animator.GetInteger("Mood"), 3);
    // Three writes and the read below use the same unknown name, yet together they may add only
    // one warning. The read falls back to 0.
    for (int i = 0; i < 3; ++i) rig.animator.SetFloat("Nope", 1.0f);
    EXPECT_EQ(rig.animator.GetFloat("Nope"), 0.0f);
    EXPECT_EQ(engine::Log::Count(engine::LogLevel::Warning), 2) << "one for the mismatch, one for the unknown name";
    EXPECT_TRUE(rig.animator.HasParameter(Animator::StringToHash("Hop")));
    EXPECT_FALSE(rig.animator.HasParameter(Animator::StringToHash("Nope")));
}

// ---------------------------------------------------------------- blend trees

TEST(AnimBlendTree, OneDimensionalWeightsAtAndBetweenThresholds) {
    // Idle at 0 puts the body at x = 0, Walk at 0.5 at x = 1, Run at 1 at x = 4 (listed out of order in
    // the file): the body's x shows the weights.
    struct Case {
        float forward, bodyX, length;
    };
    // At 0.75 Walk and Run share equally: x = 0.5 x 1 + 0.5 x 4 = 2.5, length = 0.5 x 1 + 0.5 x
    // 0.5 = 0.75 s. At 0.9 Run has 0.8 of the weight: x = 3.4 and length 0.6 s. Values past the
    // ends hold the end clip.
    const Case cases[] = {
        {-1.0f, 0.0f, 1.0f},  {0.0f, 0.0f, 1.0f},  {0.25f, 0.5f, 1.0f}, {0.5f, 1.0f, 1.0f},
        {0.75f, 2.5f, 0.75f}, {0.9f, 3.4f, 0.6f},  {1.0f, 4.0f, 0.5f},  {3.0f, 4.0f, 0.5f},
    };
    for (const Case& c : cases) {
        Rig rig;
        rig.animator.SetFloat("Forward", c.forward);
        rig.Frames(2, kDt);
        EXPECT_NEAR(rig.BodyX(), c.bodyX, 1e-5f) << "Forward " << c.forward;
        EXPECT_NEAR(rig.animator.GetCurrentAnimatorStateInfo(0).length, c.length, 1e-5f)
            << "a tree lasts its clips' lengths by weight, Forward " << c.forward;
    }
}

TEST(AnimBlendTree, WeightsFollowTheParameterEveryFrame) {
    Rig rig;
    rig.Frames(1, kDt);
    EXPECT_NEAR(rig.BodyX(), 0.0f, 1e-6f);
    rig.animator.SetFloat("Forward", 0.5f);
    // One frame is enough: the weights are taken from the parameter as it stands, with no
    // smoothing of their own.
    rig.Frames(1, kDt);
    EXPECT_NEAR(rig.BodyX(), 1.0f, 1e-6f);
}

TEST(AnimBlendTree, TwoDimensionalTreeWithANestedTree) {
    // Body x: Idle 0, Walk 1, Run 4. Centre Idle, Walk ahead, Run to the right, and to the left a 1D tree
    // on Forward from Idle to Run.
    struct Case {
        float turn, forward, bodyX;
    };
    // With turn -0.5 and forward 0.5, Walk and the nested tree have half each. Inside the nested
    // tree Forward 0.5 gives Run half again, so x = 0.5 x 1 + 0.5 x 2 = 1.5. With turn -1 and
    // forward 0 the nested tree shows only Idle, hence 0.
    const Case cases[] = {
        {0.0f, 0.0f, 0.0f},   {0.2f, 0.2f, 0.2f * 1 + 0.2f * 4}, {0.0f, 1.0f, 1.0f},
        {1.0f, 0.0f, 4.0f},   {-0.5f, 0.5f, 0.5f * 1 + 0.5f * (0.5f * 4)}, {-1.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        Rig rig("Steer");
        rig.animator.SetFloat("Turn", c.turn);
        rig.animator.SetFloat("Forward", c.forward);
        rig.Frames(2, kDt);
        EXPECT_NEAR(rig.BodyX(), c.bodyX, 1e-5f) << c.turn << ", " << c.forward;
    }
    // The nested Run plays at half speed: twice as long, 1 s, like Idle beside it.
    Rig rig("Steer");
    rig.animator.SetFloat("Turn", -1.0f);
    // Idle and the slowed Run have half each, 0.5 x 1 + 0.5 x 1 = 1 s. Without the child's speed
    // the length would be 0.75 s.
    rig.animator.SetFloat("Forward", 0.5f);
    rig.Frames(1, kDt);
    EXPECT_NEAR(rig.animator.GetCurrentAnimatorStateInfo(0).length, 1.0f, 1e-5f);
}

TEST(AnimBlendTree, SpeedParameterMultipliesTheStateSpeed) {
    Rig rig("Steer");
    rig.animator.Play("Paced");
    rig.animator.SetFloat("Pace", 4.0f);
    rig.Frames(3, kDt); // two advances of 0.125 s at 0.5 x 4 over a 2 s clip
    const engine::AnimatorStateInfo info = rig.animator.GetCurrentAnimatorStateInfo(0);
    // 2 x 0.125 s x 2 = 0.5 s of the 2 s clip. The state's own speed and the parameter's factor
    // are reported apart, not as their product.
    EXPECT_NEAR(info.normalizedTime, 0.25f, 1e-5f);
    EXPECT_EQ(info.speed, 0.5f);
    EXPECT_EQ(info.speedMultiplier, 4.0f);
}

// ---------------------------------------------------------------- cross-fades and play

TEST(AnimCrossFade, DurationIsAFractionOfTheStateBeingLeft) {
    // Grounded lasts 1 s with Forward 0 (Idle) and 0.5 s with Forward 1 (Run).
    struct Case {
        float forward, normalized, seconds;
    };
    // Seconds = fraction x length of the source: 0.5 x 0.5 s = 0.25 s when running. A fraction
    // above 1 is allowed, and 2.0 gives a fade longer than the state.
    const Case cases[] = {{0.0f, 0.5f, 0.5f}, {1.0f, 0.5f, 0.25f}, {0.0f, 2.0f, 2.0f}};
    for (const Case& c : cases) {
        Rig rig;
        rig.animator.SetFloat("Forward", c.forward);
        // Enters Grounded first, so that the fade has a source whose length can be measured.
        rig.Frames(1, 0.0625);
        rig.animator.CrossFade("Spin", c.normalized); // Spin has no way out to start another fade
        rig.Frames(1, 0.0625);
        ASSERT_TRUE(rig.animator.IsInTransition(0));
        EXPECT_NEAR(rig.animator.GetAnimatorTransitionInfo(0).duration, c.seconds, 1e-5f);
        // It completes once that much time has passed.
        const int frames = static_cast<int>(std::lround(c.seconds / 0.0625));
        // The frame that started the fade added no fade time. A 0.5 s fade needs 0.5 / 0.0625 = 8
        // more frames: after 7 it must still run, and the eighth ends it.
        rig.Frames(frames - 1, 0.0625);
        EXPECT_TRUE(rig.animator.IsInTransition(0)) << "one frame early";
        rig.Frames(1, 0.0625);
        EXPECT_FALSE(rig.animator.IsInTransition(0)) << "Forward " << c.forward << ", " << c.normalized;
    }
}

TEST(AnimCrossFade, CurrentStateIsTheSourceUntilTheFadeCompletes) {
    Rig rig;
    rig.Frames(1, kDt);
    rig.animator.CrossFade("Wave", 0.5f); // 0.5 s: Grounded (Idle) lasts 1 s
    EXPECT_FALSE(rig.animator.IsInTransition(0)) << "requests wait for the animation phase";
    rig.Frames(1, kDt);
    // The frame that starts the fade shows weight 0, and each later one adds 0.125 / 0.5 = 0.25.
    // The passes see 0, 0.25, 0.5 and 0.75, and the frame at the end of the last pass completes
    // the fade.
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(rig.animator.IsInTransition(0));
        EXPECT_TRUE(rig.Current("Grounded"));
        EXPECT_TRUE(rig.Current("Base Layer.Grounded"));
        EXPECT_FALSE(rig.Current("Wave"));
        EXPECT_TRUE(rig.animator.GetNextAnimatorStateInfo(0).IsName("Base Layer.Wave"));
        // Body: Idle at 0 fading into Wave at 5.
        EXPECT_NEAR(rig.BodyX(), 5.0f * 0.25f * static_cast<float>(i), 1e-4f);
        rig.Frames(1, kDt);
    }
    EXPECT_FALSE(rig.animator.IsInTransition(0));
    EXPECT_TRUE(rig.Current("Wave"));
    EXPECT_FALSE(rig.Current("Grounded"));
    EXPECT_EQ(rig.animator.GetNextAnimatorStateInfo(0).fullPathHash, 0);
    EXPECT_NEAR(rig.BodyX(), 5.0f, 1e-5f);
}

TEST(AnimCrossFade, FixedTimeVariantAndOffset) {
    Rig rig;
    rig.Frames(1, kDt);
    rig.animator.CrossFadeInFixedTime("Wave", 0.25f, -1, 1.0f); // start 1 s into the 2 s gesture
    rig.Frames(1, kDt);
    EXPECT_NEAR(rig.animator.GetAnimatorTransitionInfo(0).duration, 0.25f, 1e-6f);
    // The offset is in seconds as well: 1 s into a 2 s clip is 0.5.
    EXPECT_NEAR(rig.animator.GetNextAnimatorStateInfo(0).normalizedTime, 0.5f, 1e-6f);
    // Wave's time runs while it fades in, so three frames bring it to 1 + 0.375 s. The 0.25 s fade
    // is over after two of them.
    rig.Frames(3, kDt);
    EXPECT_TRUE(rig.Current("Wave"));
    // Tail: 0 to 90 degrees over 2 s, now at 1.375 s.
    EXPECT_NEAR(TailYaw(rig), 90.0f * 1.375f / 2.0f, 0.05f);
}

TEST(AnimCrossFade, ANewCrossFadeCutsInFromTheStateShowingMore) {
    // A 1 s fade to Wave, cut into by a fade to Spin after a quarter or three quarters of it.
    for (int quarters : {1, 3}) {
        JournalScope journal;
        Rig rig;
        rig.Frames(1, kDt);
        rig.animator.CrossFade("Wave", 1.0f);
        // One frame starts the fade, and every two after it add 0.25 s, a quarter of the 1 s fade.
        rig.Frames(1 + 2 * quarters, kDt);
        // Leaves only the callbacks of the frame that cuts in. The state that is dropped gets its
        // exit before the remaining source gets its update.
        journal.entries.clear();
        rig.animator.CrossFade("Spin", 0.25f);
        rig.Frames(1, kDt);
        EXPECT_TRUE(rig.animator.GetNextAnimatorStateInfo(0).IsName("Spin"));
        if (quarters == 1) {
            EXPECT_TRUE(rig.Current("Grounded")) << "Wave showed a quarter: it is dropped";
            EXPECT_EQ(journal.entries, (std::vector<std::string>{"wave.exit", "grounded.update"}));
        } else {
            EXPECT_TRUE(rig.Current("Wave")) << "Wave showed three quarters: it fades on into Spin";
            EXPECT_EQ(journal.entries, (std::vector<std::string>{"grounded.exit", "wave.update"}));
        }
        // The source's length sets the new fade: Grounded (Idle) and Wave last 1 s and 2 s.
        EXPECT_NEAR(rig.animator.GetAnimatorTransitionInfo(0).duration, quarters == 1 ? 0.25f : 0.5f, 1e-5f);
    }
}

TEST(AnimPlay, AppliedAtTheNextEvaluationAndOnlyTheFirstRequest) {
    Rig rig;
    bool sawOldStateAfterPlay = false;
    int frame = 0;
    auto& probe = rig.cat.AddComponent<testing_support::Probe>();
    // The probe's update runs before the animation step of the same frame. A request made in the
    // third update is therefore visible right after that frame, but not yet inside the update
    // itself.
    probe.onUpdate = [&](testing_support::Probe&) {
        if (++frame != 3) return;
        rig.animator.Play("Wave", -1, 0.5f);
        rig.animator.Play("Spin"); // a second request in the same frame is dropped
        sawOldStateAfterPlay = rig.Current("Grounded") && !rig.Current("Wave");
    };
    rig.Frames(3, kDt);
    EXPECT_TRUE(sawOldStateAfterPlay) << "queries in the same update still report the old state";
    EXPECT_TRUE(rig.Current("Wave"));
    EXPECT_FALSE(rig.animator.IsInTransition(0));
    EXPECT_FLOAT_EQ(rig.animator.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f) << "starts where asked";
    EXPECT_NEAR(TailYaw(rig), 45.0f, 0.05f);
    rig.Frames(1, kDt);
    EXPECT_TRUE(rig.Current("Wave")) << "the dropped request does not turn up later";
    // One step of 0.125 s in a 2 s clip adds 0.0625. The frame that applied the request added
    // nothing to the 0.5 asked for.
    EXPECT_NEAR(rig.animator.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5625f, 1e-5f);
}

TEST(AnimPlay, PlayingTheCurrentStateKeepsItsTimeUnlessATimeIsGiven) {
    Rig rig;
    rig.Frames(4, kDt); // Grounded at 0.375
    rig.animator.Play("Grounded");
    rig.Frames(1, kDt);
    // 0.375 plus one normal step: the request without a time neither restarts the state nor holds
    // it up.
    EXPECT_NEAR(rig.animator.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f, 1e-5f);
    // With a time given, even the current state starts again, and the frame that applies the
    // request does not advance it.
    rig.animator.Play("Grounded", 0, 0.0f);
    rig.Frames(1, kDt);
    EXPECT_FLOAT_EQ(rig.animator.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.0f);
}

TEST(AnimPlay, UnknownStateWarnsAndChangesNothing) {
    Rig rig;
    rig.Frames(1, kDt);
    engine::Log::ClearHistory();
    rig.animator.Play("Dance");
    // The state exists but layer 3 does not, so this request fails for another reason than the one
    // above and warns separately.
    rig.animator.CrossFade("Grounded", 0.1f, 3);
    rig.Frames(1, kDt);
    EXPECT_TRUE(rig.Current("Grounded"));
    EXPECT_EQ(engine::Log::Count(engine::LogLevel::Warning), 2);
}

// ---------------------------------------------------------------- transitions

TEST(AnimTransitions, TriggerIsConsumedByOneTransition) {
    Rig rig;
    rig.Frames(2, kDt);
    rig.animator.SetTrigger("Hop");
    // A trigger can be read like a bool for as long as no transition has taken it.
    EXPECT_TRUE(rig.animator.GetBool("Hop"));
    int hopsEntered = 0;
    bool wasHop = false;
    // 30 frames are 3.75 s, long enough to hop, come back, and hop again if the trigger were still
    // set.
    for (int i = 0; i < 30; ++i) {
        rig.Frames(1, kDt);
        const bool isHop = rig.Current("Hop");
        hopsEntered += isHop && !wasHop;
        wasHop = isHop;
        if (i == 0) {
            EXPECT_TRUE(isHop) << "a zero-length transition switches at once";
            EXPECT_FALSE(rig.animator.GetBool("Hop")) << "taking the transition consumed the trigger";
        }
    }
    EXPECT_EQ(hopsEntered, 1);
    EXPECT_TRUE(rig.Current("Grounded")) << "back by the exit-time transition";
}

TEST(AnimTransitions, TriggerWaitsUntilATransitionCanTakeIt) {
    Rig rig;
    rig.animator.SetBool("OnGround", false);
    // Four frames cover the first entry and the 0.2 s fade, which needs two steps of 0.125 s.
    rig.Frames(4, kDt);
    ASSERT_TRUE(rig.Current("Airborne"));
    rig.animator.SetTrigger("Hop"); // Airborne has no transition on it
    rig.Frames(5, kDt);
    EXPECT_TRUE(rig.animator.GetBool("Hop"));
    rig.animator.SetBool("OnGround", true);
    rig.Frames(3, kDt); // the 0.2 s fade back to Grounded ends in the third frame, which then takes the trigger
    EXPECT_TRUE(rig.Current("Hop"));
    EXPECT_FALSE(rig.animator.GetBool("Hop"));
}

TEST(AnimTransitions, BoolConditionFadesOverFixedSeconds) {
    Rig rig;
    rig.Frames(1, kDt);
    rig.animator.SetBool("OnGround", false);
    rig.Frames(1, kDt);
    EXPECT_TRUE(rig.animator.IsInTransition(0));
    EXPECT_TRUE(rig.animator.GetNextAnimatorStateInfo(0).IsName("Airborne"));
    EXPECT_NEAR(rig.animator.GetAnimatorTransitionInfo(0).duration, 0.2f, 1e-6f);
    // Two steps make 0.25 s, the first total to reach 0.2 s.
    rig.Frames(2, kDt);
    EXPECT_TRUE(rig.Current("Airborne"));
    // Airborne plays Idle (1 s) at speed 2, from the frame after the fade began.
    rig.Frames(1, kDt);
    // Three frames since the fade began, at speed 2: 3 x 0.125 x 2 = 0.75 of the 1 s clip. The
    // time spent fading in counts too.
    EXPECT_NEAR(rig.animator.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.75f, 1e-5f);
}

TEST(AnimTransitions, AnyStateTransitionDoesNotRetakeItselfEveryFrame) {
    Rig rig;
    rig.Frames(1, kDt);
    rig.animator.SetInteger("Mood", 2);
    rig.Frames(1, kDt);
    ASSERT_TRUE(rig.Current("Sleep"));
    EXPECT_TRUE(rig.animator.GetCurrentAnimatorStateInfo(0).IsTag("Rest"));
    // Mood stays 2, so the condition holds in each of these frames. Taking the transition again
    // would set the time back to 0, not let it reach 3 x 0.125 = 0.375.
    rig.Frames(3, kDt);
    EXPECT_TRUE(rig.Current("Sleep"));
    EXPECT_NEAR(rig.animator.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.375f, 1e-5f)
        << "time runs on: the state was not re-entered";
}

TEST(AnimTransitions, ExitTimeStartsTheFadeAtThatPointOfTheSource) {
    Rig rig;
    rig.animator.Play("Wave");
    rig.Frames(1, kDt);
    int frames = 0;
    // The limit keeps the test from hanging if the fade never starts.
    while (!rig.animator.IsInTransition(0) && frames < 100) {
        rig.Frames(1, kDt);
        ++frames;
    }
    // The first frame entered Wave at time 0, so 1.5 s takes 12 further steps of 0.125 s.
    EXPECT_EQ(frames, 12) << "0.75 of a 2 s clip";
    EXPECT_NEAR(rig.animator.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.75f, 1e-4f);
    EXPECT_NEAR(rig.animator.GetAnimatorTransitionInfo(0).duration, 0.5f, 1e-5f) << "0.25 of the source's 2 s";
}

// ---------------------------------------------------------------- state behaviours

TEST(AnimBehaviours, EnterUpdateExitAroundACrossFade) {
    JournalScope journal;
    Rig rig;
    rig.Frames(2, kDt);
    rig.animator.CrossFade("Wave", 0.25f); // a quarter of Grounded's 1 s: two frames
    rig.Frames(4, kDt);
    const std::vector<std::string> expected = {
        "grounded.enter",                  // first evaluation
        "grounded.update",                 //
        "grounded.update", "wave.enter",   // the fade starts: the source's update, then the enter
        "grounded.update", "wave.update",  // both evaluated while fading
        "grounded.exit",   "wave.update",  // the fade completes: the exit before the next state's update
        "wave.update",
    };
    // Compares the order of the calls as well as their number. A state gets no update in the frame
    // that enters it, and while fading the source is called before the target.
    EXPECT_EQ(journal.entries, expected);
}

TEST(AnimBehaviours, ExitCallbackSetsABoolParameter) {
    Rig rig;
    // Set to true first, so that reading false later proves the enter callback wrote it.
    rig.animator.SetBool("WaveDone", true);
    rig.animator.Play("Wave");
    rig.Frames(1, kDt);
    EXPECT_FALSE(rig.animator.GetBool("WaveDone")) << "set on enter";
    rig.Frames(15, kDt); // the exit-time fade starts at 1.5 s (12 frames on) and lasts 0.5 s (4 frames)
    EXPECT_FALSE(rig.animator.GetBool("WaveDone"));
    EXPECT_TRUE(rig.animator.IsInTransition(0));
    // The sixteenth frame after the entry, 12 up to the exit time and 4 of fading, completes the
    // fade and sends the exit.
    rig.Frames(1, kDt);
    EXPECT_TRUE(rig.Current("Grounded"));
    EXPECT_TRUE(rig.animator.GetBool("WaveDone")) << "set when the fade out of the state completed";
}

TEST(AnimBehaviours, EachAnimatorHasItsOwnInstances) {
    JournalScope journal;
    Rig a;
    Rig b;
    // Requested before the first evaluation, so b goes straight to Sleep and its start state is
    // never entered. Both rigs write to the one journal, where an enter from b would show up as a
    // second entry.
    b.animator.Play("Sleep");
    a.Frames(1, kDt);
    b.Frames(1, kDt);
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"grounded.enter"})) << "b never entered Grounded";
}

// ---------------------------------------------------------------- layers

TEST(AnimLayers, EmptyStateLetsTheLayerBelowThroughAndWeightBlends) {
    Rig rig("Layered");
    rig.Frames(2, kDt);
    EXPECT_NEAR(rig.BodyX(), 1.0f, 1e-6f) << "the gesture layer's empty state shows the walk";
    rig.animator.CrossFade("Gesture.Wave", 0.5f, 1); // 0.5 s: an empty state lasts 1 s
    // The first frame starts the fade at weight 0, and the other two add 0.25 s of its 0.5 s.
    rig.Frames(3, kDt);
    EXPECT_NEAR(rig.BodyX(), 1.0f + 4.0f * 0.5f, 1e-4f) << "half faded in over the walk";
    EXPECT_TRUE(rig.animator.GetCurrentAnimatorStateInfo(1).IsName("None"));
    rig.Frames(3, kDt);
    EXPECT_NEAR(rig.BodyX(), 5.0f, 1e-5f);
    // The weight scales the finished gesture over the walk: 0.75 x 1 + 0.25 x 5 = 2.
    rig.animator.SetLayerWeight(1, 0.25f);
    rig.Frames(1, kDt);
    EXPECT_NEAR(rig.BodyX(), 2.0f, 1e-5f);
    EXPECT_EQ(rig.animator.LayerIndex("Gesture"), 1);
    EXPECT_TRUE(rig.animator.GetCurrentAnimatorStateInfo(0).IsName("Walk"));
}

// ---------------------------------------------------------------- root motion

namespace {

/// Takes root motion over: sums the deltas, optionally applies them the built-in way.
class RootMotionTaker : public engine::Component {
public:
    explicit RootMotionTaker(bool apply) : m_Apply(apply) {}
    // Having this override makes the animator leave its node alone, even with root motion switched
    // on. The node moves only if the helper is called from here.
    void OnAnimatorMove() override {
        ++calls;
        auto* animator = GetGameObject().GetComponent<Animator>();
        total += animator->DeltaPosition();
        if (m_Apply) animator->ApplyBuiltinRootMotion();
    }
    int calls = 0;
    glm::vec3 total{0.0f};

private:
    bool m_Apply;
};

} // namespace

TEST(AnimRootMotion, AppliedToTheNodeAlongItsFacing) {
    struct Case {
        float forward;
        float metres;  // over 1 s
    };
    // The clips carry 1 m/s for Walk and 3 m/s for Run; Idle has no root motion.
    for (const Case& c : {Case{0.5f, 1.0f}, Case{1.0f, 3.0f}, Case{0.0f, 0.0f}}) {
        Rig rig;
        rig.cat.GetNode().SetEulerAngles(Yaw(90.0f)); // facing +X
        rig.cat.AddComponent<testing_support::Probe>(); // does not take root motion over
        rig.animator.SetApplyRootMotion(true);
        rig.animator.SetFloat("Forward", c.forward);
        // Nine frames give eight steps of 0.125 s, which is 1 s.
        rig.Frames(9, kDt); // the first evaluation only enters the state
        const glm::vec3 p = rig.cat.GetNode().Position();
        EXPECT_NEAR(p.x, c.metres, 1e-4f) << "Forward " << c.forward;
        EXPECT_NEAR(p.z, 0.0f, 1e-4f);
        // The delta belongs to the last step alone and is in world axes: it shows in x because the
        // cat faces +X.
        EXPECT_NEAR(rig.animator.DeltaPosition().x, c.metres * 0.125f, 1e-5f);
        EXPECT_EQ(rig.animator.HasRootMotion(), c.forward > 0.0f) << "Idle carries none";
    }
}

TEST(AnimRootMotion, ReportedButNotAppliedWhenSwitchedOff) {
    Rig rig;
    rig.animator.SetFloat("Forward", 0.5f);
    // Root motion is not switched on here, so the deltas are worked out but the node stays at the
    // origin.
    rig.Frames(6, kDt);
    EXPECT_EQ(rig.cat.GetNode().Position(), glm::vec3(0.0f));
    EXPECT_NEAR(rig.animator.DeltaPosition().z, 0.125f, 1e-5f);
    EXPECT_TRUE(rig.animator.HasRootMotion());
}

TEST(AnimRootMotion, HandedToAnOnAnimatorMoveOverrideInstead) {
    for (bool applies : {false, true}) {
        Rig rig;
        auto& taker = rig.cat.AddComponent<RootMotionTaker>(applies);
        rig.animator.SetApplyRootMotion(true);
        rig.animator.SetFloat("Forward", 0.5f);
        rig.Frames(9, kDt);
        // The first evaluation calls the override as well, with nothing to report. The other eight
        // add 0.125 m each, which makes the 1 m below.
        EXPECT_EQ(taker.calls, 9) << "once per evaluation";
        EXPECT_NEAR(taker.total.z, 1.0f, 1e-4f);
        EXPECT_NEAR(rig.cat.GetNode().Position().z, applies ? 1.0f : 0.0f, 1e-4f)
            << (applies ? "the override applied it with the helper" : "the animator left it to the override");
    }
}

TEST(AnimRootMotion, TurnsTheNode) {
    Rig rig;
    rig.animator.SetApplyRootMotion(true);
    rig.animator.Play("Spin");
    // The first frame enters Spin, and the remaining four steps make up the half second: 45
    // degrees.
    rig.Frames(5, kDt); // 0.5 s of 90 degrees a second
    const glm::vec3 forward = rig.cat.GetNode().Forward();
    EXPECT_NEAR(forward.x, std::sin(glm::radians(45.0f)), 1e-4f);
    EXPECT_NEAR(forward.z, std::cos(glm::radians(45.0f)), 1e-4f);
    EXPECT_NEAR(rig.cat.GetNode().Position().x, 0.0f, 1e-6f);
}

TEST(AnimRootMotion, SwitchingItRestartsTheStateMachines) {
    JournalScope journal;
    Rig rig;
    rig.animator.Play("Wave");
    rig.Frames(3, kDt);
    journal.entries.clear();
    // A real change from off to on. It counts as a restart: the playing state gets its exit and
    // the start state is entered at time 0.
    rig.animator.SetApplyRootMotion(true);
    EXPECT_TRUE(rig.Current("Wave")) << "takes effect at the next evaluation";
    rig.Frames(1, kDt);
    EXPECT_TRUE(rig.Current("Grounded"));
    EXPECT_FLOAT_EQ(rig.animator.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.0f);
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"wave.exit", "grounded.enter"}));
    // A restart here would put the time back to 0 instead of adding one step.
    rig.animator.SetApplyRootMotion(true); // no change, no restart
    rig.Frames(1, kDt);
    EXPECT_NEAR(rig.animator.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.125f, 1e-5f);
}

// ---------------------------------------------------------------- time

TEST(AnimTime, TimeScaleZeroFreezesAndUnscaledModeRunsOn) {
    for (auto mode : {engine::AnimatorUpdateMode::Normal, engine::AnimatorUpdateMode::UnscaledTime}) {
        Rig rig;
        rig.animator.SetUpdateMode(mode);
        rig.animator.SetApplyRootMotion(true);
        rig.animator.Play("Wave");
        rig.Frames(3, kDt);
        const float before = rig.animator.GetCurrentAnimatorStateInfo(0).normalizedTime;
        const float tailBefore = TailYaw(rig);
        // Stops scaled time only; the frames below still pass a real 0.125 s each.
        rig.world.GetClock().SetTimeScale(0.0f);
        rig.Frames(5, kDt);
        const float after = rig.animator.GetCurrentAnimatorStateInfo(0).normalizedTime;
        if (mode == engine::AnimatorUpdateMode::Normal) {
            EXPECT_FLOAT_EQ(after, before);
            EXPECT_FLOAT_EQ(TailYaw(rig), tailBefore);
        } else {
            // 5 x 0.125 s in a 2 s clip is 0.3125. That ends at 0.4375, well before Wave's exit
            // time of 0.75.
            EXPECT_NEAR(after, before + 0.3125f, 1e-5f);
            // The tail turns 45 degrees a second, so about 28 are expected; the bound only has to
            // show that the pose runs on too.
            EXPECT_GT(TailYaw(rig), tailBefore + 10.0f);
        }
    }
}

TEST(AnimTime, FrozenTimeStopsRootMotion) {
    Rig rig;
    rig.animator.SetApplyRootMotion(true);
    rig.animator.SetFloat("Forward", 1.0f);
    rig.Frames(2, kDt);
    const glm::vec3 p = rig.cat.GetNode().Position();
    rig.world.GetClock().SetTimeScale(0.0f);
    rig.Frames(5, kDt);
    EXPECT_EQ(rig.cat.GetNode().Position(), p);
    // The delta has to be cleared to zero and not left at the last moving frame's value, or a
    // component reading it would keep walking.
    EXPECT_EQ(rig.animator.DeltaPosition(), glm::vec3(0.0f));
}

TEST(AnimTime, SpeedScalesTheAdvance) {
    Rig rig;
    rig.animator.SetSpeed(2.0f);
    rig.animator.Play("Wave");
    rig.Frames(3, kDt);
    // Two steps of 0.125 s at double speed make 0.5 s of the 2 s clip.
    EXPECT_NEAR(rig.animator.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.25f, 1e-5f);
}

// ---------------------------------------------------------------- lifecycle

TEST(AnimLifecycle, DisablingRestartsUnlessAskedToKeepTheState) {
    for (bool keep : {false, true}) {
        Rig rig;
        rig.animator.SetKeepStateOnDisable(keep);
        rig.animator.SetInteger("Mood", 2);
        rig.Frames(3, kDt);
        ASSERT_TRUE(rig.Current("Sleep"));
        // Put back so that the any-state transition cannot lead straight into Sleep again, which
        // would hide the difference between the two modes.
        rig.animator.SetInteger("Mood", 0);
        rig.cat.SetActive(false);
        rig.Frames(2, kDt);
        // An inactive animator leaves the system's count and joins it again when its object is
        // switched on.
        EXPECT_EQ(rig.animation.AnimatorCount(), 0);
        rig.cat.SetActive(true);
        rig.Frames(1, kDt);
        EXPECT_EQ(rig.animation.AnimatorCount(), 1);
        EXPECT_EQ(rig.Current("Sleep"), keep);
        EXPECT_EQ(rig.animator.GetInteger("Mood"), 0) << "parameters are kept either way";
    }
}

TEST(AnimLifecycle, SystemMadeAfterTheAnimatorStillDrivesIt) {
    engine::World world;
    engine::GameObject& cat = world.BaseScene().CreateObject("Cat");
    engine::GameObject& body = world.BaseScene().CreateObject("Body", &cat);
    world.BaseScene().CreateObject("Tail", &body);
    auto& animator = cat.AddComponent<Animator>();
    animator.SetController("Cat");
    animator.SetFloat("Forward", 1.0f); // no system yet: ignored, nothing bound
    {
        // Made in an inner scope, so the system ends while the world and the animator live on. Its
        // constructor has to find the animators that already exist.
        engine::AnimationSystem animation(world, anim_test::DataFolder());
        EXPECT_EQ(animation.AnimatorCount(), 1);
        // Set again because the earlier call was ignored. Run's x = 4 below shows that this one
        // arrived.
        animator.SetFloat("Forward", 1.0f);
        world.Frame(kDt);
        EXPECT_NEAR(body.GetNode().LocalPosition().x, 4.0f, 1e-6f);
    }
    world.Frame(kDt); // the system is gone: the animator must not reach for it
    EXPECT_FALSE(animator.HasController());
}

TEST(AnimLifecycle, SwitchingControllersTakesEffectAtTheNextUse) {
    Rig rig;
    rig.Frames(3, kDt);
    EXPECT_NEAR(TailYaw(rig), 10.0f, 1e-3f) << "Idle sways the tail: 20 degrees at 0.5 s";
    rig.animator.SetController("Layered");
    // No frame has run since the switch: asking for the layer count is itself a use and binds the
    // new controller.
    EXPECT_EQ(rig.animator.LayerCount(), 2);
    EXPECT_NEAR(rig.animator.GetFloat("Forward"), 0.5f, 1e-6f) << "the new controller's defaults";
    // Switches the gesture layer off, so the pose checked below comes from the walk alone.
    rig.animator.SetLayerWeight(1, 0.0f);
    rig.Frames(1, kDt);
    EXPECT_TRUE(rig.Current("Walk"));
    EXPECT_NEAR(rig.BodyX(), 1.0f, 1e-6f);
    // The new controller drives the tail too; where nothing covers it, it rests as it was first bound,
    // not as the old controller last left it.
    EXPECT_NEAR(TailYaw(rig), 0.0f, 1e-3f);
}

TEST(AnimLifecycle, TheControllerFieldRebindsOnlyWhenItsNameChanges) {
    // The loader writes the field straight into the member (a prefab copy's override, say): the
    // animator must still notice a new name, and must not restart for a rewrite of the same one.
    const engine::TypeInfo* type = engine::Registry::Find<Animator>();
    ASSERT_TRUE(type);
    // The reflected field stands in for the loader, since reading through it does not go through
    // SetController.
    const engine::FieldInfo* field = type->FindField("controller");
    ASSERT_TRUE(field);
    const struct {
        const char* value;
        bool readOk;
        int layers;
        int mood;  // -1: the controller has no such parameter
    } cases[] = {
        {R"("Cat")", true, 1, 1},      // the same name: bound as it was, parameters kept
        {R"("Layered")", true, 2, -1}, // another controller: its defaults from the next use
        {R"(7)", false, 1, 1},         // a failed read changes nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        Rig rig;
        rig.Frames(2, kDt);
        // A value set by hand, which a rebind would replace with the controller's default. Finding
        // it unchanged proves that nothing was bound again.
        rig.animator.SetInteger("Mood", 1);
        engine::ReadContext ctx;
        EXPECT_EQ(field->read(rig.animator, nlohmann::json::parse(c.value), ctx), c.readOk) << ctx.Error();
        EXPECT_EQ(rig.animator.LayerCount(), c.layers);
        if (c.mood >= 0) EXPECT_EQ(rig.animator.GetInteger("Mood"), c.mood);
        else EXPECT_NEAR(rig.animator.GetFloat("Forward"), 0.5f, 1e-6f) << "the new controller's defaults";
        rig.Frames(1, kDt);
        // Also holds after the failed read: the old controller stays in use.
        EXPECT_TRUE(rig.animator.HasController());
    }
}

TEST(AnimLifecycle, DestroyedChildIsSkipped) {
    Rig rig;
    rig.Frames(1, kDt);
    // The first frame has already bound the tail, which Idle animates, so the later frames must
    // cope with a target that is gone. The rig's own reference must not be used after this.
    rig.world.Destroy(&rig.tail);
    rig.Frames(3, kDt);
    EXPECT_TRUE(rig.Current("Grounded"));
}

// ---------------------------------------------------------------- scene files

TEST(AnimSceneFile, FieldsComeFromTheSceneFile) {
    engine::World world;
    engine::AnimationSystem animation(world, anim_test::DataFolder());
    auto doc = nlohmann::json::parse(R"({"objects": [{"name": "Cat",
        "components": [{"type": "Animator", "fields": {"controller": "Cat", "applyRootMotion": true, "speed": 2,
                                                       "updateMode": "UnscaledTime"}}],
        "children": [{"name": "Body", "children": [{"name": "Tail"}]}]}]})");
    engine::Scene& scene = world.CreateScene("Test");
    engine::SceneLoader loader{engine::ContentPaths{}};
    std::vector<std::string> errors;
    ASSERT_TRUE(loader.Build(doc, "test.json", scene, nullptr, errors)) << errors.front();
    world.Activate(scene);
    auto* animator = world.Find("Cat")->GetComponent<Animator>();
    ASSERT_TRUE(animator);
    EXPECT_EQ(animator->ControllerName(), "Cat");
    EXPECT_TRUE(animator->ApplyRootMotion());
    EXPECT_EQ(animator->Speed(), 2.0f);
    EXPECT_EQ(animator->UpdateMode(), engine::AnimatorUpdateMode::UnscaledTime);
    // Scaled time is stopped, so Wave can only advance if the file's update mode was applied.
    world.GetClock().SetTimeScale(0.0f);
    animator->Play("Wave");
    // Three frames give two steps: 2 x 0.125 s x speed 2 = 0.5 s of the 2 s clip, the 0.25
    // expected below.
    for (int i = 0; i < 3; ++i) world.Frame(kDt);
    EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.25f, 1e-5f) << "unscaled, at speed 2";

    auto bad = nlohmann::json::parse(R"({"objects": [{"name": "Dog",
        "components": [{"type": "Animator", "fields": {"updateMode": "Fixed"}}]}]})");
    // Emptied so that the first entry afterwards belongs to the bad file.
    errors.clear();
    // An unknown mode name must fail the build and name the field; it must not fall back to a
    // default quietly.
    EXPECT_FALSE(loader.Build(bad, "bad.json", world.CreateScene("Bad"), nullptr, errors));
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors.front().find("updateMode"), std::string::npos) << errors.front();
}
