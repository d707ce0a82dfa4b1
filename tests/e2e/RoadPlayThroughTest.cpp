// Whole play-throughs of the shipped program: from the base scene through the splash, the menu,
// level selection, the pet store and the house, pressed only through the real buttons, judged by the
// console log and by the progress file the run leaves behind.
#include "tests/e2e/ProgramOutput.h"
#include "tests/support/RunProgram.h"
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <initializer_list>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

using testing_support::FreshFolder;
using testing_support::ProgramResult;
using testing_support::RunPurrvale;
using testing_support::Count;
using testing_support::Errors;
using testing_support::ExpectCleanRun;
using testing_support::ExpectInOrder;

namespace {

namespace fs = std::filesystem;

// The buttons a player presses, as the shipped scenes and prefabs name them.
constexpr const char* kMenuPlay = "Canvas/Panel/Play";
constexpr const char* kStoreOpening = "Canvas/Opening/ShopButton";
constexpr const char* kStoreNext = "Canvas/Browse/NextButton";
constexpr const char* kStorePrevious = "Canvas/Browse/PreviousButton";
constexpr const char* kStoreSelect = "Canvas/Browse/SelectButton";
constexpr const char* kCashOk = "Canvas/NotEnoughCashPanel/Card/Face/OkButton";
constexpr const char* kStoreDoneHome = "Canvas/LevelCompletePanel/Card/Face/HomeButton";
constexpr const char* kStoreDoneNext = "Canvas/LevelCompletePanel/Card/Face/NextLevelButton";
constexpr const char* kGuideOk = "HUD/GuidePanel/Box/Buttons/OkBtn";
constexpr const char* kInfoGo = "HUD/InfoPanel/Box/Buttons/GoBtn";
constexpr const char* kCutsceneSkip = "StoryUI/SkipBtn";
constexpr const char* kPause = "HUD/Indicators/PauseBtn";
constexpr const char* kSkip = "HUD/Indicators/SkipBtn";
constexpr const char* kPausedHome = "HUD/PausePanel/Box/Buttons/HomeBtn";
constexpr const char* kCompleteNext = "HUD/CompletePanel/Box/Buttons/NextBtn";
constexpr const char* kCompleteHome = "HUD/CompletePanel/Box/Buttons/HomeBtn";
constexpr const char* kFailedRestart = "HUD/FailedPanel/Box/Buttons/RestartBtn";
constexpr const char* kFailedHome = "HUD/FailedPanel/Box/Buttons/HomeBtn";

// Level 0 is the pet store and levels from 1 up are played in the house. LevelButton(2) gives
// "Canvas/Levels/Grid/Level2/Button".
std::string LevelButton(int level) { return "Canvas/Levels/Grid/Level" + std::to_string(level) + "/Button"; }
// The number is that of the level the video unlocks, so WatchVideo(2) is followed by a press on
// LevelButton(2) in the video test.
std::string WatchVideo(int level) { return "Canvas/WatchVideos/WatchVideo" + std::to_string(level); }

// These texts are matched against the console log, so a change to the program's wording or to the
// "[info] " prefix breaks the tests that use them.
const std::string kMenuLoaded = "[info] Scene \"Menu\" loaded";
const std::string kSelectionLoaded = "[info] Scene \"LevelSelection\" loaded";
const std::string kStoreLoaded = "[info] Scene \"PetShop\" loaded";
const std::string kHouseLoaded = "[info] Scene \"BabyHouseScene\" loaded";
const std::string kInterstitial = "[info] Ads: interstitial requested";
const std::string kRewarded = "[info] Ads: rewarded video requested";

// The closing quote is part of the text: without it "Level Started :1" would also match the start
// of a two-digit level.
std::string LevelStarted(int level) { return "[info] Analytics: screen \"Level Started :" + std::to_string(level) + "\""; }

/// An input script built as the player's timeline: each line is one press at a time in seconds.
class Script {
public:
    // Times are seconds into the run, and the script object is returned so that presses can be
    // chained. Tap(5.0, kMenuPlay) adds the line "5 tap Canvas/Panel/Play".
    Script& Tap(double at, const std::string& path) { return Line(at, "tap " + path); }
    // Sends the key without asking for --debug-keys, which is how a test presses F9 or F10 in an
    // ordinary player's game.
    Script& Key(double at, const std::string& key) { return Line(at, "key " + key); }
    /// A tester's key (F9 completes, F10 fails the mission): the run is then made with --debug-keys.
    Script& TesterKey(double at, const std::string& key) {
        // One tester key marks the whole script, because the switch is given on the command line
        // and holds for the entire run.
        m_TesterKeys = true;
        return Key(at, key);
    }
    bool UsesTesterKeys() const { return m_TesterKeys; }
    Script& Quit(double at) { return Line(at, "quit"); }
    const std::string& Text() const { return m_Text; }

private:
    // Lines are appended in call order and are not sorted, so calls belong in time order. The
    // order also fixes the line number that a failed tap reports, as in the ":5:" checked by the
    // store delay test.
    Script& Line(double at, const std::string& command) {
        std::ostringstream line;
        // The stream's default format drops trailing zeros: 131.0 is written as "131" and 14.5 as
        // "14.5".
        line << at << ' ' << command << '\n';
        m_Text += line.str();
        return *this;
    }
    std::string m_Text;
    bool m_TesterKeys = false;
};

/// One player's data folder, kept across the runs of a test as a phone keeps it between launches.
class Player {
public:
    // Data() builds on m_Dir, which is set before the body runs. The folder has to exist before
    // Seed is called, since opening an ofstream creates a file but no directories. Tests that loop
    // over cases give each player its own name so that no case starts from another's save.
    explicit Player(const std::string& name) : m_Dir(FreshFolder("road-" + name)) { fs::create_directories(Data()); }

    // Holds the progress file alone; scripts go one level up in m_Dir, so a test that lists this
    // folder sees no script files.
    fs::path Data() const { return m_Dir / "data"; }

    /// Progress as an earlier install would have left it; the game reads the file when it starts.
    void Seed(const nlohmann::json& prefs) const { std::ofstream(Data() / "prefs.json") << prefs.dump(2); }

