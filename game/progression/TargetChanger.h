// The skateboard levels' shared list of targets, in shooting order, and how many shots have been fired.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include <vector>

namespace engine {
class GameObject;
}

namespace game {

/// Filled by the heads-up display in the skateboard levels and read by the shooter and its missiles:
/// Targets[ShootCount] is the next target, Targets[ShootCount - 1] the one the latest missile chases.
/// The list's length is the scene's; the display fills entries 0 to 2 only.
class TargetChanger : public engine::Component {
public:
    /// The last one started; null until then.
    static engine::Ref<TargetChanger> instance;

    std::vector<engine::Ref<engine::GameObject>> Targets;
    int ShootCount = 0;

    void Start() override;
};

} // namespace game
