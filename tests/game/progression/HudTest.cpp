// The HUD driven through its own buttons: briefing panels, pause and resume, skip, and leaving a level by
// restart, home or next, which loads the right scene and raises the level event.
#include "tests/game/progression/HudTestWorld.h"
#include "engine/ui/Graphic.h"
#include "engine/core/Mathf.h"
#include "engine/ui/Image.h"
#include "game/progression/TargetChanger.h"
#include <set>

using namespace hud_test;

// Plays the HUD as a user would, by tapping buttons found by their path, and checks what each tap
// leaves behind. A test stores a level and balance, builds a HudWorld, closes the briefing and
// then taps or presses a debug key. Results are read from visible panels, the time scale, stored
// values, raised level events and the last scene load. Most tests dismiss the briefing first,
// since it opens over the level at the start.
TEST(HudBriefing, FirstStartStopsTheGameUnderTheGuideLaterStartsShowTheInfoPanel) {
    {
        HudWorld w({{"Activity", 2}});
        w.Seconds(0.5);
        EXPECT_TRUE(w.Shown("HUD/GuidePanel"));
        EXPECT_FALSE(w.Shown("HUD/InfoPanel"));
        EXPECT_EQ(w.TimeScale(), 0.0f);
        EXPECT_EQ(w.Pref("G"), 1);
        // The tap has to work with the time scale at 0, as closing the guide is what sets time
        // going again.
        w.Tap("HUD/GuidePanel/Box/Buttons/OkBtn");
        EXPECT_FALSE(w.Shown("HUD/GuidePanel"));
        EXPECT_TRUE(w.Shown("HUD/InfoPanel"));
        EXPECT_EQ(w.TimeScale(), 1.0f);
    }
    {
        HudWorld w({{"Activity", 2}, {"G", 1}});
        w.Seconds(0.5);
        EXPECT_FALSE(w.Shown("HUD/GuidePanel"));
        EXPECT_TRUE(w.Shown("HUD/InfoPanel"));
        EXPECT_EQ(w.TimeScale(), 1.0f);
    }
}

TEST(HudBriefing, GoalTextBalanceAndStarterGrantAtStart) {
    HudWorld w({{"Activity", 1}, {"coins", 1000}, {"G", 1}});
    EXPECT_EQ(w.TextOf("HUD/Indicators/GoalPanel/GoalText"), w.Ui().TaskInfo.at(1));
    // The comparison above would also pass with two empty texts; looking for a word ties entry 1
    // to the fish level.
    EXPECT_NE(w.Ui().TaskInfo.at(1).find("fish"), std::string::npos);
    EXPECT_EQ(w.TextOf("HUD/Indicators/Coins/Label"), "0 $") << "the starter grant empties the pet-shop balance";
    EXPECT_EQ(w.Pref("cat0"), 1);
    EXPECT_TRUE(w.Shown("HUD/Indicators")) << "shown by the HUD's start";
}

