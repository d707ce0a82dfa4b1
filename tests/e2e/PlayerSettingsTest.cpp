// The settings screen driven as a player would, from the menu and from the pause panel, and its file read
// back by the next run of the real program.
#include "tests/support/RunProgram.h"
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>

using testing_support::FreshFolder;
using testing_support::RunPurrvale;

namespace {

namespace fs = std::filesystem;

// Path of the settings rows below the canvas that holds them. The tests put "Canvas/" in front for
// the menu and "HUD/" for the house scene, since both show the same panel.
constexpr const char* kRows = "SettingsPanel/Screen/Box/Rows/";

// Gives an empty string when the file can't be opened, so a missing file reaches the caller as
// empty text.
std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

nlohmann::json ReadJson(const fs::path& file) {
    // With exceptions off, bad JSON comes back as a discarded value. Empty text from a missing
    // file ends up there too.
    nlohmann::json doc = nlohmann::json::parse(ReadText(file), nullptr, false);
    // EXPECT rather than ASSERT, because ASSERT's bare return doesn't compile in a function that
    // returns a value. On a discarded document the caller's value() then throws, which also fails
    // the test.
    EXPECT_FALSE(doc.is_discarded()) << file << ":\n" << ReadText(file);
    return doc;
}

// Counts lines, not occurrences: a line holding the text twice adds one.
int CountLines(const std::string& out, const std::string& prefix, const std::string& containing) {
    std::istringstream in(out);
    int n = 0;
    // Searching backwards from position 0 can match only at the start, so a prefix quoted in
    // mid-line doesn't count.
    for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) == 0 && line.find(containing) != std::string::npos) ++n;
    return n;
}

} // namespace

TEST(PlayerSettings, ChangedInTheMenuTheyAreReadBackAndAppliedByTheNextRun) {
    const fs::path dir = FreshFolder("settings-menu");
    const fs::path data = dir / "data";
    const std::string menu = std::string("Canvas/") + kRows;
    // The menu is up 4 s after the start. A tap on a slider's middle sets it half way along.
    std::ofstream(dir / "change.txt") << "5.0 tap Canvas/Panel/SettingsBtn\n"
                                      << "5.5 tap " << menu << "Music/Slider\n"
                                      << "6.0 tap " << menu << "Camera/Slider\n"
                                      << "6.5 tap " << menu << "Invert/Toggle\n"
                                      << "7.0 tap Canvas/SettingsPanel/Screen/Box/CloseBtn\n"
                                      << "7.5 quit\n";
    auto first = RunPurrvale({"--headless", "--input", (dir / "change.txt").string(), "--data-dir", data.string()});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_EQ(first.out.find("[warning]"), std::string::npos) << first.out;
    EXPECT_EQ(first.out.find("[error]"), std::string::npos) << first.out;

    const nlohmann::json saved = ReadJson(data / "settings.json");
    // The fallback of -1 lies outside the slider's range, so a missing key fails here instead of
    // passing as a real value.
    EXPECT_DOUBLE_EQ(saved.value("musicVolume", -1.0), 0.5);
    EXPECT_DOUBLE_EQ(saved.value("effectsVolume", -1.0), 1.0) << "an untouched slider keeps its value";
    // The slider runs from 0.25 to 3.0, so its middle is 3.25 / 2 = 1.625, which the next run logs
    // as 1.62.
    EXPECT_NEAR(saved.value("cameraSensitivity", -1.0), (0.25 + 3.0) / 2, 1e-3);
    // The fallback is the opposite of the expected value, so a key that was never written fails.
    EXPECT_EQ(saved.value("invertLook", false), true);
    // Taken before the second run, which works in the same data folder and could change the file.
    const std::string progress = ReadText(data / "prefs.json");

    // No input script this time: the values it logs can only come from the saved file.
    auto second = RunPurrvale({"--headless", "--seconds", "1", "--data-dir", data.string()});
    ASSERT_EQ(second.exitCode, 0) << second.err;
    EXPECT_TRUE(second.Has("[info] settings: music 50 %, effects 100 %, camera speed 1.62, look inverted, render scale auto (" +
                           (data / "settings.json").string() + ")"))
        << second.out;
    EXPECT_EQ(second.out.find("[warning]"), std::string::npos) << second.out;
    EXPECT_EQ(ReadText(data / "prefs.json"), progress);
}

