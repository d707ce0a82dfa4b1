// Delays in game time: the labelled countdown and its rounding, zero delays, time scale, parallel
// delays, the enable delay, and routines ended by deactivating their object.
#include "game/scripting/DelayTriggerEvent.h"
#include "game/scripting/EventTriggersDelay.h"
#include "tests/game/scripting/ScriptingTestWorld.h"
#include <cmath>

using namespace scripting_test;
using game::DelayTriggerEvent;
using game::EventTriggersDelay;

namespace {

struct DelayScene {
    ScriptingWorld w;
    DelayTriggerEvent& delay = w.Object("Delay").AddComponent<DelayTriggerEvent>();
    engine::Text& label = w.AddLabel("Timer");
    std::vector<double> firedAt; // game time of each firing

    DelayScene() {
        label.GetGameObject().SetActive(false);
        // A text that no countdown writes, so a test can tell a label that was never touched from
        // one showing a number.
        label.SetText("idle");
        delay.Events.AddListener([this] { firedAt.push_back(w.world.GetClock().Time()); });
        w.Step(3); // past the first frames, whose deltas are not to be relied on
    }
    bool LabelShown() const { return label.GetGameObject().ActiveSelf(); }
    double Now() const { return w.world.GetClock().Time(); }
};

/// One change of the label's text: the text and the game time since the call when it first showed.
struct Change {
    std::string text;
    double after;
};

} // namespace

TEST(DelayTriggerEvent, ThreeSecondCountdownRoundsToTheNearestSecondThenFires) {
    DelayScene s;
    s.delay.TimerText.Reset(&s.label);
    const double start = s.Now();
    s.delay.TriggerEvent(3.0f);
    ASSERT_TRUE(s.LabelShown()) << "the first step runs inside the call";

    std::vector<Change> changes{{s.label.text, 0.0}};
    // The five-second limit ends the loop if the event never fires. The label checks are skipped
    // in the step that fires, since the label is hidden by then.
    while (s.firedAt.empty() && s.Now() - start < 5.0) {
        s.w.Step();
        if (s.firedAt.empty()) {
            EXPECT_TRUE(s.LabelShown());
            if (s.label.text != changes.back().text) changes.push_back({s.label.text, s.Now() - start});
        }
    }
    ASSERT_EQ(changes.size(), 4u);
    const char* texts[] = {"3", "2", "1", "0"};
    // Each change comes at the half second: "3" until 2.5 s remain, "0" for the last half second.
    const double at[] = {0.0, 0.5, 1.5, 2.5};
    // The label shows the time left, rounded: with 2.6 s left it reads "3", and once 2.5 s is
    // passed it reads "2". A change is noticed only at the end of a step, hence a tolerance of one
    // step plus a little for rounding error.
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(texts[i]);
        EXPECT_EQ(changes[i].text, texts[i]);
        EXPECT_NEAR(changes[i].after, at[i], kStep + 1e-4);
    }
    ASSERT_EQ(s.firedAt.size(), 1u);
    EXPECT_NEAR(s.firedAt[0] - start, 3.0, kStep + 1e-4);
    EXPECT_FALSE(s.LabelShown()) << "hidden once the delay has run out";
    s.w.Step(100);
    EXPECT_EQ(s.firedAt.size(), 1u);
}

TEST(DelayTriggerEvent, ZeroDelayFiresAtOnceWithALabelAndAfterAFrameWithout) {
    const struct {
        bool labelled;
        size_t firedInsideCall;
    } cases[] = {{true, 1}, {false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.labelled ? "labelled" : "unlabelled");
        DelayScene s;
        if (c.labelled) s.delay.TimerText.Reset(&s.label);
        // With a label, the countdown's first step runs inside the call, finds no time left and
        // fires there. Without one, the wait lasts until the next frame even for zero. The ten
        // further steps show that neither fires twice.
        s.delay.TriggerEvent(0.0f);
        EXPECT_EQ(s.firedAt.size(), c.firedInsideCall);
        s.w.Step();
        EXPECT_EQ(s.firedAt.size(), 1u);
        s.w.Step(10);
        EXPECT_EQ(s.firedAt.size(), 1u);
        EXPECT_FALSE(s.LabelShown());
        EXPECT_EQ(s.label.text, "idle") << "a zero countdown never writes the label";
    }
}

