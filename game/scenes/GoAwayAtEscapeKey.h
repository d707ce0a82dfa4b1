// Closes the panel it sits on when the device's back key (Escape) is released.
#pragma once
#include "engine/core/Component.h"

namespace game {

class GoAwayAtEscapeKey : public engine::Component {
public:
    void Update() override;
};

} // namespace game
