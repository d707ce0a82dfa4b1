/*
 * Loads a JSON file into a shared document and looks texts up in it by key. Read keeps the reason
 * for a failure instead of throwing it away, and Text logs that reason on each lookup. InWorld
 * finds the settings to ask, preferring the ones the world already holds.
 */
#include "game/scenes/BuildSettings.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/data/SceneLoader.h"
#include "engine/data/SceneManager.h"
#include <nlohmann/json.hpp>
#include <system_error>

namespace game {

BuildSettings BuildSettings::Read(const std::filesystem::path& contentRoot) {
    BuildSettings settings;
    const std::filesystem::path file = contentRoot / "settings.json";
    auto document = std::make_shared<nlohmann::json>();
    std::error_code ec;
    // The error code overload does not throw; if the check itself fails, the file counts as
    // missing.
    settings.m_Missing = !std::filesystem::exists(file, ec);
    // On failure the document becomes a JSON null but the pointer stays set, because Document()
    // dereferences it unchecked.
    if (!engine::ReadJsonFile(file, "settings.json", *document, settings.m_Problem)) *document = nullptr;
    settings.m_Document = std::move(document);
    return settings;
}

std::string BuildSettings::Text(std::string_view key) const {
    if (!m_Problem.empty()) {
        engine::Log::Error(m_Problem);
        return {};
    }
    const nlohmann::json& settings = Document();
    const std::string name(key);
    // A root that is not an object, such as a list, is treated as lacking the entry.
    const auto entry = settings.is_object() ? settings.find(name) : settings.end();
    if (entry == settings.end()) {
        engine::Log::Error("settings.json: no \"" + name + "\"");
        return {};
    }
    if (!entry->is_string()) {
        engine::Log::Error("settings.json: \"" + name + "\" must be a text");
        return {};
    }
    return entry->get<std::string>();
}

std::string BuildSettings::InWorld(std::string_view key) {
    engine::World* world = engine::World::Current();
    if (const BuildSettings* settings = world ? world->Service<BuildSettings>() : nullptr) return settings->Text(key);
    engine::SceneManager* scenes = world ? world->Service<engine::SceneManager>() : nullptr;
    if (!scenes) {
        engine::Log::Error("no scene manager, so no build settings to read \"" + std::string(key) + "\" from");
        return {};
    }
    // This path reads and parses the file again on every call. The temporary settings last until
    // Text has returned its own copy of the string.
    return Read(scenes->Loader().Paths().Root()).Text(key);
}

} // namespace game
