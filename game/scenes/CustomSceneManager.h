// The base scene's scene loader: one scene at a time on top of the base scene, loaded in the background with a progress bar.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Signal.h"
#include <memory>
#include <string>
#include <string_view>

namespace engine {
class AsyncLoad;
class GameObject;
class Image;
} // namespace engine

namespace game {

/// Every scene change goes through the live instance: the caller unloads `currentScene` itself, then
/// calls LoadSceneAsync with the next scene's name. When the load has finished the new scene becomes
/// the active scene and OnSceneLoaded is raised with its name.
///
/// Designer fields: "slider" (the progress bar's filled image), "Loading" (kept for the scene; nothing
/// reads it).
class CustomSceneManager : public engine::Component {
public:
    using SceneLoaded = engine::Signal<const std::string&>;

    /// The scene the loader opens when it starts.
    static constexpr std::string_view kFirstScene = "splash";
    /// The engine reports this progress once a scene's data is in and only its activation is left.
    static constexpr float kDataLoadedProgress = 0.9f;

    static engine::Ref<CustomSceneManager> instance;

    std::string currentScene = std::string(kFirstScene);
    engine::Ref<engine::Image> slider;
    engine::Ref<engine::GameObject> Loading;
    /// Raised once per finished background load with the loaded scene's name.
    static SceneLoaded OnSceneLoaded;
    /// Raised with the scene's name when a background load fails; the loader then goes back to the menu.
    static SceneLoaded OnSceneLoadFailed;
    /// Where a failed load goes back to.
    static constexpr std::string_view kFallbackScene = "Menu";
    /// The most recently started background load.
    std::shared_ptr<engine::AsyncLoad> async;

    /// The bar's fill for an engine progress: full at kDataLoadedProgress, clamped to 0..1.
    static float FillFor(float progress);

    /// Loads `s` at once, on top of what is loaded.
    void LoadScene(const std::string& s);
    /// Loads `s` in the background; a second call while one runs starts a second, independent load.
    void LoadSceneAsync(const std::string& s);

    void Start() override;
    void OnDestroy() override;

private:
    engine::Routine LoadRoutine(std::string s);
};

} // namespace game
