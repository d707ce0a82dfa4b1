// Levels 7 and 8 played by the shipped program from the house scene, driven only by the joystick's
// axes and taps on the on-screen buttons, judged by the log, the traces, the buttons that were (or
// were not) on screen and the progress file the run leaves behind.
//
// Level 7: the puppy in the side yard copies every move of the cat; the cat opens the side gate
// from the garden and uses the fences to line the two up, then walks both into the kennel. Level 8:
// the kitten steps onto the robot vacuum at its dock, rides it up the stairs to the nursery and
// presses the play button at the crib.
#include "tests/support/RunProgram.h"
#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

using testing_support::FreshFolder;
using testing_support::ProgramResult;
using testing_support::RunPurrvale;

namespace {

namespace fs = std::filesystem;

constexpr const char* kInfoGo = "HUD/InfoPanel/Box/Buttons/GoBtn";
constexpr const char* kCompleteHome = "HUD/CompletePanel/Box/Buttons/HomeBtn";
constexpr const char* kFailedHome = "HUD/FailedPanel/Box/Buttons/HomeBtn";
constexpr const char* kOpenGate = "Activities/PuppyHome/ActionCanvas/OpenBtn";
constexpr const char* kPlay = "Activities/KittenNursery/ActionCanvas/PlayBtn";
constexpr const char* kCat = "Characters/Cat";
constexpr const char* kPuppy = "Activities/PuppyHome/Puppy";
constexpr const char* kVacuum = "House/Hall/RobotVacuum";
// Riding, the kitten is a child of the vacuum's ride volume; on foot it is under Characters.
constexpr const char* kKittenOnFoot = "Characters/Kitten";
constexpr const char* kKittenRiding = "House/Hall/RobotVacuum/RideZone/Kitten";

struct Sample {
    double t, x, y, z;
};
using Traces = std::map<std::string, std::vector<Sample>>;

Traces ParseTrace(const std::string& out) {
    Traces traces;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string tag, path;
        Sample s{};
        if (!(fields >> tag >> s.t >> path >> s.x >> s.y >> s.z) || tag != "[trace]") continue;
        traces[path].push_back(s);
    }
    return traces;
}

const Sample* At(const Traces& traces, const std::string& path, double t) {
    auto it = traces.find(path);
    if (it == traces.end()) return nullptr;
    for (const Sample& s : it->second)
        if (std::abs(s.t - t) < 0.05) return &s;
    return nullptr;
}

/// An input script with taps that double as probes: a tap on a hidden UI object is reported with
/// its line, a tap on a shown one is not (and presses it).
struct Script {
    struct Probe {
        int line;
        std::string path;
        bool shown;
        std::string why;
    };
    std::vector<std::string> lines;
    std::vector<Probe> probes;

    Script& Axis(double at, const char* axis, double value) { return Add(at, std::string("axis ") + axis + " " + Num(value)); }
    Script& Tap(double at, const std::string& path, bool shown, const std::string& why) {
        Add(at, "tap " + path);
        probes.push_back({static_cast<int>(lines.size()), path, shown, why});
        return *this;
    }
    /// Holds one axis at `value` from `from` to `to`.
    Script& Walk(double from, double to, const char* axis, double value) { return Axis(from, axis, value).Axis(to, axis, 0); }
    std::string Text() const {
        std::string text;
        for (const std::string& l : lines) text += l + "\n";
        return text;
    }

private:
    static std::string Num(double v) {
        std::ostringstream s;
        s << v;
        return s.str();
    }
    Script& Add(double at, const std::string& command) {
        lines.push_back(Num(at) + " " + command);
        return *this;
    }
};

struct Playing {
    ProgramResult result;
    Traces traces;
    nlohmann::json prefs;
};

