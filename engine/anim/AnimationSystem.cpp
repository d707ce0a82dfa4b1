/*
 * Keeps the enabled animators in a list and evaluates them on each Animate call, in registration
 * order. An animator stores its slot, so leaving takes no search: the slot becomes null, and
 * Animate closes such gaps after its walk. Animators hold raw pointers into the library, so they
 * must be unbound before it drops its assets.
 */
#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/core/World.h"
#include <algorithm>

namespace engine {

AnimationSystem::AnimationSystem(World& world, std::filesystem::path folder)
    : m_World(world), m_Library(folder.empty() ? AnimationLibrary::DefaultFolder() : std::move(folder)) {
    m_Animators.reserve(64);
    world.AddSystem(*this);
    world.SetService<AnimationSystem>(this);
    // Animators enabled before the system existed join now.
    std::vector<Animator*> existing;
    world.FindObjectsOfType(existing);
    for (Animator* a : existing)
        if (a->IsActiveAndEnabled() && !a->IsDestroyPending()) Register(*a);
}

AnimationSystem::~AnimationSystem() {
    // The library dies with this object, so registered animators let go of its controllers first.
    // Clearing m_System keeps them from calling back later.
    for (Animator* a : m_Animators) {
        if (!a) continue;
        a->Unbind();
        a->m_System = nullptr;
        a->m_SystemSlot = -1;
    }
    m_World.RemoveSystem(*this);
    if (m_World.Service<AnimationSystem>() == this) m_World.SetService<AnimationSystem>(nullptr);
}

void AnimationSystem::SetContentFolder(std::filesystem::path folder) {
    for (Animator* a : m_Animators)
        if (a) a->Unbind();
    m_Library.SetFolder(std::move(folder));
}

int AnimationSystem::AnimatorCount() const {
    return static_cast<int>(std::count_if(m_Animators.begin(), m_Animators.end(), [](Animator* a) { return a != nullptr; }));
}

void AnimationSystem::Register(Animator& animator) {
    if (animator.m_System == this) return;
    animator.m_System = this;
    animator.m_SystemSlot = static_cast<int>(m_Animators.size());
    m_Animators.push_back(&animator);
}

void AnimationSystem::Unregister(Animator& animator) {
    if (animator.m_System != this) return;
    const int slot = animator.m_SystemSlot;
    if (slot >= 0 && slot < static_cast<int>(m_Animators.size()) && m_Animators[static_cast<size_t>(slot)] == &animator) {
        m_Animators[static_cast<size_t>(slot)] = nullptr;
        m_HasHoles = true;
    }
    animator.m_System = nullptr;
    animator.m_SystemSlot = -1;
}

void AnimationSystem::Animate(World&) {
    // Animators enabled during the walk wait for the next frame; disabled ones leave a hole.
    const size_t count = m_Animators.size();
    // Walks by index because a Register call from within Evaluate may grow the vector and move its
    // storage.
    for (size_t i = 0; i < count; ++i) {
        Animator* a = m_Animators[i];
        if (a && a->IsActiveAndEnabled() && !a->IsDestroyPending()) a->Evaluate();
    }
    if (!m_HasHoles) return;
    size_t out = 0;
    for (Animator* a : m_Animators) {
        if (!a) continue;
        // [A, null, C] becomes [A, C] and C's slot goes from 2 to 1; with a stale slot Unregister
        // would miss the entry.
        a->m_SystemSlot = static_cast<int>(out);
        m_Animators[out++] = a;
    }
    m_Animators.resize(out);
    m_HasHoles = false;
}

} // namespace engine
