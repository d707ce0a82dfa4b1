// Shakes the virtual camera on its own object for a while by raising its noise gains, then sets them back to idle.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {
class FreeLookCamera;
class PerlinNoise;
class VirtualCamera;
} // namespace engine

namespace game {

/// Sits on a free-look rig (Is_Freelook: its three orbit cameras shake together) or on a single virtual
/// camera; designers call the operations of the matching kind (ShakeCamera / Noise_Shake for a rig,
/// Noise_Shake_virtual_Cam for a single camera), and one of the other kind does nothing.
///
/// Shakes are not merged: every shake sets its gains, waits its duration in game time and then sets
/// the idle gains, so the first shake to finish calms the camera even while a longer one still runs.
///
/// Designer fields: "IdleAmplitude" (0.1), "IdleFrequency" (1), "dureaction" (0, unused),
/// "DefaultShakeAmplitude" (0.5), "DefaultShakeFrequency" (10), "Is_Freelook" (false).
class CameraShaker : public engine::Component {
public:
    /// The shaker that started last.
    static engine::Ref<CameraShaker> instance;

    float IdleAmplitude = 0.1f;
    float IdleFrequency = 1.0f;
    float dureaction = 0.0f;
    float DefaultShakeAmplitude = 0.5f;
    float DefaultShakeFrequency = 10.0f;
    glm::vec3 _initialPosition{0.0f};
    glm::quat _initialRotation{1.0f, 0.0f, 0.0f, 0.0f};
    // The noise stages of the rig's top, middle and bottom orbit cameras (found in the creation step;
    // they live inside _virtualCamera and are used only while it does).
    engine::PerlinNoise* _perlinTop = nullptr;
    engine::PerlinNoise* _perlinMid = nullptr;
    engine::PerlinNoise* _perlinBottom = nullptr;
    engine::Ref<engine::FreeLookCamera> _virtualCamera;
    engine::Ref<engine::VirtualCamera> virtualCamera;
    /// The noise stage inside virtualCamera.
    engine::PerlinNoise* _perlin = nullptr;
    bool Is_Freelook = false;

    /// Finds the camera on this object and its noise stages.
    void Awake() override;
    /// Idle gains, then this becomes `instance`.
    void Start() override;
    /// Shakes the rig for `duration` seconds with the default gains.
    virtual void ShakeCamera(float duration);
    virtual void ShakeCamera_Custom(float duration, float amplitude, float frequency);
    /// The rig shake: gains on top, middle and bottom, wait, CameraReset.
    virtual engine::Routine ShakeCameraCo(float duration, float amplitude, float frequency);
    virtual void CameraReset();
    /// The single-camera shake: gains on _perlin, wait, CameraReset_virtual.
    virtual engine::Routine ShakeCamera_virtual(float duration, float amplitude, float frequency);
    virtual void CameraReset_virtual();

    /// The same as ShakeCamera.
    void Noise_Shake(float duration);
    /// Shakes the single camera for `duration` seconds with the default gains.
    void Noise_Shake_virtual_Cam(float duration);

private:
    void SetRigGains(float amplitude, float frequency);
    void SetSingleGains(float amplitude, float frequency);
};

} // namespace game
