// The shipped HUD and Activities prefabs on the HudTest floor, with real physics, animation, input, UI,
// scene loading and a preference store, so a level can be started, played through its buttons and left.
#pragma once
#include "tests/support/TempFolders.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/data/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/session/EngineSystems.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/character/ControllerInputManager.h"
#include "game/core/GameManager.h"
#include "game/progression/Activity.h"
#include "game/progression/ActivityManager.h"
#include "game/progression/MissionShortcuts.h"
#include "game/progression/SavedProgress.h"
#include "game/progression/UIManager.h"
#include "tests/support/FrameSteps.h"
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace hud_test {

using testing_support::kFrame;

/// A content folder that is the shipped one with the test fixtures of tests/data/hud-content added:
/// HudTest, a copy of it standing in for the house ("BabyHouseScene", which restart and next load), an
/// empty "Menu", and the stand-in activities of the "Activities" prefab.
inline std::filesystem::path MakeContentRoot(const std::string& tag) {
    namespace fs = std::filesystem;
    const fs::path source = PURRVALE_SOURCE_CONTENT;
    const fs::path fixtures = fs::path(PURRVALE_TEST_DATA) / "hud-content";
    const fs::path root = fs::temp_directory_path() / ("purrvale-hud-" + std::to_string(::getpid()) + "-" + tag);
    fs::remove_all(root);
    // The world's preference writer may still write under it after the world has gone.
    testing_support::RemoveAtExit(root);
    fs::create_directories(root / "scenes");
    fs::create_directories(root / "prefabs");
    for (const auto& entry : fs::directory_iterator(source)) {
        const fs::path name = entry.path().filename();
        if (name != "scenes" && name != "prefabs") fs::create_directory_symlink(entry.path(), root / name);
    }
    for (const char* folder : {"scenes", "prefabs"})
        for (const auto& entry : fs::directory_iterator(source / folder)) {
            const fs::path name = entry.path().filename();
            if (name != "BabyHouseScene.json" && name != "Menu.json") fs::create_symlink(entry.path(), root / folder / name);
        }
    fs::copy_file(fixtures / "prefabs" / "Activities.json", root / "prefabs" / "Activities.json");
    fs::copy_file(fixtures / "scenes" / "HudTest.json", root / "scenes" / "HudTest.json");
    fs::copy_file(fixtures / "scenes" / "HudTest.json", root / "scenes" / "BabyHouseScene.json");
    std::ofstream(root / "scenes" / "Menu.json") << R"({"objects": [{"name": "MenuRoot"}]})";
    return root;
}

struct HudWorld {
    std::filesystem::path root;
    engine::World world;
    engine::Input input;
    /// The engine systems this world needs, made in the order the game runs them.
    engine::EngineSystems systems{world, [] {
        engine::EngineSystemsSettings s;
        s.physics = s.animation = s.ui = s.audio = true;
        s.audioSettings.headless = true;
        return s;
    }()};
    engine::PhysicsWorld& physics = *systems.Physics();
    engine::AnimationSystem& animation = *systems.Animation();
    engine::UiSystem& ui = *systems.Ui();
    engine::AudioSystem& audio = *systems.Audio();
    engine::PreferenceStore store{[](int, const std::string&) {}};
    std::unique_ptr<engine::SceneManager> scenes;
    engine::Scene* scene = nullptr;
    std::vector<int> levelNext;
    /// The background load of the HUD that raised the level event (the HUD itself goes with its scene).
    std::shared_ptr<engine::AsyncLoad> lastLoad;
    int levelNextId = 0;

    /// Saves `prefs` first, as an earlier run would have left them, then loads HudTest.
    explicit HudWorld(const std::map<std::string, int>& prefs = {}) {
        const std::string tag = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        root = MakeContentRoot(tag);
        scenes = std::make_unique<engine::SceneManager>(world, engine::ContentPaths(root));
        world.SetService<engine::SceneManager>(scenes.get());
        world.SetService<engine::Input>(&input);
        store.Open(root / "data");
        world.SetService<engine::PreferenceStore>(&store);
        for (const auto& [key, value] : prefs) store.SetInt(key, value);
        world.GetClock().SetTimeScale(1.0f);
        // These worlds are a tester's: the F9/F10 mission keys work in them.
        game::MissionShortcuts::SetTesterKeys(true);
        engine::Log::ClearHistory();
        levelNextId = game::UIManager::OnLevelNext.Connect([this](int level) {
            levelNext.push_back(level);
            if (game::UIManager* hud = game::UIManager::Instance()) lastLoad = hud->operation;
        });
        scene = scenes->LoadScene("HudTest");
        if (scene) world.SetActiveScene(*scene);
        Frames(2);
    }
    ~HudWorld() {
        game::MissionShortcuts::SetTesterKeys(false);
        game::UIManager::OnLevelNext.Disconnect(levelNextId);
        world.DestroyAllScenes();
        world.SetService<engine::PreferenceStore>(nullptr);
        world.SetService<engine::SceneManager>(nullptr);
        world.SetService<engine::Input>(nullptr);
        std::filesystem::remove_all(root);
    }

    void Frames(int n = 1) { testing_support::PlayFrames(world, input, n); }
    /// Real seconds at the fixed frame time (game time follows the time scale).
    void Seconds(double s) { Frames(testing_support::FramesIn(s)); }
    void Key(engine::KeyCode key) {
        input.BeginFrame();
        input.SetKey(key, true);
        world.Frame(kFrame);
        input.BeginFrame();
        input.SetKey(key, false);
        world.Frame(kFrame);
    }
    /// A finger down on the centre of the shown object at `path` in one frame, up in the next.
    void Tap(const std::string& path) { testing_support::TapShown(world, input, ui, path); }
    /// Closes the first-time guide or the mission info panel, whichever the level opened with.
    void DismissBriefing() {
        Seconds(0.5);
        if (Shown("HUD/GuidePanel")) Tap("HUD/GuidePanel/Box/Buttons/OkBtn");
        if (Shown("HUD/InfoPanel")) Tap("HUD/InfoPanel/Box/Buttons/GoBtn");
    }

    engine::GameObject* Find(const std::string& path) const { return world.Find(path); }
    bool Shown(const std::string& path) const {
        engine::GameObject* o = world.Find(path);
        return o && o->ActiveInHierarchy();
    }
    std::string TextOf(const std::string& path) const {
        engine::GameObject* o = world.Find(path);
        engine::Text* t = o ? o->GetComponent<engine::Text>() : nullptr;
        return t ? t->text : "<no text at " + path + ">";
    }
    game::UIManager& Ui() const { return *Find("HUD")->GetComponent<game::UIManager>(); }
    game::ActivityManager& Manager() const { return *Find("Activities")->GetComponent<game::ActivityManager>(); }
    game::GameManager& Game() const { return *Find("GameManager")->GetComponent<game::GameManager>(); }
    float TimeScale() const { return world.GetClock().TimeScale(); }
    int Pref(const char* key) const { return store.GetInt(key); }

    /// How many log lines equal `line` exactly.
    static int Lines(const std::string& line) {
        int n = 0;
        for (const engine::LogEntry& e : engine::Log::History()) n += e.message == line;
        return n;
    }
    /// Index of the first log line equal to `line`, or -1.
    static int LineIndex(const std::string& line) {
        const auto& history = engine::Log::History();
        for (size_t i = 0; i < history.size(); ++i)
            if (history[i].message == line) return static_cast<int>(i);
        return -1;
    }
};

} // namespace hud_test
