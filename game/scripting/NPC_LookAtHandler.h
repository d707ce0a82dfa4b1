// Fades a person's look-at towards the player's character in while it is near and in front, and out otherwise.
#pragma once
#include "engine/core/Ref.h"
#include "game/scripting/LookAtFader.h"

namespace engine {
class Node;
} // namespace engine

namespace game {

/// At start the solver's target becomes the game manager's current player (a later change of player
/// is not followed). `look` is true while the player is within `viewRadius` and less than half of
/// `viewAngle` off the person's forward direction; the weight `w` follows it at 2 per second of game
/// time (LookAtFader).
///
/// A sound the person hears (Hear) turns the head to where it came from for a while, wherever it is;
/// then the head fades back, and only once it is back does the solver get its own target again.
///
/// Designer fields: "viewAngle" (90 degrees), "viewRadius" (3 m).
class NPC_LookAtHandler : public LookAtFader {
public:
    float viewAngle = 90.0f;
    float viewRadius = 3.0f;
    engine::Ref<engine::Node> player;

    /// Looks at `source` for `seconds` of game time, then goes back to following the player.
    void Hear(engine::Node& source, float seconds);
    /// True while a heard sound holds the head.
    bool Hearing() const { return m_HearingLeft > 0.0f && m_Heard; }

    void Start() override;
    void TickUpdate() override;

private:
    void Handler();
    engine::Ref<engine::Node> m_Heard;
    float m_HearingLeft = 0.0f;
};

} // namespace game
