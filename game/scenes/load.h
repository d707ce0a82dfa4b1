// A loading cover that hides itself three seconds after it first starts.
#pragma once
#include "engine/core/Component.h"

namespace game {

/// Only the first start counts: enabled again later, the cover stays until something hides it.
class load : public engine::Component {
public:
    static constexpr float kDelay = 3.0f;

    /// Switches the own object off.
    void NOW();

    void Start() override;
};

} // namespace game
