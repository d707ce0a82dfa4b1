// The house's stories played by the shipped program as a player would, with the joystick's axes and
// taps: level 1's breakfast cut-scene sat through and skipped, and mum's call before level 4 clicked
// through. Followed with the trace of the cat, the rendering camera and mum.
#include "tests/support/RunProgram.h"
#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using testing_support::FreshFolder;
using testing_support::RunPurrvale;

namespace {

constexpr const char* kInfoGo = "HUD/InfoPanel/Box/Buttons/GoBtn";
constexpr const char* kSkip = "StoryUI/SkipBtn";
constexpr const char* kNext = "StoryUI/DialogueBox/Panel/NextBtn";
constexpr const char* kEndLine = "[info] asdasdasd (Cutscenes/Level1/Events)";

struct Sample {
    double t, x, y, z;
};

struct StoryRun {
    testing_support::ProgramResult result;
    std::map<std::string, std::vector<Sample>> traces;

    /// The sample of `path` at `t` (trace lines come once a second).
    Sample At(const std::string& path, double t) const {
        for (const Sample& s : traces.at(path))
            if (std::abs(s.t - t) < 0.05) return s;
        ADD_FAILURE() << "no trace of " << path << " at " << t << " s";
        return {};
    }
    /// Seconds of the last trace line before `text` in the output (the time it was logged, to the second).
    double SecondsBefore(const std::string& text) const {
        const size_t at = result.out.find(text);
        if (at == std::string::npos) return -1.0;
        double t = 0.0;
        std::istringstream in(result.out.substr(0, at));
        for (std::string line; std::getline(in, line);) {
            std::istringstream fields(line);
            std::string tag;
            double time;
            if (fields >> tag >> time && tag == "[trace]") t = time;
        }
        return t;
    }
};

/// Level `level` for a returning player, headless at 1/20 s frames, for `seconds`, following the cat, the
/// camera and mum.
StoryRun Play(int level, const std::string& name, const std::string& script, double seconds) {
    const auto dir = FreshFolder("story-" + name);
    std::filesystem::create_directories(dir / "data");
    std::ofstream(dir / "data" / "prefs.json") << "{\"Activity\": " << level << ", \"Unlock_level\": " << level
                                               << ", \"G\": 1, \"C\": 1, \"cat0\": 1}";
    std::ofstream(dir / "script.txt") << script;
    StoryRun run;
    std::ostringstream length;
    length << seconds;
    run.result = RunPurrvale({"--headless", "--dt", "0.05", "--seconds", length.str(), "--scene", "BabyHouseScene", "--data-dir",
                              (dir / "data").string(), "--input", (dir / "script.txt").string(), "--trace",
                              "Characters/Cat,Camera,People/Mum"});
    std::istringstream in(run.result.out);
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string tag, path;
        Sample s{};
        if (fields >> tag >> s.t >> path >> s.x >> s.y >> s.z && tag == "[trace]") run.traces[path].push_back(s);
    }
    return run;
}

double Distance(const Sample& a, double x, double y, double z) { return std::sqrt((a.x - x) * (a.x - x) + (a.y - y) * (a.y - y) + (a.z - z) * (a.z - z)); }
double Moved(const Sample& a, const Sample& b) { return Distance(a, b.x, b.y, b.z); }

std::vector<std::string> Problems(const std::string& out) {
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("[error]", 0) == 0 || line.rfind("[warning]", 0) == 0) lines.push_back(line);
    return lines;
}

} // namespace

