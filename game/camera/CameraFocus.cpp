#include "game/camera/CameraFocus.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/data/Registry.h"
#include "engine/vcam/VirtualCamera.h"
#include "game/camera/CameraManager.h"
#include "game/core/GameManager.h"

namespace game {

namespace {

/// The heads-up display's focus mode (with true it fades the HUD's controls out, with false back in).
/// The HUD belongs to the mission flow, which is built on top of the camera; it is reached through its
/// registered "UIManager" type and that type's "Focus" operation, the same entry a scene event list
/// uses, so a focus shot also runs in scenes (and builds) without a HUD.
void FocusHud(engine::World& world, bool value) {
    const engine::TypeInfo* hudType = engine::Registry::Find("UIManager");
    if (!hudType) return;
    const engine::OperationInfo* focus = hudType->FindOperation("Focus", engine::ArgKind::Bool);
    if (!focus) return;
    for (const auto& scene : world.Scenes()) {
        if (!scene->IsLive() || scene->IsUnloading()) continue;
        for (const auto& object : scene->Objects()) {
            if (!object->ActiveInHierarchy() || object->IsDestroyPending()) continue;
            for (const auto& component : object->Components()) {
                if (component->IsDestroyPending() || !component->Type() || !component->Type()->IsA(*hudType)) continue;
                engine::Argument argument;
                argument.kind = engine::ArgKind::Bool;
                argument.boolValue = value;
                focus->Call(*component, argument);
                return;
            }
        }
    }
}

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

engine::Routine CameraFocus::FocusNumerator() {
    // Hit shakes played during the shot should shake what the player sees.
    if (engine::VirtualCamera* cam = VirtualCameraFocus.Get())
        if (engine::Animator* animator = cam->GetGameObject().GetComponent<engine::Animator>())
            if (CameraManager* cameras = CameraManager::Instance()) cameras->AddCameraAnimator(animator);
    co_await engine::WaitSeconds(StartDelay);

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
    FocusHud(GetWorld(), OffControls);
    SetPlayerControl(!OffControls);
    co_await engine::WaitSeconds(StartEventDelay);

    if (!On_VirtualCameraFocus_Start.Empty()) On_VirtualCameraFocus_Start.Invoke();
    co_await engine::WaitSeconds(FocusTimer);

    SetBrainBlend(BlendModeEnd);
    co_await engine::WaitSeconds(kEndBlendLead);

    if (EndManually) co_return;
    SwitchFocusCameraOff();
    co_await engine::WaitSeconds(EndEventDelay);

    // An automatic end leaves this object active, whatever DisableAtEnd says.
    FinishShot();
}

engine::Routine CameraFocus::EndManulayNumerator() {
    SwitchFocusCameraOff();
    co_await engine::WaitSeconds(EndEventDelay);

    FinishShot();
    GetGameObject().SetActive(!DisableAtEnd);
}

void CameraFocus::SwitchFocusCameraOff() {
    if (engine::VirtualCamera* cam = VirtualCameraFocus.Get()) {
        cam->GetGameObject().SetActive(false);
        cam->Priority = 0;
    }
}

void CameraFocus::FinishShot() {
    if (!On_VirtualCameraFocus_End.Empty()) On_VirtualCameraFocus_End.Invoke();
    FocusHud(GetWorld(), !OnControls);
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
