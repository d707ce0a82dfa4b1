// The in-house promotion's big picture: shown with a chance of one in three, and kept once shown.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class GameObject;
}

namespace game {

/// Works on the object named "IH_Complete": its child 1 is the big picture, child 3 its frame.
class BigImageController : public engine::Component {
public:
    static constexpr const char* kPanel = "IH_Complete";

    int mine = 0;
    engine::Ref<engine::GameObject> inhouse;

    void OnEnable() override;
};

} // namespace game
