// What the advertising glue needs of each of the seven networks (A to G), and the surface ads appear on.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class GameObject;
}

namespace game {

/// One advertisement's content: pictures in content/textures and short texts.
struct Creative {
    std::string name;
    std::string image;   // the full-screen and native-ad picture
    std::string banner;  // the wide banner picture
    std::string icon;
    std::string headline;
    std::string body;
    std::string callToAction;
    std::string advertiser;
    std::string socialContext;
};

enum class FullScreenKind { Interstitial, Rewarded };
/// Standard: the usual wide banner; Smart: as wide as the top of the screen allows; Banner50: the
/// 50-high banner; MediumRectangle: the 300 x 250 box shown over panels.
enum class BannerSize { Standard, Smart, Banner50, MediumRectangle };
enum class BannerAnchor { Top, Bottom, PixelOffset };

struct BannerPlacement {
    BannerAnchor anchor = BannerAnchor::Top;
    int x = 0;  // PixelOffset: screen pixels from the left edge
    int y = 0;  // PixelOffset: screen pixels down from the top edge
};

/// Callbacks an ad object raises. Any may be empty. They run on the main thread, during a frame.
struct AdEvents {
    std::function<void()> loaded;
    std::function<void(const std::string& reason)> failed;
    std::function<void()> opening;
    std::function<void()> closing;
    std::function<void()> impression;
    std::function<void()> click;  // also "leaving the application"
    std::function<void()> finished;
    std::function<void()> skipped;
    std::function<void()> mediaDownloaded;
};

/// Where the networks draw: the game's own screens (AdScreens). Full-screen ads come one at a time.
class AdSurface {
public:
    virtual ~AdSurface() = default;
    struct FullScreenEvents {
        std::function<void()> clicked;
        std::function<void(bool finished)> closed;  // finished: a rewarded video played to its end
    };
    /// False (nothing shown) while another full-screen ad is up.
    virtual bool ShowFullScreen(const Creative& creative, FullScreenKind kind, std::string_view network,
                                FullScreenEvents events) = 0;
    virtual bool FullScreenShowing() const = 0;
    /// Shows a banner in `slot` (or in a free slot when `slot` is -1); the slot used, or -1 when none
    /// is free.
    virtual int ShowBanner(int slot, const Creative& creative, BannerSize size, BannerPlacement placement,
                           std::string_view network, std::function<void()> clicked) = 0;
    virtual void HideBanner(int slot) = 0;
};

/// A banner view: made with its size and position, then loaded, shown, hidden, disposed.
class AdBannerView {
public:
    virtual ~AdBannerView() = default;
    virtual void Load() = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual void Dispose() = 0;
    virtual bool IsLoaded() const = 0;
    virtual bool IsShown() const = 0;
    virtual BannerPlacement Placement() const = 0;
    virtual BannerSize Size() const = 0;
    AdEvents events;
};

/// An interstitial or rewarded video.
class AdFullScreen {
public:
    virtual ~AdFullScreen() = default;
    virtual void Load() = 0;
    virtual bool IsLoaded() const = 0;
    virtual void Show() = 0;
    AdEvents events;
};

/// A native ad: content the game lays out itself.
class AdNative {
public:
    virtual ~AdNative() = default;
    virtual void Load() = 0;
    virtual bool IsLoaded() const = 0;
    /// Null until loaded.
    virtual const Creative* Content() const = 0;
    /// Taps on these objects' buttons count as clicks on the ad.
    virtual void RegisterForInteraction(engine::GameObject* mediaView, engine::GameObject* callToAction,
                                        engine::GameObject* icon) = 0;
    virtual void Dispose() = 0;
    AdEvents events;
};

/// Network A: banners and interstitials.
class NetworkA {
public:
    virtual ~NetworkA() = default;
    virtual std::shared_ptr<AdBannerView> CreateBannerView(const std::string& unitId, BannerSize size,
                                                           BannerPlacement placement) = 0;
    /// Its events: opening, closing, loaded, failed and click (leaving the application).
    virtual std::shared_ptr<AdFullScreen> CreateInterstitial(const std::string& unitId) = 0;
};

/// Network B: video zones.
class NetworkB {
public:
    enum class ShowResult { Finished, Skipped, Failed };
    virtual ~NetworkB() = default;
    virtual void Initialize(const std::string& gameId, bool testMode) = 0;
    virtual bool IsInitialized() const = 0;
    virtual bool IsSupported() const = 0;
    /// An empty zone is the default zone.
    virtual bool IsReady(const std::string& zone) const = 0;
    virtual void Show(const std::string& zone, std::function<void(ShowResult)> result) = 0;
    virtual void HideBanner() = 0;
};

/// Network C: the 50-high banner, interstitials, rewarded videos and native ads.
class NetworkC {
public:
    virtual ~NetworkC() = default;
    virtual std::shared_ptr<AdBannerView> CreateBanner(const std::string& placementId) = 0;
    virtual std::shared_ptr<AdFullScreen> CreateInterstitial(const std::string& placementId) = 0;
    virtual std::shared_ptr<AdFullScreen> CreateRewardedVideo(const std::string& placementId) = 0;
    virtual std::shared_ptr<AdNative> CreateNativeAd(const std::string& placementId) = 0;
};

/// Network D: an interstitial cache at its default location.
class NetworkD {
public:
    virtual ~NetworkD() = default;
    virtual bool HasCachedInterstitial() const = 0;
    virtual void ShowInterstitial() = 0;
    virtual void CacheInterstitial() = 0;
};

/// Network E: zone interstitials (delivered through a callback) and zone banners.
class NetworkE {
public:
    virtual ~NetworkE() = default;
    virtual void Configure(const std::string& appId, bool allOrientations, const std::vector<std::string>& zones) = 0;
    virtual void RequestInterstitial(const std::string& zone) = 0;
    /// Receives each delivered interstitial.
    std::function<void(std::shared_ptr<AdFullScreen>)> onInterstitialDelivered;
    virtual void ShowAd(const std::shared_ptr<AdFullScreen>& ad) = 0;
    virtual void RequestBanner(const std::string& zone, BannerSize size, BannerAnchor anchor) = 0;
};

/// Network F: mediation with a rewarded video, an interstitial and a banner.
class NetworkF {
public:
    virtual ~NetworkF() = default;
    virtual void Init(const std::string& appKey) = 0;
    virtual void PreloadInterstitial() = 0;
    virtual bool IsRewardedVideoAvailable() const = 0;
    virtual void ShowRewardedVideo() = 0;
    virtual void LoadBanner(BannerSize size, BannerAnchor anchor) = 0;
    virtual void DisplayBanner() = 0;
    virtual void HideBanner() = 0;
};

/// Network G: interstitials and rewarded interstitials.
class NetworkG {
public:
    virtual ~NetworkG() = default;
    virtual void SetKey(const std::string& key) = 0;
    virtual void Initialize() = 0;
    virtual void PreloadInterstitial() = 0;
    virtual bool IsInterstitialPreloaded() const = 0;
    virtual void ShowInterstitial() = 0;
    virtual void LoadRewardedInterstitial() = 0;
    virtual bool IsRewardedInterstitialReady() const = 0;
    virtual void ShowRewardedInterstitial() = 0;
    virtual void HideBanner() = 0;
};

} // namespace game
