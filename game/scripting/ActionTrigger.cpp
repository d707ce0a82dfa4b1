/*
 * Starts and ends one action of a person and runs its placement hold. SetAction passes the state
 * name to the HumanoidBehavior, then switches on the hand IK, joins the GameManager's tick list if
 * there is a placement point, and fires the start list. TickUpdate moves the person until the
 * timer runs out and then leaves the list. StopAction is called from the scene, and also by
 * HumanoidBehavior when another action takes over.
 */
#include "game/scripting/ActionTrigger.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"
#include "game/core/GameManager.h"
#include "game/scripting/HumanoidBehavior.h"
#include "game/scripting/StateIK.h"

namespace game {

void ActionTrigger::SetAction() {
    HumanoidBehavior* person = Behavior.Get();
    if (!person) {
        engine::Log::Error("ActionTrigger \"" + ActionToPerform + "\": Behavior is not set; the action cannot start", this);
        return;
    }
    // A finished hold leaves PositionSet true; without this reset TickUpdate would return at once,
    // neither moving the person nor leaving the tick list.
    PositionSet = false;
    timer = 0.0f;
    // This call first ends the person's current trigger, which switches that trigger's IK off. The
    // IK below must therefore come later, or restarting the same trigger would leave its hands
    // free.
    person->SetAction(ActionToPerform, this);
    if (StateIK* ik = Ik.Get()) ik->SetIk(true);
    if (TeleportPosition) AddUpdate();
    OnActionStart.Invoke();
}

void ActionTrigger::StopAction(bool OnlyEvents) {
    if (!OnlyEvents) {
        if (HumanoidBehavior* person = Behavior.Get()) person->StopAction();
    }
    if (StateIK* ik = Ik.Get()) ik->SetIk(false);
    OnActionEnd.Invoke();
}

// A second start during a hold restarts the hold but must not list the trigger twice: one entry
// would stay behind after the hold and tick it for good.
void ActionTrigger::AddUpdate() {
    if (m_Ticking) return;
    GameManager* manager = GameManager::Instance();
    if (!manager) {
        engine::Log::Warning("ActionTrigger: no GameManager in the loaded scenes; the placement hold does not run", this);
        return;
    }
    manager->m_TickUpdate.Add(HandlerList::Bind<&ActionTrigger::TickUpdate>(this));
    m_Ticking = true;
}

void ActionTrigger::RemoveUpdate() {
    if (!m_Ticking) return;
    // Cleared even when the manager is gone, so that a later AddUpdate can register again.
    m_Ticking = false;
    if (GameManager* manager = GameManager::Instance()) manager->m_TickUpdate.Remove(HandlerList::Bind<&ActionTrigger::TickUpdate>(this));
}

void ActionTrigger::TickUpdate() {
    if (PositionSet) return;
    HumanoidBehavior* person = Behavior.Get();
    engine::Node* point = TeleportPosition.Get();
    if (person && point) person->GetNode().SetPositionAndRotation(point->Position(), point->Rotation());
    // Time runs even if the person or the point has vanished, so the hold still ends. With 0.5 and
    // frames of 0.2 s the timer reads 0.2, 0.4, 0.6: three placements, then release.
    timer += GetWorld().GetClock().DeltaTime();
    if (timer >= positionSetTimer) {
        PositionSet = true;
        RemoveUpdate();
    }
}

void ActionTrigger::OnDisable() { RemoveUpdate(); }

PURRVALE_REGISTER(ActionTrigger) {
    type.Field("ActionToPerform", &ActionTrigger::ActionToPerform);
    type.Field("Behavior", &ActionTrigger::Behavior);
    type.Field("TeleportPosition", &ActionTrigger::TeleportPosition);
    type.Field("Ik", &ActionTrigger::Ik);
    type.Field("OnActionStart", &ActionTrigger::OnActionStart);
    type.Field("OnActionEnd", &ActionTrigger::OnActionEnd);
    type.Field("positionSetTimer", &ActionTrigger::positionSetTimer);
    type.Operation("SetAction", &ActionTrigger::SetAction);
    type.Operation("StopAction", &ActionTrigger::StopAction);
}

} // namespace game
