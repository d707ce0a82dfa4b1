// A person of the house: performs one named action at a time on its animation controller, starting with its default action.
#pragma once
#include "engine/core/Component.h"
#include "engine/anim/Animator.h"
#include "engine/core/Ref.h"
#include <string>


namespace game {

class ActionTrigger;

/// Sits next to the person's Animator. Starting an action ends the current one first (its end list
/// fires and its hands let go, without a fade to "None": the new cross-fade replaces the animation).
/// `CurrentTrigger` stays set when an action is stopped, so the next action ends it a second time.
///
/// Designer fields: "CharacterName" (the name the dialogue box shows), "DefaultAction" (optional).
class HumanoidBehavior : public engine::Component {
public:
    /// The empty state every person's controller has; stopping an action fades to it.
    static constexpr const char* kNoneState = "None";
    /// Cross-fades last this fraction of the state being left.
    static constexpr float kCrossFade = 0.1f;

    std::string CharacterName;
    engine::Ref<ActionTrigger> DefaultAction;
    std::string ActionPerforming;
    engine::Ref<ActionTrigger> CurrentTrigger;

    void Start() override;
    /// Finds the animator on this object, then starts the default action.
    void Init();
    void SetDefaultState();
    /// Makes `trigger` the current action and cross-fades to the state `action`.
    virtual void SetAction(const std::string& action, ActionTrigger* trigger);
    /// Cross-fades to "None"; the current action stays current.
    void StopAction();

    engine::Animator* Animator() const { return m_Animator.Get(); }

private:
    engine::Ref<engine::Animator> m_Animator;
};

} // namespace game