    /// Runs the whole program headless at a fixed 1/20 s frame, from the base scene, for `seconds`
    /// (the script normally quits first).
    ProgramResult Play(const Script& script, double seconds, const std::vector<std::string>& extra = {},
                       int timeoutSeconds = 120) {
        // Numbering the scripts keeps the earlier ones when a player runs several times: the first
        // run reads script0.txt, the second script1.txt.
        const fs::path file = m_Dir / ("script" + std::to_string(m_Runs++) + ".txt");
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the program is started and reads the file.
        std::ofstream(file) << script.Text();
        std::ostringstream length;
        // Streaming gives "30" where std::to_string would give "30.000000".
        length << seconds;
        // The data folder is the same for each run of one player, which is what lets a second Play
        // continue from the first. The --seconds value caps the game time in case the script's
        // quit is not reached.
        std::vector<std::string> args{"--headless", "--dt", "0.05", "--seconds", length.str(), "--trace", "SceneLoader",
                                      "--input", file.string(), "--data-dir", Data().string()};
        if (script.UsesTesterKeys()) args.push_back("--debug-keys");
        // Extra arguments come last, after the fixed ones. The damaged scene test uses them to
        // point --content at its own folder.
        args.insert(args.end(), extra.begin(), extra.end());
        // This limit is kept by the caller of the program and is separate from --seconds, so a run
        // whose game clock stops advancing can still be ended.
        return RunPurrvale(args, timeoutSeconds);
    }

    // Reads the file afresh on each call, so a copy taken before another Play has to be fetched
    // again.
    nlohmann::json Prefs() const {
        std::ifstream in(Data() / "prefs.json");
        // No file gives an empty object, in which Int finds 0 for each key. A file that does not
        // parse gives a discarded value instead, for which is_object() is false; some tests assert
        // on that first so that broken JSON is told apart from missing keys.
        if (!in) return nlohmann::json::object();
        return nlohmann::json::parse(in, nullptr, /*allow_exceptions=*/false);
    }

private:
    fs::path m_Dir;
    // Counts the runs started so far and serves just to name the script files.
    int m_Runs = 0;
};

/// The run time of the last once-a-second trace line before position `at` of the log (-1 when none).
double SecondsBefore(const std::string& out, size_t at) {
    // Searching backwards from `at` finds the nearest trace line that starts at or before it.
    // Trace lines come once a second, so the time found can lie up to about a second before the
    // event.
    const size_t trace = out.rfind("[trace] ", at);
    if (trace == std::string::npos) return -1.0;
    // Skips the eight characters of "[trace] ". The rest of the log is passed on, but stod stops
    // at the first character that cannot belong to the number.
    return std::stod(out.substr(trace + 8));
}

/// 0 for a key that is absent, as the game reads it.
int Int(const nlohmann::json& prefs, const char* key) { return prefs.contains(key) ? prefs[key].get<int>() : 0; }

/// From the start: the splash gives way to the menu after about 4 s; level selection follows Play.
Script ToLevelSelection() { return Script().Tap(5.0, kMenuPlay); }

/// A player who has been through the store once and owns the first cat (the starter grant is made).
nlohmann::json AfterFirstLevelStarted(int unlocked, int coins) {
    // "Wv" is seeded one above the unlocked level, the same step the tests expect after a level or
    // a video unlocks something: 1 unlocked goes with 2, and 7 with 8.
    return {{"Activity", 1}, {"Unlock_level", unlocked}, {"Wv", unlocked + 1}, {"C", 1}, {"G", 1}, {"cat0", 1},
            {"catbought", 0}, {"coins", coins}};
}

} // namespace

// ---------------------------------------------------------------- first start and the pet store

TEST(RoadFirstStart, SplashMenuAndLevelSelectionOfferOnlyThePetStoreWhereCatOneIsBought) {
    Player player("buy");
    // The chain works on the temporary that ToLevelSelection returns. It lives until the end of
    // this whole expression, so the reference Play receives stays valid during the run.
    auto r = player.Play(ToLevelSelection()
                             .Tap(6.5, LevelButton(2))  // locked, and no video button over it: nothing happens
                             .Tap(7.0, LevelButton(0))
                             .Tap(10.0, kStoreOpening)
                             .Tap(11.0, kStoreNext)
                             .Tap(12.0, kStoreSelect)
                             .Tap(14.5, kStoreDoneHome)
                             .Quit(17.0),
                         30);
    ExpectCleanRun(r);
    // The menu is listed twice: first after the splash, then after the store, when the Home button
    // on the completion panel leads back to it.
    ExpectInOrder(r.out, {"[info] Analytics: screen \"Purrvale Main Menu\"", kMenuLoaded, "[info] Unlocked Level : 0",
                          "[info] Value : 0", kSelectionLoaded, kInterstitial, LevelStarted(0), kStoreLoaded, kMenuLoaded});
    // Level selection logs a "Value" line for each open level, counted from 0. With nothing
    // unlocked yet, the line for 0 stands alone.
    EXPECT_FALSE(r.Has("[info] Value : 1")) << "only the pet store is open on a first start";
    EXPECT_FALSE(r.Has(LevelStarted(2))) << "a locked level started";
    EXPECT_FALSE(r.Has(kHouseLoaded));

    const auto prefs = player.Prefs();
    ASSERT_TRUE(prefs.is_object()) << "prefs.json is not readable JSON";
    // 1000 - 300 + 50 leaves 750. Next was pressed once before Select, so the cat chosen is number
    // 1.
    EXPECT_EQ(Int(prefs, "coins"), 1000 - 300 + 50) << "opening balance, minus cat 1's price, plus the store's reward";
    EXPECT_EQ(Int(prefs, "cat1"), 1);
    // Asks for the key itself, since Int returns 0 both for a missing key and for a stored 0.
    EXPECT_FALSE(prefs.contains("cat0")) << "only the bought cat is owned";
    EXPECT_EQ(Int(prefs, "catbought"), 1);
    EXPECT_EQ(Int(prefs, "Unlock_level"), 1) << "the store visit counts as level 0 completed";
    EXPECT_EQ(Int(prefs, "Wv"), 2);
    EXPECT_EQ(Int(prefs, "Activity"), 1) << "the store hands over to level 1";
    EXPECT_FALSE(prefs.contains("C")) << "the house's starter grant is not made in the store";
}

