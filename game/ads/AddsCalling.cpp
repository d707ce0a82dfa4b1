/*
 * Carries out the game flow's advertising requests. Each request logs its line first, so the log
 * shows it even when nothing follows, then reads the saved flags where the choice depends on them
 * and calls the matching component or network. The store-edition flag diverts interstitials and
 * rewarded videos to StoreEditionInterstitial, and the more-games request to the rating page.
 * Nothing is returned, and absent components are skipped.
 */
#include "game/ads/AddsCalling.h"
#include "engine/core/Log.h"
#include "engine/core/reflect/Registry.h"
#include "game/ads/AdHelpers.h"
#include "game/ads/AdKeys.h"
#include "game/ads/AdNetworkHost.h"
#include "game/ads/AdSettings.h"
#include "game/ads/AdViewTest.h"
#include "game/ads/InterstitialAdTest.h"
#include "game/ads/NetworkAScript.h"
#include "game/ads/NetworkBHelper.h"
#include "game/ads/NetworkEController.h"
#include "game/ads/RewardedVideoAdTest.h"
#include "game/ads/ScreenHitReporter.h"
#include "game/ads/networks/AdNetworks.h"

namespace game {

namespace {

// A cached network D interstitial is shown at once. Otherwise network E plays in its place and
// network D is asked to cache one, ready for a later request.
void StoreEditionInterstitial() {
    NetworkD* d = AdNetworkHost::D();
    if (d && d->HasCachedInterstitial()) {
        d->ShowInterstitial();
        return;
    }
    if (NetworkEController* e = NetworkEController::Live()) e->PlayAd();
    if (d) d->CacheInterstitial();
}

} // namespace

void AddsCalling::Show_Ads() {
    engine::Log::Info(kInterstitialLine);
    // Read once, because it decides both the interstitial and the banner below.
    const int amazon = AdKeys::Get(AdKeys::kAmazonAds);
    if (amazon != 0) {
        StoreEditionInterstitial();
    } else {
        const int showAds = AdKeys::Get(AdKeys::kShowAds);
        // Values other than 0 and 1 ask for no interstitial; the banner step below still runs.
        if (showAds == 0) {
            NetworkBHelper::ShowAd("video");
        } else if (showAds == 1) {
            if (InterstitialAdTest* link1 = InterstitialAdTest::Live()) link1->ShowInterstitial();
        }
    }
    // Hidee comes first because ShowBannerTop disposes only network C's own view and would leave
    // the other networks' banners up. With the store flag 0, kShowAds 1 and kBanner 1, a call asks
    // for the interstitial, clears the banners and loads a new top one.
    if (AdKeys::Get(AdKeys::kBanner) == 1 && amazon == 0) {
        if (AdViewTest* views = AdViewTest::Live()) {
            views->Hidee();
            views->ShowBannerTop();
        }
    }
}

void AddsCalling::Amazon_Show_Ads() {
    engine::Log::Info(kStoreInterstitialLine);
    StoreEditionInterstitial();
}

void AddsCalling::Show_Rewarded_Ads() {
    engine::Log::Info(kRewardedLine);
    // The kShowAds flag is not consulted here, so rewarded videos stay available to a player whose
    // interstitials are off.
    if (AdKeys::Get(AdKeys::kAmazonAds) != 0) {
        StoreEditionInterstitial();
        return;
    }
    if (RewardedVideoAdTest* link2 = RewardedVideoAdTest::Live()) link2->ShowRewardedVideo();
}

void AddsCalling::Show_Rating() {
    engine::Log::Info(kRatingLine);
    const std::string page = AdHelpers::OwnStorePage();
    // Without a package id no page is opened, yet the rating screen is still reported.
    if (!AdSettings::Current().packageId.empty()) AdHelpers::Open(page);
    ScreenHitReporter::Report(ScreenHitReporter::kRatingScreen);
}

void AddsCalling::Top_Banner() {
    engine::Log::Info(kTopBannerLine);
    if (NetworkAScript* a = NetworkAScript::Live()) a->BannerTC();
}

void AddsCalling::Pannels_Banner() {
    engine::Log::Info(kPanelBannerLine);
    // The panel banner needs kPop to be exactly 1; otherwise the request ends with its log line.
    if (AdKeys::Get(AdKeys::kPop) != 1) return;
    if (NetworkAScript* a = NetworkAScript::Live()) a->BannerBL();
}

void AddsCalling::Remove_Banner() {
    engine::Log::Info(kRemoveBannerLine);
    if (AdViewTest* views = AdViewTest::Live()) views->Hidee();
}

void AddsCalling::More_Games() {
    engine::Log::Info(kMoreGamesLine);
    if (AdKeys::Get(AdKeys::kAmazonAds) != 0) {
        // Show_Rating adds its own log line and reports the rating screen, so this one press
        // leaves both traces.
        Show_Rating();
        return;
    }
    const std::string& url = AdSettings::Current().ids.MoreGamesURL;
    if (!url.empty()) AdHelpers::Open(url);
}

PURRVALE_REGISTER(AddsCalling) {
    type.Operation("Show_Ads", &AddsCalling::CallShow_Ads);
    type.Operation("Amazon_Show_Ads", &AddsCalling::CallAmazon_Show_Ads);
    type.Operation("Show_Rewarded_Ads", &AddsCalling::CallShow_Rewarded_Ads);
    type.Operation("Show_Rating", &AddsCalling::CallShow_Rating);
    type.Operation("Top_Banner", &AddsCalling::CallTop_Banner);
    type.Operation("Pannels_Banner", &AddsCalling::CallPannels_Banner);
    type.Operation("Remove_Banner", &AddsCalling::CallRemove_Banner);
    type.Operation("More_Games", &AddsCalling::CallMore_Games);
}

} // namespace game
