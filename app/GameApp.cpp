#include "app/GameApp.h"
#include "app/GameSession.h"
#include "engine/core/Log.h"
#include "engine/data/SceneLoader.h"
#include "engine/input/InputScript.h"
#include "engine/ui/UiSystem.h"
#include <SDL2/SDL.h>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace app {

namespace fs = std::filesystem;

namespace {

fs::path DefaultDataDir() {
    // The player's per-user application data folder.
    char* path = SDL_GetPrefPath("Purrvale", "Purrvale");
    if (!path) return fs::path(".") / "purrvale-data";
    fs::path result(path);
    SDL_free(path);
    return result;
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

int RunHeadless(const Options& options, GameSession& session) {
    std::optional<engine::InputScript> script;
    if (!options.inputFile.empty()) {
        std::string error;
        script = engine::InputScript::Load(options.inputFile, error);
        if (!script) {
            std::fprintf(stderr, "purrvale: %s\n", error.c_str());
            return 2;
        }
        script->SetErrorHandler([](std::string_view message) { engine::Log::Error(message); });
        script->SetUiPointResolver([&session](std::string_view path) { return session.Ui().ScreenCentreOf(path); });
    }
    const std::vector<std::string> traced = SplitList(options.trace);
    const double dt = options.dt;
    long frames = 0;
    if (options.frames) frames = *options.frames;
    else if (options.seconds) frames = dt > 0 ? static_cast<long>(std::ceil(*options.seconds / dt - 1e-9)) : 1;
    else if (script) frames = -1; // until the script says quit
    else frames = 600;
    double runTime = 0.0, nextTrace = 0.0;
    for (long frame = 0; frames < 0 || frame < frames; ++frame) {
        session.Input().BeginFrame();
        if (script) {
            script->Update(runTime, session.Input());
            if (script->QuitRequested()) break;
            if (frames < 0 && script->Finished() && frame > 0) break;
        }
        session.Frame(dt);
        runTime += dt;
        if (!traced.empty() && runTime + 1e-9 >= nextTrace) {
            PrintTrace(session.World(), traced, runTime);
            nextTrace += 1.0;
        }
    }
    return 0;
}

} // namespace

int RunGame(const Options& options, const char* argv0) {
    SessionSettings settings;
    settings.contentRoot = options.contentDir.empty() ? engine::ContentPaths::FindDefault(argv0) : fs::path(options.contentDir);
    settings.dataDir = options.dataDir.empty() ? DefaultDataDir() : fs::path(options.dataDir);
    settings.headless = true;
    settings.screenWidth = options.screenWidth;
    settings.screenHeight = options.screenHeight;
    if (!options.headless) std::printf("purrvale: no game window in this build yet; running headless (--headless)\n");
    if (!options.inputFile.empty() && !fs::exists(options.inputFile)) {
        std::fprintf(stderr, "purrvale: --input: %s: no such file\n", options.inputFile.c_str());
        return 2;
    }

    GameSession session(settings);
    if (!session.LoadBase()) return 1;
    if (!options.scene.empty()) {
        engine::Scene* scene = session.Scenes().LoadScene(options.scene);
        if (!scene) return 1;
        session.World().SetActiveScene(*scene);
    }
    return RunHeadless(options, session);
}

} // namespace app
