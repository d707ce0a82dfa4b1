/*
 * Drives coroutines and delayed calls owned by a component through a world that is stepped by
 * hand. A test starts a routine or a call on the fixture's Waiter, runs a known number of
 * fixed-length frames, and compares the frame numbers and call counts the Waiter wrote down.
 * Nothing here waits on real time, so the results follow from the frame length and the time scale
 * alone.
 */
#include "engine/core/World.h"
#include "engine/core/reflect/Registry.h"
#include "tests/support/Probe.h"
#include <gtest/gtest.h>

using engine::GameObject;
using engine::NextFrame;
using engine::Routine;
using engine::WaitSeconds;
using engine::World;

namespace {

constexpr double kFrame = 0.02;

class Waiter : public engine::Component {
public:
    std::vector<uint64_t> resumedAt; // frame numbers
    int calls = 0;
    uint64_t calledAt = 0;

    // Marks before and after the wait, so one entry means still waiting and two mean resumed; the
    // tests poll that size.
    Routine WaitThenMark(float seconds) {
        resumedAt.push_back(GetWorld().FrameCount());
        co_await WaitSeconds(seconds);
        resumedAt.push_back(GetWorld().FrameCount());
    }
    Routine Inner() {
        co_await NextFrame();
        resumedAt.push_back(GetWorld().FrameCount());
    }
    Routine Outer() {
        co_await Inner();
        // The 1000 tells this mark from Inner's in the shared list: after frame 1 the list reads
        // 1, 1001.
        resumedAt.push_back(GetWorld().FrameCount() + 1000);
    }
    Routine Forever() {
        for (;;) {
            co_await NextFrame();
            resumedAt.push_back(GetWorld().FrameCount());
        }
    }
    void Ping() {
        ++calls;
        calledAt = GetWorld().FrameCount();
    }
};

// Invoke looks its target up by text, so Ping must be registered under the name the tests pass.
PURRVALE_REGISTER(Waiter) { type.Operation("Ping", &Waiter::Ping); }

// Members are initialised in the order declared: the world must come first, then the object made
// in it, then the component on that object.
struct Fixture {
    World world;
    GameObject& object = world.BaseScene().CreateObject("W");
    Waiter& waiter = object.AddComponent<Waiter>();
};

} // namespace

TEST(Routine, BodyRunsAtOnceUpToItsFirstWait) {
    Fixture f;
    f.waiter.StartRoutine(f.waiter.WaitThenMark(0.1f));
    ASSERT_EQ(f.waiter.resumedAt.size(), 1u);
    EXPECT_EQ(f.waiter.resumedAt[0], 0u);
}

// Frames of 0.02 s: a wait of N seconds resumes on the first later frame at which N seconds of
// scaled game time have passed since the issuing frame.
TEST(Routine, WaitSecondsUnderTimeScales) {
    struct Case {
        float scale;
        float wait;
        int framesUntilResume; // -1: never within the run
    };
    // A frame adds 0.02 s times the scale. At 1.0 five frames give 0.1 s and one already covers
    // 0.015 s; at 0.001 a frame adds 0.00002 s, so 0.001 s takes 50 frames.
    const Case cases[] = {
        {1.0f, 0.1f, 5},
        {1.0f, 0.0f, 1},     // never the same frame, even for 0
        {1.0f, 0.015f, 1},
        {0.001f, 0.001f, 50},
        {0.0f, 0.1f, -1},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.world.Frame(kFrame); // issue from inside a running world
        f.world.GetClock().SetTimeScale(c.scale);
        f.waiter.StartRoutine(f.waiter.WaitThenMark(c.wait));
        uint64_t issued = f.world.FrameCount();
        // The cap ends the scale 0 case, which never gets a second entry, and leaves room for the
        // slowest other case at 50 frames.
        for (int i = 0; i < 200 && f.waiter.resumedAt.size() < 2; ++i) f.world.Frame(kFrame);
        if (c.framesUntilResume < 0) {
            EXPECT_EQ(f.waiter.resumedAt.size(), 1u) << "scale " << c.scale;
        } else {
            ASSERT_EQ(f.waiter.resumedAt.size(), 2u) << "scale " << c.scale << " wait " << c.wait;
            EXPECT_EQ(f.waiter.resumedAt[1] - issued, static_cast<uint64_t>(c.framesUntilResume))
                << "scale " << c.scale << " wait " << c.wait;
        }
    }
}

TEST(Routine, TimeScaleZeroHoldsUntilScaleReturns) {
    Fixture f;
    f.world.GetClock().SetTimeScale(0.0f);
    f.waiter.StartRoutine(f.waiter.WaitThenMark(0.05f));
    // Fifty frames are 1 s unscaled, twenty times the wait, so a timer on unscaled time would have
    // fired by now.
    for (int i = 0; i < 50; ++i) f.world.Frame(kFrame);
    EXPECT_EQ(f.waiter.resumedAt.size(), 1u);
    f.world.GetClock().SetTimeScale(1.0f);
    for (int i = 0; i < 3; ++i) f.world.Frame(kFrame);
    EXPECT_EQ(f.waiter.resumedAt.size(), 2u);
}

