// The level-selection screen of content/scenes/LevelSelection.json, driven by taps on its buttons: which
// levels open from the saved keys, the watch-video unlock, and starting a level.
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "game/ads/AddsCalling.h"
#include "game/progression/LevelSelection.h"
#include "tests/game/progression/ProgressionSession.h"
#include <optional>
#include <vector>

using namespace progression_test;
using game::LevelSelection;
using game::SavedProgress;

namespace {

// Levels are numbered from 0 in the scene as in the saved keys, so the three helpers take the same
// number: level 4 gives Canvas/Levels/Grid/Level4, the object that holds the lock and the
// CanvasGroup.
std::string Entry(int level) { return "Canvas/Levels/Grid/Level" + std::to_string(level); }
std::string LevelButton(int level) { return Entry(level) + "/Button"; }
// These buttons sit outside the grid entries, so whether one is shown has to be checked apart from
// its level's lock.
std::string WatchVideo(int level) { return "Canvas/WatchVideos/WatchVideo" + std::to_string(level); }

// GoogleTest builds a new fixture object for each test, so a test starts with its own session and
// must call Open before using the helpers. The helpers read the live scene, so they can be called
// again after a tap to see what changed.
class LevelSelectScreen : public ::testing::Test {
protected:
    // The keys stand for what an earlier run saved; called without them, the screen opens as on a
    // first visit.
    void Open(ProgressionSession::Keys keys = {}) { s.Open("LevelSelection", keys); }

    bool Playable(int level) { return s.Get<engine::Button>(LevelButton(level)).IsInteractable(); }
    bool Locked(int level) { return s.Shown(Entry(level) + "/Lock"); }
    float Alpha(int level) { return s.Get<engine::CanvasGroup>(Entry(level)).alpha; }
    /// The levels whose watch-video button is on screen.
    std::vector<int> WatchVideosShown() {
        // The list is in ascending order and holds every button found, so comparing it with {4}
        // proves both that button 4 is shown and that no other one is.
        std::vector<int> shown;
        for (int i = 0; i < 10; ++i)
            if (s.Shown(WatchVideo(i))) shown.push_back(i);
        return shown;
    }
    // Button, lock and fading must agree for each of the ten levels: with highest 0, level 0 is
    // open and 1 to 9 are locked. A locked entry only has to be below full alpha, so the exact
    // amount of dimming is left free.
    void ExpectPlayableUpTo(int highest) {
        for (int i = 0; i < 10; ++i) {
            SCOPED_TRACE("level " + std::to_string(i));
            EXPECT_EQ(Playable(i), i <= highest);
            EXPECT_EQ(Locked(i), i > highest);
            if (i <= highest) EXPECT_FLOAT_EQ(Alpha(i), 1.0f);
            else EXPECT_LT(Alpha(i), 1.0f);
        }
    }

    ProgressionSession s;
};

struct LockCase {
    const char* name;
    // An empty optional leaves its key unwritten, which is a different starting state from a
    // stored 0.
    std::optional<int> unlock, wv;
    int playableUpTo;
    std::vector<int> watchVideos;
};

} // namespace

TEST_F(LevelSelectScreen, FirstVisitOpensOnlyThePetStoreAndOffersLevelOne) {
    Open();
    ExpectPlayableUpTo(0);
    EXPECT_EQ(WatchVideosShown(), std::vector<int>{1});
    // Open was given no keys, so finding this one shows that the visit itself stored it.
    EXPECT_TRUE(s.Prefs().HasKey(SavedProgress::kWatchVideoLevel));
    EXPECT_EQ(s.Pref("Wv"), 1);
    EXPECT_EQ(s.ErrorsAbout("LevelSelection"), "");
}

