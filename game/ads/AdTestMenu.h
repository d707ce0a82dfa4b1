// The advertising test panels of the scene "Test": buttons that ask the facade and each network directly.
#pragma once
#include "engine/core/Component.h"
#include <string_view>

namespace game {

/// Its operations are wired to the panels' buttons. The two scene buttons open "NativeAdScene"
/// (and "Test" again from there) with a plain load that replaces the scene they sit in.
class AdTestMenu : public engine::Component {
public:
    static constexpr std::string_view kNativeScene = "NativeAdScene";
    static constexpr std::string_view kTestScene = "Test";

    void Show_Ads();
    void Show_Rewarded_Ads();
    void Amazon_Show_Ads();
    /// Loads the native-ad scene, reports it as a screen and removes the banners.
    void NativeScene();
    void BackToTest();
    /// The panel rectangle, then link 3 of the chain.
    void IndieA();
    void IndieB();
    void IndieCInterstitial();
    void IndieCRewarded();
    /// Network G's rewarded interstitial if ready (then the next is loaded), else its interstitial.
    void IndieG();
    /// Network F's banner in smart size at the bottom and network C's top banner.
    void ShowBanners();
    void IndieF();
    void IndieE();

private:
    void Replace(std::string_view scene);
};

} // namespace game
