// Level 6 played by the shipped program on the shipped house, only through the input script: dad in
// his armchair watches the television side of the living room, the front door is shut, and the cat
// must get out by the back door and round to the treat on the kitchen counter. One run sneaks behind
// the sofa and wins; one stands in front of dad until his meter is full and loses, then restarts.
// Whether a UI object is up is read from the script's own taps: a tap on a hidden one is reported
// with its line, a tap on a shown one is not.
#include "tests/support/RunProgram.h"
#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using testing_support::FreshFolder;
using testing_support::ProgramResult;
using testing_support::RunPurrvale;

namespace {

namespace fs = std::filesystem;

constexpr const char* kGo = "HUD/InfoPanel/Box/Buttons/GoBtn";
constexpr const char* kMeter = "Activities/SneakyTreat/MeterCanvas/Meter";
constexpr const char* kFailed = "HUD/FailedPanel/Box";
constexpr const char* kFailedRestart = "HUD/FailedPanel/Box/Buttons/RestartBtn";
constexpr const char* kComplete = "HUD/CompletePanel/Box";
constexpr const char* kStarted = "[info] SneakyTreat Activity Start";
constexpr const char* kCompleted = "[info] SneakyTreat Activity Completed";
constexpr const char* kInterstitial = "[info] Ads: interstitial requested";

struct Sample {
    double t, x, y, z;
};

std::vector<Sample> CatTrace(const std::string& out) {
    std::vector<Sample> samples;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string tag, path;
        Sample s{};
        if (fields >> tag >> s.t >> path >> s.x >> s.y >> s.z && tag == "[trace]" && path == "Characters/Cat") samples.push_back(s);
    }
    return samples;
}

/// The time of the last trace line printed before `position` in the output (traces come once a second).
double SecondsBefore(const std::string& out, size_t position) {
    const size_t line = out.rfind("[trace] ", position);
    if (line == std::string::npos) return 0.0;
    return std::stod(out.substr(line + 8, out.find(' ', line + 8) - line - 8));
}

struct Script {
    struct Check {
        int line;
        std::string path;
        bool shown;
        std::string why;
    };
    std::vector<std::string> lines;
    std::vector<Check> probes;

    void Add(const std::string& line) { lines.push_back(line); }
    void Probe(const std::string& time, const std::string& path, bool shown, const std::string& why) {
        lines.push_back(time + " tap " + path);
        probes.push_back({static_cast<int>(lines.size()), path, shown, why});
    }
    std::string Text() const {
        std::string text;
        for (const std::string& l : lines) text += l + "\n";
        return text;
    }
};

struct Outcome {
    ProgramResult result;
    std::map<std::string, int> prefs;
};

/// A returning player at level 6 who has seen the guide, with 40 coins.
Outcome Play(const std::string& name, const Script& script, int seconds) {
    const fs::path dir = FreshFolder(name);
    fs::create_directories(dir / "data");
    std::ofstream(dir / "data" / "prefs.json") << R"({"Activity": 6, "Unlock_level": 6, "G": 1, "C": 1, "cat0": 1, "coins": 40})";
    std::ofstream(dir / "script.txt") << script.Text();
    Outcome run;
    run.result = RunPurrvale({"--headless", "--scene", "BabyHouseScene", "--data-dir", (dir / "data").string(), "--input",
                              (dir / "script.txt").string(), "--seconds", std::to_string(seconds), "--trace", "Characters/Cat"});
    std::ifstream prefs(dir / "data" / "prefs.json");
    std::string text((std::istreambuf_iterator<char>(prefs)), std::istreambuf_iterator<char>());
    for (const char* key : {"coins", "Unlock_level", "Activity"}) {
        const size_t at = text.find("\"" + std::string(key) + "\":");
        if (at != std::string::npos) run.prefs[key] = std::stoi(text.substr(at + std::string(key).size() + 3));
    }
    return run;
}

void ExpectProbes(const Script& script, const ProgramResult& r) {
    for (const Script::Check& p : script.probes) {
        const std::string report = "script.txt:" + std::to_string(p.line) + ": tap: no UI object at '" + p.path + "'";
        EXPECT_EQ(!r.Has(report), p.shown) << "line " << p.line << ": " << p.why << "\n" << r.out;
    }
    // Nothing else complained: every reference of the level resolved and every call found its target.
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_NE(line.rfind("[warning]", 0), 0u) << line;
        if (line.rfind("[error]", 0) == 0) {
            EXPECT_NE(line.find(": tap: no UI object at '"), std::string::npos) << line;
        }
    }
}

const Sample* At(const std::vector<Sample>& samples, double t) {
    for (const Sample& s : samples)
        if (std::abs(s.t - t) < 0.05) return &s;
    return nullptr;
}

} // namespace

