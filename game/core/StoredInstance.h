// The class-wide instance of a manager, searched for in the loaded scenes when none is stored.
#pragma once
#include "engine/core/Ref.h"
#include "engine/core/World.h"

namespace game {

/// `stored` while it is alive; otherwise the first T of the current world's loaded scenes, which
/// becomes the stored one (null when there is none).
template <class T>
T* StoredOrFound(engine::Ref<T>& stored) {
    T* live = stored.Get();
    if (live && !live->IsDestroyPending()) return live;
    engine::World* world = engine::World::Current();
    T* found = world ? world->template FindObjectOfType<T>() : nullptr;
    stored = found;
    return found;
}

} // namespace game
