// Sets up the advertising networks and the glue's saved flags when the game starts.
#pragma once
#include "engine/core/Component.h"

namespace game {

/// Designer fields: "SmartBanner" and "TopBanner" (the banner mode: 1 with SmartBanner, else 2 with
/// TopBanner, else 0) and "IsAmazon" (the store edition). "Show_Ads" and "banner" are written anew
/// each time it is created.
///
/// A test run can play a player who is never shown an ad: with PURRVALE_NO_ADS set (to anything
/// but "" or "0") "Show_Ads" is written as a bought-off player's value, so breaks in play show no
/// interstitial (see app/README.md).
class Adds : public engine::Component {
public:
    static constexpr const char* kNoAdsVariable = "PURRVALE_NO_ADS";

    bool SmartBanner = true;
    bool TopBanner = false;
    bool IsAmazon = false;

    /// The banner mode the fields give.
    int BannerMode() const { return SmartBanner ? 1 : TopBanner ? 2 : 0; }
    /// Whether the environment asks for a run without advertisements.
    static bool NoAdsRequested();

    void Awake() override;
    void Start() override;
};

} // namespace game