TEST(RoadFirstStart, StoreCompletionPanelOpensOnlyAfterTheSelectionHasPlayedOut) {
    Player player("store-delay");
    // Select is pressed at 12 s. The Home button must be missing at 13 s and present at 14 s,
    // which puts the opening of the panel between one and two seconds after the choice.
    auto r = player.Play(ToLevelSelection()
                             .Tap(7.0, LevelButton(0))
                             .Tap(10.0, kStoreOpening)
                             .Tap(12.0, kStoreSelect)
                             .Tap(13.0, kStoreDoneHome)  // 1 s after: the panel is not up yet
                             .Tap(14.0, kStoreDoneHome)
                             .Quit(16.0),
                         30);
    // ExpectCleanRun is not used here because the early tap is meant to leave an error in the log.
    // A tap that finds no object must still not change the exit code.
    EXPECT_EQ(r.exitCode, 0);
    const auto errors = Errors(r.out);
    // Asserted, because the next check reads errors[0]. A count of one also shows that the second
    // press on Home did find its button.
    ASSERT_EQ(errors.size(), 1u) << r.out;
    // ":5:" is the line in the script: Play, level 0, the opening button and Select come first,
    // and the early Home press is the fifth.
    EXPECT_NE(errors[0].find(":5: tap: no UI object at 'Canvas/LevelCompletePanel/Card/Face/HomeButton'"),
              std::string::npos)
        << errors[0];
    ExpectInOrder(r.out, {kStoreLoaded, kMenuLoaded});
    const auto prefs = player.Prefs();
    EXPECT_EQ(Int(prefs, "cat0"), 1) << "cat 0 costs nothing and is bought on select";
    EXPECT_EQ(Int(prefs, "coins"), 1000 + 50);
    // The value 0 means cat 0 here, but Int gives 0 for a missing key as well. The contains check
    // that follows settles that the choice was really written.
    EXPECT_EQ(Int(prefs, "catbought"), 0);
    EXPECT_TRUE(prefs.contains("catbought"));
}

TEST(RoadFirstStart, TooFewCoinsOpenTheNotEnoughCashPanelAndChangeNothingUntilAnAffordableCatIsChosen) {
    Player player("cash");
    // 120 coins fall short of cat 1's 300 yet are enough for cat 0, which is free. As the only key
    // in the file it also accounts for the "Loaded 1 preferences" line.
    player.Seed({{"coins", 120}});

    // Cat 1 costs 300: the panel opens (its OK button can be pressed) on each try, and nothing is bought.
    auto refused = player.Play(ToLevelSelection()
                                   .Tap(7.0, LevelButton(0))
                                   .Tap(10.0, kStoreOpening)
                                   .Tap(11.0, kStoreNext)
                                   .Tap(12.0, kStoreSelect)
                                   .Tap(13.0, kCashOk)
                                   .Tap(14.0, kStoreSelect)
                                   .Tap(15.0, kCashOk)
                                   .Quit(18.0),
                               30);
    // A tap on an absent button logs an error, so a clean run also shows that the OK button was
    // there both times.
    ExpectCleanRun(refused);
    ExpectInOrder(refused.out, {"[info] Loaded 1 preferences", LevelStarted(0), kStoreLoaded});
    auto prefs = player.Prefs();
    EXPECT_EQ(Int(prefs, "coins"), 120) << "the stored balance is the one the store started with";
    EXPECT_FALSE(prefs.contains("cat1"));
    EXPECT_FALSE(prefs.contains("catbought"));
    EXPECT_FALSE(prefs.contains("Unlock_level")) << "a refused purchase does not complete the store";
    // The store was entered but not completed, so the level number has not moved on to 1.
    EXPECT_EQ(Int(prefs, "Activity"), 0);

    // Next launch: back to cat 0, which the balance covers; the store then completes as usual.
    auto bought = player.Play(ToLevelSelection()
                                  .Tap(7.0, LevelButton(0))
                                  .Tap(10.0, kStoreOpening)
                                  .Tap(11.0, kStoreNext)
                                  .Tap(11.5, kStorePrevious)
                                  .Tap(12.0, kStoreSelect)
                                  .Tap(14.5, kStoreDoneNext)
                                  .Quit(17.0),
                              30);
    // Same player and same data folder, so this run starts with the 120 coins that the refused one
    // left.
    ExpectCleanRun(bought);
    // Next on the store's panel goes straight to the house and starts FishFeast, the activity of
    // level 1, without passing through the menu.
    ExpectInOrder(bought.out, {kStoreLoaded, "[info] FishFeast Activity Start", kHouseLoaded});
    prefs = player.Prefs();
    EXPECT_EQ(Int(prefs, "cat0"), 1);
    EXPECT_FALSE(prefs.contains("cat1"));
    // Completing the store raises the highest unlocked level from 0 to 1, whichever cat was
    // chosen.
    EXPECT_EQ(Int(prefs, "Unlock_level"), 1);
    EXPECT_EQ(Int(prefs, "Activity"), 1);
    // The house's starter grant has set the balance to 0 whatever the store left.
    EXPECT_EQ(Int(prefs, "C"), 1);
    // The store leaves 120 - 0 + 50 = 170 coins, and entering the house for the first time turns
    // that into 0.
    EXPECT_EQ(Int(prefs, "coins"), 0);
}

// ---------------------------------------------------------------- the house levels