// Covers the three outcomes of closing the briefing: level 3 opens the goals panel, level 7 only
// logs a line, and levels 5 and 9 open the go panel and take away the run button and joystick
// images.
TEST(HudBriefing, InfoButtonSetsUpOnlyWhatItsLevelNeeds) {
    {
        HudWorld w({{"Activity", 3}, {"G", 1}});
        w.DismissBriefing();
        EXPECT_TRUE(w.Shown("HUD/GoalsPanel"));
        EXPECT_FALSE(w.Shown("HUD/GoPanel"));
        EXPECT_TRUE(w.Shown("HUD/Controls/RunBtn"));
    }
    {
        HudWorld w({{"Activity", 7}, {"G", 1}});
        w.DismissBriefing();
        EXPECT_EQ(HudWorld::Lines("do nothing"), 1);
        EXPECT_FALSE(w.Shown("HUD/GoalsPanel"));
        EXPECT_FALSE(w.Shown("HUD/GoPanel"));
    }
    for (int level : {5, 9}) {
        SCOPED_TRACE(level);
        HudWorld w({{"Activity", level}, {"G", 1}});
        const char* activity = level == 5 ? "Activities/SkateStreet/" : "Activities/SkateStreetFast/";
        const auto& targets = w.Find("HUD/Targets")->GetComponent<game::TargetChanger>()->Targets;
        ASSERT_EQ(targets.size(), 3u);
        // Both skating levels share one target list on the HUD, so it must hold the targets of the
        // level being played, in order: entry 0 is Target1, entry 2 is Target3. This already holds
        // before the briefing is dismissed.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(targets[i].Get(), w.Find(activity + std::string("Target") + std::to_string(i + 1))) << i;
        w.DismissBriefing();
        EXPECT_TRUE(w.Shown("HUD/GoPanel"));
        EXPECT_FALSE(w.Shown("HUD/Controls/RunBtn"));
        EXPECT_FALSE(w.Find("HUD/Controls/JoystickPad")->GetComponent<engine::Image>()->Enabled());
        EXPECT_FALSE(w.Find("HUD/Controls/JoystickPad/Knob")->GetComponent<engine::Image>()->Enabled());
    }
}

TEST(HudPause, PauseSlowsTimeToANearStopAndResumeHidesThePanelASecondLater) {
    HudWorld w({{"Activity", 1}, {"G", 1}});
    w.DismissBriefing();
    const int ads = HudWorld::Lines("Ads: interstitial requested");
    w.Tap("HUD/Indicators/PauseBtn");
    EXPECT_FLOAT_EQ(w.TimeScale(), 0.001f);
    EXPECT_TRUE(w.Shown("HUD/PausePanel"));
    EXPECT_EQ(HudWorld::Lines("Ads: interstitial requested"), ads + 1);
    const float timer = w.Ui().Timer;
    w.Seconds(2.0);
    // Two seconds at a scale of 0.001 take 0.002 s off the timer. The tolerance is smaller than
    // that drop, so a timer standing completely still would fail too.
    EXPECT_NEAR(w.Ui().Timer, timer - 0.002f, 1e-3f) << "the countdown crawls at a thousandth of the speed";

    w.Tap("HUD/PausePanel/Box/Buttons/ResumeBtn");
    EXPECT_EQ(w.TimeScale(), 1.0f);
    EXPECT_TRUE(w.Shown("HUD/PausePanel"));
    // Time runs normally at once, but the panel stays for about a second: still up after 0.8 s,
    // gone by 1.1 s.
    w.Seconds(0.8);
    EXPECT_TRUE(w.Shown("HUD/PausePanel"));
    w.Seconds(0.3);
    EXPECT_FALSE(w.Shown("HUD/PausePanel"));
}

TEST(HudSkip, SkipCreditsTwoHundredFiftyAndUnlocksOnlyAtTheHighestLevel) {
    // Level 4 is also the highest unlocked, so both stored numbers go up by one; level 2 with 6
    // unlocked is a replay and changes neither. The last row shows there is no cap: skipping level
    // 9 stores 10, although the levels end at 9.
    const struct {
        int level, unlocked, wv;
        int unlockedAfter, wvAfter;
    } cases[] = {
        {4, 4, 5, 5, 6},
        {2, 6, 7, 6, 7},
        {9, 9, 10, 10, 11},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        HudWorld w({{"Activity", c.level}, {"Unlock_level", c.unlocked}, {"Wv", c.wv}, {"coins", 30}, {"C", 1}, {"G", 1}});
        w.DismissBriefing();
        // Which panel follows the briefing depends on the level, so whichever is up is closed
        // before the skip button is tapped.
        if (w.Shown("HUD/GoalsPanel")) w.Tap("HUD/GoalsPanel/Box/Buttons/OkBtn");
        if (w.Shown("HUD/GoPanel")) w.Tap("HUD/GoPanel/Box/Buttons/GoBtn");
        w.Tap("HUD/Indicators/SkipBtn");
        EXPECT_TRUE(w.Shown("HUD/CompletePanel"));
        // 30 coins at the start plus 250 for the skip.
        EXPECT_EQ(w.Pref("coins"), 280);
        EXPECT_EQ(w.Pref("Unlock_level"), c.unlockedAfter);
        EXPECT_EQ(w.Pref("Wv"), c.wvAfter);
        EXPECT_EQ(w.Pref("Activity"), c.level) << "skip does not move on by itself";
    }
}

