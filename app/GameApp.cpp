#include "app/GameApp.h"
#include "app/GameSession.h"
#include "app/SoakRun.h"
#include "game/progression/MissionShortcuts.h"
#include "game/progression/PlayerSettings.h"
#include "game/scenes/BuildSettings.h"
#include "engine/core/Log.h"
#include "engine/data/SceneLoader.h"
#include "engine/input/InputScript.h"
#include "engine/tools/DebugUi.h"
#include "engine/platform/FramePacer.h"
#include "engine/platform/QuitRequest.h"
#include "engine/platform/SdlGamepad.h"
#include "engine/platform/SdlInputDevice.h"
#include "engine/platform/UserDataFolder.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "game/progression/PlayerSettings.h"
#include "engine/ui/UiSystem.h"
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

namespace app {

namespace fs = std::filesystem;

namespace {

// The most frames a headless run makes (a year at 60 frames a second).
constexpr long kMaxFrames = 60L * 60 * 60 * 24 * 365;

fs::path DefaultDataDir() {
    // The player's per-user application data folder.
    return engine::UserDataFolder("Purrvale", "Purrvale", fs::path(".") / "purrvale-data");
}

std::vector<std::string> SplitList(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream in(text);
    for (std::string item; std::getline(in, item, ',');)
        if (!item.empty()) out.push_back(item);
    return out;
}

void PrintTrace(engine::World& world, const std::vector<std::string>& paths, double t) {
    for (const std::string& path : paths) {
        engine::GameObject* object = world.Find(path);
        if (!object) {
            std::printf("[trace] %.2f %s (not found)\n", t, path.c_str());
            continue;
        }
        glm::vec3 p = object->GetNode().Position();
        std::printf("[trace] %.2f %s %.3f %.3f %.3f\n", t, path.c_str(), p.x, p.y, p.z);
    }
    std::fflush(stdout);
}

// The scene a run opens on top of the base scene when --scene names none ("startScene" of the build
// settings; empty when the base scene loads the first one itself).
std::string StartSceneOf(const game::BuildSettings& build) {
    if (build.Missing()) return {};
    if (!build.Problem().empty()) {
        engine::Log::Error(build.Problem());
        return {};
    }
    const nlohmann::json& settings = build.Document();
    if (!settings.is_object() || !settings.contains("startScene")) return {};
    if (!settings["startScene"].is_string()) {
        engine::Log::Error("settings.json: \"startScene\" must be the name of a scene");
        return {};
    }
    return settings["startScene"].get<std::string>();
}

// Loads --input; false (with the message printed) when the script is bad.
bool LoadScript(const Options& options, GameSession& session, std::optional<engine::InputScript>& script) {
    if (options.inputFile.empty()) return true;
    std::string error;
    script = engine::InputScript::Load(options.inputFile, error);
    if (!script) {
        std::fprintf(stderr, "purrvale: %s\n", error.c_str());
        return false;
    }
    script->SetErrorHandler([](std::string_view message) { engine::Log::Error(message); });
    script->SetUiPointResolver([&session](std::string_view path) { return session.Ui().ScreenCentreOf(path); });
    script->SetUiTapCheck([&session](std::string_view path) { return session.Ui().TapMissOf(path); });
    return true;
}

int RunHeadless(const Options& options, GameSession& session) {
    std::optional<engine::InputScript> script;
    if (!LoadScript(options, session, script)) return 2;
    const std::vector<std::string> traced = SplitList(options.trace);
    const double dt = options.dt;
    long frames = 0;
    if (options.frames) {
        frames = *options.frames;
    } else if (options.seconds) {
        // In double first: a long run at a tiny frame time would overflow the frame count.
        const double wanted = dt > 0 ? std::ceil(*options.seconds / dt - 1e-9) : 1.0;
        frames = wanted < static_cast<double>(kMaxFrames) ? static_cast<long>(wanted) : kMaxFrames;
        if (wanted > static_cast<double>(kMaxFrames))
            std::fprintf(stderr, "purrvale: --seconds: %g s at %g s a frame is more than %ld frames; running %ld\n",
                         *options.seconds, dt, kMaxFrames, kMaxFrames);
    } else if (script) {
        frames = -1; // until the script is done or says quit
    } else {
        frames = 600;
    }
    std::optional<SoakRun> soak;
    if (options.monkey) soak.emplace(*options.monkey, session, frames);
    double runTime = 0.0, nextTrace = 0.0;
    long frame = 0;
    for (; frames < 0 || frame < frames; ++frame) {
        session.Input().BeginFrame();
        if (script) script->Update(runTime, session.Input());
        if (soak) soak->BeforeFrame(runTime);
        // The frame runs even when the script has just ended or quit: its last commands (a finger
        // lifting on a button, a key let go) take effect in it.
        session.Frame(dt);
        runTime += dt;
        if (!traced.empty() && runTime + 1e-9 >= nextTrace) {
            PrintTrace(session.World(), traced, runTime);
            nextTrace += 1.0;
        }
        if (soak) soak->AfterFrame(frame, runTime);
        if (engine::QuitRequested()) break; // the game's exit button
        if (script && (script->QuitRequested() || (frames < 0 && script->Finished()))) break;
    }
    if (soak) return soak->Finish(frame, runTime);
    return 0;
}

int RunWindowed(const Options& options, engine::Window& window, GameSession& session) {
    engine::RenderSystem render(session.World(), window);
    if (!render.IsReady()) {
        std::fprintf(stderr, "purrvale: cannot draw: %s\n", render.Error().c_str());
        return 1;
    }
    // The command line wins over the player's own choice; a screenshot run keeps the whole
    // resolution unless told otherwise, so that its picture does not depend on how fast the machine was.
    if (options.renderScale && *options.renderScale == 0.0f) render.SetAutoRenderScale(true);
    else if (options.renderScale) render.SetRenderScale(*options.renderScale);
    else if (options.screenshot.empty()) session.PlayerSettings().ApplyRender();
    // The inspector edits the time scale and the saved progress: a tester's tool, not a player's.
    std::optional<engine::DebugUi> debug;
    if (options.debugKeys) debug.emplace(session.World(), window);
    engine::SdlInputDevice device(session.Input(), window);
    engine::FramePacer pacer;
    std::optional<engine::InputScript> script;
    if (!LoadScript(options, session, script)) return 2;
    // Controller events go to the pads first; everything else on to the window's device.
    engine::SdlGamepad pads(session.Input());
    window.AddEventHook(pads);
    const std::vector<std::string> traced = SplitList(options.trace);
    double runTime = 0.0, nextTrace = 0.0;
    bool shotTaken = false, shotFailed = false;
    for (long frame = 0; !window.QuitRequested(); ++frame) {
        if (options.frames && frame >= *options.frames) break;
        if (options.seconds && runTime >= *options.seconds) break;
        session.Input().BeginFrame();
        window.PumpEvents(device);
        if (script) script->Update(runTime, session.Input());
        // A portrait window shows the game letterboxed: the UI lays out in the view, not the window.
        const glm::ivec2 size = window.View().size;
        session.Ui().SetScreenSize(size.x, size.y);
        engine::Camera::SetDefaultScreenSize(size);
        double dt = options.dtGiven ? options.dt
                    : frame == 0 ? 1.0 / 60.0
                                 : pacer.Pace(session.World().GetClock().TargetFrameRate());
        const double frameStart = engine::FramePacer::Now();
        session.Frame(dt);
        runTime += dt;
        if (!traced.empty() && runTime >= nextTrace) {
            PrintTrace(session.World(), traced, runTime);
            nextTrace += 1.0;
        }
        // The last frame, whatever ends the run (its length, the script's quit, the game's exit
        // button, the window closed), is the one the screenshot keeps.
        const bool last = (options.frames && frame + 1 >= *options.frames) || (options.seconds && runTime >= *options.seconds) ||
                          (script && script->QuitRequested()) || engine::QuitRequested() || window.QuitRequested();
        if (last && !options.screenshot.empty() && !shotTaken) {
            shotTaken = true;
            std::string error;
            if (!window.SaveScreenshot(options.screenshot, error)) {
                std::fprintf(stderr, "purrvale: --screenshot: %s\n", error.c_str());
                shotFailed = true;
            }
        }
        window.Present();
        // What the frame cost before the pacer's wait: the automatic render scale follows it.
        render.NoteFrameTime(engine::FramePacer::Now() - frameStart);
        if (engine::QuitRequested()) break; // the game's exit button
        if (script && script->QuitRequested()) break; // after the frame: the script's last commands land
    }
    window.RemoveEventHook(pads);
    // Scenes go while the renderer their components registered with is still there.
    session.World().DestroyAllScenes();
    if (!options.screenshot.empty() && !shotTaken) {
        std::fprintf(stderr, "purrvale: --screenshot: the run ended before it drew a frame, so %s is not written\n",
                     options.screenshot.c_str());
        return 1;
    }
    return shotFailed ? 1 : 0;
}

} // namespace

int RunGame(const Options& options, const char* argv0) {
    SessionSettings settings;
    settings.contentRoot = options.contentDir.empty() ? engine::ContentPaths::FindDefault(argv0) : fs::path(options.contentDir);
    settings.dataDir = options.dataDir.empty() ? DefaultDataDir() : fs::path(options.dataDir);
    settings.headless = options.headless;
    settings.screenWidth = options.screenWidth;
    settings.screenHeight = options.screenHeight;
    if (!options.inputFile.empty()) {
        std::error_code ec;
        const fs::file_status status = fs::status(options.inputFile, ec);
        if (!fs::exists(status)) {
            std::fprintf(stderr, "purrvale: --input: %s: no such file\n", options.inputFile.c_str());
            return 2;
        }
        if (!fs::is_regular_file(status)) {
            std::fprintf(stderr, "purrvale: --input: %s: not a file (an input script is a text file)\n", options.inputFile.c_str());
            return 2;
        }
    }
    if (options.headless && !options.screenshot.empty()) {
        // A headless run draws nothing; saying nothing would leave the caller looking for a file.
        std::fprintf(stderr, "purrvale: --screenshot: a headless run draws nothing, so %s is not written "
                             "(run with a window, e.g. under xvfb-run)\n", options.screenshot.c_str());
    }

    engine::Window window;
    if (!options.headless) {
        engine::WindowSettings ws;
        ws.title = "Purrvale";
        if (options.screenGiven) {
            ws.width = options.screenWidth;
            ws.height = options.screenHeight;
        }
        ws.fullscreen = options.fullscreen;
        std::string error;
        if (!window.Open(ws, error)) {
            std::fprintf(stderr, "purrvale: %s\n", error.c_str());
            return 1;
        }
        settings.screenWidth = window.View().size.x;
        settings.screenHeight = window.View().size.y;
    }

    engine::ClearQuitRequest();
    game::MissionShortcuts::SetTesterKeys(options.debugKeys);
    GameSession session(settings);
    if (!session.LoadBase()) return 1;
    session.Ui().SetSafeAreaInsets(glm::vec4(options.safeArea[0], options.safeArea[1], options.safeArea[2], options.safeArea[3]));
    const std::string startScene = options.scene.empty() ? StartSceneOf(session.BuildSettings()) : options.scene;
    if (!startScene.empty()) {
        engine::Scene* scene = session.Scenes().LoadScene(startScene);
        if (!scene) return 1;
        session.World().SetActiveScene(*scene);
    }
    if (options.headless) return RunHeadless(options, session);
    return RunWindowed(options, window, session);
}

} // namespace app
