// What every virtual camera shares: its place in the shot queue (priority), follow and look-at targets, lens, and the shot it computes each frame.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/data/FieldCodecs.h"
#include "engine/vcam/CameraState.h"
#include <cstdint>

namespace engine {

class Node;
class VirtualCameraSystem;

/// How a follow offset (or a free-look heading) is turned before it is added to the target's position.
enum class CameraBinding : uint8_t {
    /// World axes: heading 0 looks along +Z whatever the target does.
    WorldSpace,
    /// The target's heading about world up (its pitch and roll are ignored): the camera stays behind it.
    LockToTargetWithWorldUp,
};

template <>
struct EnumNames<CameraBinding> {
    static constexpr std::array<std::string_view, 2> names{"WorldSpace", "LockToTargetWithWorldUp"};
};

/// A virtual camera is a shot, not a renderer: the brain on the rendering camera shows the enabled
/// camera of highest Priority (ties: the one enabled, or re-prioritised, most recently) and blends
/// between them. Cameras join the world's queue in OnEnable and leave it in OnDisable through the
/// VirtualCameraSystem service; without that service they do nothing. A subclass overriding OnEnable
/// or OnDisable must call these.
///
/// Designer fields (all public, game code writes them directly):
///   "Priority"    int, 10. A change is noticed at the next camera update and re-queues the camera as
///                 the most recent among its equals.
///   "Follow"      node the camera moves with (null: it stays where its own node is).
///   "LookAt"      node the camera aims at (null: it keeps its own node's rotation).
///   "FieldOfView" vertical lens angle in degrees, 40.
class VirtualCameraBase : public Component {
public:
    int Priority = 10;
    Ref<Node> Follow;
    Ref<Node> LookAt;
    float FieldOfView = 40.0f;

    ~VirtualCameraBase() override;

    /// The shot of the last update, shake included.
    const CameraState& State() const { return m_State; }
    /// The camera's object name: what custom blends match.
    const std::string& Name() const;

    /// Takes the lead among cameras of the same priority, as if it had just been enabled.
    void MoveToTopOfPrioritySubqueue();
    /// Activation order: larger is more recent; 0 while not queued.
    uint64_t Sequence() const { return m_Sequence; }
    bool IsQueued() const { return m_System != nullptr; }
    /// True when a brain shows this camera, alone or as part of a blend.
    bool IsLive() const;

    /// Forgets the motion history so the next update jumps straight to the target (no damping).
    void InvalidatePreviousState() { m_PreviousStateValid = false; }
    bool PreviousStateIsValid() const { return m_PreviousStateValid; }

    /// Brings the shot up to date; the system calls it once per frame with the brain's delta.
    void UpdateCameraState(float deltaTime);

    void OnEnable() override;
    void OnDisable() override;

protected:
    /// Computes this frame's shot into State (shake included). `snap`: no usable history, jump to the
    /// target instead of damping toward it.
    virtual void ComputeState(float deltaTime, bool snap, CameraState& state) = 0;

    /// Share of the remaining distance to cover this step when `dampTime` seconds bring a follower to
    /// within 1% of a still target: 1 - 0.01^(dt / dampTime). No damping time: 1; no time: 0.
    static float DampFactor(float dampTime, float deltaTime);
    /// Heading of a node's forward about world up, degrees (0 along +Z, 90 along +X).
    static float HeadingOf(const Node& node);

private:
    friend class VirtualCameraSystem;
    VirtualCameraSystem* m_System = nullptr;
    uint64_t m_Sequence = 0;
    int m_QueuedPriority = 0;
    bool m_PreviousStateValid = false;
    CameraState m_State;
};

} // namespace engine
