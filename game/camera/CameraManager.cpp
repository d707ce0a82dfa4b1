#include "game/camera/CameraManager.h"
#include "engine/core/World.h"
#include "engine/data/Registry.h"
#include "engine/vcam/VirtualCameraBase.h" // CameraBrain.h uses it inline
#include "engine/vcam/CameraBrain.h"

namespace game {

engine::Ref<CameraManager> CameraManager::s_Instance;

CameraManager* CameraManager::Instance() {
    CameraManager* stored = s_Instance.Get();
    if (stored && !stored->IsDestroyPending()) return stored;
    engine::World* world = engine::World::Current();
    CameraManager* found = world ? world->FindObjectOfType<CameraManager>() : nullptr;
    s_Instance = found;
    return found;
}

void CameraManager::Awake() {
    if (!Instance()) s_Instance = this;
}

void CameraManager::CameraTargetChange(int index) { m_TargetIndex = index; }

engine::Node* CameraManager::CameraBrainNode() const {
    engine::CameraBrain* brain = CameraBrain.Get();
    return brain ? &brain->GetNode() : nullptr;
}

PURRVALE_REGISTER(CameraManager) {
    type.Field("CameraBrain", &CameraManager::CameraBrain);
    type.Operation("CameraTargetChange", &CameraManager::CameraTargetChange);
}

} // namespace game
