// Fades a character's look-at in while the camera stands beside or behind it, and out while the camera is in front.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/core/UpdateOptimizer.h"

namespace engine {
class Camera;
class LookAtIK;
} // namespace engine

namespace game {

/// On the player's cat, whose look-at target (set on the solver in the scene) is a point the camera
/// looks at: with the camera behind, the cat looks where the player looks. `look` is true when the
/// camera is at least half of `viewAngle` off the character's forward direction; the weight `w`
/// follows it at 2 per second of game time. Ticks through the game manager while enabled.
///
/// Designer fields: "camera" (required), "viewAngle" (150 degrees).
class LookAtIKHandler : public engine::Component, public IUpdateOptimizer {
public:
    static constexpr float kFadeRate = 2.0f;

    engine::Ref<engine::Camera> camera;
    float viewAngle = 150.0f;
    engine::Ref<engine::LookAtIK> LIK;
    bool look = false;
    float w = 0.0f;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void AddUpdate() override;
    void RemoveUpdate() override;
    void TickUpdate() override;

private:
    void Handler();
    static float BoolToFloat(bool value, float p, float n) { return value ? p : n; }
    bool m_Warned = false;
};

} // namespace game
