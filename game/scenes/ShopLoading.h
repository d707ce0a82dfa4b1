// A loading cover that hides itself three seconds after each time it is shown.
#pragma once
#include "engine/core/Component.h"

namespace game {

class ShopLoading : public engine::Component {
public:
    static constexpr float kDelay = 3.0f;

    /// Switches the own object off.
    void Wait();

    void OnEnable() override;
};

} // namespace game
