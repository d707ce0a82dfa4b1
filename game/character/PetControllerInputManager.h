// The input reader of a pet character: the player's controls as one camera-relative move per frame for its PetGroundMechanics.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/core/UpdateOptimizer.h"
#include <glm/vec3.hpp>

namespace engine {
class Node;
}

namespace game {

class PetGroundMechanics;

/// Reads the controls exactly as ControllerInputManager does (same axes, buttons, walk/run scale, jump
/// edge and camera handling) and drives the PetGroundMechanics on its object. It is a type of its own so
/// that the game manager's roster switches, which look for ControllerInputManager, leave it alone.
///
/// Designer fields: "CanControl" (true), "m_Cam" (found through the camera manager's brain at start when
/// not set), "m_Run" (false).
class PetControllerInputManager : public engine::Component, public IUpdateOptimizer {
public:
    bool CanControl = true;
    engine::Ref<PetGroundMechanics> m_Character;
    engine::Ref<engine::Node> m_Cam;
    glm::vec3 m_CamForward{0.0f};
    glm::vec3 m_Move{0.0f};
    bool m_Jump = false;
    bool m_Run = false;

    void AddUpdate() override;
    void RemoveUpdate() override;
    void TickUpdate() override;
    void Init();
    void InputHandler();

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
};

} // namespace game
