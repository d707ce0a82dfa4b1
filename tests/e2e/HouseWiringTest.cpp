// The level scripting wired into the house ("Wiring" in BabyHouseScene), played by the shipped
// program as a player would: the kitchen door's action button, its countdown and treat, and the
// living room's focus shot. What the trace cannot show (whether a UI object is up) is read from the
// script's own taps: a tap on a hidden UI object is reported with its line, a tap on a shown one
// is not (and presses it).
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

constexpr const char* kButton = "Wiring/ActionCanvas/SniffBtn";
constexpr const char* kCountdown = "Wiring/ActionCanvas/Countdown";
// Where Wiring/LivingRoomShot/Cam stands: the main camera sits here while the shot holds.
constexpr double kShotX = -4.4, kShotY = 2.2, kShotZ = 6.2;
// The free-look camera rides at this height; the shot's camera is well above it.
constexpr double kFollowHeight = 1.3;

struct Sample {
    double t, x, y, z;
};

/// Trace lines by object path, in time order.
std::map<std::string, std::vector<Sample>> ParseTrace(const std::string& out) {
    std::map<std::string, std::vector<Sample>> traces;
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

const Sample* At(const std::vector<Sample>& samples, double t) {
    for (const Sample& s : samples)
        if (std::abs(s.t - t) < 0.05) return &s;
    return nullptr;
}

bool AtShot(const Sample& camera) {
    return std::abs(camera.x - kShotX) < 0.05 && std::abs(camera.y - kShotY) < 0.05 && std::abs(camera.z - kShotZ) < 0.05;
}

/// The input script, with the taps that probe whether a UI object is up.
struct Script {
    struct Probe {
        int line;
        std::string path;
        bool shown; // expected
        std::string why;
    };
    std::vector<std::string> lines;
    std::vector<Probe> probes;

    void Add(const std::string& line) { lines.push_back(line); }
    void Tap(const std::string& time, const std::string& path, bool shown, const std::string& why) {
        lines.push_back(time + " tap " + path);
        probes.push_back({static_cast<int>(lines.size()), path, shown, why});
    }
    std::string Text() const {
        std::string text;
        for (const std::string& l : lines) text += l + "\n";
        return text;
    }
};

/// Level 1 puts the cat in the kitchen at (3, 0, 5.3); the kitchen door to the hall is at x 1, z 4.5.
/// The cat walks at 0.5 m/s; the axes move it along the world axes with the follow camera behind it.
Script PlayThrough() {
    Script s;
    s.Add("0.5 tap HUD/InfoPanel/Box/Buttons/GoBtn");
    s.Add("0.7 tap StoryUI/SkipBtn"); // the level's breakfast cut-scene
    s.Tap("0.6", kButton, false, "hidden before the cat comes near the door");
    s.Add("1.0 axis Vertical -1"); // in line with the doorway
    s.Add("2.5 axis Vertical 0");
    s.Add("2.5 axis Horizontal -1"); // west into the doorway
    s.Add("6.5 axis Horizontal 0");
    s.Add("7.0 axis Horizontal 1"); // back out into the kitchen
    s.Add("10.0 axis Horizontal 0");
    s.Tap("10.5", kButton, false, "walking out of the doorway takes the button away");
    s.Add("11.0 axis Horizontal -1"); // into the doorway again
    s.Add("13.8 axis Horizontal 0");
    s.Tap("14.2", kButton, true, "standing in the doorway shows the button (this tap presses it)");
    s.Tap("14.4", kButton, false, "one press uses the button up");
    s.Add("14.5 axis Horizontal -1"); // on into the hall, out of the volume
    s.Tap("15.5", kCountdown, true, "the press starts the countdown");
    s.Add("16.0 axis Horizontal 1"); // and back into the doorway
    s.Tap("17.4", kCountdown, false, "the countdown is gone once it has run out");
    s.Add("17.5 axis Horizontal 0");
    s.Tap("18.0", kButton, false, "coming back to the door after the press does not offer it again");
    s.Add("18.2 axis Horizontal -1");
    s.Add("19.7 axis Horizontal 0");
    s.Add("19.7 axis Vertical -1"); // south along the hall to the living room's front door (z 0.85)
    s.Add("26.2 axis Vertical 0");
    s.Add("26.2 axis Horizontal -1"); // west into the living room: the shot, at about 29.3 s
    // Let go while the shot holds: control comes back during the blend home, and the axes follow
    // the camera, which is still turned towards the shot.
    s.Add("31.0 axis Horizontal 0");
    s.Add("36.0 axis Horizontal -1");
    s.Add("43.0 axis Horizontal 0");
    s.Add("43.0 axis Vertical 1");
    s.Add("43.8 axis Vertical 0");
    s.Add("43.8 axis Horizontal 1"); // out to the hall
    s.Add("51.0 axis Horizontal -1"); // and into the living room a second time
    return s;
}

} // namespace

