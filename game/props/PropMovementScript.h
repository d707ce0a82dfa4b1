// Moves and/or turns its object towards a target and jumps back to where it began on arrival, forever.
#pragma once
#include "engine/core/Component.h"
#include <glm/glm.hpp>

namespace game {

/// Movement and turning loop on their own: travel, arrive within `TrahsHold` on every axis, snap
/// back to the start, travel again. The start heading is stored clamped to -66..66 degrees (read as
/// 0..360, so any heading above 66 is stored as 66).
class PropMovementScript : public engine::Component {
public:
    float TrahsHold = 0.0f; // raised to 0.15 at start when smaller
    bool isMoving = false;
    glm::vec3 targetPosition{0.0f}; // world
    float speed = 0.0f;             // metres per second
    bool isRotating = false;
    glm::vec3 targetRotation{0.0f}; // local Euler degrees
    float speedRotation = 0.0f;     // radians per second, turning the Euler vector as a direction
    // Run time.
    glm::vec3 startPosition{0.0f};
    glm::vec3 startRotation{0.0f};

    void Start() override;
    void Update() override;
};

} // namespace game
