// Fades a character's look-at in while the camera stands beside or behind it, and out while the camera is in front.
#pragma once
#include "engine/core/Ref.h"
#include "game/scripting/LookAtFader.h"

namespace engine {
class Camera;
} // namespace engine

namespace game {

/// On the player's cat, whose look-at target (set on the solver in the scene) is a point the camera
/// looks at: with the camera behind, the cat looks where the player looks. `look` is true when the
/// camera is at least half of `viewAngle` off the character's forward direction; the weight `w`
/// follows it at 2 per second of game time (LookAtFader).
///
/// Designer fields: "camera" (required), "viewAngle" (150 degrees).
class LookAtIKHandler : public LookAtFader {
public:
    engine::Ref<engine::Camera> camera;
    float viewAngle = 150.0f;

    void Start() override;
    void TickUpdate() override;

private:
    void Handler();
    bool m_Warned = false;
};

} // namespace game
