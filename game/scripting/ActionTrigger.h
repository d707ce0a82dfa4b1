// One action of a person: the state to cross-fade to, an optional placement hold, optional hand IK and start and end event lists.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/data/EventList.h"
#include "game/core/UpdateOptimizer.h"
#include <string>

namespace engine {
class Node;
}

namespace game {

class HumanoidBehavior;
class StateIK;

/// `SetAction` starts the action on `Behavior` (ending the person's current one first), switches its
/// hand targets on and, with a placement point, pins the person to that point's position and
/// rotation on every frame for `positionSetTimer` seconds of game time. The trigger is in the game
/// manager's tick list only during that hold. `StopAction(false)` also fades the person to "None";
/// `StopAction(true)` leaves the animation alone. A stop does not cut a running hold short.
///
/// Designer fields: "ActionToPerform" ("Default"), "Behavior" (required), "TeleportPosition", "Ik",
/// "OnActionStart", "OnActionEnd", "positionSetTimer" (0.5).
class ActionTrigger : public engine::Component, public IUpdateOptimizer {
public:
    std::string ActionToPerform{"Default"};
    engine::Ref<HumanoidBehavior> Behavior;
    engine::Ref<engine::Node> TeleportPosition;
    bool PositionSet = false;
    engine::Ref<StateIK> Ik;
    engine::EventList OnActionStart;
    engine::EventList OnActionEnd;
    float positionSetTimer = 0.5f;
    float timer = 0.0f;

    void SetAction();
    void StopAction(bool OnlyEvents);

    void AddUpdate() override;
    void RemoveUpdate() override;
    void TickUpdate() override;
    /// Whether the placement hold is in the game manager's tick list.
    bool Ticking() const { return m_Ticking; }

    void OnDisable() override;

private:
    bool m_Ticking = false;
};

} // namespace game
