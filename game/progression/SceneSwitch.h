// The one way the progression screens change scene: drop the scene on top of the base scene, load the next in the background.
#pragma once
#include <memory>
#include <string_view>

namespace engine {
class AsyncLoad;
class Component;
} // namespace engine

namespace game {

class SceneSwitch {
public:
    /// Goes through the base scene's loader when it is live (its `currentScene` is unloaded, its
    /// background load fills the progress bar). A screen opened on its own (a tool run, a test with no
    /// base scene) has no loader: then the scene holding `from` is unloaded and the engine's scene
    /// manager loads `target` directly. Returns the background load (empty when nothing could load).
    static std::shared_ptr<engine::AsyncLoad> To(engine::Component& from, std::string_view target);
};

} // namespace game
