/*
 * Owns the run's ad networks and hands them out through static accessors. Awake builds them from
 * the catalogue and settings, Update moves them on, and OnDestroy withdraws the host. A second
 * host made while the first is live builds nothing and stays idle.
 */
#include "game/ads/AdNetworkHost.h"
#include "engine/core/World.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/SceneLoader.h"
#include "engine/data/SceneManager.h"
#include "game/ads/AdScreens.h"
#include "game/ads/Adds.h"
#include "game/ads/AdSettings.h"
#include "game/ads/networks/LocalNetworks.h"

namespace game {

engine::Ref<AdNetworkHost> AdNetworkHost::instance;

AdNetworkHost::AdNetworkHost() = default;
AdNetworkHost::~AdNetworkHost() = default;

LocalNetworks* AdNetworkHost::Networks() {
    AdNetworkHost* host = instance.Get();
    // A host awaiting destruction already counts as absent, so a new one can take over before
    // OnDestroy runs.
    return host && !host->IsDestroyPending() ? host->m_Networks.get() : nullptr;
}
NetworkA* AdNetworkHost::A() { return Networks() ? &Networks()->A() : nullptr; }
NetworkB* AdNetworkHost::B() { return Networks() ? &Networks()->B() : nullptr; }
NetworkC* AdNetworkHost::C() { return Networks() ? &Networks()->C() : nullptr; }
NetworkD* AdNetworkHost::D() { return Networks() ? &Networks()->D() : nullptr; }
NetworkE* AdNetworkHost::E() { return Networks() ? &Networks()->E() : nullptr; }
NetworkF* AdNetworkHost::F() { return Networks() ? &Networks()->F() : nullptr; }
NetworkG* AdNetworkHost::G() { return Networks() ? &Networks()->G() : nullptr; }

void AdNetworkHost::Awake() {
    if (Networks()) return;  // the first host keeps the run's networks
    engine::SceneManager* scenes = GetWorld().Service<engine::SceneManager>();
    AdCatalogue catalogue = scenes ? AdCatalogue::Read(scenes->Loader().Paths().Root()) : AdCatalogue{};
    AdSettings settings = AdSettings::Current();
    // The fill rates are zeroed in a local copy, which leaves the shared settings as they were.
    if (Adds::NoAdsRequested())
        for (NetworkFill& fill : settings.networks) fill.fillRate = 0.0f;  // a run in which no ad is ever available
    // The networks get a function instead of a pointer, so the screens may appear later than this
    // host.
    m_Networks = std::make_unique<LocalNetworks>(settings, std::move(catalogue),
                                                 []() -> AdSurface* { return AdScreens::Live(); });
    instance = this;
}

void AdNetworkHost::Update() {
    if (m_Networks) m_Networks->Tick(GetWorld().GetClock().UnscaledDeltaTime());
}

void AdNetworkHost::OnDestroy() {
    // A successor may already be registered; clearing without this test would remove it.
    if (instance.Get() == this) instance = nullptr;
}

PURRVALE_REGISTER(AdNetworkHost) {}

} // namespace game
