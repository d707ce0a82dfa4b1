// One camera shot as the brain sees it: where the lens is, where it points and how wide it sees.
#pragma once
#include "engine/core/Mathf.h"
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

struct CameraState {
    glm::vec3 Position{0.0f};
    glm::quat Rotation{1.0f, 0.0f, 0.0f, 0.0f};
    /// Vertical field of view in degrees.
    float FieldOfView = 40.0f;

    /// Position and field of view move in a straight line, the rotation along the shorter arc; t is
    /// clamped to [0, 1].
    static CameraState Lerp(const CameraState& a, const CameraState& b, float t) {
        CameraState s;
        s.Position = Mathf::Lerp(a.Position, b.Position, t);
        s.Rotation = Mathf::Slerp(a.Rotation, b.Rotation, t);
        s.FieldOfView = Mathf::Lerp(a.FieldOfView, b.FieldOfView, t);
        return s;
    }
};

} // namespace engine