TEST(PlayerSettings, ThePausePanelOpensTheSameScreenInTheHouse) {
    const fs::path dir = FreshFolder("settings-pause");
    const fs::path data = dir / "data";
    const std::string hud = std::string("HUD/") + kRows;
    // The temporary stream closes at the end of the statement, so the script is complete on disk
    // before the program starts. The guide and info panels are dismissed first, then the pause
    // panel is opened to reach the settings.
    std::ofstream(dir / "pause.txt") << "1.5 tap HUD/GuidePanel/Box/Buttons/OkBtn\n"
                                     << "2.5 tap HUD/InfoPanel/Box/Buttons/GoBtn\n"
                                     << "4.0 tap HUD/Indicators/PauseBtn\n"
                                     << "4.5 tap HUD/PausePanel/Box/Buttons/SettingsBtn\n"
                                     << "5.0 tap " << hud << "Effects/Slider\n"
                                     << "5.5 tap HUD/SettingsPanel/Screen/Box/CloseBtn\n"
                                     << "6.0 tap HUD/PausePanel/Box/Buttons/ResumeBtn\n"
                                     << "6.5 quit\n";
    auto r = RunPurrvale({"--headless", "--scene", "BabyHouseScene", "--input", (dir / "pause.txt").string(),
                          "--data-dir", data.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const nlohmann::json saved = ReadJson(data / "settings.json");
    EXPECT_DOUBLE_EQ(saved.value("effectsVolume", -1.0), 0.5);
    // Only the effects slider was tapped, so music must still be at its full default.
    EXPECT_DOUBLE_EQ(saved.value("musicVolume", -1.0), 1.0);
    // Falls back to true so that a missing key can't pass for the default.
    EXPECT_EQ(saved.value("invertLook", true), false);
}

TEST(PlayerSettings, ADamagedFileStartsWithTheDefaultsAndOneMessageAndKeepsTheProgress) {
    const fs::path dir = FreshFolder("settings-damaged");
    const fs::path data = dir / "data";
    // An output stream doesn't create folders, and here the files are planted before the program
    // runs.
    fs::create_directories(data);
    std::ofstream(data / "prefs.json") << "{\n  \"Unlock_level\": 4,\n  \"coins\": 2500\n}\n";
    // Well-formed JSON with two bad values: text where a number belongs, and 9, above the slider's
    // top of 3.0.
    std::ofstream(data / "settings.json") << R"({"musicVolume": "half", "cameraSensitivity": 9})";
    auto r = RunPurrvale({"--headless", "--seconds", "1", "--data-dir", data.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // One warning line may satisfy all three counts, but a second one naming the file or either
    // key would fail.
    EXPECT_EQ(CountLines(r.out, "[warning]", "settings.json"), 1) << r.out;
    EXPECT_EQ(CountLines(r.out, "[warning]", "musicVolume"), 1) << r.out;
    EXPECT_EQ(CountLines(r.out, "[warning]", "cameraSensitivity"), 1) << r.out;
    // Both bad values are replaced by their defaults, not clamped: the camera speed is 1.00, not
    // 3.00.
    EXPECT_TRUE(r.Has("[info] settings: music 100 %, effects 100 %, camera speed 1.00, look not inverted, render scale auto")) << r.out;
    const nlohmann::json progress = ReadJson(data / "prefs.json");
    EXPECT_EQ(progress.value("Unlock_level", -1), 4);
    EXPECT_EQ(progress.value("coins", -1), 2500);
}

TEST(PlayerSettings, ClosingThePanelSavesThemEvenWhenTheProgramIsKilledAfterwards) {
    const fs::path dir = FreshFolder("settings-killed");
    const fs::path data = dir / "data";
    const std::string menu = std::string("Canvas/") + kRows;
    // Unlike the other scripts this one has no quit, which would let the program end normally.
    std::ofstream(dir / "change.txt") << "5.0 tap Canvas/Panel/SettingsBtn\n"
                                      << "5.5 tap " << menu << "Effects/Slider\n"
                                      << "6.0 tap Canvas/SettingsPanel/Screen/Box/CloseBtn\n";
    // The run goes on far longer than the test waits: it never ends on its own, so nothing is
    // written at its end; the kill comes seconds after the panel closed.
    auto r = RunPurrvale({"--headless", "--seconds", "1000000", "--input", (dir / "change.txt").string(), "--data-dir",
                          data.string()},
                         15);
    // A normal exit would leave open whether the file was written on closing the panel or at the
    // end of the run.
    EXPECT_NE(r.exitCode, 0) << "the run was meant to be killed";
    const nlohmann::json saved = ReadJson(data / "settings.json");
    EXPECT_DOUBLE_EQ(saved.value("effectsVolume", -1.0), 0.5);
}
