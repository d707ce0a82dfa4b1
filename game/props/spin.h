// Spins its object about its own up axis at a constant rate: a mobile, a turntable, a clock hand.
#pragma once
#include "engine/core/Component.h"

namespace game {

class spin : public engine::Component {
public:
    float RotationSpeed = 0.0f; // degrees per second

    void Update() override;
};

} // namespace game
