// A small stage for the timeline tests: a world with the timeline, animation, camera and audio systems, a content
// folder of its own for timelines and clips, and a scene built from JSON text.
#pragma once
#include "tests/support/TempFolders.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/data/SceneLoader.h"
#include "engine/session/EngineSystems.h"
#include "engine/timeline/PlayableDirector.h"
#include "engine/timeline/TimelineSystem.h"
#include "engine/vcam/CameraBrain.h"
#include "engine/vcam/VirtualCameraSystem.h"
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <unistd.h>

namespace timeline_test {

// Binary-exact frames: 1/64 s, so times add up without rounding doubt.
inline constexpr double kStep = 1.0 / 64.0;

inline std::filesystem::path Folder() {
    static const std::filesystem::path folder = [] {
        auto dir = std::filesystem::temp_directory_path() / ("purrvale-timeline-test-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir / "timelines");
        std::filesystem::create_directories(dir / "animation");
        testing_support::RemoveAtExit(dir);
        // "Lift" raises the node "Arm" from y 0 to y 1 over one second; "Spin" turns the object itself.
        std::ofstream(dir / "animation" / "Lift.clip.json")
            << R"({"length": 1, "loop": false, "tracks": [{"path": "Arm", "localPosition": [[0, [0, 0, 0]], [1, [0, 1, 0]]]}]})";
        std::ofstream(dir / "animation" / "Hold.clip.json")
            << R"({"length": 1, "loop": true, "tracks": [{"path": "Arm", "localPosition": [[0, [0, 0.5, 0]], [1, [0, 0.5, 0]]]}]})";
        std::ofstream(dir / "animation" / "Rest.controller.json") << R"({"parameters": [], "layers": [{"name": "Base Layer",
            "defaultState": "Holding", "states": [{"name": "Holding", "clip": "Hold"}]}]})";
        return dir;
    }();
    return folder;
}

inline void WriteTimeline(const std::string& name, const std::string& text) {
    std::ofstream(Folder() / "timelines" / (name + ".timeline.json")) << text;
}

/// The world and its systems in the order the game makes them; `Build` adds a scene from JSON text.
struct Stage {
    engine::World world;
    /// The engine systems this world needs, made in the order the game runs them.
    engine::EngineSystems systems{world, [] {
        engine::EngineSystemsSettings s;
        s.timelines = s.animation = s.cameras = s.audio = true;
        s.timelineFolder = Folder() / "timelines";
        s.animationFolder = Folder() / "animation";
        s.audioSettings.headless = true;
        return s;
    }()};
    engine::TimelineSystem& timelines = *systems.Timelines();
    engine::AnimationSystem& animation = *systems.Animation();
    engine::VirtualCameraSystem& cameras = *systems.Cameras();
    engine::AudioSystem& audio = *systems.Audio();
    engine::Scene* scene = nullptr;

    explicit Stage(const std::string& sceneText) {
        engine::Log::SetEcho(false);
        engine::Log::ClearHistory();
        nlohmann::json doc;
        std::string error;
        EXPECT_TRUE(engine::ParseJsonText(sceneText, "scenes/Stage.json", doc, error)) << error;
        engine::SceneLoader loader{engine::ContentPaths{}};
        scene = &world.CreateScene("Stage");
        std::vector<std::string> errors;
        EXPECT_TRUE(loader.Build(doc, "scenes/Stage.json", *scene, nullptr, errors)) << (errors.empty() ? "" : errors.front());
        world.SetActiveScene(*scene);
        world.Activate(*scene);
        world.Frame(kStep); // start steps
    }
    ~Stage() {
        world.DestroyAllScenes();
        engine::Log::SetEcho(true);
    }

    engine::GameObject& Object(const char* path) const {
        engine::GameObject* o = world.Find(path);
        if (!o) ADD_FAILURE() << "no object " << path;
        return *o;
    }
    template <class T>
    T& Get(const char* path) const {
        T* t = Object(path).GetComponent<T>();
        if (!t) ADD_FAILURE() << path << " has no such component";
        return *t;
    }
    engine::PlayableDirector& Director() const { return Get<engine::PlayableDirector>("Director"); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Frame(kStep);
    }
};

} // namespace timeline_test
