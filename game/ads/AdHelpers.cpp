/*
 * Finds scene objects by name or position for the advertising glue, and builds and opens store
 * addresses. SetChildActive chains the two look-ups, and a null from either one ends the call
 * without effect.
 */
#include "game/ads/AdHelpers.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/platform/OpenUrl.h"
#include "game/ads/AdKeys.h"
#include "game/ads/AdSettings.h"

namespace game {

// Walks the objects scene by scene and compares whole names, case included; among duplicates the
// earliest in scene order wins.
engine::GameObject* AdHelpers::FindNamed(engine::World& world, std::string_view name) {
    for (const auto& scene : world.Scenes()) {
        // Objects on their way out are skipped here and below, so a caller is not handed one about
        // to be destroyed.
        if (!scene->IsLive() || scene->IsUnloading()) continue;
        for (const auto& object : scene->Objects())
            if (!object->IsDestroyPending() && object->Name() == name) return object.get();
    }
    return nullptr;
}

engine::GameObject* AdHelpers::Child(engine::GameObject* parent, int index) {
    if (!parent || index < 0) return nullptr;
    const auto& children = parent->GetNode().Children();
    if (index >= static_cast<int>(children.size())) return nullptr;
    return &children[static_cast<size_t>(index)]->GetGameObject();
}

void AdHelpers::SetChildActive(engine::World& world, std::string_view name, int index, bool active) {
    if (engine::GameObject* child = Child(FindNamed(world, name), index)) child->SetActive(active);
}

std::string AdHelpers::StorePage(std::string_view packageId) {
    const AdSettings& settings = AdSettings::Current();
    // Any value but 1, including the 0 of an absent key, picks storeLinkPrefix.
    const std::string& prefix =
        AdKeys::Get(AdKeys::kAmazonAds) == 1 ? settings.amazonStoreLinkPrefix : settings.storeLinkPrefix;
    return prefix + std::string(packageId);
}

std::string AdHelpers::OwnStorePage() { return StorePage(AdSettings::Current().packageId); }

void AdHelpers::Open(const std::string& url) {
    if (url.empty()) {
        engine::Log::Warning("Ads: no address configured to open");
        return;
    }
    engine::Log::Info("Ads: opening " + url);
    engine::OpenUrl(url);
}

} // namespace game
