/*
 * Plays a focus shot as coroutines: one raises the shot's camera, takes control and times the
 * middle, then either ends the shot itself or leaves that to a second one. Both endings go through
 * SwitchFocusCameraOff and then FinishShot, which lower the two counts raised at the opening.
 * OnDisable reads those counts to learn what an interrupted shot still holds. The HUD, camera
 * manager and game manager are looked up at each use, so a scene without one skips only that
 * effect.
 */
#include "game/camera/CameraFocus.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"
#include "engine/vcam/VirtualCamera.h"
#include "game/camera/CameraManager.h"
#include "game/core/GameManager.h"
#include "game/progression/UIManager.h"

namespace game {

namespace {

/// The heads-up display's focus mode: with true its controls fade out, with false back in.
void FocusHud(bool value) {
    if (UIManager* hud = UIManager::Instance()) hud->Focus(value);
}

// The brain's default blend stays as set until the next change, so BlendModeEnd remains in force
// after a shot.
void SetBrainBlend(const engine::BlendDefinition& blend) {
    if (CameraManager* cameras = CameraManager::Instance()) cameras->BlendModeChange(blend);
}

void SetPlayerControl(bool value) {
    if (GameManager* manager = GameManager::Instance()) manager->SetControlls(value);
}

} // namespace

void CameraFocus::Start() {
    if (engine::VirtualCamera* cam = VirtualCameraFocus.Get())
        cam->GetGameObject().SetActive(false);
    else
        engine::Log::Warning("CameraFocus has no VirtualCameraFocus: its shots run their events and control changes only", this);
}

void CameraFocus::Focus() { StartRoutine(FocusNumerator()); }

void CameraFocus::FocusEnd() { StartRoutine(EndManulayNumerator()); }

// AddCameraAnimator ignores duplicates, so replaying a shot does not list its animator twice. With
// the default times the camera goes about 5.1 s after Focus: 0 + 0 + 5 + 0.1, plus the frames that
// the zero waits take.
engine::Routine CameraFocus::FocusNumerator() {
    // Hit shakes played during the shot should shake what the player sees.
    if (engine::VirtualCamera* cam = VirtualCameraFocus.Get())
        if (engine::Animator* animator = cam->GetGameObject().GetComponent<engine::Animator>())
            if (CameraManager* cameras = CameraManager::Instance()) cameras->AddCameraAnimator(animator);
    co_await engine::WaitSeconds(StartDelay);

    // Set before the camera comes on, so that the brain has this blend in hand at the switch.
    SetBrainBlend(BlendModeStart);
    if (engine::VirtualCamera* cam = VirtualCameraFocus.Get()) {
        cam->GetGameObject().SetActive(true);
        cam->Priority = Priority;
        GameManager* manager = GameManager::Instance();
        if (engine::Animator* player = manager ? manager->CurrentPlayer.Get() : nullptr) {
            if (FollowPlayer) cam->Follow = &player->GetNode();
            if (LookAtPlayer) cam->LookAt = &player->GetNode();
        }
    }
    if (VirtualCameraFocus.Get()) ++m_CameraShown;
    FocusHud(OffControls);
    SetPlayerControl(!OffControls);
    // A count rather than a flag, because each Focus call starts its own routine and shots can
    // overlap.
    if (OffControls) ++m_ControlHeld;
    co_await engine::WaitSeconds(StartEventDelay);

    if (!On_VirtualCameraFocus_Start.Empty()) On_VirtualCameraFocus_Start.Invoke();
    co_await engine::WaitSeconds(FocusTimer);

    SetBrainBlend(BlendModeEnd);
    co_await engine::WaitSeconds(kEndBlendLead);

    // A held shot leaves its counts raised, so deactivating this object before FocusEnd still
    // gives back the camera and control.
    if (EndManually) co_return;
    SwitchFocusCameraOff();
    co_await engine::WaitSeconds(EndEventDelay);

    // An automatic end leaves this object active, whatever DisableAtEnd says.
    FinishShot();
}

engine::Routine CameraFocus::EndManulayNumerator() {
    SwitchFocusCameraOff();
    co_await engine::WaitSeconds(EndEventDelay);

    // Must come before SetActive: deactivating first would let OnDisable find control still held
    // and hand it back even with OnControls false.
    FinishShot();
    GetGameObject().SetActive(!DisableAtEnd);
}

void CameraFocus::OnDisable() {
    // Switched off part-way: the routines end here, so nothing else would hand control back. A scene
    // being unloaded takes the player and the HUD with it.
    const bool held = m_ControlHeld > 0, shown = m_CameraShown > 0;
    // Cleared before the unloading check, so a later activation starts with no open shots.
    m_ControlHeld = 0;
    m_CameraShown = 0;
    if (GetGameObject().GetScene().IsUnloading()) return;
    if (shown) SwitchFocusCameraOff();
    if (held) {
        FocusHud(false);
        SetPlayerControl(true);
    }
}

void CameraFocus::SwitchFocusCameraOff() {
    // The guard keeps the count at zero when FocusEnd is called without an open shot.
    if (m_CameraShown > 0) --m_CameraShown;
    if (engine::VirtualCamera* cam = VirtualCameraFocus.Get()) {
        cam->GetGameObject().SetActive(false);
        cam->Priority = 0;
    }
}

void CameraFocus::FinishShot() {
    // Released before the end event, so a handler that deactivates this object does not make
    // OnDisable count this shot as interrupted.
    if (m_ControlHeld > 0) --m_ControlHeld;
    if (!On_VirtualCameraFocus_End.Empty()) On_VirtualCameraFocus_End.Invoke();
    FocusHud(!OnControls);
    SetPlayerControl(OnControls);
}

PURRVALE_REGISTER(CameraFocus) {
    type.Field("FocusTimer", &CameraFocus::FocusTimer);
    type.Field("Priority", &CameraFocus::Priority);
    type.Field("BlendModeStart", &CameraFocus::BlendModeStart);
    type.Field("BlendModeEnd", &CameraFocus::BlendModeEnd);
    type.Field("OffControls", &CameraFocus::OffControls);
    type.Field("OnControls", &CameraFocus::OnControls);
    type.Field("StartDelay", &CameraFocus::StartDelay);
    type.Field("StartEventDelay", &CameraFocus::StartEventDelay);
    type.Field("EndEventDelay", &CameraFocus::EndEventDelay);
    type.Field("EndManually", &CameraFocus::EndManually);
    type.Field("VirtualCameraFocus", &CameraFocus::VirtualCameraFocus);
    type.Field("FollowPlayer", &CameraFocus::FollowPlayer);
    type.Field("LookAtPlayer", &CameraFocus::LookAtPlayer);
    type.Field("DisableAtEnd", &CameraFocus::DisableAtEnd);
    type.Field("On_VirtualCameraFocus_Start", &CameraFocus::On_VirtualCameraFocus_Start);
    type.Field("On_VirtualCameraFocus_End", &CameraFocus::On_VirtualCameraFocus_End);
    type.Operation("Focus", &CameraFocus::Focus);
    type.Operation("FocusEnd", &CameraFocus::FocusEnd);
}

} // namespace game
