// Turns the player's controls into one camera-relative move request per frame for its character.
#pragma once
#include "engine/core/Component.h"

namespace game {

class ControllerInputManager : public engine::Component {
public:
    bool CanControl = true;
};

} // namespace game
