// Network E: configured 2 s after it starts, asks for an interstitial 2 s later and keeps what is delivered.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include <memory>

namespace game {

class AdFullScreen;

class NetworkEController : public engine::Component {
public:
    static engine::Ref<NetworkEController> instance;
    static NetworkEController* Live();

    /// The last interstitial network E delivered.
    std::shared_ptr<AdFullScreen> Ad;

    void ConfigureAds();
    void RequestAd();
    /// The delivered interstitial if there is one, else network F's rewarded video; a new
    /// interstitial is asked for 2 s later either way.
    void PlayAd();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    engine::Routine SetUp();
    engine::Routine RequestLater();
};

} // namespace game
