/*
 * Passes a component's requests on to the world of its object: enable and disable messages,
 * routines and delayed calls. A call by name is first resolved to a registered operation, whose
 * pointer then identifies it when it is cancelled or looked up. The world is reached through
 * m_GameObject, so routines and calls need an attached component.
 */
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/core/reflect/Registry.h"

namespace engine {

Component::~Component() = default;

Node& Component::GetNode() const { return m_GameObject->GetNode(); }
World& Component::GetWorld() const { return m_GameObject->GetWorld(); }

void Component::SetEnabled(bool enabled) {
    if (m_Enabled == enabled) return;
    m_Enabled = enabled;
    // On an unattached or inactive object only the flag changes; GameObject::RefreshActivity reads
    // it on activation.
    if (!m_GameObject || !m_GameObject->ActiveInHierarchy()) return;
    if (enabled) {
        // During activation an earlier component's Awake can enable this one before its turn, so
        // Awake must run here first. The flag is set before the call, so toggling inside Awake
        // does not run it twice.
        if (!m_Awoken) {
            m_Awoken = true;
            Awake();
        }
        GetWorld().SendEnable(*this);
    } else {
        GetWorld().SendDisable(*this);
    }
}

bool Component::IsActiveAndEnabled() const { return m_Enabled && m_GameObject && m_GameObject->ActiveInHierarchy(); }

RoutineId Component::StartRoutine(Routine routine) { return GetWorld().StartRoutine(*this, std::move(routine)); }
void Component::StopRoutine(RoutineId id) { GetWorld().StopRoutine(*this, id); }
void Component::StopAllRoutines() { GetWorld().StopRoutines(*this); }

namespace {
// Null for a component without a registered type as well as for an unknown name.
const OperationInfo* FindCallable(const Component& c, std::string_view name) {
    const TypeInfo* type = c.Type();
    return type ? type->FindOperation(name, ArgKind::None) : nullptr;
}
} // namespace

bool Component::Invoke(std::string_view name, float delay) { return InvokeRepeating(name, delay, 0.0f); }

bool Component::InvokeRepeating(std::string_view name, float delay, float repeatRate) {
    const OperationInfo* op = FindCallable(*this, name);
    if (!op) {
        Log::Error("Trying to Invoke method: " + (m_Type ? m_Type->Name() : std::string("?")) + "." + std::string(name) +
                       " couldn't be called.",
                   this);
        return false;
    }
    GetWorld().ScheduleCall(*this, *op, delay, repeatRate);
    return true;
}

void Component::CancelInvoke(std::string_view name) {
    if (const OperationInfo* op = FindCallable(*this, name)) GetWorld().CancelCalls(*this, op);
}

void Component::CancelInvoke() { GetWorld().CancelCalls(*this, nullptr); }

bool Component::IsInvoking(std::string_view name) const {
    const OperationInfo* op = FindCallable(*this, name);
    return op && GetWorld().HasCall(*this, op);
}

} // namespace engine
