// The activities of the house: which one starts, where its character stands, when its start event
// fires, and how a completion or failure reaches the HUD, the coin balance and the unlocked levels.
#include "tests/game/progression/HudTestWorld.h"
#include "engine/core/Node.h"
#include "engine/physics/Rigidbody.h"

using namespace hud_test;

namespace {
// Starts the house at a saved level and follows its activity from the start event to completion or
// failure. Each test builds a HudWorld from stored values, moves time or the character on, or
// calls the activity, and then reads panels, stored values and log lines. The table below is
// indexed by level, so its order has to match the manager's activity list: level 3 is MouseHunt,
// level 8 is KittenNursery.
const char* kNames[] = {"PetShop",     "FishFeast",   "PenaltyKicks", "MouseHunt",     "BathTime",
                        "SkateStreet", "SneakyTreat", "PuppyHome",    "KittenNursery", "SkateStreetFast"};
}

TEST(Activity, OnlyTheSavedLevelsActivityRunsAndItsCharacterStandsAtItsStartPoint) {
    for (int level : {0, 3, 8}) {
        SCOPED_TRACE(level);
        HudWorld w({{"Activity", level}, {"G", 1}});
        game::ActivityManager& manager = w.Manager();
        ASSERT_EQ(manager.Activity.size(), 10u);
        for (int i = 0; i < 10; ++i) EXPECT_EQ(manager.Activity[i]->ActiveSelf(), i == level) << i;
        ASSERT_TRUE(manager.currentActivity);
        EXPECT_EQ(manager.currentActivity->GetGameObject().Name(), kNames[level]);
        EXPECT_EQ(HudWorld::Lines(std::string(kNames[level]) + " Activity Start"), 1);

        // Of the three levels tried, 8 is played by the kitten and 0 and 3 by the cat; the
        // character not in use has to be switched off.
        const bool kitten = level == 8;
        engine::GameObject* player = w.Find(kitten ? "Kitten" : "Cat");
        engine::GameObject* other = w.Find(kitten ? "Cat" : "Kitten");
        EXPECT_TRUE(player->ActiveSelf());
        EXPECT_FALSE(other->ActiveSelf());
        EXPECT_EQ(w.Game().CurrentPlayer->GetGameObject().Name(), player->Name());
        const engine::Node& start = w.Find(std::string("Activities/") + kNames[level] + "/StartPoint")->GetNode();
        // Multiplying by (1, 0, 1) drops the height, so only the distance on the ground counts and
        // the character may stand above or below the marker.
        EXPECT_NEAR(glm::distance(player->GetNode().Position() * glm::vec3(1, 0, 1), start.Position() * glm::vec3(1, 0, 1)), 0.0f, 0.05f);
        // The dot product of two unit directions is 1 when they agree; the tolerance allows a turn
        // of about 2.5 degrees.
        EXPECT_NEAR(glm::dot(player->GetNode().Forward(), start.Forward()), 1.0f, 1e-3f);
    }
}

TEST(Activity, StartEventFiresAfterItsDelayAndAgainForEveryOnActivityInit) {
    HudWorld w({{"Activity", 3}, {"G", 1}});
    game::UIManager& ui = w.Ui();
    game::Activity& activity = *w.Manager().currentActivity;
    ASSERT_FLOAT_EQ(activity.OnInitDelayTimer, 0.5f);
    int fired = 0;
    activity.OnInit.AddListener([&] { ++fired; });
    // The two waits of 0.3 s fall on either side of the 0.5 s delay: nothing at 0.3 s, fired by
    // 0.6 s.
    w.Seconds(0.3);
    EXPECT_FALSE(ui.timerr) << "the start event has not fired yet";
    w.Seconds(0.3);
    EXPECT_TRUE(ui.timerr) << "level 3's start event starts its countdown";
    EXPECT_EQ(fired, 1);

    // Two overlapping waits, timed from here: the first call is due at 0.5 s, the second, made at
    // 0.2 s, at 0.7 s. The checks at 0.6 s and 0.8 s see the count go from 1 to 2 and then 3, so a
    // new call neither cancels nor restarts a pending one.
    activity.OnActivityInit();
    w.Seconds(0.2);
    activity.OnActivityInit();
    w.Seconds(0.4);
    EXPECT_EQ(fired, 2) << "the first call's wait has ended, the second's has not";
    w.Seconds(0.2);
    EXPECT_EQ(fired, 3) << "each call fires once";
}

