/*
 * Keeps one list of solvers per stage and walks the lists in stage order once per late frame. Each
 * solver stores its system and its slot, so removal goes straight to its entry. Removal only
 * empties the entry, and the lists are closed up after the walk, when the slots are renumbered.
 */
#include "engine/ik/IkSystem.h"
#include "engine/core/World.h"
#include <algorithm>

namespace engine {

IkSystem::IkSystem(World& world) : m_World(world) {
    for (auto& list : m_Solvers) list.reserve(32);
    world.AddSystem(*this);
    world.SetService<IkSystem>(this);
    std::vector<IkSolver*> existing;
    world.FindObjectsOfType(existing);
    for (IkSolver* s : existing)
        if (s->IsActiveAndEnabled() && !s->IsDestroyPending()) Add(*s);
}

IkSystem::~IkSystem() {
    for (auto& list : m_Solvers)
        for (IkSolver* s : list)
            if (s) {
                // Solvers can outlive the system; clearing the pointer keeps their later OnDisable
                // or destructor from calling into it.
                s->m_System = nullptr;
                s->m_Slot = -1;
            }
    m_World.RemoveSystem(*this);
    if (m_World.Service<IkSystem>() == this) m_World.SetService<IkSystem>(nullptr);
}

void IkSystem::Add(IkSolver& solver) {
    if (solver.m_System == this) return;
    auto& list = m_Solvers[static_cast<size_t>(solver.SolveStage())];
    solver.m_System = this;
    solver.m_Slot = static_cast<int>(list.size());
    list.push_back(&solver);
}

void IkSystem::Remove(IkSolver& solver) {
    if (solver.m_System != this) return;
    auto& list = m_Solvers[static_cast<size_t>(solver.SolveStage())];
    const int slot = solver.m_Slot;
    if (slot >= 0 && slot < static_cast<int>(list.size()) && list[static_cast<size_t>(slot)] == &solver) {
        // Erasing here would shift the entries under a walk in SolveAll and make the stored slots
        // wrong.
        list[static_cast<size_t>(slot)] = nullptr;
        m_HasHoles = true;
    }
    solver.m_System = nullptr;
    solver.m_Slot = -1;
}

int IkSystem::SolverCount() const {
    int n = 0;
    for (const auto& list : m_Solvers) n += static_cast<int>(std::count_if(list.begin(), list.end(), [](IkSolver* s) { return s; }));
    return n;
}

void IkSystem::LateFrame(World&) { SolveAll(); }

void IkSystem::SolveAll() {
    for (auto& list : m_Solvers) {
        const size_t count = list.size(); // solvers enabled by a solve wait for the next frame
        for (size_t i = 0; i < count; ++i) {
            // Reached by index because a solve may enable a solver and make the list reallocate.
            IkSolver* s = list[i];
            if (s && s->IsActiveAndEnabled() && !s->IsDestroyPending()) s->Solve();
        }
    }
    if (!m_HasHoles) return;
    for (auto& list : m_Solvers) {
        size_t out = 0;
        for (IkSolver* s : list) {
            if (!s) continue;
            // Closes the gaps in place and keeps the order: from A, null, C, the slot of C goes
            // from 2 to 1 and the list shrinks to two.
            s->m_Slot = static_cast<int>(out);
            list[out++] = s;
        }
        list.resize(out);
    }
    m_HasHoles = false;
}

} // namespace engine
