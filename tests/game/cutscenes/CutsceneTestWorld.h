// A small house for the cut-scene and dialogue tests: the shipped cat on a floor with the game manager, a heads-up
// display whose controls fade, the camera rig, and a cut-scene rig (player, manager, skip button, events objects),
// run with the real physics, animation, timeline, camera, UI and input systems. Timelines come from a folder of
// the test's own.
#pragma once
#include "tests/support/TempFolders.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/data/SceneLoader.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/session/EngineSystems.h"
#include "engine/timeline/PlayableDirector.h"
#include "engine/timeline/TimelineSystem.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/UiSystem.h"
#include "engine/vcam/VirtualCameraSystem.h"
#include "game/character/ControllerInputManager.h"
#include "game/core/GameManager.h"
#include "game/progression/UIManager.h"
#include "tests/support/FrameSteps.h"
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <unistd.h>

namespace cutscene_test {

using testing_support::kFrame;

// The initialiser runs on the first call and later calls return the stored path, so the timelines
// a test writes and the timeline system of each house meet in one folder. The process id in the
// name keeps test processes running side by side apart. Removal is registered for the parent
// folder, which takes "timelines" with it.
inline std::filesystem::path TimelineFolder() {
    static const std::filesystem::path folder = [] {
        auto dir = std::filesystem::temp_directory_path() / ("purrvale-cutscene-test-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir / "timelines");
        testing_support::RemoveAtExit(dir);
        return dir / "timelines";
    }();
    return folder;
}

// The stream is a temporary that closes at the end of the statement, so the file is complete on
// disk when the call returns. "Intro" becomes "Intro.timeline.json", and writing a name again
// replaces the earlier text.
inline void WriteTimeline(const std::string& name, const std::string& text) {
    std::ofstream(TimelineFolder() / (name + ".timeline.json")) << text;
}

/// "Rig/Canvas/Skip" is the shared skip button (bottom right), "Rig/IntroEvents" and "Rig/OutroEvents" carry
/// TimelineEvents; extra objects go in `extra` (a JSON array body, each object with a leading comma).
inline std::string HouseText(const std::string& extra = "") {
    // The array closes after `extra`, so added objects join the same top-level list and can be
    // referred to by path like the rest. The director does not play on awake, and both events
    // objects start inactive, so that a timeline's activation track is what switches them on. The
    // order of "Custscens" matters to the tests: Intro is entry 0 and Outro entry 1.
    return R"({"objects": [
  {"name": "Camera", "tag": "MainCamera", "position": [0, 3, -5], "components": [{"type": "Camera"}, {"type": "CameraBrain"}]},
  {"name": "Cameras", "components": [{"type": "CameraManager", "fields": {"CameraBrain": "@Camera:CameraBrain"}}]},
  {"name": "GameManager", "components": [{"type": "GameManager", "fields": {"CurrentPlayer": "@Cat:Animator", "AllPlayers": ["@Cat:Animator"]}}]},
  {"name": "Floor", "layer": "Ground", "position": [0, -0.5, 0], "scale": [30, 1, 30], "components": [{"type": "BoxCollider"}]},
  {"name": "Cat", "prefab": "Cat", "position": [0, 0, 0]},
  {"name": "HUD", "components": [{"type": "UiRect"}, {"type": "Canvas"},
     {"type": "UIManager", "fields": {"ControlsGroup": "@HUD/Controls:CanvasGroup"}}],
   "children": [{"name": "Controls", "components": [{"type": "UiRect"}, {"type": "CanvasGroup"}]}]},
  {"name": "Rig", "components": [{"type": "PlayableDirector", "fields": {"playOnAwake": false}},
     {"type": "TimelineManager", "fields": {"SkipButton": "@Rig/Canvas/Skip:Button", "playableDirector": "@Rig:PlayableDirector",
                                             "Custscens": ["Intro", "Outro"]}}],
   "children": [
     {"name": "Canvas", "components": [{"type": "UiRect"}, {"type": "Canvas", "fields": {"sortingOrder": 30}}], "children": [
        {"name": "Skip", "active": false, "components": [
           {"type": "UiRect", "fields": {"anchorMin": [1, 0], "anchorMax": [1, 0], "pivot": [1, 0], "anchoredPosition": [-40, 40], "sizeDelta": [260, 120]}},
           {"type": "Image"}, {"type": "Button"}]}]},
     {"name": "IntroEvents", "active": false, "components": [{"type": "TimelineEvents", "fields": {"SkipAble": true,
        "OnTimelineStart": [{"target": "@Rig/Canvas/Skip", "operation": "SetActive", "argument": true}],
        "OnTimelineEnd": [{"target": "@Rig/Canvas/Skip", "operation": "SetActive", "argument": false}]}}]},
     {"name": "OutroEvents", "active": false, "components": [{"type": "TimelineEvents"}]}]}
)" + extra + "]}";
}

