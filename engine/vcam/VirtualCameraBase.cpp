/*
 * Connects a camera component to the world's queue and to its per-frame update. Enabling registers
 * it with the service, and m_System then routes requeueing, live checks and removal; while it is
 * null those calls do nothing. Each update passes ComputeState a snap flag, which holds until one
 * update has finished since enabling or invalidation.
 */
#include "engine/vcam/VirtualCameraBase.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"
#include "engine/vcam/VirtualCameraSystem.h"
#include <cmath>

namespace engine {

VirtualCameraBase::~VirtualCameraBase() {
    // Normally gone already through OnDisable; this covers objects torn down without one.
    if (m_System) m_System->Unregister(*this);
}

const std::string& VirtualCameraBase::Name() const { return GetGameObject().Name(); }

void VirtualCameraBase::MoveToTopOfPrioritySubqueue() {
    if (m_System) m_System->Requeue(*this);
}

bool VirtualCameraBase::IsLive() const { return m_System && m_System->IsLive(*this); }

void VirtualCameraBase::OnEnable() {
    m_PreviousStateValid = false;
    if (auto* system = GetWorld().Service<VirtualCameraSystem>()) system->Register(*this);
}

void VirtualCameraBase::OnDisable() {
    if (m_System) m_System->Unregister(*this);
}

void VirtualCameraBase::UpdateCameraState(float deltaTime) {
    const bool snap = !m_PreviousStateValid;
    ComputeState(deltaTime, snap, m_State);
    m_PreviousStateValid = true;
}

float VirtualCameraBase::DampFactor(float dampTime, float deltaTime) {
    if (!(dampTime > 0.0f)) return 1.0f;
    if (!(deltaTime > 0.0f)) return 0.0f;
    // The power makes the result independent of step size: with dampTime 1, two steps of 0.5 s
    // each cover 0.9 and leave 0.1 × 0.1 = 0.01, as one step of 1 s does.
    return 1.0f - std::pow(0.01f, deltaTime / dampTime);
}

float VirtualCameraBase::HeadingOf(const Node& node) {
    const glm::vec3 forward = node.Forward();
    // Looking straight up or down leaves no horizontal direction to measure.
    if (forward.x * forward.x + forward.z * forward.z < 1e-12f) return 0.0f;
    return std::atan2(forward.x, forward.z) * Mathf::kRad2Deg;
}

PURRVALE_REGISTER(VirtualCameraBase) {
    type.Field("Priority", &VirtualCameraBase::Priority);
    type.Field("Follow", &VirtualCameraBase::Follow);
    type.Field("LookAt", &VirtualCameraBase::LookAt);
    type.Field("FieldOfView", &VirtualCameraBase::FieldOfView);
    type.Operation("MoveToTopOfPrioritySubqueue", &VirtualCameraBase::MoveToTopOfPrioritySubqueue);
}

} // namespace engine
