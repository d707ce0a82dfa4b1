/*
 * Runs the frame and owns what it works on: scenes, component lists, routines, delayed calls and
 * pending destroys. Hooks called during a walk may add, stop or destroy entries, so changes are
 * mostly flagged, nulled or queued and cleaned up at set points. m_InFrame picks the path: during
 * a frame Destroy and Unload leave the work to ProcessDestroys and FinishUnloads, outside one they
 * do it at once. A component passes through Awake, OnEnable and Start, in that order, before its
 * update hooks run.
 */
#include "engine/core/World.h"
#include "engine/core/Log.h"
#include "engine/core/reflect/Registry.h"
#include <algorithm>

namespace engine {

namespace {
// Waits are written in float seconds and game time sums frame deltas: a wait that lands on a frame
// boundary must not slip a frame through rounding.
constexpr double kTimeTolerance = 1e-6;

std::vector<World*>& LiveWorlds() {
    static std::vector<World*> worlds;
    return worlds;
}
} // namespace

World* World::Current() { return LiveWorlds().empty() ? nullptr : LiveWorlds().back(); }

World::World() {
    LiveWorlds().push_back(this);
    m_Scenes.push_back(std::make_unique<Scene>(*this, "Base"));
    // The base scene is live from the start, so objects created in it activate at once; those in a
    // CreateScene scene wait for Activate.
    m_Scenes.front()->m_Live = true;
    m_UpdateList.reserve(1024);
    m_FixedList.reserve(256);
    m_LateList.reserve(256);
    m_StartQueue.reserve(256);
    m_Routines.reserve(256);
    m_Calls.reserve(64);
    m_Destroys.reserve(64);
}

void World::DestroyAllScenes() {
    while (m_Scenes.size() > 1) {
        m_Scenes.back()->m_Unloading = true;
        FinishUnloads();
    }
    Scene& base = BaseScene();
    while (!base.Roots().empty()) DestroyObjectNow(*base.Roots().back());
}

World::~World() {
    // Destroy steps run first, while this world is still in LiveWorlds and its lists exist, so
    // OnDestroy code can still use it.
    DestroyAllScenes();
    for (RoutineTask* task : m_Routines) FreeTask(task);
    m_Routines.clear();
    m_Scenes.clear();
    std::erase(LiveWorlds(), this);
}

// ---------------------------------------------------------------- scenes

Scene& World::CreateScene(std::string name) {
    m_Scenes.push_back(std::make_unique<Scene>(*this, std::move(name)));
    return *m_Scenes.back();
}

void World::Activate(Scene& scene) {
    if (scene.m_Live) return;
    scene.m_Live = true;
    // All objects are marked live before the first root activates, so early creation steps find
    // the rest of the scene live too.
    for (auto& object : scene.m_Objects) object->m_Live = true;
    // Copy the roots: creation steps may add objects to the scene.
    std::vector<GameObject*> roots = scene.m_Roots;
    for (GameObject* root : roots) root->RefreshActivity(true);
}

// For a scene that never went live: ~Scene deletes its objects without OnDestroy. A live scene has
// to go through Unload.
void World::Discard(Scene& scene) {
    if (scene.m_Live || &scene == &BaseScene()) return;
    auto it = std::find_if(m_Scenes.begin(), m_Scenes.end(), [&](auto& s) { return s.get() == &scene; });
    if (it != m_Scenes.end()) m_Scenes.erase(it);
}

// `root` must be a root of `staging`, which must own the whole subtree: m_Parent is not reset when
// `parent` is null, and Take returns null for an object the scene doesn't hold.
void World::Adopt(Scene& staging, GameObject& root, Scene& target, GameObject* parent, const glm::vec3& position,
                  const glm::quat& rotation) {
    std::vector<GameObject*> subtree{&root};
    // The list grows while it is walked, hence the index. Parents end up before their children.
    for (size_t i = 0; i < subtree.size(); ++i)
        for (Node* child : subtree[i]->m_Node.Children()) subtree.push_back(&child->GetGameObject());
    staging.RemoveRoot(&root);
    for (GameObject* o : subtree) {
        std::unique_ptr<GameObject> owned = staging.Take(o);
        o->m_Scene = &target;
        o->m_Live = target.m_Live;
        target.Adopt(std::move(owned));
    }
    if (parent) {
        root.m_Node.m_Parent = &parent->m_Node;
        parent->m_Node.m_Children.push_back(&root.m_Node);
    } else {
        target.AddRoot(&root);
    }
    root.m_Node.m_Dirty = false;
    root.m_Node.MarkDirty();
    // Placed before activation, so code that activation runs sees the final position.
    root.m_Node.SetPositionAndRotation(position, rotation);
    if (target.m_Live) root.RefreshActivity(parent ? parent->ActiveInHierarchy() : true);
}

bool World::Unload(std::string_view name) {
    Scene* scene = FindScene(name);
    if (!scene || scene == &BaseScene() || !scene->m_Live) return false;
    // The mark alone hides the scene from look-ups. During a frame its objects live on until
    // FinishUnloads, after drawing.
    scene->m_Unloading = true;
    if (m_ActiveScene == scene) m_ActiveScene = nullptr;
    if (!m_InFrame) FinishUnloads();
    return true;
}

Scene* World::FindScene(std::string_view name) const {
    for (auto& scene : m_Scenes)
        if (scene->Name() == name && !scene->m_Unloading) return scene.get();
    return nullptr;
}

void World::FinishUnloads() {
    // Starting at 1 spares the base scene. After an erase `i` stays, because the next scene has
    // moved into that place.
    for (size_t i = 1; i < m_Scenes.size();) {
        Scene& scene = *m_Scenes[i];
        if (!scene.m_Unloading) {
            ++i;
            continue;
        }
        while (!scene.m_Roots.empty()) DestroyObjectNow(*scene.m_Roots.back());
        if (m_ActiveScene == &scene) m_ActiveScene = nullptr;
        m_Scenes.erase(m_Scenes.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

GameObject* World::Find(std::string_view path) const {
    for (auto& scene : m_Scenes) {
        // Inactive objects are found here, unlike in FindWithTag.
        if (!scene->IsLive() || scene->IsUnloading()) continue;
        if (GameObject* object = scene->Find(path)) return object;
    }
    return nullptr;
}

GameObject* World::FindWithTag(std::string_view tag) const {
    for (auto& scene : m_Scenes) {
        if (!scene->IsLive() || scene->IsUnloading()) continue;
        // With several matches the pick follows Objects(), whose order can change: Scene::Take
        // fills a gap with the last object.
        for (auto& object : scene->Objects())
            if (object->ActiveInHierarchy() && !object->IsDestroyPending() && object->Tag() == tag) return object.get();
    }
    return nullptr;
}

// ---------------------------------------------------------------- services and systems

void World::RemoveSystem(System& system) { std::erase(m_Systems, &system); }

void World::SetServiceSlot(const void* key, void* service) {
    // One entry per key, replaced in place. A stored null reads back the same as an unknown key.
    for (auto& entry : m_Services) {
        if (entry.first == key) {
            entry.second = service;
            return;
        }
    }
    m_Services.emplace_back(key, service);
}

void* World::ServiceSlot(const void* key) const {
    for (auto& entry : m_Services)
        if (entry.first == key) return entry.second;
    return nullptr;
}

// ---------------------------------------------------------------- lifecycle lists

void World::AddToList(List& list, int32_t& slot, Component* c) {
    // A negative slot means not listed; otherwise it is the component's index, which spares
    // RemoveFromList a search.
    if (slot >= 0) return;
    slot = static_cast<int32_t>(list.size());
    list.push_back(c);
}

void World::RemoveFromList(List& list, int32_t& slot) {
    if (slot < 0) return;
    list[static_cast<size_t>(slot)] = nullptr; // compacted at the end of the frame
    slot = -1;
}

// Closes the gaps and rewrites the slots, keeping the order: [A, null, B] becomes [A, B] and B's
// slot goes from 2 to 1. Must not run during a RunList walk, which goes by index.
void World::Compact(List& list, int32_t Component::*slot) {
    size_t out = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        Component* c = list[i];
        if (!c) continue;
        c->*slot = static_cast<int32_t>(out);
        list[out++] = c;
    }
    list.resize(out);
}

void World::SendEnable(Component& c) {
    // Keeps OnEnable and OnDisable paired: a second enable with no disable between does nothing.
    if (c.m_Listed) return;
    c.m_Listed = true;
    if (!(c.m_DefaultHooks & Component::kUpdateHook)) AddToList(m_UpdateList, c.m_UpdateSlot, &c);
    if (!(c.m_DefaultHooks & Component::kFixedUpdateHook)) AddToList(m_FixedList, c.m_FixedSlot, &c);
    if (!(c.m_DefaultHooks & Component::kLateUpdateHook)) AddToList(m_LateList, c.m_LateSlot, &c);
    if (!c.m_Started && !c.m_StartQueued) {
        c.m_StartQueued = true;
        m_StartQueue.emplace_back(&c);
    }
    // Called last, so an OnEnable that disables its own component finds the slots filled and can
    // clear them.
    c.OnEnable();
}

void World::SendDisable(Component& c) {
    if (!c.m_Listed) return;
    c.m_Listed = false;
    RemoveFromList(m_UpdateList, c.m_UpdateSlot);
    RemoveFromList(m_FixedList, c.m_FixedSlot);
    RemoveFromList(m_LateList, c.m_LateSlot);
    c.OnDisable();
}

void World::OnComponentAttached(Component& c) {
    GameObject& object = c.GetGameObject();
    if (!object.m_ActiveInHierarchy) return;
    if (!c.m_Awoken) {
        c.m_Awoken = true;
        // Copied out now, since `c` can't be read once Awake has freed it.
        const uint32_t index = c.HandleIndex(), generation = c.HandleGeneration();
        c.Awake();
        // Awake may destroy its own object (a second copy of a single instance); outside a frame that
        // frees it at once, and there is nothing left to enable.
        if (Object::Lookup(index, generation) != &c) return;
    }
    // Tested afresh: Awake may have disabled the component, deactivated its object or asked for
    // its destruction.
    if (c.m_Enabled && object.m_ActiveInHierarchy && !c.IsDestroyPending()) SendEnable(c);
}

void World::RunStarts() {
    // Starts may enable more components; those join the queue and start in this same pass.
    for (size_t i = 0; i < m_StartQueue.size(); ++i) {
        Component* c = m_StartQueue[i].Get();
        if (!c) continue;
        // Cleared even when the start is skipped, so a component disabled before its turn is
        // queued again by its next SendEnable.
        c->m_StartQueued = false;
        if (c->m_Started || !c->IsActiveAndEnabled() || c->IsDestroyPending()) continue;
        // Set before the call, so a disable and enable inside Start doesn't queue a second one.
        c->m_Started = true;
        c->Start();
    }
    m_StartQueue.clear();
}

void World::RunList(List& list, int32_t Component::*slot, void (Component::*hook)(), uint8_t defaultBit) {
    // Entries added during the walk wait for the next frame; removed ones are nulled, never erased.
    const size_t count = list.size();
    for (size_t i = 0; i < count; ++i) {
        Component* c = list[i];
        // A component enabled by a delayed call is listed by now but not started; it misses this
        // frame's Update and starts in the next frame.
        if (!c || !c->m_Started) continue;
        (c->*hook)();
        // A hook whose default bit is set by now leaves the list. `c` is still there, as Destroy
        // only queues during a frame; if the hook disabled it, the slot is -1 and nothing happens.
        if (c->m_DefaultHooks & defaultBit) RemoveFromList(list, c->*slot);
    }
}

// ---------------------------------------------------------------- the frame

void World::Frame(double unscaledDelta) {
    m_InFrame = true;
    m_Clock.BeginFrame(unscaledDelta);
    Log::SetFrame(m_Clock.FrameCount());
    for (System* s : m_Systems) s->BeginFrame(*this);

    RunStarts();
    // Runs as often as the clock asks. The RunStarts at the end lets components enabled in one
    // step start before the next FixedUpdate.
    while (m_Clock.BeginPhysicsStep()) {
        RunList(m_FixedList, &Component::m_FixedSlot, &Component::FixedUpdate, Component::kFixedUpdateHook);
        for (System* s : m_Systems) s->FixedStep(*this);
        ResumeRoutines(WaitKind::PhysicsStep);
        m_Clock.EndPhysicsStep();
        RunStarts();
    }

    for (System* s : m_Systems) s->PointerEvents(*this);
    RunStarts();
    RunDelayedCalls();
    RunList(m_UpdateList, &Component::m_UpdateSlot, &Component::Update, Component::kUpdateHook);
    ResumeRoutines(WaitKind::NextFrame);

    for (System* s : m_Systems) s->Animate(*this);
    RunList(m_LateList, &Component::m_LateSlot, &Component::LateUpdate, Component::kLateUpdateHook);
    for (System* s : m_Systems) s->LateFrame(*this);

    // Comes before Render, so destroyed objects are gone when drawing starts. One destroyed during
    // Render or EndFrame waits for the next frame's pass.
    ProcessDestroys();
    for (System* s : m_Systems) s->Render(*this);

    FinishUnloads();
    for (System* s : m_Systems) s->EndFrame(*this);
    Compact(m_UpdateList, &Component::m_UpdateSlot);
    Compact(m_FixedList, &Component::m_FixedSlot);
    Compact(m_LateList, &Component::m_LateSlot);
    m_InFrame = false;
}

// ---------------------------------------------------------------- routines

RoutineId World::StartRoutine(Component& owner, Routine routine) {
    // Release stops the Routine's destructor from destroying the coroutine; from here the task, or
    // the early exit below, must do it. A return of 0 means nothing was started.
    Routine::Handle handle = routine.Release();
    if (!handle) return 0;
    if (!owner.GetGameObject().ActiveInHierarchy() || owner.IsDestroyPending()) {
        Log::Error("Routine couldn't be started because the object is inactive", &owner);
        handle.destroy();
        return 0;
    }
    auto* task = new RoutineTask;
    task->world = this;
    task->owner = &owner;
    task->id = m_NextRoutineId++;
    task->root = handle;
    task->leaf = handle;
    handle.promise().task = task;
    m_Routines.push_back(task);
    Resume(*task); // the body runs at once up to its first wait
    // The task still exists even if the body has ended or stopped itself, because only a later
    // sweep frees it.
    return task->id;
}

void World::Resume(RoutineTask& task) {
    // While set, ResumeRoutines and StopRoutines leave the task alone: a coroutine that is
    // executing may be neither resumed nor destroyed.
    task.running = true;
    task.wait = WaitKind::None;
    task.leaf.resume();
    task.running = false;
}

void World::FreeTask(RoutineTask* task) {
    if (task->root) task->root.destroy(); // destroys awaited sub-routines with it
    task->root = {};
    delete task;
}

void World::ResumeRoutines(WaitKind kind) {
    const uint64_t frame = m_Clock.FrameCount();
    const double time = m_Clock.Time();
    const double realtime = m_Clock.UnscaledTime();
    const size_t count = m_Routines.size(); // routines started now ran their first part already
    for (size_t i = 0; i < count; ++i) {
        RoutineTask* task = m_Routines[i];
        if (task->finished || task->stopRequested || task->running) continue;
        bool due = false;
        switch (task->wait) {
        // The frame test keeps a wait issued earlier in this frame from ending in it, so
        // WaitSeconds(0) still takes one frame.
        case WaitKind::NextFrame: due = kind == WaitKind::NextFrame && frame > task->issuedFrame; break;
        // A 0.5 s wait issued at 2.0 is due at 2.5; a frame at 2.4999995 resumes it, since the
        // tolerance lifts that to 2.5000005.
        case WaitKind::Seconds: due = kind == WaitKind::NextFrame && frame > task->issuedFrame && time + kTimeTolerance >= task->resumeAt; break;
        case WaitKind::Realtime: due = kind == WaitKind::NextFrame && frame > task->issuedFrame && realtime + kTimeTolerance >= task->resumeAt; break;
        // No frame test, as a frame can hold several steps: a wait issued in one may end in the
        // next.
        case WaitKind::PhysicsStep: due = kind == WaitKind::PhysicsStep; break;
        case WaitKind::None: break;
        }
        if (due) Resume(*task);
    }
    // Drop finished and stopped tasks, keeping the order of the rest.
    size_t out = 0;
    // Covers the whole list, since a routine started during the walk may have finished in its
    // first part.
    for (size_t i = 0; i < m_Routines.size(); ++i) {
        RoutineTask* task = m_Routines[i];
        if ((task->finished || task->stopRequested) && !task->running)
            FreeTask(task);
        else
            m_Routines[out++] = task;
    }
    m_Routines.resize(out);
}

// Only flags the task, so a routine can stop itself: it runs on to its next wait and a later sweep
// frees it. An id owned by another component is ignored.
void World::StopRoutine(Component& owner, RoutineId id) {
    for (RoutineTask* task : m_Routines)
        if (task->owner == &owner && task->id == id) task->stopRequested = true;
}

void World::StopRoutines(Component& owner) {
    for (RoutineTask* task : m_Routines)
        if (task->owner == &owner) task->stopRequested = true;
    // During a frame ResumeRoutines may be walking m_Routines by index, so erasing is left to its
    // sweep.
    if (m_InFrame) return;
    std::erase_if(m_Routines, [&](RoutineTask* task) {
        if (task->owner != &owner || task->running) return false;
        FreeTask(task);
        return true;
    });
}

int World::RunningRoutineCount() const {
    int n = 0;
    for (const RoutineTask* task : m_Routines)
        if (!task->finished && !task->stopRequested) ++n;
    return n;
}

// ---------------------------------------------------------------- delayed calls

void World::ScheduleCall(Component& target, const OperationInfo& operation, float delay, float repeatRate) {
    // A negative delay counts as zero, and zero still waits for the next RunDelayedCalls. The
    // operation is kept by address and must outlive the entry.
    DelayedCall call{&target, target.HandleIndex(), target.HandleGeneration(), &operation,
                     m_Clock.Time() + std::max(0.0f, delay), repeatRate, false};
    m_Calls.push_back(call);
}

// A null operation cancels all of the target's calls. Entries are only marked, as a call being run
// may cancel others; RunDelayedCalls erases them.
void World::CancelCalls(Component& target, const OperationInfo* operation) {
    for (DelayedCall& call : m_Calls)
        if (call.target == &target && (!operation || call.operation == operation)) call.cancelled = true;
}

bool World::HasCall(const Component& target, const OperationInfo* operation) const {
    for (const DelayedCall& call : m_Calls)
        if (call.target == &target && !call.cancelled && (!operation || call.operation == operation)) return true;
    return false;
}

void World::RunDelayedCalls() {
    const double time = m_Clock.Time();
    // Calls added during the walk wait for the next frame, even with no delay.
    const size_t count = m_Calls.size();
    for (size_t i = 0; i < count; ++i) {
        DelayedCall& call = m_Calls[i];
        if (call.cancelled || time + kTimeTolerance < call.dueTime) continue;
        // Kept across deactivation; gone once the component is destroyed.
        Object* live = Object::Lookup(call.index, call.generation);
        if (!live || live->IsDestroyPending()) {
            call.cancelled = true;
            continue;
        }
        // The entry is updated before the call runs. A repeat counts from its due time, not from
        // now: due at 1.0 with rate 0.5 and run at 1.2, it is next due at 1.5. It runs at most
        // once a frame, so missed repeats are caught up over later frames.
        const OperationInfo* operation = call.operation;
        Component* target = call.target;
        if (call.repeatRate > 0.0f)
            call.dueTime += call.repeatRate;
        else
            call.cancelled = true;
        operation->Call(*target, Argument{}); // may schedule more calls: `call` is not used after this
    }
    std::erase_if(m_Calls, [](const DelayedCall& c) { return c.cancelled; });
}

// ---------------------------------------------------------------- destruction

void World::Destroy(Object* target, float delay) {
    if (!target || target->IsDestroyPending()) return;
    // A delayed target isn't marked pending, so look-ups still find it until its time comes.
    if (delay > 0.0f) {
        m_Destroys.push_back({target->HandleIndex(), target->HandleGeneration(), m_Clock.Time() + delay});
        return;
    }
    target->m_DestroyPending = true;
    if (auto* object = dynamic_cast<GameObject*>(target)) {
        // Mark the whole subtree so look-ups skip it for the rest of the frame.
        std::vector<Node*> stack{&object->GetNode()};
        while (!stack.empty()) {
            Node* n = stack.back();
            stack.pop_back();
            n->GetGameObject().m_DestroyPending = true;
            for (auto& c : n->GetGameObject().m_Components) c->m_DestroyPending = true;
            for (Node* child : n->Children()) stack.push_back(child);
        }
    }
    // ProcessDestroys takes a negative time as due now, whatever the clock says.
    m_Destroys.push_back({target->HandleIndex(), target->HandleGeneration(), -1.0});
    if (!m_InFrame) ProcessDestroys();
}

void World::ProcessDestroys() {
    const double time = m_Clock.Time();
    // Destroy steps may destroy more; loop until the queue settles.
    while (true) {
        m_DestroyNowScratch.clear();
        for (size_t i = 0; i < m_Destroys.size();) {
            PendingDestroy& d = m_Destroys[i];
            if (d.dueTime < 0.0 || time + kTimeTolerance >= d.dueTime) {
                m_DestroyNowScratch.push_back(d);
                // The last entry fills the gap, so `i` stays to test it; queue order is not kept.
                m_Destroys[i] = m_Destroys.back();
                m_Destroys.pop_back();
            } else {
                ++i;
            }
        }
        if (m_DestroyNowScratch.empty()) break;
        for (const PendingDestroy& d : m_DestroyNowScratch) {
            // Null when the target is already gone, such as a child destroyed with its parent
            // earlier in this batch.
            Object* target = Object::Lookup(d.index, d.generation);
            if (target) DestroyNow(target);
        }
    }
}

void World::DestroyNow(Object* target) {
    if (auto* object = dynamic_cast<GameObject*>(target))
        DestroyObjectNow(*object);
    else if (auto* component = dynamic_cast<Component*>(target))
        DestroyComponentNow(*component);
}

void World::DestroyComponentNow(Component& c) {
    GameObject& object = c.GetGameObject();
    // Disabling comes before OnDestroy, which a component that never woke doesn't get. The erase
    // at the end deletes `c`, so nothing may use it afterwards.
    SendDisable(c);
    StopRoutines(c);
    CancelCalls(c, nullptr);
    if (c.m_Awoken) c.OnDestroy();
    auto& list = object.m_Components;
    auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == &c; });
    if (it != list.end()) list.erase(it);
}

// The loop over children ends because each call detaches its object from the parent, which shrinks
// Children().
void World::DestroyObjectNow(GameObject& object) {
    // Children first, so each component's destroy step still finds its parent in place.
    while (!object.m_Node.Children().empty()) DestroyObjectNow(object.m_Node.Children().back()->GetGameObject());
    object.m_DestroyPending = true;
    // All components are disabled before the first OnDestroy, so a destroy step doesn't meet a
    // sibling that is still enabled.
    for (auto& c : object.m_Components) {
        c->m_DestroyPending = true;
        SendDisable(*c);
        StopRoutines(*c);
        CancelCalls(*c, nullptr);
    }
    for (auto& c : object.m_Components)
        if (c->m_Awoken) c->OnDestroy();
    object.m_ActiveInHierarchy = false;
    Scene& scene = object.GetScene();
    object.m_Node.DetachFromParent();
    // Does nothing for an object that isn't a root.
    scene.RemoveRoot(&object);
    std::unique_ptr<GameObject> owned = scene.Take(&object);
    // `owned` deletes the object here; its components go with it.
}

} // namespace engine
