// Spins its object about one of its own axes at a constant rate; a switch can reverse it.
#pragma once
#include "engine/core/Component.h"
#include <cstdint>

namespace game {

/// The axis is the first of `x`, `y`, `z` that is set (none: it stands still).
class Fan : public engine::Component {
public:
    float speed = 250.0f; // degrees per second
    bool x = false, y = false, z = false;
    /// True turns it the negative way round its axis.
    bool Clock_Wise = false;
    /// Run time: -1 while `Clock_Wise`, +1 otherwise.
    int32_t c = 1;

    void Start() override;
    void Update() override;
    /// Reverses the spin at once.
    void Change_Rotation();
};

} // namespace game
