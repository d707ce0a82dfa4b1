// A single virtual camera: keeps an offset from its Follow target and aims at its LookAt target, both damped, with an optional shake.
#pragma once
#include "engine/vcam/PerlinNoise.h"
#include "engine/vcam/VirtualCameraBase.h"

namespace engine {

/// Designer fields, besides those of VirtualCameraBase (Priority, Follow, LookAt, FieldOfView):
///   "FollowOffset"    vector3, (0, 2, -6): where the camera sits relative to Follow, in the frame
///                     "Binding" gives: by default turned with the target's heading (behind and above
///                     a character whichever way it faces); world axes with "WorldSpace".
///   "Binding"         "LockToTargetWithWorldUp" (default) or "WorldSpace".
///   "PositionDamping" float, 1: seconds to close 99% of the gap to the followed position (0: rigid).
///   "LookAtOffset"    vector3, (0, 0, 0): world-space offset of the aim point from LookAt.
///   "AimDamping"      float, 0.5: seconds to close 99% of the turn toward the aim point (0: rigid).
///   "Noise"           noise stage {"Profile", "AmplitudeGain", "FrequencyGain"}, no profile.
///
/// Without Follow the camera stays where its node is; without LookAt it keeps its node's rotation.
/// What Follow and LookAt drive is written back to the camera's node (without the shake), so the node
/// shows where the shot is. The first update after enabling jumps straight to the target.
class VirtualCamera : public VirtualCameraBase {
public:
    glm::vec3 FollowOffset{0.0f, 2.0f, -6.0f};
    CameraBinding Binding = CameraBinding::LockToTargetWithWorldUp;
    float PositionDamping = 1.0f;
    glm::vec3 LookAtOffset{0.0f};
    float AimDamping = 0.5f;
    /// The shake stage; game code raises its gains for a shake.
    PerlinNoise Noise;

protected:
    void ComputeState(float deltaTime, bool snap, CameraState& state) override;

private:
    glm::vec3 m_Position{0.0f};
    glm::quat m_Rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

} // namespace engine