TEST(Routine, AwaitedRoutineRunsToItsEndFirst) {
    Fixture f;
    f.waiter.StartRoutine(f.waiter.Outer());
    EXPECT_TRUE(f.waiter.resumedAt.empty());
    f.world.Frame(kFrame);
    ASSERT_EQ(f.waiter.resumedAt.size(), 2u);
    EXPECT_EQ(f.waiter.resumedAt[0], 1u);
    EXPECT_EQ(f.waiter.resumedAt[1], 1001u) << "the outer part goes on in the same frame";
    EXPECT_EQ(f.world.RunningRoutineCount(), 0);
}

TEST(Routine, StopsWithItsObjectButNotWithItsComponentFlag) {
    Fixture f;
    f.waiter.StartRoutine(f.waiter.Forever());
    f.world.Frame(kFrame);
    f.waiter.SetEnabled(false);
    f.world.Frame(kFrame);
    EXPECT_EQ(f.waiter.resumedAt.size(), 2u) << "disabling the component alone keeps its routines";
    f.waiter.SetEnabled(true);
    f.object.SetActive(false);
    f.world.Frame(kFrame);
    f.object.SetActive(true);
    f.world.Frame(kFrame);
    EXPECT_EQ(f.waiter.resumedAt.size(), 2u) << "deactivation ends them for good";
    EXPECT_EQ(f.world.RunningRoutineCount(), 0);
}

TEST(Routine, StopAllIsPerComponent) {
    Fixture f;
    // Both Waiters sit on one object, so a stop that worked per object would silence the neighbour
    // too.
    Waiter& neighbour = f.object.AddComponent<Waiter>();
    f.waiter.StartRoutine(f.waiter.Forever());
    neighbour.StartRoutine(neighbour.Forever());
    f.waiter.StopAllRoutines();
    f.world.Frame(kFrame);
    EXPECT_TRUE(f.waiter.resumedAt.empty());
    EXPECT_EQ(neighbour.resumedAt.size(), 1u);
}

TEST(Routine, DestroyingTheOwnerEndsItsRoutines) {
    Fixture f;
    f.waiter.StartRoutine(f.waiter.Forever());
    // From here on just the world is asked, since f.object and f.waiter refer to what is being
    // destroyed.
    f.world.Destroy(&f.object);
    f.world.Frame(kFrame);
    EXPECT_EQ(f.world.RunningRoutineCount(), 0);
}

TEST(DelayedCall, ByNameAfterDelaySurvivingDeactivationButNotDestruction) {
    Fixture f;
    ASSERT_TRUE(f.waiter.Invoke("Ping", 0.1f));
    f.object.SetActive(false);
    // Four frames are 0.08 s, short of the 0.1 s delay; the fifth reaches it.
    for (int i = 0; i < 4; ++i) f.world.Frame(kFrame);
    EXPECT_EQ(f.waiter.calls, 0);
    f.world.Frame(kFrame);
    EXPECT_EQ(f.waiter.calls, 1) << "fires on its object even while inactive";

    f.object.SetActive(true);
    f.waiter.Invoke("Ping", 0.05f);
    EXPECT_TRUE(f.waiter.IsInvoking("Ping"));
    f.waiter.CancelInvoke("Ping");
    EXPECT_FALSE(f.waiter.IsInvoking("Ping"));
    for (int i = 0; i < 5; ++i) f.world.Frame(kFrame);
    EXPECT_EQ(f.waiter.calls, 1);

    EXPECT_FALSE(f.waiter.Invoke("NoSuchOperation", 0.0f));
}

TEST(DelayedCall, ZeroDelayBeforeTheFirstFrameRunsBeforeUpdates) {
    std::vector<std::string> journal; // outlives the world, whose teardown still writes to it
    World world;
    GameObject& o = world.BaseScene().CreateObject("O");
    Waiter& w = o.AddComponent<Waiter>();
    auto& probe = o.AddComponent<testing_support::Probe>(&journal, "p");
    // The update records whether Ping had run by then, so "called" after a single frame proves the
    // call came first.
    probe.onUpdate = [&](testing_support::Probe&) { journal.push_back(w.calls ? "called" : "not yet"); };
    w.Invoke("Ping", -1.0f); // negative behaves as 0
    world.Frame(kFrame);
    EXPECT_EQ(w.calledAt, 1u);
    EXPECT_NE(std::find(journal.begin(), journal.end(), "called"), journal.end());
}

TEST(DelayedCall, RepeatingAndTimeScale) {
    Fixture f;
    f.world.GetClock().SetTimeScale(2.0f);
    // At 0.04 s a frame, calls due at 0.1, 0.2, 0.3 and 0.4 s fall in frames 3, 5, 8 and 10.
    // Counting each interval from the frame of the last call would give frames 3, 6 and 9, one
    // call fewer.
    f.waiter.InvokeRepeating("Ping", 0.1f, 0.1f);
    for (int i = 0; i < 10; ++i) f.world.Frame(kFrame); // 0.4 s of game time
    EXPECT_EQ(f.waiter.calls, 4);
}
