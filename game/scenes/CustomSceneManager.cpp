#include "game/scenes/CustomSceneManager.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"
#include "engine/data/SceneManager.h"
#include "engine/ui/Image.h"
#include <algorithm>

namespace game {

engine::Ref<CustomSceneManager> CustomSceneManager::instance;
CustomSceneManager::SceneLoaded CustomSceneManager::OnSceneLoaded;
CustomSceneManager::SceneLoaded CustomSceneManager::OnSceneLoadFailed;

float CustomSceneManager::FillFor(float progress) {
    return std::clamp(progress / kDataLoadedProgress, 0.0f, 1.0f);
}

void CustomSceneManager::Start() {
    instance = this;
    // A run started on a chosen scene (--scene) has that scene on top of the base already: it stands
    // in for the splash, or there would be two screens at once.
    for (const auto& scene : GetWorld().Scenes()) {
        if (scene.get() == &GetWorld().BaseScene() || !scene->IsLive() || scene->IsUnloading()) continue;
        currentScene = scene->Name();
        engine::Log::Info("Scene loader: \"" + currentScene + "\" is open already, not loading the splash", this);
        return;
    }
    LoadScene(std::string(kFirstScene));
}

void CustomSceneManager::OnDestroy() {
    if (instance.Get() == this) instance = nullptr;
}

void CustomSceneManager::LoadScene(const std::string& s) {
    currentScene = s;
    if (auto* scenes = GetWorld().Service<engine::SceneManager>()) scenes->LoadScene(s);
    else engine::Log::Error("no scene manager to load \"" + s + "\"", this);
}

void CustomSceneManager::LoadSceneAsync(const std::string& s) {
    currentScene = s;
    StartRoutine(LoadRoutine(s));
}

engine::Routine CustomSceneManager::LoadRoutine(std::string s) {
    auto* scenes = GetWorld().Service<engine::SceneManager>();
    if (!scenes) {
        engine::Log::Error("no scene manager to load \"" + s + "\"", this);
        co_return;
    }
    // Each routine keeps its own handle: `async` follows the latest load only.
    std::shared_ptr<engine::AsyncLoad> load = scenes->LoadSceneAsync(s);
    async = load;
    for (;;) {
        if (load->IsDone()) {
            if (load->Failed()) {
                // The engine has logged why. The old scene is gone already, so staying here would leave
                // only the base scene's overlay on screen: say so and go back to the menu. Nothing saved
                // is touched.
                engine::Log::Error("Scene \"" + s + "\" could not be loaded", this);
                if (OnSceneLoadFailed.HasListeners()) OnSceneLoadFailed.Raise(s);
                if (s != kFallbackScene && !scenes->IsLoaded(kFallbackScene)) {
                    engine::Log::Info("Scene loader: going back to \"" + std::string(kFallbackScene) + "\"", this);
                    LoadSceneAsync(std::string(kFallbackScene));
                }
                co_return;
            }
            scenes->SetActiveScene(s);
            engine::Log::Info("Scene \"" + s + "\" loaded", this);
            if (OnSceneLoaded.HasListeners()) OnSceneLoaded.Raise(s);
            co_return;
        }
        if (engine::Image* bar = slider.Get()) bar->SetFillAmount(FillFor(load->Progress()));
        co_await engine::NextFrame();
    }
}

PURRVALE_REGISTER(CustomSceneManager) {
    type.Field("currentScene", &CustomSceneManager::currentScene);
    type.Field("slider", &CustomSceneManager::slider);
    type.Field("Loading", &CustomSceneManager::Loading);
    type.Operation("LoadScene", &CustomSceneManager::LoadScene);
    type.Operation("LoadSceneAsync", &CustomSceneManager::LoadSceneAsync);
}

} // namespace game
