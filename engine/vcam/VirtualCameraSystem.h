// The world's virtual-camera service: the priority queue of enabled cameras, their per-frame update and the brains that show them.
#pragma once
#include "engine/core/System.h"
#include <cstdint>
#include <vector>

namespace engine {

class CameraBrain;
class VirtualCameraBase;
class World;

/// Made once by the application, after the world and before scenes load:
///
///     VirtualCameraSystem vcams(world);   // adds itself as a system and as the service
///
/// Cameras and brains enabled before it exists are picked up by the constructor. Each frame, in the
/// late phase (after every LateUpdate, before drawing), it
///   1. re-queues cameras whose Priority changed since they were queued (they become the most recent),
///   2. sorts the queue: higher priority first, ties most recent activation first,
///   3. updates every queued camera once, with the first brain's delta (scaled unless that brain
///      ignores time scale; the scaled frame delta when there is no brain),
///   4. lets every brain pick the head of the queue, blend, and place its node.
/// Nothing here allocates once the queue and brain lists have reached their size.
class VirtualCameraSystem : public System {
public:
    explicit VirtualCameraSystem(World& world);
    ~VirtualCameraSystem() override;
    VirtualCameraSystem(const VirtualCameraSystem&) = delete;
    VirtualCameraSystem& operator=(const VirtualCameraSystem&) = delete;

    void LateFrame(World& world) override;

    /// Queued cameras, best first as of the last sort (registration outside the frame update sorts
    /// too). Priorities changed since the last update still count with their old value.
    const std::vector<VirtualCameraBase*>& Queue() const { return m_Cameras; }
    /// The camera brains show: the best queued camera, or null when none is queued.
    VirtualCameraBase* Head() const;
    const std::vector<CameraBrain*>& Brains() const { return m_Brains; }
    /// True when some brain shows `camera`, alone or in a blend.
    bool IsLive(const VirtualCameraBase& camera) const;

    // Called by the components themselves.
    void Register(VirtualCameraBase& camera);
    void Unregister(VirtualCameraBase& camera);
    /// A fresh activation number for `camera`: it leads its priority group.
    void Requeue(VirtualCameraBase& camera);
    void Register(CameraBrain& brain);
    void Unregister(CameraBrain& brain);

private:
    void Sort();
    void Compact();

    World& m_World;
    std::vector<VirtualCameraBase*> m_Cameras;
    std::vector<CameraBrain*> m_Brains;
    uint64_t m_NextSequence = 1;
    bool m_Updating = false;   // entries removed meanwhile are nulled, then compacted
    bool m_HasHoles = false;
};

} // namespace engine