TEST(RoadHouse, FirstLevelAfterTheStoreGetsTheStarterGrantAndCompletingItCreditsUnlocksAndOffersNext) {
    Player player("level1");
    // The run passes from the store into level 1 without leaving the program, so the guide comes
    // up before the info panel and has to be closed first. F9 at 21 s then completes the mission.
    auto r = player.Play(ToLevelSelection()
                             .Tap(7.0, LevelButton(0))
                             .Tap(10.0, kStoreOpening)
                             .Tap(11.0, kStoreNext)
                             .Tap(12.0, kStoreSelect)
                             .Tap(14.5, kStoreDoneNext)
                             .Tap(18.0, kGuideOk)  // first time in the house: the guide holds the game
                             .Tap(19.0, kInfoGo)
                             .TesterKey(21.0, "F9")
                             .Tap(23.0, kCompleteNext)
                             .Quit(27.0),
                         40);
    ExpectCleanRun(r);
    // The house is loaded twice, once for level 1 and again when Next on the complete panel opens
    // level 2, whose activity is PenaltyKicks.
    ExpectInOrder(r.out, {kStoreLoaded, "[info] FishFeast Activity Start", kHouseLoaded, "[info] do nothing",
                          kInterstitial, "[info] FishFeast Activity Completed", "[info] FishFeast Skip",
                          "[info] PenaltyKicks Activity Start", kHouseLoaded});
    EXPECT_FALSE(r.Has("[warning] no heads-up display")) << r.out;

    const auto prefs = player.Prefs();
    EXPECT_EQ(Int(prefs, "C"), 1);
    EXPECT_EQ(Int(prefs, "cat0"), 1) << "the starter grant gives cat 0";
    EXPECT_EQ(Int(prefs, "cat1"), 1) << "and takes nothing bought in the store";
    EXPECT_EQ(Int(prefs, "catbought"), 1);
    // The order matters: 1000 - 300 + 50 = 750, set to 0 on entering the house, then 100 for the
    // level. Had the grant come after the award, the result would be 0.
    EXPECT_EQ(Int(prefs, "coins"), 100) << "750 from the store zeroed by the grant, then level 1's award";
    EXPECT_EQ(Int(prefs, "G"), 1);
    // Level 1 was the highest unlocked level, so completing it raises the value from 1 to 2, and
    // "Wv" follows to 3.
    EXPECT_EQ(Int(prefs, "Unlock_level"), 2);
    EXPECT_EQ(Int(prefs, "Wv"), 3);
    EXPECT_EQ(Int(prefs, "Activity"), 2) << "Next moves on to level 2";
}

TEST(RoadHouse, CountdownRunningOutFailsTheMissionOnceAndTheFailedPanelLeadsHome) {
    // Level 1 arms a 120 s countdown at the end of its opening cut-scene, skipped here just after the
    // start; at a fixed frame it runs out on time.
    Player player("countdown");
    // This save has been in the house before, so the script goes directly to the info panel with
    // no press on the guide's button.
    player.Seed(AfterFirstLevelStarted(1, 40));
    // With the skip at 8.6 s, the 120 s run out at about 128.6 s. The press on the failed panel at
    // 131 s leaves it time to open, and 150 s of game time leaves room for the quit at 136 s.
    auto r = player.Play(ToLevelSelection()
                             .Tap(7.0, LevelButton(1))
                             .Tap(8.6, kCutsceneSkip)
                             .Tap(9.0, kInfoGo)
                             .Tap(131.0, kFailedHome)
                             .Tap(134.0, kMenuPlay)
                             .Quit(136.0),
                         150);
    ExpectCleanRun(r);
    ExpectInOrder(r.out, {LevelStarted(1), kHouseLoaded, kInterstitial, kMenuLoaded, kSelectionLoaded});
    // Level start, the failure (once), and the failed panel closing on Home: the panel carries a
    // native ad, and closing such a panel is a break in play.
    EXPECT_EQ(Count(r.out, kInterstitial), 3) << "level start, the failure once, the panel's close";
    // The search starts at the house's load line, which passes over the request made at level
    // start and lands on the one made by the failure. If the house never loaded, the inner npos
    // makes the outer search return npos too, and the assert below stops the test.
    const size_t failure = r.out.find(kInterstitial, r.out.find(kHouseLoaded));
    ASSERT_NE(failure, std::string::npos);
    const double failedAt = SecondsBefore(r.out, failure);
    // A countdown armed at 8.6 s ends near 128.6 s, and the trace time may read up to a second
    // less. The range from 126 to 129 covers both. The -1 returned when there is no trace line
    // fails here as well.
    EXPECT_GE(failedAt, 126.0) << "the mission failed before its 120 s were up";
    EXPECT_LE(failedAt, 129.0);
    EXPECT_FALSE(r.Has("FishFeast Activity Completed"));

    const auto prefs = player.Prefs();
    EXPECT_EQ(Int(prefs, "coins"), 40) << "a failure earns nothing";
    EXPECT_EQ(Int(prefs, "Unlock_level"), 1) << "and unlocks nothing";
    EXPECT_EQ(Int(prefs, "Activity"), 1);
}

TEST(RoadHouse, RestartAndHomeFromTheResultAndPausePanelsLeaveTheLevelForTheirScene) {
    Player player("leave");
    player.Seed(AfterFirstLevelStarted(1, 40));
    // One run goes through three ways out of a level: Restart after a failure, Home after a
    // completion and Home from the pause panel. Level 1 is played twice, and level 2 is left
    // unfinished.
    auto r = player.Play(ToLevelSelection()
                             .Tap(7.0, LevelButton(1))
                             .Tap(9.0, kInfoGo)
                             .TesterKey(10.0, "F10")  // the mission fails
                             .Tap(11.0, kFailedRestart)
                             .Tap(14.0, kInfoGo)
                             .TesterKey(15.0, "F9")  // the same level again, completed this time
                             .Tap(16.0, kCompleteHome)
                             .Tap(19.0, kMenuPlay)
                             .Tap(21.0, LevelButton(2))
                             .Tap(24.0, kInfoGo)
                             .Tap(25.0, kPause)
                             .Tap(26.0, kPausedHome)
                             .Tap(29.0, kMenuPlay)  // the menu's Play undoes the pause's time scale
                             .Quit(32.0),
                         45);
    ExpectCleanRun(r);
    // The house appears three times: level 1, its restart, then level 2. The second FishFeast
    // start between the first two shows that Restart reloads the same level and does not move on.
    ExpectInOrder(r.out, {LevelStarted(1), "[info] FishFeast Activity Start", kHouseLoaded,  // played
                          kInterstitial,                                                       // failed
                          "[info] FishFeast Activity Start", kHouseLoaded,                     // restarted
                          "[info] FishFeast Activity Completed", kMenuLoaded,                  // home
                          "[info] Unlocked Level : 2", kSelectionLoaded, LevelStarted(2),
                          "[info] PenaltyKicks Activity Start", kHouseLoaded, kInterstitial,  // paused
                          kMenuLoaded, kSelectionLoaded});
    const auto prefs = player.Prefs();
    // 40 + 100: the completed second attempt pays once, while the failed first attempt and the
    // abandoned level 2 pay nothing.
    EXPECT_EQ(Int(prefs, "coins"), 140);
    // Raised from 1 by completing level 1. Leaving level 2 through the pause panel does not raise
    // it further.
    EXPECT_EQ(Int(prefs, "Unlock_level"), 2);
    EXPECT_EQ(Int(prefs, "Activity"), 2) << "home and restart leave the level number alone";
}

