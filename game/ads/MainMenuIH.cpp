/*
 * Start adds the promotion to the menu's own scene unless a copy is already there. OnDisable then
 * sets up what follows the menu: it requests a banner chosen by the edition and banner mode,
 * allows pop-ups and hides the in-house panels.
 */
#include "game/ads/MainMenuIH.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/SceneManager.h"
#include "game/ads/AdHelpers.h"
#include "game/ads/AdKeys.h"
#include "game/ads/AdNetworkHost.h"
#include "game/ads/AdSettings.h"
#include "game/ads/NativeAdsController.h"
#include "game/ads/networks/AdNetworks.h"
#include <glm/gtc/quaternion.hpp>

namespace game {

void MainMenuIH::Start() {
    // One promotion per menu: a menu that starts again (a restarted object) does not stack copies.
    engine::Scene& own = GetGameObject().GetScene();
    // A copy already marked for destruction does not count, so a replacement can be created while
    // the old one is still listed.
    for (const auto& object : own.Objects())
        if (object->Name() == kPromotionPrefab && !object->IsDestroyPending()) return;
    if (auto* scenes = GetWorld().Service<engine::SceneManager>()) {
        engine::Scene& active = GetWorld().ActiveScene();
        GetWorld().SetActiveScene(own);  // instantiated into the menu's scene, and unloaded with it
        scenes->Instantiate(kPromotionPrefab, glm::vec3(0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        // Restoring the previous active scene keeps later instantiations from landing in the
        // menu's scene.
        GetWorld().SetActiveScene(active);
    }
}

void MainMenuIH::OnDisable() {
    const int amazon = AdKeys::Get(AdKeys::kAmazonAds);
    const int banner = AdKeys::Get(AdKeys::kBanner);
    // Edition 0 with mode 1 requests nothing here, while edition 1 requests its banner in any mode
    // except 0.
    if (amazon == 0 && banner == 2)
        if (NetworkF* f = AdNetworkHost::F()) f->LoadBanner(BannerSize::Standard, BannerAnchor::Top);
    AdKeys::Set(AdKeys::kPop, 1);
    AdHelpers::SetChildActive(GetWorld(), NativeAdsController::kInHousePanels, 1, false);
    AdHelpers::SetChildActive(GetWorld(), NativeAdsController::kInHousePanels, 2, false);
    if (amazon == 1 && banner != 0)
        if (NetworkE* e = AdNetworkHost::E())
            e->RequestBanner(AdSettings::Current().ids.BannerZoneID, BannerSize::Standard, BannerAnchor::Top);
}

PURRVALE_REGISTER(MainMenuIH) {}

} // namespace game
