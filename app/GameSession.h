// One run of the game's world: the engine systems it needs, content, preferences and input.
// The program and in-process tests build the same session.
#pragma once
#include "engine/core/World.h"
#include "engine/data/SceneManager.h"
#include "engine/input/Input.h"
#include <filesystem>
#include <memory>
#include <string>

namespace engine {
class PreferenceStore;
class UiSystem;
class AudioSystem;
class HttpClient;
class EngineSystems;
} // namespace engine

namespace game {
class BuildSettings;
class PlayerSettings;
}

namespace app {

struct SessionSettings {
    std::filesystem::path contentRoot;
    std::filesystem::path dataDir;      // empty: no saved preferences
    bool headless = true;
    int screenWidth = 1920;
    int screenHeight = 1080;
};

class GameSession {
public:
    explicit GameSession(const SessionSettings& settings);
    ~GameSession();

    engine::World& World() { return m_World; }
    engine::SceneManager& Scenes() { return *m_Scenes; }
    engine::Input& Input() { return m_Input; }
    engine::PreferenceStore& Prefs() { return *m_Prefs; }
    engine::UiSystem& Ui();
    engine::AudioSystem& Audio();
    engine::HttpClient& Http() { return *m_Http; }
    game::PlayerSettings& PlayerSettings() { return *m_PlayerSettings; }
    /// content/settings.json as read once when the session started (also the world's service).
    const game::BuildSettings& BuildSettings() const { return *m_BuildSettings; }
    const SessionSettings& Settings() const { return m_Settings; }

    /// Loads the base scene ("Base") if the content has one; false when its file is bad.
    bool LoadBase();
    /// Runs one frame of `dt` seconds (input state first, then the world).
    void Frame(double dt);

private:
    SessionSettings m_Settings;
    engine::World m_World;
    engine::Input m_Input;
    std::unique_ptr<engine::PreferenceStore> m_Prefs;
    std::unique_ptr<engine::SceneManager> m_Scenes;
    std::unique_ptr<engine::EngineSystems> m_Engine;
    std::unique_ptr<engine::HttpClient> m_Http;
    std::unique_ptr<game::PlayerSettings> m_PlayerSettings;
    std::unique_ptr<game::BuildSettings> m_BuildSettings;
    std::vector<std::unique_ptr<engine::System>> m_Systems;
};

} // namespace app
