/*
 * Manages one banner view and one preloaded interstitial for network A. Start requests the first
 * interstitial, and showInterstitial uses it and requests the next, or falls through to other
 * networks. The two banner methods share `bannerView`, so a new banner takes the place of the old
 * one. The stored PAK value is 1 after a banner is shown and 0 after Hidee, and it must change
 * together with the view's visibility.
 */
#include "game/ads/NetworkAScript.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/core/reflect/Registry.h"
#include "engine/ui/UiSystem.h"
#include "game/ads/AdKeys.h"
#include "game/ads/AdNetworkHost.h"
#include "game/ads/AdSettings.h"
#include "game/ads/InterstitialAdTest.h"
#include "game/ads/NetworkBHelper.h"
#include "game/ads/RewardedVideoAdTest.h"
#include "game/ads/networks/AdNetworks.h"

namespace game {

engine::Ref<NetworkAScript> NetworkAScript::instance;

namespace {
constexpr const char* kName = "NetworkAScript";
}

NetworkAScript* NetworkAScript::Live() {
    NetworkAScript* script = instance.Get();
    return script && !script->IsDestroyPending() ? script : nullptr;
}

void NetworkAScript::Awake() {
    // Duplicates are detected before registration, so the existing instance keeps its ads and its
    // place in `instance`.
    if (NetworkAScript* live = Live(); live && live != this) {
        GetWorld().Destroy(&GetGameObject());
        return;
    }
    instance = this;
}

void NetworkAScript::OnDestroy() {
    if (instance.Get() == this) instance = nullptr;
}

void NetworkAScript::Start() {
    // A duplicate waiting for destruction must not request an ad or reset PAK while the live
    // instance has a banner up.
    if (Live() != this) return;
    RequestInterstitial();
    // PAK is a stored key, so a 1 left from before would claim a banner that this new component
    // does not have.
    AdKeys::Set(AdKeys::kPak, 0);
}

void NetworkAScript::RequestInterstitial() {
    NetworkA* a = AdNetworkHost::A();
    if (!a) return;
    // Assigning drops this component's reference to the previous interstitial. The handlers
    // capture nothing, so they stay valid however long the ad lives.
    interstitial = a->CreateInterstitial(AdSettings::Current().ids.InterstitialUnitId);
    // Nothing to collect or unload by hand here: an ad's resources go with its last reference.
    interstitial->events.opening = [] { engine::Log::Info(std::string(kName) + " - OnAdOpening() was fired "); };
    interstitial->events.closing = [] { engine::Log::Info(std::string(kName) + " - OnCloseAd() was fired "); };
    interstitial->events.loaded = [] { engine::Log::Info(std::string(kName) + " - interstitial loaded"); };
    interstitial->events.failed = [](const std::string& reason) {
        engine::Log::Info(std::string(kName) + " - interstitial failed to load: " + reason);
    };
    interstitial->events.click = [] { engine::Log::Info(std::string(kName) + " - leaving the application"); };
    interstitial->Load();
}

void NetworkAScript::showInterstitial() {
    if (interstitial && interstitial->IsLoaded()) {
        interstitial->Show();
        // The next request goes out right after showing, and the two other links refresh their ads
        // as well, so the chain is stocked for the next break.
        RequestInterstitial();
        if (InterstitialAdTest* c = InterstitialAdTest::Live()) c->LoadInterstitial();
        if (RewardedVideoAdTest* c = RewardedVideoAdTest::Live()) c->LoadRewardedVideo();
        return;
    }
    if (AdKeys::Get(AdKeys::kPop) == 1) ShowLastResort();
}

void NetworkAScript::ShowLastResort() {
    NetworkF* f = AdNetworkHost::F();
    NetworkG* g = AdNetworkHost::G();
    // The order of the tests is the order of preference, and just one branch runs. If F has no
    // video and G has only its plain interstitial preloaded, the third branch shows that one.
    if (f && f->IsRewardedVideoAvailable()) {
        f->ShowRewardedVideo();
    } else if (g && g->IsRewardedInterstitialReady()) {
        g->ShowRewardedInterstitial();
        g->LoadRewardedInterstitial();
    } else if (g && g->IsInterstitialPreloaded()) {
        g->ShowInterstitial();
    } else {
        NetworkBHelper::ShowAd("rewardedVideo");
    }
}

void NetworkAScript::Hidee() {
    if (AdKeys::Get(AdKeys::kPak) != 1) return;
    if (bannerView) bannerView->Hide();
    AdKeys::Set(AdKeys::kPak, 0);
}

void NetworkAScript::BannerTC() {
    // The old view is hidden first because the steps below may replace it, and in other modes they
    // reuse it.
    if (AdKeys::Get(AdKeys::kPak) == 1 && bannerView) bannerView->Hide();
    const int mode = AdKeys::Get(AdKeys::kBanner);
    NetworkA* a = AdNetworkHost::A();
    if (a && (mode == 1 || mode == 2)) {
        // Disposed before the pointer moves to the new view; after that, nothing here could remove
        // the old banner.
        if (bannerView) bannerView->Dispose();
        bannerView = a->CreateBannerView(AdSettings::Current().ids.BannerUnitId,
                                         mode == 1 ? BannerSize::Smart : BannerSize::Standard, BannerPlacement{});
    }
    // With another mode an existing view is loaded and shown again; with none there is nothing to show.
    if (!bannerView) return;
    bannerView->Load();
    bannerView->Show();
    AdKeys::Set(AdKeys::kPak, 1);
}

void NetworkAScript::BannerBL() {
    if (AdKeys::Get(AdKeys::kPak) == 1 && bannerView) bannerView->Hide();
    NetworkA* a = AdNetworkHost::A();
    if (!a) return;
    int height = 0;
    if (auto* ui = GetWorld().Service<engine::UiSystem>()) height = static_cast<int>(ui->ScreenSize().y);
    BannerPlacement placement;
    placement.anchor = BannerAnchor::PixelOffset;
    placement.x = 5;
    // Integer division rounds down: a height of 1080 gives 120, and 1000 gives 111. Without a UI
    // system the height stays 0 and the banner sits at the top edge.
    placement.y = height / 9;
    if (bannerView) bannerView->Dispose();
    bannerView = a->CreateBannerView(AdSettings::Current().ids.BannerUnitId, BannerSize::MediumRectangle, placement);
    bannerView->Load();
    bannerView->Show();
    AdKeys::Set(AdKeys::kPak, 1);
}

PURRVALE_REGISTER(NetworkAScript) {
    type.Operation("RequestInterstitial", &NetworkAScript::RequestInterstitial);
    type.Operation("showInterstitial", &NetworkAScript::showInterstitial);
    type.Operation("Hidee", &NetworkAScript::Hidee);
    type.Operation("BannerTC", &NetworkAScript::BannerTC);
    type.Operation("BannerBL", &NetworkAScript::BannerBL);
}

} // namespace game
