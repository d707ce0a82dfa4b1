// The player's third-person camera: points the free-look rig at the current character and turns drags into orbiting.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/core/UpdateOptimizer.h"
#include <vector>

namespace engine {
class Animator;
class Camera;
class CameraBrain;
class FreeLookCamera;
class Node;
struct BlendDefinition;
} // namespace engine

namespace game {

class ControllerInputManager;
class GameManager;

/// One per play scene. Initialised by the game manager (or by its own start step when
/// InitFromGameManager is off) and ticked through the game manager's broadcast while enabled.
///
/// Each tick the orbit input of the rig (`MainCamera`) is written straight into the input values of
/// its two axes (heading and height); the axes' named-input bindings are cleared at initialisation so
/// nothing else overwrites them. While the player has no control both inputs are 0. On a touch
/// platform only moved touches on the right 60 % of the screen that are not over UI orbit, the last
/// such touch of the frame wins, an ended touch resets both inputs, and a resting finger keeps the
/// last values. On desktop the middle mouse button drags with the "Mouse X" / "Mouse Y" axes. A pushed
/// gamepad right stick ("Look X" / "Look Y") wins over both: its deflection times kStickOrbitInput is a
/// turning speed (the rig's axes move by speed x frame time), so the view turns as fast at any frame rate.
/// Whatever the source, the input is scaled by the player's camera sensitivity and its vertical part
/// negated under inverted look (PlayerSettings, when the world has them).
///
/// Designer fields: "InitFromGameManager" (true), "Target", "CameraBrain" (the rendering camera's
/// brain), "MainCamera" (the free-look rig, whose object carries the "HitCamera" animator),
/// "PlayerCameraTarget" (aim points, indexed like the game manager's AllPlayers), "focus".
class CameraManager : public engine::Component, public IUpdateOptimizer {
public:
    /// Objects on this layer are drawn only up to kFarLayerDistance from the camera.
    static constexpr int kFarLayer = 11;
    static constexpr float kFarLayerDistance = 35.0f;
    /// Touches left of screen width / this are the joystick's side of the screen.
    static constexpr float kTouchAreaDivisor = 2.5f;
    /// Orbit input per pixel a finger moved this frame.
    static constexpr float kTouchInputPerPixel = 0.1f;
    /// Orbit input at full deflection of the right stick: this share of the rig axes' top speeds.
    static constexpr float kStickOrbitInput = 0.5f;
    /// The mouse button that drags the camera on desktop (the middle one).
    static constexpr int kOrbitMouseButton = 2;

    /// The live camera manager; searches the loaded scenes when none is stored or it was destroyed.
    static CameraManager* Instance();
    static engine::Ref<CameraManager> _Instance;

    bool InitFromGameManager = true;
    /// Kept for the scene's event lists; nothing here reads it.
    engine::Ref<engine::Node> Target;
    engine::Ref<engine::CameraBrain> CameraBrain;
    engine::Ref<engine::FreeLookCamera> MainCamera;
    std::vector<engine::Ref<engine::Node>> PlayerCameraTarget;
    /// The rendering camera on CameraBrain's object, found by Init.
    engine::Ref<engine::Camera> camera;
    engine::Ref<GameManager> gameManager;
    bool focus = false;
    /// Animators that play the hit shake; grows as focus cameras register, never shrinks.
    std::vector<engine::Ref<engine::Animator>> CameraAnimators;
    /// The current player's input reader: its CanControl gates the orbit.
    engine::Ref<ControllerInputManager> Controller;

    void AddUpdate() override;
    void RemoveUpdate() override;
    void TickUpdate() override;

    void Init();
    /// Writes this frame's orbit input into the rig's axes.
    void CameraInputCheck();
    /// The rig follows the game manager's current player and aims at PlayerCameraTarget[Char].
    void CameraTargetChange(int Char);
    /// The roster index of the last CameraTargetChange.
    int TargetIndex() const { return m_TargetIndex; }
    /// Every registered animator switches to "HitCamera" at once.
    void Shake();
    /// Registers an animator for Shake unless it is registered already.
    void AddCameraAnimator(engine::Animator* a);
    /// Sets the rig's heading, degrees.
    void CameraRotateTo(float X);
    void SetTarget(engine::Node* t);
    /// The brain's default blend, used from the next camera switch on.
    void BlendModeChange(const engine::BlendDefinition& Blend);

    /// The node of the rendering camera's brain (the view the input readers make moves relative to),
    /// or null when no brain is set or it is gone.
    engine::Node* CameraBrainNode() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

private:
    float ScreenWidth() const;
    void SetOrbitInput(float horizontal, float vertical);

    int m_TargetIndex = 0;
};

} // namespace game
