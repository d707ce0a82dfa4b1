// On a panel that carries a native ad: loads it when the panel opens, and runs the break's ad when it closes.
#pragma once
#include "engine/core/Component.h"

namespace game {

/// Standard edition, once pop-ups are allowed: the live NativeAdTest loads on open; on close the
/// interstitial of a break (Show_Ads) and the native ad's teardown. Store edition: the in-house
/// panels (children 1 and 2 of the object named "2") are shown while the panel is open.
class NativeAdsController : public engine::Component {
public:
    static constexpr const char* kInHousePanels = "2";

    void OnEnable() override;
    void OnDisable() override;
};

} // namespace game
