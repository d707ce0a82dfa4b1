// Steady animation frames must not touch the heap.
#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "tests/engine/anim/AnimTestRig.h"
#include "tests/support/AllocationCounter.h"
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

/// Root motion taken over by a component, as the game's locomotion does.
class Mover : public engine::Component {
public:
    // Adds up the forward step before handing the motion to the built-in helper, so the test can
    // show that root motion really ran in the measured frames. Only z is summed.
    void OnAnimatorMove() override {
        auto* animator = GetGameObject().GetComponent<engine::Animator>();
        travelled += animator->DeltaPosition().z;
        animator->ApplyBuiltinRootMotion();
    }
    float travelled = 0.0f;
};

} // namespace

TEST(AnimAllocation, SteadyFramesAllocateNothing) {
    if (!testing_support::CountingAvailable()) GTEST_SKIP() << "sanitizer build: malloc belongs to the sanitizer";
    anim_test::Rig rig;
    anim_test::Rig layered("Layered");
    auto& mover = rig.cat.AddComponent<Mover>();
    engine::Animator& a = rig.animator;
    a.SetApplyRootMotion(true);
    const int forward = engine::Animator::StringToHash("Forward");
    const int onGround = engine::Animator::StringToHash("OnGround");
    const int hop = engine::Animator::StringToHash("Hop");
    const int mood = engine::Animator::StringToHash("Mood");
    const int wave = engine::Animator::StringToHash("Wave");
    const int grounded = engine::Animator::StringToHash("Base Layer.Grounded");
    const int gestureWave = engine::Animator::StringToHash("Gesture.Wave");
    const int gestureNone = engine::Animator::StringToHash("Gesture.None");

    // One frame of a schedule driven by i alone. Forward aims at 0.3 for frames 0 to 39 and at 1.0
    // for 40 to 79, and OnGround is false for the last 20 of each 90 frames.
    auto frame = [&](int i) {
        a.SetFloat(forward, (i / 40) % 2 ? 1.0f : 0.3f, 0.1f, 0.02f);
        a.SetBool(onGround, i % 90 < 70);
        if (i % 50 == 10) a.SetTrigger(hop);
        // Mood is 2 for a single frame, and Play asks for Grounded on the frame after it.
        a.SetInteger(mood, i % 200 == 150 ? 2 : 0);
        if (i % 200 == 151) a.Play(grounded);
        if (i % 120 == 30) a.CrossFade(wave, 0.2f);
        // With i a multiple of 60, i % 120 is 0 at 0, 120, 240 (fade to Wave) and 60 at 60, 180,
        // 300 (fade to None), so the gesture layer keeps fading in and out.
        if (i % 60 == 0) layered.animator.CrossFade(i % 120 ? gestureNone : gestureWave, 0.3f, 1);
        layered.animator.SetLayerWeight(1, static_cast<float>(i % 10) / 10.0f);
        rig.world.Frame(0.02);
        layered.world.Frame(0.02);
    };
    // Set-up: binding, the first state entries, buffers reaching their sizes.
    for (int i = 0; i < 300; ++i) frame(i);

    // The counter is global and runs on across tests, so only the difference is meaningful.
    const long behaviourCallsBefore = anim_test::g_BehaviourCalls;
    int transitions = 0, hops = 0;
    bool wasHop = false;
    long mallocs = 0;
    {
        testing_support::CountAllocations counting;
        // Goes on from 300 so that the schedule has no jump at the start of the measurement.
        for (int i = 300; i < 900; ++i) {
            frame(i);
            transitions += a.IsInTransition(0);
            const bool isHop = a.GetCurrentAnimatorStateInfo(0).IsName("Hop");
            // Counts entries into Hop, not the frames spent there.
            hops += isHop && !wasHop;
            wasHop = isHop;
        }
        // Read while the counter lives; the expectations come after the scope so that their own
        // work is not counted.
        mallocs = counting.Count();
    }
    EXPECT_EQ(mallocs, 0);
    // The measured frames did the real work: fades, triggers, behaviours and root motion.
    EXPECT_GT(transitions, 50);
    // The trigger is set 12 times in this range (310, 360 up to 860); the bound leaves room for
    // those that find the cat elsewhere.
    EXPECT_GE(hops, 5);
    EXPECT_GT(anim_test::g_BehaviourCalls - behaviourCallsBefore, 300);
    EXPECT_GT(mover.travelled, 1.0f);
}

// Guards the test above: a count of 0 would also come from a counter that sees nothing.
TEST(AnimAllocation, CounterSeesAllocations) {
    if (!testing_support::CountingAvailable()) GTEST_SKIP() << "sanitizer build: malloc belongs to the sanitizer";
    long mallocs = 0;
    {
        testing_support::CountAllocations counting;
        // The volatile pointer keeps the compiler from removing the new and delete pair, and 200
        // characters do not fit a string's inner buffer.
        static std::string* volatile sink = nullptr;
        sink = new std::string(200, 'x');
        mallocs = counting.Count();
        delete sink;
    }
    EXPECT_GE(mallocs, 1) << "the malloc wrapper is not the one in use";
}
