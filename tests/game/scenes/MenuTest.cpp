// The main menu on the shipped scenes, tapped as a player would: sound on and off, play, exit, the
// privacy-policy address; the back key and the offline block on their own.
#include "engine/audio/AudioSystem.h"
#include "engine/platform/NetworkStatus.h"
#include "engine/platform/OpenUrl.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/progression/SavedProgress.h"
#include "game/ads/AdSettings.h"
#include "game/scenes/BuildSettings.h"
#include "game/scenes/CustomSceneManager.h"
#include "game/scenes/GoAwayAtEscapeKey.h"
#include "game/scenes/InternetChecker.h"
#include "game/scenes/Menu.h"
#include "tests/game/scenes/SceneFlowTestWorld.h"
#include <cstdlib>
#include <fstream>
#include <functional>

using namespace scenes_test;
using game::SavedProgress;

namespace {

constexpr const char* kSoundOn = "Canvas/Panel/Settings/SoundOn";
constexpr const char* kSoundOff = "Canvas/Panel/Settings/SoundOff";

/// The base scene with the menu opened on it, as `purrvale --scene Menu` does; `beforeStart` runs
/// after the scenes are built and before their first frame.
struct MenuRun : GameRun {
    explicit MenuRun(const std::string& name, const std::function<void(MenuRun&)>& beforeStart = {},
                     const fs::path& content = PURRVALE_SOURCE_CONTENT)
        : GameRun(name, content) {
        EXPECT_TRUE(session.LoadBase());
        engine::Scene* menu = session.Scenes().LoadScene("Menu");
        EXPECT_TRUE(menu);
        if (menu) session.World().SetActiveScene(*menu);
        if (beforeStart) beforeStart(*this);
        Frame();
    }
    float Volume() { return session.Audio().ListenerVolume(); }
    int Mute() { return SavedProgress::Mute(&session.Prefs()); }
    bool Shown(const char* path) {
        engine::GameObject* o = Find(path);
        return o && o->ActiveSelf();
    }
    /// Taps `path` now and runs a few frames.
    void Tap(const std::string& path) {
        Script(std::to_string(time) + " tap " + path + "\n");
        RunFor(0.1);
    }
};

/// Sets (or clears) the offline switch of the desktop build for one scope.
struct Offline {
    explicit Offline(bool offline) { Set(offline); }
    ~Offline() { unsetenv("PURRVALE_OFFLINE"); }
    static void Set(bool offline) {
        if (offline) setenv("PURRVALE_OFFLINE", "1", 1);
        else unsetenv("PURRVALE_OFFLINE");
    }
};

} // namespace

TEST(MenuSound, TheTwoButtonsSwitchTheStoredSettingTheVolumeAndEachOther) {
    MenuRun run("menu-sound");
    ASSERT_TRUE(run.Shown(kSoundOn));
    ASSERT_FALSE(run.Shown(kSoundOff));

    run.Tap(kSoundOn);
    EXPECT_EQ(run.Mute(), SavedProgress::kMuted);
    EXPECT_FLOAT_EQ(run.Volume(), 0.0f);
    EXPECT_FALSE(run.Shown(kSoundOn));
    EXPECT_TRUE(run.Shown(kSoundOff));

    run.Tap(kSoundOff);
    EXPECT_EQ(run.Mute(), SavedProgress::kSoundOn);
    EXPECT_FLOAT_EQ(run.Volume(), 1.0f);
    EXPECT_TRUE(run.Shown(kSoundOn));
    EXPECT_FALSE(run.Shown(kSoundOff));
    EXPECT_EQ(Problems(), "");
}

TEST(MenuSound, StartAppliesOnlyAStoredChoice) {
    struct Case {
        int stored;
        float volumeBefore;   // as earlier play left it (a countdown time-out silences the game)
        float volumeAfter;
        bool soundButtonShown;
    };
    const Case cases[] = {
        {0, 0.0f, 0.0f, true},  // never chosen: the game stays as it is, buttons as the scene has them
        {0, 0.4f, 0.4f, true},
        {SavedProgress::kMuted, 1.0f, 0.0f, false},
        {SavedProgress::kSoundOn, 0.0f, 1.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "Mute " << c.stored << ", volume " << c.volumeBefore);
        MenuRun run("menu-start", [&](MenuRun& r) {
            if (c.stored) SavedProgress::SetMute(c.stored, &r.session.Prefs());
            r.session.Audio().SetListenerVolume(c.volumeBefore);
        });
        EXPECT_FLOAT_EQ(run.Volume(), c.volumeAfter);
        EXPECT_EQ(run.Shown(kSoundOn), c.soundButtonShown);
        EXPECT_EQ(run.Shown(kSoundOff), !c.soundButtonShown);
        EXPECT_EQ(run.Mute(), c.stored) << "starting the menu stores nothing new";
        EXPECT_TRUE(engine::Log::Contains("Analytics: screen \"Purrvale Main Menu\""));
    }
}

