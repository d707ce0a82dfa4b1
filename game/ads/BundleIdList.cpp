/*
 * Keeps a registered live list whose displayed entries are the leading part of `urls`, starting
 * with all of them.
 */
#include "game/ads/BundleIdList.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"
#include <algorithm>

namespace game {

engine::Ref<BundleIdList> BundleIdList::instance;

BundleIdList* BundleIdList::Live() {
    BundleIdList* list = instance.Get();
    return list && !list->IsDestroyPending() ? list : nullptr;
}

void BundleIdList::Awake() {
    instance = this;
    Refresh(static_cast<int>(urls.size()));
}

void BundleIdList::OnDestroy() {
    if (instance.Get() == this) instance = nullptr;
}

void BundleIdList::Refresh(int count) {
    // Clamping before the cast stops a negative count from becoming a huge size: with five urls,
    // -1 shows none and 9 shows five.
    const size_t shown = std::min(urls.size(), static_cast<size_t>(std::max(count, 0)));
    onlyOnDisplay.assign(urls.begin(), urls.begin() + static_cast<std::ptrdiff_t>(shown));
}

PURRVALE_REGISTER(BundleIdList) {
    type.Field("urls", &BundleIdList::urls);
    type.Operation("Refresh", &BundleIdList::Refresh);
}

} // namespace game
