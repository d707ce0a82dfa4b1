/*
 * Drives one session with seeded random input and judges it at the end. Before each frame the
 * monkey feeds the session's input. After it, any quit request is cleared and counted, scene names
 * are gathered, and one memory reading is kept as a baseline. Finish compares that baseline with a
 * second reading, checks the saved progress, and turns either failure into exit code 1.
 */
#include "app/SoakRun.h"
#include "app/GameSession.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/QuitRequest.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/ui/UiSystem.h"
#include "game/progression/SavedProgress.h"
#include <cstdio>
#include <fstream>
#include <unistd.h>

namespace app {

SoakRun::SoakRun(uint64_t seed, GameSession& session, long frames)
    : m_Seed(seed), m_Session(session), m_WarmFrame(frames / 5), m_Monkey(seed, session.Ui().ScreenSize()) {
    // The lambda keeps a reference to the session, so the session must outlive this object.
    m_Monkey.SetTargets([&session](std::vector<glm::vec2>& out) { session.Ui().TappableCentres(out); });
    engine::Log::Info("Soak: seed " + std::to_string(seed) + ", " + std::to_string(frames) + " frames");
}

void SoakRun::BeforeFrame(double time) { m_Monkey.Update(time, m_Session.Input()); }

void SoakRun::AfterFrame(long frame, double time) {
    if (engine::QuitRequested()) {
        // The exit button is one more control to tap: the run goes on, as if the player came back.
        engine::ClearQuitRequest();
        ++m_Quits;
    }
    // Scenes are sampled at most once per second of play; the set's insert succeeds only for a new
    // name, so each is logged once.
    if (time >= m_NextSceneCheck) {
        for (const auto& scene : m_Session.World().Scenes())
            if (m_Scenes.insert(scene->Name()).second) engine::Log::Info("Soak: reached scene \"" + scene->Name() + "\"");
        m_NextSceneCheck = time + 1.0;
    }
    if (frame == m_WarmFrame) m_WarmBytes = ResidentBytes();
}

// The second field of statm is the resident page count; 25,600 pages of 4,096 bytes give 100 MiB.
// An unreadable file leaves it at 0.
uint64_t SoakRun::ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    uint64_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
}

int SoakRun::Finish(long frames, double time) {
    m_Session.Prefs().Flush();
    const uint64_t endBytes = ResidentBytes();
    std::string scenes;
    for (const std::string& name : m_Scenes) scenes += (scenes.empty() ? "" : ", ") + name;
    std::printf("[soak] seed %llu: %ld frames, %.1f s of play, %llu taps, %llu drags, %llu presses, %d quit requests\n",
                static_cast<unsigned long long>(m_Seed), frames, time, static_cast<unsigned long long>(m_Monkey.Taps()),
                static_cast<unsigned long long>(m_Monkey.Drags()), static_cast<unsigned long long>(m_Monkey.Presses()), m_Quits);
    std::printf("[soak] scenes reached: %s\n", scenes.c_str());
    std::printf("[soak] resident memory: %.1f MiB after warm-up, %.1f MiB at the end\n", m_WarmBytes / 1048576.0,
                endBytes / 1048576.0);
    int result = 0;
    for (const std::string& problem : game::SavedProgress::OutOfRange(&m_Session.Prefs())) {
        std::printf("[soak] saved progress out of range: %s\n", problem.c_str());
        result = 1;
    }
    // A baseline of 200 MiB allows 200 + 64 + 50 = 314 MiB. A zero baseline, from a failed reading
    // or a warm-up frame never reached, skips the check.
    if (m_WarmBytes > 0 && endBytes > m_WarmBytes + kAllowedGrowth + m_WarmBytes / 4) {
        std::printf("[soak] memory grew: %.1f MiB more than after warm-up\n", (endBytes - m_WarmBytes) / 1048576.0);
        result = 1;
    }
    std::printf("[soak] %s\n", result == 0 ? "clean" : "FAILED");
    std::fflush(stdout);
    return result;
}

} // namespace app