/// A returning player with `coins`, who has reached `level` and seen the guide, plays it from the
/// house scene for `seconds` at 60 frames per second.
Playing Play(const std::string& name, int level, int coins, const Script& script, double seconds, const std::string& trace) {
    const fs::path dir = FreshFolder(name);
    fs::create_directories(dir / "data");
    std::ofstream(dir / "data" / "prefs.json")
        << nlohmann::json{{"Activity", level}, {"Unlock_level", level}, {"Wv", level + 1}, {"G", 1}, {"C", 1}, {"cat0", 1}, {"coins", coins}}.dump();
    std::ofstream(dir / "script.txt") << script.Text();
    std::ostringstream length;
    length << seconds;
    Playing run;
    run.result = RunPurrvale({"--headless", "--scene", "BabyHouseScene", "--data-dir", (dir / "data").string(), "--input",
                              (dir / "script.txt").string(), "--seconds", length.str(), "--trace", trace});
    run.traces = ParseTrace(run.result.out);
    std::ifstream in(dir / "data" / "prefs.json");
    run.prefs = nlohmann::json::parse(in, nullptr, false);
    return run;
}

/// Every probe saw its button as expected, and nothing but probes of hidden buttons complained.
void ExpectProbesAndNoComplaints(const Script& script, const ProgramResult& r) {
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    for (const Script::Probe& p : script.probes) {
        const std::string report = "script.txt:" + std::to_string(p.line) + ": tap: no UI object at '" + p.path + "'";
        EXPECT_EQ(!r.Has(report), p.shown) << "line " << p.line << ": " << p.why;
    }
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_NE(line.rfind("[warning]", 0), 0u) << line;
        if (line.rfind("[error]", 0) == 0) {
            EXPECT_NE(line.find(": tap: no UI object at '"), std::string::npos) << line;
        }
    }
}

int Int(const nlohmann::json& prefs, const char* key) { return prefs.contains(key) ? prefs[key].get<int>() : 0; }

/// The cat starts at the back door (0.5, 7.8), the puppy in the side yard (7.6, 2.2) south of the
/// closed gate (x 7..8.24 in the fence at z 4.5); both walk at 0.5 m/s. The kennel's door is at
/// (7.3, 18), its body east of it.
Script LeadThePuppyHome() {
    Script s;
    s.Tap(0.5, kInfoGo, true, "the level opens with its info panel");
    s.Walk(1.0, 5.0, "Vertical", 1);      // out of the back door; the puppy walks up to the closed gate
    s.Tap(5.5, kOpenGate, false, "no gate button away from the gate");
    s.Walk(5.0, 20.0, "Horizontal", 1);   // east behind the house; the east fence stops the puppy
    s.Walk(20.0, 30.0, "Vertical", -1);   // south to the latch, on the garden side of the gate
    s.Tap(31.0, kOpenGate, true, "standing at the latch offers the gate button (this tap opens it)");
    s.Tap(31.5, kOpenGate, false, "the gate opens once");
    s.Walk(32.0, 35.5, "Horizontal", 1);  // into the corner: the fence holds the puppy while the cat lines up
    s.Walk(35.5, 39.4, "Horizontal", -1); // both west, in line with the open gate
    s.Walk(39.5, 54.0, "Vertical", -1);   // the cat through the gate; the front fence holds the puppy until it arrives
    s.Walk(54.5, 71.2, "Vertical", 1);    // north together through the gate into the garden
    s.Walk(71.2, 72.3, "Horizontal", 1);  // a step east, clear of the tree
    s.Walk(72.3, 95.0, "Vertical", 1);    // north until the kennel's side stops the cat
    s.Walk(95.0, 97.4, "Horizontal", -1); // west round the kennel's corner
    s.Walk(97.4, 99.0, "Vertical", 1);    // and in at its door, the puppy behind
    s.Tap(102.0, kCompleteHome, true, "the mission-complete panel is up");
    return s;
}

} // namespace

