// The free-look camera of the player: follows the current character and orbits by touch drag.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class CameraBrain;
class Node;
} // namespace engine

namespace game {

class CameraManager : public engine::Component {
public:
    /// The live camera manager; searches the loaded scenes when none is stored or it was destroyed.
    static CameraManager* Instance();
    static engine::Ref<CameraManager> s_Instance;

    /// Points the camera at roster character `index` of the game manager.
    void CameraTargetChange(int index);
    int TargetIndex() const { return m_TargetIndex; }

    /// The node of the rendering camera's brain (the view the input readers make moves relative to),
    /// or null when no brain is set or it is gone.
    engine::Node* CameraBrainNode() const;

    void Awake() override;

    /// The rendering camera's blending brain; set in the scene.
    engine::Ref<engine::CameraBrain> CameraBrain;

private:
    int m_TargetIndex = 0;
};

} // namespace game
