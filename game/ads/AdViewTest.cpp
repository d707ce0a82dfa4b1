/*
 * Keeps at most one network C banner view in adView and drives it through callbacks. ShowBannerTop
 * replaces the view and starts a load; the loaded callback shows it, and the failed callback drops
 * it and turns to network F. Hidee takes down the banners of the other networks as well. Update
 * compares the screen's shape with the last one recorded.
 */
#include "game/ads/AdViewTest.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/core/reflect/Registry.h"
#include "engine/ui/UiSystem.h"
#include "game/ads/AdNetworkHost.h"
#include "game/ads/AdSettings.h"
#include "game/ads/NetworkAScript.h"

namespace game {

engine::Ref<AdViewTest> AdViewTest::instance;

AdViewTest* AdViewTest::Live() {
    AdViewTest* v = instance.Get();
    return v && !v->IsDestroyPending() ? v : nullptr;
}

// Without a UI system the recorded orientation is returned, so Update sees no change. A square
// screen counts as landscape; 1080 by 1920 is portrait.
AdViewTest::Orientation AdViewTest::DeviceOrientation() const {
    auto* ui = GetWorld().Service<engine::UiSystem>();
    if (!ui) return currentDeviceOrientation;
    const glm::vec2 size = ui->ScreenSize();
    return size.y > size.x ? Orientation::Portrait : Orientation::Landscape;
}

void AdViewTest::Awake() { currentDeviceOrientation = DeviceOrientation(); }

// Live returns null for this component until Start has run.
void AdViewTest::Start() { instance = this; }

void AdViewTest::OnDestroy() {
    // A newer component may have taken over the instance, and then it must stay registered.
    if (instance.Get() == this) instance = nullptr;
    if (adView) adView->Dispose();
}

void AdViewTest::Hidee() {
    if (NetworkG* g = AdNetworkHost::G()) g->HideBanner();
    if (NetworkAScript* a = NetworkAScript::Live()) a->Hidee();
    if (NetworkB* b = AdNetworkHost::B()) b->HideBanner();
    if (NetworkF* f = AdNetworkHost::F()) f->HideBanner();
    if (adView) {
        adView->Dispose();
        adView.reset();
    }
}

void AdViewTest::ShowBannerTop() {
    NetworkC* c = AdNetworkHost::C();
    if (!c) return;
    if (adView) adView->Dispose();
    adView = c->CreateBanner(AdSettings::Current().ids.PlacementBanner);
    currentAdViewPosition = BannerAnchor::Top;
    // The callbacks are stored inside the view, so holding it by shared_ptr there would be a cycle
    // that keeps it alive. The component is held by a Ref for the same callbacks, since it may be
    // gone when one arrives.
    std::weak_ptr<AdBannerView> weak = adView;
    engine::Ref<AdViewTest> self(this);
    adView->events.loaded = [weak] {
        engine::Log::Info("Banner loaded.");
        if (auto view = weak.lock()) view->Show();
    };
    adView->events.failed = [self, weak](const std::string& reason) {
        engine::Log::Info("Banner failed to load: " + reason);
        if (auto view = weak.lock()) view->Dispose();
        // A late failure from a view that has since been replaced must not drop the newer one,
        // hence the comparison.
        if (AdViewTest* me = self.Get(); me && me->adView == weak.lock()) me->adView.reset();
        if (NetworkF* f = AdNetworkHost::F()) {
            f->DisplayBanner();
            f->LoadBanner(BannerSize::Standard, BannerAnchor::Top);
        }
    };
    adView->events.click = [weak] {
        if (auto view = weak.lock()) view->Dispose();
    };
    adView->events.impression = [] { engine::Log::Info("Banner logged impression."); };
    // Load comes last so that the callbacks are in place before an answer can arrive.
    adView->Load();
}

void AdViewTest::Update() {
    const Orientation now = DeviceOrientation();
    if (now == currentDeviceOrientation) return;
    if (adView && adView->IsShown()) adView->Show();  // placed again for the new screen
    currentDeviceOrientation = now;
}

PURRVALE_REGISTER(AdViewTest) {
    type.Operation("Hidee", &AdViewTest::Hidee);
    type.Operation("ShowBannerTop", &AdViewTest::ShowBannerTop);
}

} // namespace game
