#include "game/ads/InterstitialAdTest.h"
#include "engine/core/Log.h"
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
    engine::Ref<InterstitialAdTest> self(this);
    interstitialAd->events.loaded = [self] {
        if (InterstitialAdTest* me = self.Get()) me->isLoaded = true;
        engine::Log::Info("Interstitial ad loaded.");
    };
    interstitialAd->events.failed = [](const std::string& reason) {
        engine::Log::Info("Interstitial ad failed to load with error: " + reason);
    };
    interstitialAd->events.impression = [] { engine::Log::Info("Interstitial ad logged impression."); };
    interstitialAd->events.click = [] { engine::Log::Info("Interstitial ad clicked."); };
    interstitialAd->Load();
}

void InterstitialAdTest::ShowInterstitial() {
    if (isLoaded && interstitialAd) {
        interstitialAd->Show();
        isLoaded = false;
        LoadInterstitial();
        return;
    }
    if (AdKeys::Get(AdKeys::kPop) != 1) return;
    if (RewardedVideoAdTest* next = RewardedVideoAdTest::Live()) next->ShowRewardedVideo();
    LoadInterstitial();
}

PURRVALE_REGISTER(InterstitialAdTest) {
    type.Operation("LoadInterstitial", &InterstitialAdTest::LoadInterstitial);
    type.Operation("ShowInterstitial", &InterstitialAdTest::ShowInterstitial);
}

} // namespace game
