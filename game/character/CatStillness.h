// Times how long the player's cat has stood still and tells its animator when to sit, wash or stretch.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include <glm/vec3.hpp>

namespace engine {
class Animator;
}

namespace game {

class ControllerInputManager;
class GroundMechanics;

/// On the cat with its ControllerInputManager, GroundMechanics and Animator. The cat is still while
/// the player asks for no move and no jump, it stands on the ground and its object moves slower than
/// MoveSpeed (a cut-scene carrying it is not stillness). Each frame the animator gets:
/// - "StillTime" (float): seconds still since the cat stopped or since its last idle variation ended,
///   0 at once when it moves, so the controller's rest states leave on the same frame;
/// - "IdleVariant" (int, 0 to Variations - 1): which variation to play next, drawn at random each time
///   the count starts again, never the same one twice running.
/// The controller decides what the numbers mean (which state at what delay, how they blend); a rest
/// state is recognised by its tag "Grounded" on a state of another name, and when layer 0 starts
/// blending back from one to "Grounded" the count starts again.
///
/// Designer fields: "Variations" (3), "MoveSpeed" (0.05 m/s).
class CatStillness : public engine::Component {
public:
    int Variations = 3;
    float MoveSpeed = 0.05f;

    /// Seconds the cat has been still without a break (idle variations included); 0 while it moves.
    float StillSeconds() const { return m_Still; }
    /// What "StillTime" was last set to.
    float SinceVariation() const { return m_SinceVariation; }
    int Variant() const { return m_Variant; }
    /// True while layer 0 plays one of the controller's rest states.
    bool InVariation() const { return m_InVariation; }

    void Start() override;
    void Update() override;

private:
    void PickVariant();

    engine::Ref<ControllerInputManager> m_Reader;
    engine::Ref<GroundMechanics> m_Locomotion;
    engine::Ref<engine::Animator> m_Animator;
    glm::vec3 m_LastPosition{0.0f};
    bool m_HasPosition = false;
    float m_Still = 0.0f;
    float m_SinceVariation = 0.0f;
    int m_Variant = 0;
    bool m_InVariation = false;
};

} // namespace game