// The cat starts in dad's view by the cat bed (-3.8, 2.3); he starts watching when the opening shot of
// the room is over (about 6 s). It walks 0.5 m/s with the camera behind it, so the axes are the
// world's: east out of his view, north in the gap behind the sofa (x -1.55 to -1.08), out by the back
// door (z 8.05), south along the hall, east through the kitchen door (z 4.5) and north to the counter.
TEST(SneakPastDad, SneakingBehindTheSofaAndRoundByTheHallReachesTheTreatAndWins) {
    Script s;
    s.Add("0.5 tap " + std::string(kGo));
    s.Probe("3.0", kMeter, false, "dad is not watching during the opening shot");
    s.Probe("6.8", kMeter, true, "standing in front of dad when he starts watching shows the meter");
    s.Add("7.0 axis Horizontal 1");
    s.Add("12.0 axis Horizontal 0");
    s.Add("12.0 axis Vertical 1");
    s.Probe("14.0", kMeter, false, "behind the sofa dad cannot see the cat: the meter goes");
    s.Add("23.5 axis Vertical 0");
    s.Add("23.5 axis Horizontal 1");
    s.Add("26.7 axis Horizontal 0");
    s.Add("26.7 axis Vertical -1");
    s.Add("33.8 axis Vertical 0");
    s.Add("33.8 axis Horizontal 1");
    s.Add("39.0 axis Horizontal 0");
    s.Add("39.0 axis Vertical 1");
    s.Add("47.0 axis Vertical 0");
    s.Probe("48.5", kComplete, true, "reaching the counter under the treat completes the mission");
    s.Probe("48.6", kFailed, false, "and nothing failed it");

    const Outcome run = Play("sneak-win", s, 50);
    const ProgramResult& r = run.result;
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    ExpectProbes(s, r);
    EXPECT_TRUE(r.Has(kCompleted)) << r.out;
    EXPECT_EQ(run.prefs.at("coins"), 40 + 150) << "level 6 pays 150";
    EXPECT_EQ(run.prefs.at("Unlock_level"), 7) << "and opens level 7";

    // The probes mean something only if the cat went the way the script meant.
    const auto cat = CatTrace(r.out);
    ASSERT_NE(At(cat, 18.0), nullptr);
    ASSERT_NE(At(cat, 30.0), nullptr);
    ASSERT_NE(At(cat, 46.0), nullptr);
    EXPECT_GT(At(cat, 18.0)->x, -1.55) << "the cat was not in the gap behind the sofa";
    EXPECT_NEAR(At(cat, 18.0)->z, 4.2, 1.0);
    EXPECT_GT(At(cat, 30.0)->x, -1.0) << "the cat did not leave by the back door into the hall";
    EXPECT_GT(At(cat, 46.0)->x, 2.0) << "the cat is not in the kitchen";
    EXPECT_GT(At(cat, 46.0)->z, 7.0) << "the cat is not at the counter";
}

// Walking north from the start into the middle of the room and staying there: dad's meter, empty when
// he starts watching at about 6 s, is full 10 s later; the failed panel shows and its restart plays
// the level again.
TEST(SneakPastDad, StayingInFrontOfDadFillsHisMeterAndFailsTheMissionThenRestartPlaysItAgain) {
    Script s;
    s.Add("0.5 tap " + std::string(kGo));
    s.Add("7.0 axis Vertical 1");
    s.Add("10.4 axis Vertical 0");
    s.Probe("11.0", kMeter, true, "in front of dad the meter shows");
    s.Probe("15.0", kFailed, false, "less than ten seconds of being seen do not fail the mission");
    s.Probe("17.5", kFailed, true, "ten seconds in dad's view fill the meter and fail the mission");
    s.Probe("17.6", kComplete, false, "the mission was not won");
    s.Add("18.0 tap " + std::string(kFailedRestart));
    s.Probe("22.0", kGo, true, "the restarted level briefs the player again");

    const Outcome run = Play("sneak-lose", s, 24);
    const ProgramResult& r = run.result;
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    ExpectProbes(s, r);
    EXPECT_FALSE(r.Has(kCompleted));
    // The failure asks for an interstitial once, when the meter is full.
    const size_t start = r.out.find(kStarted);
    ASSERT_NE(start, std::string::npos);
    const size_t failure = r.out.find(kInterstitial, start);
    ASSERT_NE(failure, std::string::npos) << r.out;
    const double failedAt = SecondsBefore(r.out, failure);
    EXPECT_GE(failedAt, 15.0) << "the meter filled in less than 10 s";
    EXPECT_LE(failedAt, 17.0);
    EXPECT_NE(r.out.find(kStarted, failure), std::string::npos) << "restart did not start the level again";
    EXPECT_EQ(run.prefs.at("coins"), 40) << "a failure earns nothing";
    EXPECT_EQ(run.prefs.at("Unlock_level"), 6) << "and unlocks nothing";

    const auto cat = CatTrace(r.out);
    ASSERT_NE(At(cat, 14.0), nullptr);
    EXPECT_NEAR(At(cat, 14.0)->x, -3.8, 0.1) << "the cat stood in the middle of the room, in front of dad";
    EXPECT_NEAR(At(cat, 14.0)->z, 4.0, 0.3);
}
