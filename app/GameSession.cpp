#include "app/GameSession.h"
#include "engine/core/Log.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/audio/AudioSystem.h"
#include "engine/net/HttpClient.h"
#include "engine/ik/IkSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/OpenUrl.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/render/Camera.h"
#include "engine/timeline/TimelineSystem.h"
#include "engine/ui/UiSystem.h"
#include "engine/vcam/VirtualCameraSystem.h"
#include "game/progression/SavedProgress.h"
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
    // The order of the frame's phases is fixed by the world; within a phase systems run in this order.
    m_Physics = std::make_unique<engine::PhysicsWorld>(m_World);
    // Before the animation system: cut-scenes lay their clips over characters before the animators evaluate.
    m_Timelines = std::make_unique<engine::TimelineSystem>(m_World, settings.contentRoot / "timelines");
    m_Animation = std::make_unique<engine::AnimationSystem>(m_World, settings.contentRoot / "animation");
    m_Ui = std::make_unique<engine::UiSystem>(m_World);
    m_Ui->SetScreenSize(settings.screenWidth, settings.screenHeight);
    engine::Camera::SetDefaultScreenSize({settings.screenWidth, settings.screenHeight});
    m_Cameras = std::make_unique<engine::VirtualCameraSystem>(m_World);
    // After animation and the cameras: poses are final before the solvers bend them for drawing.
    m_Ik = std::make_unique<engine::IkSystem>(m_World);
    engine::AudioSettings audio;
    audio.contentRoot = settings.contentRoot;
    audio.headless = settings.headless;
    m_Audio = std::make_unique<engine::AudioSystem>(m_World, audio);
}

GameSession::~GameSession() {
    // Scenes go first, while every system their components talk to is still there.
    m_World.DestroyAllScenes();
    if (m_Prefs) m_Prefs->Flush();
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
