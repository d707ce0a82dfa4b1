// Fades a person's look-at towards the player's character in while it is near and in front, and out otherwise.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/core/UpdateOptimizer.h"

namespace engine {
class LookAtIK;
class Node;
} // namespace engine

namespace game {

/// At start the solver's target becomes the game manager's current player (a later change of player
/// is not followed). `look` is true while the player is within `viewRadius` and less than half of
/// `viewAngle` off the person's forward direction; the weight `w` follows it at 2 per second of game
/// time. Ticks through the game manager while enabled.
///
/// Designer fields: "viewAngle" (90 degrees), "viewRadius" (3 m).
class NPC_LookAtHandler : public engine::Component, public IUpdateOptimizer {
public:
    static constexpr float kFadeRate = 2.0f;

    float viewAngle = 90.0f;
    float viewRadius = 3.0f;
    engine::Ref<engine::LookAtIK> LIK;
    engine::Ref<engine::Node> player;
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
};

} // namespace game
