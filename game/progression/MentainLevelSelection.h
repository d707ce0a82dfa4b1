// Companion of the level-selection screen: keeps the object found straight above it in the screen's layout.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class GameObject;
class Rigidbody;
} // namespace engine

namespace game {

/// Each physics step, casts straight up from its own position through every layer. An object tagged
/// "UI" that it finds is taken into the layout (re-parented beside `MiddlePoint`, keeping where it
/// is on screen) with its box collider off so the cast goes on to what lies behind it; anything else
/// is let go to the scene root with its box collider on.
class MentainLevelSelection : public engine::Component {
public:
    // Tuning kept with the scene; nothing reads them yet.
    float floatHeight = 0.0f;
    float liftForce = 0.0f;
    float damping = 0.0f;
    engine::Ref<engine::GameObject> MiddlePoint;
    engine::Ref<engine::Rigidbody> rb2D;

    void Start() override;
    void FixedUpdate() override;
};

} // namespace game
