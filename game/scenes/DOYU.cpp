#include "game/scenes/DOYU.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/core/reflect/Registry.h"
#include "engine/ui/Canvas.h"

namespace game {

void DOYU::Start() {
    engine::World& world = GetWorld();
    engine::GameObject& self = GetGameObject();
    if (&self.GetScene() != &world.BaseScene()) {
        if (self.Parent()) {
            engine::Log::Warning("DOYU: only a root object can be kept for the whole run", this);
        } else {
            const glm::vec3 position = self.GetNode().Position();
            const glm::quat rotation = self.GetNode().Rotation();
            world.Adopt(self.GetScene(), self, world.BaseScene(), nullptr, position, rotation);
        }
    }
    // The base scene is the first scene of the build; it counts as the last loaded one while no
    // other scene has been made active.
    if (&world.ActiveScene() != &world.BaseScene()) return;
    if (engine::GameObject* object = world.Find("Canvas"))
        if (auto* canvas = object->GetComponent<engine::Canvas>()) canvas->sortingOrder = kCanvasSortingOrder;
}

PURRVALE_REGISTER(DOYU) {}

} // namespace game
