// A focus shot for scene event lists: blends to its own virtual camera for a while, optionally without player control, and back.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/data/EventList.h"
#include "engine/vcam/BlendDefinition.h"

namespace engine {
class VirtualCamera;
}

namespace game {

/// `Focus` starts the shot, waiting in game time (every wait, a 0 s one too, ends on a later frame):
///   StartDelay -> switch to VirtualCameraFocus with BlendModeStart (and, with OffControls, the HUD's
///   controls and the player's control go) -> StartEventDelay -> On_VirtualCameraFocus_Start ->
///   FocusTimer -> the brain's blend becomes BlendModeEnd -> 0.1 s -> (EndManually: the shot stays
///   until FocusEnd) the focus camera goes -> EndEventDelay -> On_VirtualCameraFocus_End, and with
///   OnControls the HUD and the player's control come back.
/// `FocusEnd` ends a held shot the same way from "the focus camera goes" and then deactivates this
/// component's object when DisableAtEnd. Each call starts an independent routine; deactivating this
/// object stops them all, and a shot it stops part-way gives back what it took: the focus camera goes,
/// and the player's control and the HUD come back (without the end event).
///
/// Designer fields: "FocusTimer" (5), "Priority" (11), "BlendModeStart" and "BlendModeEnd" (ease in
/// and out over 2 s), "OffControls" (true), "OnControls" (true), "StartDelay", "StartEventDelay",
/// "EndEventDelay" (0), "EndManually" (false), "VirtualCameraFocus", "FollowPlayer", "LookAtPlayer"
/// (false), "DisableAtEnd" (true), "On_VirtualCameraFocus_Start", "On_VirtualCameraFocus_End".
class CameraFocus : public engine::Component {
public:
    /// Between setting the end blend and switching the focus camera off, so the brain has the new
    /// blend in hand when the switch happens.
    static constexpr float kEndBlendLead = 0.1f;

    float FocusTimer = 5.0f;
    int Priority = 11;
    engine::BlendDefinition BlendModeStart{engine::BlendStyle::EaseInOut, 2.0f};
    engine::BlendDefinition BlendModeEnd{engine::BlendStyle::EaseInOut, 2.0f};
    bool OffControls = true;
    bool OnControls = true;
    float StartDelay = 0.0f;
    float StartEventDelay = 0.0f;
    float EndEventDelay = 0.0f;
    bool EndManually = false;
    engine::Ref<engine::VirtualCamera> VirtualCameraFocus;
    bool FollowPlayer = false;
    bool LookAtPlayer = false;
    bool DisableAtEnd = true;
    engine::EventList On_VirtualCameraFocus_Start;
    engine::EventList On_VirtualCameraFocus_End;

    void Focus();
    void FocusEnd();

    engine::Routine FocusNumerator();
    engine::Routine EndManulayNumerator();

    void Start() override;
    void OnDisable() override;

private:
    /// The focus camera leaves the queue; the brain blends back with whatever default blend it has.
    void SwitchFocusCameraOff();
    /// The end event, then the HUD's controls and the player's control as OnControls says.
    void FinishShot();

    /// Shots under way that took the player's control; each gives it back when it finishes.
    int m_ControlHeld = 0;
    /// Shots under way that have switched the focus camera on.
    int m_CameraShown = 0;
};

} // namespace game
