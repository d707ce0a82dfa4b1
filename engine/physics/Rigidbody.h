// A simulated body: mass, gravity, kinematic flag, velocity, constraints and forces.
#pragma once
#include "engine/core/Component.h"
#include <glm/glm.hpp>

namespace engine {

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

class Rigidbody : public Component {
public:
    void AddForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
};

} // namespace engine
