// The shipped house scene started at one level, in-process, with real physics, animation, input, UI
// and a preference store, so a level's mini-game can be played and looked into frame by frame.
#pragma once
#include "tests/support/TempFolders.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/data/SceneManager.h"
#include "engine/ik/IkSystem.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/render/Camera.h"
#include "engine/timeline/TimelineSystem.h"
#include "engine/ui/UiSystem.h"
#include "engine/vcam/VirtualCameraSystem.h"
#include "tests/support/FrameSteps.h"
#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>

namespace house_test {

using testing_support::kFrame;

struct HouseLevel {
    std::filesystem::path data;
    engine::World world;
    engine::Input input;
    // The systems of a game session, in its order.
    engine::PhysicsWorld physics{world};
    engine::TimelineSystem timelines{world, std::filesystem::path(PURRVALE_SOURCE_CONTENT) / "timelines"};
    engine::AnimationSystem animation{world, std::filesystem::path(PURRVALE_SOURCE_CONTENT) / "animation"};
    engine::AudioSystem audio{world, [] {
                                  engine::AudioSettings s;
                                  s.headless = true;
                                  return s;
                              }()};
    engine::UiSystem ui{world};
    engine::VirtualCameraSystem cameras{world};
    engine::IkSystem ik{world};
    engine::PreferenceStore store{[](int, const std::string&) {}};
    std::unique_ptr<engine::SceneManager> scenes;

    /// Loads "BabyHouseScene" from the shipped content with "Activity" = `level` for a player who
    /// has been here before, and runs past the activity's start delay.
    explicit HouseLevel(int level, const std::map<std::string, int>& prefs = {}) {
        const std::string tag = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        data = std::filesystem::temp_directory_path() / ("purrvale-house-" + std::to_string(::getpid()) + "-" + tag);
        std::filesystem::remove_all(data);
        testing_support::RemoveAtExit(data);
        // The play-throughs' screen: touches below are in its pixels.
        ui.SetScreenSize(1920, 1080);
        engine::Camera::SetDefaultScreenSize({1920, 1080});
        scenes = std::make_unique<engine::SceneManager>(world, engine::ContentPaths(PURRVALE_SOURCE_CONTENT));
        world.SetService<engine::SceneManager>(scenes.get());
        world.SetService<engine::Input>(&input);
        store.Open(data);
        world.SetService<engine::PreferenceStore>(&store);
        for (const char* key : {"C", "G", "cat0"}) store.SetInt(key, 1);
        store.SetInt("Activity", level);
        store.SetInt("Unlock_level", level);
        for (const auto& [key, value] : prefs) store.SetInt(key, value);
        world.GetClock().SetTimeScale(1.0f);
        engine::Log::ClearHistory();
        engine::Scene* scene = scenes->LoadScene("BabyHouseScene");
        if (scene) world.SetActiveScene(*scene);
        Seconds(1.0);
        // What comes before the mission, as a player gets past it: a cut-scene is skipped, a dialogue
        // read line by line, and the briefing covers the screen until it is closed.
        if (Shown("StoryUI/SkipBtn")) {
            Tap("StoryUI/SkipBtn");
            Seconds(1.0);
        }
        for (int line = 0; line < 12 && Shown("StoryUI/DialogueBox/Panel/NextBtn"); ++line) {
            Tap("StoryUI/DialogueBox/Panel/NextBtn");
            Seconds(0.8);
        }
        if (Shown("HUD/InfoPanel")) Tap("HUD/InfoPanel/Box/Buttons/GoBtn");
        if (Shown("HUD/GoalsPanel")) Tap("HUD/GoalsPanel/Box/Buttons/OkBtn");
        // Cameras blending to the mission's shot.
        Seconds(2.5);
    }
    ~HouseLevel() {
        world.DestroyAllScenes();
        world.SetService<engine::PreferenceStore>(nullptr);
        world.SetService<engine::SceneManager>(nullptr);
        world.SetService<engine::Input>(nullptr);
        std::filesystem::remove_all(data);
    }

    void Frames(int n = 1) { testing_support::PlayFrames(world, input, n); }
    void Seconds(double s) { Frames(testing_support::FramesIn(s)); }
    /// A finger down on the centre of the shown UI object at `path` in one frame, up in the next.
    void Tap(const std::string& path) { testing_support::TapShown(world, input, ui, path); }
    double Now() const { return world.GetClock().Time(); }

    engine::GameObject* Find(const std::string& path) const { return world.Find(path); }
    template <class T>
    T& Get(const std::string& path) const {
        engine::GameObject* o = world.Find(path);
        EXPECT_NE(o, nullptr) << path;
        T* c = o ? o->GetComponent<T>() : nullptr;
        EXPECT_NE(c, nullptr) << path;
        return *c;
    }
    bool Shown(const std::string& path) const {
        engine::GameObject* o = world.Find(path);
        return o && o->ActiveInHierarchy();
    }
    /// How many log lines equal `line` exactly.
    static int Lines(const std::string& line) {
        int n = 0;
        for (const engine::LogEntry& e : engine::Log::History()) n += e.message == line;
        return n;
    }
};

} // namespace house_test
