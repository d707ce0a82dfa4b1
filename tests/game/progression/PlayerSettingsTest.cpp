// The player's settings file: read back, damaged files giving defaults with one message and leaving the
// saved progress alone, values kept in range, and the volumes reaching the audio system.
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/progression/PlayerSettings.h"
#include <gtest/gtest.h>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <unistd.h>

using game::PlayerSettings;
using Values = PlayerSettings::Values;

namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as they are, which matters where two readings are compared. A file
// that cannot be opened gives an empty string.
std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The temporary stream closes at the end of the statement, so the text is in the file before the
// function returns. Earlier content is replaced.
void WriteText(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

// Returns what was logged since the history was last cleared, so a test must clear it just before
// the part whose messages it counts.
std::vector<std::string> Messages(engine::LogLevel level) {
    std::vector<std::string> out;
    for (const engine::LogEntry& e : engine::Log::History())
        if (e.level == level) out.push_back(e.message);
    return out;
}

class PlayerSettingsTest : public testing::Test {
protected:
    void SetUp() override {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        // The process id and the test's name keep tests that run at the same time out of each
        // other's folders.
        m_Dir = fs::temp_directory_path() / ("purrvale-settings-" + std::to_string(::getpid()) + "-" + info->name());
        fs::remove_all(m_Dir);
        fs::create_directories(m_Dir);
        engine::Log::SetEcho(false);
        // The log is shared by the whole process, so messages from earlier tests would otherwise
        // be counted here.
        engine::Log::ClearHistory();
    }
    void TearDown() override {
        // Settings objects are locals of the test body and are gone by now, so no write of theirs
        // can bring the folder back.
        fs::remove_all(m_Dir);
        engine::Log::SetEcho(true);
    }
    fs::path File() const { return m_Dir / PlayerSettings::kFileName; }

    engine::World m_World;
    fs::path m_Dir;
};

TEST_F(PlayerSettingsTest, ValuesSavedAreReadBackByTheNextRun) {
    {
        PlayerSettings settings(m_World);
        settings.Open(m_Dir);
        EXPECT_EQ(settings.Get(), Values{}) << "a first start has the defaults";
        EXPECT_TRUE(Messages(engine::LogLevel::Warning).empty()) << "a missing file is no problem";
        settings.SetMusicVolume(0.3f);
        settings.SetEffectsVolume(0.65f);
        settings.SetCameraSensitivity(2.4f);
        settings.SetInvertLook(true);
        settings.SetRenderScale(75);
        settings.Save();
    }  // the destructor waits for the write
    // A second object on the same folder stands for the next run; it can only know the values from
    // the file.
    PlayerSettings again(m_World);
    again.Open(m_Dir);
    EXPECT_NEAR(again.Get().musicVolume, 0.3f, 1e-6f);
    EXPECT_NEAR(again.Get().effectsVolume, 0.65f, 1e-6f);
    EXPECT_NEAR(again.Get().cameraSensitivity, 2.4f, 1e-6f);
    EXPECT_TRUE(again.Get().invertLook);
    EXPECT_EQ(again.Get().renderScale, 75);
    EXPECT_NE(ReadText(File()).find("\"musicVolume\": 0.3"), std::string::npos) << "written as a person would: " << ReadText(File());
    EXPECT_TRUE(Messages(engine::LogLevel::Warning).empty());
    EXPECT_TRUE(Messages(engine::LogLevel::Error).empty());

    // Closing the panel with nothing changed writes nothing: a removed file stays removed.
    fs::remove(File());
    // Nothing was changed since Open, so this must not write. Flush waits for any write under way,
    // so the check after it cannot run too early.
    again.Save();
    again.Flush();
    EXPECT_FALSE(fs::exists(File()));
    // The file held true, so false is a real change and the next Save has to write.
    again.SetInvertLook(false);
    again.Save();
    again.Flush();
    EXPECT_TRUE(fs::exists(File()));
}

TEST_F(PlayerSettingsTest, ABadFileGivesDefaultsWithOneMessageAndLeavesTheProgressAlone) {
    struct Case {
        const char* name;
        // A function and not a text, because one case puts a folder where the file should be.
        std::function<void(const fs::path&)> make;
        Values expected;
        std::vector<std::string> named;  // what the one warning must mention besides the file
    };
    // Returns a function that holds its own copy of the text, so the case can be run long after
    // the argument is gone.
    auto text = [](std::string t) { return [t](const fs::path& f) { WriteText(f, t); }; };
    // Damage counts per value: a readable file keeps its good entries and only the bad ones fall
    // back, so 0.4 survives beside the two wrong types.
    Values effects04;
    effects04.effectsVolume = 0.4f;
    Values partial;
    partial.cameraSensitivity = 2.0f;
    const Case cases[] = {
        {"not JSON", text("{\"musicVolume\": 0.5,"), {}, {"not a settings file"}},
        {"empty", text(""), {}, {"not a settings file"}},
        {"not an object", text("[0.5, 0.5, 1, false]"), {}, {"expected a JSON object"}},
        {"wrong types", text(R"({"musicVolume": "loud", "effectsVolume": 0.4, "invertLook": 1})"), effects04,
         {"musicVolume", "\"loud\"", "invertLook"}},
        {"out of range", text(R"({"musicVolume": 1.5, "effectsVolume": -0.1, "cameraSensitivity": 0.1})"), {},
         {"musicVolume", "effectsVolume", "cameraSensitivity"}},
        {"one bad among good ones", text(R"({"cameraSensitivity": 2, "invertLook": null})"), partial, {"invertLook"}},
        {"render scale not a choice", text(R"({"renderScale": 40, "cameraSensitivity": 2})"), partial, {"renderScale", "40"}},
        {"render scale not whole", text(R"({"renderScale": 75.5, "cameraSensitivity": 2})"), partial, {"renderScale"}},
        {"render scale a word", text(R"({"renderScale": "sharp", "cameraSensitivity": 2})"), partial, {"\"sharp\""}},
        {"a folder", [](const fs::path& f) { fs::create_directories(f / "inside"); }, {}, {"could not read it"}},
        {"too large", text(std::string(200 * 1024, ' ')), {}, {"too large"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the previous case's file or folder, which may be the very thing that could not
        // be written over.
        fs::remove_all(m_Dir);
        std::string progress;
        {
            engine::PreferenceStore store([](int, const std::string&) {});
            ASSERT_TRUE(store.Open(m_Dir));
            store.SetInt("Unlock_level", 6);
            store.SetInt("coins", 1234);
            // The progress must be on disk before its bytes are read as the reference for the
            // comparison below.
            store.Flush();
            progress = ReadText(m_Dir / "prefs.json");
        }
        c.make(File());
        // Drops whatever the preference store logged, so the one warning expected can only come
        // from opening the settings.
        engine::Log::ClearHistory();
        {
            PlayerSettings settings(m_World);
            settings.Open(m_Dir);
            EXPECT_EQ(settings.Get(), c.expected);
            const std::vector<std::string> warnings = Messages(engine::LogLevel::Warning);
            // Has to stop the test on failure, since the next lines read warnings[0].
            ASSERT_EQ(warnings.size(), 1u);
            EXPECT_NE(warnings[0].find(File().string()), std::string::npos) << warnings[0];
            for (const std::string& word : c.named) EXPECT_NE(warnings[0].find(word), std::string::npos) << warnings[0];
            // Saving over it makes it good again, or (a folder) fails with a message, never a crash.
            settings.SetMusicVolume(0.5f);
            // The value set above gives Save something to write, and the end of this block waits
            // for that write before the files are compared.
            settings.Save();
        }
        EXPECT_EQ(ReadText(m_Dir / "prefs.json"), progress) << "the saved progress is never touched";
        EXPECT_FALSE(fs::exists(m_Dir / "prefs.json.damaged")) << "nor set aside";
        // Besides having the same bytes, the progress must still open and give its values.
        engine::PreferenceStore store([](int, const std::string&) {});
        ASSERT_TRUE(store.Open(m_Dir));
        EXPECT_EQ(store.GetInt("Unlock_level"), 6);
        EXPECT_EQ(store.GetInt("coins"), 1234);
        // False only for the folder case, where the save could not succeed. The history then still
        // covers both Open and Save, and the single error in it is the failed save.
        if (fs::is_regular_file(File())) {
            engine::Log::ClearHistory();
            PlayerSettings reread(m_World);
            reread.Open(m_Dir);
            EXPECT_EQ(reread.Get().musicVolume, 0.5f);
            EXPECT_TRUE(Messages(engine::LogLevel::Warning).empty()) << "the rewritten file is good";
        } else {
            EXPECT_EQ(Messages(engine::LogLevel::Error).size(), 1u) << "the failed save is reported once";
        }
    }
}

TEST_F(PlayerSettingsTest, SettersKeepEveryValueInItsRange) {
    PlayerSettings settings(m_World);
    struct Case {
        float set, volume, sensitivity;
    };
    // The cases run in order on one object. Volumes keep to 0 to 1 and the sensitivity to 0.25 to
    // 3, so 7 gives 1 and 3. The last case expects what the 0.1 before it left behind, so the
    // order matters.
    for (Case c : {Case{0.5f, 0.5f, 0.5f}, Case{-1.0f, 0.0f, 0.25f}, Case{7.0f, 1.0f, 3.0f}, Case{0.1f, 0.1f, 0.25f},
                   Case{std::nanf(""), 0.1f, 0.25f}}) {  // not a number: the setting stays as it was
        settings.SetMusicVolume(c.set);
        settings.SetEffectsVolume(c.set);
        settings.SetCameraSensitivity(c.set);
        EXPECT_EQ(settings.Get().musicVolume, c.volume) << c.set;
        EXPECT_EQ(settings.Get().effectsVolume, c.volume) << c.set;
        EXPECT_EQ(settings.Get().cameraSensitivity, c.sensitivity) << c.set;
    }
}

TEST_F(PlayerSettingsTest, TheVolumesBecomeTheAudioBusesAtStartAndAtOnceWhenChanged) {
    engine::AudioSettings audioSettings;
    audioSettings.headless = true;
    audioSettings.contentRoot = m_Dir;
    // The settings are given only the world, so the audio system must already exist in it when
    // they open. Being declared first, it also outlives them.
    engine::AudioSystem audio(m_World, audioSettings);
    WriteText(File(), R"({"musicVolume": 0.25, "effectsVolume": 0.75})");
    PlayerSettings settings(m_World);
    settings.Open(m_Dir);
    // No setter has been called yet, so these values can only have come from the file through
    // Open.
    EXPECT_EQ(audio.BusVolume(engine::AudioBus::Music), 0.25f);
    EXPECT_EQ(audio.BusVolume(engine::AudioBus::Effects), 0.75f);
    settings.SetMusicVolume(0.6f);
    settings.SetEffectsVolume(0.0f);
    // There is no Save in between: a change is heard at once and does not wait for the file.
    EXPECT_EQ(audio.BusVolume(engine::AudioBus::Music), 0.6f);
    EXPECT_EQ(audio.BusVolume(engine::AudioBus::Effects), 0.0f);
    EXPECT_EQ(audio.ListenerVolume(), 1.0f) << "the sound on/off setting is not the settings' to change";
}

} // namespace
