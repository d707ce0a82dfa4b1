// The street levels played by the shipped program as a player plays them: the info and go panels,
// steering and braking with the axes, three presses of the shoot button, and the countdown. Judged
// by the console log, the board's trace and the progress file the run leaves behind.
#include "tests/e2e/ProgramOutput.h"
#include "tests/support/RunProgram.h"
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <initializer_list>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

using testing_support::FreshFolder;
using testing_support::ProgramResult;
using testing_support::RunPurrvale;
using testing_support::Count;
using testing_support::ExpectInOrder;

namespace {

namespace fs = std::filesystem;

constexpr const char* kInfoGo = "HUD/InfoPanel/Box/Buttons/GoBtn";
constexpr const char* kSkateGo = "HUD/GoPanel/Box/Buttons/GoBtn";
constexpr const char* kShoot = "HUD/Controls/SkateControls/ShootBtn";
constexpr const char* kRun = "HUD/Controls/RunBtn";
constexpr const char* kFailedRestart = "HUD/FailedPanel/Box/Buttons/RestartBtn";
constexpr const char* kBoard = "Street/Course/Skateboard";
const std::string kHouseLoaded = "[info] Scene \"BabyHouseScene\" loaded";

struct Sample {
    double t, x, y, z;
};

struct SkateRun {
    ProgramResult result;
    nlohmann::json prefs;
    std::vector<Sample> board;
};

/// One run of the house at `level` for a returning player with 500 coins who has seen the guide.
SkateRun Play(const std::string& name, int level, const std::string& script, double seconds, const char* dt = "0.016667") {
    const fs::path dir = FreshFolder("skate-" + name);
    fs::create_directories(dir / "data");
    std::ofstream(dir / "data" / "prefs.json") << nlohmann::json{{"Activity", level}, {"Unlock_level", level}, {"G", 1},
                                                                 {"C", 1}, {"cat0", 1}, {"coins", 500}}
                                                      .dump();
    std::ofstream(dir / "script.txt") << script;
    std::ostringstream length;
    length << seconds;
    SkateRun run;
    run.result = RunPurrvale({"--headless", "--scene", "BabyHouseScene", "--dt", dt, "--data-dir", (dir / "data").string(),
                              "--input", (dir / "script.txt").string(), "--seconds", length.str(), "--trace", kBoard},
                             240);
    std::ifstream in(dir / "data" / "prefs.json");
    run.prefs = nlohmann::json::parse(in, nullptr, false);
    std::istringstream lines(run.result.out);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string tag, path;
        Sample s{};
        if (fields >> tag >> s.t >> path >> s.x >> s.y >> s.z && tag == "[trace]" && path == kBoard) run.board.push_back(s);
    }
    return run;
}

/// Errors and warnings of the run other than the expected reports of taps on hidden objects.
std::vector<std::string> Complaints(const std::string& out, const std::vector<std::string>& hiddenTaps) {
    std::vector<std::string> bad;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("[error]", 0) != 0 && line.rfind("[warning]", 0) != 0) continue;
        bool expected = false;
        for (const std::string& path : hiddenTaps) expected |= line.find("tap: no UI object at '" + path + "'") != std::string::npos;
        if (!expected) bad.push_back(line);
    }
    return bad;
}

const Sample* At(const std::vector<Sample>& samples, double t) {
    for (const Sample& s : samples)
        if (std::abs(s.t - t) < 0.05) return &s;
    return nullptr;
}

/// The ride of both levels: the two panels, a wobble left and right with the steering, a brake, and a
/// shot every few seconds (each missile has hit and gone before the next press).
std::string Ride() {
    return std::string("0.5 tap ") + kInfoGo + "\n" +
           "0.8 tap " + kRun + "\n" + // hidden on the board: reported, not pressed
           "1.0 tap " + kSkateGo + "\n" +
           "1.4 axis Horizontal 0.6\n" // an S while still slow: back on the same line and heading
           "1.8 axis Horizontal -0.6\n"
           "2.6 axis Horizontal 0.6\n"
           "3.0 axis Horizontal 0\n"
           "4.5 tap " + kShoot + "\n"
           "6.5 axis Vertical -1\n"
           "7.0 axis Vertical 0\n"
           "8.0 tap " + kShoot + "\n"
           "11.5 tap " + kShoot + "\n";
}

} // namespace

