// Network C's rewarded video: link 2 of the interstitial chain.
#pragma once
#include "engine/core/Ref.h"
#include "game/ads/FullScreenAdLink.h"
#include <memory>

namespace game {

class AdFullScreen;

/// Registers itself as `instance` when it starts and loads the first rewarded video.
class RewardedVideoAdTest : public FullScreenAdLink {
public:
    static engine::Ref<RewardedVideoAdTest> instance;
    static RewardedVideoAdTest* Live();

    std::shared_ptr<AdFullScreen> rewardedVideoAd;

    void LoadRewardedVideo();
    /// Shows the loaded video and loads the next; without one, and only once pop-ups are
    /// allowed, hands over to link 3 and then loads a new one. Before that, nothing at all.
    void ShowRewardedVideo();

    void Start() override;
    void OnDestroy() override;
};

} // namespace game
