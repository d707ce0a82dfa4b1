// A small house for the camera tests: game manager with two characters, the rendering camera, the orbit rig, a focus
// shot, shakers and a touch pad of UI, built from a scene file with the real virtual-camera, UI and animation systems.
#pragma once
#include "tests/support/TempFolders.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/data/SceneLoader.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/session/EngineSystems.h"
#include "engine/ui/UiSystem.h"
#include "engine/vcam/CameraBrain.h"
#include "engine/vcam/FreeLookCamera.h"
#include "engine/vcam/VirtualCamera.h"
#include "engine/vcam/VirtualCameraSystem.h"
#include "game/camera/CameraFocus.h"
#include "game/camera/CameraManager.h"
#include "game/camera/CameraShaker.h"
#include "game/character/ControllerInputManager.h"
#include "game/core/GameManager.h"
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <unistd.h>

namespace camera_test {

// Binary-friendly steps: 50 frames a second of game time.
inline constexpr double kStep = 0.02;
inline int FramesFor(double seconds, double timeScale = 1.0) {
    return static_cast<int>(std::lround(seconds / (kStep * timeScale)));
}

/// An animation folder with "CameraHit": an idle state and the "HitCamera" state cameras play for a hit.
inline std::filesystem::path CameraAnimationFolder() {
    static const std::filesystem::path folder = [] {
        std::filesystem::path dir =
            std::filesystem::temp_directory_path() / ("purrvale-camera-anim-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        testing_support::RemoveAtExit(dir);
        std::ofstream(dir / "CameraHit.controller.json") << R"({
          "parameters": [],
          "layers": [{"name": "Base Layer", "defaultState": "Still",
                      "states": [{"name": "Still", "clip": "CameraStill"}, {"name": "HitCamera", "clip": "CameraJolt"}]}]
        })";
        std::ofstream(dir / "CameraStill.clip.json") << R"({"length": 1, "loop": true})";
        std::ofstream(dir / "CameraJolt.clip.json") << R"({"length": 0.4, "loop": false})";
        return dir;
    }();
    return folder;
}

/// Screen 1920 x 1080 (the UI's default): x > 768 is the orbit side. "Hud/Pad" covers x 1400..1800, y 100..500.
inline constexpr const char* kHouse = R"({"objects": [
  {"name": "GameManager", "components": [{"type": "GameManager", "fields": {
     "CurrentPlayer": "@Cat:Animator", "AllPlayers": ["@Cat:Animator", "@Kitten:Animator"]}}]},
  {"name": "Cat", "components": [{"type": "Animator"}, {"type": "ControllerInputManager"}],
   "children": [{"name": "Aim", "position": [0, 0.25, 0.2]}]},
  {"name": "Kitten", "position": [4, 0, 0], "components": [{"type": "Animator"}, {"type": "ControllerInputManager"}],
   "children": [{"name": "Aim", "position": [0, 0.2, 0.1]}]},
  {"name": "RenderCamera", "tag": "MainCamera", "components": [{"type": "Camera"}, {"type": "CameraBrain"}]},
  {"name": "MainCamera", "components": [
     {"type": "FreeLookCamera", "fields": {"Follow": "@Cat", "LookAt": "@Cat/Aim"}},
     {"type": "Animator", "fields": {"controller": "CameraHit"}},
     {"type": "CameraShaker", "fields": {"Is_Freelook": true}}]},
  {"name": "Cameras", "components": [{"type": "CameraManager", "fields": {
     "CameraBrain": "@RenderCamera", "MainCamera": "@MainCamera", "PlayerCameraTarget": ["@Cat/Aim", "@Kitten/Aim"]}}]},
  {"name": "Table", "position": [0, 0.8, 5]},
  {"name": "FocusCam", "position": [2, 1.5, 3], "components": [
     {"type": "VirtualCamera", "fields": {"LookAt": "@Table"}},
     {"type": "Animator", "fields": {"controller": "CameraHit"}}]},
  {"name": "Focus", "components": [{"type": "CameraFocus", "fields": {
     "VirtualCameraFocus": "@FocusCam",
     "BlendModeStart": {"style": "Linear", "time": 1}, "BlendModeEnd": {"style": "HardIn", "time": 0.5}}}]},
  {"name": "Closeup", "components": [{"type": "VirtualCamera", "fields": {"Priority": 1}}, {"type": "CameraShaker"}]},
  {"name": "Hud", "components": [{"type": "UiRect"}, {"type": "Canvas"}], "children": [
     {"name": "Pad", "components": [
        {"type": "UiRect", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                                      "anchoredPosition": [1400, 100], "sizeDelta": [400, 400]}},
        {"type": "Image"}]}]}
]})";

