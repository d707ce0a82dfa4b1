// The HUD's countdown: its label, the time-out that fails the mission once, and the freeze under the complete panel.
#include "tests/game/progression/HudTestWorld.h"

using namespace hud_test;

namespace {
// Checks how the countdown is written, when it runs and what happens at zero. The text function is
// tested alone first; the other tests set the timer or a panel directly, advance frames and read
// the label at this path. Setting the timer by hand avoids waiting out a whole countdown.
const char* kLabel = "HUD/Indicators/Countdown/Label";
}

// Minutes are cut off and the remainder is rounded on its own without a carry: 119.5 s is 1 minute
// and 59.5 s, which reads 1 : 60. Seconds are not padded, so 125.3 s reads 2 : 5.
TEST(Countdown, TextTruncatesMinutesAndRoundsTheRestOfTheSeconds) {
    const struct {
        float seconds;
        const char* text;
    } cases[] = {
        {200.0f, "3 : 20"}, {125.3f, "2 : 5"}, {59.6f, "0 : 60"}, {60.0f, "1 : 0"},
        {119.5f, "1 : 60"}, {0.4f, "0 : 0"},   {9.5f, "0 : 10"},  {3599.0f, "59 : 59"},
    };
    for (const auto& c : cases) EXPECT_EQ(game::UIManager::CountdownText(c.seconds), c.text) << c.seconds;
}

TEST(Countdown, LabelIsRewrittenEveryFrameWhetherOrNotItRuns) {
    HudWorld w({{"Activity", 2}, {"G", 1}});
    game::UIManager& ui = w.Ui();
    EXPECT_FALSE(ui.timerr) << "level 2 has no countdown";
    EXPECT_EQ(w.TextOf(kLabel), "3 : 20") << "the default 200 s";
    for (float t : {125.3f, 59.6f}) {
        ui.Timer = t;
        w.Frames(1);
        EXPECT_EQ(ui.Timer, t) << "not running: it must not count";
    }
    EXPECT_EQ(w.TextOf(kLabel), "0 : 60");
}

TEST(Countdown, RunningOutFailsTheMissionOnceAndSilencesTheGame) {
    HudWorld w({{"Activity", 1}, {"G", 1}});
    w.DismissBriefing();
    game::UIManager& ui = w.Ui();
    ASSERT_TRUE(ui.timerr) << "level 1 starts its countdown";
    EXPECT_GT(ui.Timer, 118.0f) << "120 s set by the activity's start event";
    EXPECT_LT(ui.Timer, 120.0f) << "and counting";
    auto* reader = w.Game().Controller.Get();
    ASSERT_NE(reader, nullptr);
    EXPECT_TRUE(reader->CanControl);

    ui.Timer = 1.0f;
    w.Seconds(0.5);
    EXPECT_EQ(w.TextOf(kLabel), "0 : 1");
    EXPECT_FALSE(w.Shown("HUD/FailedPanel"));
    const int adsBefore = HudWorld::Lines("Ads: interstitial requested");
    // Stops in the very frame the panel appears, because the label reads 0:0 without spaces only
    // then. The bound of 60 frames ends the wait if the panel never comes.
    for (int i = 0; i < 60 && !w.Shown("HUD/FailedPanel"); ++i) w.Frames(1);
    ASSERT_TRUE(w.Shown("HUD/FailedPanel"));
    EXPECT_EQ(w.TextOf(kLabel), "0:0") << "in the frame of the time-out";
    EXPECT_EQ(ui.Timer, 0.0f);
    EXPECT_FALSE(ui.timerr);
    EXPECT_FALSE(ui.Gameover);
    EXPECT_FALSE(reader->CanControl);
    EXPECT_EQ(w.audio.ListenerVolume(), 0.0f);

    // Time goes on past zero so that a time-out handled again in later frames would show up as a
    // second ad request.
    w.Seconds(1.2);
    EXPECT_EQ(w.TextOf(kLabel), "0 : 0") << "afterwards the stopped countdown reads as usual";
    EXPECT_EQ(HudWorld::Lines("Ads: interstitial requested") - adsBefore, 1) << "the time-out is handled once";
    EXPECT_EQ(w.audio.ListenerVolume(), 0.0f) << "nothing here turns the sound back on";
    EXPECT_NEAR(w.Find("HUD/Controls")->GetComponent<engine::CanvasGroup>()->alpha, 0.0f, 1e-4f) << "controls faded out";
}

TEST(Countdown, StandsStillWhileTheCompletePanelIsUp) {
    HudWorld w({{"Activity", 3}, {"G", 1}});
    w.DismissBriefing();
    game::UIManager& ui = w.Ui();
    ASSERT_TRUE(ui.timerr);
    engine::GameObject* complete = w.Find("HUD/CompletePanel");
    // The panel is switched on without completing the activity, which ties the freeze to the panel
    // being visible and nothing else.
    complete->SetActive(true);
    const float frozen = ui.Timer;
    w.Seconds(2.0);
    EXPECT_EQ(ui.Timer, frozen);
    complete->SetActive(false);
    w.Seconds(2.0);
    EXPECT_NEAR(ui.Timer, frozen - 2.0f, 0.05f);
}
