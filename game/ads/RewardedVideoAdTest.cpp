#include "game/ads/RewardedVideoAdTest.h"
#include "engine/core/Log.h"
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
    if (instance.Get() == this) instance = nullptr;
}

void RewardedVideoAdTest::LoadRewardedVideo() {
    NetworkC* c = AdNetworkHost::C();
    if (!c) return;
    rewardedVideoAd = c->CreateRewardedVideo(AdSettings::Current().ids.PlacementRewarded);
    engine::Ref<RewardedVideoAdTest> self(this);
    rewardedVideoAd->events.loaded = [self] {
        if (RewardedVideoAdTest* me = self.Get()) me->isLoaded = true;
        engine::Log::Info("RewardedVideo ad loaded.");
    };
    rewardedVideoAd->events.failed = [](const std::string& reason) {
        engine::Log::Info("RewardedVideo ad failed to load with error: " + reason);
    };
    rewardedVideoAd->events.impression = [] { engine::Log::Info("RewardedVideo ad logged impression."); };
    rewardedVideoAd->events.click = [] { engine::Log::Info("RewardedVideo ad clicked."); };
    rewardedVideoAd->Load();
}

void RewardedVideoAdTest::ShowRewardedVideo() {
    if (isLoaded && rewardedVideoAd) {
        rewardedVideoAd->Show();
        isLoaded = false;
        LoadRewardedVideo();
        return;
    }
    if (AdKeys::Get(AdKeys::kPop) != 1) return;
    if (NetworkAScript* next = NetworkAScript::Live()) next->showInterstitial();
    LoadRewardedVideo();
}

PURRVALE_REGISTER(RewardedVideoAdTest) {
    type.Operation("LoadRewardedVideo", &RewardedVideoAdTest::LoadRewardedVideo);
    type.Operation("ShowRewardedVideo", &RewardedVideoAdTest::ShowRewardedVideo);
}

} // namespace game
