/*
 * Keeps one interstitial requested ahead of need. Start registers the component and requests the
 * first ad; the base class tracks when it has loaded. ShowInterstitial either uses that ad or
 * passes the turn on, then requests another.
 */
#include "game/ads/InterstitialAdTest.h"
#include "engine/core/reflect/Registry.h"
#include "game/ads/AdKeys.h"
#include "game/ads/AdNetworkHost.h"
#include "game/ads/AdSettings.h"
#include "game/ads/RewardedVideoAdTest.h"
#include "game/ads/networks/AdNetworks.h"

namespace game {

engine::Ref<InterstitialAdTest> InterstitialAdTest::instance;

InterstitialAdTest* InterstitialAdTest::Live() {
    InterstitialAdTest* c = instance.Get();
    return c && !c->IsDestroyPending() ? c : nullptr;
}

void InterstitialAdTest::Start() {
    instance = this;
    LoadInterstitial();
}

void InterstitialAdTest::OnDestroy() {
    if (instance.Get() == this) instance = nullptr;
}

void InterstitialAdTest::LoadInterstitial() {
    NetworkC* c = AdNetworkHost::C();
    if (!c) return;
    interstitialAd = c->CreateInterstitial(AdSettings::Current().ids.PlacementInterstitial);
    Load(*interstitialAd, "Interstitial");
}

void InterstitialAdTest::ShowInterstitial() {
    if (!ShowLoaded(interstitialAd.get())) {
        // Returning here also skips the reload below, so the ad already requested stays in place
        // and can still finish loading.
        if (AdKeys::Get(AdKeys::kPop) != 1) return;
        if (RewardedVideoAdTest* next = RewardedVideoAdTest::Live()) next->ShowRewardedVideo();
    }
    // Reached after a hand-over too, even if no second link is live.
    LoadInterstitial();
}

PURRVALE_REGISTER(InterstitialAdTest) {
    type.Operation("LoadInterstitial", &InterstitialAdTest::LoadInterstitial);
    type.Operation("ShowInterstitial", &InterstitialAdTest::ShowInterstitial);
}

} // namespace game