TEST(MenuButtons, PlayRestoresFullSpeedAndLoadsLevelSelectionInPlaceOfTheMenu) {
    MenuRun run("menu-play");
    run.session.World().GetClock().SetTimeScale(0.001f); // home from a paused level
    run.Script(std::to_string(run.time) + " tap Canvas/Panel/Play\n");
    run.Frame();
    run.Frame();
    EXPECT_FLOAT_EQ(run.session.World().GetClock().TimeScale(), 1.0f);
    ASSERT_TRUE(game::CustomSceneManager::instance.Get());
    EXPECT_EQ(game::CustomSceneManager::instance->currentScene, "LevelSelection");
    EXPECT_FALSE(run.Loaded("Menu")) << "the menu is unloaded at once";
    run.RunFor(0.5);
    // Level selection is someone else's scene; whether or not it loads, the menu asked for it.
    EXPECT_TRUE(engine::Log::Contains("Scene \"LevelSelection\" loaded") ||
                engine::Log::Contains("Scene \"LevelSelection\" could not be loaded"));
}

TEST(MenuButtons, ExitAsksTheProgramToQuit) {
    MenuRun run("menu-exit");
    ASSERT_FALSE(engine::QuitRequested());
    run.Tap("Canvas/Panel/Exit");
    EXPECT_TRUE(engine::QuitRequested());
}

TEST(MenuButtons, RateAndMoreGoThroughTheAdFacade) {
    MenuRun run("menu-ads");
    run.Tap("Canvas/Panel/Settings/Rate");
    EXPECT_TRUE(engine::Log::Contains("Ads: rating page requested"));
    run.Tap("Canvas/Panel/Settings/More");
    EXPECT_TRUE(engine::Log::Contains("Ads: more games page requested"));
}

TEST(MenuButtons, ShippedBuildSettingsHoldHttpsAddresses) {
    const fs::path content = PURRVALE_SOURCE_CONTENT;
    for (std::string_view key : {game::BuildSettings::kPrivacyPolicyUrl, game::BuildSettings::kMoreGamesUrl,
                                 game::BuildSettings::kStoreLinkPrefix}) {
        const std::string url = game::BuildSettings::Read(content).Text(key);
        std::string why;
        EXPECT_TRUE(engine::IsOpenableUrl(url, &why)) << key << ": \"" << url << "\": " << why;
    }
    EXPECT_FALSE(game::BuildSettings::Read(content).Text(game::BuildSettings::kPackageId).empty());
}

namespace {
/// The shipped base and menu scenes in a folder of their own, for build settings of a test's own.
fs::path MenuContent(const std::string& name) {
    const fs::path content = testing_support::FreshFolder(name);
    fs::create_directories(content / "scenes");
    for (const char* scene : {"Base", "Menu"})
        fs::copy_file(fs::path(PURRVALE_SOURCE_CONTENT) / "scenes" / (std::string(scene) + ".json"),
                      content / "scenes" / (std::string(scene) + ".json"));
    fs::copy(fs::path(PURRVALE_SOURCE_CONTENT) / "prefabs", content / "prefabs");  // the scenes use them
    return content;
}
} // namespace

