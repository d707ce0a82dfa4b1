/*
 * Waits on a named timer, then goes through the shared scene loader to swap the current scene for
 * the next one.
 */
#include "game/scenes/splash.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/SceneManager.h"
#include "game/scenes/CustomSceneManager.h"

namespace game {

void splash::OnEnable() { Invoke("wait", kDelay); }

void splash::wait() {
    CustomSceneManager* loader = CustomSceneManager::instance.Get();
    // Tested before anything is unloaded, so without a loader the current scene stays.
    if (!loader) {
        engine::Log::Error("splash: no scene loader in the base scene to open the menu", this);
        return;
    }
    if (auto* scenes = GetWorld().Service<engine::SceneManager>()) scenes->UnloadScene(loader->currentScene);
    loader->LoadSceneAsync(kNextScene);
}

PURRVALE_REGISTER(splash) { type.Operation("wait", &splash::wait); }

} // namespace game