TEST(HouseWiring, KitchenDoorButtonCountdownTreatAndLivingRoomShotPlayOnce) {
    auto dir = FreshFolder("house-wiring");
    std::filesystem::create_directories(dir / "data");
    // A returning player on level 1 who has seen the guide.
    std::ofstream(dir / "data" / "prefs.json") << R"({"Activity": 1, "Unlock_level": 1, "G": 1})";
    const Script script = PlayThrough();
    std::ofstream(dir / "script.txt") << script.Text();

    auto r = RunPurrvale({"--headless", "--scene", "BabyHouseScene", "--data-dir", (dir / "data").string(), "--input",
                          (dir / "script.txt").string(), "--seconds", "59", "--trace", "Characters/Cat,Camera,Wiring/Treat"});
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;

    // Whether each probed UI object was up, read from the tap reports.
    for (const Script::Probe& p : script.probes) {
        const std::string report = "script.txt:" + std::to_string(p.line) + ": tap: no UI object at '" + p.path + "'";
        EXPECT_EQ(!r.Has(report), p.shown) << "line " << p.line << ": " << p.why << "\n" << r.out;
    }
    // Nothing else complained: the wiring's references resolved and its calls found their targets.
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_NE(line.rfind("[warning]", 0), 0u) << line;
        if (line.rfind("[error]", 0) == 0) { EXPECT_NE(line.find(": tap: no UI object at '"), std::string::npos) << line; }
    }

    const auto traces = ParseTrace(r.out);
    ASSERT_EQ(traces.count("Characters/Cat"), 1u) << r.out;
    ASSERT_EQ(traces.count("Camera"), 1u) << r.out;
    ASSERT_EQ(traces.count("Wiring/Treat"), 1u) << r.out;
    const auto& cat = traces.at("Characters/Cat");
    const auto& camera = traces.at("Camera");
    const auto& treat = traces.at("Wiring/Treat");
    ASSERT_EQ(cat.size(), camera.size());

    // The probes above mean something only if the cat was where the script meant it to be: out in
    // the hall, then back in the doorway (the volume spans x 0.75..1.45, z 3.9..5.1).
    ASSERT_NE(At(cat, 16), nullptr);
    ASSERT_NE(At(cat, 18), nullptr);
    EXPECT_LT(At(cat, 16)->x, 0.6) << "the cat never left the doorway";
    EXPECT_GT(At(cat, 18)->x, 0.85) << "the cat did not come back into the doorway";
    EXPECT_LT(At(cat, 18)->x, 1.35);

    // The treat waits, hidden, above its plate and drops onto the worktop (0.9 m) when the
    // countdown started by the press at 14.2 s has run its 3 s; it stays on the plate.
    for (const Sample& s : treat) {
        SCOPED_TRACE("treat at " + std::to_string(s.t) + " s");
        EXPECT_NEAR(s.x, 2.65, 0.03);
        EXPECT_NEAR(s.z, 8.45, 0.03);
        if (s.t < 17.1) {
            EXPECT_NEAR(s.y, 1.3, 0.005);
        } else if (s.t > 17.9) {
            EXPECT_NEAR(s.y, 0.93, 0.02);
        }
    }

    // The focus shot: one blend up to its camera when the cat enters the living room (x < -1 past
    // the doorway), the cat held still while it lasts, then back to the follow camera.
    std::vector<size_t> shotStarts;
    for (size_t i = 1; i < camera.size(); ++i)
        if (camera[i].y > kFollowHeight + 0.2 && camera[i - 1].y <= kFollowHeight + 0.2) shotStarts.push_back(i);
    ASSERT_EQ(shotStarts.size(), 1u) << "the shot should play exactly once\n" << r.out;
    const size_t start = shotStarts[0];
    EXPECT_LT(cat[start].x, -0.7) << "the shot began before the cat reached the living room";
    EXPECT_GT(cat[start - 4].x, 0.0) << "the cat was already past the hall when the shot began";
    size_t held = 0, end = start;
    for (size_t i = start; i < camera.size() && camera[i].y > kFollowHeight + 0.01; ++i) {
        end = i;
        if (!AtShot(camera[i])) continue;
        ++held;
        EXPECT_NEAR(cat[i].x, cat[start].x, 0.02) << "the cat moved during the shot at " << cat[i].t << " s";
        EXPECT_NEAR(cat[i].z, cat[start].z, 0.02) << "the cat moved during the shot at " << cat[i].t << " s";
    }
    EXPECT_GE(held, 1u) << "the camera never reached the shot's camera\n" << r.out;
    EXPECT_LE(camera[end].t - camera[start].t, 6.5) << "the shot did not end";

    // Control came back, the cat went out to the hall and into the living room again: no second shot
    // (already counted above), and the cat really made that round trip.
    double furthestOut = -10.0;
    for (size_t i = end + 1; i < cat.size(); ++i) furthestOut = std::max(furthestOut, cat[i].x);
    EXPECT_GT(furthestOut, -0.8) << "the cat never left the living room after the shot";
    EXPECT_LT(cat.back().x, -3.0) << "the cat did not walk back into the living room";
}