TEST(StoryPlayThrough, LevelOnesCutscenePlayedOutHandsTheCatBackAtItsEnd) {
    // The stick is held forward from 2 s: nothing moves until the cut-scene has ended.
    const std::string script = "0.6 tap " + std::string(kInfoGo) + "\n2.0 axis Vertical 1\n13.0 axis Vertical 0\n14.0 tap " + kSkip + "\n";
    StoryRun r = Play(1, "level1-played", script, 16.0);
    ASSERT_EQ(r.result.exitCode, 0) << r.result.err;
    // The one problem is the probe: the skip button is gone after the cut-scene.
    const auto problems = Problems(r.result.out);
    ASSERT_EQ(problems.size(), 1u) << r.result.out;
    EXPECT_NE(problems[0].find("tap: no UI object at '" + std::string(kSkip) + "'"), std::string::npos) << problems[0];

    const Sample catAt3 = r.At("Characters/Cat", 3.0);
    EXPECT_LT(Moved(r.At("Characters/Cat", 11.0), catAt3), 0.01) << "the joystick moves nothing during the cut-scene";
    EXPECT_LT(Distance(r.At("Camera", 3.0), 4.75, 1.75, 0.75), 0.3) << "the breakfast shot";
    EXPECT_LT(Distance(r.At("People/Mum", 3.0), 1.9, 0, 3.0), 0.05) << "mum at the table";
    const Sample camAt10 = r.At("Camera", 10.0);
    EXPECT_LT(Distance(camAt10, 3.0, 0.6, 5.3), 0.5) << "the camera has swept down to the bowl";
    const double ended = r.SecondsBefore(kEndLine);
    EXPECT_GE(ended, 11.0) << r.result.out;
    EXPECT_LE(ended, 12.0);
    EXPECT_GT(r.At("Characters/Cat", 13.0).z - catAt3.z, 0.3) << "the cat answers the stick once the cut-scene is over";
    EXPECT_GT(Distance(r.At("People/Mum", 13.0), 1.9, 0, 3.0), 1.0) << "the family is back where it was";
    EXPECT_GT(Moved(r.At("Camera", 15.0), camAt10), 0.2) << "the camera follows the cat again";
}

TEST(StoryPlayThrough, LevelOnesCutsceneSkippedHandsTheCatBackAtOnce) {
    const std::string script =
        "0.6 tap " + std::string(kInfoGo) + "\n1.5 tap " + kSkip + "\n1.0 axis Vertical 1\n4.0 axis Vertical 0\n";
    StoryRun r = Play(1, "level1-skipped", script, 6.0);
    ASSERT_EQ(r.result.exitCode, 0) << r.result.err;
    EXPECT_TRUE(Problems(r.result.out).empty()) << r.result.out;
    EXPECT_EQ(r.SecondsBefore(kEndLine), 1.0) << "the skip ends the cut-scene a moment after the press";
    EXPECT_GT(r.At("Characters/Cat", 4.0).z - r.At("Characters/Cat", 1.0).z, 0.5) << "and the cat walks";
    EXPECT_GT(Distance(r.At("People/Mum", 3.0), 1.9, 0, 3.0), 1.0) << "the family left the table with the skip";
    EXPECT_GT(Distance(r.At("Camera", 5.0), 4.75, 1.75, 0.75), 1.0) << "no breakfast shot after the skip";
}

TEST(StoryPlayThrough, MumsCallBeforeLevelFourIsClickedThroughToTheGrooming) {
    // Four presses of the box's next button: three more lines, then the end. The stick is held from 1 s.
    // Mum's first line takes the briefing away: its Go button is not there to tap.
    std::string script = "1.0 axis Vertical 1\n2.0 tap " + std::string(kInfoGo) + "\n";
    for (double at : {3.0, 4.5, 6.0, 7.5}) script += std::to_string(at) + " tap " + kNext + "\n";
    script += "11.0 axis Vertical 0\n";
    StoryRun r = Play(4, "level4-call", script, 12.0);
    ASSERT_EQ(r.result.exitCode, 0) << r.result.err;
    const auto problems = Problems(r.result.out);
    ASSERT_EQ(problems.size(), 1u) << r.result.out;
    EXPECT_NE(problems[0].find("tap: no UI object at '" + std::string(kInfoGo) + "'"), std::string::npos) << problems[0];

    // Mum calls from the bathroom door; the camera is on her while she talks.
    EXPECT_LT(Distance(r.At("People/Mum", 2.0), 3.2, 2.9, 1.7), 0.05) << "mum has come to the bathroom to call";
    EXPECT_LT(Distance(r.At("Camera", 3.0), 1.6, 4.25, 2.45), 0.05) << "the dialogue's focus shot";
    const Sample catAt2 = r.At("Characters/Cat", 2.0);
    EXPECT_LT(Moved(r.At("Characters/Cat", 7.0), catAt2), 0.01) << "the stick moves nothing while mum talks";
    // After the last press the grooming begins: the cat is put in the tub and the camera leaves mum.
    EXPECT_LT(Distance(r.At("Characters/Cat", 11.0), 4.45, 3.02, 1.1), 0.1) << "the cat in the tub for its bath";
    EXPECT_GT(Distance(r.At("Camera", 11.0), 1.6, 4.25, 2.45), 0.5) << "the camera has left mum";
    EXPECT_LT(Distance(r.At("People/Mum", 11.0), 3.2, 2.9, 1.7), 0.05) << "mum waits in the bathroom";
}