TEST_F(LevelSelectScreen, LocksAndTheWatchVideoButtonFollowTheSavedKeys) {
    // In each case the video key is one ahead of the unlock. With unlock 10 the loop still ends at
    // level 9, so playableUpTo is 9 there and not 10.
    const std::vector<LockCase> cases = {
        {"unlocked 3, button on 4", 3, 4, 3, {4}},
        {"unlocked 1, button on 2", 1, 2, 1, {2}},
        // The button is last offered on level 8; level 9 only opens by finishing level 8.
        {"unlocked 8, button would be on 9", 8, 9, 8, {}},
        {"everything open", 9, 10, 9, {}},
        // Finishing level 9 while it is the highest pushes the keys past the list.
        {"past the end of the list", 10, 11, 9, {}},
    };
    for (const LockCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A session of its own per case keeps one case's keys out of the next; the fixture's
        // session is not opened in this test.
        ProgressionSession fresh;
        if (c.unlock) fresh.Prefs().SetInt("Unlock_level", *c.unlock);
        if (c.wv) fresh.Prefs().SetInt("Wv", *c.wv);
        fresh.Open("LevelSelection");
        for (int i = 0; i < 10; ++i) {
            SCOPED_TRACE("level " + std::to_string(i));
            EXPECT_EQ(fresh.Get<engine::Button>(LevelButton(i)).IsInteractable(), i <= c.playableUpTo);
            EXPECT_EQ(fresh.Shown(Entry(i) + "/Lock"), i > c.playableUpTo);
        }
        std::vector<int> shown;
        for (int i = 0; i < 10; ++i)
            if (fresh.Shown(WatchVideo(i))) shown.push_back(i);
        EXPECT_EQ(shown, c.watchVideos);
        EXPECT_EQ(fresh.Pref("Unlock_level"), c.unlock.value_or(0)) << "the screen must not change the unlock";
    }
}

TEST_F(LevelSelectScreen, PressingALockedLevelDoesNothing) {
    // Levels 6 and 9 both lie above the unlocked 3. Activity starts at 2 so that a level started
    // by mistake would show as 6 or 9 in that key.
    Open({{"Unlock_level", 3}, {"Wv", 4}, {"Activity", 2}});
    int starts = 0;
    const int id = LevelSelection::OnLevelStart.Connect([&](int) { ++starts; });
    s.Tap(LevelButton(6));
    s.Tap(LevelButton(9));
    // The listener stays connected during these steps, so a start that came some frames after the
    // tap would be counted too.
    s.Step(5);
    LevelSelection::OnLevelStart.Disconnect(id);

    EXPECT_EQ(starts, 0);
    EXPECT_EQ(s.Pref("Activity"), 2);
    EXPECT_TRUE(s.Loaded("LevelSelection"));
    EXPECT_EQ(s.CurrentScene(), "LevelSelection");
    // Starting a level asks for an interstitial, so its line in the log would betray a start even
    // if the keys and scene looked untouched.
    EXPECT_FALSE(engine::Log::Contains(std::string(game::AddsCalling::kInterstitialLine)));
}

TEST_F(LevelSelectScreen, WatchVideoUnlocksTheLevelBeforeTheVideoIsAskedFor) {
    Open({{"Unlock_level", 3}, {"Wv", 4}});
    // Without this check, finding level 4 playable after the tap would prove nothing.
    ASSERT_FALSE(Playable(4));

    // What the store holds at the moment the video is requested: the unlock must not wait for it.
    std::optional<int> unlockWhenAsked;
    // The store is read inside the listener because a check after the tap would see 4 whichever of
    // the two steps came first. The optional stays empty if the video is never requested, which
    // the ASSERT below tells apart from a wrong value.
    const int listener = engine::Log::AddListener([&](const engine::LogEntry& e) {
        if (e.message.find(game::AddsCalling::kRewardedLine) != std::string::npos)
            unlockWhenAsked = s.Pref("Unlock_level");
    });
    s.Tap(WatchVideo(4));
    // The listener captures a local by reference, so it has to go before the test returns.
    engine::Log::RemoveListener(listener);

    EXPECT_TRUE(Playable(4));
    EXPECT_FALSE(Locked(4));
    EXPECT_EQ(WatchVideosShown(), std::vector<int>{5});
    EXPECT_EQ(s.Pref("Unlock_level"), 4);
    EXPECT_EQ(s.Pref("Wv"), 5);
    ASSERT_TRUE(unlockWhenAsked.has_value()) << "no rewarded video was requested";
    EXPECT_EQ(*unlockWhenAsked, 4);
    EXPECT_TRUE(engine::Log::Contains("Analytics: screen \"Watch Video to Unlock level btn clicked\""));

    // The level just opened can be played at once.
    s.Tap(LevelButton(4));
    EXPECT_EQ(s.Pref("Activity"), 4);
}

