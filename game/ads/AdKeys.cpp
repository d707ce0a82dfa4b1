/*
 * Reads and writes integer preferences, asking SavedProgress for the store on each call, so no
 * pointer to it is kept.
 */
#include "game/ads/AdKeys.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/progression/SavedProgress.h"

namespace game {

int AdKeys::Get(std::string_view key) {
    engine::PreferenceStore* store = SavedProgress::Store();
    return store ? store->GetInt(key, 0) : 0;
}

void AdKeys::Set(std::string_view key, int value) {
    if (engine::PreferenceStore* store = SavedProgress::Store()) store->SetInt(key, value);
}

} // namespace game
