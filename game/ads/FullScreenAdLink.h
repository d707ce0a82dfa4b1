// What the full-screen ad links of the interstitial chain share: loading one ad with its log lines, and showing it once loaded.
#pragma once
#include "engine/core/Component.h"

namespace game {

class AdFullScreen;

/// Base of InterstitialAdTest and RewardedVideoAdTest, which differ in the ad they create and the link
/// they hand over to.
class FullScreenAdLink : public engine::Component {
public:
    bool isLoaded = false;

protected:
    FullScreenAdLink() = default; // only the links themselves are placed

    /// Wires `ad`'s events (loading sets isLoaded; each event logs a line beginning with `label`, a
    /// string literal) and starts loading it.
    void Load(AdFullScreen& ad, const char* label);
    /// Shows `ad` when it has loaded and clears isLoaded; false (nothing shown) otherwise.
    bool ShowLoaded(AdFullScreen* ad);
};

} // namespace game
