// Turns its object about the vertical axis by a step read from a curve over time, held level.
#pragma once
#include "engine/core/AnimationCurve.h"
#include "engine/core/Component.h"

namespace game {

/// Each frame the heading grows by curve(time) x `speed` degrees; the step is per frame, not per
/// second, so a curve's value is a turn per frame. Pitch and roll are held at 0.
class Rotator : public engine::Component {
public:
    engine::AnimationCurve curve;
    float speed = 0.0f;
    /// Run time: seconds since it started turning.
    float time = 0.0f;

    void Update() override;
};

} // namespace game
