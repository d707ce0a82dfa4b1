/*
 * Keeps one rewarded video from network C on hand and passes the turn to network A's interstitial
 * when there is none to show. Start registers the component and begins the first load; a load puts
 * a new ad object in rewardedVideoAd, provided network C exists.
 */
#include "game/ads/RewardedVideoAdTest.h"
#include "game/ads/NetworkAScript.h"
#include "engine/core/reflect/Registry.h"
#include "game/ads/AdKeys.h"
#include "game/ads/AdNetworkHost.h"
#include "game/ads/AdSettings.h"
#include "game/ads/networks/AdNetworks.h"

namespace game {

engine::Ref<RewardedVideoAdTest> RewardedVideoAdTest::instance;

RewardedVideoAdTest* RewardedVideoAdTest::Live() {
    RewardedVideoAdTest* c = instance.Get();
    return c && !c->IsDestroyPending() ? c : nullptr;
}

void RewardedVideoAdTest::Start() {
    instance = this;
    LoadRewardedVideo();
}

void RewardedVideoAdTest::OnDestroy() {
    // A component that started later may have taken the registration over; that one must stay.
    if (instance.Get() == this) instance = nullptr;
}

void RewardedVideoAdTest::LoadRewardedVideo() {
    NetworkC* c = AdNetworkHost::C();
    if (!c) return;
    rewardedVideoAd = c->CreateRewardedVideo(AdSettings::Current().ids.PlacementRewarded);
    Load(*rewardedVideoAd, "RewardedVideo");
}

void RewardedVideoAdTest::ShowRewardedVideo() {
    if (!ShowLoaded(rewardedVideoAd.get())) {
        // Leaving here also skips the reload below.
        if (AdKeys::Get(AdKeys::kPop) != 1) return;
        if (NetworkAScript* next = NetworkAScript::Live()) next->showInterstitial();
    }
    LoadRewardedVideo();
}

PURRVALE_REGISTER(RewardedVideoAdTest) {
    type.Operation("LoadRewardedVideo", &RewardedVideoAdTest::LoadRewardedVideo);
    type.Operation("ShowRewardedVideo", &RewardedVideoAdTest::ShowRewardedVideo);
}

} // namespace game