TEST(MenuButtons, PrivacyPolicyRefusesAnAddressThatIsNotHttps) {
    const fs::path content = MenuContent("menu-pp-content");
    struct Case {
        const char* settings;
        const char* error;
    };
    const Case cases[] = {
        {R"({"privacyPolicyUrl": "http://example.com/privacy"})", "refused to open \"http://example.com/privacy\""},
        {R"x({"privacyPolicyUrl": "javascript:alert(1)"})x", "refused to open \"javascript:alert(1)\""},
        {R"({"startScene": ""})", "settings.json: no \"privacyPolicyUrl\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        std::ofstream(content / "settings.json") << c.settings;
        MenuRun run("menu-pp", {}, content);
        run.Tap("Canvas/Panel/Settings/Privacy");
        bool found = false;
        for (const engine::LogEntry& e : engine::Log::History())
            if (e.level == engine::LogLevel::Error && e.message.find(c.error) == 0) found = true;
        EXPECT_TRUE(found) << Problems();
    }
}

TEST(MenuButtons, BuildSettingsAreTheOnesReadWhenTheRunStarted) {
    // settings.json is read once, when the session starts: the menu's address and the advertising
    // settings come from that one document, whatever happens to the file afterwards.
    const fs::path content = MenuContent("menu-settings-once");
    std::ofstream(content / "settings.json") << R"({"privacyPolicyUrl": "https://start.example/privacy", "packageId": "com.start"})";
    const struct {
        const char* name;
        std::function<void()> change;
    } afterStart[] = {
        {"rewritten", [&] { std::ofstream(content / "settings.json") << R"({"privacyPolicyUrl": "http://later.example"})"; }},
        {"removed", [&] { fs::remove(content / "settings.json"); }},
    };
    for (const auto& c : afterStart) {
        SCOPED_TRACE(c.name);
        std::ofstream(content / "settings.json") << R"({"privacyPolicyUrl": "https://start.example/privacy", "packageId": "com.start"})";
        MenuRun run("menu-settings-once-run", {}, content);
        c.change();
        run.Tap("Canvas/Panel/Settings/Privacy");
        bool opened = false;
        for (const engine::LogEntry& e : engine::Log::History()) {
            opened = opened || e.message.find("not opening \"https://start.example/privacy\"") == 0;
            EXPECT_EQ(e.message.find("refused to open"), std::string::npos) << e.message;
            EXPECT_EQ(e.message.find("settings.json: cannot be read"), std::string::npos) << e.message;
        }
        EXPECT_TRUE(opened) << Problems();
        EXPECT_EQ(game::AdSettings::Current().packageId, "com.start");
    }
}

// ---------------------------------------------------------------- back key and offline block

TEST(MenuBackKey, ReleasingEscapeClosesOnlyThePanelThatCarriesIt) {
    BareWorld w(ScratchContent("menu-escape", {}));
    engine::GameObject& panel = w.Object("Panel");
    panel.AddComponent<game::GoAwayAtEscapeKey>();
    engine::GameObject& other = w.Object("Other");
    w.Frame();

    w.input.BeginFrame();
    w.input.SetKey(engine::KeyCode::Escape, true);
    w.world.Frame(kDt);
    EXPECT_TRUE(panel.ActiveSelf()) << "pressing is not enough";
    w.input.BeginFrame();
    w.input.SetKey(engine::KeyCode::Escape, false);
    w.world.Frame(kDt);
    EXPECT_FALSE(panel.ActiveSelf());
    EXPECT_TRUE(other.ActiveSelf());

    // A second press: the closed panel stays closed and nothing else changes.
    for (bool down : {true, false}) {
        w.input.BeginFrame();
        w.input.SetKey(engine::KeyCode::Escape, down);
        w.world.Frame(kDt);
    }
    EXPECT_FALSE(panel.ActiveSelf());
    EXPECT_TRUE(other.ActiveSelf());
}

TEST(MenuOffline, TheBlockFollowsWhatTheDeviceReports) {
    Offline online(false);
    BareWorld w(ScratchContent("menu-offline", {}));
    engine::GameObject& alert = w.Object("Alert");
    alert.SetActive(false);
    auto& checker = w.Object("Checker").AddComponent<game::InternetChecker>();
    checker.AlertCanvas = &alert;
    engine::Clock& clock = w.world.GetClock();

    struct Step {
        bool offline;
        float scaleBefore;   // set just before the frame (-1: leave it)
        float scaleAfter;
        bool alertShown;
    };
    const Step steps[] = {
        {false, -1.0f, 1.0f, false},
        {true, -1.0f, 0.001f, true},    // goes offline: blocked
        {true, -1.0f, 0.001f, true},    // stays blocked
        {false, -1.0f, 1.0f, false},    // back online
        {false, 0.001f, 1.0f, false},   // a pause while online reads as the block and is lifted
        {false, 0.0f, 0.0f, false},     // the guide's full stop is none of its business
        {true, 0.0f, 0.001f, true},     // offline under the guide: blocked as well
    };
    int i = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(i++);
        Offline::Set(s.offline);
        ASSERT_EQ(engine::DeviceReportsNetwork(), !s.offline);
        if (s.scaleBefore >= 0.0f) clock.SetTimeScale(s.scaleBefore);
        w.Frame();
        EXPECT_FLOAT_EQ(clock.TimeScale(), s.scaleAfter);
        EXPECT_EQ(alert.ActiveSelf(), s.alertShown);
    }
}

TEST(MenuOffline, OnlyAnEmptyOrZeroSwitchMeansOnline) {
    struct Case {
        const char* value;
        bool online;
    };
    for (const Case c : {Case{nullptr, true}, Case{"", true}, Case{"0", true}, Case{"1", false}, Case{"yes", false}}) {
        if (c.value) setenv("PURRVALE_OFFLINE", c.value, 1);
        else unsetenv("PURRVALE_OFFLINE");
        EXPECT_EQ(engine::DeviceReportsNetwork(), c.online) << (c.value ? c.value : "(unset)");
    }
    unsetenv("PURRVALE_OFFLINE");
}

TEST(MenuOffline, TheAlertsQuitButtonQuits) {
    BareWorld w(ScratchContent("menu-offline-quit", {}));
    engine::ClearQuitRequest();
    w.Object("Checker").AddComponent<game::InternetChecker>().Quit();
    EXPECT_TRUE(engine::QuitRequested());
    engine::ClearQuitRequest();
}
