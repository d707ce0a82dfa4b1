// Network B: its initialisation, and showing one of its video zones with the result reported back.
#pragma once
#include "engine/core/Component.h"
#include <functional>
#include <string>

namespace game {

/// The callbacks of the last ShowAd are kept class-wide, as the network's result arrives later.
class NetworkBHelper : public engine::Component {
public:
    using Callback = std::function<void()>;

    bool enableTestMode = false;

    static Callback finishedCallback;
    static Callback skippedCallback;
    static Callback failedCallback;
    static Callback continueCallback;

    /// Shows `zone` (empty: the default zone) if ready, allowing pop-ups from then on; otherwise a
    /// warning naming the zone.
    static void ShowAd(const std::string& zone, Callback finished = {}, Callback skipped = {}, Callback failed = {},
                       Callback onContinue = {});

    void Start() override;

private:
    engine::Routine WaitForInitialisation();
};

} // namespace game
