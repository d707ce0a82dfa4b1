// On each player character: hands it to a cut-scene (state machine detached, biped ground-following off) and takes it back.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include <string>

namespace engine {
class Animator;
class GroundFollower;
} // namespace engine

namespace game {

/// Found by the timeline manager on the current player's object when cut-scene mode switches.
class TimelineHandler : public engine::Component {
public:
    /// The controller the character's animator played when the handler was created (what is attached
    /// again after a cut-scene).
    std::string OwnStateMachine;
    engine::Ref<engine::Animator> m_Animator;
    engine::Ref<engine::GroundFollower> groundIK;

    /// True: the state machine comes off the animator and the biped ground-following is switched off;
    /// false: the own state machine goes back on and the ground-following is switched on. The
    /// ground-following is looked up anew among the character's active nodes each time; when the
    /// character is still hidden at the end, the one switched off at the start is switched back on.
    void IsTimeLine(bool timeline);

    void Awake() override;

private:
    void Init();
};

} // namespace game