TEST_F(LevelSelectScreen, LastWatchVideoLeavesLevelNineLocked) {
    // The last step of the video path: the tap moves the unlock from 7 to 8 and the video key from
    // 8 to 9, but no button appears for 9.
    Open({{"Unlock_level", 7}, {"Wv", 8}});
    s.Tap(WatchVideo(8));
    s.Step(1);
    EXPECT_TRUE(Playable(8));
    EXPECT_EQ(WatchVideosShown(), std::vector<int>{});
    EXPECT_FALSE(Playable(9));
    EXPECT_TRUE(Locked(9));
    EXPECT_EQ(s.Pref("Unlock_level"), 8);
    EXPECT_EQ(s.Pref("Wv"), 9);
}

TEST_F(LevelSelectScreen, PlayingLevelZeroOpensThePetStore) {
    // Activity starts at 2 because an unwritten key reads as 0 and could not be told from level 0
    // being stored.
    Open({{"Unlock_level", 2}, {"Wv", 3}, {"Activity", 2}});
    std::vector<int> started;
    const int id = LevelSelection::OnLevelStart.Connect([&](int level) { started.push_back(level); });
    s.Tap(LevelButton(0));
    LevelSelection::OnLevelStart.Disconnect(id);

    EXPECT_EQ(s.Pref("Activity"), 0);
    // Comparing the whole list checks the level and also that the event was raised exactly once.
    EXPECT_EQ(started, std::vector<int>{0});
    EXPECT_EQ(s.CurrentScene(), "PetShop");
    EXPECT_TRUE(engine::Log::Contains(std::string(game::AddsCalling::kInterstitialLine)));
    EXPECT_TRUE(engine::Log::Contains("Analytics: screen \"Level Started :0\""));

    s.StepSeconds(1.0);
    // The current scene has already changed right after the tap, while the old scene is only
    // expected to be gone once the game has run on.
    EXPECT_FALSE(s.Loaded("LevelSelection"));
    EXPECT_TRUE(s.Loaded("PetShop"));
    EXPECT_EQ(s.Session().World().ActiveScene().Name(), "PetShop");
    EXPECT_EQ(s.ErrorsAbout("PetShop"), "");
}

TEST_F(LevelSelectScreen, PlayingLevelThreeOpensTheHouseAtLevelThree) {
    Open({{"Unlock_level", 3}, {"Wv", 4}});
    std::vector<int> started;
    const int id = LevelSelection::OnLevelStart.Connect([&](int level) { started.push_back(level); });
    s.Tap(LevelButton(3));
    LevelSelection::OnLevelStart.Disconnect(id);

    EXPECT_EQ(s.Pref("Activity"), 3);
    EXPECT_EQ(started, std::vector<int>{3});
    EXPECT_EQ(s.CurrentScene(), "BabyHouseScene");
    // No blank after the colon: the analytics side matches the text as it is.
    EXPECT_TRUE(engine::Log::Contains("Analytics: screen \"Level Started :3\""));
    s.Step(2);
    EXPECT_FALSE(s.Loaded("LevelSelection"));
}

TEST_F(LevelSelectScreen, BackReturnsToTheMenuWithoutALevelEvent) {
    // The saved level must survive a visit that starts nothing, so it is set to a value that
    // neither a default nor level 0 would give.
    Open({{"Activity", 4}});
    int starts = 0;
    const int id = LevelSelection::OnLevelStart.Connect([&](int) { ++starts; });
    s.Tap("Canvas/BackButton");
    LevelSelection::OnLevelStart.Disconnect(id);
    EXPECT_EQ(starts, 0);
    EXPECT_EQ(s.CurrentScene(), "Menu");
    EXPECT_EQ(s.Pref("Activity"), 4);
    s.StepSeconds(0.5);
    EXPECT_FALSE(s.Loaded("LevelSelection"));
    EXPECT_TRUE(s.Loaded("Menu"));
}
