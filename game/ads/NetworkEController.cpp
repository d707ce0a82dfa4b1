/*
 * Prepares network E in timed steps and keeps the interstitial it delivers in `Ad`. Start installs
 * the delivery handler before the routine configures the network and requests an ad, so the first
 * delivery has a receiver. PlayAd shows the held ad or falls back to network F, then schedules
 * another request.
 */
#include "game/ads/NetworkEController.h"
#include "engine/core/reflect/Registry.h"
#include "game/ads/AdNetworkHost.h"
#include "game/ads/AdSettings.h"
#include "game/ads/networks/AdNetworks.h"

namespace game {

engine::Ref<NetworkEController> NetworkEController::instance;

NetworkEController* NetworkEController::Live() {
    NetworkEController* e = instance.Get();
    return e && !e->IsDestroyPending() ? e : nullptr;
}

void NetworkEController::Awake() { instance = this; }

void NetworkEController::OnDestroy() {
    if (instance.Get() == this) instance = nullptr;
    // The handler lives in the network object, which can outlast this component, so it is removed
    // here.
    if (NetworkE* e = AdNetworkHost::E()) e->onInterstitialDelivered = nullptr;
}

void NetworkEController::Start() {
    if (NetworkE* e = AdNetworkHost::E()) {
        engine::Ref<NetworkEController> self(this);
        e->onInterstitialDelivered = [self](std::shared_ptr<AdFullScreen> ad) {
            if (NetworkEController* me = self.Get()) me->Ad = std::move(ad);
        };
    }
    StartRoutine(SetUp());
}

engine::Routine NetworkEController::SetUp() {
    // The pauses add up: configuration happens about two seconds after Start and the first request
    // about four.
    co_await engine::WaitSeconds(2.0f);
    ConfigureAds();
    co_await engine::WaitSeconds(2.0f);
    RequestAd();
}

void NetworkEController::ConfigureAds() {
    const AddIds& ids = AdSettings::Current().ids;
    if (NetworkE* e = AdNetworkHost::E()) e->Configure(ids.AppID, true, {ids.InterstitialZoneID, ids.BannerZoneID});
}

void NetworkEController::RequestAd() {
    if (NetworkE* e = AdNetworkHost::E()) e->RequestInterstitial(AdSettings::Current().ids.InterstitialZoneID);
}

engine::Routine NetworkEController::RequestLater() {
    co_await engine::WaitSeconds(2.0f);
    RequestAd();
}

void NetworkEController::PlayAd() {
    NetworkE* e = AdNetworkHost::E();
    if (e && Ad && Ad->IsLoaded()) e->ShowAd(Ad);
    else if (NetworkF* f = AdNetworkHost::F()) f->ShowRewardedVideo();
    // Scheduled whichever branch ran, so a missing ad is requested again as well.
    StartRoutine(RequestLater());
}

PURRVALE_REGISTER(NetworkEController) {
    type.Operation("ConfigureAds", &NetworkEController::ConfigureAds);
    type.Operation("RequestAd", &NetworkEController::RequestAd);
    type.Operation("PlayAd", &NetworkEController::PlayAd);
}

} // namespace game
