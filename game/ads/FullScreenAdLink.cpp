/*
 * Load wires an ad's events before starting it, and its loaded event raises the flag that
 * ShowLoaded needs and then clears.
 */
#include "game/ads/FullScreenAdLink.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "game/ads/networks/AdNetworks.h"
#include <string>

namespace game {

void FullScreenAdLink::Load(AdFullScreen& ad, const char* label) {
    engine::Ref<FullScreenAdLink> self(this);
    // The handler holds a Ref instead of `this`, because the ad may report after this component is
    // gone; then it only logs.
    ad.events.loaded = [self, label] {
        if (FullScreenAdLink* me = self.Get()) me->isLoaded = true;
        engine::Log::Info(std::string(label) + " ad loaded.");
    };
    ad.events.failed = [label](const std::string& reason) {
        engine::Log::Info(std::string(label) + " ad failed to load with error: " + reason);
    };
    ad.events.impression = [label] { engine::Log::Info(std::string(label) + " ad logged impression."); };
    ad.events.click = [label] { engine::Log::Info(std::string(label) + " ad clicked."); };
    ad.Load();
}

bool FullScreenAdLink::ShowLoaded(AdFullScreen* ad) {
    if (!isLoaded || !ad) return false;
    ad->Show();
    isLoaded = false;
    return true;
}

} // namespace game
