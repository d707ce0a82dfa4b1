// Base of the behaviours a controller file attaches to animation states: called as states are entered, updated and left.
#pragma once
#include "engine/anim/AnimatorStateInfo.h"

namespace engine {

class Animator;

/// Each animator gets its own instances, made when it binds its controller, with the fields the controller
/// file gives (types register with PURRVALE_REGISTER_BEHAVIOUR, engine/anim/BehaviourRegistry.h). All three
/// calls come from the animation phase of the frame, after the layer's state machine has stepped:
/// - enter: the evaluation in which the machine starts evaluating the state (a transition into it starts, or
///   it is played directly), after the update of the state being left;
/// - update: every later evaluation while the state is evaluated, including while it fades in or out;
/// - exit: the evaluation in which a transition out of it completes or it is cut off, before the next
///   state's update.
class StateMachineBehaviour {
public:
    virtual ~StateMachineBehaviour() = default;
    virtual void OnStateEnter(Animator& animator, const AnimatorStateInfo& state, int layerIndex) {}
    virtual void OnStateUpdate(Animator& animator, const AnimatorStateInfo& state, int layerIndex) {}
    virtual void OnStateExit(Animator& animator, const AnimatorStateInfo& state, int layerIndex) {}
};

} // namespace engine
