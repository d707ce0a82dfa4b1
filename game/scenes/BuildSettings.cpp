#include "game/scenes/BuildSettings.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/data/SceneLoader.h"
#include "engine/data/SceneManager.h"
#include <nlohmann/json.hpp>

namespace game {

std::string BuildSettings::Text(const std::filesystem::path& contentRoot, std::string_view key) {
    nlohmann::json settings;
    std::string error;
    if (!engine::ReadJsonFile(contentRoot / "settings.json", "settings.json", settings, error)) {
        engine::Log::Error(error);
        return {};
    }
    const std::string name(key);
    if (!settings.is_object() || !settings.contains(name)) {
        engine::Log::Error("settings.json: no \"" + name + "\"");
        return {};
    }
    if (!settings[name].is_string()) {
        engine::Log::Error("settings.json: \"" + name + "\" must be a text");
        return {};
    }
    return settings[name].get<std::string>();
}

std::string BuildSettings::Text(std::string_view key) {
    engine::World* world = engine::World::Current();
    engine::SceneManager* scenes = world ? world->Service<engine::SceneManager>() : nullptr;
    if (!scenes) {
        engine::Log::Error("no scene manager, so no build settings to read \"" + std::string(key) + "\" from");
        return {};
    }
    return Text(scenes->Loader().Paths().Root(), key);
}

} // namespace game
