/*
 * Start initialises network B once, and a routine then polls until it is ready and logs how long
 * that took. ShowAd stores its callbacks, checks the zone and hands the network a plain function
 * that later reads those callbacks back. They are static because that function has no component to
 * refer to, so ShowAd works without an instance.
 */
#include "game/ads/NetworkBHelper.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"
#include "game/ads/AdKeys.h"
#include "game/ads/AdNetworkHost.h"
#include "game/ads/AdSettings.h"
#include "game/ads/InterstitialAdTest.h"
#include "game/ads/networks/AdNetworks.h"
#include <cstdio>

namespace game {

NetworkBHelper::Callback NetworkBHelper::finishedCallback;
NetworkBHelper::Callback NetworkBHelper::skippedCallback;
NetworkBHelper::Callback NetworkBHelper::failedCallback;
NetworkBHelper::Callback NetworkBHelper::continueCallback;

namespace {

// Runs the callback that matches the result, then the continue callback whatever the result was.
// Any of them may be empty, and calling an empty std::function would throw, hence the tests.
void HandleShowResult(NetworkB::ShowResult result) {
    switch (result) {
    case NetworkB::ShowResult::Finished:
        engine::Log::Info("The ad was successfully shown.");
        if (NetworkBHelper::finishedCallback) NetworkBHelper::finishedCallback();
        break;
    case NetworkB::ShowResult::Skipped:
        engine::Log::Warning("The ad was skipped before reaching the end.");
        if (NetworkBHelper::skippedCallback) NetworkBHelper::skippedCallback();
        break;
    case NetworkB::ShowResult::Failed:
        engine::Log::Error("The ad failed to be shown.");
        if (NetworkBHelper::failedCallback) NetworkBHelper::failedCallback();
        break;
    }
    if (NetworkBHelper::continueCallback) NetworkBHelper::continueCallback();
}

// Follows NDEBUG, the standard macro that also disables assert.
bool DevelopmentBuild() {
#ifdef NDEBUG
    return false;
#else
    return true;
#endif
}

} // namespace

void NetworkBHelper::ShowAd(const std::string& zone, Callback finished, Callback skipped, Callback failed,
                            Callback onContinue) {
    // Every call replaces all four, so an omitted argument empties its slot and a callback from an
    // earlier ad cannot run for this one. If the zone is not ready, none of them is called.
    finishedCallback = std::move(finished);
    skippedCallback = std::move(skipped);
    failedCallback = std::move(failed);
    continueCallback = std::move(onContinue);
    NetworkB* b = AdNetworkHost::B();
    if (b && b->IsReady(zone)) {
        AdKeys::Set(AdKeys::kPop, 1);
        AdKeys::Set(AdKeys::kShowAds, 1);
        engine::Log::Info("Showing ad now...");
        b->Show(zone, &HandleShowResult);
        // Network C's interstitial is reloaded while this ad plays, so link 1 has a fresh one
        // afterwards.
        if (InterstitialAdTest* c = InterstitialAdTest::Live()) c->LoadInterstitial();
        return;
    }
    engine::Log::Warning("Unable to show ad. The ad placement zone " + (zone.empty() ? std::string("default") : zone) +
                         " is not ready.");
}

void NetworkBHelper::Start() {
    NetworkB* b = AdNetworkHost::B();
    const std::string& gameId = AdSettings::Current().ids.VideoGameId;
    // An empty id is logged as an error because it is a settings mistake, whereas an unsupported
    // platform or an earlier initialisation is an expected case and only logged as information.
    if (gameId.empty()) {
        engine::Log::Error("NetworkBHelper: the game id is empty; network B is not initialised", this);
        return;
    }
    if (!b || !b->IsSupported()) {
        engine::Log::Info("NetworkBHelper: network B is not supported here", this);
        return;
    }
    if (b->IsInitialized()) {
        engine::Log::Info("NetworkBHelper: network B is initialised already", this);
        return;
    }
    // Test mode needs both the designer's field and a build without NDEBUG; a field left on has no
    // effect in a release build.
    b->Initialize(gameId, enableTestMode && DevelopmentBuild());
    StartRoutine(WaitForInitialisation());
}

engine::Routine NetworkBHelper::WaitForInitialisation() {
    const double started = GetWorld().GetClock().Time();
    for (;;) {
        // Fetched again on each pass, since the network may disappear during the wait; the routine
        // then ends without a log line. There is no time limit otherwise.
        NetworkB* b = AdNetworkHost::B();
        if (!b) co_return;
        if (b->IsInitialized()) break;
        co_await engine::WaitSeconds(0.1f);
    }
    char line[96];
    std::snprintf(line, sizeof line, "Network B was initialised in %.1f seconds", GetWorld().GetClock().Time() - started);
    engine::Log::Info(line, this);
}

PURRVALE_REGISTER(NetworkBHelper) { type.Field("enableTestMode", &NetworkBHelper::enableTestMode); }

} // namespace game