TEST(PuppyHome, TheCatOpensTheGateAndWalksThePuppyIntoTheKennelToWin) {
    const Script script = LeadThePuppyHome();
    const Playing run = Play("puppy-won", 7, 40, script, 104, std::string(kCat) + "," + kPuppy);
    const ProgramResult& r = run.result;
    ExpectProbesAndNoComplaints(script, r);
    EXPECT_TRUE(r.Has("[info] PuppyHome Activity Completed")) << r.out;

    // The puppy copied the cat: while both walked freely they moved alike.
    const Sample* cat10 = At(run.traces, kCat, 10);
    const Sample* cat14 = At(run.traces, kCat, 14);
    const Sample* pup2 = At(run.traces, kPuppy, 2);
    const Sample* pup4 = At(run.traces, kPuppy, 4);
    ASSERT_TRUE(cat10 && cat14 && pup2 && pup4) << r.out;
    EXPECT_NEAR(cat14->x - cat10->x, 2.0, 0.1) << "the cat walks east at 0.5 m/s";
    EXPECT_NEAR(pup4->z - pup2->z, 1.0, 0.1) << "the puppy walked north with the cat";
    // It was held at the closed gate, and went through only once the cat had opened it.
    for (const Sample& s : run.traces.at(kPuppy))
        if (s.t < 31.0) {
            EXPECT_LT(s.z, 4.4) << "the puppy was north of the closed gate at " << s.t << " s";
        }
    const Sample* pupEnd = At(run.traces, kPuppy, 101);
    const Sample* catEnd = At(run.traces, kCat, 101);
    ASSERT_TRUE(pupEnd && catEnd);
    for (const Sample* s : {pupEnd, catEnd}) { // the door's volume spans x 6.3..7.9, z 17.1..18.9
        EXPECT_NEAR(s->x, 7.1, 0.8) << "not at the kennel's door";
        EXPECT_NEAR(s->z, 18.0, 1.0) << "not at the kennel's door";
    }
    // It was won when the second of the two came in: after 95 s, not when the cat alone got near.
    const size_t done = r.out.find("PuppyHome Activity Completed");
    const size_t lastTrace = r.out.rfind("[trace] ", done);
    ASSERT_NE(lastTrace, std::string::npos);
    EXPECT_GE(std::stod(r.out.substr(lastTrace + 8)), 95.0);

    EXPECT_EQ(Int(run.prefs, "coins"), 40 + 150) << "the level's award";
    EXPECT_EQ(Int(run.prefs, "Unlock_level"), 8) << "level 8 opens";
}

TEST(PuppyHome, TheCatAloneAtTheKennelDoesNotWinAndTheCountdownFailsTheMission) {
    // The cat walks straight to the kennel's door; the puppy, copying it, is stopped by the closed
    // gate and the east fence and stays in the side yard.
    Script s;
    s.Tap(0.5, kInfoGo, true, "the info panel");
    s.Walk(1.0, 21.4, "Vertical", 1);    // north across the lawn to the kennel's row
    s.Walk(21.4, 34.6, "Horizontal", 1); // east to its door
    s.Tap(150.0, kCompleteHome, false, "waiting at the kennel alone wins nothing");
    s.Tap(204.0, kFailedHome, true, "the countdown ran out and the failure panel is up");
    const Playing run = Play("puppy-lost", 7, 40, s, 206, std::string(kCat) + "," + kPuppy);
    const ProgramResult& r = run.result;
    ExpectProbesAndNoComplaints(s, r);

    const Sample* cat = At(run.traces, kCat, 100);
    const Sample* pup = At(run.traces, kPuppy, 100);
    ASSERT_TRUE(cat && pup) << r.out;
    EXPECT_NEAR(cat->x, 7.1, 0.8);
    EXPECT_NEAR(cat->z, 18.0, 0.9) << "the cat stood at the kennel's door";
    EXPECT_LT(pup->z, 4.5) << "the puppy never got out of the side yard";
    EXPECT_FALSE(r.Has("PuppyHome Activity Completed"));

    // The 200 s countdown starts half a second in; it fails the level at its end, not before.
    const size_t failure = r.out.find("[info] Ads: interstitial requested", r.out.find("Activity Start"));
    ASSERT_NE(failure, std::string::npos) << r.out;
    const size_t lastTrace = r.out.rfind("[trace] ", failure);
    ASSERT_NE(lastTrace, std::string::npos);
    const double failedAt = std::stod(r.out.substr(lastTrace + 8));
    EXPECT_GE(failedAt, 199.0);
    EXPECT_LE(failedAt, 201.5);

    EXPECT_EQ(Int(run.prefs, "coins"), 40) << "a failure earns nothing";
    EXPECT_EQ(Int(run.prefs, "Unlock_level"), 7);
}

