/*
 * Keeps the camera queue and runs the per-frame update over it. Registration links a component to
 * the system through its m_System pointer, and LateFrame renumbers and sorts the queue, then
 * updates the cameras before the brains so that brains work from this frame's shots. m_Updating
 * marks that walk: while it is set, removals leave nulls and additions wait unsorted at the end,
 * and Compact and Sort tidy up afterwards.
 */
#include "engine/vcam/VirtualCameraSystem.h"
#include "engine/core/World.h"
#include "engine/vcam/CameraBrain.h"
#include "engine/vcam/VirtualCameraBase.h"
#include <algorithm>

namespace engine {

namespace {
// Queue order: higher priority first, then the most recent activation.
bool Before(const VirtualCameraBase* a, const VirtualCameraBase* b, int priorityA, int priorityB) {
    if (priorityA != priorityB) return priorityA > priorityB;
    return a->Sequence() > b->Sequence();
}
} // namespace

VirtualCameraSystem::VirtualCameraSystem(World& world) : m_World(world) {
    m_Cameras.reserve(32);
    m_Brains.reserve(4);
    m_World.AddSystem(*this);
    m_World.SetService<VirtualCameraSystem>(this);
    // Components enabled before the service existed had nobody to register with.
    std::vector<VirtualCameraBase*> cameras;
    m_World.FindObjectsOfType(cameras);
    for (VirtualCameraBase* c : cameras)
        if (c->IsActiveAndEnabled() && !c->IsDestroyPending()) Register(*c);
    std::vector<CameraBrain*> brains;
    m_World.FindObjectsOfType(brains);
    for (CameraBrain* b : brains)
        if (b->IsActiveAndEnabled() && !b->IsDestroyPending()) Register(*b);
}

VirtualCameraSystem::~VirtualCameraSystem() {
    // Components may outlive the system, and their destructors and OnDisable call through this
    // pointer.
    for (VirtualCameraBase* c : m_Cameras)
        if (c) c->m_System = nullptr;
    for (CameraBrain* b : m_Brains)
        if (b) b->m_System = nullptr;
    m_World.RemoveSystem(*this);
    // The service slot is cleared only if it still names this system, so a replacement set
    // meanwhile stays in place.
    if (m_World.Service<VirtualCameraSystem>() == this) m_World.SetService<VirtualCameraSystem>(nullptr);
}

VirtualCameraBase* VirtualCameraSystem::Head() const {
    VirtualCameraBase* best = nullptr;
    // A full scan rather than the front entry, because during the walk the front may be null and a
    // better camera may have just joined at the end.
    for (VirtualCameraBase* c : m_Cameras) {
        if (!c) continue;
        if (!best || Before(c, best, c->m_QueuedPriority, best->m_QueuedPriority)) best = c;
    }
    return best;
}

bool VirtualCameraSystem::IsLive(const VirtualCameraBase& camera) const {
    for (const CameraBrain* b : m_Brains)
        if (b && b->IsLive(camera)) return true;
    return false;
}

void VirtualCameraSystem::Register(VirtualCameraBase& camera) {
    if (camera.m_System == this) return;
    // Leaving the old system first keeps a camera in one queue at a time; it also resets the
    // sequence, which is assigned afresh below.
    if (camera.m_System) camera.m_System->Unregister(camera);
    camera.m_System = this;
    camera.m_Sequence = m_NextSequence++;
    // The queue sorts by this copy, not by Priority itself, so a direct write to the public field
    // cannot disturb the order before LateFrame picks it up.
    camera.m_QueuedPriority = camera.Priority;
    m_Cameras.push_back(&camera);
    if (!m_Updating) Sort();
}

void VirtualCameraSystem::Unregister(VirtualCameraBase& camera) {
    if (camera.m_System != this) return;
    camera.m_System = nullptr;
    camera.m_Sequence = 0;
    auto it = std::find(m_Cameras.begin(), m_Cameras.end(), &camera);
    if (it == m_Cameras.end()) return;
    // Erasing here would shift later entries under the index loop in LateFrame and make it skip
    // one.
    if (m_Updating) {
        *it = nullptr;
        m_HasHoles = true;
    } else {
        m_Cameras.erase(it);
    }
}

void VirtualCameraSystem::Requeue(VirtualCameraBase& camera) {
    if (camera.m_System != this) return;
    camera.m_Sequence = m_NextSequence++;
    camera.m_QueuedPriority = camera.Priority;
    if (!m_Updating) Sort();
}

void VirtualCameraSystem::Register(CameraBrain& brain) {
    if (brain.m_System == this) return;
    if (brain.m_System) brain.m_System->Unregister(brain);
    brain.m_System = this;
    m_Brains.push_back(&brain);
}

void VirtualCameraSystem::Unregister(CameraBrain& brain) {
    if (brain.m_System != this) return;
    brain.m_System = nullptr;
    auto it = std::find(m_Brains.begin(), m_Brains.end(), &brain);
    if (it == m_Brains.end()) return;
    if (m_Updating) {
        *it = nullptr;
        m_HasHoles = true;
    } else {
        m_Brains.erase(it);
    }
}

void VirtualCameraSystem::Sort() {
    // Stable, in place and without allocating; the queue is short and nearly sorted.
    for (size_t i = 1; i < m_Cameras.size(); ++i) {
        VirtualCameraBase* c = m_Cameras[i];
        size_t j = i;
        // Sequence numbers are unique among queued cameras, so equal priorities still have a
        // definite order: priorities 10, 10, 20 with sequences 1, 2, 3 sort to 3, 2, 1.
        while (j > 0 && Before(c, m_Cameras[j - 1], c->m_QueuedPriority, m_Cameras[j - 1]->m_QueuedPriority)) {
            m_Cameras[j] = m_Cameras[j - 1];
            --j;
        }
        m_Cameras[j] = c;
    }
}

void VirtualCameraSystem::Compact() {
    if (!m_HasHoles) return;
    std::erase(m_Cameras, nullptr);
    std::erase(m_Brains, nullptr);
    m_HasHoles = false;
}

void VirtualCameraSystem::LateFrame(World& world) {
    // Numbered first and sorted once: sorting inside the walk would reorder what it walks.
    for (VirtualCameraBase* c : m_Cameras) {
        // No null check is needed: holes arise only during the walk, and Compact removes them
        // before it ends.
        if (c->Priority == c->m_QueuedPriority) continue;
        c->m_Sequence = m_NextSequence++;
        c->m_QueuedPriority = c->Priority;
    }
    Sort();

    CameraBrain* lead = m_Brains.empty() ? nullptr : m_Brains.front();
    const float deltaTime = lead ? lead->DeltaTime() : world.GetClock().FrameDeltaTime();

    // Cameras and brains enabled from inside the walk join after it; those disabled are nulled.
    m_Updating = true;
    // The count is taken up front and entries are read by index, since a registration during the
    // walk can grow the vector and move its storage.
    const size_t cameraCount = m_Cameras.size();
    for (size_t i = 0; i < cameraCount; ++i)
        if (VirtualCameraBase* c = m_Cameras[i]) c->UpdateCameraState(deltaTime);
    const size_t brainCount = m_Brains.size();
    for (size_t i = 0; i < brainCount; ++i)
        if (CameraBrain* b = m_Brains[i]) b->UpdateBrain(*this);
    m_Updating = false;
    Compact();
    // Places cameras that registered or requeued during the walk, when sorting was held back.
    Sort();
}

} // namespace engine