TEST(Activity, WalkingIntoTheFinishCreditsItsCashUnlocksTheNextLevelAndLogsInOrder) {
    HudWorld w({{"Activity", 3}, {"Unlock_level", 3}, {"coins", 40}, {"C", 1}, {"G", 1}});
    w.DismissBriefing();
    engine::GameObject& cat = *w.Find("Cat");
    const glm::vec3 finish = w.Find("Activities/MouseHunt/CompleteZone")->GetNode().Position();
    // The cat is put straight onto the finish instead of being steered there; nobody calls the
    // completion, so it has to come from the zone within the next frames.
    cat.GetNode().SetPosition({finish.x, 0.0f, finish.z});
    w.Frames(3);

    EXPECT_TRUE(w.Shown("HUD/CompletePanel"));
    EXPECT_EQ(w.Pref("coins"), 40 + 150) << "MouseHunt pays 150";
    EXPECT_EQ(w.Pref("Unlock_level"), 4);
    EXPECT_EQ(w.Pref("Wv"), 5);
    EXPECT_EQ(HudWorld::Lines("MouseHunt Activity Completed"), 1);
    EXPECT_FALSE(w.Game().Controller->CanControl) << "focus mode takes the controls";
    EXPECT_TRUE(w.Ui().isFocus);
    // The panel's line is rewritten from the balance read at the level's start, every frame.
    EXPECT_EQ(w.TextOf("HUD/CompletePanel/Box/Reward/Label"), "40 X");
    w.Seconds(1.1);
    EXPECT_NEAR(w.Find("HUD/Controls")->GetComponent<engine::CanvasGroup>()->alpha, 0.0f, 1e-4f);
}

TEST(Activity, CompletionAtAnEarlierLevelCreditsCoinsButUnlocksNothing) {
    HudWorld w({{"Activity", 2}, {"Unlock_level", 6}, {"Wv", 7}, {"C", 1}, {"G", 1}});
    w.Manager().currentActivity->ActivityComplete();
    // No coins were stored beforehand, so the 100 is this activity's own reward.
    EXPECT_EQ(w.Pref("coins"), 100);
    EXPECT_EQ(w.Pref("Unlock_level"), 6);
    EXPECT_EQ(w.Pref("Wv"), 7);
}

TEST(Activity, DelayedCompletionShowsThePanelThatMuchLater) {
    HudWorld w({{"Activity", 4}, {"G", 1}});
    w.Manager().currentActivity->ActivityComplete(2.0f);
    // Checks at 1.9 s and 2.1 s enclose the requested delay of 2 s.
    w.Seconds(1.9);
    EXPECT_FALSE(w.Shown("HUD/CompletePanel"));
    w.Seconds(0.2);
    EXPECT_TRUE(w.Shown("HUD/CompletePanel"));
}

TEST(Activity, DebugKeysCompleteInTheSameFrameWithTheSkipLineLastAndFail) {
    {
        HudWorld w({{"Activity", 6}, {"Unlock_level", 6}, {"G", 1}});
        w.DismissBriefing();
        w.Key(engine::KeyCode::F9);
        EXPECT_TRUE(w.Shown("HUD/CompletePanel"));
        const int completed = HudWorld::LineIndex("SneakyTreat Activity Completed");
        const int skip = HudWorld::LineIndex("SneakyTreat Skip");
        // The order check below means something only with a real first index, so a negative one
        // ends the test here.
        ASSERT_GE(completed, 0);
        EXPECT_GT(skip, completed);
        EXPECT_EQ(w.Pref("Unlock_level"), 7) << "the activity's completion event runs the unlock rule";
    }
    {
        // The first block's world is gone by now, so the failure is tested on a fresh level with
        // no completion behind it.
        HudWorld w({{"Activity", 6}, {"G", 1}});
        w.DismissBriefing();
        int failed = 0;
        w.Manager().currentActivity->OnFailed.AddListener([&] { ++failed; });
        w.Key(engine::KeyCode::F10);
        EXPECT_TRUE(w.Shown("HUD/FailedPanel"));
        EXPECT_FALSE(w.Shown("HUD/CompletePanel"));
        EXPECT_EQ(failed, 1);
        EXPECT_FALSE(w.Game().Controller->CanControl);
        EXPECT_EQ(w.Pref("coins"), 0);
    }
}
