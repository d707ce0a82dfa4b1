/*
 * Plays named actions on the Animator beside it and remembers which ActionTrigger is current. The
 * triggers call SetAction here, which ends the previous trigger before it records the new one and
 * cross-fades. The default action takes the same path through its own trigger, so its IK, hold and
 * events run too.
 */
#include "game/scripting/HumanoidBehavior.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"
#include "game/scripting/ActionTrigger.h"

namespace game {

void HumanoidBehavior::Start() { Init(); }

void HumanoidBehavior::Init() {
    m_Animator.Reset(GetGameObject().GetComponent<engine::Animator>());
    if (!m_Animator) engine::Log::Warning("HumanoidBehavior: no Animator on this object; its actions will not animate", this);
    // Must follow the animator look-up: the default action cross-fades at once, and without an
    // animator that fade is skipped.
    SetDefaultState();
}

void HumanoidBehavior::SetDefaultState() {
    if (ActionTrigger* trigger = DefaultAction.Get()) trigger->SetAction();
}

void HumanoidBehavior::SetAction(const std::string& action, ActionTrigger* trigger) {
    // A trigger that is started again while it is current fires its own end list here before its
    // start list.
    if (ActionTrigger* current = CurrentTrigger.Get()) current->StopAction(true);
    ActionPerforming = action;
    CurrentTrigger.Reset(trigger);
    if (engine::Animator* animator = m_Animator.Get()) animator->CrossFade(action, kCrossFade);
}

void HumanoidBehavior::StopAction() {
    if (engine::Animator* animator = m_Animator.Get()) animator->CrossFade(kNoneState, kCrossFade);
}

PURRVALE_REGISTER(HumanoidBehavior) {
    type.Field("CharacterName", &HumanoidBehavior::CharacterName);
    type.Field("DefaultAction", &HumanoidBehavior::DefaultAction);
    type.Operation("SetDefaultState", &HumanoidBehavior::SetDefaultState);
    type.Operation("StopAction", &HumanoidBehavior::StopAction);
}

} // namespace game