TEST(KittenNursery, TheKittenRidesTheVacuumUpToTheCribAndPlaysToWin) {
    // The kitten starts at (0.45, 0, 2.4) in the hall, the vacuum waits at its dock (0.7, 0, 5.5).
    Script s;
    s.Tap(0.5, kInfoGo, true, "the info panel");
    s.Walk(1.0, 2.0, "Horizontal", 1);  // in line with the dock
    s.Walk(2.0, 8.0, "Vertical", 1);    // and onto the vacuum, which sets off with it
    s.Tap(5.0, kPlay, false, "no play button in the hall");
    s.Tap(40.0, kPlay, false, "nor on the landing, riding past");
    s.Tap(58.0, kPlay, true, "at the crib the play button is up (this tap plays)");
    // The closing cut-scene: the kitten plays with the baby for 9 s; the level completes at its end.
    s.Tap(60.0, kPlay, false, "the play button goes with the cut-scene");
    s.Tap(66.0, kCompleteHome, false, "the mission completes at the cut-scene's end, not before");
    s.Tap(68.5, kCompleteHome, true, "the mission-complete panel is up");
    const Playing run = Play("nursery-won", 8, 40, s, 69, std::string(kKittenOnFoot) + "," + kKittenRiding + "," + kVacuum);
    const ProgramResult& r = run.result;
    ExpectProbesAndNoComplaints(s, r);
    const size_t story = r.out.find("[info] asdasdasd (Cutscenes/LEVEL01/Events)");
    ASSERT_NE(story, std::string::npos) << "the closing cut-scene was reached\n" << r.out;
    const size_t completed = r.out.find("[info] KittenNursery Activity Completed");
    ASSERT_NE(completed, std::string::npos) << r.out;
    EXPECT_LT(completed, story) << "completed by the cut-scene's end list, before its last line";

    // The vacuum waited at its dock until the kitten stepped on, then carried it up the stairs
    // (the first floor is at 2.9 m) to the nursery, where it stopped by the crib.
    const Sample* docked = At(run.traces, kVacuum, 6);
    ASSERT_NE(docked, nullptr) << r.out;
    EXPECT_NEAR(docked->x, 0.7, 0.05);
    EXPECT_NEAR(docked->z, 5.5, 0.05);
    ASSERT_NE(At(run.traces, kKittenOnFoot, 6), nullptr) << "the kitten was on foot before it stepped on";
    for (double t : {12.0, 26.0, 40.0, 55.0}) {
        const Sample* kitten = At(run.traces, kKittenRiding, t);
        const Sample* vacuum = At(run.traces, kVacuum, t);
        ASSERT_TRUE(kitten && vacuum) << "not riding at " << t << " s\n" << r.out;
        EXPECT_NEAR(kitten->x, vacuum->x, 0.25) << t;
        EXPECT_NEAR(kitten->z, vacuum->z, 0.25) << t;
        // Its feet on the vacuum's lid (0.09 m up), give or take the steps it rides over.
        EXPECT_GT(kitten->y - vacuum->y, 0.0) << "fallen off the vacuum at " << t << " s";
        EXPECT_LT(kitten->y - vacuum->y, 0.2) << "not on the vacuum at " << t << " s";
    }
    const Sample* upstairs = At(run.traces, kVacuum, 40);
    EXPECT_NEAR(upstairs->y, 2.9, 0.02) << "up on the first floor";
    const Sample* atCrib = At(run.traces, kVacuum, 59);
    ASSERT_NE(atCrib, nullptr);
    EXPECT_LT(atCrib->x, -2.0) << "in the nursery (x < -1)";
    EXPECT_NEAR(atCrib->z, 2.3, 0.3) << "by the crib";

    EXPECT_EQ(Int(run.prefs, "coins"), 40 + 150);
    EXPECT_EQ(Int(run.prefs, "Unlock_level"), 9);
}
