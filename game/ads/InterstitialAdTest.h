// Network C's interstitial: link 1 of the interstitial chain.
#pragma once
#include "engine/core/Ref.h"
#include "game/ads/FullScreenAdLink.h"
#include <memory>

namespace game {

class AdFullScreen;

/// Registers itself as `instance` when it starts and loads the first interstitial.
class InterstitialAdTest : public FullScreenAdLink {
public:
    static engine::Ref<InterstitialAdTest> instance;
    static InterstitialAdTest* Live();

    std::shared_ptr<AdFullScreen> interstitialAd;

    void LoadInterstitial();
    /// Shows the loaded interstitial and loads the next; without one, and only once pop-ups are
    /// allowed, hands over to link 2 and then loads a new one. Before that, nothing at all.
    void ShowInterstitial();

    void Start() override;
    void OnDestroy() override;
};

} // namespace game
