// The free-look camera of the player: follows the current character and orbits by touch drag.
#pragma once
#include "engine/core/Component.h"

namespace game {

class CameraManager : public engine::Component {
public:
    static CameraManager* Instance();
    void CameraTargetChange(int index);
};

} // namespace game
