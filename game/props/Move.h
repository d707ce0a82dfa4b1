// Glides its object through a list of waypoints, turning it towards each waypoint's orientation.
#pragma once
#include "engine/core/Component.h"
#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

namespace game {

/// Each frame the object moves 1 % of the way to its waypoint and turns 1 % of the way to that
/// waypoint's orientation (per frame, not per second). A waypoint counts as reached when the squared
/// distance falls below `accuracy`. After the last one it heads back to waypoint 0 and stays there:
/// the index is not reset, so it keeps choosing waypoint 0.
class Move : public engine::Component {
public:
    std::vector<glm::vec3> points;  // world positions
    std::vector<glm::vec3> orients; // Euler degrees, one per point
    float accuracy = 0.0f;          // on the squared distance
    // Run time.
    glm::vec3 currentPosiition{0.0f};
    glm::vec3 targetPos{0.0f};
    glm::vec3 targetOr{0.0f};
    int32_t indexp = 0;
    int32_t indexo = 0;

    void Start() override;
    void Update() override;

private:
    bool m_Usable = false; // the waypoint lists are fit to walk
};

} // namespace game
