// The more-games page's shared state: which other games it lists and which it shows right now.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include <string>
#include <vector>

namespace game {

/// Designer field: "urls" (the package identifiers of the other games). `onlyOnDisplay` is what the
/// page shows now. The two lock objects of the page's original form guard nothing here: all of the
/// game runs on the main thread, so the lists are read and written there only.
class BundleIdList : public engine::Component {
public:
    static engine::Ref<BundleIdList> instance;
    static BundleIdList* Live();

    std::vector<std::string> urls;
    std::vector<std::string> onlyOnDisplay;

    /// Shows the first `count` listed games, or all of them.
    void Refresh(int count);

    void Awake() override;
    void OnDestroy() override;
};

} // namespace game
