// Lets a level's event lists reach the heads-up display without a reference into another prefab, and lets a tester end a mission from the keyboard.
#pragma once
#include "engine/core/Component.h"

namespace game {

/// The activities and the heads-up display live in separate prefabs, and a scene file cannot
/// reference across them; this component reaches the display through its singleton instead.
///
/// Tester keys (for play-testing the road before a mission's own mechanics exist, also from an input
/// script's `key` command): F9 completes the current activity as its mission would, F10 fails it.
/// They work only once the program has allowed them (its --debug-keys flag); a player's game never
/// reacts to them.
class MissionShortcuts : public engine::Component {
public:
    bool DebugKeys = true;

    /// Off unless a tester asked for them; shared by every instance.
    static void SetTesterKeys(bool allowed);
    static bool TesterKeys();

    /// Sets the display's countdown to `seconds` and starts it.
    void StartCountdown(float seconds);
    void StopCountdown();
    /// The display's first-time guide or info panel.
    void ShowBriefing();
    void CompleteCurrent();
    void FailCurrent();

    void Update() override;
};

} // namespace game