/// The house, live; nothing has run yet. `Begin()` runs the first frame (every start step).
struct House {
    engine::World world;
    engine::Input input;
    /// The engine systems this world needs, made in the order the game runs them.
    engine::EngineSystems systems{world, [] {
        engine::EngineSystemsSettings s;
        s.animation = s.ui = s.cameras = true;
        s.animationFolder = CameraAnimationFolder();
        return s;
    }()};
    engine::AnimationSystem& animation = *systems.Animation();
    engine::UiSystem& ui = *systems.Ui();
    engine::VirtualCameraSystem& vcams = *systems.Cameras();
    engine::Scene* scene = nullptr;

    /// `edit` may change the parsed scene before it is built (designer values that creation steps read).
    explicit House(const std::function<void(nlohmann::json&)>& edit = {}) {
        world.SetService<engine::Input>(&input);
        engine::Log::ClearHistory();
        nlohmann::json doc;
        std::string error;
        EXPECT_TRUE(engine::ParseJsonText(kHouse, "scenes/CameraHouse.json", doc, error)) << error;
        if (edit) edit(doc);
        engine::SceneLoader loader{engine::ContentPaths{}};
        scene = &world.CreateScene("CameraHouse");
        std::vector<std::string> errors;
        const bool built = loader.Build(doc, "scenes/CameraHouse.json", *scene, nullptr, errors);
        EXPECT_TRUE(built) << (errors.empty() ? std::string() : errors.front());
        world.SetActiveScene(*scene);
        world.Activate(*scene);
    }
    ~House() {
        world.DestroyAllScenes();
        world.SetService<engine::Input>(nullptr);
    }

    /// The components of one object of the house, by its name in kHouse.
    template <class T>
    T& Get(const char* object) const {
        engine::GameObject* o = world.Find(object);
        T* t = o ? o->GetComponent<T>() : nullptr;
        if (!t) ADD_FAILURE() << object << " has no such component";
        return *t;
    }
    engine::GameObject& Object(const char* path) const { return *world.Find(path); }
    game::GameManager& Manager() const { return Get<game::GameManager>("GameManager"); }
    game::CameraManager& Cameras() const { return Get<game::CameraManager>("Cameras"); }
    engine::FreeLookCamera& Rig() const { return Get<engine::FreeLookCamera>("MainCamera"); }
    engine::CameraBrain& Brain() const { return Get<engine::CameraBrain>("RenderCamera"); }
    game::CameraFocus& Focus() const { return Get<game::CameraFocus>("Focus"); }
    engine::VirtualCamera& FocusCam() const { return Get<engine::VirtualCamera>("FocusCam"); }
    game::ControllerInputManager& Reader(const char* character) const { return Get<game::ControllerInputManager>(character); }

    /// One frame: the input starts, `events` deliver this frame's device events, the world runs.
    void Frame(const std::function<void()>& events = {}) {
        input.BeginFrame();
        if (events) events();
        world.Frame(kStep);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    /// The first frame: every start step, the game manager's initialisation with it.
    void Begin(bool mobile = true) {
        Frame();
        Manager().Mobile = mobile;
    }

    /// The orbit input the camera manager left on the rig.
    float Horizontal() const { return Rig().m_XAxis.InputAxisValue; }
    float Vertical() const { return Rig().m_YAxis.InputAxisValue; }
};

} // namespace camera_test