/// The house, live and through its first frames (start steps and the game manager's initialisation).
struct House {
    // Members are destroyed in reverse order, so the world, declared first, outlives the systems
    // built on it and the input and store it is given as services.
    engine::World world;
    engine::Input input;
    engine::PreferenceStore store{[](int, const std::string&) {}};
    /// The engine systems this world needs, made in the order the game runs them.
    engine::EngineSystems systems{world, [] {
        // The references below dereference these six systems as the house is constructed, so all
        // six have to be switched on here.
        engine::EngineSystemsSettings s;
        s.physics = s.timelines = s.animation = s.ui = s.cameras = s.audio = true;
        // Asking for the path also creates the folder, so it exists before the timeline system is
        // made.
        s.timelineFolder = TimelineFolder();
        s.audioSettings.headless = true;
        return s;
    }()};
    engine::PhysicsWorld& physics = *systems.Physics();
    engine::TimelineSystem& timelines = *systems.Timelines();
    engine::AnimationSystem& animation = *systems.Animation();
    engine::UiSystem& ui = *systems.Ui();
    engine::VirtualCameraSystem& cameras = *systems.Cameras();
    engine::AudioSystem& audio = *systems.Audio();
    std::filesystem::path dataDir;
    // Points into the world, which owns the scene; it is null until the constructor has created
    // it.
    engine::Scene* scene = nullptr;

    // Input and preferences are registered before the scene is built and activated, so components
    // find both from their first step. Pass a longer text from HouseText to add objects to the
    // house.
    explicit House(const std::string& text = HouseText()) {
        engine::Log::SetEcho(false);
        // The history belongs to the whole process. Clearing it here lets a test search or count
        // log lines written since its latest house was made.
        engine::Log::ClearHistory();
        world.SetService<engine::Input>(&input);
        // Houses in one process share this folder, so a value saved by one may still be there for
        // the next; "G" is therefore set again for each house.
        dataDir = std::filesystem::temp_directory_path() / ("purrvale-cutscene-data-" + std::to_string(::getpid()));
        testing_support::RemoveAtExit(dataDir);
        store.Open(dataDir);
        store.SetInt("G", 1);
        world.SetService<engine::PreferenceStore>(&store);
        world.GetClock().SetTimeScale(1.0f);
        nlohmann::json doc;
        std::string error;
        // EXPECT is used because GoogleTest's ASSERT macros return from the enclosing function and
        // cannot be used in a constructor. A failure is recorded with the parser's message and
        // construction carries on.
        EXPECT_TRUE(engine::ParseJsonText(text, "scenes/CutsceneHouse.json", doc, error)) << error;
        engine::SceneLoader loader{engine::ContentPaths{PURRVALE_SOURCE_CONTENT}};
        scene = &world.CreateScene("CutsceneHouse");
        std::vector<std::string> errors;
        // The check for an empty list guards front() when the build fails without giving a reason.
        EXPECT_TRUE(loader.Build(doc, "scenes/CutsceneHouse.json", *scene, nullptr, errors)) << (errors.empty() ? "" : errors.front());
        world.SetActiveScene(*scene);
        world.Activate(*scene);
        Frames(2);
    }
    // Scenes go first, while components being torn down can still reach input and preferences. The
    // service pointers are cleared next, because both objects are members that die before the
    // world does.
    ~House() {
        world.DestroyAllScenes();
        world.SetService<engine::PreferenceStore>(nullptr);
        world.SetService<engine::Input>(nullptr);
        engine::Log::SetEcho(true);
    }

    // Steps have the fixed length kFrame, so a count of frames covers the same game time on any
    // machine.
    void Frames(int n = 1, const std::function<void()>& each = {}) { testing_support::PlayFrames(world, input, n, kFrame, each); }
    void Seconds(double s, const std::function<void()>& each = {}) { Frames(testing_support::FramesIn(s), each); }
    /// A finger down on the centre of the shown object at `path` in one frame, up in the next.
    void Tap(const std::string& path) { testing_support::TapShown(world, input, ui, path); }
    // Tests pass this as the `each` callback of Seconds to keep the stick pushed for the whole
    // stretch.
    void HoldStick(float h, float v) {
        input.SetAxis(engine::Input::HorizontalAxis, engine::InputSource::Script, h);
        input.SetAxis(engine::Input::VerticalAxis, engine::InputSource::Script, v);
    }

    // The path has to exist in the scene. A miss is recorded as a test failure with the path, so
    // the output tells which lookup went wrong.
    engine::GameObject& Object(const std::string& path) const {
        engine::GameObject* o = world.Find(path);
        if (!o) ADD_FAILURE() << "no object " << path;
        return *o;
    }
    template <class T>
    T& Get(const std::string& path) const {
        // The lookup goes through Object, so a wrong path and a missing component give different
        // messages.
        T* t = Object(path).GetComponent<T>();
        if (!t) ADD_FAILURE() << path << " has no such component";
        return *t;
    }
    engine::PlayableDirector& Director() const { return Get<engine::PlayableDirector>("Rig"); }
    game::ControllerInputManager& Reader() const { return Get<game::ControllerInputManager>("Cat"); }
    float ControlsAlpha() const { return Get<engine::CanvasGroup>("HUD/Controls").alpha; }
};

} // namespace cutscene_test
