// Keeps its object for the whole run and, on the base scene, lifts the "Canvas" object's canvas above the others.
#pragma once
#include "engine/core/Component.h"

namespace game {

/// Survival means belonging to the base scene, the one scene no load or unload removes: a root
/// object of another scene is moved there when it starts (only root objects can be moved).
class DOYU : public engine::Component {
public:
    static constexpr int kCanvasSortingOrder = 5;

    void Start() override;
};

} // namespace game