TEST(HudLeave, RestartHomeAndNextLoadTheirSceneAndRaiseTheLevelEvent) {
    // Only the next button changes the level, from 4 to 5; restart and home keep it, and differ in
    // the scene they load.
    const struct {
        const char* panel;  // how the level ended before the button is pressed
        const char* button;
        int level;
        const char* scene;
        int levelAfter;
    } cases[] = {
        {"complete", "HUD/CompletePanel/Box/Buttons/NextBtn", 4, "BabyHouseScene", 5},
        {"complete", "HUD/CompletePanel/Box/Buttons/RestartBtn", 4, "BabyHouseScene", 4},
        {"complete", "HUD/CompletePanel/Box/Buttons/HomeBtn", 4, "Menu", 4},
        {"failed", "HUD/FailedPanel/Box/Buttons/RestartBtn", 6, "BabyHouseScene", 6},
        {"failed", "HUD/FailedPanel/Box/Buttons/HomeBtn", 6, "Menu", 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        HudWorld w({{"Activity", c.level}, {"Unlock_level", c.level}, {"C", 1}, {"G", 1}});
        w.DismissBriefing();
        // The debug keys end the level at once, F9 as completed and F10 as failed, which brings up
        // the panel that holds the button.
        if (std::string(c.panel) == "complete") w.Key(engine::KeyCode::F9);
        else w.Key(engine::KeyCode::F10);
        w.Tap(c.button);
        // Comparing the whole list also proves that the event was raised exactly once.
        EXPECT_EQ(w.levelNext, std::vector<int>{c.levelAfter});
        EXPECT_EQ(w.Pref("Activity"), c.levelAfter);
        ASSERT_TRUE(w.lastLoad);
        EXPECT_EQ(w.lastLoad->SceneName(), c.scene);
        auto load = w.lastLoad;
        // Checked before any further frame runs, so the old scene has to go with the tap and not
        // when the new one is ready.
        EXPECT_FALSE(w.scenes->IsLoaded("HudTest")) << "the level's scene is unloaded";
        // Loading is spread over frames; the bound keeps a stuck load from hanging the test, and
        // the check after the loop tells a timeout from a finish.
        for (int i = 0; i < 600 && !load->IsDone(); ++i) w.Frames(1);
        ASSERT_TRUE(load->IsDone());
        EXPECT_FALSE(load->Failed());
        EXPECT_EQ(w.world.ActiveScene().Name(), c.scene);
        EXPECT_EQ(w.TimeScale(), 1.0f);
        if (std::string(c.scene) == "BabyHouseScene") {
            // Gives the freshly loaded house two frames to run before its manager is asked for the
            // current activity.
            w.Frames(2);
            ASSERT_TRUE(w.Find("Activities"));
            EXPECT_EQ(w.Manager().currentActivity->GetGameObject().Name(),
                      w.Manager().Activity[c.levelAfter]->Name()) << "the reloaded house starts the saved level";
        }
    }
}

TEST(HudLeave, HomeFromThePauseKeepsTheGameSlowedRestartFromThePauseDoesNot) {
    for (const char* button : {"HUD/PausePanel/Box/Buttons/HomeBtn", "HUD/PausePanel/Box/Buttons/RestartBtn"}) {
        SCOPED_TRACE(button);
        HudWorld w({{"Activity", 2}, {"G", 1}});
        w.DismissBriefing();
        w.Tap("HUD/Indicators/PauseBtn");
        w.Tap(button);
        // Home leaves the pause's scale of 0.001 in place, while restart sets it back to 1.
        const bool home = std::string(button).find("Home") != std::string::npos;
        EXPECT_FLOAT_EQ(w.TimeScale(), home ? 0.001f : 1.0f);
        EXPECT_EQ(w.levelNext, std::vector<int>{2});
    }
}

TEST(HudLeave, NextFromTheLastLevelDrawsAnyMissionLevelAndNeverThePetShop) {
    HudWorld w({{"Activity", 9}, {"Unlock_level", 9}, {"C", 1}, {"G", 1}});
    w.DismissBriefing();
    if (w.Shown("HUD/GoPanel")) w.Tap("HUD/GoPanel/Box/Buttons/GoBtn");
    w.Key(engine::KeyCode::F9);
    w.Tap("HUD/CompletePanel/Box/Buttons/NextBtn");
    ASSERT_EQ(w.levelNext.size(), 1u);
    // Level 0 is the pet shop, so the draw has to start at 1.
    EXPECT_GE(w.levelNext[0], 1);
    EXPECT_LE(w.levelNext[0], 9);
    EXPECT_EQ(w.Pref("Activity"), w.levelNext[0]);

    // Many draws, on a HUD outside any loaded level so nothing is unloaded or loaded by them.
    engine::GameObject& bare = w.world.BaseScene().CreateObject("BareHud");
    auto& hud = bare.AddComponent<game::UIManager>();
    std::set<int> seen;
    // Without a scene manager, Next still stores the level it chose, which is all this loop reads.
    // The service is put back after the loop.
    w.world.SetService<engine::SceneManager>(nullptr);
    engine::Log::SetEcho(false);  // each draw reports that nothing can be loaded
    for (int i = 0; i < 400; ++i) {
        // Next overwrites the stored level with its draw. Unless it is set back to 9 each time,
        // the following call would start from the drawn level and simply step on by one instead of
        // drawing.
        w.store.SetInt("Activity", 9);
        hud.Next();
        const int drawn = w.Pref("Activity");
        ASSERT_GE(drawn, 1);
        ASSERT_LE(drawn, 9);
        seen.insert(drawn);
    }
    engine::Log::SetEcho(true);
    w.world.SetService<engine::SceneManager>(w.scenes.get());
    // Each draw was checked to lie in 1 to 9, so nine different values mean that none is missing.
    // If the draws are even, 400 of them miss a level with a chance far below one in a billion.
    EXPECT_EQ(seen.size(), 9u) << "every mission level can come up";
    // Below the last level there is no draw: 4 is followed by 5.
    w.store.SetInt("Activity", 4);
    hud.Next();
    EXPECT_EQ(w.Pref("Activity"), 5);
}

TEST(HudFocus, ControlsUnderAStoryOrPanelTakeNoTapsUntilPlayReturns) {
    HudWorld w({{"Activity", 1}, {"G", 1}});
    w.DismissBriefing();
    // The point is taken once while the controls are in play and reused, so all three checks probe
    // the same spot on the screen.
    const auto jump = w.ui.ScreenCentreOf("HUD/Controls/JumpBtn");
    ASSERT_TRUE(jump.has_value());
    const auto reaches = [&](const char* path) {
        const engine::Graphic* hit = w.ui.Raycast(*jump);
        // The ray may hit a graphic nested inside the button, so the walk goes up through the
        // parents until the path matches. With no hit at all the loop does not run and the answer
        // is false.
        for (const engine::GameObject* o = hit ? &hit->GetGameObject() : nullptr; o; o = o->Parent())
            if (o->Path() == path) return true;
        return false;
    };
    EXPECT_TRUE(reaches("HUD/Controls/JumpBtn"));
    w.Ui().Focus(true);
    // A tenth of a second is enough: taps must be refused from early in the fade, not only once
    // the controls are invisible.
    w.Seconds(0.1);
    EXPECT_FALSE(reaches("HUD/Controls/JumpBtn")) << "a tap under the story goes past the fading controls";
    w.Ui().Focus(false);
    w.Seconds(0.1);
    EXPECT_TRUE(reaches("HUD/Controls/JumpBtn"));
}