TEST(DelayTriggerEvent, WithoutALabelWaitsInGameTime) {
    DelayScene s;
    const double start = s.Now();
    s.delay.TriggerEvent(1.0f);
    s.delay.TriggerEvent(2.0f);
    s.w.Step(200);
    ASSERT_EQ(s.firedAt.size(), 2u) << "separate calls run separate delays";
    EXPECT_NEAR(s.firedAt[0] - start, 1.0, kStep + 1e-4);
    EXPECT_NEAR(s.firedAt[1] - start, 2.0, kStep + 1e-4);
    EXPECT_FALSE(s.LabelShown());
}

TEST(DelayTriggerEvent, TimeScaleZeroHaltsTheCountdownWithTheLabelShowing) {
    DelayScene s;
    s.delay.TimerText.Reset(&s.label);
    s.delay.TriggerEvent(2.0f);
    // A step is 0.02 s, so 30 steps use 0.6 s of the 2 s. The 300 steps at scale zero add no game
    // time, and the last 100 cover the 1.4 s still to run.
    s.w.Step(30);
    const std::string shown = s.label.text;
    s.w.world.GetClock().SetTimeScale(0.0f);
    s.w.Step(300);
    EXPECT_TRUE(s.LabelShown());
    EXPECT_EQ(s.label.text, shown);
    EXPECT_TRUE(s.firedAt.empty());
    s.w.world.GetClock().SetTimeScale(1.0f);
    s.w.Step(100);
    EXPECT_EQ(s.firedAt.size(), 1u);
}

TEST(DelayTriggerEvent, DeactivatingTheObjectEndsTheDelayAndLeavesTheLabelShowing) {
    DelayScene s;
    s.delay.TimerText.Reset(&s.label);
    s.delay.TriggerEvent(1.0f);
    s.w.Step(10);
    // Deactivation ends the routine for good, so the hiding of the label that follows a finished
    // wait never happens. The 200 steps afterwards are 4 s, well beyond the 1 s delay.
    s.delay.GetGameObject().SetActive(false);
    s.w.Step(5);
    s.delay.GetGameObject().SetActive(true);
    s.w.Step(200);
    EXPECT_TRUE(s.firedAt.empty()) << "reactivation does not resume it";
    EXPECT_TRUE(s.LabelShown());
}

TEST(DelayEventTriggersDelay, FiresTheDelayAfterEachEnablingUnlessDeactivatedFirst) {
    ScriptingWorld w;
    engine::GameObject& o = w.Object("Delayed");
    // Made inactive before the component is added, so the first enabling comes only after
    // EnableDelay and the listener are set. On an active object, a wait could begin with the
    // default delay.
    o.SetActive(false);
    auto& delayed = o.AddComponent<EventTriggersDelay>();
    delayed.EnableDelay = 1.0f;
    std::vector<double> firedAt;
    delayed.OnEnableEvent.AddListener([&] { firedAt.push_back(w.world.GetClock().Time()); });
    w.Step(3);
    EXPECT_TRUE(firedAt.empty()) << "never enabled";

    double start = w.world.GetClock().Time();
    o.SetActive(true);
    w.Step(100);
    ASSERT_EQ(firedAt.size(), 1u);
    EXPECT_NEAR(firedAt[0] - start, 1.0, kStep + 1e-4);

    // Deactivated half way: that wait is gone; the next enabling starts a full one.
    o.SetActive(false);
    o.SetActive(true);
    // 25 steps are 0.5 s, half the delay. The 100 steps spent inactive would more than cover the
    // other half, so a count still at one shows that the wait was dropped, not paused.
    w.Step(25);
    o.SetActive(false);
    w.Step(100);
    EXPECT_EQ(firedAt.size(), 1u);
    start = w.world.GetClock().Time();
    o.SetActive(true);
    w.Step(100);
    ASSERT_EQ(firedAt.size(), 2u);
    EXPECT_NEAR(firedAt[1] - start, 1.0, kStep + 1e-4);
}

TEST(DelayEventTriggersDelay, TheWaitIsInScaledGameTime) {
    ScriptingWorld w;
    w.world.GetClock().SetTimeScale(0.5f);
    w.Step(3);
    engine::GameObject& o = w.Object("Delayed");
    o.SetActive(false);
    auto& delayed = o.AddComponent<EventTriggersDelay>();
    int fired = 0;
    delayed.OnEnableEvent.AddListener([&] { ++fired; });
    delayed.EnableDelay = 1.0f;
    o.SetActive(true);
    w.Step(90); // 0.9 s of game time
    EXPECT_EQ(fired, 0);
    // Together with the 90 steps before, 105 steps at half speed make 1.05 s of game time, just
    // past the delay. On unscaled time the event would have fired after about 50 steps.
    w.Step(15);
    EXPECT_EQ(fired, 1);
}
