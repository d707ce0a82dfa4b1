// A state behaviour that sets one bool parameter as its state is entered, on every update while it runs, and as it is left.
#pragma once
#include "engine/anim/StateMachineBehaviour.h"
#include <string>

namespace game {

/// Attached to states in a controller file: { "type": "m_AnimatorSetBool", "fields": { "BoolString":
/// "StickToGround", "BoolEnterValue": true, "BoolUpdate": true, "BoolExitValue": false } }. The
/// parameter's id is taken from its name once, when the animator makes its instance.
class m_AnimatorSetBool : public engine::StateMachineBehaviour {
public:
    std::string BoolString{"StickToGround"};
    bool BoolEnterValue = false;
    bool BoolUpdate = false;
    bool BoolExitValue = false;

    void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state, int layerIndex) override;
    void OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& state, int layerIndex) override;
    void OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo& state, int layerIndex) override;

private:
    int Id();
    int m_Id = 0;
    std::string m_HashedName;
    bool m_Hashed = false;
};

} // namespace game
