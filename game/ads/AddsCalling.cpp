#include "game/ads/AddsCalling.h"
#include "engine/core/Log.h"
#include "engine/core/reflect/Registry.h"
#include "game/ads/ScreenHitReporter.h"

namespace game {

void AddsCalling::Show_Ads() { engine::Log::Info(kInterstitialLine); }

void AddsCalling::Amazon_Show_Ads() { engine::Log::Info(kStoreInterstitialLine); }

void AddsCalling::Show_Rewarded_Ads() { engine::Log::Info(kRewardedLine); }

void AddsCalling::Show_Rating() {
    engine::Log::Info(kRatingLine);
    ScreenHitReporter::Report(ScreenHitReporter::kRatingScreen);
}

void AddsCalling::Top_Banner() { engine::Log::Info(kTopBannerLine); }

void AddsCalling::Pannels_Banner() { engine::Log::Info(kPanelBannerLine); }

void AddsCalling::Remove_Banner() { engine::Log::Info(kRemoveBannerLine); }

void AddsCalling::More_Games() { engine::Log::Info(kMoreGamesLine); }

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
