// The running game: loaded scenes, the clock, routines, delayed calls, services and the frame loop.
#pragma once
#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/core/System.h"
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct OperationInfo;

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    /// The world that runs now (the most recently made one still alive); class-wide accessors of
    /// managers search it.
    static World* Current();

    /// Runs one frame after `unscaledDelta` seconds of real time.
    void Frame(double unscaledDelta);

    Clock& GetClock() { return m_Clock; }
    const Clock& GetClock() const { return m_Clock; }

    // Scenes.
    /// The base scene: made with the world, never unloaded.
    Scene& BaseScene() { return *m_Scenes.front(); }
    /// A new empty scene under construction; `Activate` makes it live.
    Scene& CreateScene(std::string name);
    /// Makes a scene under construction live: every object active in hierarchy gets its creation and
    /// enable steps (all of them before any start step).
    void Activate(Scene& scene);
    /// Moves a subtree built in a staging scene into `target` (under `parent` if given), places it at a
    /// world position and rotation, and activates it when `target` is live.
    void Adopt(Scene& staging, GameObject& root, Scene& target, GameObject* parent, const glm::vec3& position,
               const glm::quat& rotation);
    /// Tears every scene down (the base scene's objects too) with disable and destroy steps, newest
    /// scene first; owners of systems call it before their systems go.
    void DestroyAllScenes();
    /// Removes a scene that is not yet live, at once and without lifecycle calls.
    void Discard(Scene& scene);
    /// Unloads at the end of the frame: disable and destroy steps, then removal. The base scene stays.
    bool Unload(std::string_view name);
    Scene* FindScene(std::string_view name) const;
    const std::vector<std::unique_ptr<Scene>>& Scenes() const { return m_Scenes; }
    Scene& ActiveScene() { return m_ActiveScene ? *m_ActiveScene : BaseScene(); }
    void SetActiveScene(Scene& scene) { m_ActiveScene = &scene; }

    // Objects.
    /// Destroys an object (with its descendants) or a component at the end of the update, after an
    /// optional delay in game time.
    void Destroy(Object* target, float delay = 0.0f);
    /// Finds an object by path in any live scene, "Root/Child".
    GameObject* Find(std::string_view path) const;
    /// The first active object with this tag in the live scenes, or null. Walks every object: call it
    /// when something starts, not every frame.
    GameObject* FindWithTag(std::string_view tag) const;
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (auto& scene : m_Scenes) {
            if (!scene->IsLive() || scene->IsUnloading()) continue;
            for (auto& object : scene->Objects()) {
                if (!includeInactive && !object->ActiveChain()) continue;
                if (object->IsDestroyPending()) continue;
                if (T* t = object->template GetComponent<T>()) return t;
            }
        }
        return nullptr;
    }
    template <class T>
    void FindObjectsOfType(std::vector<T*>& out, bool includeInactive = false) const {
        for (auto& scene : m_Scenes) {
            if (!scene->IsLive() || scene->IsUnloading()) continue;
            for (auto& object : scene->Objects()) {
                if (!includeInactive && !object->ActiveChain()) continue;
                if (object->IsDestroyPending()) continue;
                object->template GetComponents<T>(out);
            }
        }
    }

    // Systems and services.
    void AddSystem(System& system) { m_Systems.push_back(&system); }
    void RemoveSystem(System& system);
    template <class T>
    void SetService(T* service) { SetServiceSlot(ServiceKey<T>(), service); }
    template <class T>
    T* Service() const { return static_cast<T*>(ServiceSlot(ServiceKey<T>())); }

    // Routines and delayed calls (reached through Component).
    RoutineId StartRoutine(Component& owner, Routine routine);
    void StopRoutine(Component& owner, RoutineId id);
    void StopRoutines(Component& owner);
    int RunningRoutineCount() const;
    void ScheduleCall(Component& target, const OperationInfo& operation, float delay, float repeatRate);
    void CancelCalls(Component& target, const OperationInfo* operation);
    bool HasCall(const Component& target, const OperationInfo* operation) const;

    // Lifecycle plumbing used by GameObject and Component.
    void SendEnable(Component& component);
    void SendDisable(Component& component);
    void OnComponentAttached(Component& component);

    /// Number of frames run so far.
    uint64_t FrameCount() const { return m_Clock.FrameCount(); }

private:
    friend struct WaitSeconds;
    friend struct WaitSecondsRealtime;
    friend struct NextFrame;
    friend struct NextPhysicsStep;

    struct DelayedCall {
        Component* target;
        uint32_t index, generation;
        const OperationInfo* operation;
        double dueTime;
        float repeatRate;
        bool cancelled;
    };
    struct PendingDestroy {
        uint32_t index, generation;
        double dueTime;
    };
    using List = std::vector<Component*>;

    template <class T>
    static const void* ServiceKey() {
        static const char key = 0;
        return &key;
    }
    void SetServiceSlot(const void* key, void* service);
    void* ServiceSlot(const void* key) const;

    void RunStarts();
    void RunList(List& list, int32_t Component::*slot, void (Component::*hook)(), uint8_t defaultBit);
    static void AddToList(List& list, int32_t& slot, Component* c);
    static void RemoveFromList(List& list, int32_t& slot);
    static void Compact(List& list, int32_t Component::*slot);
    void ResumeRoutines(WaitKind kind);
    void Resume(RoutineTask& task);
    void FreeTask(RoutineTask* task);
    void RunDelayedCalls();
    void ProcessDestroys();
    void DestroyNow(Object* target);
    void DestroyObjectNow(GameObject& object);
    void DestroyComponentNow(Component& component);
    void FinishUnloads();

    Clock m_Clock;
    std::vector<std::unique_ptr<Scene>> m_Scenes;
    Scene* m_ActiveScene = nullptr;
    std::vector<System*> m_Systems;
    std::vector<std::pair<const void*, void*>> m_Services;

    List m_UpdateList, m_FixedList, m_LateList;
    std::vector<Ref<Component>> m_StartQueue;

    std::vector<RoutineTask*> m_Routines;
    RoutineId m_NextRoutineId = 1;
    std::vector<DelayedCall> m_Calls;
    std::vector<PendingDestroy> m_Destroys;
    std::vector<PendingDestroy> m_DestroyNowScratch;
    bool m_InFrame = false;
};

} // namespace engine
