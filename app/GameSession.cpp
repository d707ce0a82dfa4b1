#include "app/GameSession.h"
#include "engine/core/Log.h"
#include "engine/audio/AudioSystem.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/OpenUrl.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/session/EngineSystems.h"
#include "engine/ui/UiSystem.h"
#include "game/progression/PlayerSettings.h"
#include "game/progression/SavedProgress.h"
#include "game/scenes/BuildSettings.h"
#include <system_error>

namespace app {

namespace {

// Saves changed preferences at the end of every frame (the store writes off the main thread).
class PreferenceFlush : public engine::System {
public:
    explicit PreferenceFlush(engine::PreferenceStore& prefs) : m_Prefs(prefs) {}
    void EndFrame(engine::World&) override { m_Prefs.EndFrame(); }

private:
    engine::PreferenceStore& m_Prefs;
};

void LogFromPrefs(int level, const std::string& message) {
    engine::Log::Write(level >= 2 ? engine::LogLevel::Error : level == 1 ? engine::LogLevel::Warning : engine::LogLevel::Info, message);
}

} // namespace

GameSession::GameSession(const SessionSettings& settings) : m_Settings(settings) {
    engine::SetUrlOpening(!settings.headless);
    m_World.SetService<engine::Input>(&m_Input);
    // Read once per run: the start scene, the menu's addresses and the advertising all take theirs from it.
    m_BuildSettings = std::make_unique<game::BuildSettings>(game::BuildSettings::Read(settings.contentRoot));
    m_World.SetService<game::BuildSettings>(m_BuildSettings.get());
    m_Prefs = std::make_unique<engine::PreferenceStore>(LogFromPrefs);
    if (!settings.dataDir.empty()) {
        m_Prefs->Open(settings.dataDir);
        // Every reader after this point can rely on the saved values being in their ranges.
        game::SavedProgress::RepairSaved(m_Prefs.get());
    }
    m_World.SetService<engine::PreferenceStore>(m_Prefs.get());
    // Analytics hits go out in the background, one non-blocking step at the start of every frame.
    m_Http = std::make_unique<engine::HttpClient>();
    m_World.SetService<engine::HttpClient>(m_Http.get());
    m_World.AddSystem(*m_Http);
    m_Systems.push_back(std::make_unique<PreferenceFlush>(*m_Prefs));
    m_World.AddSystem(*m_Systems.back());
    m_Scenes = std::make_unique<engine::SceneManager>(m_World, engine::ContentPaths(settings.contentRoot));
    m_Scenes->SetDeterministic(settings.headless);
    // The order of the frame's phases is fixed by the world; within a phase systems run in the order
    // EngineSystems makes them, the same for the program and the tests' worlds.
    engine::EngineSystemsSettings systems = engine::EngineSystemsSettings::All(settings.contentRoot, settings.headless);
    systems.screenSize = glm::ivec2(settings.screenWidth, settings.screenHeight);
    m_Engine = std::make_unique<engine::EngineSystems>(m_World, systems);
    // The player's own settings apply before any scene plays a sound or turns the camera.
    m_PlayerSettings = std::make_unique<game::PlayerSettings>(m_World);
    m_PlayerSettings->Open(settings.dataDir);
    m_World.SetService<game::PlayerSettings>(m_PlayerSettings.get());
}

engine::UiSystem& GameSession::Ui() { return *m_Engine->Ui(); }
engine::AudioSystem& GameSession::Audio() { return *m_Engine->Audio(); }

GameSession::~GameSession() {
    // Scenes go first, while every system their components talk to is still there.
    m_World.DestroyAllScenes();
    if (m_Prefs) m_Prefs->Flush();
    m_World.SetService<game::PlayerSettings>(nullptr);
    m_World.SetService<game::BuildSettings>(nullptr);
}

bool GameSession::LoadBase() {
    std::error_code ec;
    const std::filesystem::path base = m_Scenes->Loader().Paths().Scene("Base");
    if (!std::filesystem::exists(base, ec)) {
        // Most often a mistyped --content: running on with nothing loaded would look like success.
        engine::Log::Error("No base scene " + base.string() + ": " + m_Settings.contentRoot.string() +
                           " is not a content folder");
        return false;
    }
    return m_Scenes->LoadBaseScene("Base");
}

void GameSession::Frame(double dt) {
    m_World.Frame(dt);
}

} // namespace app
