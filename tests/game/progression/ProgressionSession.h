// A whole game session on the shipped content (base scene and loader included), for driving the level
// selection and the pet store with taps on their real buttons.
#pragma once
#include "app/GameSession.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/ui/UiSystem.h"
#include "game/progression/SavedProgress.h"
#include "game/scenes/CustomSceneManager.h"
#include "tests/support/FrameSteps.h"
#include <gtest/gtest.h>
#include <initializer_list>
#include <string>
#include <utility>

namespace progression_test {

inline constexpr double kFrame = 1.0 / 60.0;

class ProgressionSession {
public:
    /// Values to store before the screen opens (none: a first start).
    using Keys = std::initializer_list<std::pair<const char*, int>>;

    ProgressionSession() : m_Session(Settings()) { engine::Log::ClearHistory(); }

    /// The base scene with `scene` on top, started, as a run that opened on `scene`.
    void Open(const std::string& scene, Keys keys = {}) {
        for (const auto& [key, value] : keys) Prefs().SetInt(key, value);
        ASSERT_TRUE(m_Session.LoadBase());
        ASSERT_NE(m_Session.Scenes().LoadScene(scene), nullptr) << scene;
        Step(2);
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            m_Session.Input().BeginFrame();
            m_Session.Frame(kFrame);
        }
    }
    void StepSeconds(double seconds) { Step(static_cast<int>(seconds / kFrame + 0.5)); }

    /// A finger down on the centre of the UI object at `path` and up the next frame, as `tap PATH` does.
    void Tap(const std::string& path) { testing_support::TapShown(m_Session.World(), m_Session.Input(), m_Session.Ui(), path); }

    engine::GameObject& Find(const std::string& path) {
        engine::GameObject* o = m_Session.World().Find(path);
        EXPECT_NE(o, nullptr) << path;
        if (!o) throw std::runtime_error("no object " + path);
        return *o;
    }
    template <class T>
    T& Get(const std::string& path) {
        T* t = Find(path).GetComponent<T>();
        if (!t) throw std::runtime_error("no component on " + path);
        return *t;
    }
    bool Shown(const std::string& path) { return Find(path).ActiveInHierarchy(); }

    engine::PreferenceStore& Prefs() { return m_Session.Prefs(); }
    int Pref(const char* key) { return Prefs().GetInt(key, 0); }
    bool Loaded(const char* scene) { return m_Session.Scenes().IsLoaded(scene); }
    std::string CurrentScene() {
        game::CustomSceneManager* loader = game::CustomSceneManager::instance.Get();
        return loader ? loader->currentScene : std::string("(no loader)");
    }
    app::GameSession& Session() { return m_Session; }

    /// Error lines logged about `file` (a scene or animation file name).
    static std::string ErrorsAbout(std::string_view file) {
        std::string out;
        for (const engine::LogEntry& e : engine::Log::History())
            if (e.level == engine::LogLevel::Error && e.message.find(file) != std::string::npos) out += e.message + "\n";
        return out;
    }

private:
    static app::SessionSettings Settings() {
        app::SessionSettings s;
        s.contentRoot = PURRVALE_SOURCE_CONTENT;
        return s;
    }
    app::GameSession m_Session;
};

} // namespace progression_test
