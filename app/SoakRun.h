// A soak run (--monkey SEED): random play through every scene the game reaches, checked at the end.
#pragma once
#include "engine/input/InputMonkey.h"
#include <cstdint>
#include <set>
#include <string>

namespace app {

class GameSession;

/// Plays the session with an InputMonkey, frame by frame, keeps going when the game asks to quit
/// (the menu's exit button is one of the things it taps), and notes the scenes it reaches. Memory is
/// the process's resident size, taken once the run has warmed up (a fifth of the way in) and at the
/// end. Finish prints one report and returns the exit code: 1 when the saved progress is out of its
/// ranges or memory grew by more than kAllowedGrowth bytes and a quarter.
class SoakRun {
public:
    static constexpr uint64_t kAllowedGrowth = 64ull << 20;

    SoakRun(uint64_t seed, GameSession& session, long frames);

    /// After Input::BeginFrame, before the frame runs.
    void BeforeFrame(double time);
    /// After the frame: true when the game asked to quit and the soak carries on regardless.
    void AfterFrame(long frame, double time);
    int Finish(long frames, double time);

private:
    static uint64_t ResidentBytes();

    uint64_t m_Seed;
    GameSession& m_Session;
    long m_WarmFrame;
    engine::InputMonkey m_Monkey;
    std::set<std::string> m_Scenes;
    double m_NextSceneCheck = 0.0;
    uint64_t m_WarmBytes = 0;
    int m_Quits = 0;
};

} // namespace app
