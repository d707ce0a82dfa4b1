// Base of every behaviour attached to a scene object: lifecycle hooks, timed routines and delayed calls.
#pragma once
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include <cstdint>
#include <string_view>

namespace engine {

class GameObject;
class Node;
class World;
class TypeInfo;
struct OperationInfo;

/// The hooks a component may override. The world calls each hook once; a component that has not
/// overridden a per-frame hook drops out of that list after the first call, so it costs nothing.
class Component : public Object {
public:
    ~Component() override;

    GameObject& GetGameObject() const { return *m_GameObject; }
    Node& GetNode() const;
    World& GetWorld() const;
    /// The registered type of this component (null for unregistered test types).
    const TypeInfo* Type() const { return m_Type; }

    bool Enabled() const { return m_Enabled; }
    /// Switches the component on or off; sends enable/disable while its object is active.
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const;
    bool HasStarted() const { return m_Started; }

    // Lifecycle, in the order the world calls them (see World).
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() { m_DefaultHooks |= kFixedUpdateHook; }
    virtual void Update() { m_DefaultHooks |= kUpdateHook; }
    virtual void LateUpdate() { m_DefaultHooks |= kLateUpdateHook; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    // Physics contacts; `other` is the collider component of the other object.
    virtual void OnTriggerEnter(Component& other) {}
    virtual void OnTriggerExit(Component& other) {}
    virtual void OnCollisionEnter(Component& other) {}
    /// Root motion: called after animation evaluation on the animated object's components. A type
    /// that overrides it takes over applying root motion from the animation layer.
    virtual void OnAnimatorMove() { m_DefaultHooks |= kAnimatorMoveHook; }
    /// False once OnAnimatorMove has been called and found not overridden.
    bool MayHandleRootMotion() const { return !(m_DefaultHooks & kAnimatorMoveHook); }

    /// Starts a routine owned by this component; it runs at once up to its first wait.
    RoutineId StartRoutine(Routine routine);
    void StopRoutine(RoutineId id);
    /// Stops every routine started on this component (not those of its neighbours).
    void StopAllRoutines();

    /// Calls the registered operation `name` (no argument) after `delay` seconds of game time.
    /// Returns false and logs an error when the type has no such operation.
    bool Invoke(std::string_view name, float delay);
    bool InvokeRepeating(std::string_view name, float delay, float repeatRate);
    void CancelInvoke(std::string_view name);
    void CancelInvoke();
    bool IsInvoking(std::string_view name) const;

protected:
    Component() = default;

private:
    friend class GameObject;
    friend class World;
    friend class TypeInfo;
    static constexpr uint8_t kUpdateHook = 1, kFixedUpdateHook = 2, kLateUpdateHook = 4,
                             kAnimatorMoveHook = 8;

    GameObject* m_GameObject = nullptr;
    const TypeInfo* m_Type = nullptr;
    bool m_Enabled = true;
    bool m_Awoken = false;
    bool m_Started = false;
    bool m_StartQueued = false;
    bool m_Listed = false;          // in the world's per-frame lists
    uint8_t m_DefaultHooks = 0;     // hooks found not overridden
    int32_t m_UpdateSlot = -1;
    int32_t m_FixedSlot = -1;
    int32_t m_LateSlot = -1;
};

} // namespace engine
