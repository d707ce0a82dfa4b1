// What the player's input readers share: their fields and steps, over the locomotion type they drive.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/core/UpdateOptimizer.h"
#include <glm/vec3.hpp>

namespace engine {
class Node;
}

namespace game {

/// Reads the "Horizontal" and "Vertical" axes and the "Jump" and "Run" buttons each frame (through the
/// game manager's broadcast) and hands Locomotion::Move a move relative to the camera's view: half the
/// stick while walking, all of it in run mode ("Run" toggles), with a jump request when "Jump" went
/// down this frame. With CanControl off it sends a zero move. It registers its tick while enabled.
///
/// Not placed in scenes itself: ControllerInputManager and PetControllerInputManager are its two
/// types (neither is the other, so the game manager's roster switches leave the pet's reader alone).
/// Designer fields (registered by each type through RegisterFields): "CanControl" (true), "m_Cam"
/// (the view node; found through the camera manager's brain at start when not set), "m_Run" (false).
template <class Locomotion>
class InputReader : public engine::Component, public IUpdateOptimizer {
public:
    bool CanControl = true;
    engine::Ref<Locomotion> m_Character;
    engine::Ref<engine::Node> m_Cam;
    /// The camera's forward flattened onto the ground and normalised, as last computed.
    glm::vec3 m_CamForward{0.0f};
    /// This frame's move request, world space, as handed to the locomotion.
    glm::vec3 m_Move{0.0f};
    bool m_Jump = false;
    bool m_Run = false;

    void AddUpdate() override;
    void RemoveUpdate() override;
    void TickUpdate() override;
    /// Finds the camera node and the locomotion.
    void Init();
    /// Reads the controls and calls the locomotion's Move.
    void InputHandler();

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

    /// Registers the designer fields on a reader type's registration.
    template <class Builder>
    static void RegisterFields(Builder& type) {
        type.template Field<bool>("CanControl", &InputReader::CanControl);
        type.template Field<engine::Ref<engine::Node>>("m_Cam", &InputReader::m_Cam);
        type.template Field<bool>("m_Run", &InputReader::m_Run);
    }

protected:
    InputReader() = default;
};

} // namespace game
