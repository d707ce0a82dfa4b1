// Network A's banners (top centre, panel rectangle) and interstitial, link 3 of the interstitial chain.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include <memory>

namespace game {

class AdBannerView;
class AdFullScreen;

/// One live instance for the whole run; a second one removes its own object at once. "PAK" says
/// whether one of its banner views is on screen.
class NetworkAScript : public engine::Component {
public:
    static engine::Ref<NetworkAScript> instance;
    static NetworkAScript* Live();

    std::shared_ptr<AdBannerView> bannerView;
    std::shared_ptr<AdFullScreen> interstitial;

    /// A new interstitial with the build's unit id, loaded; the previous one is let go.
    void RequestInterstitial();
    /// Link 3: network A's interstitial if loaded (then a new request and network C's reloads);
    /// otherwise, once pop-ups are allowed, the last link.
    void showInterstitial();
    /// Link 4, in order of preference: network F's rewarded video, network G's rewarded
    /// interstitial, network G's interstitial, network B's "rewardedVideo" zone.
    static void ShowLastResort();
    /// Hides its banner view when one is on screen.
    void Hidee();
    /// The top-centre banner: smart size in banner mode 1, standard in mode 2.
    void BannerTC();
    /// The medium rectangle at x 5, y one ninth of the screen height (pixels from the top left).
    void BannerBL();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
};

} // namespace game
