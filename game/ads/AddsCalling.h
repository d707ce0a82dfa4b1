// The one door through which the game flow asks for advertisements, banners and store links.
#pragma once
#include "engine/core/Component.h"
#include <string_view>

namespace game {

/// Every request returns at once and never fails: the game flow's next step must not depend on
/// whether an advertisement was ready, shown, skipped or closed. Each request leaves one line in the
/// console log saying what was asked for, then runs the advertising glue behind it: the saved flags
/// pick the networks, and a request whose components are not loaded (a scene opened on its own,
/// tools) does nothing more.
///
/// The requests are static so game code needs no instance. Scene event lists call operations on a
/// component, so the type is also a component whose registered operations (under the same names)
/// forward to the statics.
class AddsCalling : public engine::Component {
public:
    // Log lines, one per request.
    static constexpr std::string_view kInterstitialLine = "Ads: interstitial requested";
    static constexpr std::string_view kStoreInterstitialLine = "Ads: store-edition interstitial requested";
    static constexpr std::string_view kRewardedLine = "Ads: rewarded video requested";
    static constexpr std::string_view kRatingLine = "Ads: rating page requested";
    static constexpr std::string_view kTopBannerLine = "Ads: top banner requested";
    static constexpr std::string_view kPanelBannerLine = "Ads: panel banner requested";
    static constexpr std::string_view kRemoveBannerLine = "Ads: banners removal requested";
    static constexpr std::string_view kMoreGamesLine = "Ads: more games page requested";

    /// An interstitial at a break in play when one is available, then the top banner.
    static void Show_Ads();
    static void Amazon_Show_Ads();
    /// A rewarded video or another full-screen advertisement; no reward is reported back.
    static void Show_Rewarded_Ads();
    /// The app's own store page for rating; also reports the rating screen to analytics.
    static void Show_Rating();
    static void Top_Banner();
    static void Pannels_Banner();
    static void Remove_Banner();
    static void More_Games();

    // Bound by the registry under the names above.
    void CallShow_Ads() { Show_Ads(); }
    void CallAmazon_Show_Ads() { Amazon_Show_Ads(); }
    void CallShow_Rewarded_Ads() { Show_Rewarded_Ads(); }
    void CallShow_Rating() { Show_Rating(); }
    void CallTop_Banner() { Top_Banner(); }
    void CallPannels_Banner() { Pannels_Banner(); }
    void CallRemove_Banner() { Remove_Banner(); }
    void CallMore_Games() { More_Games(); }
};

} // namespace game
