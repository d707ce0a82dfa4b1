// A state behaviour that sets one of a few triggers at random intervals while its state plays (an ear twitch now and then).
#pragma once
#include "engine/anim/StateMachineBehaviour.h"
#include <string>
#include <vector>

namespace game {

/// In a controller file: { "type": "RandomTrigger", "fields": { "Triggers": ["TwitchL", "TwitchR"],
/// "MinInterval": 2.5, "MaxInterval": 8 } }. Each time the state is entered it waits a time drawn
/// between the two intervals (seconds of the animator's game time), then sets one of the triggers, drawn
/// at random, and waits again. Names are turned into ids once.
class RandomTrigger : public engine::StateMachineBehaviour {
public:
    std::vector<std::string> Triggers;
    float MinInterval = 2.5f;
    float MaxInterval = 8.0f;

    void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state, int layerIndex) override;
    void OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& state, int layerIndex) override;

private:
    void Hash();
    void Wait();
    std::vector<int> m_Ids;
    float m_Left = 0.0f;
};

} // namespace game
