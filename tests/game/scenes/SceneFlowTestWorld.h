// Worlds for the scene-flow tests: a bare world with a scene manager over a scratch content folder, and
// the whole game session over the shipped content, driven frame by frame with an optional input script.
#pragma once
#include "app/GameSession.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/data/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/platform/QuitRequest.h"
#include "engine/ui/UiSystem.h"
#include "tests/support/RunProgram.h"
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace scenes_test {

namespace fs = std::filesystem;

inline constexpr double kDt = 1.0 / 60.0;

/// A content folder with one-object scenes of the given names (a "splash" among them, as the loader
/// opens it when it starts).
inline fs::path ScratchContent(const std::string& name, std::initializer_list<const char*> scenes) {
    fs::path root = testing_support::FreshFolder(name);
    fs::create_directories(root / "scenes");
    for (const char* scene : scenes)
        std::ofstream(root / "scenes" / (std::string(scene) + ".json"))
            << R"({"objects": [{"name": ")" << scene << R"(Root"}]})";
    return root;
}

/// A world with only a scene manager and input: loader components are built in code on the base scene.
struct BareWorld {
    engine::World world;
    engine::Input input;
    engine::SceneManager scenes;
    double time = 0.0;

    explicit BareWorld(const fs::path& content) : scenes(world, engine::ContentPaths(content)) {
        world.SetService<engine::Input>(&input);
        engine::Log::ClearHistory();
    }
    ~BareWorld() {
        world.DestroyAllScenes();
        world.SetService<engine::Input>(nullptr);
    }

    engine::GameObject& Object(const std::string& name, engine::GameObject* parent = nullptr) {
        return world.BaseScene().CreateObject(name, parent);
    }
    void Frame(double dt = kDt) {
        input.BeginFrame();
        world.Frame(dt);
        time += dt;
    }
    void RunFor(double seconds, double dt = kDt) {
        const double end = time + seconds - 1e-9;
        while (time < end) Frame(dt);
    }
};

/// The game as the program runs it headless, on the shipped content (or `content`).
struct GameRun {
    fs::path data;
    app::GameSession session;
    std::optional<engine::InputScript> script;
    double time = 0.0;

    static app::SessionSettings Settings(const fs::path& content, const fs::path& data) {
        app::SessionSettings s;
        s.contentRoot = content;
        s.dataDir = data;
        s.headless = true;
        return s;
    }
    explicit GameRun(const std::string& name, const fs::path& content = PURRVALE_SOURCE_CONTENT)
        : data(testing_support::FreshFolder(name)), session(Settings(content, data)) {
        engine::ClearQuitRequest();
        engine::Log::ClearHistory();
    }
    ~GameRun() { engine::ClearQuitRequest(); }

    /// Plays `text` as an input script from now on ("TIME COMMAND ...", times from the run's start).
    void Script(const std::string& text) {
        std::string error;
        script = engine::InputScript::Parse(text, "test script", error);
        ASSERT_TRUE(script) << error;
        script->SetUiPointResolver([this](std::string_view path) { return session.Ui().ScreenCentreOf(path); });
    }
    void Frame() {
        session.Input().BeginFrame();
        if (script) script->Update(time, session.Input());
        session.Frame(kDt);
        time += kDt;
    }
    /// Runs frames until `seconds` more have passed or `until` (checked after each frame) holds.
    bool RunFor(double seconds, const std::function<bool()>& until = {}) {
        const double end = time + seconds - 1e-9;
        while (time < end) {
            Frame();
            if (until && until()) return true;
        }
        return false;
    }
    engine::GameObject* Find(const std::string& path) { return session.World().Find(path); }
    bool Loaded(const std::string& scene) { return session.Scenes().IsLoaded(scene); }
};

/// Warnings and errors logged since the history was cleared, one per line.
inline std::string Problems() {
    std::string out;
    for (const engine::LogEntry& e : engine::Log::History())
        if (e.level != engine::LogLevel::Info) out += std::string(engine::Log::LevelName(e.level)) + ": " + e.message + "\n";
    return out;
}

} // namespace scenes_test