TEST(RoadHouse, SkipCreditsTwoHundredFiftyAndUnlocksOnlyAtTheHighestUnlockedLevel) {
    // Both rows start with levels up to 2 unlocked. Skipping level 2, the highest, opens level 3;
    // skipping level 1 leaves the value at 2. The level Next opens depends on the level played, so
    // it is 3 in the first row and 2 in the second.
    const struct {
        int unlocked;
        int played;
        int unlockedAfter;
        const char* nextStart;  // the activity Next opens afterwards
    } cases[] = {
        {2, 2, 3, "[info] MouseHunt Activity Start"},
        {2, 1, 2, "[info] PenaltyKicks Activity Start"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("skip level " + std::to_string(c.played) + " with " + std::to_string(c.unlocked) + " unlocked");
        // The name includes the level played, giving "skip2" and "skip1", so the two rows do not
        // share a save.
        Player player("skip" + std::to_string(c.played));
        player.Seed(AfterFirstLevelStarted(c.unlocked, 10));
        auto r = player.Play(ToLevelSelection()
                                 .Tap(7.0, LevelButton(c.played))
                                 .Tap(9.0, kInfoGo)
                                 .Tap(10.0, kSkip)
                                 .Tap(12.0, kCompleteNext)
                                 .Quit(15.0),
                             25);
        ExpectCleanRun(r);
        // The second house load belongs to the level that Next opened.
        ExpectInOrder(r.out, {LevelStarted(c.played), kHouseLoaded, kInterstitial, c.nextStart, kHouseLoaded});
        const auto prefs = player.Prefs();
        // The reward is the same in both rows; whether something gets unlocked has no effect on
        // it.
        EXPECT_EQ(Int(prefs, "coins"), 10 + 250);
        EXPECT_EQ(Int(prefs, "Unlock_level"), c.unlockedAfter);
        // Comes to 4 in the first row and 3 in the second, one above the unlocked level either
        // way.
        EXPECT_EQ(Int(prefs, "Wv"), c.unlocked == c.unlockedAfter ? c.unlocked + 1 : c.unlockedAfter + 1);
        // Next adds one to the level that was played, not to the highest unlocked one: 3 after
        // level 2, and 2 after level 1.
        EXPECT_EQ(Int(prefs, "Activity"), c.played + 1);
    }
}

// ---------------------------------------------------------------- level selection and saved progress

TEST(RoadLevelSelection, WatchVideoUnlocksTheLevelUnderItAtOnceAndMovesToTheNext) {
    Player player("video");
    // Nothing is seeded, so the first video button offered is the one for level 1. The second
    // press works only if the first has already unlocked its level and moved the button on,
    // without leaving the scene.
    auto r = player.Play(ToLevelSelection()
                             .Tap(6.5, WatchVideo(1))
                             .Tap(7.5, WatchVideo(2))
                             .Tap(8.5, LevelButton(2))
                             .Quit(12.0),
                         20);
    ExpectCleanRun(r);
    EXPECT_EQ(Count(r.out, kRewarded), 2);
    EXPECT_EQ(Count(r.out, "[info] Analytics: screen \"Watch Video to Unlock level btn clicked\""), 2);
    ExpectInOrder(r.out, {kSelectionLoaded, kRewarded, kRewarded, LevelStarted(2), "[info] PenaltyKicks Activity Start",
                          kHouseLoaded});
    const auto prefs = player.Prefs();
    EXPECT_EQ(Int(prefs, "Unlock_level"), 2);
    // After two videos levels 0 to 2 are open, and the next video would be for level 3.
    EXPECT_EQ(Int(prefs, "Wv"), 3);
    EXPECT_EQ(Int(prefs, "Activity"), 2);
}

TEST(RoadLevelSelection, TheLastVideoUnlockLeavesNoVideoButtonAndLevelNineLocked) {
    Player player("video8");
    // With 7 unlocked the save holds 8 for "Wv", so the button for level 8 is the one on screen.
    player.Seed(AfterFirstLevelStarted(7, 0));
    auto r = player.Play(ToLevelSelection()
                             .Tap(6.5, WatchVideo(8))
                             .Tap(7.5, WatchVideo(9))  // must not be on screen
                             .Tap(8.0, LevelButton(9))  // still locked
                             .Quit(10.0),
                         20);
    EXPECT_EQ(r.exitCode, 0);
    const auto errors = Errors(r.out);
    // One error for three presses: the button for level 9 exists but is locked, and pressing a
    // locked level is silent. The missing video button is what gets reported.
    ASSERT_EQ(errors.size(), 1u) << r.out;
    EXPECT_NE(errors[0].find("tap: no UI object at 'Canvas/WatchVideos/WatchVideo9'"), std::string::npos) << errors[0];
    EXPECT_EQ(Count(r.out, kRewarded), 1);
    EXPECT_FALSE(r.Has(LevelStarted(9)));
    const auto prefs = player.Prefs();
    EXPECT_EQ(Int(prefs, "Unlock_level"), 8);
    // The number still moves on to 9 after the last video, although no button is shown for it.
    EXPECT_EQ(Int(prefs, "Wv"), 9);
}

TEST(RoadProgress, ALaterRunReadsTheSameProgressBack) {
    Player player("again");
    auto first = player.Play(ToLevelSelection()
                                 .Tap(7.0, LevelButton(0))
                                 .Tap(10.0, kStoreOpening)
                                 .Tap(11.0, kStoreNext)
                                 .Tap(12.0, kStoreSelect)
                                 .Tap(14.5, kStoreDoneHome)
                                 .Quit(16.0),
                             25);
    ExpectCleanRun(first);
    // Asserted, because the second run's expectations rest on the store having been completed in
    // this one.
    ASSERT_EQ(Int(player.Prefs(), "Unlock_level"), 1);

    // The store again: cat 1 is owned now, so choosing it costs nothing and unlocks nothing more
    // (level 0 is no longer the highest); then level 1, first time in the house.
    auto second = player.Play(ToLevelSelection()
                                  .Tap(7.0, LevelButton(0))
                                  .Tap(10.0, kStoreOpening)
                                  .Tap(11.0, kStoreNext)
                                  .Tap(12.0, kStoreSelect)
                                  .Tap(14.5, kStoreDoneNext)
                                  .Tap(18.0, kGuideOk)
                                  .Tap(19.0, kInfoGo)
                                  .TesterKey(20.0, "F9")
                                  .Tap(21.0, kCompleteHome)
                                  .Quit(24.0),
                              35);
    ExpectCleanRun(second);
    // Reading the save back gives 1 as the highest unlocked level, so level selection now lists
    // values 0 and 1 where the first run listed 0 alone.
    ExpectInOrder(second.out, {"[info] Loaded", "[info] Unlocked Level : 1", "[info] Value : 0", "[info] Value : 1",
                               kSelectionLoaded, kStoreLoaded, "[info] FishFeast Activity Start",
                               "[info] FishFeast Activity Completed", kMenuLoaded});
    auto prefs = player.Prefs();
    EXPECT_EQ(Int(prefs, "catbought"), 1);
    // The first run left 750 coins. Whatever the second visit to the store does to them, the house
    // sets the balance to 0 before the 100 for level 1 is added.
    EXPECT_EQ(Int(prefs, "coins"), 100) << "the owned cat cost nothing; grant, then level 1's award";
    EXPECT_EQ(Int(prefs, "Unlock_level"), 2);

    // A third launch opens level selection with levels 0 to 2 and the house without the guide.
    auto third = player.Play(ToLevelSelection().Tap(7.0, LevelButton(2)).Tap(10.0, kInfoGo).Quit(12.0), 20);
    // The script has no press on the guide's button, and a clean run shows that the info panel
    // could be reached without it.
    ExpectCleanRun(third);
    ExpectInOrder(third.out, {"[info] Unlocked Level : 2", "[info] Value : 0", "[info] Value : 1", "[info] Value : 2",
                              kSelectionLoaded, LevelStarted(2), "[info] PenaltyKicks Activity Start", kHouseLoaded,
                              "[info] do nothing"});
    EXPECT_FALSE(third.Has("[info] Value : 3"));
    prefs = player.Prefs();
    EXPECT_EQ(Int(prefs, "coins"), 100) << "the starter grant is made once";
    // Pressing level 2 is enough to store its number; the mission is not finished in this run.
    EXPECT_EQ(Int(prefs, "Activity"), 2);
}

// ---------------------------------------------------------------- saves that do not hold together

TEST(RoadOddSaves, AnyHighestUnlockedLevelOpensLevelSelectionAtOnceWithTheLevelsThatExist) {
    // 10 is one more than the last level number, 9. The last value is the largest 32-bit int,
    // where even adding one would overflow.
    for (const int unlocked : {10, 10'000'000, 2147483647}) {
        SCOPED_TRACE(unlocked);
        Player player("huge-unlock-" + std::to_string(unlocked));
        player.Seed({{"Activity", 9}, {"Unlock_level", unlocked}, {"Wv", 11}, {"C", 1}, {"G", 1}, {"cat0", 1}});
        // A run that hangs in level selection is cut off well before its 30 s of game time would take.
        auto r = player.Play(ToLevelSelection().Tap(7.0, LevelButton(9)).Quit(9.0), 12, {}, 40);
        ASSERT_EQ(r.exitCode, 0) << "the run did not end: " << r.err;
        ExpectInOrder(r.out, {"[info] Unlocked Level : 10", "[info] Value : 9", kSelectionLoaded, LevelStarted(9)});
        // Levels 0 to 9 make ten lines, whatever size the stored number had.
        EXPECT_EQ(Count(r.out, "[info] Value : "), 10) << "one line per level entry";
        // The value is brought down to 10 in the file too, so the next launch does not meet the
        // huge number again.
        EXPECT_EQ(Int(player.Prefs(), "Unlock_level"), 10);
    }
}

TEST(RoadOddSaves, UnlockAndWatchVideoOutOfStepAreRepairedBeforeLevelSelectionUsesThem) {
    struct Case {
        const char* name;
        nlohmann::json seed;
        int videoLevel;          // the one watch-video button on screen after the repair
        int unlockedAfterVideo;  // "Unlock_level" after pressing it
    };
    // The expected numbers follow one rule: a negative unlocked level counts as 0, and the button
    // offered is the one just above the unlocked level, whatever "Wv" says. So 2 with 6 offers
    // video 3, and 5 with 2 offers video 6. The smallest int is included because subtracting from
    // it overflows.
    const std::vector<Case> cases = {
        {"negative unlock, no watch-video key", {{"Unlock_level", -3}}, 1, 1},
        {"negative unlock and watch-video level", {{"Unlock_level", -3}, {"Wv", -2}}, 1, 1},
        {"watch-video level far above the unlocks", {{"Unlock_level", 2}, {"Wv", 6}}, 3, 3},
        {"watch-video level below the unlocks", {{"Unlock_level", 5}, {"Wv", 2}}, 6, 6},
        {"watch-video level the lowest whole number", {{"Unlock_level", 2}, {"Wv", std::numeric_limits<int>::min()}}, 3, 3},
        {"both the lowest whole number",
         {{"Unlock_level", std::numeric_limits<int>::min()}, {"Wv", std::numeric_limits<int>::min()}}, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The row's index, found from its address, names the folder. This needs c to be a
        // reference into the vector; a copy would give a meaningless difference.
        Player player(std::string("out-of-step-") + std::to_string(&c - cases.data()));
        player.Seed(c.seed);
        // Video 7 has to be tried before the right one. In the row with 5 unlocked, pressing video
        // 6 moves the button on to 7, and a later press would then find it.
        auto r = player.Play(ToLevelSelection()
                                 .Tap(6.5, WatchVideo(7))  // never the one offered in these cases
                                 .Tap(7.0, WatchVideo(c.videoLevel))
                                 .Tap(7.5, LevelButton(0))
                                 .Quit(9.0),
                             15);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        const auto errors = Errors(r.out);
        EXPECT_EQ(errors.size(), 1u) << r.out;
        // The count above is an EXPECT and lets the test go on, so an empty list has to be kept
        // away from errors[0].
        if (!errors.empty()) {
            EXPECT_NE(errors[0].find("tap: no UI object at '" + WatchVideo(7) + "'"), std::string::npos) << errors[0];
        }
        EXPECT_TRUE(r.Has(kRewarded)) << "the button above the highest unlocked level is the one offered\n" << r.out;
        EXPECT_TRUE(r.Has(LevelStarted(0))) << "the pet store stays playable";
        const auto prefs = player.Prefs();
        EXPECT_EQ(Int(prefs, "Unlock_level"), c.unlockedAfterVideo);
        EXPECT_EQ(Int(prefs, "Wv"), c.unlockedAfterVideo + 1);
    }
}

TEST(RoadOddSaves, OneBadValueInTheSaveCostsOnlyThatValue) {
    struct Case {
        const char* name;
        nlohmann::json unlock;   // what the file holds under "Unlock_level"
        bool backup;             // an older save with "Unlock_level" 2 lies beside it
        int unlocked;            // what the game then plays with
    };
    // Text holding a number is read as that number, and 3.5 loses its fraction. Where nothing can
    // be read from the value, the backup supplies it, here 2, and without a backup it falls back
    // to 0.
    const std::vector<Case> cases = {
        {"a number written as text", "3", false, 3},
        {"a fraction", 3.5, false, 3},
        {"text that is no number, with a backup", "three", true, 2},
        {"a list, without a backup", nlohmann::json::array(), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Player player(std::string("bad-value-") + std::to_string(&c - cases.data()));
        // The balance of 480 differs from the backup's 400, and cat 1 is missing from the backup.
        // The checks below would therefore notice if the whole backup were taken in place of the
        // one bad value.
        nlohmann::json seed = AfterFirstLevelStarted(3, 480);
        seed["cat1"] = 1;
        seed["catbought"] = 1;
        seed["Unlock_level"] = c.unlock;
        // The seeded 4 fits just the rows that end with 3 unlocked, so the key is left out and the
        // damaged value is the one thing wrong with the save.
        seed.erase("Wv");
        player.Seed(seed);
        if (c.backup) {
            nlohmann::json older = AfterFirstLevelStarted(2, 400);
            // Written beside the main file under the name prefs.json.bak, and it has to be there
            // before the program starts.
            std::ofstream(player.Data() / "prefs.json.bak") << older.dump();
        }
        auto r = player.Play(ToLevelSelection().Quit(7.0), 10);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_TRUE(r.Has("[info] Unlocked Level : " + std::to_string(c.unlocked))) << r.out;
        const auto prefs = player.Prefs();
        ASSERT_TRUE(prefs.is_object());
        EXPECT_EQ(Int(prefs, "coins"), 480) << "the balance survives";
        EXPECT_EQ(Int(prefs, "cat0"), 1);
        EXPECT_EQ(Int(prefs, "cat1"), 1) << "owned cats survive";
        EXPECT_EQ(Int(prefs, "catbought"), 1);
        EXPECT_EQ(Int(prefs, "C"), 1) << "not a first start again";
        EXPECT_EQ(Int(prefs, "Unlock_level"), c.unlocked);
        // Set by one matching file and kept by the |= in the loop. Calling rfind from position 0
        // and comparing with 0 tests whether the name begins with the prefix, since the rest of
        // the name is not fixed.
        bool damagedKept = false;
        for (const auto& entry : fs::directory_iterator(player.Data()))
            damagedKept |= entry.path().filename().string().rfind("prefs.json.damaged-", 0) == 0;
        EXPECT_TRUE(damagedKept) << "the file as it was is kept beside the repaired one";
    }
}

TEST(RoadOddSaves, ADoubleTapOnSelectCompletesTheStoreOnce) {
    Player player("double-select");
    // The second press comes 0.2 s after the first, while the completion panel is not yet up, so
    // nothing covers the Select button.
    auto r = player.Play(ToLevelSelection()
                             .Tap(7.0, LevelButton(0))
                             .Tap(10.0, kStoreOpening)
                             .Tap(12.0, kStoreSelect)  // cat 0 costs nothing
                             .Tap(12.2, kStoreSelect)
                             .Tap(14.5, kStoreDoneHome)
                             .Quit(17.0),
                         25);
    ExpectCleanRun(r);
    const auto prefs = player.Prefs();
    // Counting the completion twice would give 2 here and open level 2.
    EXPECT_EQ(Int(prefs, "Unlock_level"), 1) << "level 2 must not open without level 1 being played";
    EXPECT_EQ(Int(prefs, "Wv"), 2);
    EXPECT_EQ(Int(prefs, "Activity"), 1);
    // A second reward would show as 1100.
    EXPECT_EQ(Int(prefs, "coins"), 1000 + 50) << "one reward";
}

TEST(RoadOddSaves, ASecondCatCannotBeBoughtBeforeTheStorePanelIsUpAndCoinsNeverGoNegative) {
    Player player("two-cats");
    // Enough for cat 1 but not for both: 650 - 300 + 50 leaves 400, and cat 2 costs 600. Buying it
    // as well would take the balance to -200 before a further reward.
    player.Seed({{"coins", 650}});
    auto r = player.Play(ToLevelSelection()
                             .Tap(7.0, LevelButton(0))
                             .Tap(10.0, kStoreOpening)
                             .Tap(11.0, kStoreNext)
                             .Tap(12.0, kStoreSelect)  // cat 1: 300
                             .Tap(12.3, kStoreNext)
                             .Tap(12.6, kStoreSelect)  // cat 2 would be 600 of the 400 left
                             .Tap(14.5, kStoreDoneHome)
                             .Quit(17.0),
                         25);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const auto prefs = player.Prefs();
    EXPECT_EQ(Int(prefs, "cat1"), 1);
    EXPECT_FALSE(prefs.contains("cat2"));
    // Stays at 1 even though the store was showing the next cat when Select was pressed again.
    EXPECT_EQ(Int(prefs, "catbought"), 1);
    EXPECT_EQ(Int(prefs, "coins"), 650 - 300 + 50);
    EXPECT_EQ(Int(prefs, "Unlock_level"), 1);
}

TEST(RoadOddSaves, LeavingTheStoreBeforeItsPanelOpensKeepsTheCompletionWithThePurchase) {
    Player player("leave-early");
    // The store is left half a second after the purchase, so its completion panel is never seen
    // and none of its buttons are pressed.
    auto r = player.Play(ToLevelSelection()
                             .Tap(7.0, LevelButton(0))
                             .Tap(10.0, kStoreOpening)
                             .Tap(11.0, kStoreNext)
                             .Tap(12.0, kStoreSelect)
                             .Tap(12.5, "Canvas/HomeTopButton")  // 1 s before the panel
                             .Quit(16.0),
                         25);
    ExpectCleanRun(r);
    ExpectInOrder(r.out, {kStoreLoaded, kMenuLoaded});
    const auto prefs = player.Prefs();
    EXPECT_EQ(Int(prefs, "cat1"), 1);
    // The same 750 as a normal visit leaves, so the 50 coins do not depend on the panel having
    // opened.
    EXPECT_EQ(Int(prefs, "coins"), 1000 - 300 + 50);
    EXPECT_EQ(Int(prefs, "Unlock_level"), 1) << "the completion the purchase earned";
    EXPECT_EQ(Int(prefs, "Wv"), 2);
    EXPECT_EQ(Int(prefs, "Activity"), 1);
}

TEST(RoadOddSaves, ASceneThatFailsToLoadIsReportedAndTheMenuComesBackWithTheProgressKept) {
    Player player("broken-house");
    player.Seed(AfterFirstLevelStarted(1, 40));
    // The shipped content with a damaged house scene.
    const fs::path content = player.Data().parent_path() / "content";
    const fs::path shipped = PURRVALE_SOURCE_CONTENT;
    // Creates the content folder, beside the player's data folder, and its scenes folder in one
    // call.
    fs::create_directories(content / "scenes");
    // Everything but the scenes is linked to save copying. The scenes are copied as real files,
    // because writing the damaged scene through a link would overwrite the shipped one.
    for (const auto& entry : fs::directory_iterator(shipped))
        if (entry.path().filename() != "scenes") fs::create_directory_symlink(entry.path(), content / entry.path().filename());
    for (const auto& entry : fs::directory_iterator(shipped / "scenes"))
        fs::copy_file(entry.path(), content / "scenes" / entry.path().filename());
    // Replaces the copied scene with JSON that breaks off inside an array, so the file is found
    // but cannot be parsed.
    std::ofstream(content / "scenes" / "BabyHouseScene.json", std::ios::trunc) << "{\"objects\": [";

    auto r = player.Play(ToLevelSelection()
                             .Tap(7.0, LevelButton(1))
                             .Tap(12.0, kMenuPlay)  // the overlay is gone: the menu takes taps again
                             .Quit(14.0),
                         20, {"--content", content.string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The program reports the failure, shows a message and returns to the menu by itself; the
    // script's next press is on the menu's Play, which leads to level selection again.
    ExpectInOrder(r.out, {kSelectionLoaded, LevelStarted(1), "Scene \"BabyHouseScene\" could not be loaded",
                          "[info] Shown: scene \"BabyHouseScene\" could not be opened", kMenuLoaded, kSelectionLoaded});
    const auto prefs = player.Prefs();
    EXPECT_EQ(Int(prefs, "Unlock_level"), 1);
    EXPECT_EQ(Int(prefs, "coins"), 40);
    EXPECT_EQ(Int(prefs, "cat0"), 1);
    // Level 1 was chosen but could not be opened, and the save still holds the values it was
    // seeded with.
    EXPECT_EQ(Int(prefs, "Activity"), 1);
}

TEST(RoadOddSaves, MissionKeysDoNothingInAPlayersGame) {
    Player player("no-tester-keys");
    player.Seed(AfterFirstLevelStarted(1, 40));
    // The keys are sent with Key, so the run is made without --debug-keys. After each key the
    // script presses a button of the result panel that key would have opened.
    auto r = player.Play(ToLevelSelection()
                             .Tap(7.0, LevelButton(1))
                             .Tap(9.0, kInfoGo)
                             .Key(10.0, "F9")
                             .Tap(10.5, kCompleteHome)  // no result panel to press
                             .Key(11.0, "F10")
                             .Tap(11.5, kFailedHome)
                             .Quit(13.0),
                         20);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(r.Has("[info] FishFeast Activity Start")) << r.out;
    EXPECT_FALSE(r.Has("Activity Completed")) << r.out;
    const auto errors = Errors(r.out);
    // One error for each missing panel: the complete panel after F9 and the failed panel after
    // F10. An accepted key would have brought up a button to press and left fewer errors.
    ASSERT_EQ(errors.size(), 2u) << r.out;
    EXPECT_NE(errors[0].find("no UI object at '" + std::string(kCompleteHome) + "'"), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find("no UI object at '" + std::string(kFailedHome) + "'"), std::string::npos) << errors[1];
    const auto prefs = player.Prefs();
    EXPECT_EQ(Int(prefs, "Unlock_level"), 1);
    // Completing level 1 would have made this 140.
    EXPECT_EQ(Int(prefs, "coins"), 40);
}
