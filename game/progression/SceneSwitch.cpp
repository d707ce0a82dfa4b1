/*
 * Replaces the scene on top with another: the unload is requested first, then a background load
 * starts whose handle goes back to the caller. A live loader in the base scene does the work and
 * keeps its own record; without one the scene manager is called directly.
 */
#include "game/progression/SceneSwitch.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/data/SceneManager.h"
#include "game/scenes/CustomSceneManager.h"
#include <string>

namespace game {

std::shared_ptr<engine::AsyncLoad> SceneSwitch::To(engine::Component& from, std::string_view target) {
    engine::World& world = from.GetWorld();
    auto* scenes = world.Service<engine::SceneManager>();
    if (!scenes) {
        engine::Log::Error("No scene manager: cannot load \"" + std::string(target) + "\"", &from);
        return nullptr;
    }
    if (CustomSceneManager* loader = CustomSceneManager::instance.Get()) {
        scenes->UnloadScene(loader->currentScene);
        loader->LoadSceneAsync(std::string(target));
        return loader->async;
    }
    engine::Scene& own = from.GetGameObject().GetScene();
    // A screen that sits in the base scene itself unloads nothing, so the base scene outlives the
    // switch.
    if (&own != &world.BaseScene()) scenes->UnloadScene(own.Name());
    return scenes->LoadSceneAsync(target);
}

} // namespace game
