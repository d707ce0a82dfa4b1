// Network C's top banner, and the one place that hides every network's banner.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/ads/networks/AdNetworks.h"
#include <memory>

namespace game {

/// A top banner that fails to load is replaced by network F's banner at the top. When the screen
/// turns (landscape to portrait or back) a shown banner is placed again.
class AdViewTest : public engine::Component {
public:
    enum class Orientation { Landscape, Portrait };

    static engine::Ref<AdViewTest> instance;
    static AdViewTest* Live();

    std::shared_ptr<AdBannerView> adView;
    BannerAnchor currentAdViewPosition = BannerAnchor::Top;
    Orientation currentDeviceOrientation = Orientation::Landscape;

    /// Hides the banners of networks G, A, B and F and disposes network C's.
    void Hidee();
    void ShowBannerTop();

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    Orientation DeviceOrientation() const;
};

} // namespace game
