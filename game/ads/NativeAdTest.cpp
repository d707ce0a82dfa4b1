/*
 * Loads a native ad and moves it through two stages: the loaded event registers the clickable
 * objects and fills the layout, and the later media event makes the layout visible. A failed load
 * hides the layout and calls for a panel banner instead. Teardown restores the banners that suit
 * the current mode and releases the ad. The event handlers reach the component through a Ref,
 * since they can run after it has been destroyed.
 */
#include "game/ads/NativeAdTest.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/ads/AdHelpers.h"
#include "game/ads/AdKeys.h"
#include "game/ads/AdNetworkHost.h"
#include "game/ads/AdSettings.h"
#include "game/ads/AdViewTest.h"
#include "game/ads/AddsCalling.h"
#include "game/ads/networks/AdNetworks.h"

namespace game {

engine::Ref<NativeAdTest> NativeAdTest::instance;

NativeAdTest* NativeAdTest::Live() {
    NativeAdTest* n = instance.Get();
    return n && !n->IsDestroyPending() ? n : nullptr;
}

void NativeAdTest::Awake() { instance = this; }

void NativeAdTest::OnDestroy() {
    // Teardown comes first because it still needs this object's child and ad; the instance is
    // cleared only if no newer component has replaced it.
    Teardown();
    if (instance.Get() == this) instance = nullptr;
}

void NativeAdTest::ShowLayout(bool shown) {
    if (engine::GameObject* layout = AdHelpers::Child(&GetGameObject(), 0)) layout->SetActive(shown);
}

void NativeAdTest::Fill() {
    // Without content the widgets keep what they had. Each widget reference is optional, so a
    // panel may leave some of them unset.
    const Creative* ad = nativeAd ? nativeAd->Content() : nullptr;
    if (!ad) return;
    if (engine::Text* t = advertiserName.Get()) t->SetText(ad->advertiser);
    if (engine::Text* t = socialContext.Get()) t->SetText(ad->socialContext);
    if (engine::Text* t = sponsored.Get()) t->SetText("Sponsored");
    if (engine::GameObject* media = mediaView.Get())
        if (auto* image = media->GetComponent<engine::Image>()) image->SetSprite(ad->image);
    if (engine::GameObject* icon = iconImage.Get())
        if (auto* image = icon->GetComponent<engine::Image>()) image->SetSprite(ad->icon);
    if (engine::Button* button = callToActionButton.Get())
        if (auto* label = button->GetGameObject().GetComponentInChildren<engine::Text>(true)) label->SetText(ad->callToAction);
    if (engine::GameObject* choices = adChoices.Get()) choices->SetActive(true);
}

void NativeAdTest::LoadAd() {
    NetworkC* c = AdNetworkHost::C();
    if (!c) return;
    // The previous ad is disposed before its pointer is replaced, as this is the last point where
    // the component can reach it.
    if (nativeAd) nativeAd->Dispose();
    nativeAd = c->CreateNativeAd(AdSettings::Current().ids.PlacementNative);
    engine::Ref<NativeAdTest> self(this);
    nativeAd->events.loaded = [self] {
        NativeAdTest* me = self.Get();
        // Teardown resets the pointer, so a load that completes after the panel closed must not
        // touch the layout.
        if (!me || !me->nativeAd) return;
        engine::GameObject* cta = me->callToActionButton.Get() ? &me->callToActionButton.Get()->GetGameObject() : nullptr;
        me->nativeAd->RegisterForInteraction(me->mediaView.Get(), cta, me->iconImage.Get());
        me->Fill();
        engine::Log::Info("Native ad loaded.");
    };
    nativeAd->events.mediaDownloaded = [self] {
        // Waiting for the media keeps the layout from appearing with its texts in place but its
        // picture still pending.
        if (NativeAdTest* me = self.Get()) me->ShowLayout(true);
    };
    nativeAd->events.failed = [self](const std::string& reason) {
        engine::Log::Info("Native ad failed to load with error: " + reason);
        NativeAdTest* me = self.Get();
        if (!me) return;
        if (me->nativeAd) me->nativeAd->Dispose();
        me->ShowLayout(false);
        AddsCalling::Pannels_Banner();
    };
    nativeAd->Load();
}

void NativeAdTest::Teardown() {
    // The banner part runs even when no native ad was ever loaded; only the release below depends
    // on one.
    if (AdKeys::Get(AdKeys::kAmazonAds) == 0) {
        AdViewTest* views = AdViewTest::Live();
        switch (AdKeys::Get(AdKeys::kBanner)) {
        case 2:
            if (views) views->Hidee();
            if (NetworkF* f = AdNetworkHost::F()) f->DisplayBanner();
            break;
        case 1:
            if (views) {
                // Hiding comes before showing, otherwise the top banner would be hidden along with
                // the rest.
                views->Hidee();
                views->ShowBannerTop();
            }
            break;
        case 0:
            if (views) views->Hidee();
            break;
        default: break;
        }
    }
    // Resetting the pointer makes a repeated call skip this block, for example when the panel
    // closes and the object is destroyed later.
    if (nativeAd) {
        nativeAd->Dispose();
        nativeAd.reset();
        ShowLayout(false);
    }
}

PURRVALE_REGISTER(NativeAdTest) {
    type.Field("advertiserName", &NativeAdTest::advertiserName);
    type.Field("socialContext", &NativeAdTest::socialContext);
    type.Field("sponsored", &NativeAdTest::sponsored);
    type.Field("mediaView", &NativeAdTest::mediaView);
    type.Field("iconImage", &NativeAdTest::iconImage);
    type.Field("callToActionButton", &NativeAdTest::callToActionButton);
    type.Field("adChoices", &NativeAdTest::adChoices);
    type.Operation("LoadAd", &NativeAdTest::LoadAd);
    type.Operation("Teardown", &NativeAdTest::Teardown);
}

} // namespace game
