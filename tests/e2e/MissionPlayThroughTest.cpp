// The house's mini-game levels played by the shipped program on the shipped scenes, only with the
// joystick's axes and taps on the on-screen buttons, won and lost as a player would. A tap on a
// button that is not on screen is an error line in the log, so tapping a result panel's button
// proves the panel is up.
#include "tests/e2e/ProgramOutput.h"
#include "tests/support/RunProgram.h"
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

using testing_support::FreshFolder;
using testing_support::ProgramResult;
using testing_support::RunPurrvale;
using testing_support::Errors;
using testing_support::ExpectCleanRun;
using testing_support::ExpectInOrder;

namespace {

namespace fs = std::filesystem;

constexpr const char* kInfoGo = "HUD/InfoPanel/Box/Buttons/GoBtn";
constexpr const char* kCompleteNext = "HUD/CompletePanel/Box/Buttons/NextBtn";
constexpr const char* kFailedRestart = "HUD/FailedPanel/Box/Buttons/RestartBtn";
constexpr int kStartCoins = 500;

/// A player's timeline of axes and taps, in seconds from the start of the run.
class Script {
public:
    Script& Tap(double at, const std::string& path) { return Line(at, "tap " + path); }
    /// Holds the joystick in one of the four directions ('N' is away from the camera, 'E' to its
    /// right) or lets go ('.') for `seconds`, then returns the time at which the move ends.
    double Move(double at, char direction, double seconds) {
        const int h = direction == 'E' ? 1 : direction == 'W' ? -1 : 0;
        const int v = direction == 'N' ? 1 : direction == 'S' ? -1 : 0;
        Line(at, "axis Horizontal " + std::to_string(h));
        Line(at, "axis Vertical " + std::to_string(v));
        return at + seconds;
    }
    /// One finger ("X Y" in pixels from the bottom left): down, moved, lifted.
    Script& Touch(double at, const std::string& xy) { return Line(at, "touch " + xy); }
    Script& MoveTo(double at, const std::string& xy) { return Line(at, "move " + xy); }
    Script& Release(double at) { return Line(at, "release"); }
    Script& Quit(double at) { return Line(at, "quit"); }
    const std::string& Text() const { return m_Text; }

private:
    Script& Line(double at, const std::string& command) {
        std::ostringstream line;
        line << at << ' ' << command << '\n';
        m_Text += line.str();
        return *this;
    }
    std::string m_Text;
};

struct Leg {
    char direction;
    double seconds;
};

/// Walks the legs one after the other from `at`; returns when the last one ends (the stick let go).
double Walk(Script& script, double at, std::initializer_list<Leg> legs) {
    for (const Leg& leg : legs) at = script.Move(at, leg.direction, leg.seconds);
    return script.Move(at, '.', 0.0);
}

/// The house scene started at `level` for a player who has played up to it before (the info panel
/// opens, not the first-time guide), headless at a fixed 1/20 s frame.
struct Mission {
    int level;
    fs::path dir;

    Mission(int level, const std::string& name) : level(level), dir(FreshFolder("mission-" + name)) {
        fs::create_directories(dir / "data");
        const nlohmann::json prefs = {{"Activity", level}, {"Unlock_level", level}, {"Wv", level + 1}, {"C", 1},
                                      {"G", 1},           {"cat0", 1},             {"catbought", 0},    {"coins", kStartCoins}};
        std::ofstream(dir / "data" / "prefs.json") << prefs.dump();
    }

    ProgramResult Play(const Script& script, double seconds) const {
        std::ofstream(dir / "script.txt") << script.Text();
        std::ostringstream length;
        length << seconds;
        return RunPurrvale({"--headless", "--dt", "0.05", "--seconds", length.str(), "--scene", "BabyHouseScene",
                            "--input", (dir / "script.txt").string(), "--data-dir", (dir / "data").string()});
    }

