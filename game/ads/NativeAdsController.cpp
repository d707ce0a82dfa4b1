#include "game/ads/NativeAdsController.h"
#include "engine/core/GameObject.h"
#include "engine/core/reflect/Registry.h"
#include "game/ads/AdHelpers.h"
#include "game/ads/AdKeys.h"
#include "game/ads/AddsCalling.h"
#include "game/ads/NativeAdTest.h"

namespace game {

namespace {
// The panel's own native ad when it carries one: a panel opened for the first time enables this
// component before its children have registered themselves as the live instance.
NativeAdTest* PanelNativeAd(engine::GameObject& panel) {
    if (NativeAdTest* own = panel.GetComponentInChildren<NativeAdTest>(true)) return own;
    return NativeAdTest::Live();
}
} // namespace

void NativeAdsController::OnEnable() {
    const int amazon = AdKeys::Get(AdKeys::kAmazonAds);
    if (AdKeys::Get(AdKeys::kPop) == 1 && amazon == 0) {
        if (NativeAdTest* native = PanelNativeAd(GetGameObject())) native->LoadAd();
    }
    if (amazon == 1) {
        AdHelpers::SetChildActive(GetWorld(), kInHousePanels, 1, true);
        AdHelpers::SetChildActive(GetWorld(), kInHousePanels, 2, true);
    }
}

void NativeAdsController::OnDisable() {
    const int amazon = AdKeys::Get(AdKeys::kAmazonAds);
    if (AdKeys::Get(AdKeys::kPop) == 1 && amazon == 0) {
        AddsCalling::Show_Ads();
        if (NativeAdTest* native = PanelNativeAd(GetGameObject())) native->Teardown();
    }
    if (amazon == 1) {
        AdHelpers::SetChildActive(GetWorld(), kInHousePanels, 1, false);
        AdHelpers::SetChildActive(GetWorld(), kInHousePanels, 2, false);
    }
}

PURRVALE_REGISTER(NativeAdsController) {}

} // namespace game
