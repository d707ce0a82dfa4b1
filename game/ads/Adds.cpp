/*
 * Prepares advertising in two steps. Awake writes the saved flags that AddsCalling later reads to
 * choose networks and banners, and starts network F. Start then asks networks G, A and D to fetch
 * ads ahead of the first request.
 */
#include "game/ads/Adds.h"
#include "engine/core/Log.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"
#include "engine/platform/ScreenAwake.h"
#include "game/ads/AdKeys.h"
#include "game/ads/AdNetworkHost.h"
#include "game/ads/AdSettings.h"
#include "game/ads/NetworkAScript.h"
#include "game/ads/networks/AdNetworks.h"
#include <cstdlib>
#include <cstring>

namespace game {

// An unset, empty or "0" variable means no; other text means yes, even "false" or "00".
bool Adds::NoAdsRequested() {
    const char* value = std::getenv(kNoAdsVariable);
    return value && *value && std::strcmp(value, "0") != 0;
}

void Adds::Awake() {
    AdKeys::Set(AdKeys::kBanner, BannerMode());
    if (NetworkF* f = AdNetworkHost::F()) {
        f->Init(AdSettings::Current().ids.Appkey);
        f->PreloadInterstitial();  // never shown; the network wants one ready
    }
    AdKeys::Set(AdKeys::kAmazonAds, IsAmazon ? 1 : 0);
    const bool noAds = NoAdsRequested();
    // AddsCalling::Show_Ads uses the interstitial component for the value 1. The flag is written
    // on each Awake, so a value saved by an earlier run does not survive it.
    AdKeys::Set(AdKeys::kShowAds, noAds ? AdKeys::kShowAdsBoughtOff : 1);
    if (noAds) engine::Log::Info("Ads: " + std::string(kNoAdsVariable) + " is set; no interstitials at breaks in play", this);
}

void Adds::Start() {
    engine::KeepScreenAwake();
    if (NetworkG* g = AdNetworkHost::G()) {
        // The key is handed over before Initialize, and the two loads follow it.
        g->SetKey(AdSettings::Current().networkGKey);
        g->Initialize();
        g->PreloadInterstitial();
        g->LoadRewardedInterstitial();
    }
    if (NetworkAScript* a = NetworkAScript::Live()) a->RequestInterstitial();
    if (NetworkD* d = AdNetworkHost::D()) d->CacheInterstitial();
}

PURRVALE_REGISTER(Adds) {
    type.Field("SmartBanner", &Adds::SmartBanner);
    type.Field("TopBanner", &Adds::TopBanner);
    type.Field("IsAmazon", &Adds::IsAmazon);
}

} // namespace game