    nlohmann::json Prefs() const {
        std::ifstream in(dir / "data" / "prefs.json");
        if (!in) return nlohmann::json::object();
        return nlohmann::json::parse(in, nullptr, /*allow_exceptions=*/false);
    }
};

int Int(const nlohmann::json& prefs, const char* key) { return prefs.contains(key) ? prefs[key].get<int>() : 0; }

/// Won: the complete panel is up (its Next button answers), the award is credited and the next level unlocked.
void ExpectWon(const Mission& m, const ProgramResult& r, const std::string& activity, int cash) {
    ExpectCleanRun(r);
    EXPECT_TRUE(r.Has("[info] " + activity + " Activity Completed")) << r.out;
    const auto prefs = m.Prefs();
    EXPECT_EQ(Int(prefs, "coins"), kStartCoins + cash);
    EXPECT_EQ(Int(prefs, "Unlock_level"), m.level + 1);
    EXPECT_EQ(Int(prefs, "Activity"), m.level + 1) << "Next leads to the following level";
}

/// Lost: the failed panel is up (its Restart button answers) and nothing was earned.
void ExpectLost(const Mission& m, const ProgramResult& r, const std::string& activity) {
    ExpectCleanRun(r);
    EXPECT_FALSE(r.Has(activity + " Activity Completed")) << r.out;
    const auto prefs = m.Prefs();
    EXPECT_EQ(Int(prefs, "coins"), kStartCoins);
    EXPECT_EQ(Int(prefs, "Unlock_level"), m.level);
}

// ---------------------------------------------------------------- level 1: fish in the kitchen

// The cat starts at (3, 5.3) facing north with the bowl's mat ahead to the north-west; three fish lie
// just south of the mat in lanes x 2.7, 2.3 and 1.9, one east of it at z 6.35 and one north of it at
// x 2.6 (mum cooks at the hob east of the mat, so the last one is reached along the counter). Each
// fish is pushed straight on from a stop, so the cat's turn does not carry it off the lane.
double PushAllFive(Script& s, double at) {
    return Walk(s, at, {{'W', 0.6}, {'.', 0.6}, {'N', 2.0},                              // fish 1
                        {'S', 1.4}, {'.', 0.5}, {'W', 0.8}, {'.', 0.5}, {'N', 2.2},      // fish 2
                        {'S', 1.4}, {'.', 0.5}, {'W', 0.8}, {'.', 0.5}, {'N', 2.2},      // fish 3
                        {'S', 1.2}, {'.', 0.5}, {'E', 4.0}, {'.', 0.5}, {'N', 1.65},     // round the east side
                        {'.', 0.5}, {'W', 2.2},                                          // fish 4
                        {'.', 0.5}, {'N', 3.4}, {'.', 0.5}, {'W', 0.8}, {'.', 0.5}, {'S', 2.0}});  // fish 5
}

TEST(MissionFishFeast, PushingFiveFishOntoTheBowlsMatCompletesTheLevelASecondAfterTheFifth) {
    Mission m(1, "fish-win");
    Script s;
    s.Tap(1.5, kInfoGo);
    // The breakfast cut-scene plays out (about 11 s; the countdown starts at its end) and the cat is
    // handed back where it sat, as a player who watches it finds it.
    const double done = PushAllFive(s, 14.0);
    s.Tap(done + 3.0, kCompleteNext).Quit(done + 4.0);
    auto r = m.Play(s, done + 10.0);
    ExpectInOrder(r.out, {"[info] 1 (Activities/FishFeast/Fish/Bowl)", "[info] 4 (Activities/FishFeast/Fish/Bowl)",
                          "[info] 5 (Activities/FishFeast/Fish/Bowl)", "FishFeast Activity Completed"});
    EXPECT_FALSE(r.Has("[info] 6 (Activities/FishFeast/Fish/Bowl)"));
    ExpectWon(m, r, "FishFeast", 100);
}

TEST(MissionFishFeast, TwoFishWhenTheCountdownRunsOutFailTheLevel) {
    Mission m(1, "fish-lose");
    Script s;
    s.Tap(1.5, kInfoGo);
    // The breakfast cut-scene plays out (11 s from just after the start), then the cat plays.
    Walk(s, 13.0, {{'W', 0.6}, {'.', 0.6}, {'N', 2.0}, {'S', 1.4}, {'.', 0.5}, {'W', 0.8}, {'.', 0.5}, {'N', 2.2}});
    // The level arms 120 s at the cut-scene's end: the failed panel is up by 135 s, not before 129 s.
    s.Tap(129.0, kFailedRestart).Tap(135.0, kFailedRestart).Quit(136.0);
    auto r = m.Play(s, 141.0);
    EXPECT_TRUE(r.Has("[info] 2 (Activities/FishFeast/Fish/Bowl)")) << r.out;
    EXPECT_FALSE(r.Has("[info] 3 (Activities/FishFeast/Fish/Bowl)"));
    const auto errors = Errors(r.out);
    ASSERT_EQ(errors.size(), 1u) << r.out;
    EXPECT_NE(errors[0].find("no UI object at 'HUD/FailedPanel/Box/Buttons/RestartBtn'"), std::string::npos) << errors[0];
    EXPECT_FALSE(r.Has("FishFeast Activity Completed"));
    const auto prefs = m.Prefs();
    EXPECT_EQ(Int(prefs, "coins"), kStartCoins);
    EXPECT_EQ(Int(prefs, "Unlock_level"), 1);
}

// ---------------------------------------------------------------- level 2: penalty kicks

constexpr const char* kAimLeft = "Activities/PenaltyKicks/Kicks/UI/AimPanel/LeftBtn";
constexpr const char* kAimRight = "Activities/PenaltyKicks/Kicks/UI/AimPanel/RightBtn";
constexpr const char* kKick = "Activities/PenaltyKicks/Kicks/UI/AimPanel/KickBtn";
// The kick button comes back with the ball, 6 s after each kick.
constexpr double kKickEvery = 7.0;

/// The aim starts wide of the left post; three taps right point it at the middle of the goal. The
/// first `goals` kicks go there, then three taps left send the rest wide.
Script Penalties(int goals, int misses, double* end) {
    Script s;
    s.Tap(1.5, kInfoGo).Tap(2.5, kAimRight).Tap(3.0, kAimRight).Tap(3.5, kAimRight);
    double t = 4.5;
    for (int i = 0; i < goals; ++i, t += kKickEvery) s.Tap(t, kKick);
    t -= kKickEvery - 6.5;
    s.Tap(t, kAimLeft).Tap(t + 0.5, kAimLeft).Tap(t + 1.0, kAimLeft);
    t += 1.5;
    for (int i = 0; i < misses; ++i, t += kKickEvery) s.Tap(t, kKick);
    *end = t;
    return s;
}

TEST(MissionPenaltyKicks, FiveEarlyGoalsDecideNothingUntilTheTenthKickAndFiveOfTenWin) {
    Mission m(2, "kicks-win");
    double end = 0.0;
    Script s = Penalties(5, 5, &end);
    s.Tap(end, kCompleteNext).Quit(end + 1.0);
    auto r = m.Play(s, end + 5.0);
    // Attempt numbers are logged at each reset; misses as "Off target" with their count.
    ExpectInOrder(r.out, {"[info] 5 (Activities/PenaltyKicks/Kicks/Aim)", "[info] Off target1", "[info] Off target5",
                          "PenaltyKicks Activity Completed", "[info] 10 (Activities/PenaltyKicks/Kicks/Aim)"});
    const size_t fifthGoal = r.out.find("[info] 5 (Activities/PenaltyKicks/Kicks/Aim)");
    EXPECT_GT(r.out.find("Activity Completed"), r.out.find("[info] 9 (Activities/PenaltyKicks/Kicks/Aim)"))
        << "completed before the tenth kick";
    EXPECT_LT(fifthGoal, r.out.find("Off target1")) << "the five goals came first";
    EXPECT_FALSE(r.Has("Off target6"));
    ExpectWon(m, r, "PenaltyKicks", 100);
}

TEST(MissionPenaltyKicks, SixMissesInTenFailAtTheTenthKick) {
    Mission m(2, "kicks-lose");
    double end = 0.0;
    Script s = Penalties(4, 6, &end);
    s.Tap(end, kFailedRestart).Quit(end + 1.0);
    auto r = m.Play(s, end + 5.0);
    ExpectInOrder(r.out, {"[info] 4 (Activities/PenaltyKicks/Kicks/Aim)", "[info] Off target1", "[info] Off target6",
                          "[info] 10 (Activities/PenaltyKicks/Kicks/Aim)"});
    ExpectLost(m, r, "PenaltyKicks");
}


// ---------------------------------------------------------------- level 3: mice in the children's room

constexpr const char* kGoalsOk = "HUD/GoalsPanel/Box/Buttons/OkBtn";
constexpr const char* kMouseRow = "Activities/MouseHunt/Mice/UI/Goals/Row";

std::string Caught(int n) { return "[info] Caught " + std::to_string(n) + " (Activities/MouseHunt/Mice/Catcher)"; }

// The mice run to and fro between their holes by the west wall and hurry when the cat is near, so
// the cat waits across each one's way: the white mouse's north of the play rug, then the brown one's
// by the middle hole, then the grey one's along the south wall.
double WaitInEachMousesWay(Script& s, double at) {
    return Walk(s, at, {{'W', 3.3}, {'.', 0.5}, {'N', 0.3}, {'.', 0.5},                 // white
                        {'S', 3.3}, {'.', 0.5}, {'W', 0.6}, {'.', 8.0},                 // brown
                        {'S', 1.8}, {'.', 0.5}, {'E', 2.2}, {'.', 0.5}, {'S', 1.4}});   // grey
}

TEST(MissionMouseHunt, TheGoalsPanelBriefsAndTheThirdCatchCompletesTheLevelWithEachMouseTickedOff) {
    Mission m(3, "mice-win");
    Script s;
    s.Tap(1.5, kInfoGo).Tap(2.0, kGoalsOk);  // the info panel's Go opens the goals panel at this level
    const double arrived = WaitInEachMousesWay(s, 2.5);
    const double done = arrived + 12.0;
    for (int row = 1; row <= 3; ++row) s.Tap(done - 1.0, std::string(kMouseRow) + std::to_string(row) + "/Done");
    s.Tap(done, kCompleteNext).Quit(done + 1.0);
    auto r = m.Play(s, done + 5.0);
    ExpectInOrder(r.out, {Caught(1), Caught(2), Caught(3), "MouseHunt Activity Completed"});
    EXPECT_FALSE(r.Has("[info] Caught 4"));
    ExpectWon(m, r, "MouseHunt", 150);
}

TEST(MissionMouseHunt, CatchingTwoMiceWhenTheCountdownRunsOutFailsTheLevel) {
    Mission m(3, "mice-lose");
    Script s;
    s.Tap(1.5, kInfoGo).Tap(2.0, kGoalsOk);
    Walk(s, 2.5, {{'W', 3.3}, {'.', 0.5}, {'N', 0.3}, {'.', 0.5}, {'S', 3.3}, {'.', 0.5}, {'W', 0.6}});
    // A caught mouse is ticked off: the tick is a shown UI object only then.
    s.Tap(30.0, std::string(kMouseRow) + "3/Done").Tap(30.5, std::string(kMouseRow) + "2/Done");
    s.Tap(156.0, kFailedRestart).Quit(157.0);
    auto r = m.Play(s, 160.0);
    EXPECT_TRUE(r.Has(Caught(2))) << r.out;
    EXPECT_FALSE(r.Has(Caught(3)));
    ExpectLost(m, r, "MouseHunt");
}


// ---------------------------------------------------------------- level 4: bath time

// At 1920 x 1080 the soap waits at the bottom right of the middle and the bath's camera holds the
// cat in the tub at the centre of the screen; the shower button comes up above the soap.
constexpr const char* kShowerBtn = "Activities/BathTime/Bath/UI/ShowerBtn";
constexpr const char* kDialogueNext = "StoryUI/DialogueBox/Panel/NextBtn";
constexpr const char* kToolAt = "1390 330";
constexpr const char* kCatAt = "960 540";

/// A finger takes the tool at `at`, carries it onto the cat and holds it there for `seconds`.
void RubTheCat(Script& s, double at, double seconds) {
    s.Touch(at, kToolAt).MoveTo(at + 0.2, "1200 450").MoveTo(at + 0.4, kCatAt).Release(at + 0.4 + seconds);
}

/// Mum's call before the bath (she takes the briefing's place): her four lines, one press of the box's
/// next button each; the last one ends the dialogue and the grooming begins as the camera blends to the tub.
void ListenToMum(Script& s) {
    for (double at : {2.0, 2.8, 3.6, 4.4}) s.Tap(at, kDialogueNext);
}

TEST(MissionBathTime, SoapingThenShoweringTheCatCompletesTheLevel) {
    Mission m(4, "bath-win");
    Script s;
    ListenToMum(s);
    RubTheCat(s, 8.0, 2.0);       // half a bar of soap, then let go
    s.Tap(11.0, kShowerBtn);      // not up yet: only a full bar of soap brings it
    RubTheCat(s, 12.0, 2.5);      // the rest of the soap
    s.Tap(15.5, kShowerBtn);
    RubTheCat(s, 16.0, 4.5);      // the shower
    s.Tap(22.0, kCompleteNext).Quit(23.0);
    auto r = m.Play(s, 25.0);
    const auto errors = Errors(r.out);
    ASSERT_EQ(errors.size(), 1u) << r.out;
    EXPECT_NE(errors[0].find("no UI object at 'Activities/BathTime/Bath/UI/ShowerBtn'"), std::string::npos) << errors[0];
    ExpectInOrder(r.out, {"[info] True (Activities/BathTime/Bath/UI/Tool)", "BathTime Activity Completed"});
    EXPECT_TRUE(r.Has("BathTime Activity Completed"));
    const auto prefs = m.Prefs();
    EXPECT_EQ(Int(prefs, "coins"), kStartCoins + 100);
    EXPECT_EQ(Int(prefs, "Unlock_level"), 5);
}

TEST(MissionBathTime, TheToolHeldAwayFromTheCatFillsNothing) {
    Mission m(4, "bath-away");
    Script s;
    ListenToMum(s);
    s.Touch(8.0, kToolAt).MoveTo(8.2, "300 900").Release(14.0);  // over the bathroom wall, for longer than a bar takes
    s.Tap(15.0, kShowerBtn).Quit(16.0);
    auto r = m.Play(s, 17.0);
    EXPECT_FALSE(r.Has("[info] True (Activities/BathTime/Bath/UI/Tool)")) << r.out;
    EXPECT_TRUE(r.Has("no UI object at 'Activities/BathTime/Bath/UI/ShowerBtn'")) << "the soap phase never ended";
}


// ---------------------------------------------------------------- level 0: touches in the pet store

TEST(PetStoreTouches, ATapIsReadAsATapAndASwipeByItsDirection) {
    const fs::path dir = FreshFolder("store-touches");
    fs::create_directories(dir / "data");
    std::ofstream(dir / "data" / "prefs.json") << R"({"Activity": 0, "G": 1, "coins": 1000})";
    std::ofstream(dir / "script.txt") << "3.0 touch 960 700\n3.1 release\n4.0 drag 600 500 1200 520 0.5\n"
                                         "5.0 drag 900 300 880 900 0.5\n6.5 quit\n";
    auto r = RunPurrvale({"--headless", "--dt", "0.05", "--scene", "PetShop", "--input", (dir / "script.txt").string(),
                          "--data-dir", (dir / "data").string()});
    ExpectCleanRun(r);
    ExpectInOrder(r.out, {"[info] Tap (TouchReader)", "[info] Right Swipe (TouchReader)", "[info] Up Swipe (TouchReader)"});
}

} // namespace
