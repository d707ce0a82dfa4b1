#include "game/cutscenes/TimelineHandler.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/reflect/Registry.h"
#include "engine/ik/GroundFollower.h"

namespace game {

void TimelineHandler::Awake() { Init(); }

void TimelineHandler::Init() {
    engine::Animator* animator = GetGameObject().GetComponent<engine::Animator>();
    m_Animator = animator;
    OwnStateMachine = animator ? animator->ControllerName() : std::string();
    engine::GroundFollower* follower = GetGameObject().GetComponent<engine::GroundFollower>();
    groundIK = follower && follower->body == engine::GroundFollowerBody::Biped ? follower : nullptr;
    if (!animator) engine::Log::Warning("TimelineHandler on \"" + GetGameObject().Path() + "\" has no Animator next to it", this);
}

void TimelineHandler::IsTimeLine(bool timeline) {
    if (engine::Animator* animator = m_Animator.Get()) animator->SetController(timeline ? std::string() : OwnStateMachine);
    // Only active nodes are searched. At the end of a cut-scene the character is still hidden here and the
    // search finds nothing; the follower switched off at the start is then the one switched back on, so a
    // biped does not lose its foot placement for good.
    engine::GroundFollower* found = engine::GroundFollower::FindInChildren(GetGameObject(), engine::GroundFollowerBody::Biped);
    if (found || timeline) groundIK = found;
    if (engine::GroundFollower* follower = groundIK.Get()) follower->SetEnabled(!timeline);
}

PURRVALE_REGISTER(TimelineHandler) {
    type.Operation("IsTimeLine", &TimelineHandler::IsTimeLine);
}

} // namespace game
