// A state behaviour that sets one of a few triggers at random intervals while its state plays (an ear twitch now and then).
#pragma once
#include "engine/anim/StateMachineBehaviour.h"
#include <string>
#include <vector>

namespace game {

/// In a controller file: { "type": "RandomTrigger", "fields": { "Triggers": ["TwitchL", "TwitchR"],
/// "MinInterval": 2.5, "MaxInterval": 8 } }. Each time the state is entered it waits a time drawn
/// between the two intervals (seconds of the animator's game time), then sets one of the triggers, drawn
/// at random, and waits again. With "OnlyDuring" (a state name or tag) the wait runs only while layer 0
/// plays such a state, so a pose another state sets (ears a clip lays flat) is left alone. Names are
/// turned into ids once.
class RandomTrigger : public engine::StateMachineBehaviour {
public:
    std::vector<std::string> Triggers;
    float MinInterval = 2.5f;
    float MaxInterval = 8.0f;
    std::string OnlyDuring;

    void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state, int layerIndex) override;
    void OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& state, int layerIndex) override;

private:
    void Hash();
    void Wait();
    std::vector<int> m_Ids;
    int m_During = 0;
    float m_Left = 0.0f;
};

} // namespace game
