/*
 * Connects the test panels' buttons to the advertising code. Some operations go through
 * AddsCalling, and so obey the saved flags, while others reach one network through its live
 * component or AdNetworkHost. Where an operation looks up a component or network, it does nothing
 * with one that is absent. The two scene buttons share Replace, which swaps the scene this menu
 * sits in.
 */
#include "game/ads/AdTestMenu.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/SceneManager.h"
#include "game/ads/AdNetworkHost.h"
#include "game/ads/AdViewTest.h"
#include "game/ads/AddsCalling.h"
#include "game/ads/InterstitialAdTest.h"
#include "game/ads/NetworkAScript.h"
#include "game/ads/NetworkBHelper.h"
#include "game/ads/NetworkEController.h"
#include "game/ads/RewardedVideoAdTest.h"
#include "game/ads/ScreenHitReporter.h"
#include "game/ads/networks/AdNetworks.h"

namespace game {

void AdTestMenu::Show_Ads() { AddsCalling::Show_Ads(); }
void AdTestMenu::Show_Rewarded_Ads() { AddsCalling::Show_Rewarded_Ads(); }
void AdTestMenu::Amazon_Show_Ads() { AddsCalling::Amazon_Show_Ads(); }

// Loads the new scene first and unloads the old one only on success, so a failed load leaves the
// current scene running. The own name is copied beforehand and so does not depend on the scene
// being removed. When both names are equal nothing is unloaded, since unloading by name could hit
// the scene just loaded.
void AdTestMenu::Replace(std::string_view scene) {
    auto* scenes = GetWorld().Service<engine::SceneManager>();
    if (!scenes) return;
    const std::string own = GetGameObject().GetScene().Name();
    if (engine::Scene* loaded = scenes->LoadScene(scene)) {
        GetWorld().SetActiveScene(*loaded);
        if (own != scene) scenes->UnloadScene(own);
    }
}

void AdTestMenu::NativeScene() {
    Replace(kNativeScene);
    // Replace may have unloaded the scene holding this menu, so the steps after it use static
    // calls and touch no member. They also run when the load failed.
    ScreenHitReporter::Report(kNativeScene);
    AddsCalling::Remove_Banner();
}

void AdTestMenu::BackToTest() { Replace(kTestScene); }

void AdTestMenu::IndieA() {
    // The banner appears only while the saved kPop flag is 1; the interstitial is asked for either
    // way.
    AddsCalling::Pannels_Banner();
    if (NetworkAScript* a = NetworkAScript::Live()) a->showInterstitial();
}

void AdTestMenu::IndieB() { NetworkBHelper::ShowAd(""); }

void AdTestMenu::IndieCInterstitial() {
    if (InterstitialAdTest* c = InterstitialAdTest::Live()) c->ShowInterstitial();
}

void AdTestMenu::IndieCRewarded() {
    if (RewardedVideoAdTest* c = RewardedVideoAdTest::Live()) c->ShowRewardedVideo();
}

void AdTestMenu::IndieG() {
    NetworkG* g = AdNetworkHost::G();
    if (!g) return;
    // Showing the rewarded interstitial uses up the ready one, hence the load right after it. If
    // neither kind is ready, the press does nothing.
    if (g->IsRewardedInterstitialReady()) {
        g->ShowRewardedInterstitial();
        g->LoadRewardedInterstitial();
    } else if (g->IsInterstitialPreloaded()) {
        g->ShowInterstitial();
    }
}

// The two requests are independent, but they can meet: if network C's banner fails,
// ShowBannerTop's failure handler asks network F again, this time for a standard banner at the
// top.
void AdTestMenu::ShowBanners() {
    if (NetworkF* f = AdNetworkHost::F()) f->LoadBanner(BannerSize::Smart, BannerAnchor::Bottom);
    if (AdViewTest* views = AdViewTest::Live()) views->ShowBannerTop();
}

void AdTestMenu::IndieF() {
    NetworkF* f = AdNetworkHost::F();
    if (f && f->IsRewardedVideoAvailable()) f->ShowRewardedVideo();
}

void AdTestMenu::IndieE() {
    if (NetworkEController* e = NetworkEController::Live()) e->PlayAd();
}

PURRVALE_REGISTER(AdTestMenu) {
    type.Operation("Show_Ads", &AdTestMenu::Show_Ads);
    type.Operation("Show_Rewarded_Ads", &AdTestMenu::Show_Rewarded_Ads);
    type.Operation("Amazon_Show_Ads", &AdTestMenu::Amazon_Show_Ads);
    type.Operation("NativeScene", &AdTestMenu::NativeScene);
    type.Operation("BackToTest", &AdTestMenu::BackToTest);
    type.Operation("IndieA", &AdTestMenu::IndieA);
    type.Operation("IndieB", &AdTestMenu::IndieB);
    type.Operation("IndieCInterstitial", &AdTestMenu::IndieCInterstitial);
    type.Operation("IndieCRewarded", &AdTestMenu::IndieCRewarded);
    type.Operation("IndieG", &AdTestMenu::IndieG);
    type.Operation("ShowBanners", &AdTestMenu::ShowBanners);
    type.Operation("IndieF", &AdTestMenu::IndieF);
    type.Operation("IndieE", &AdTestMenu::IndieE);
}

} // namespace game
