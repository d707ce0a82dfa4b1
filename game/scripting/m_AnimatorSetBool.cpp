#include "game/scripting/m_AnimatorSetBool.h"
#include "engine/anim/Animator.h"
#include "engine/anim/BehaviourRegistry.h"

namespace game {

// Fields are applied after construction, so the name is hashed at the first call and again only if
// it changed since.
int m_AnimatorSetBool::Id() {
    if (!m_Hashed || m_HashedName != BoolString) {
        m_Id = engine::Animator::StringToHash(BoolString);
        m_HashedName = BoolString;
        m_Hashed = true;
    }
    return m_Id;
}

void m_AnimatorSetBool::OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo&, int) {
    animator.SetBool(Id(), BoolEnterValue);
}

void m_AnimatorSetBool::OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo&, int) {
    animator.SetBool(Id(), BoolUpdate);
}

void m_AnimatorSetBool::OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo&, int) {
    animator.SetBool(Id(), BoolExitValue);
}

PURRVALE_REGISTER_BEHAVIOUR(m_AnimatorSetBool) {
    type.Field("BoolString", &m_AnimatorSetBool::BoolString);
    type.Field("BoolEnterValue", &m_AnimatorSetBool::BoolEnterValue);
    type.Field("BoolUpdate", &m_AnimatorSetBool::BoolUpdate);
    type.Field("BoolExitValue", &m_AnimatorSetBool::BoolExitValue);
}

} // namespace game
