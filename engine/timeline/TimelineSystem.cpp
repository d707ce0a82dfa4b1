/*
 * Keeps the registered directors in one list and advances the playing ones by the frame's time
 * step on each Animate. A director stores its slot in that list, so Unregister finds its entry
 * without a search. The constructor joins the world and takes in directors already enabled; the
 * destructor cuts the links they hold.
 */
#include "engine/timeline/TimelineSystem.h"
#include "engine/core/World.h"
#include "engine/timeline/PlayableDirector.h"

namespace engine {

TimelineSystem::TimelineSystem(World& world, std::filesystem::path folder)
    : m_World(world), m_Library(folder.empty() ? TimelineLibrary::DefaultFolder() : std::move(folder)) {
    m_Directors.reserve(16);
    world.AddSystem(*this);
    world.SetService<TimelineSystem>(this);
    std::vector<PlayableDirector*> existing;
    world.FindObjectsOfType(existing);
    for (PlayableDirector* d : existing)
        if (d->IsActiveAndEnabled() && !d->IsDestroyPending()) Register(*d);
}

TimelineSystem::~TimelineSystem() {
    for (PlayableDirector* d : m_Directors) {
        if (!d) continue;
        d->m_System = nullptr;
        d->m_SystemSlot = -1;
    }
    m_World.RemoveSystem(*this);
    // Cleared only if the service is still this one, so a system set later is left in place.
    if (m_World.Service<TimelineSystem>() == this) m_World.SetService<TimelineSystem>(nullptr);
}

void TimelineSystem::Register(PlayableDirector& director) {
    if (director.m_System == this) return;
    director.m_System = this;
    director.m_SystemSlot = static_cast<int>(m_Directors.size());
    m_Directors.push_back(&director);
}

void TimelineSystem::Unregister(PlayableDirector& director) {
    if (director.m_System != this) return;
    const int slot = director.m_SystemSlot;
    if (slot >= 0 && slot < static_cast<int>(m_Directors.size()) && m_Directors[static_cast<size_t>(slot)] == &director) {
        // Emptied, not erased, so the other slots and the running index in Animate stay right when
        // a director leaves during an Advance.
        m_Directors[static_cast<size_t>(slot)] = nullptr;
        m_HasHoles = true;
    }
    director.m_System = nullptr;
    director.m_SystemSlot = -1;
}

void TimelineSystem::Animate(World& world) {
    const double dt = world.GetClock().FrameDeltaTime();
    // Directors enabled during the walk start advancing next frame; disabled ones leave a hole.
    const size_t count = m_Directors.size();
    for (size_t i = 0; i < count; ++i) {
        PlayableDirector* d = m_Directors[i];
        if (d && d->State() == DirectorState::Playing && d->IsActiveAndEnabled() && !d->IsDestroyPending()) d->Advance(dt);
    }
    if (!m_HasHoles) return;
    size_t out = 0;
    // Slides the survivors down in order: [A, null, C] becomes [A, C], and C's slot changes from 2
    // to 1.
    for (PlayableDirector* d : m_Directors) {
        if (!d) continue;
        d->m_SystemSlot = static_cast<int>(out);
        m_Directors[out++] = d;
    }
    m_Directors.resize(out);
    m_HasHoles = false;
}

} // namespace engine