TEST(SkatePlayThrough, Level5IsWonByRidingTheCourseAndShootingTheThreeTargets) {
    const SkateRun run = Play("win5", 5, Ride() + "18 quit\n", 20);
    const ProgramResult& r = run.result;
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(Complaints(r.out, {kRun}).empty()) << r.out;
    EXPECT_TRUE(r.Has("tap: no UI object at '" + std::string(kRun) + "'")) << "the run button is hidden on the board";
    ExpectInOrder(r.out, {"[info] SkateStreet Activity Start", "You Selected Target1, A Tracking Missile Has Been Deployed.",
                          "Successfully Hitting the Specified Target: <Target1>", "[info] Caught 1",
                          "You Selected Target2", "Successfully Hitting the Specified Target: <Target2>", "[info] Caught 2",
                          "You Selected Target3", "Successfully Hitting the Specified Target: <Target3>", "[info] Caught 3",
                          "[info] SkateStreet Activity Completed"});
    EXPECT_EQ(Count(r.out, "Activity Completed"), 1);
    EXPECT_EQ(Count(r.out, "Obstructed"), 0);
    EXPECT_EQ(run.prefs.value("coins", 0), 650) << "the level's 150";
    EXPECT_EQ(run.prefs.value("Unlock_level", 0), 6);

    // The board waited for the go button, then rode east over the first kicker and the fun box.
    ASSERT_GE(run.board.size(), 15u) << r.out;
    ASSERT_TRUE(At(run.board, 1) && At(run.board, 12));
    EXPECT_NEAR(At(run.board, 1)->x, -29.1, 0.01) << "it rolled before the go button";
    double highest = 0, furthest = -100, widest = 0;
    for (const Sample& s : run.board) {
        highest = std::max(highest, s.y);
        furthest = std::max(furthest, s.x);
        widest = std::max(widest, std::abs(s.z + 9.1));
    }
    EXPECT_GT(furthest, -2.0) << "it never reached the fun box";
    EXPECT_GT(highest, 0.3) << "it never went up a ramp";
    EXPECT_GT(widest, 0.05) << "the steering did not move it off the line";
    EXPECT_LT(widest, 2.5) << "it left the road";
}

TEST(SkatePlayThrough, Level5And9AreLostByTheCountdownAndLeavingCountsNoTargetThatWasStillUp) {
    // Two targets down, then the time runs out; the restart unloads the level with the third target up.
    struct Case {
        int level;
        int countdown; // seconds, from the go button
    };
    for (const Case c : {Case{5, 180}, Case{9, 120}}) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        const std::string script = std::string("0.5 tap ") + kInfoGo + "\n1.0 tap " + kSkateGo + "\n4.5 tap " + kShoot +
                                   "\n9.0 tap " + kShoot + "\n" + std::to_string(c.countdown + 3) + ".0 tap " +
                                   kFailedRestart + "\n";
        const SkateRun run = Play("lose" + std::to_string(c.level), c.level, script, c.countdown + 6, "0.05");
        const ProgramResult& r = run.result;
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_TRUE(Complaints(r.out, {}).empty()) << r.out;
        ExpectInOrder(r.out, {"[info] Caught 1", "[info] Caught 2", "[info] Ads: interstitial requested", kHouseLoaded});
        EXPECT_FALSE(r.Has("Caught 3")) << "the unload counted the third target";
        EXPECT_FALSE(r.Has("Activity Completed"));
        EXPECT_EQ(run.prefs.value("coins", 0), 500) << "nothing credited for a lost level";
        EXPECT_EQ(run.prefs.value("Unlock_level", 0), c.level);
        EXPECT_EQ(run.prefs.value("Activity", 0), c.level) << "the restart plays the level again";
    }
}

TEST(SkatePlayThrough, Level9IsWonOnTheFasterCourse) {
    const SkateRun nine = Play("win9", 9, Ride() + "18 quit\n", 20);
    const ProgramResult& r = nine.result;
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(Complaints(r.out, {kRun}).empty()) << r.out;
    ExpectInOrder(r.out, {"[info] SkateStreetFast Activity Start", "[info] Caught 1", "[info] Caught 2", "[info] Caught 3",
                          "[info] SkateStreetFast Activity Completed"});
    EXPECT_EQ(nine.prefs.value("coins", 0), 750) << "the harder level's 250";

    // The same ride on level 5, for comparison: level 9 has no slow zone before the fun box.
    const SkateRun five = Play("pace5", 5, Ride() + "18 quit\n", 20);
    ASSERT_TRUE(At(nine.board, 9) && At(five.board, 9));
    EXPECT_GT(At(nine.board, 9)->x, At(five.board, 9)->x + 8.0) << "level 9's zones were no faster";
}
